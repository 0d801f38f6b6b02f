// Start-up on a large data folder: 100,000 customers and 1,000,000
// transactions. Prints the time from start to the data being ready (folder
// lock, restore recovery, the checks for lost data, CreateDB), to the data
// module being open and to the login dialog being shown.
#include "app/Screens.h"
#include "app/StartupData.h"
#include "app/TFrmMain.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "data/Alias.h"
#include "data/CreateDB.h"
#include "data/Dm.h"
#include "support/ScriptedPrompt.h"
#include "users/TFrmLogIn.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

static void generate(const QString &dataDir, int customers, int transactions)
{
    Database db("gen");
    db.open(Database::fileNameIn(dataDir));
    db.exec("PRAGMA synchronous=OFF");
    db.exec("BEGIN");
    QSqlQuery c(db.sql());
    c.prepare("INSERT INTO Gomast (Gono, gName, gLevel, HandPhone, Outpay, MiPay, BonusJanPay) VALUES (?,?,?,?,?,?,?)");
    for (int i = 1; i <= customers; ++i) {
        c.addBindValue(QString("%1").arg(i, 6, 10, QChar('0')));
        c.addBindValue(QString("고객%1").arg(i));
        c.addBindValue(i % 3 == 0 ? "VIP" : "실버");
        c.addBindValue(QString("010-%1-%2").arg(i % 10000, 4, 10, QChar('0')).arg(i / 7 % 10000, 4, 10, QChar('0')));
        c.addBindValue(i * 10.0);
        c.addBindValue(0.0);
        c.addBindValue(100.0);
        c.exec();
    }
    QSqlQuery p(db.sql());
    p.prepare("INSERT INTO Pay (Gjong, Gono, GDate, GMonth, GWeek, GTime, SalesCode, SumPay, CashPay) VALUES (?,?,?,?,?,?,?,?,?)");
    const QDate start(2015, 1, 1);
    for (int i = 0; i < transactions; ++i) {
        const QDate d = start.addDays(i % 4000);
        p.addBindValue("판매");
        p.addBindValue(QString("%1").arg(i % customers + 1, 6, 10, QChar('0')));
        p.addBindValue(d.toString("yyyy-MM-dd"));
        p.addBindValue(d.toString("yyyy-MM"));
        p.addBindValue("월");
        p.addBindValue("10:00");
        p.addBindValue(d.toString("yyyyMMdd") + QString("%1").arg(i % 100000, 5, 10, QChar('0')));
        p.addBindValue(10000.0);
        p.addBindValue(10000.0);
        p.exec();
    }
    db.exec("COMMIT");
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    AppPaths::setProgramDir(dir.path());
    AliasConfig::setConfigFile(dir.filePath("aliases.ini"));
    CreateDB();
    QElapsedTimer gen;
    gen.start();
    generate(AliasPath("Tamvo"), 100000, 1000000);
    std::printf("generated 100,000 customers and 1,000,000 transactions in %.1f s\n", gen.elapsed() / 1000.0);
    ScriptedPrompt::install();
    // As after any earlier start: the checks for lost data are armed.
    TamvoIni(dir.path()).writeString(IniKeys::VerInfo, IniKeys::Ver, "1");

    for (int run = 1; run <= 3; ++run) {
        QElapsedTimer t;
        t.start();
        StartupData data(dir.path());
        if (!data.prepare()) {
            std::printf("start-up refused\n");
            return 1;
        }
        const double createMs = t.nsecsElapsed() / 1e6;
        auto *dm = new TDm(AliasSource("Tamvo"));
        Dm = dm;
        const double dmMs = t.nsecsElapsed() / 1e6;
        auto *main = new TFrmMain;
        RegisterScreens(main);
        auto *login = new TFrmLogIn;
        login->show();
        app.processEvents();
        const double loginMs = t.nsecsElapsed() / 1e6;
        std::printf("run %d: data ready %.1f ms, data module open %.1f ms, login dialog shown %.1f ms\n", run, createMs, dmMs,
                    loginMs);
        delete login;
        delete main;
        Dm = nullptr;
        delete dm;
    }
    return 0;
}
