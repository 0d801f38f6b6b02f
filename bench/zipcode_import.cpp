// Importing one province file of the post office's road-name postal codes
// (CP949, '|' between fields, a header line), as the register screen does:
// read, decoded, checked and written in one transaction; then the same
// file again (replacing the province). Against it, the same rows written
// by a plain prepared INSERT a row in one transaction, values ready made.
// With --server, on the PostgreSQL server named by TAMVO_TEST_PGHOST.
//   bench_zipcode_import [lines] [--server]
#include "BenchData.h"
#include "common/Cp949.h"
#include "data/ZipcodeQueries.h"
#include "maintenance/RoadZipImport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

using namespace bench;

namespace {

// A province of `lines` addresses: 40 districts, roads of a few hundred
// buildings each, some with sub-numbers, building names and 읍면.
QByteArray provinceFile(int lines)
{
    QString text = QStringLiteral("우편번호|시도|시도영문|시군구|시군구영문|읍면|읍면영문|도로명코드|도로명|도로명영문|지하여부|"
                                  "건물번호본번|건물번호부번|건물관리번호|다량배달처명|시군구용건물명|법정동코드|법정동명|리명|"
                                  "행정동명|산여부|지번본번|읍면동일련번호|지번부번|구우편번호|우편번호일련번호\r\n");
    text.reserve(qsizetype(lines) * 190);
    const QString gu = QStringLiteral("가나다라마바사아자차카타파하");
    for (int i = 0; i < lines; ++i) {
        const int district = i % 40, road = i / 300, bld = i % 300 + 1;
        const bool township = district % 4 == 3;
        const QString sigungu = QStringLiteral("%1%2시").arg(gu[district % 14]).arg(district);
        const QString eup = township ? QStringLiteral("%1읍").arg(gu[road % 14]) : QString();
        const QString dong = township ? eup : QStringLiteral("%1%2동").arg(gu[road % 14]).arg(road % 9 + 1);
        text += QStringLiteral("%1|경기도|Gyeonggi-do|%2|City|%3||41%4|%5번길|Road|%6|%7|%8|41%9||%10|4100000000|%11|%12|%13|0|%14|01|%15|%16|001\r\n")
                    .arg(10000 + i % 9000, 5, 10, QLatin1Char('0'))
                    .arg(sigungu, eup)
                    .arg(road, 10, 10, QLatin1Char('0'))
                    .arg(QStringLiteral("중앙로%1").arg(road))
                    .arg(i % 97 == 0 ? 1 : 0)
                    .arg(bld)
                    .arg(i % 5 == 0 ? i % 7 + 1 : 0)
                    .arg(i, 23, 10, QLatin1Char('0'))
                    .arg(i % 11 == 0 ? QStringLiteral("중앙아파트%1단지").arg(i % 13) : QString())
                    .arg(dong, township ? QStringLiteral("%1리").arg(gu[bld % 14]) : QString(), dong)
                    .arg(bld * 3)
                    .arg(i % 3)
                    .arg(400000 + i % 99999, 6, 10, QLatin1Char('0'));
    }
    return ToCp949(text);
}

} // namespace

int main(int argc, char **argv)
{
    const bool server = takeFlag(argc, argv, "--server");
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    BenchData data(server);
    Database db(QStringLiteral("zipcode"));
    db.open(AliasSource(QStringLiteral("Tamvo")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("경기도.txt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(provinceFile(lines));
    }
    const double mb = QFileInfo(path).size() / 1048576.0;
    std::printf("%s, a province file of %d lines, %.1f MB (CP949)\n", qPrintable(data.engineName()), lines, mb);

    QElapsedTimer t;
    t.start();
    RoadZipImport::Result r = RoadZipImport::importFile(db, path);
    const double first = ms(t);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return 1;
    }
    t.restart();
    r = RoadZipImport::importFile(db, path);
    const double again = ms(t);
    if (!r.ok || ZipcodeQueries(db).roadCount() != lines)
        return 1;

    // Parsing apart, to see where the time goes.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    t.restart();
    const RoadZipImport::Parsed parsed = RoadZipImport::parse(f.readAll());
    const double parse = ms(t);

    // Plain SQL: the same rows, one prepared INSERT each, one transaction.
    db.exec(QStringLiteral("DELETE FROM \"ZipRoad\""));
    const QStringList fields = ZipcodeQueries::roadFields();
    QStringList quoted, marks;
    for (const QString &fld : fields) {
        quoted << QLatin1Char('"') + fld + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    t.restart();
    {
        Transaction tx(db);
        QSqlQuery q = db.prepared(QStringLiteral("INSERT INTO \"ZipRoad\" (%1) VALUES (%2)")
                                      .arg(quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const ZipcodeQueries::RoadRow &row : parsed.rows) {
            for (const QVariant &v : {QVariant(row.zipcode), QVariant(row.sido), QVariant(row.sigungu), QVariant(row.eupmyeon),
                                      QVariant(row.road), QVariant(row.under), QVariant(row.bldMain), QVariant(row.bldSub),
                                      QVariant(row.dong), QVariant(row.ri), QVariant(row.hdong), QVariant(row.jibun),
                                      QVariant(row.bldName), QVariant(row.bulk), QVariant(row.oldZip), QVariant(row.juso),
                                      QVariant(row.refer)})
                q.addBindValue(v);
            if (!q.exec())
                return 1;
        }
        tx.commit();
    }
    const double raw = ms(t);

    std::printf("%-56s %9.0f ms  (%.0f rows/s)\n", "import, empty register (read, check, write)", first,
                lines / (first / 1000));
    std::printf("%-56s %9.0f ms\n", "import again, replacing the province", again);
    std::printf("%-56s %9.0f ms\n", "  of which reading and checking the file", parse);
    std::printf("%-56s %9.0f ms\n", "plain SQL: prepared INSERT a row, values ready", raw);
    std::printf("ratio import / plain SQL: %.2f (first), %.2f (again); goal under 10 s: %s\n", first / raw, again / raw,
                first < 10000 && again < 10000 ? "met" : "NOT met");
    return 0;
}
