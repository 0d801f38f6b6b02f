// The import screen driven as a shop owner would: file, kind, the mapping
// beside the fields, the preview with the refused rows, the import after a
// backup, and the refused rows saved to be fixed and brought in again.
#include "ImportTestUtil.h"
#include "support/ScreenShot.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include "common/Clock.h"
#include "data/Database.h"
#include "import/TFrmDataImport.h"
#include "maintenance/ArchivePanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns an empty array when the file cannot be opened, so a later comparison fails instead of
// the test stopping.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Row i of gridMap stands for column i of the file, and column 2 holds that column's field choice.
QComboBox *fieldBox(TFrmDataImport &f, int row)
{
    return qobject_cast<QComboBox *>(f.gridMap->cellWidget(row, 2));
}

QString cell(QTableWidget *g, int r, int c)
{
    // A cell with no item reads as an empty string. This also covers column -1 from columnOf,
    // because QTableWidget::item returns null for it.
    return g->item(r, c) ? g->item(r, c)->text() : QString();
}

int columnOf(QTableWidget *g, const QString &caption)
{
    // Looks a column up by its caption, so the checks do not depend on the preview's column order.
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->horizontalHeaderItem(c) && g->horizontalHeaderItem(c)->text() == caption)
            return c;
    return -1;
}

} // namespace

class TstScreen : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test. A fixed clock keeps date-derived output stable, such as the backup
    // name Auto_2026-12-17.zip.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0))); }

    void wholeFlow()
    {
        TestEnv env;
        // One existing customer, 00001, makes the new customer numbers start at 00002.
        env.addCustomer({{"Gono", "00001"}, {"gName", "기존고객"}});
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("고객명단.csv"));
        imp::writeFile(csv, QStringLiteral("성명,휴대폰,생일,양음,좋아하는 것\r\n"
                                           "김하나,01012345678,1980.03.07,양,등산\r\n"
                                           "이둘,02-123-4567,2026-02-30,,낚시\r\n"
                                           "박셋,1099998888,19750228,음력,\r\n")
                                .toUtf8());
        TFrmDataImport f;
        f.show();
        QCOMPARE(f.page(), 0);
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTRY_VERIFY(f.edFile->hasFocus());

        // No file: said so, and the screen stays.
        QTest::keyClick(f.edFile, Qt::Key_Return);
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("가져올 파일을 고르세요."));
        QCOMPARE(f.page(), 0);

        f.edFile->setText(QDir::toNativeSeparators(csv));
        f.cbKind->setCurrentIndex(f.cbKind->findText(QStringLiteral("고객")));
        ScreenShot(&f, QStringLiteral("import-file.png"));
        f.edFile->setFocus();
        QTest::keyClick(f.edFile, Qt::Key_Return);
        QCOMPARE(f.page(), 1);
        // 3행, 5열 counts data rows and file columns; the header row is not counted.
        QVERIFY(f.lbFileInfo->text().contains(QStringLiteral("3행, 5열")));
        QVERIFY(f.lbFileInfo->text().contains(QStringLiteral("UTF-8")));
        // One field name per file column. An empty string means the column is not imported.
        QCOMPARE(f.mapping(), (QStringList{"gName", "HandPhone", "BirthDay", "BEm", ""}));
        // Column 1 of the mapping grid shows the file column's first data value: here the phone
        // column's 01012345678.
        QCOMPARE(cell(f.gridMap, 1, 1), QStringLiteral("01012345678"));
        // Keyboard: the first choice has the focus, Tab goes to the next,
        // an arrow changes it.
        QTRY_VERIFY(fieldBox(f, 0)->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(fieldBox(f, 1)->hasFocus());
        QTest::keyClick(fieldBox(f, 1), Qt::Key_Down);
        // A single arrow press moves the choice off HandPhone, and the next line restores it.
        QVERIFY(f.mapping().value(1) != QStringLiteral("HandPhone"));
        fieldBox(f, 1)->setCurrentIndex(fieldBox(f, 1)->findData(QStringLiteral("HandPhone")));
        // The date field is shown only for the balances kind.
        QVERIFY(!f.edDate->isVisible());
        // The unknown column is given to the hobby field by hand.
        fieldBox(f, 4)->setCurrentIndex(fieldBox(f, 4)->findData(QStringLiteral("Chuimi")));
        ScreenShot(&f, QStringLiteral("import-mapping.png"));

        // The same field on two columns is refused.
        fieldBox(f, 1)->setCurrentIndex(fieldBox(f, 1)->findData(QStringLiteral("gName")));
        f.btnNext->click();
        // The message names the duplicated field by its caption, 고객성명 for gName, and the page does
        // not advance.
        QVERIFY(env.prompt()->lastText().startsWith(QStringLiteral("'고객성명' 항목을 두 열에 골랐습니다.")));
        QCOMPARE(f.page(), 1);
        fieldBox(f, 1)->setCurrentIndex(fieldBox(f, 1)->findData(QStringLiteral("HandPhone")));

        f.btnNext->click();
        QCOMPARE(f.page(), 2);
        // Two rows are to be imported, both getting new numbers, and one row is refused.
        QCOMPARE(f.lbSummary->text(), QStringLiteral("고객: 가져올 행 2개 (새 번호 2개), 받지 않는 행 1개"));
        QCOMPARE(f.gridPreview->rowCount(), 2);
        QCOMPARE(cell(f.gridPreview, 0, columnOf(f.gridPreview, "고객번호")), QStringLiteral("00002"));
        QCOMPARE(cell(f.gridPreview, 0, columnOf(f.gridPreview, "휴대폰")), QStringLiteral("010-1234-5678"));
        // 1099998888 has its leading 0 restored and is formatted as 010-9999-8888.
        QCOMPARE(cell(f.gridPreview, 1, columnOf(f.gridPreview, "휴대폰")), QStringLiteral("010-9999-8888"));
        QCOMPARE(cell(f.gridPreview, 0, columnOf(f.gridPreview, "취미")), QStringLiteral("등산"));
        // 음력 in the file is stored as 음.
        QCOMPARE(cell(f.gridPreview, 1, columnOf(f.gridPreview, "양음")), QStringLiteral("음"));
        QCOMPARE(f.gridRefused->rowCount(), 1);
        QCOMPARE(cell(f.gridRefused, 0, 0), QStringLiteral("3"));
        // A refused row lists every failed check, one per line, in column order.
        QCOMPARE(cell(f.gridRefused, 0, 1), QStringLiteral("'휴대폰' 값 '02-123-4567'은(는) 국내 휴대폰 번호가 아닙니다.\n"
                                                            "'생일' 값 '2026-02-30'은(는) 없는 날짜입니다."));
        QVERIFY(f.btnNext->hasFocus());
        ScreenShot(&f, QStringLiteral("import-preview.png"));
        f.tabs->setCurrentIndex(1);
        ScreenShot(&f, QStringLiteral("import-refused.png"));

        // Saying no to the question writes nothing.
        env.prompt()->no();
        f.btnNext->click();
        // The answer no is queued before the click; the count of 1 is the existing customer alone.
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM \"Gomast\"").toInt(), 1);

        env.prompt()->yes();
        f.btnNext->click();
        // The success message comes first, and the backup path is appended to it.
        QVERIFY2(env.prompt()->lastText().startsWith(QStringLiteral("고객 2행을 가져왔습니다.")), qPrintable(env.prompt()->lastText()));
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM \"Gomast\"").toInt(), 3);
        QCOMPARE(f.lbProgress->text(), QStringLiteral("2 / 2 행"));
        QCOMPARE(f.progress->value(), 2);
        // After an import, Next is disabled so the same rows cannot be imported twice.
        QVERIFY(!f.btnNext->isEnabled());
        // The backup was made first, with the data as it was.
        const QString backup = QDir(BackupFolder()).filePath(QStringLiteral("Auto_2026-12-17.zip"));
        QVERIFY2(QFile::exists(backup), qPrintable(env.prompt()->lastText()));
        QVERIFY(env.prompt()->lastText().contains(QDir::toNativeSeparators(backup)));

        // The refused row saved as CSV, with the file's columns first.
        const QString saved = dir.filePath(QStringLiteral("고칠것.csv"));
        env.prompt()->onDialog([&](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            // The second name filter is the one used for saving as CSV.
            fd->selectNameFilter(fd->nameFilters().value(1));
            // The name typed: selectFile() leaves a focused name field alone.
            fd->setDirectory(dir.path());
            fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("고칠것.csv"));
            return int(QDialog::Accepted);
        });
        f.btnSaveRefused->click();
        const Sheet back = SheetReader::read(saved);
        QVERIFY2(back.ok(), qPrintable(env.prompt()->texts().join('|')));
        // Only the first five columns are compared, because the saved file carries extra columns
        // after the file's own ones.
        QCOMPARE(back.header.mid(0, 5), (QStringList{"성명", "휴대폰", "생일", "양음", "좋아하는 것"}));
        QCOMPARE(back.rows.size(), 1);
        QCOMPARE(back.rows[0].cells.mid(0, 5), (QStringList{"이둘", "02-123-4567", "2026-02-30", "", "낚시"}));

        // Fixed and brought in again: the mapping chosen for the first file
        // (the hobby column by hand) comes back; the reason stays out.
        imp::writeFile(saved, QString::fromUtf8(readAll(saved)).replace("2026-02-30", "2026-02-28").replace("02-123-4567", "010-3333-4444").toUtf8());
        TFrmDataImport again;
        again.edFile->setText(saved);
        again.btnNext->click();
        // The five original headers match the first file, so the remembered mapping returns,
        // including the hand-picked Chuimi. Both extra columns stay unmapped.
        QCOMPARE(again.mapping(), (QStringList{"gName", "HandPhone", "BirthDay", "BEm", "Chuimi", "", ""}));
        again.btnNext->click();
        QCOMPARE(again.plan().refused.size(), 0);
        QCOMPARE(again.plan().rows.value(0).values.value("Chuimi").toString(), QStringLiteral("낚시"));
        // Every queued yes or no was used up, so none was left waiting for a question that never
        // came.
        QCOMPARE(env.prompt()->unusedAnswers(), 0);
    }

    // The mapping chosen once comes back for the next file of that layout.
    void mappingComesBack()
    {
        TestEnv env;
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("a.csv"));
        imp::writeFile(csv, QByteArray("상호,연락\r\n푸른농장,0311234567\r\n"));
        {
            TFrmDataImport f;
            f.edFile->setText(csv);
            f.cbKind->setCurrentIndex(f.cbKind->findData(int(ImportKind::Suppliers)));
            f.btnNext->click();
            QCOMPARE(f.mapping(), (QStringList{"Sangho", ""}));
            fieldBox(f, 1)->setCurrentIndex(fieldBox(f, 1)->findData(QStringLiteral("Tel")));
            f.btnNext->click();
            QCOMPARE(f.page(), 2);
            // The 10-digit number 0311234567 is formatted as a 031 area code number.
            QCOMPARE(cell(f.gridPreview, 0, columnOf(f.gridPreview, "전화번호")), QStringLiteral("031-123-4567"));
        }
        TFrmDataImport f;
        f.edFile->setText(csv);
        f.cbKind->setCurrentIndex(f.cbKind->findData(int(ImportKind::Suppliers)));
        f.btnNext->click();
        // The mapping returns for a file with the same header layout of 상호 and 연락.
        QCOMPARE(f.mapping(), (QStringList{"Sangho", "Tel"}));
    }

    // Balances ask for the date of the carried-over rows.
    void balancesAskForTheDate()
    {
        TestEnv env;
        env.addCustomer({{"Gono", "00001"}, {"gName", "기존고객"}});
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("b.csv"));
        imp::writeFile(csv, QByteArray("고객번호,미수금\r\n00001,5000\r\n"));
        TFrmDataImport f;
        f.show();
        f.edFile->setText(csv);
        f.cbKind->setCurrentIndex(f.cbKind->findData(int(ImportKind::Balances)));
        f.btnNext->click();
        // The balances kind shows the date field that sets the carry-over date.
        QVERIFY(f.edDate->isVisible());
        f.edDate->setText(QStringLiteral("2026-13-01"));
        f.btnNext->click();
        // An impossible date is refused before the preview, and the page stays on the mapping.
        QVERIFY(env.prompt()->lastText().startsWith(QStringLiteral("이월 기준일이 올바른 날짜가 아닙니다.")));
        f.edDate->setText(QStringLiteral("2026-11-30"));
        f.btnNext->click();
        QCOMPARE(f.page(), 2);
        env.prompt()->yes();
        f.btnNext->click();
        // The carried-over row in Pay takes its date from edDate, not from the fixed clock.
        QCOMPARE(env.db().scalar("SELECT \"GDate\" FROM \"Pay\" WHERE \"Gono\" = '00001'").toString(), QString("2026-11-30"));
        // The balance from the file is also written to the customer's MiPay.
        QCOMPARE(env.db().scalar("SELECT \"MiPay\" FROM \"Gomast\" WHERE \"Gono\" = '00001'").toDouble(), 5000.0);
    }

    void unreadableFileIsSaidSo()
    {
        TestEnv env;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.xlsx"));
        imp::writeFile(path, QByteArray("no workbook"));
        TFrmDataImport f;
        f.edFile->setText(path);
        f.btnNext->click();
        // The read error keeps the screen on the file page and shows the reader's message.
        QCOMPARE(f.page(), 0);
        QVERIFY(env.prompt()->lastText().startsWith(QStringLiteral("파일을 읽을 수 없습니다.")));
    }
};

// These tests use widgets, so a full QApplication is needed, unlike the reader tests.
QTEST_MAIN(TstScreen)
#include "tst_screen.moc"
