#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

class Database;
class IniFile;

// The downloaded zip code register: UTF-8 text, one entry a line, fields
// split by tabs, the first line naming the fields in this order:
//   Zipcode	Sido	Gugun	Dong	Ri	Bunji	iland	abulk
// A byte-order mark is allowed, line ends may be LF or CR LF, blank lines
// are skipped; every entry has its Zipcode and Dong, and every value fits
// its field. The whole file is refused when one line is not right.
//
// The import replaces the rows the previous import brought in, in one
// transaction; rows entered by hand (outside the Num range that import
// took, kept in Tamvo.ini) stay unless the user lets them go.
class ZipcodeImport
{
public:
    static QByteArray header();
    struct Parsed
    {
        QList<QVariantMap> rows;
        QString error; // empty when the file is right
    };
    static Parsed parse(const QByteArray &data);

    // Rows entered by hand; every row when no import is on record.
    static qint64 handEntries(Database &db, const IniFile &ini);
    // Throws DbError; the register and the record are unchanged then.
    static void import(Database &db, IniFile &ini, const QList<QVariantMap> &rows, bool keepHand);
};
