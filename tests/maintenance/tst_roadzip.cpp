// The road-name postal code register: the post office's province files
// read by their column names in CP949 or UTF-8, refused whole on a bad
// line, imported one province at a time beside the old 6-digit register,
// and searched by road and building number or by 읍면동.
#include "RoadZipSample.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "common/Cp949.h"
#include "data/QueryModel.h"
#include "data/ZipcodeQueries.h"
#include "maintenance/RoadZipImport.h"
#include "maintenance/TFrmZipcode.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {
using namespace RoadZipSample;

QByteArray utf8(const QString &s) { return s.toUtf8(); }

QString writeFile(QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

QStringList roads(TestEnv &env)
{
    QStringList r;
    for (const QSqlRecord &row :
         env.db().records("SELECT \"Zipcode\", \"Juso\" FROM \"ZipRoad\" ORDER BY \"Zipcode\""))
        r << row.value(0).toString() + ' ' + row.value(1).toString();
    return r;
}

QStringList column(QueryModel &m, const char *field)
{
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i)
        r << m.record(i).value(QString::fromLatin1(field)).toString();
    return r;
}

void importText(TestEnv &env, const QString &text)
{
    const RoadZipImport::Result r = RoadZipImport::import(env.db(), RoadZipImport::parse(utf8(text)));
    QVERIFY2(r.ok, qPrintable(r.message));
}
} // namespace

class TstRoadZip : public QObject
{
    Q_OBJECT

private slots:
    // The same file as published (CP949), in UTF-8 with and without a
    // byte-order mark, and with bare LF line ends reads the same.
    void encodingsReadAlike_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        const QString text = file(seoulLines());
        QTest::newRow("CP949 as published") << ToCp949(text) << "CP949";
        QTest::newRow("UTF-8") << utf8(text) << "UTF-8";
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + utf8(text) << "UTF-8";
        QTest::newRow("UTF-8, LF") << utf8(QString(text).remove('\r')) << "UTF-8";
    }
    void encodingsReadAlike()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        const RoadZipImport::Parsed p = RoadZipImport::parse(bytes);
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        QCOMPARE(p.encoding, encoding);
        QCOMPARE(p.sidos, QStringList{"서울특별시"});
        QCOMPARE(p.rows.size(), 4);
        const ZipcodeQueries::RoadRow &r = p.rows[0];
        QCOMPARE(r.zipcode, QString("03172"));
        QCOMPARE(r.road, QString("세종대로"));
        QCOMPARE(r.bldMain, qint64(209));
        QCOMPARE(r.bldSub, qint64(0));
        QCOMPARE(r.juso, QString("서울특별시 종로구 세종대로 209"));
        QCOMPARE(r.refer, QString("(세종로, 정부서울청사)"));
        QCOMPARE(r.jibun, QString("세종로 77-6"));
        QCOMPARE(r.oldZip, QString("110-760"));
        QCOMPARE(r.hdong, QString("사직동"));
        // A sub-number, no building name; an underground address.
        QCOMPARE(p.rows[2].juso, QString("서울특별시 강남구 테헤란로 123-4"));
        QCOMPARE(p.rows[2].refer, QString("(역삼동)"));
        QCOMPARE(p.rows[3].juso, QString("서울특별시 중구 을지로 지하 30"));
    }

    // 읍면 come before the road and are not repeated in the reference part;
    // a mountain lot (산) is written so in the lot address.
    void townshipAddresses()
    {
        const RoadZipImport::Parsed p = RoadZipImport::parse(ToCp949(file(gyeonggiLines())));
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        QCOMPARE(p.rows[0].juso, QString("경기도 양평군 양평읍 양평로 100-2"));
        QCOMPARE(p.rows[0].refer, QString());
        QCOMPARE(p.rows[0].jibun, QString("양평읍 양근리 12-3"));
        QCOMPARE(p.rows[1].refer, QString("(양평군청)"));
        QCOMPARE(p.rows[1].jibun, QString("양평읍 오빈리 산40"));
    }

    // Columns are found by their names: another order, a column more and
    // the columns the register does not keep left out still read.
    void columnsFoundByName()
    {
        const QString text = QStringLiteral("비고|건물번호부번|도로명|시군구|건물번호본번|우편번호|법정동명|시도\n"
                                            "x|0|세종대로|종로구|209|03172|세종로|서울특별시\n");
        const RoadZipImport::Parsed p = RoadZipImport::parse(utf8(text));
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        QCOMPARE(p.rows.size(), 1);
        QCOMPARE(p.rows[0].juso, QString("서울특별시 종로구 세종대로 209"));
        QCOMPARE(p.rows[0].refer, QString("(세종로)"));
        QVERIFY(p.rows[0].oldZip.isEmpty());
    }

    // A bad file is refused whole with the line at fault, and the register
    // stays as it was.
    void badFilesRefusedWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");
        const QStringList good = seoulLines();
        auto withLine = [&](const QString &bad) {
            QStringList l = good;
            l.insert(1, bad);
            return file(l);
        };
        QTest::newRow("empty") << "" << "비어 있습니다";
        QTest::newRow("header only") << header() + "\n" << "주소가 없습니다";
        QTest::newRow("old register layout")
            << "Zipcode\tSido\tGugun\tDong\tRi\tBunji\tiland\tabulk\n135-080\t서울\t강남구\t역삼동\t\t\t\t\n"
            << "첫 줄에 우편번호, 시도, 시군구, 도로명";
        QTest::newRow("a column short") << withLine(QString(good[0]).section('|', 0, 24)) << "3번째 줄의 항목 수(25개)";
        QTest::newRow("six-digit code") << withLine("135080" + good[0].mid(5)) << "3번째 줄의 우편번호(135080)";
        QTest::newRow("four-digit code") << withLine("0317" + good[0].mid(5)) << "다섯 자리 숫자";
        QString noNumber = good[0];
        noNumber.replace("|209|", "|이백구|");
        QTest::newRow("building number not a number") << withLine(noNumber) << "3번째 줄의 건물번호";
        QString noRoad = good[0];
        noRoad.replace("|세종대로|", "||");
        QTest::newRow("no road") << withLine(noRoad) << "시도나 도로명이 없습니다";
        QString longRoad = good[0];
        longRoad.replace("|세종대로|", "|" + QString(41, QChar(0xAC00)) + "로|");
        QTest::newRow("road name too long") << withLine(longRoad) << "3번째 줄의 도로명 항목이 너무 깁니다";
    }
    void badFilesRefusedWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, said);
        TestEnv env;
        importText(env, file(gyeonggiLines()));
        const QStringList before = roads(env);
        const RoadZipImport::Parsed p = RoadZipImport::parse(ToCp949(text));
        QVERIFY2(p.error.contains(said), qPrintable(p.error));
        QVERIFY(p.rows.isEmpty());
        const RoadZipImport::Result r = RoadZipImport::import(env.db(), p);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, p.error);
        QCOMPARE(roads(env), before);
    }

    // A file replaces its own province only; the old 6-digit register and
    // the codes stored with customers are never touched.
    void importReplacesItsProvinceOnly()
    {
        TestEnv env;
        env.db().insert("Zipcode", {{"Zipcode", "135-080"}, {"Sido", "서울"}, {"Gugun", "강남구"}, {"Dong", "역삼동"}});
        env.addCustomer({{"Gono", "00001"}, {"gName", "홍길동"}, {"Post1", "135-080"}, {"Juso11", "서울 강남구 역삼동"}});
        QTemporaryDir dir;
        const QString seoul = writeFile(dir, "서울특별시.txt", ToCp949(file(seoulLines())));
        const QString gyeonggi = writeFile(dir, "경기도.txt", utf8(file(gyeonggiLines())));
        QVERIFY(RoadZipImport::importFile(env.db(), seoul).ok);
        const RoadZipImport::Result g = RoadZipImport::importFile(env.db(), gyeonggi);
        QVERIFY(g.ok);
        QCOMPARE(g.rows, qint64(2));
        QCOMPARE(g.sidos, QStringList{"경기도"});
        QCOMPARE(ZipcodeQueries(env.db()).roadCount(), qint64(6));

        // The Seoul file again, one address gone and one code changed.
        QStringList next = seoulLines().mid(1);
        next[0].replace(0, 5, "06237");
        writeFile(dir, "서울특별시.txt", ToCp949(file(next)));
        QVERIFY(RoadZipImport::importFile(env.db(), seoul).ok);
        QCOMPARE(roads(env), (QStringList{"04524 서울특별시 중구 을지로 지하 30", "06134 서울특별시 강남구 테헤란로 123-4",
                                          "06237 서울특별시 강남구 테헤란로 152", "12554 경기도 양평군 양평읍 양평로 100-2",
                                          "12564 경기도 양평군 양평읍 시민로 7"}));
        QCOMPARE(env.db().scalar("SELECT count(*) FROM \"Zipcode\"").toInt(), 1);
        QCOMPARE(env.db().scalar("SELECT \"Post1\" FROM \"Gomast\"").toString(), QString("135-080"));
        QCOMPARE(env.db().scalar("SELECT \"Juso11\" FROM \"Gomast\"").toString(), QString("서울 강남구 역삼동"));

        const RoadZipImport::Result missing = RoadZipImport::importFile(env.db(), dir.filePath("없는파일.txt"));
        QVERIFY(!missing.ok);
        QVERIFY(missing.message.contains("파일을 열 수 없습니다"));
    }

    void searchByRoadAndBuilding_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<qint64>("main");
        QTest::addColumn<qint64>("sub");
        QTest::addColumn<QStringList>("zips");
        QTest::newRow("road and number") << "세종대로" << qint64(209) << qint64(-1) << QStringList{"03172"};
        QTest::newRow("whole road, in number order") << "테헤란로" << qint64(0) << qint64(-1) << QStringList{"06134", "06236"};
        QTest::newRow("number and sub-number") << "테헤란로" << qint64(123) << qint64(4) << QStringList{"06134"};
        QTest::newRow("wrong sub-number") << "테헤란로" << qint64(123) << qint64(5) << QStringList{};
        QTest::newRow("part of a road name") << "테헤란" << qint64(152) << qint64(-1) << QStringList{"06236"};
        QTest::newRow("no such number") << "세종대로" << qint64(210) << qint64(-1) << QStringList{};
        QTest::newRow("quote taken as text") << "세종'로" << qint64(0) << qint64(-1) << QStringList{};
        QTest::newRow("wildcard taken as text") << "%" << qint64(0) << qint64(-1) << QStringList{};
    }
    void searchByRoadAndBuilding()
    {
        QFETCH(QString, road);
        QFETCH(qint64, main);
        QFETCH(qint64, sub);
        QFETCH(QStringList, zips);
        TestEnv env;
        importText(env, file(seoulLines()));
        importText(env, file(gyeonggiLines()));
        QueryModel m(env.db());
        ZipcodeQueries(env.db()).openByRoad(m, road, main, sub);
        QCOMPARE(column(m, "Zipcode"), zips);
    }

    void searchByTown_data()
    {
        QTest::addColumn<QString>("town");
        QTest::addColumn<QStringList>("zips");
        QTest::newRow("legal dong") << "세종로" << QStringList{"03172"};
        QTest::newRow("part of a dong") << "역삼" << QStringList{"06134", "06236"};
        QTest::newRow("administrative dong") << "명동" << QStringList{"04524"};
        QTest::newRow("eup") << "양평읍" << QStringList{"12564", "12554"};
        QTest::newRow("ri") << "오빈리" << QStringList{"12564"};
        QTest::newRow("nothing") << "없는동" << QStringList{};
    }
    void searchByTown()
    {
        QFETCH(QString, town);
        QFETCH(QStringList, zips);
        TestEnv env;
        importText(env, file(seoulLines()));
        importText(env, file(gyeonggiLines()));
        QueryModel m(env.db());
        ZipcodeQueries(env.db()).openByRoadDistrict(m, town);
        QCOMPARE(column(m, "Zipcode"), zips);
        if (!zips.isEmpty())
            QVERIFY(!column(m, "Juso").first().isEmpty());
    }

    // The register screen imports the chosen files and says what came in
    // and which file was refused, and why.
    void screenImportsChosenFiles()
    {
        TestEnv env;
        QTemporaryDir dir;
        const QString good = writeFile(dir, "서울특별시.txt", ToCp949(file(seoulLines())));
        const QString bad = writeFile(dir, "경기도.txt", utf8(header() + "\n12554|경기도\n"));
        TFrmZipcode w;
        QVERIFY(w.roadLabel()->text().contains("아직 없습니다"));
        env.prompt()->onDialog([&](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            if (!fd)
                return int(QDialog::Rejected);
            fd->setDirectory(dir.path());
            fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("\"%1\" \"%2\"").arg(QFileInfo(good).fileName(), QFileInfo(bad).fileName()));
            QMetaObject::invokeMethod(fd, "accept");
            return int(QDialog::Accepted);
        });
        w.chooseRoadFiles();
        const QStringList said = env.prompt()->texts();
        QVERIFY2(said.size() == 3, qPrintable(said.join(" | ")));
        QCOMPARE(said[1], QString("도로명 우편번호를 가져왔습니다.\r\r서울특별시: 4건"));
        QVERIFY(said[2].startsWith("다음 파일은 가져오지 않았습니다.\r\r경기도.txt: "));
        QVERIFY(said[2].contains("2번째 줄의 항목 수"));
        QVERIFY(w.roadLabel()->text().contains("4건"));
        QCOMPARE(ZipcodeQueries(env.db()).roadCount(), qint64(4));
    }
};

QTEST_MAIN(TstRoadZip)
#include "tst_roadzip.moc"
