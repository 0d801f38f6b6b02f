#pragma once
#include "PrintedPages.h"
#include "core/MoneyEvent.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// Sheets of adhesive labels on A4, filled row by row from the top left;
// the blank count leaves the first positions of a partly used sheet empty.

// A 13-digit EAN-13 code with its right check digit, as zint reads it.
bool IsEan13(const QString &code);

struct BarcodeLabel
{
    QString barcode, name;
    double price = 0;
    bool blank() const { return barcode.isEmpty(); }
};

// "바코드 출력": five columns of 13 labels, a barcode, the product name
// and the price on each.
class BarcodeSheet : public PrintedPages
{
public:
    static constexpr int kColumns = 5, kRows = 13, kPerSheet = kColumns * kRows;

    // One label per unit of each line with the label flag and a quantity
    // (rounded) above zero, after `blanks` empty positions. A line without a
    // barcode gives none; a code that is no EAN-13 gives none and is named
    // in `invalid` ("name (code)").
    static BarcodeSheet fromLines(const QList<SaleLine> &lines, int blanks, QStringList *invalid = nullptr);
    // The same labels through the label buffer table Barcode, as the label
    // run keeps them: refilled (Barcode "0" for a blank position, Danga the
    // price as whole-won text) and read back. Throws DbError.
    static BarcodeSheet throughBuffer(Database &db, const QList<SaleLine> &lines, int blanks,
                                      QStringList *invalid = nullptr);

    QList<BarcodeLabel> labels;
    int printedCount() const; // labels that are not blank

    QString title() const override { return QStringLiteral("바코드 라벨"); }
    QPageLayout pageLayout() const override;
    int pageCount() const override;
    void paintPage(QPainter &p, int page) const override;
};

struct AddressLabel
{
    QString cardno, juso1, juso2, gname, zipcode;
    bool blank() const { return cardno.isEmpty(); }
};

// "DM 라벨 출력": two columns of 8 mailing labels.
class AddressSheet : public PrintedPages
{
public:
    static constexpr int kColumns = 2, kRows = 8, kPerSheet = kColumns * kRows;

    QList<AddressLabel> labels;

    QString title() const override { return QStringLiteral("DM 라벨"); }
    QPageLayout pageLayout() const override;
    int pageCount() const override;
    void paintPage(QPainter &p, int page) const override;
};
