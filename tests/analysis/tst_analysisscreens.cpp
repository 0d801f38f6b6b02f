// The two analysis screens driven as a user would: kinds, conditions,
// sorts, hidden columns kept in Tamvo.ini, the hand-off of customers, and
// the settlement grid with its total row, files and chart. With
// TAMVO_SHOTS set to a folder, the screens are also saved there as PNG.
#include "AnalysisFixture.h"
#include "analysis/TFrmAnalyze.h"
#include "analysis/TFrmFillter.h"
#include "analysis/TFrmPayAnalyze.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "data/QueryModel.h"
#include "printing/PdfText.h"
#include "widgets/TFrmPreview.h"
#include "support/ScriptedPrompt.h"
#include "support/ScreenShot.h"
#include "widgets/DataGrid.h"
#include "widgets/DateField.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QProgressDialog>
#include <QtTest>
#include "widgets/OutputProgress.h"

class TstAnalysisScreens : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { TFrmAnalyze::setSendAction(TFrmAnalyze::SendTo::Email, nullptr); }
    void conditionsSortsAndKeptColumns();
    void handOffSendsOnlyWhoAllowMail();
    void settlementGridFilesAndChart();
    void settlementSaveClosesItsProgressFirst();
    void wideListPrintsWhole();

private:
    static void shoot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("TAMVO_SHOTS");
        if (dir.isEmpty())
            return;
        w->resize(1400, 760);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->grab().save(QDir(dir).filePath(name));
    }
    static void choose(TFrmAnalyze &w, int kind)
    {
        w.cbKind->setCurrentIndex(kind);
        w.btnSearchClick();
    }
    static int columnOf(TFrmAnalyze &w, const QString &field)
    {
        return AnalysisQueries::columnIndex(w.shownKind(), field);
    }
    static QStringList shown(TFrmAnalyze &w, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < w.DBGrid->model()->rowCount(); ++r)
            out << w.DBGrid->value(field, r).toString();
        return out;
    }
};

void TstAnalysisScreens::conditionsSortsAndKeptColumns()
{
    TestEnv env;
    fixture::fill(env);
    {
        TFrmAnalyze w;
        QCOMPARE(w.cbKind->placeholderText(), QStringLiteral("선택하세요"));
        w.sDate->setDateText(QStringLiteral("2004-03-01"));
        w.eDate->setDateText(QStringLiteral("2004-03-31"));
        // Nothing to act on yet.
        w.miFilterClick();
        w.btnPrintClick();
        QVERIFY(env.prompt()->shown.isEmpty());

        choose(w, 1);
        QCOMPARE(w.lbCount->text(), QStringLiteral("자료수 : 5"));
        QCOMPARE(w.DBGrid->model()->headerData(columnOf(w, QStringLiteral("gName")), Qt::Horizontal).toString(),
                 QStringLiteral("성명"));

        // A condition on the name column, preset with the selected cell.
        w.DBGrid->setCurrentIndex(w.DBGrid->model()->index(0, columnOf(w, QStringLiteral("gName"))));
        QString caption, preset;
        env.prompt()->onDialog([&](QDialog *d) {
            auto *f = qobject_cast<TFrmFillter *>(d);
            caption = f->windowTitle();
            preset = f->edStart->text();
            f->edStart->setText(QStringLiteral("이"));
            f->btnApply->click();
            return f->result();
        });
        w.miFilterClick();
        QCOMPARE(caption, QStringLiteral("조건지정 [ 성명 ]"));
        QVERIFY(!preset.isEmpty());
        QCOMPARE(w.lbCount->text(), QStringLiteral("자료수 : 2"));
        QCOMPARE(w.lbFilter->count(), 1);
        QCOMPARE(w.lbFilter->item(0)->text(), QStringLiteral("성명  :  (\"이 <= 조건 <= \")"));

        // A number that is not one is refused, and nothing changes.
        w.DBGrid->setCurrentIndex(w.DBGrid->model()->index(0, columnOf(w, QStringLiteral("SumPay"))));
        env.prompt()->onDialog([&](QDialog *d) {
            auto *f = qobject_cast<TFrmFillter *>(d);
            f->edStart->setText(QStringLiteral("삼천"));
            f->btnApply->click();
            return f->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        w.miFilterClick();
        QVERIFY(env.prompt()->lastText().contains(QStringLiteral("숫자")));
        QCOMPARE(w.filters().count(), 1);

        // Sorting keeps the conditions; hiding keeps through reruns.
        w.DBGrid->setCurrentIndex(w.DBGrid->model()->index(0, columnOf(w, QStringLiteral("GDate"))));
        w.miSortDescClick();
        QCOMPARE(shown(w, QStringLiteral("GDate")), (QStringList{"2004-03-07", "2004-03-01"}));
        shoot(&w, QStringLiteral("analysis-condition.png"));
        w.DBGrid->setCurrentIndex(w.DBGrid->model()->index(0, columnOf(w, QStringLiteral("Bigo"))));
        w.miHideClick();
        w.miFilterClearClick();
        QCOMPARE(w.lbCount->text(), QStringLiteral("자료수 : 5"));
        QCOMPARE(w.lbFilter->count(), 0);
        QVERIFY(w.DBGrid->isColumnHidden(columnOf(w, QStringLiteral("Bigo"))));
        shoot(&w, QStringLiteral("analysis.png"));
        w.reject();
    }
    QVERIFY(!TamvoIni(AppPaths::programDir()).readString(IniKeys::GridLayout, TFrmAnalyze::layoutKey(1)).isEmpty());
    {
        // The layout kept for the kind comes back; "숨긴 필드 보이기" undoes it.
        TFrmAnalyze w;
        w.sDate->setDateText(QStringLiteral("2004-03-01"));
        w.eDate->setDateText(QStringLiteral("2004-03-31"));
        choose(w, 1);
        QVERIFY(w.DBGrid->isColumnHidden(columnOf(w, QStringLiteral("Bigo"))));
        QCOMPARE(w.printTitle(), QStringLiteral("기간 거래 현황[2004-03-01~2004-03-31]"));
        // Another kind starts without conditions, sort or the columns hidden in this one.
        choose(w, 0);
        QCOMPARE(w.lbCount->text(), QStringLiteral("자료수 : 4"));
        QCOMPARE(w.printTitle(), QStringLiteral("고객 등록 현황"));
        QCOMPARE(w.lbFilter->count(), 0);
        for (int c = 0; c < w.DBGrid->horizontalHeader()->count(); ++c)
            QVERIFY(!w.DBGrid->isColumnHidden(c));
        choose(w, 1);
        QVERIFY(w.DBGrid->isColumnHidden(columnOf(w, QStringLiteral("Bigo"))));
        w.miShowAllClick();
        QVERIFY(!w.DBGrid->isColumnHidden(columnOf(w, QStringLiteral("Bigo"))));
        w.reject();
    }
}

void TstAnalysisScreens::handOffSendsOnlyWhoAllowMail()
{
    TestEnv env;
    fixture::fill(env);
    QStringList sent;
    TFrmAnalyze::setSendAction(TFrmAnalyze::SendTo::Email, [&](QWidget *, QueryModel &list) {
        list.fetchAllRows();
        for (int r = 0; r < list.rowCount(); ++r)
            sent << list.value(r, QStringLiteral("Gono")).toString();
    });
    TFrmAnalyze w;
    // Before any result, and for a kind without customers, nothing happens.
    w.miEmailClick();
    choose(w, 3);
    w.miEmailClick();
    QVERIFY(sent.isEmpty());
    QVERIFY(env.prompt()->shown.isEmpty());

    choose(w, 0);
    w.DBGrid->setCurrentIndex(w.DBGrid->model()->index(0, columnOf(w, QStringLiteral("Nai"))));
    env.prompt()->onDialog([&](QDialog *d) {
        auto *f = qobject_cast<TFrmFillter *>(d);
        f->edStart->setText(QStringLiteral("26"));
        f->edEnd->setText(QString());
        f->btnApply->click();
        return f->result();
    });
    w.miFilterClick();
    QCOMPARE(w.lbCount->text(), QStringLiteral("자료수 : 3")); // 00001, 00002, 00004
    w.miEmailClick();
    QCOMPARE(sent, (QStringList{"00001", "00004"})); // 00002 refuses mail

    // The message screen is not joined in this build: said, nothing sent.
    w.btnMessage->trigger();
    QVERIFY(env.prompt()->lastText().contains(QStringLiteral("메세제 발송")));

    // Labels open "DM 라벨 출력" on the list.
    QString opened;
    int rows = 0;
    env.prompt()->onDialog([&](QDialog *d) {
        opened = d->windowTitle();
        rows = env.dm()->DmQuery->rowCount();
        return int(QDialog::Rejected);
    });
    w.miLabelClick();
    QCOMPARE(opened, QStringLiteral("DM 라벨 출력"));
    QCOMPARE(rows, 2);
    QVERIFY(!env.dm()->DmQuery->isActive()); // the label screen closes the list
}

namespace {
// Notes, for every message, whether a progress box was still showing.
class WatchingPrompt : public ScriptedPrompt
{
public:
    QStringList progressUnder;
    void info(QWidget *parent, const QString &text, const QString &title) override
    {
        for (QWidget *w : QApplication::allWidgets())
            if (qobject_cast<QProgressDialog *>(w) && w->isVisible())
                progressUnder << text;
        ScriptedPrompt::info(parent, text, title);
    }
};
} // namespace

// The Excel save from 결산 분석: the progress box goes when the work ends,
// before "저장이 완료되었습니다." shows; the name typed decides the format.
void TstAnalysisScreens::settlementSaveClosesItsProgressFirst()
{
    TestEnv env;
    fixture::fill(env);
    auto *watch = new WatchingPrompt;
    Prompt::setHandler(std::unique_ptr<PromptHandler>(watch));
    OutputProgress::setShowAtOnce(true);
    TFrmPayAnalyze w;
    w.show();
    w.sDate->setDateText(QStringLiteral("2004-03-01"));
    w.eDate->setDateText(QStringLiteral("2004-03-31"));
    QVERIFY(w.runKind(0));
    QTemporaryDir dir;
    const QStringList typed = {QStringLiteral("결산.xlsx"), QStringLiteral("결산표.txt")};
    for (const QString &name : typed) {
        QString filter;
        watch->onDialog([&](QDialog *d) {
            auto *f = qobject_cast<QFileDialog *>(d);
            filter = f->nameFilters().constFirst();
            f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(dir.filePath(name));
            return int(QDialog::Accepted);
        });
        w.miSaveExcel->trigger();
        QCOMPARE(filter, QStringLiteral("엑셀 파일 (*.xlsx)"));
        QCOMPARE(watch->lastText(), QStringLiteral("저장이 완료되었습니다."));
    }
    OutputProgress::setShowAtOnce(false);
    QCOMPARE(watch->progressUnder, QStringList());
    // A workbook under the name typed, and text where .txt was typed.
    QFile xlsx(dir.filePath(QStringLiteral("결산.xlsx")));
    QVERIFY(xlsx.open(QIODevice::ReadOnly));
    QCOMPARE(xlsx.read(2), QByteArray("PK"));
    QFile txt(dir.filePath(QStringLiteral("결산표.txt")));
    QVERIFY(txt.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(txt.readAll()).contains(QStringLiteral("총계")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("결산표.txt.xlsx"))));
}

// "기간 거래 현황" (28 columns) on paper: the columns shown on screen (a
// hidden one left out), landscape, further sheets for what does not fit,
// every amount whole on one line.
void TstAnalysisScreens::wideListPrintsWhole()
{
    TestEnv env;
    fixture::fill(env);
    TFrmAnalyze w;
    w.sDate->setDateText(QStringLiteral("2004-03-01"));
    w.eDate->setDateText(QStringLiteral("2004-03-31"));
    choose(w, 1);
    w.DBGrid->setCurrentIndex(w.DBGrid->model()->index(0, columnOf(w, QStringLiteral("Bigo"))));
    w.miHideClick();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wide.pdf"));
    int pages = 0;
    env.prompt()->onDialog([&](QDialog *d) {
        auto *preview = qobject_cast<TFrmPreview *>(d);
        if (!preview)
            return int(QDialog::Rejected);
        ScreenShot(preview, QStringLiteral("wide-list-preview.png"));
        // "다음" pages through to the last page and no further.
        for (int i = 0; i < 40 && preview->button(QStringLiteral("다음"))->isEnabled(); ++i)
            preview->button(QStringLiteral("다음"))->click();
        pages = preview->page();
        env.prompt()->onDialog([&](QDialog *f) {
            f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file);
            return int(QDialog::Accepted);
        });
        preview->btnPdfClick();
        return int(QDialog::Rejected);
    });
    w.btnPrintClick();
    QCOMPARE(pdftest::pageCount(file), pages);
    QVERIFY(pages >= 2);
    const QString info = pdftest::run(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QStringLiteral("841.89 x 595.28")) || info.contains(QStringLiteral("842 x 595")), qPrintable(info));
    const QList<pdftest::Word> ws = pdftest::words(file);
    const QStringList t = pdftest::texts(ws);
    // Every shown column's caption is printed; the hidden 비고 is not.
    const QAbstractItemModel *m = w.DBGrid->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (w.DBGrid->isColumnHidden(c))
            continue;
        const QString caption = m->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(t.contains(caption), qPrintable(caption));
    }
    QVERIFY(!t.contains(QStringLiteral("비고")));
    // Amounts whole: each shown amount of the grid is one printed word.
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString amount = m->index(r, columnOf(w, QStringLiteral("SumPay"))).data().toString();
        QVERIFY2(t.contains(amount), qPrintable(amount));
    }
    for (const QString &word : t)
        QVERIFY2(word != QStringLiteral(",000") && word != QStringLiteral("000"), qPrintable(t.join(' ')));
    const QByteArray shots = qgetenv("TAMVO_SHOTS");
    if (!shots.isEmpty()) {
        QFile::copy(file, QString::fromLocal8Bit(shots) + QStringLiteral("/wide-list.pdf"));
        pdftest::run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), file,
                                                  QString::fromLocal8Bit(shots) + QStringLiteral("/wide-list")});
    }
}

void TstAnalysisScreens::settlementGridFilesAndChart()
{
    TestEnv env;
    fixture::fill(env);
    TFrmPayAnalyze w;
    QCOMPARE(w.windowTitle(), QStringLiteral("결산 분석"));
    w.sDate->setDateText(QStringLiteral("2004-03-01"));
    w.eDate->setDateText(QStringLiteral("2004-03-31"));
    QVERIFY(w.runKind(3));
    QAbstractItemModel *m = w.StringGrid->model();
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("고객성명"));
    QCOMPARE(m->index(3, 0).data().toString(), QStringLiteral("총계"));
    QCOMPARE(w.StringGrid->columnSpan(3, 0), 2);
    QCOMPARE(m->index(3, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    QCOMPARE(m->index(3, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(m->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft, int(Qt::AlignLeft));
    QCOMPARE(m->index(0, 3).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
    QCOMPARE(m->index(3, 3).data().toString(), QStringLiteral("31,001")); // 5000 + 20000 + 6000.8 rounded once
    QCOMPARE(w.chart()->series().size(), 1);
    shoot(&w, QStringLiteral("settlement-customers.png"));

    // Files keep the extension typed; the chart saves as a picture.
    QTemporaryDir dir;
    auto save = [&](QAction *a, const QString &typed) {
        env.prompt()->onDialog([&, typed](QDialog *d) {
            qobject_cast<QFileDialog *>(d)->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(dir.filePath(typed));
            return int(QDialog::Accepted);
        });
        a->trigger();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("저장이 완료되었습니다."));
    };
    save(w.miSaveText, QStringLiteral("report.txt"));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("report.txt"))));
    QFile text(dir.filePath(QStringLiteral("report.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(text.readAll());
    QVERIFY(all.contains(QStringLiteral("총계")));
    QVERIFY(all.contains(QStringLiteral("박지우")));
    save(w.miSaveExcel, QStringLiteral("report"));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("report.xlsx"))));
    save(w.miSaveChart, QStringLiteral("chart"));
    QImage png(dir.filePath(QStringLiteral("chart.png")));
    QVERIFY(!png.isNull());
    QVERIFY(png.width() >= 1000);

    // The grid and the chart print through the one preview, here to PDF.
    auto printToPdf = [&](QAction *a, const QString &file) {
        env.prompt()->onDialog([&](QDialog *d) {
            auto *preview = qobject_cast<TFrmPreview *>(d);
            if (!preview)
                return int(QDialog::Rejected);
            env.prompt()->onDialog([&](QDialog *f) {
                f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(dir.filePath(file));
                return int(QDialog::Accepted);
            });
            preview->btnPdfClick();
            return int(QDialog::Rejected);
        });
        a->trigger();
        return pdftest::texts(pdftest::words(dir.filePath(file))).join(QLatin1Char(' '));
    };
    const QString grid = printToPdf(w.miPrint, QStringLiteral("grid.pdf"));
    QVERIFY2(grid.contains(QStringLiteral("기간 고객별 매출 현황")) && grid.contains(QStringLiteral("총계"))
                 && grid.contains(QStringLiteral("31,001")),
             qPrintable(grid));
    const QString chart = printToPdf(w.miPrintChart, QStringLiteral("chart.pdf"));
    QVERIFY2(chart.contains(QStringLiteral("[2004-03-01~2004-03-31]")), qPrintable(chart));
    QCOMPARE(pdftest::pageCount(dir.filePath(QStringLiteral("chart.pdf"))), 1);

    // Weekdays: the chart has a bar per day of the week, Sunday first; the
    // grid keeps the rows in the order the database groups them (by the
    // text of the names), not the week's.
    QVERIFY(w.runKind(2));
    QCOMPARE(w.chartData().categories.first(), QStringLiteral("일"));
    QCOMPARE(m->rowCount(), 4);
    QStringList days;
    for (int r = 0; r < m->rowCount() - 1; ++r)
        days << m->index(r, 0).data().toString();
    QStringList grouped = days;
    std::sort(grouped.begin(), grouped.end());
    QCOMPARE(days, grouped);
    QVERIFY2(days.contains(QStringLiteral("일")) && days.first() != QStringLiteral("일"), qPrintable(days.join(QLatin1Char(','))));
    shoot(&w, QStringLiteral("settlement-weekdays.png"));
    QVERIFY(w.runKind(0));
    shoot(&w, QStringLiteral("settlement-days.png"));
    QVERIFY(w.runKind(4));
    shoot(&w, QStringLiteral("settlement-products.png"));

    // A period typed half way is refused before anything runs.
    w.eDate->setText(QStringLiteral("2004-0"));
    QVERIFY(!w.runKind(0));
    QVERIFY(env.prompt()->lastText().contains(QStringLiteral("기간")));
}

QTEST_MAIN(TstAnalysisScreens)
#include "tst_analysisscreens.moc"
