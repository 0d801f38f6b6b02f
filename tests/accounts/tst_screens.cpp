// The cash book screens driven as the user does: the book's list and period
// totals, the entry dialog's keys with 계속F8 and 취 소, deleting one entry
// and a period, the account register and the print dialog.
#include "AccountTestUtil.h"
#include "support/ScreenShot.h"
#include "accounts/AccountCodes.h"
#include "accounts/CashBook.h"
#include "accounts/TFrmAccount.h"
#include "accounts/TFrmAccountInPut.h"
#include "accounts/TFrmAccountPrint.h"
#include "accounts/TFrmDataDelete.h"
#include "accounts/TFrmGaejung.h"
#include "accounts/TFrmGaejungInput.h"
#include "common/Clock.h"
#include "widgets/DataGrid.h"
#include "widgets/DateField.h"
#include "widgets/MoneyEdit.h"
#include "widgets/TFrmPreview.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace accounttest;

namespace {
// The same day init() fixes the clock to, so TFrmAccount opens with this date as its start.
const QString kToday = QStringLiteral("2004-03-01");

// Leaves 0003 to 0007 free. Typing "7" in the entry dialog then lands on 0008, and the register
// offers 0009 as its next code.
void fillCodes(Database &db)
{
    addCode(db, "0001", "매출", "수입");
    addCode(db, "0002", "소모품", "지출");
    addCode(db, "0008", "교통비", "지출");
}

// Hands the widget and an image file name to ScreenShot. The tests only call it and never check
// what it produces.
void shot(QWidget *w, const char *name)
{
    ScreenShot(w, QString::fromLatin1(name));
}

// Types into the entry dialog's focused field and presses a key there.
void typeAndPress(QDialog *d, const QString &text, Qt::Key key = Qt::Key_Return)
{
    // Works on whichever widget the dialog has focused, so each Return moves the test through the
    // fields in the dialog's own order. Text is inserted only when that widget is a QLineEdit; any
    // other widget just receives the key.
    QWidget *w = d->focusWidget();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->insert(text);
    QTest::keyClick(w, key);
}
} // namespace

// Each test builds its own TestEnv and windows. The scripted prompt answers given through
// env.prompt() stand in for message boxes and modal dialogs.
class TstScreens : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2004, 3, 1), QTime(9, 0))); }
    void cleanup() { Clock::clearFixed(); }

    void bookShowsTodayWithItsTotals();
    void entryKeysThenContinueThriceAndCancel();
    void editKeepsTheEntryAndItsBalances();
    void deleteOneEntry();
    void periodDeletionDialog();
    void registerAddsAndAsksBeforeDeletingACodeInUse();
    void printDialogChecksThePeriod_data();
    void printDialogChecksThePeriod();
};

void TstScreens::bookShowsTodayWithItsTotals()
{
    TestEnv env;
    fillCodes(env.db());
    // A February entry gives the book an opening balance of 500 when it opens on 2004-03-01.
    addEntry(env.db(), "2004-02-28", "0001", 500, 0);
    addEntry(env.db(), kToday, "0001", 1000, 0, "현금 매출", "매출");
    addEntry(env.db(), kToday, "0002", 0, 300, "복사지", "소모품");
    QVERIFY(CashBook(env.db()).recalc().ok());
    TFrmAccount w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("금전출납부"));
    QCOMPARE(w.sDate->dateText(), kToday);
    QCOMPARE(w.DBGrid->loadedRowCount(), 2);
    // Row 1's running balance is 500 + 1,000 − 300 = 1,200.
    QCOMPARE(w.DBGrid->value(QStringLiteral("Janpay"), 1).toDouble(), 1200.0);
    QCOMPARE(w.edInSum->text(), QStringLiteral("1,000"));
    QCOMPARE(w.edOutSum->text(), QStringLiteral("300"));
    // The period's difference is 1,000 − 300 = 700, without the 500 carried in.
    QCOMPARE(w.edBalance->text(), QStringLiteral("700"));
    // Beside the period's difference: what came in from before, and where
    // the book stands at the end (the last running balance).
    QCOMPARE(w.edOpening->text(), QStringLiteral("500"));
    QCOMPARE(w.edClosing->text(), QStringLiteral("1,200"));
    w.resize(1366, 700);
    shot(&w, "cashbook.png");
    // A whole end date reloads at once.
    w.sDate->setDateText(QStringLiteral("2004-02-01"));
    w.eDate->setDateText(QStringLiteral("2004-02-29"));
    QCOMPARE(w.DBGrid->loadedRowCount(), 1);
    QCOMPARE(w.edInSum->text(), QStringLiteral("500"));
    QCOMPARE(w.edOpening->text(), QStringLiteral("0"));
    QCOMPARE(w.edClosing->text(), QStringLiteral("500"));
}

void TstScreens::entryKeysThenContinueThriceAndCancel()
{
    TestEnv env;
    fillCodes(env.db());
    // Dated after today, so its stored balance depends on every entry this test adds on today.
    addEntry(env.db(), "2004-03-02", "0001", 50, 0); // after the new entries
    TFrmAccount w;
    w.show();
    QStringList focusAfterText;
    // Runs when Insert opens the entry dialog. It types three entries, saving each with F8, then
    // fills a fourth and cancels it. Its return value becomes the dialog's result.
    env.prompt()->onDialog([&](QDialog *dlg) {
        auto *d = static_cast<TFrmAccountInPut *>(dlg);
        const struct
        {
            const char *code, *text, *amount;
        } entries[] = {{"1", "현금 매출", "1000"}, {"2", "복사지", "300"}, {"7", "택시", "4500"}};
        for (const auto &e : entries) {
            // After F8 the dialog should be cleared with the cursor back in the code field. If
            // not, the dialog is rejected and the row count checks below fail.
            if (d->focusWidget() != d->edCode)
                return int(QDialog::Rejected);
            typeAndPress(d, QString::fromUtf8(e.code)); // the nearest code at or after it
            typeAndPress(d, QString::fromUtf8(e.text)); // to the amount of the code's kind
            // Records where Return from the text field went: edIn for the income code 0001, edOut
            // for the expense codes 0002 and 0008.
            focusAfterText << d->focusWidget()->objectName();
            typeAndPress(d, QString::fromLatin1(e.amount)); // to 비고
            if (e.code[0] == '7')
                shot(d, "cashbook_entry.png");
            QTest::keyClick(d->focusWidget(), Qt::Key_F8);
        }
        // The fourth entry is typed but cancelled, so only the three F8 saves reach the table.
        d->edCode->insert(QStringLiteral("1"));
        d->edText->setText(QStringLiteral("버려질 입력"));
        d->btnCancel->click();
        return d->result();
    });
    QTest::keyClick(w.DBGrid, Qt::Key_Insert);
    // Zero means the dialog handler above was used. If the dialog never opened, the handler would
    // still be waiting.
    QCOMPARE(env.prompt()->unusedAnswers(), 0);
    QCOMPARE(focusAfterText, (QStringList{"edIn", "edOut", "edOut"}));
    const QList<QSqlRecord> rows = env.db().records(
        QStringLiteral("SELECT \"GDate\", \"GaejungCode\", \"GaejungName\", \"InOutText\", \"Inpay\", \"Outpay\", \"Janpay\" "
                       "FROM \"Account\" WHERE \"GDate\" = ? ORDER BY \"Num\""),
        {kToday});
    QCOMPARE(rows.size(), 3);
    // Code "7" was resolved to 0008, and the register's name for it was stored with the entry.
    QCOMPARE(rows[2].value("GaejungCode").toString(), QStringLiteral("0008"));
    QCOMPARE(rows[2].value("GaejungName").toString(), QStringLiteral("교통비"));
    QCOMPARE(rows[2].value("Outpay").toDouble(), 4500.0);
    // Saved with 계속 and still every balance right, the later entry's too.
    QCOMPARE(balances(env.db()), expectedBalances(env.db()));
    // −3,750 = 1,000 − 300 − 4,500 + 50, which includes the 03-02 entry saved before these three.
    QCOMPARE(balances(env.db()).first(), 1000.0 - 300 - 4500 + 50);
    QCOMPARE(w.DBGrid->loadedRowCount(), 3);
}

void TstScreens::editKeepsTheEntryAndItsBalances()
{
    TestEnv env;
    fillCodes(env.db());
    addEntry(env.db(), kToday, "0001", 1000, 0, "현금 매출", "매출");
    addEntry(env.db(), kToday, "0002", 0, 300, "복사지", "소모품");
    QVERIFY(CashBook(env.db()).recalc().ok());
    TFrmAccount w;
    w.show();
    // Selects the 1,000 entry. Return on the grid then opens the dialog on that entry.
    w.DBGrid->setCurrentRow(0);
    env.prompt()->onDialog([&](QDialog *dlg) {
        auto *d = static_cast<TFrmAccountInPut *>(dlg);
        // Rejects if the dialog did not load the selected entry, so the balances check below fails
        // instead of editing the wrong row.
        if (d->edCode->text() != QStringLiteral("0001") || d->edDate->dateText() != kToday)
            return int(QDialog::Rejected);
        d->edIn->setValue(1500);
        // F9 from the 비고 field saves. The entry count staying at 2 shows the save replaced the
        // entry rather than adding one.
        QTest::keyClick(d->edBigo, Qt::Key_F9);
        return d->result();
    });
    QTest::keyClick(w.DBGrid, Qt::Key_Return);
    QCOMPARE(AccountQueries(env.db()).entryCount(), 2);
    // 1,500, then 1,500 − 300 = 1,200: the edit flows into the later entry's balance.
    QCOMPARE(balances(env.db()), (QList<double>{1500, 1200}));
    QCOMPARE(w.edInSum->text(), QStringLiteral("1,500"));
}

void TstScreens::deleteOneEntry()
{
    TestEnv env;
    addEntry(env.db(), kToday, "0001", 1000, 0);
    addEntry(env.db(), kToday, "0002", 0, 300);
    TFrmAccount w;
    w.show();
    w.DBGrid->setCurrentRow(0);
    env.prompt()->no();
    // With No answered, the question is asked but both entries stay.
    QTest::keyClick(w.DBGrid, Qt::Key_Delete);
    QCOMPARE(AccountQueries(env.db()).entryCount(), 2);
    env.prompt()->yes();
    QTest::keyClick(w.DBGrid, Qt::Key_Delete);
    QCOMPARE(env.prompt()->texts().count(QStringLiteral("선택한 자료를 삭제 하시겠습니까?")), 2);
    QCOMPARE(AccountQueries(env.db()).entryCount(), 1);
    // Only the 300 expense is left, so its balance becomes −300.
    QCOMPARE(balances(env.db()), (QList<double>{-300}));
    QCOMPARE(w.edBalance->text(), QStringLiteral("-300"));
}

void TstScreens::periodDeletionDialog()
{
    TestEnv env;
    addEntry(env.db(), "2004-01-05", "0001", 10000, 0);
    addEntry(env.db(), "2004-01-20", "0002", 0, 4000);
    TFrmAccount w;
    w.show();
    QStringList warnings;
    env.prompt()->onDialog([&](QDialog *dlg) {
        auto *d = static_cast<TFrmDataDelete *>(dlg);
        // Three attempts on one dialog: both dates empty, start after end, and then a valid
        // January.
        d->btnDelete->click(); // both empty
        d->sDate->setDateText(QStringLiteral("2004-01-31"));
        d->eDate->setDateText(QStringLiteral("2004-01-01"));
        d->btnDelete->click(); // start after end
        // Each refused attempt only shows a message and must leave the dialog open for the next
        // try.
        if (!d->isVisible())
            return int(QDialog::Rejected);
        d->sDate->setDateText(QStringLiteral("2004-01-01"));
        d->eDate->setDateText(QStringLiteral("2004-01-31"));
        d->btnDelete->click(); // asked, Yes
        return d->result();
    });
    // Answers the confirmation asked by the third click on 삭제.
    env.prompt()->yes();
    w.btnAcDelete->trigger();
    QCOMPARE(env.prompt()->unusedAnswers(), 0);
    const QStringList texts = env.prompt()->texts();
    QVERIFY(texts.contains(QStringLiteral("기간을 정확히 선택하세요")));
    QVERIFY(texts.contains(CashBook::startAfterEnd()));
    QVERIFY(texts.contains(QStringLiteral("선택한 기간의 자료를 삭제합니다.\r\r삭제 할까요?.")));
    // Today's list now holds the carried-forward entry.
    QCOMPARE(w.DBGrid->loadedRowCount(), 1);
    QCOMPARE(w.DBGrid->value(QStringLiteral("GaejungName")).toString(), QStringLiteral("자료삭제"));
    QCOMPARE(w.edBalance->text(), QStringLiteral("6,000"));
}

void TstScreens::registerAddsAndAsksBeforeDeletingACodeInUse()
{
    TestEnv env;
    fillCodes(env.db());
    addEntry(env.db(), kToday, "0008", 0, 4500, "택시", "교통비");
    addEntry(env.db(), kToday, "0008", 0, 2500, "버스", "교통비");
    TFrmGaejung w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("계정"));
    QString shownCode;
    env.prompt()->onDialog([&](QDialog *dlg) {
        auto *d = static_cast<TFrmGaejungInput *>(dlg);
        shownCode = d->edCode->text();
        d->edName->setText(QStringLiteral("잡수입"));
        d->cbGubun->setCurrentText(QStringLiteral("수입"));
        shot(d, "gaejung_input.png");
        d->okButton()->click();
        return d->result();
    });
    // Insert opens the input dialog, which is prefilled with the code after the highest registered
    // one, 0008, so 0009.
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    QCOMPARE(shownCode, QStringLiteral("0009"));
    QVERIFY(AccountQueries(env.db()).codeRow(QStringLiteral("0009")).has_value());
    shot(&w, "gaejung.png");

    // 0008 is carried by two entries: asked, No keeps it.
    QVERIFY(w.locate(QStringLiteral("GaejungCode"), QStringLiteral("0008")));
    env.prompt()->no();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    // The question includes the code and its 2 entries. With No, the code stays.
    QCOMPARE(env.prompt()->lastText(), AccountCodes::inUseQuestion(QStringLiteral("0008"), 2));
    QVERIFY(AccountQueries(env.db()).codeRow(QStringLiteral("0008")).has_value());
    // Two Yes answers: one for the in-use question and one for the ordinary delete confirmation
    // that follows it.
    env.prompt()->yes().yes();
    QTest::keyClick(w.grid(), Qt::Key_Delete);
    QCOMPARE(env.prompt()->lastText(), QStringLiteral("계정코드를 삭제하시겠습니까?"));
    QVERIFY(!AccountQueries(env.db()).codeRow(QStringLiteral("0008")).has_value());
    // The next code passes the deleted one.
    QCOMPARE(AccountCodes(env.db()).nextCode(), QStringLiteral("0010"));
}

void TstScreens::printDialogChecksThePeriod_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // For every row with a message, the dialog should refuse the period and open no preview.
    QTest::addColumn<QString>("message"); // empty: the preview opens
    QTest::newRow("empty start") << "" << "2004-03-31" << "기간을 설정하세요...";
    // The end date is one digit short, with a blank in its last place.
    QTest::newRow("half a date") << "2004-03-01" << "2004-03-3 " << "기간을 설정하세요...";
    QTest::newRow("start after end") << "2004-04-01" << "2004-03-31" << CashBook::startAfterEnd();
    QTest::newRow("a month") << "2004-03-01" << "2004-03-31" << "";
}

void TstScreens::printDialogChecksThePeriod()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    TestEnv env;
    fillCodes(env.db());
    addEntry(env.db(), kToday, "0001", 1000, 0, "현금 매출", "매출");
    addEntry(env.db(), kToday, "0002", 0, 300, "복사지", "소모품");
    addEntry(env.db(), "2004-03-02", "0001", 2000, 0, "카드 매출", "매출");
    QVERIFY(CashBook(env.db()).recalc().ok());
    // The dialog opens with the period given here. The radio buttons default to the ledger, and
    // the test switches to the per-account report.
    TFrmAccountPrint d(from, to);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("인쇄"));
    QVERIFY(d.rbLedger->isChecked());
    d.rbByAccount->setChecked(true);
    QString preview;
    // A handler is installed only when a preview is expected. For refused periods nothing modal
    // should open, so preview stays empty.
    if (message.isEmpty())
        env.prompt()->onDialog([&](QDialog *p) {
            preview = p->windowTitle();
            p->resize(900, 900);
            shot(p, "cashbook_report_preview.png");
            return int(QDialog::Rejected);
        });
    d.btnPrint->click();
    if (message.isEmpty()) {
        QCOMPARE(preview, QStringLiteral("인쇄 미리보기"));
        // A valid period must show no message that mentions 기간.
        QVERIFY(env.prompt()->texts().filter(QStringLiteral("기간")).isEmpty());
    } else {
        QCOMPARE(env.prompt()->lastText(), message);
        QVERIFY(preview.isEmpty());
    }
}

QTEST_MAIN(TstScreens)
#include "tst_screens.moc"
