/*
 * Tests restoring the data folder from a zip backup, both through the TFrmRestore screen and
 * through DataRestore, whose steps run in order: prepare(archive) checks and unpacks,
 * installFiles(Dm) puts the files in place, and reopen(Dm) opens the tables again. The clock is
 * fixed and Session::LoggedIn is set for each test, so the safety copy's name and the logout on
 * failure can be checked. Dialogs are answered by the scripted prompt, with choose() typing a path
 * into the file dialog. Before and after each restore the test compares the data folder with the
 * .tamvo work entries beside it, and a dump of every table.
 */
#include "MntFixture.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "support/TestServer.h"

#include "common/Clock.h"
#include "data/Dm.h"
#include "maintenance/ArchivePanel.h"
#include "maintenance/DataArchive.h"
#include "maintenance/DataRestore.h"
#include "maintenance/TFrmRestore.h"
#include "users/Session.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The confirmation question shown before anything is chosen. Its exact text, including the \r line
// breaks, is compared.
const QString kQuestion = QStringLiteral("기존의 사용중인 모든 자료가 삭제됩니다.\r\r복구 하시겠습니까?.");
// The final message when the restored files cannot be opened. After it, the session is ended.
const QString kReopenFailed = QStringLiteral("복구한 자료에 문제가 있거나, 프로그램 버전과 맞지 않습니다.\r\r구입처에 문의하세요");
// Every refusal message must contain this sentence, which says the current data is left as it is.
const QString kKept = QStringLiteral("지금 사용 중인 자료는 그대로입니다.");

// Answers the file dialog with this archive.
std::function<int(QDialog *)> choose(const QString &path)
{
    // Dialogs other than a file dialog are rejected, so an unexpected dialog cancels the flow
    // instead of accepting it.
    return [path](QDialog *d) -> int {
        auto *fd = qobject_cast<QFileDialog *>(d);
        if (!fd)
            return QDialog::Rejected;
        // Typed as a user would; selectFile() leaves a focused name box alone.
        auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return QDialog::Rejected;
        name->setText(path);
        // accept() is invoked by name on the dialog, so the dialog reads the typed path as it
        // would after a user's Enter.
        QMetaObject::invokeMethod(fd, "accept");
        return QDialog::Accepted;
    };
}

QString dbOf(const QMap<QString, QByteArray> &entries, QTemporaryDir &tmp)
{
    // The name counts the entries already in tmp (x0.sqlite, x1.sqlite, …), so repeated calls on
    // one folder never overwrite an earlier copy. A missing Tamvo.sqlite entry writes an empty
    // file.
    const QString f = tmp.filePath(QStringLiteral("x%1.sqlite").arg(QDir(tmp.path()).count()));
    mnt::writeFile(f, entries.value(QStringLiteral("Tamvo.sqlite")));
    return f;
}
} // namespace

// Restore: the flow of the screen, the safety copy, what is kept, and every
// archive that must be refused before anything is replaced.
class TstRestore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

    // A real backup of the data as it is now.
    static QString backupNow(const QString &name = QStringLiteral("2004-03-01.zip"))
    {
        // On failure the error is only logged and whatever path the result holds is returned. The
        // default name is the one refused() later expects to be the backup folder's only file.
        const ArchiveResult r = ArchiveDataFolder(name);
        if (!r.ok)
            qWarning("%s", qPrintable(r.error));
        return r.archivePath;
    }

    // Everything the restore may touch: the data folder and its parent
    // (where the work folder lives while unpacking).
    static QMap<QString, QByteArray> dataState(const TestEnv &env)
    {
        // Names starting with .tamvo beside the data folder are added with empty content. A work
        // folder left behind then makes the state differ, even though its contents are not
        // compared.
        auto s = mnt::folderState(env.dataDir());
        for (const QString &n : QDir(QFileInfo(env.dataDir()).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (n.startsWith(QLatin1String(".tamvo")))
                s.insert(QStringLiteral("../") + n, QByteArray());
        return s;
    }

private slots:
    void initTestCase() { mnt::privateHome(m_home.path()); }
    void init()
    {
        // Fixed at 2004-03-07 09:00, so the restore's safety copy is named Auto_2004-03-07.zip and
        // time-stamped names are predictable.
        Clock::setFixed(QDateTime(QDate(2004, 3, 7), QTime(9, 0)));
        // Logged in at the start, so the reopen-failure case can show that the restore logs the
        // user out.
        Session::LoggedIn = true;
    }
    void cleanup()
    {
        Clock::clearFixed();
        Session::LoggedIn = false;
    }

    // The whole screen flow: question, file, safety copy of the data as it
    // was, the archive's data in place, the views reopened.
    void restoreThroughScreen()
    {
        TestEnv env;
        // 20 customers are archived. Deleting those numbered above 5 and adding 3 more from number
        // 6 leaves 5 + 3 = 8 rows, which the open view shows before the restore.
        mnt::fillSample(env.db(), 20, 500, QStringLiteral("그때"));
        const QString archive = backupNow();
        const QString then = mnt::dumpTables(env.db());

        env.db().exec(QStringLiteral("DELETE FROM \"Gomast\" WHERE \"Num\" > 5"));
        mnt::fillSample(env.db(), 3, 7, QStringLiteral("지금"), 6);
        const QString now = mnt::dumpTables(env.db());
        // The tables are opened first, so the restore has to reopen a live view. The restored row
        // count of 20 proves it did.
        Dm->OpenTables();
        Dm->DbGomast->ensureOpen();
        QCOMPARE(Dm->DbGomast->rowCount(), 8);

        TFrmRestore form;
        form.show();
        // Answers yes to the question and then picks the archive in the file dialog, in that
        // order.
        env.prompt()->yes().onDialog(choose(archive));
        form.btnOk()->click();

        QCOMPARE(env.prompt()->shown.first().text, kQuestion);
        // The last message is the info that one entry (Tamvo.sqlite) was unpacked.
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("압축 풀기 완료 : 1"));
        QCOMPARE(env.prompt()->shown.last().kind, QStringLiteral("info"));
        QCOMPARE(mnt::dumpTables(env.db()), then);
        Dm->DbGomast->ensureOpen();
        QCOMPARE(Dm->DbGomast->rowCount(), 20);
        QCOMPARE(form.panel()->fileNames(), QStringList{QStringLiteral("Tamvo.sqlite")});
        QCOMPARE(form.panel()->status(), QString());
        QVERIFY(form.btnOk()->isEnabled());
        QVERIFY(Session::LoggedIn);

        // The safety copy holds the data exactly as it was before.
        bool ok = false;
        QTemporaryDir tmp;
        // The safety copy is made from the data as it was just before the restore, under the fixed
        // date's name.
        const auto safety = mnt::readZip(QDir(BackupFolder()).filePath(QStringLiteral("Auto_2004-03-07.zip")), &ok);
        QVERIFY(ok);
        QCOMPARE(mnt::dumpTables(dbOf(safety, tmp)), now);
        // No work folder is left behind.
        QCOMPARE(QDir(QFileInfo(env.dataDir()).absolutePath()).entryList({QStringLiteral(".tamvo*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void questionNoOrNoFile_data()
    {
        QTest::addColumn<bool>("answerYes");
        QTest::newRow("No") << false;
        QTest::newRow("file dialog cancelled") << true;
    }
    void questionNoOrNoFile()
    {
        QFETCH(bool, answerYes);
        TestEnv env;
        const auto before = dataState(env);
        TFrmRestore form;
        if (answerYes)
            env.prompt()->yes().onDialog([](QDialog *) { return int(QDialog::Rejected); });
        else
            env.prompt()->no();
        form.btnOk()->click();
        // Answering no shows only the question. Answering yes and then cancelling shows the
        // question and the file dialog, so 2 prompts.
        QCOMPARE(env.prompt()->shown.size(), answerYes ? 2 : 1);
        QCOMPARE(dataState(env), before);
        // The backup folder does not even exist, so no safety copy was made before the user had
        // chosen a file.
        QVERIFY(!QFileInfo::exists(BackupFolder())); // not even a safety copy
    }

    // An archive without Setup (one table missing from its database) keeps
    // the current settings; every other table comes from the archive.
    // An archive without a table its program had is refused, not made up
    // from the current rows (tst_integrity holds the other cases).
    void lackingSetupRefused()
    {
        TestEnv env;
        // This title is in the archive's Setup table, so if Setup were restored the title would
        // come back.
        Dm->updateSetup({{QStringLiteral("Title"), QStringLiteral("백업 당시 설정")}});
        mnt::fillSample(env.db(), 12, 40, QStringLiteral("그때"));
        const QString archive = backupNow();

        // The same archive with Setup taken out of its database.
        bool ok = false;
        auto entries = mnt::readZip(archive, &ok);
        QVERIFY(ok);
        QTemporaryDir tmp;
        const QString db = dbOf(entries, tmp);
        {
            Database d(QStringLiteral("strip"));
            d.open(db);
            // Setup is dropped from a copy of the archived database, and that copy is zipped alone
            // as the stripped archive.
            d.exec(QStringLiteral("DROP TABLE \"Setup\""));
            QVERIFY(!d.tableExists(QStringLiteral("Setup")));
        }
        const QString stripped = tmp.filePath(QStringLiteral("nosetup.zip"));
        mnt::writeZip(stripped, {{QStringLiteral("Tamvo.sqlite"), mnt::readFile(db)}});

        // The current data is changed and Gomast emptied, so any partial restore or mixing of
        // archived and current rows would change the dump taken next.
        Dm->updateSetup({{QStringLiteral("Title"), QStringLiteral("지금 설정")}, {QStringLiteral("BackupChk"), 7.0}});
        env.db().exec(QStringLiteral("DELETE FROM \"Gomast\""));
        const QString rowsNow = mnt::dumpTables(env.db());

        DataRestore restore(Dm->source());
        // prepare() itself refuses, so installFiles() is never reached and the rows stay as
        // rowsNow.
        QVERIFY(!restore.prepare(stripped));
        QVERIFY2(restore.error().startsWith(QStringLiteral("백업 파일에 Setup.DB 자료가 빠져 있어 복구하지 않았습니다.")),
                 qPrintable(restore.error()));
        QCOMPARE(mnt::dumpTables(env.db()), rowsNow);
    }

    // Every kind of value comes back exactly as archived, numbering goes on
    // where it stopped (past a deleted last customer), and the work shows
    // through the observer: each entry, then each table copied.
    void restoredRowsExactly()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 12, 300, QStringLiteral("그때"));
        // Values chosen to catch lossy copying: text with a CR LF, a 9-byte blob with an embedded
        // NUL, a negative integer and a real number.
        env.db().insert(QStringLiteral("Scedule"), {{QStringLiteral("SDate"), QStringLiteral("2004-03-05")},
                                                    {QStringLiteral("Memo"), QStringLiteral("납품\r\n메모")}});
        env.db().insert(QStringLiteral("Barcode"), {{QStringLiteral("Barcode"), QStringLiteral("8801234567890")},
                                                    {QStringLiteral("pic"), QByteArray("\x89PNG\r\n\0\x01", 9)}});
        env.db().insert(QStringLiteral("Sangpum"), {{QStringLiteral("SangCode"), QStringLiteral("A001")},
                                                    {QStringLiteral("BarCode"), QStringLiteral("A001")},
                                                    {QStringLiteral("Prnstatus"), 1},
                                                    {QStringLiteral("Jaego"), -3},
                                                    {QStringLiteral("DcRate"), 12.5}});
        // The last customer (12) is deleted along with its Pay and Sales rows, so the archive
        // holds a numbering counter that is ahead of the highest row left.
        env.db().remove(QStringLiteral("Gomast"), QStringLiteral("\"Num\" = 12"));
        for (const char *t : {"Pay", "Sales"}) // its sales go with it, as a deletion does
            env.db().remove(QString::fromLatin1(t), QStringLiteral("\"Gono\" = '00012'"));
        const QString archive = backupNow();
        const QString then = mnt::dumpTables(env.db());

        // Customers and schedule entries are emptied, and 3 new customers are added, so a restore
        // that merged rows instead of replacing them would show in the dump.
        env.db().remove(QStringLiteral("Gomast"), QString());
        env.db().remove(QStringLiteral("Scedule"), QString());
        mnt::fillSample(env.db(), 3, 3, QStringLiteral("지금"));

        DataRestore restore(Dm->source());
        QStringList started;
        int lastTotal = -1;
        ArchiveObserver o;
        // Records each entry or table name as work begins on it, and the total passed with the
        // last progress report.
        o.fileStarted = [&](const QString &n) { started << n; };
        o.progress = [&](int, int total) { lastTotal = total; };
        restore.setObserver(o);
        QVERIFY2(restore.prepare(archive), qPrintable(restore.error()));
        QCOMPARE(restore.preparedFiles(), QStringList{QStringLiteral("Tamvo.sqlite")});
        // The first name reported is the archive entry itself, followed by the tables copied out
        // of it, for example Gomast.DB and Pay.DB.
        QVERIFY2(started.startsWith(QStringLiteral("Tamvo.sqlite")) && started.contains(QStringLiteral("Gomast.DB"))
                     && started.contains(QStringLiteral("Pay.DB")),
                 qPrintable(started.join(QLatin1Char(','))));
        // The last progress report gives a total of 100.
        QCOMPARE(lastTotal, 100);
        QVERIFY(restore.installFiles(Dm));
        QVERIFY(restore.reopen(Dm));
        QCOMPARE(mnt::dumpTables(env.db()), then);
        // The first insert after the restore gets number 13, not 12, so numbering resumed from the
        // archived counter and did not reuse the deleted customer's number.
        QCOMPARE(env.db().insert(QStringLiteral("Gomast"), {{QStringLiteral("Gono"), QStringLiteral("00013")}}), 13);
    }

    // Files the archive does not carry stay, subfolders are not touched, the
    // files it carries are replaced with their archived times.
    void otherFilesAndFoldersStay()
    {
        TestEnv env;
        const QDir data(env.dataDir());
        mnt::writeFile(data.filePath(QStringLiteral("memo.txt")), "archived memo");
        const QString archive = backupNow();
        // memo.txt is changed after the backup, and keep.txt and sub/ are made, so each rule can
        // be seen: replaced, kept and untouched.
        mnt::writeFile(data.filePath(QStringLiteral("memo.txt")), "newer memo");
        mnt::writeFile(data.filePath(QStringLiteral("keep.txt")), "only here");
        QVERIFY(data.mkpath(QStringLiteral("sub")));
        mnt::writeFile(data.filePath(QStringLiteral("sub/inner.txt")), "inside");

        DataRestore restore(Dm->source());
        QVERIFY2(restore.prepare(archive), qPrintable(restore.error()));
        QVERIFY(restore.installFiles(Dm));
        // The archive carries two entries, Tamvo.sqlite and memo.txt. keep.txt and the subfolder
        // do not count.
        QCOMPARE(restore.installedCount(), 2);
        QVERIFY(restore.reopen(Dm));
        QCOMPARE(mnt::readFile(data.filePath(QStringLiteral("memo.txt"))), QByteArray("archived memo"));
        QCOMPARE(mnt::readFile(data.filePath(QStringLiteral("keep.txt"))), QByteArray("only here"));
        QCOMPARE(mnt::readFile(data.filePath(QStringLiteral("sub/inner.txt"))), QByteArray("inside"));
    }

    // Archives that must be refused: a Korean message, and the data folder
    // (and everything beside it) unchanged byte for byte.
    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expect"); // start of the message
        const QString badName = QStringLiteral("백업 파일에 허용되지 않는 항목이 있어 복구하지 않았습니다.");
        const QString damaged = QStringLiteral("백업 파일 안의 자료가 손상되어 복구하지 않았습니다.");
        QTest::newRow("../x") << "dotdot" << badName;
        QTest::newRow("absolute path") << "absolute" << badName;
        QTest::newRow("folder entry") << "folder" << badName;
        QTest::newRow("file inside a folder") << "nested" << badName;
        QTest::newRow("backslash path") << "backslash" << badName;
        QTest::newRow("drive letter") << "drive" << badName;
        QTest::newRow("truncated archive") << "truncated" << QStringLiteral("선택한 파일은 올바른 백업 파일이 아니거나 손상되었습니다.");
        QTest::newRow("not an archive") << "text" << QStringLiteral("선택한 파일은 올바른 백업 파일이 아니거나 손상되었습니다.");
        QTest::newRow("entry fails its CRC") << "crc" << QStringLiteral("백업 파일이 손상되어 복구하지 않았습니다.");
        QTest::newRow("corrupt database") << "corrupt" << damaged;
        QTest::newRow("not a database") << "notdb" << damaged;
        QTest::newRow("database of another program") << "foreign" << QStringLiteral("선택한 백업 파일에는 이 프로그램의 자료가 없습니다.");
        QTest::newRow("database lacking tables") << "oldfield" << QStringLiteral("백업 파일에 Account.DB, Barcode.Db");
        QTest::newRow("same name twice") << "twice" << QStringLiteral("백업 파일에 같은 이름의 항목이 두 번 들어 있습니다.");
    }
    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expect);
        TestEnv env;
        mnt::fillSample(env.db(), 30, 2000, QStringLiteral("현재"));
        mnt::writeFile(QDir(env.dataDir()).filePath(QStringLiteral("memo.txt")), "current memo");
        const QString good = backupNow();
        bool ok = false;
        const auto entries = mnt::readZip(good, &ok);
        QVERIFY(ok);
        const QByteArray db = entries.value(QStringLiteral("Tamvo.sqlite"));

        QTemporaryDir tmp;
        const QString bad = tmp.filePath(QStringLiteral("bad.zip"));
        using Z = mnt::ZipItem;
        if (kind == QLatin1String("dotdot"))
            mnt::writeZip(bad, {Z{QStringLiteral("Tamvo.sqlite"), db}, Z{QStringLiteral("../x"), "escape"}});
        else if (kind == QLatin1String("absolute"))
            mnt::writeZip(bad, {Z{QStringLiteral("/tmp/tamvo-abs"), "escape"}, Z{QStringLiteral("Tamvo.sqlite"), db}});
        else if (kind == QLatin1String("folder"))
            mnt::writeZip(bad, {Z{QStringLiteral("Tamvo.sqlite"), db}, Z{QStringLiteral("sub"), {}, true}});
        else if (kind == QLatin1String("nested"))
            mnt::writeZip(bad, {Z{QStringLiteral("sub/Tamvo.sqlite"), db}});
        else if (kind == QLatin1String("backslash"))
            mnt::writeZip(bad, {Z{QStringLiteral("..\\x"), "escape"}});
        else if (kind == QLatin1String("drive"))
            mnt::writeZip(bad, {Z{QStringLiteral("C:x"), "escape"}});
        else if (kind == QLatin1String("truncated")) {
            const QByteArray all = mnt::readFile(good);
            // Keeps the first 60% of a sound archive. For example, 10000 bytes become 6000,
            // cutting off the end of the archive.
            mnt::writeFile(bad, all.left(all.size() * 6 / 10));
        } else if (kind == QLatin1String("text"))
            mnt::writeFile(bad, QByteArray("this is not a zip archive\n").repeated(40));
        else if (kind == QLatin1String("crc")) {
            QByteArray noise;
            // 20000 bytes following a fixed pattern, so the entry is large and its data can be hit
            // in the middle.
            for (int i = 0; i < 20000; ++i)
                noise += char((i * 7919) % 251);
            // Beside a sound database, so the archive gets as far as the check.
            mnt::writeZip(bad, {Z{QStringLiteral("memo.txt"), noise}, Z{QStringLiteral("Tamvo.sqlite"), db}});
            QByteArray all = mnt::readFile(bad);
            // The middle of the first entry's data, found from its local header.
            const auto le = [&](int at, int bytes) {
                qint64 v = 0;
                for (int i = bytes - 1; i >= 0; --i)
                    v = v << 8 | quint8(all.at(at + i));
                return v;
            };
            // Reads the first entry's local header (little-endian): 30 fixed bytes, the name
            // length at offset 26, the extra-field length at 28 and the compressed size at 18.
            // With the name memo.txt (8 bytes), no extra field and a compressed size of 20000,
            // this gives 30 + 8 + 0 + 10000 = 10038.
            const qint64 middle = 30 + le(26, 2) + le(28, 2) + le(18, 4) / 2;
            // Flipping bits in one data byte leaves the archive's structure readable, so only the
            // entry's CRC check can fail.
            all[middle] = char(all.at(middle) ^ 0x5a);
            mnt::writeFile(bad, all);
        } else if (kind == QLatin1String("corrupt")) {
            QByteArray broken = db;
            // Overwrites bytes 8 to 39 of every full 4096-byte block after the first, leaving the
            // first block intact. A 12288-byte file has blocks 1 and 2 damaged.
            for (qsizetype page = 1; (page + 1) * 4096 <= broken.size(); ++page)
                for (int i = 8; i < 40; ++i)
                    broken[page * 4096 + i] = char(0xA5);
            mnt::writeZip(bad, {Z{QStringLiteral("Tamvo.sqlite"), broken}});
        } else if (kind == QLatin1String("notdb"))
            mnt::writeZip(bad, {Z{QStringLiteral("Tamvo.sqlite"), QByteArray("garbage").repeated(1000)}});
        else if (kind == QLatin1String("foreign") || kind == QLatin1String("oldfield")) {
            const QString f = tmp.filePath(QStringLiteral("other.sqlite"));
            {
                Database d(QStringLiteral("other"));
                d.open(f);
                // foreign holds only an unrelated table. oldfield holds only a reduced Gomast, so
                // the refusal lists the tables it lacks, starting with Account.DB and Barcode.Db.
                if (kind == QLatin1String("foreign"))
                    d.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"));
                else
                    d.exec(QStringLiteral("CREATE TABLE \"Gomast\" (\"Num\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Gono\" TEXT, \"gName\" TEXT)"));
            }
            mnt::writeZip(bad, {Z{QStringLiteral("Tamvo.sqlite"), mnt::readFile(f)}});
        } else if (kind == QLatin1String("twice"))
            mnt::writeZip(bad, {Z{QStringLiteral("memo.txt"), "a"}, Z{QStringLiteral("MEMO.TXT"), "b"}});

        const QString rowsBefore = mnt::dumpTables(env.db());
        const auto before = dataState(env);
        TFrmRestore form;
        env.prompt()->yes().onDialog(choose(bad));
        // The file is chosen with Browse, so the archive is checked and refused at that point,
        // before OK and before any replacement.
        form.btnBrowse()->click();

        const auto &last = env.prompt()->shown.last();
        QCOMPARE(last.kind, QStringLiteral("error"));
        QVERIFY2(last.text.startsWith(expect), qPrintable(last.text));
        QVERIFY2(last.text.contains(kKept), qPrintable(last.text));
        // libzip's English comes after a Korean account of it.
        if (kind == QLatin1String("crc"))
            QVERIFY2(last.text.contains(QStringLiteral("검사값(CRC)이 맞지 않습니다. 파일이 손상되었습니다. (CRC error)")), qPrintable(last.text));
        if (kind == QLatin1String("text"))
            QVERIFY2(last.text.contains(QStringLiteral("ZIP 압축 파일이 아닙니다. (Not a zip archive)")), qPrintable(last.text));
        // Both the files and the rows must match what they were before: nothing was unpacked over
        // the data.
        QCOMPARE(dataState(env), before);
        QCOMPARE(mnt::dumpTables(env.db()), rowsBefore);
        QVERIFY(Dm->isOpen());
        QVERIFY(Session::LoggedIn);
        // The absolute entry's path must not have been created anywhere on disk.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/tamvo-abs")));
        QVERIFY(form.btnOk()->isEnabled());
        // Refused before the safety copy: the backup folder holds only what it held.
        QCOMPARE(QDir(BackupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("2004-03-01.zip")});
    }

    // Choosing today's safety archive (left by an earlier restore today)
    // restores what it held; the new safety copy takes its name and the
    // chosen one keeps its contents under its time-stamped name.
    void restoreTodaysSafetyArchive()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 6, 30, QStringLiteral("아침"));
        // Today's safety name is taken in advance, so the restore's own safety copy must claim the
        // same name.
        const ArchiveResult morning = ArchiveDataFolder(SafetyArchiveName(Clock::today()));
        QVERIFY(morning.ok);
        const QByteArray morningBytes = mnt::readFile(morning.archivePath);
        const QDateTime morningMade = QFileInfo(morning.archivePath).lastModified();
        const QString morningRows = mnt::dumpTables(env.db());
        mnt::fillSample(env.db(), 2, 3, QStringLiteral("저녁"));
        const QString eveningRows = mnt::dumpTables(env.db());

        TFrmRestore form;
        env.prompt()->yes().onDialog(choose(morning.archivePath));
        form.btnOk()->click();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("압축 풀기 완료 : 1"));
        QCOMPARE(mnt::dumpTables(env.db()), morningRows);
        bool ok = false;
        QTemporaryDir tmp;
        // After the restore, the file at the chosen archive's path holds the evening rows: the new
        // safety copy took that name.
        QCOMPARE(mnt::dumpTables(dbOf(mnt::readZip(morning.archivePath, &ok), tmp)), eveningRows);
        QVERIFY(ok);
        // The chosen archive was kept with its modification time added to the name as HHmmss, and
        // its bytes are unchanged.
        const QString aside = QStringLiteral("Auto_2004-03-07_%1.zip").arg(morningMade.toString(QStringLiteral("HHmmss")));
        QCOMPARE(mnt::readFile(QDir(BackupFolder()).filePath(aside)), morningBytes);
    }

    // Restored files the data module cannot open: the files of before are
    // put back exactly, the program is told to end.
    void reopenFailurePutsBack()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 10, 100, QStringLiteral("그때"));
        mnt::writeFile(QDir(env.dataDir()).filePath(QStringLiteral("memo.txt")), "then");
        const QString archive = backupNow();
        mnt::fillSample(env.db(), 4, 9, QStringLiteral("지금"));
        mnt::writeFile(QDir(env.dataDir()).filePath(QStringLiteral("memo.txt")), "now");
        const QString rowsNow = mnt::dumpTables(env.db());
        env.closeDm();
        env.openDm(); // nothing half-written in a journal
        const auto before = dataState(env);

        TFrmRestore form;
        // Makes reopening the tables always fail after the files are installed, to force the
        // put-back path.
        form.setReopenTables([] { return false; });
        env.prompt()->yes().onDialog(choose(archive));
        form.btnOk()->click();

        // Two entries were unpacked (Tamvo.sqlite and memo.txt) before the reopen failed.
        QCOMPARE(env.prompt()->shown.at(env.prompt()->shown.size() - 2).text, QStringLiteral("압축 풀기 완료 : 2"));
        QCOMPARE(env.prompt()->lastText(), kReopenFailed);
        // The failed reopen ends the session, so the program is told to end.
        QVERIFY(!Session::LoggedIn);
        // The files of before, memo.txt included, are back byte for byte, and the tables read as
        // they did before the restore.
        QCOMPARE(dataState(env), before);
        QVERIFY(Dm->isOpen());
        QCOMPARE(mnt::dumpTables(env.db()), rowsNow);
    }
};

QTEST_MAIN(TstRestore)
#include "tst_restore.moc"
