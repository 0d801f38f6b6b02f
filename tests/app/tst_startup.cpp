/*
 * Checks how the program prepares its data folder at start. StartupData::prepare decides whether
 * to open, create or restore the database, asks the user when data seems lost, takes the folder
 * lock and finishes a restore that was cut off. Each test builds a Program, which points AppPaths
 * and the alias file at a temporary folder, fills the database with three customers whose names
 * carry a tag, and then removes or damages it. Answers are queued on the ScriptedPrompt before
 * prepare, and each question takes the next one. The fixed clock from init gives the kept damaged
 * copy a known name, and the binary doubles as a lock-holding child when started with --hold-data.
 */
#include "support/ChildHold.h"
#include "support/ScriptedPrompt.h"
#include "app/DataFolderLock.h"
#include "app/Startup.h"
#include "app/StartupData.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "data/Alias.h"
#include "data/CreateDB.h"
#include "data/Dm.h"
#include "maintenance/DataArchive.h"
#include "maintenance/DataRestore.h"
#include "maintenance/RestoreRecovery.h"
#include "users/Session.h"
#include "users/TFrmLogIn.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>

// Start-up with the data: a database lost, emptied or damaged where data
// existed is never replaced silently by an empty one; a second program on
// the same data folder is told who holds it; a restore cut off half-way is
// finished before the data is opened.
namespace {

// The yyyyMMdd-hhmmss form of the fixed 2004-03-07 09:00, used as the suffix of a kept damaged
// copy.
const QString kStamp = QStringLiteral("20040307-090000"); // the fixed clock below

// A program folder of its own: alias, Tamvo.ini, data, backups.
struct Program
{
    QTemporaryDir dir;
    // The program folder and the alias file are global settings, so the most recently built
    // Program is the one in effect.
    Program()
    {
        AppPaths::setProgramDir(dir.path());
        AliasConfig::setConfigFile(dir.filePath(QStringLiteral("cfg/aliases.ini")));
    }
    QString data() const { return dir.filePath(QStringLiteral("Data")); }
    QString dbFile() const { return Database::fileNameIn(data()); }
    QString backupDir() const { return dir.filePath(QStringLiteral("Backup")); }
    // Writes VerInfo/Ver = 1 into this program's Tamvo.ini.
    void markStarted() { TamvoIni(dir.path()).writeString(IniKeys::VerInfo, IniKeys::Ver, QStringLiteral("1")); }
};

// Three customers named after the tag: which data is where, at a glance.
void setCustomers(const QString &dataDir, const QString &tag)
{
    // CreateDBIn runs first so the tables exist. The customer table is then emptied, so only these
    // three rows, numbered 00001 to 00003, remain.
    CreateDBIn(dataDir);
    Database db(QStringLiteral("fill"));
    db.open(Database::fileNameIn(dataDir));
    db.exec(QStringLiteral("DELETE FROM \"Gomast\""));
    for (int i = 1; i <= 3; ++i)
        db.insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))},
                                             {QStringLiteral("gName"), tag + QString::number(i)}});
}

QString customers(const QString &dataDir)
{
    Database db(QStringLiteral("read"));
    db.open(Database::fileNameIn(dataDir));
    // Names in Num order joined with commas, for example "첫째1,첫째2,첫째3". An empty table gives an
    // empty string.
    return db.scalar(QStringLiteral("SELECT group_concat(gName, ',') FROM (SELECT gName FROM Gomast ORDER BY Num)")).toString();
}

QString expectedCustomers(const QString &tag)
{
    // For tag T this gives "T1,T2,T3", which is what customers() returns after setCustomers(T).
    return QStringLiteral("%1%2,%1%3,%1%4").arg(tag).arg(1).arg(2).arg(3);
}

QString backup(const Program &p, const QString &name, int daysAgo)
{
    // Archives the data folder into the backup folder, then sets the archive's modification time
    // back by daysAgo days, so an earlier backup carries an older time.
    const ArchiveResult r = DataArchiver(p.data(), p.backupDir()).archive(name);
    if (!r.ok)
        qWarning("%s", qPrintable(r.error));
    QFile f(r.archivePath);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo), QFileDevice::FileModificationTime);
    return r.archivePath;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every file under dir with its contents ("<none>" when dir is missing).
QMap<QString, QByteArray> folderState(const QString &dir)
{
    QMap<QString, QByteArray> state;
    if (!QFileInfo(dir).isDir())
        return {{QStringLiteral("<none>"), QByteArray()}};
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are paths relative to dir and folders map to "<dir>", so two snapshots compare by
        // layout and contents.
        state.insert(QDir(dir).relativeFilePath(path), it.fileInfo().isDir() ? QByteArray("<dir>") : readAll(path));
    }
    return state;
}

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

QStringList damagedCopies(const QString &dataDir)
{
    // Kept copies are named Tamvo.sqlite.damaged-<stamp>.
    return QDir(dataDir).entryList({QStringLiteral("Tamvo.sqlite.damaged-*")}, QDir::Files);
}

// Child: holds the data folder as a running program would.
int holdData(const QString &dataDir)
{
    // Runs in the child started with --hold-data. It takes the lock and prints "HOLD" with its
    // clock time, which is not fixed in the child, then blocks until it is killed. If the lock
    // cannot be taken it prints FAILED and returns 1.
    DataFolderLock lock(dataDir);
    if (!lock.tryLock()) {
        std::printf("FAILED\n");
        return 1;
    }
    std::printf("HOLD %s\n", qPrintable(Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm"))));
    // The flush gets the line into the parent's pipe before the child blocks.
    std::fflush(stdout);
    holdUntilKilled();
    return 0;
}

} // namespace

class TstStartup : public QObject
{
    Q_OBJECT
    ScriptedPrompt *m_prompt = nullptr;

    // Queues one answer per character: "y" queues a yes, and any other character queues a no.
    void answer(const QString &answers)
    {
        for (const QChar c : answers)
            c == QLatin1Char('y') ? m_prompt->yes() : m_prompt->no();
    }

private slots:
    void init()
    {
        // Every test gets a fresh prompt and the fixed clock, and cleanup removes both.
        m_prompt = ScriptedPrompt::install();
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(9, 0)));
    }
    void cleanup()
    {
        Clock::clearFixed();
        ScriptedPrompt::uninstall();
    }

    void lostData_data()
    {
        QTest::addColumn<QString>("state");  // what became of the database
        QTest::addColumn<bool>("started");   // Tamvo.ini carries the mark of an earlier start
        QTest::addColumn<int>("backups");    // good backups, the newest last made
        QTest::addColumn<bool>("brokenNewest"); // a newer archive that is not a backup
        QTest::addColumn<QString>("answers");   // y/n to each question in turn
        QTest::addColumn<QString>("result");    // "open", "created", "restored:<tag>", "empty", "quit"
        QTest::addColumn<QString>("firstSays"); // the first question starts so

        // The opening sentence of the first question for each kind of loss.
        const QString missing = QStringLiteral("자료 파일이 없습니다.");
        const QString emptied = QStringLiteral("자료 파일이 비어 있습니다(0 바이트).");
        const QString damaged = QStringLiteral("자료 파일이 손상되어 열 수 없습니다.");
        const QString noFolder = QStringLiteral("자료 폴더를 찾을 수 없습니다.");
        QTest::newRow("intact data opens without a word") << "intact" << true << 1 << false << "" << "open" << "";
        QTest::newRow("first start makes the data") << "missing" << false << 0 << false << "" << "created" << "";
        // With two backups, the newer one, made after "둘째" was written, is offered first, so a
        // single "y" restores 둘째.
        QTest::newRow("missing: the newest backup") << "missing" << true << 2 << false << "y" << "restored:둘째" << missing;
        QTest::newRow("emptied: the backup") << "empty" << true << 1 << false << "y" << "restored:첫째" << emptied;
        // Without the start mark, an existing backup still makes start-up treat the data as lost
        // rather than as a first start.
        QTest::newRow("backups alone tell of earlier data") << "missing" << false << 1 << false << "y" << "restored:첫째" << missing;
        // "nn" declines the restore and then declines an empty database, so start-up quits.
        QTest::newRow("missing: both declined") << "missing" << true << 1 << false << "nn" << "quit" << missing;
        QTest::newRow("emptied: both declined") << "empty" << true << 1 << false << "nn" << "quit" << emptied;
        // "ny" declines the restore and accepts an empty database.
        QTest::newRow("missing: backup declined, empty chosen") << "missing" << true << 1 << false << "ny" << "empty" << missing;
        QTest::newRow("missing, no backups: declined") << "missing" << true << 0 << false << "n" << "quit" << missing;
        QTest::newRow("missing, no backups: empty chosen") << "missing" << true << 0 << false << "y" << "empty" << missing;
        // The newer broken archive is refused with an error, then the next backup is offered and
        // taken.
        QTest::newRow("newest archive refused, the next restored") << "missing" << true << 2 << true << "yy" << "restored:둘째" << missing;
        QTest::newRow("not a database: the backup") << "garbage" << true << 1 << false << "y" << "restored:첫째" << damaged;
        QTest::newRow("header overwritten: the backup") << "header" << true << 1 << false << "y" << "restored:첫째" << damaged;
        QTest::newRow("not a database: both declined") << "garbage" << true << 1 << false << "nn" << "quit" << damaged;
        QTest::newRow("not a database: empty chosen") << "garbage" << true << 1 << false << "ny" << "empty" << damaged;
        QTest::newRow("damaged on a first start: declined") << "garbage" << false << 0 << false << "n" << "quit" << damaged;
        QTest::newRow("data folder gone: the backup") << "folder" << true << 1 << false << "y" << "restored:첫째" << noFolder;
        QTest::newRow("data folder gone: declined") << "folder" << true << 1 << false << "nn" << "quit" << noFolder;
    }
    void lostData()
    {
        QFETCH(QString, state);
        QFETCH(bool, started);
        QFETCH(int, backups);
        QFETCH(bool, brokenNewest);
        QFETCH(QString, answers);
        QFETCH(QString, result);
        QFETCH(QString, firstSays);

        Program p;
        EnsureAlias(QStringLiteral("Tamvo"));
        // The names show which state ended up where: "첫째" is in the first backup, "둘째" in the
        // second, and "지금" in the live database.
        setCustomers(p.data(), QStringLiteral("첫째"));
        if (backups >= 1)
            backup(p, QStringLiteral("2004-03-01.zip"), 6);
        setCustomers(p.data(), QStringLiteral("둘째"));
        if (backups >= 2)
            backup(p, QStringLiteral("2004-03-02.zip"), 5);
        if (brokenNewest) {
            // A text file with a .zip name, dated four days back, which makes it newer than both
            // backups at six and five days.
            writeAll(QDir(p.backupDir()).filePath(QStringLiteral("2004-03-03.zip")), "not an archive");
            QFile f(QDir(p.backupDir()).filePath(QStringLiteral("2004-03-03.zip")));
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QDateTime::currentDateTime().addDays(-4), QFileDevice::FileModificationTime);
        }
        setCustomers(p.data(), QStringLiteral("지금"));
        // Keeps the live bytes. The garbage and header cases replace them with what they wrote,
        // for the comparison with the kept copy.
        QByteArray damagedBytes = readAll(p.dbFile());
        if (state == QLatin1String("missing"))
            QVERIFY(QFile::remove(p.dbFile()));
        else if (state == QLatin1String("empty"))
            writeAll(p.dbFile(), QByteArray());
        else if (state == QLatin1String("garbage"))
            writeAll(p.dbFile(), damagedBytes = QByteArray("this is no database\n").repeated(500));
        else if (state == QLatin1String("header"))
            writeAll(p.dbFile(), damagedBytes = QByteArray(100, '\xA5') + damagedBytes.mid(100));
        else if (state == QLatin1String("folder"))
            QVERIFY(QDir(p.data()).removeRecursively());
        if (started)
            p.markStarted();
        // The snapshot is taken before prepare, so a start that quits can be shown to have changed
        // nothing.
        const auto before = folderState(p.data());
        answer(answers);

        {
            // Scoped so that StartupData is destroyed before the check, after the block, that the
            // lock file is gone.
            StartupData data(p.dir.path());
            const bool goesOn = data.prepare();
            QCOMPARE(goesOn, result != QLatin1String("quit"));
            // Declining is not an error, so every row ends with exit code 0.
            QCOMPARE(data.exitCode(), 0);
            QCOMPARE(m_prompt->unusedAnswers(), 0);
            // A row with no question expects no prompt text at all.
            if (firstSays.isEmpty())
                QCOMPARE(m_prompt->texts(), QStringList());
            else
                QVERIFY2(m_prompt->shown.first().text.startsWith(firstSays), qPrintable(m_prompt->shown.first().text));
            // The data folder is this program's while it runs.
            QCOMPARE(QFileInfo::exists(QDir(p.data()).filePath(DataFolderLock::lockName())), goesOn);
        }
        QVERIFY(!QFileInfo::exists(QDir(p.data()).filePath(DataFolderLock::lockName())));
        const bool wasDamaged = state == QLatin1String("garbage") || state == QLatin1String("header");

        if (result == QLatin1String("quit")) {
            // Nothing was made or changed, not even an empty database.
            QCOMPARE(folderState(p.data()), before);
            return;
        }
        // No hidden ".tamvo*" work files are left behind in the data folder.
        QCOMPARE(QDir(p.data()).entryList({QStringLiteral(".tamvo*")}, QDir::AllEntries | QDir::Hidden), QStringList());
        if (result == QLatin1String("open")) {
            QCOMPARE(customers(p.data()), expectedCustomers(QStringLiteral("지금")));
        } else if (result == QLatin1String("created") || result == QLatin1String("empty")) {
            QCOMPARE(customers(p.data()), QString());
            Database db(QStringLiteral("check"));
            db.open(p.dbFile());
            // A newly made or empty database has no customers but exactly one Setup row.
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM \"Setup\"")).toInt(), 1);
        } else {
            // The tag after "restored:" names the backup whose customers must be back.
            QCOMPARE(customers(p.data()), expectedCustomers(result.section(QLatin1Char(':'), 1)));
            QVERIFY2(m_prompt->lastText().startsWith(QStringLiteral("백업 파일로 자료를 복구했습니다.")), qPrintable(m_prompt->lastText()));
            // The refused archive was reported with the restore's own message.
            const bool refusalShown = std::any_of(m_prompt->shown.cbegin(), m_prompt->shown.cend(), [](const ScriptedPrompt::Shown &s) {
                return s.kind == QLatin1String("error")
                       && s.text.startsWith(QStringLiteral("선택한 파일은 올바른 백업 파일이 아니거나 손상되었습니다."));
            });
            QCOMPARE(refusalShown, brokenNewest);
        }
        // A damaged file is kept beside, whole, under a dated name.
        if (wasDamaged) {
            // The damaged file is kept under the fixed-clock stamp, byte for byte, and a shown
            // message names it.
            const QString kept = QStringLiteral("Tamvo.sqlite.damaged-") + kStamp;
            QCOMPARE(damagedCopies(p.data()), QStringList{kept});
            QCOMPARE(readAll(QDir(p.data()).filePath(kept)), damagedBytes);
            QVERIFY(m_prompt->texts().join(QLatin1Char('\n')).contains(kept));
        } else {
            QCOMPARE(damagedCopies(p.data()), QStringList());
        }
    }

    // Damage that only shows when the tables are read (the customer table's
    // first page broken) is found by the real start-up too; the backup
    // restored there is what the login then works on.
    void damageFoundWhenTablesOpen()
    {
        Program p;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", p.dir.path().toUtf8()); // its own instance lock
        EnsureAlias(QStringLiteral("Tamvo"));
        setCustomers(p.data(), QStringLiteral("첫째"));
        backup(p, QStringLiteral("2004-03-01.zip"), 3);
        setCustomers(p.data(), QStringLiteral("지금"));
        p.markStarted();
        {
            Database db(QStringLiteral("root"));
            db.open(p.dbFile());
            // Finds the root page of the Gomast b-tree. Pages are numbered from 1, so that page
            // starts (root − 1) × page_size bytes into the file.
            const int root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Gomast'")).toInt();
            const int pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toInt();
            db.close();
            QFile f(p.dbFile());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(qint64(root - 1) * pageSize));
            f.write(QByteArray(8, '\x01')); // no b-tree page begins so
        }
        // The tables are there: only reading the customers shows the damage.
        QVERIFY(CreateDBIn(p.data()).isEmpty());

        bool loginSaw = false;
        // One yes is queued for the restore question. At the login the callback records whether Dm
        // already reads the three "첫째" customers from the restored backup, then cancels.
        m_prompt->yes().onDialog([&](QDialog *d) {
            auto *login = qobject_cast<TFrmLogIn *>(d);
            loginSaw = login && Dm && Dm->DbGomast->rowCount() == 3
                       && Dm->DbGomast->value(0, QStringLiteral("gName")).toString() == QStringLiteral("첫째1");
            if (login)
                login->btnCancel->click();
            return int(QDialog::Rejected);
        });
        QCOMPARE(RunTamvo(*qApp), 0);
        // TMPDIR is restored before the checks, so a failing check does not leave it redirected.
        qputenv("TMPDIR", oldTmp);
        QVERIFY(loginSaw);
        QVERIFY2(m_prompt->shown.first().text.startsWith(QStringLiteral("자료 파일이 손상되어 열 수 없습니다.")),
                 qPrintable(m_prompt->shown.first().text));
        QCOMPARE(damagedCopies(p.data()).size(), 1);
        QCOMPARE(customers(p.data()), expectedCustomers(QStringLiteral("첫째")));
        // The lock has been released by the time RunTamvo returns.
        QVERIFY(!QFileInfo::exists(QDir(p.data()).filePath(DataFolderLock::lockName())));
    }

    // Lines a run left in the sale dialog's scratch table when it ended
    // inside the dialog are gone before anyone can open a sale.
    void scratchLinesOfTheLastRunAreGone()
    {
        Program p;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", p.dir.path().toUtf8()); // its own instance lock
        EnsureAlias(QStringLiteral("Tamvo"));
        setCustomers(p.data(), QStringLiteral("손님"));
        p.markStarted();
        {
            Database db(QStringLiteral("crashed"));
            db.open(p.dbFile());
            // Two lines left in SalesTmp, as a run that ended inside the sale dialog would leave
            // them.
            for (const char *name : {"샴푸", "린스"})
                db.insert(QStringLiteral("SalesTmp"), {{QStringLiteral("SangName"), QString::fromUtf8(name)},
                                                       {QStringLiteral("Su"), 1.0}});
        }
        int linesAtLogin = -1;
        m_prompt->onDialog([&](QDialog *d) {
            if (auto *login = qobject_cast<TFrmLogIn *>(d)) {
                // Counted at the login, before any sale screen can be opened.
                linesAtLogin = Dm->db().scalar(QStringLiteral("SELECT count(*) FROM \"SalesTmp\"")).toInt();
                login->btnCancel->click();
            }
            return int(QDialog::Rejected);
        });
        QCOMPARE(RunTamvo(*qApp), 0);
        qputenv("TMPDIR", oldTmp);
        QCOMPARE(linesAtLogin, 0);
        // Clearing the scratch lines leaves the customers untouched.
        QCOMPARE(customers(p.data()), expectedCustomers(QStringLiteral("손님")));
    }

    // A second program on the data folder is told who has it and since
    // when, and ends without touching it. A lock of a program of this
    // computer that was killed is taken over; another computer's is not.
    void secondProgram_data()
    {
        QTest::addColumn<bool>("otherComputer");
        QTest::newRow("a program on this computer") << false;
        QTest::newRow("a program on another computer") << true;
    }
    void secondProgram()
    {
        QFETCH(bool, otherComputer);
        Program p;
        EnsureAlias(QStringLiteral("Tamvo"));
        setCustomers(p.data(), QStringLiteral("지금"));
        p.markStarted();
        QProcess holder;
        // The user name shown is expected to be the first one set among USER, USERNAME and
        // LOGNAME, or else the name of the home folder.
        QString computer = QSysInfo::machineHostName(), user, since;
        for (const char *name : {"USER", "USERNAME", "LOGNAME"})
            if (user.isEmpty())
                user = qEnvironmentVariable(name);
        if (user.isEmpty())
            user = QDir::home().dirName();
        if (otherComputer) {
            computer = QStringLiteral("counter-2");
            user = QStringLiteral("김사장");
            since = QStringLiteral("2004-03-06 18:45");
            // For another computer, a lock file and an owner note are written by hand. The note
            // names counter-2, 김사장, pid 4242 and a start at 2004-03-06 18:45, and no process holds
            // the lock.
            writeAll(QDir(p.data()).filePath(DataFolderLock::lockName()),
                     "4242\ntamvo\ncounter-2\n0123456789abcdef0123456789abcdef\nffffffff-ffff-ffff-ffff-ffffffffffff\n");
            writeAll(QDir(p.data()).filePath(DataFolderLock::ownerName()),
                     DataFolderLock::ownerNote({computer, user, QDateTime(QDate(2004, 3, 6), QTime(18, 45)), 4242}));
        } else {
            holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Otherwise this binary is started as a holder child. Its first line, "HOLD <time>",
            // says it has the lock and gives the start time the message must show.
            holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-data"), p.data()});
            QVERIFY(holder.waitForStarted());
            QByteArray said;
            QElapsedTimer t;
            t.start();
            // Reads for up to 30 s until a full line has arrived.
            while (!said.contains('\n') && t.elapsed() < 30000)
                if (holder.waitForReadyRead(100))
                    said += holder.readAllStandardOutput();
            QVERIFY2(said.startsWith("HOLD "), said.constData());
            since = QString::fromUtf8(said.mid(5).trimmed());
        }
        const auto before = folderState(p.data());
        {
            StartupData second(p.dir.path());
            // The second start stops after one error message, with exit code 0.
            QVERIFY(!second.prepare());
            QCOMPARE(second.exitCode(), 0);
        }
        QCOMPARE(m_prompt->shown.size(), 1);
        const ScriptedPrompt::Shown told = m_prompt->shown.first();
        QCOMPARE(told.kind, QStringLiteral("error"));
        QVERIFY2(told.text.startsWith(QStringLiteral("이 자료 폴더를 다른 프로그램이 사용하고 있어 시작할 수 없습니다.")), qPrintable(told.text));
        for (const QString &part : {QStringLiteral("컴퓨터: ") + computer, QStringLiteral("사용자: ") + user,
                                    QStringLiteral("사용 시작: ") + since})
            QVERIFY2(told.text.contains(part), qPrintable(told.text + QStringLiteral("\n-- ") + part));
        // The hint about starting the program once on that computer appears only for a lock left
        // by another computer.
        QCOMPARE(told.text.contains(QStringLiteral("그 컴퓨터에서 프로그램을 한 번 시작했다가")), otherComputer);
        QCOMPARE(folderState(p.data()), before);

        if (!otherComputer) {
            holder.kill(); // SIGKILL: its lock stays behind
            QVERIFY(holder.waitForFinished(10000));
            QVERIFY(QFileInfo::exists(QDir(p.data()).filePath(DataFolderLock::lockName())));
        }
        StartupData again(p.dir.path());
        // On this computer the killed holder's lock is taken over and the data opens with its
        // customers intact. Another computer's lock still stops the start.
        QCOMPARE(again.prepare(), !otherComputer);
        if (!otherComputer)
            QCOMPARE(customers(p.data()), expectedCustomers(QStringLiteral("지금")));
    }

    // A restore cut off half-way is finished before the data opens, and the
    // user is told; one that cannot be finished stops the start.
    void interruptedRestoreAtStart_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("finished") << false;
        QTest::newRow("cannot be finished") << true;
    }
    void interruptedRestoreAtStart()
    {
        QFETCH(bool, blocked);
        Program p;
        EnsureAlias(QStringLiteral("Tamvo"));
        setCustomers(p.data(), QStringLiteral("첫째"));
        // memo.txt is a plain file that travels with the database: it reads "then" in the backup
        // and "now" at the time of the crash.
        writeAll(QDir(p.data()).filePath(QStringLiteral("memo.txt")), "then");
        const QString archive = backup(p, QStringLiteral("2004-03-01.zip"), 2);
        setCustomers(p.data(), QStringLiteral("지금"));
        writeAll(QDir(p.data()).filePath(QStringLiteral("memo.txt")), "now");
        p.markStarted();

        // The program folder as a crash after the database went in left it.
        QTemporaryDir crashed;
        {
            DataRestore restore(p.data());
            QVERIFY2(restore.prepare(archive), qPrintable(restore.error()));
            // When the restore reaches the step that places memo.txt, the whole program folder is
            // copied. The copy holds the state after the database went in and before the memo did.
            restore.setStepHook([&](const QString &step) {
                if (step == QLatin1String("place memo.txt"))
                    copyTree(p.dir.path(), crashed.path());
            });
            // The original folder then finishes its own restore. Only the copy in crashed stands
            // for the interrupted one.
            QVERIFY(restore.installFiles(nullptr));
        }
        // Paths and alias move to the copy. Its alias file was copied with the original Data path,
        // so PATH is rewritten to the copy's Data.
        AppPaths::setProgramDir(crashed.path());
        AliasConfig::setConfigFile(crashed.filePath(QStringLiteral("cfg/aliases.ini")));
        {
            QSettings s(crashed.filePath(QStringLiteral("cfg/aliases.ini")), QSettings::IniFormat);
            s.setValue(QStringLiteral("Tamvo/PATH"), crashed.filePath(QStringLiteral("Data")));
        }
        const QString data = crashed.filePath(QStringLiteral("Data"));
        // The journal read from the copied data gives the work folder that holds the files still
        // to be placed.
        RestoreJournal j;
        QVERIFY(j.read(data) == RestoreJournal::ReadResult::Ok);
        if (blocked) {
            // Something where the memo should come from that cannot go in.
            QVERIFY(QFile::remove(QDir(j.workDir).filePath(QStringLiteral("new/memo.txt"))));
            // A folder with content now stands where the new memo file was, so placing the memo
            // cannot succeed.
            QVERIFY(QDir(j.workDir).mkpath(QStringLiteral("new/memo.txt/in")));
        }
        StartupData start(crashed.path());
        QCOMPARE(start.prepare(), !blocked);
        QCOMPARE(m_prompt->shown.size(), 1);
        QCOMPARE(m_prompt->shown.first().kind, blocked ? QStringLiteral("error") : QStringLiteral("info"));
        QVERIFY(m_prompt->shown.first().text.startsWith(QStringLiteral("지난번 자료 복구가 끝나기 전에 프로그램이 멈췄습니다.")));
        if (blocked) {
            // A restore that cannot be finished ends the start with exit code 1 and keeps its
            // journal for the next start.
            QCOMPARE(start.exitCode(), 1);
            QVERIFY(QFileInfo::exists(RestoreJournal::pathIn(data)));
            return;
        }
        // When finished, the backup's customers and the "then" memo are in place, the journal is
        // gone, and no .tamvo-restore-* folder remains.
        QCOMPARE(customers(data), expectedCustomers(QStringLiteral("첫째")));
        QCOMPARE(readAll(QDir(data).filePath(QStringLiteral("memo.txt"))), QByteArray("then"));
        QVERIFY(!QFileInfo::exists(RestoreJournal::pathIn(data)));
        QCOMPARE(QDir(crashed.path()).entryList({QStringLiteral(".tamvo-restore-*")}, QDir::Dirs | QDir::Hidden), QStringList());
    }

    // A server that does not answer: its words in a Korean sentence, and
    // the program ends with nothing made in the data folder.
    void serverUnreachable()
    {
        Program p;
        QTemporaryDir nowhere; // a socket folder with no server in it
        {
            // The alias is switched to a PostgreSQL server whose host is an empty folder, which
            // the client takes as the directory of a Unix socket.
            QSettings s(AliasConfig::configFile(), QSettings::IniFormat);
            s.beginGroup(QStringLiteral("Tamvo"));
            s.setValue(QStringLiteral("DRIVER"), QStringLiteral("POSTGRES"));
            s.setValue(QStringLiteral("HOST"), nowhere.path());
            s.setValue(QStringLiteral("DATABASE"), QStringLiteral("tamvo"));
            s.setValue(QStringLiteral("USER"), QStringLiteral("counter1"));
            s.setValue(QStringLiteral("PATH"), p.data());
        }
        StartupData start(p.dir.path());
        QVERIFY(!start.prepare());
        // Unlike a declined question, a failed connection ends the start with exit code 1.
        QCOMPARE(start.exitCode(), 1);
        QCOMPARE(m_prompt->shown.size(), 1);
        const auto &said = m_prompt->shown.first();
        QCOMPARE(said.kind, QStringLiteral("error"));
        QVERIFY2(said.text.startsWith(QStringLiteral("자료 서버(")), qPrintable(said.text));
        QVERIFY2(said.text.contains(QStringLiteral("연결하지 못했습니다.")), qPrintable(said.text));
        QVERIFY2(said.text.contains(nowhere.path()), qPrintable(said.text)); // the server's own words name the socket
        // No local database file is created.
        QVERIFY(!QFileInfo::exists(p.dbFile()));
    }
};

int main(int argc, char **argv)
{
    // With --hold-data and a folder, the binary runs as the lock-holding child for secondProgram,
    // on a QCoreApplication and without running the tests.
    if (argc >= 3 && qstrcmp(argv[1], "--hold-data") == 0) {
        QCoreApplication app(argc, argv);
        return holdData(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TstStartup t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_startup.moc"
