#pragma once
#include "data/ZipcodeQueries.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The post office's road-name postal code files (도로명주소 우편번호 DB,
// one text file per province): fields split by '|', a first line naming
// them (우편번호|시도|시도영문|시군구|...|도로명|...|건물번호본번|...), in CP949
// as published or in UTF-8. Columns are found by their names, so a file
// with more, fewer needed-not or reordered columns still reads. A file
// with a bad line is refused whole, saying which line.
//
// Importing a file replaces the rows of the provinces it holds and leaves
// the other provinces, the old 6-digit register and every stored address
// as they are.
class RoadZipImport
{
public:
    struct Parsed
    {
        QList<ZipcodeQueries::RoadRow> rows;
        QStringList sidos;  // the provinces the file holds, in file order
        QString encoding;   // "UTF-8" or "CP949"
        QString error;      // Korean; empty when the file is right
    };
    static Parsed parse(const QByteArray &data);
    // UTF-8 when the bytes are valid UTF-8 (a byte-order mark allowed),
    // otherwise CP949.
    static QString decode(const QByteArray &data, QString *encoding = nullptr);

    // The address line and its reference part, as the road-name address is
    // written: "서울특별시 종로구 세종대로 209" and "(세종로, 정부서울청사)";
    // 읍면 come before the road, the 법정동 of a 동 and a building name in the
    // reference part.
    static QString addressLine(const ZipcodeQueries::RoadRow &r);
    static QString referencePart(const ZipcodeQueries::RoadRow &r);

    struct Result
    {
        bool ok = false;
        qint64 rows = 0;
        QStringList sidos;
        QString message; // Korean, when not ok
    };
    // Reads, checks and imports one file in one transaction.
    static Result importFile(Database &db, const QString &fileName);
    static Result import(Database &db, const Parsed &parsed);

    // The column names a file must have.
    static QStringList requiredColumns();
};
