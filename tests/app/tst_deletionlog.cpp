// The deletion log: every removed transaction, line, payment, gift, stock
// movement and cash book line is kept whole with who, when and where; the
// copy lands with the removal or not at all; backups carry the log and a
// restore keeps it and is written to it; the master's screen lists, prints
// and saves it.
#include "support/ScriptedPrompt.h"
#include "support/ScreenShot.h"
#include "support/TestEnv.h"

#include "accounts/CashBook.h"
#include "app/Screens.h"
#include "app/TFrmMain.h"
#include "common/Clock.h"
#include "data/DeletionLog.h"
#include "data/Dm.h"
#include "maintenance/ArchivePanel.h"
#include "maintenance/DataArchive.h"
#include "maintenance/DataRestore.h"
#include "maintenance/TFrmDeleteLog.h"
#include "sales/PostingService.h"
#include "sales/StockService.h"
#include "users/Session.h"
#include "widgets/DataGrid.h"
#include "widgets/DateField.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QDateTime kNow(QDate(2026, 12, 17), QTime(15, 30, 5));

int count(Database &db, const QString &sql, const QVariantList &p = {})
{
    return db.scalar(sql, p).toInt();
}

QList<DeletionLog::Entry> logOf(Database &db)
{
    return DeletionLog(db).entries(QStringLiteral("0000"), QStringLiteral("9999"));
}

// A customer with a sale of two lines, a payment and a gift, a product, a
// stock movement and two cash book lines.
void fill(Database &db)
{
    db.insert(QStringLiteral("Gomast"), {{"Gono", "00001"}, {"gName", "홍길동"}, {"Outpay", 30000.0}, {"MiPay", 5000.0}});
    db.insert(QStringLiteral("Sangpum"), {{"SangCode", "A1"}, {"BarCode", "A1"}, {"SangName", "볼펜"}, {"Jaego", 10}});
    auto pay = [&](const char *kind, const char *code, double sum, double cash) {
        return db.insert(QStringLiteral("Pay"), {{"Gono", "00001"}, {"Gjong", QString::fromUtf8(kind)}, {"GDate", "2026-12-17"},
                                                 {"SalesCode", QString::fromUtf8(code)}, {"SumPay", sum}, {"CashPay", cash}});
    };
    pay("판매", "2026121700001", 30000, 25000);
    pay("입금", "2026121700002", 0, 5000);
    pay("사은", "2026121700003", 0, 0);
    for (int i = 0; i < 2; ++i)
        db.insert(QStringLiteral("Sales"), {{"SalesCode", "2026121700001"}, {"Gjong", "판매"}, {"Gono", "00001"},
                                            {"SangCode", "A1"}, {"SangName", "볼펜"}, {"Su", 3}, {"SumPay", 15000.0}});
    db.insert(QStringLiteral("SangInOut"), {{"GJong", "매입"}, {"GDate", "2026-12-17"}, {"SangCode", "A1"},
                                            {"SangName", "볼펜"}, {"Su", 20.0}, {"Danga", 500.0}, {"OutPay", 10000.0}});
    db.insert(QStringLiteral("Account"), {{"GDate", "2026-12-03"}, {"GaejungCode", "0001"}, {"InOutText", "매출"},
                                          {"Inpay", 120000.0}});
    db.insert(QStringLiteral("Account"), {{"GDate", "2026-12-05"}, {"GaejungCode", "0002"}, {"InOutText", "소모품"},
                                          {"Outpay", 30000.0}});
}

qint64 numOf(Database &db, const QString &table, const QString &where)
{
    return db.scalar(QStringLiteral("SELECT \"Num\" FROM \"%1\" WHERE %2 ORDER BY \"Num\" LIMIT 1").arg(table, where)).toLongLong();
}
} // namespace

class TstDeletionLog : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QDir().mkpath(m_home.filePath(QStringLiteral("share")));
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("share"))));
    }
    void init()
    {
        Clock::setFixed(kNow);
        Session::CurrentUser = QStringLiteral("김직원");
        Session::CurrentLevel = kLevelMaster;
    }
    void cleanup()
    {
        Clock::clearFixed();
        Session::CurrentUser.clear();
        Session::CurrentLevel.clear();
    }
    void everyRemovalIsKept_data();
    void everyRemovalIsKept();
    void failedRemovalLeavesNoLine();
    void backupCarriesTheLogAndRestoreKeepsIt();
    void masterListsPrintsAndSaves();
};

void TstDeletionLog::everyRemovalIsKept_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("kinds"); // the log's 구분, in order
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("field"); // a field of the first row kept, and its value
    QTest::addColumn<QString>("value");
    QTest::newRow("sale with its lines") << "sale" << QStringList{"거래 품목(판매)", "거래 품목(판매)", "거래(판매)"}
                                         << "2026121700001" << "SumPay" << "15000";
    QTest::newRow("payment") << "payment" << QStringList{"거래(입금)"} << "2026121700002" << "CashPay" << "5000";
    QTest::newRow("gift") << "gift" << QStringList{"거래(사은)"} << "2026121700003" << "Gjong" << "사은";
    QTest::newRow("stock movement") << "stock" << QStringList{"입고(매입)"} << "SangInOut" << "Su" << "20";
    QTest::newRow("cash book line") << "line" << QStringList{"출납"} << "Account" << "InOutText" << "매출";
    QTest::newRow("cash book period") << "period" << QStringList{"출납", "출납"} << "Account" << "Inpay" << "120000";
    QTest::newRow("customer with all rows") << "customer"
                                            << QStringList{"거래(판매)", "거래(입금)", "거래(사은)", "거래 품목(판매)",
                                                           "거래 품목(판매)"}
                                            << "2026121700001" << "Gono" << "00001";
}

void TstDeletionLog::everyRemovalIsKept()
{
    QFETCH(QString, what);
    QFETCH(QStringList, kinds);
    QFETCH(QString, key);
    QFETCH(QString, field);
    QFETCH(QString, value);
    TestEnv env;
    Database &db = env.db();
    fill(db);
    PostingService posting(db, RateSettings{});
    if (what == QLatin1String("sale"))
        QVERIFY(posting.deleteTransaction(numOf(db, "Pay", "\"Gjong\" = '판매'")).ok());
    else if (what == QLatin1String("payment"))
        QVERIFY(posting.deleteTransaction(numOf(db, "Pay", "\"Gjong\" = '입금'")).ok());
    else if (what == QLatin1String("gift"))
        QVERIFY(posting.deleteTransaction(numOf(db, "Pay", "\"Gjong\" = '사은'")).ok());
    else if (what == QLatin1String("stock"))
        QVERIFY(StockService(db).remove(numOf(db, "SangInOut", "1 = 1"), kLevelMaster).ok());
    else if (what == QLatin1String("line"))
        QVERIFY(CashBook(db).remove(numOf(db, "Account", "\"Inpay\" > 0")).ok());
    else if (what == QLatin1String("period"))
        QVERIFY(CashBook(db).deletePeriod("2026-12-01", "2026-12-10", "2026-12-17").ok());
    else
        QVERIFY(posting.deleteCustomer(numOf(db, "Gomast", "1 = 1")).ok());

    const QList<DeletionLog::Entry> log = logOf(db);
    QStringList got;
    for (const auto &e : log)
        got << e.kind;
    QCOMPARE(got, kinds);
    const DeletionLog::Entry &first = log.first();
    QCOMPARE(first.date, QStringLiteral("2026-12-17"));
    QCOMPARE(first.time, QStringLiteral("15:30:05"));
    QCOMPARE(first.user, QStringLiteral("김직원"));
    QCOMPARE(first.computer, QSysInfo::machineHostName());
    QVERIFY2(first.key.startsWith(key) || log.last().key.startsWith(key), qPrintable(first.key));
    // The whole row, field by field, readable again.
    const QJsonObject row = QJsonDocument::fromJson(first.row.toUtf8()).object();
    QVERIFY2(!row.isEmpty(), qPrintable(first.row));
    QVERIFY(row.contains(QStringLiteral("Num")));
    QCOMPARE(row.value(field).toVariant().toString(), value);
}

void TstDeletionLog::failedRemovalLeavesNoLine()
{
    TestEnv env;
    Database &db = env.db();
    fill(db);
    PostingService posting(db, RateSettings{});
    // A failure after the lines went and before the row goes: nothing of it stays.
    posting.setStepHook([](const QString &step) {
        if (step == QLatin1String("pay"))
            throw DbError(QStringLiteral("디스크에 쓸 수 없습니다."));
    });
    const qint64 sale = numOf(db, "Pay", "\"Gjong\" = '판매'");
    QVERIFY(!posting.deleteTransaction(sale).ok());
    QCOMPARE(count(db, "SELECT count(*) FROM \"DeleteLog\""), 0);
    QCOMPARE(count(db, "SELECT count(*) FROM \"Sales\""), 2);
    QCOMPARE(count(db, "SELECT count(*) FROM \"Pay\" WHERE \"Num\" = ?", {sale}), 1);
}

void TstDeletionLog::backupCarriesTheLogAndRestoreKeepsIt()
{
    TestEnv env;
    Database &db = env.db();
    fill(db);
    QVERIFY(CashBook(db).remove(numOf(db, "Account", "\"Inpay\" > 0")).ok());
    const ArchiveResult backup = ArchiveDataFolder(BackupArchiveName(Clock::today()));
    QVERIFY2(backup.ok, qPrintable(backup.error));
    // After the backup: a sale is deleted. The restore brings the sale back,
    // and the log still says it was deleted, and that a restore happened.
    Clock::setFixed(kNow.addSecs(60));
    QVERIFY(PostingService(db, RateSettings{}).deleteTransaction(numOf(db, "Pay", "\"Gjong\" = '입금'")).ok());
    QCOMPARE(logOf(db).size(), 2);
    DataRestore restore(Dm->source());
    QVERIFY2(restore.prepare(backup.archivePath), qPrintable(restore.error()));
    QVERIFY2(restore.installFiles(Dm), qPrintable(restore.error()));
    QVERIFY(restore.reopen(Dm));
    Database &after = env.db();
    QCOMPARE(count(after, "SELECT count(*) FROM \"Pay\" WHERE \"Gjong\" = '입금'"), 1);
    const QList<DeletionLog::Entry> log = logOf(after);
    QStringList kinds;
    for (const auto &e : log)
        kinds << e.kind;
    QCOMPARE(kinds, (QStringList{"출납", "거래(입금)", "자료 복구"}));
    QVERIFY(log.last().row.contains(QFileInfo(backup.archivePath).fileName()));
    QCOMPARE(log.last().user, QStringLiteral("김직원"));
}

void TstDeletionLog::masterListsPrintsAndSaves()
{
    TestEnv env;
    Database &db = env.db();
    fill(db);
    QVERIFY(PostingService(db, RateSettings{}).deleteTransaction(numOf(db, "Pay", "\"Gjong\" = '판매'")).ok());

    // Masters only, from the menu.
    TFrmMain main;
    RegisterScreens(&main);
    Session::LoggedIn = true;
    Session::CurrentLevel = kLevelRestricted;
    main.FormActivate();
    QVERIFY(!main.menuItem("menuDeleteLog")->isEnabled());
    Session::CurrentLevel = kLevelMaster;
    main.FormActivate();
    QVERIFY(main.menuItem("menuDeleteLog")->isEnabled());
    Session::LoggedIn = false;

    TFrmDeleteLog w;
    w.resize(1300, 600);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("삭제 기록"));
    QCOMPARE(w.sDate->dateText(), QStringLiteral("2026-12-01"));
    QCOMPARE(w.DBGrid->model()->rowCount(), 3);
    QCOMPARE(w.lbCount->text(), QStringLiteral("자료수 : 3"));
    QCOMPARE(w.DBGrid->value(QStringLiteral("UserName")).toString(), QStringLiteral("김직원"));
    ScreenShot(&w, QStringLiteral("deletion-log.png"));

    // Printed through the preview, titled with its period.
    QString previewTitle;
    env.prompt()->onDialog([&](QDialog *d) {
        previewTitle = d->windowTitle();
        ScreenShot(d, QStringLiteral("deletion-log-preview.png"));
        return int(QDialog::Rejected);
    });
    w.btnPrint->trigger();
    QCOMPARE(previewTitle, QStringLiteral("인쇄 미리보기"));

    // Saved: every line to a file.
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("삭제기록.csv"));
    env.prompt()->onDialog([&](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        fd->selectNameFilter(fd->nameFilters().value(1));
        fd->selectFile(file);
        return int(QDialog::Accepted);
    });
    w.btnSave->trigger();
    QFile f(file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(env.prompt()->texts().join('|')));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains(QStringLiteral("김직원")));
    QCOMPARE(int(text.count(QStringLiteral("2026121700001"))) >= 3, true);

    // A narrower period shows none.
    w.sDate->setDateText(QStringLiteral("2026-12-18"));
    w.eDate->setDateText(QStringLiteral("2026-12-31"));
    w.btnSearch->trigger();
    QCOMPARE(w.DBGrid->model()->rowCount(), 0);
}

QTEST_MAIN(TstDeletionLog)
#include "tst_deletionlog.moc"
