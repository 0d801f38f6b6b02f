/*
 * Tests the data rebuild form. After bulk deletes, one press of its save button must shrink the
 * SQLite file to under half its size, keep every table dump and the customer list as they were,
 * and step the gauge once for each of seventeen tables; a second press changes nothing. Another
 * case breaks an index definition, and the check must then report it and leave the data folder
 * byte for byte as it was. Cases work through the global Dm and the prompts recorded by TestEnv.
 */
#include "MntFixture.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "support/TestServer.h"

#include "data/Dm.h"
#include "maintenance/DataRebuild.h"
#include "maintenance/TFrmDataRebuild.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

// "정리": check, compact, reindex; a damaged file is reported and left alone.
class TstRebuild : public QObject
{
    Q_OBJECT

    static qint64 fileSize() { return QFileInfo(Database::fileNameIn(Dm->dataDir())).size(); }
    // Fetches every row before counting, then flattens each customer into two entries, Gono then
    // gName.
    static QList<QVariant> customerList()
    {
        Dm->DbGomast->fetchAllRows();
        QList<QVariant> r;
        for (int i = 0; i < Dm->DbGomast->rowCount(); ++i)
            r << Dm->DbGomast->value(i, QStringLiteral("Gono")) << Dm->DbGomast->value(i, QStringLiteral("gName"));
        return r;
    }

private slots:
    // After many customers are deleted the file shrinks; the customer list
    // and every row stay as they were; the gauge walks the seventeen tables.
    void shrinksKeepingRows()
    {
        TestEnv env;
        mnt::fillSample(env.db(), 3000, 6000, QStringLiteral("긴이름"));
        // These deletes free many pages for compacting to reclaim. Sales go only where no
        // remaining payment refers to them, so the data stays consistent.
        env.db().exec(QStringLiteral("DELETE FROM \"Gomast\" WHERE \"Num\" % 10 <> 0"));
        env.db().exec(QStringLiteral("DELETE FROM \"Pay\" WHERE \"Num\" % 4 <> 0"));
        env.db().exec(QStringLiteral("DELETE FROM \"Sales\" WHERE \"SalesCode\" NOT IN (SELECT \"SalesCode\" FROM \"Pay\")"));
        Dm->OpenTables();
        const QString rows = mnt::dumpTables(env.db());
        const QList<QVariant> list = customerList();
        // Of 3000 sample customers, only those whose Num is a multiple of 10 remain: 300
        // customers, two values each, give 600 entries.
        QCOMPARE(list.size(), 600);
        const qint64 before = fileSize();

        TFrmDataRebuild form;
        form.show();
        QList<int> steps;
        connect(form.gauge(), &QProgressBar::valueChanged, this, [&](int v) { steps << v; });
        form.btnSave()->click();

        QCOMPARE(env.prompt()->lastText(), QStringLiteral("완료되었습니다."));
        QCOMPARE(form.gauge()->maximum(), 17);
        QCOMPARE(form.gauge()->value(), 17);
        // One valueChanged per table, the last at the maximum, shows the gauge advances table by
        // table with no skips or repeats.
        QCOMPARE(steps.size(), 17);
        QCOMPARE(steps.last(), 17);
        if (!TestServer::active()) // a server's files are its own
            QVERIFY2(fileSize() < before / 2, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(fileSize())));
        QCOMPARE(mnt::dumpTables(env.db()), rows);
        QCOMPARE(customerList(), list);

        // Again at once: nothing changes, same message.
        const qint64 compact = fileSize();
        form.btnSave()->click();
        QCOMPARE(env.prompt()->lastText(), QStringLiteral("완료되었습니다."));
        // The second run adds exactly one prompt, the same success message.
        QCOMPARE(env.prompt()->shown.size(), 2);
        if (!TestServer::active())
            QCOMPARE(fileSize(), compact);
        QCOMPARE(mnt::dumpTables(env.db()), rows);
    }

    void tableOrder()
    {
        QCOMPARE(DataRebuild::tableOrder().size(), 17);
        for (const QString &t : DataRebuild::tableOrder())
            QVERIFY2(FindTable(t), qPrintable(t));
        QVERIFY(!DataRebuild::tableOrder().contains(QStringLiteral("Yeyak")));
    }

    // An index that no longer matches its table: the check reports it in
    // Korean with what it found, and the file is not touched.
    void damagedFileIsNotRewritten()
    {
        if (TestServer::active())
            QSKIP("damage inside an SQLite file; a server keeps its own pages");
        TestEnv env;
        mnt::fillSample(env.db(), 200, 10, QStringLiteral("손상"));
        // The data module is closed so the raw connection has the file to itself while it rewrites
        // the schema.
        env.closeDm();
        {
            Database raw(QStringLiteral("damage"));
            raw.open(Database::fileNameIn(env.dataDir()));
            // writable_schema lets the stored index definition point at another column, so the
            // index entries already on disk no longer match it.
            raw.exec(QStringLiteral("PRAGMA writable_schema=ON"));
            raw.exec(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX \"Gomast_igName\" ON \"Gomast\" (\"gLevel\" COLLATE NOCASE)' "
                                    "WHERE name = 'Gomast_igName'"));
        }
        env.openDm();
        const auto before = mnt::folderState(env.dataDir());

        TFrmDataRebuild form;
        form.btnSave()->click();
        const auto &shown = env.prompt()->shown;
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.last().kind, QStringLiteral("error"));
        QVERIFY2(shown.last().text.startsWith(QStringLiteral("자료 검사에서 문제가 발견되어 정리하지 않았습니다.\r\r")),
                 qPrintable(shown.last().text));
        QVERIFY2(shown.last().text.contains(QStringLiteral("Gomast_igName")), qPrintable(shown.last().text));
        QCOMPARE(mnt::folderState(env.dataDir()), before);
        // The table stays open and the button stays enabled, so the user can carry on after the
        // failed check.
        QVERIFY(Dm->DbGomast->isActive());
        QVERIFY(form.btnSave()->isEnabled());
    }
};

QTEST_MAIN(TstRebuild)
#include "tst_rebuild.moc"
