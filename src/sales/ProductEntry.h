#pragma once
#include "core/Outcome.h"
#include "data/RowEditor.h"

#include <QVariant>

class Database;

// The product being entered in TFrmSangpumInput, and its rules: the three
// modes, the barcode generator, the pending product code and the save.
// Nothing is written before save(); dropping the object cancels.
class ProductEntry
{
public:
    enum class Mode {
        Add,             // "상품 등록": new row, barcode generator on
        Edit,            // "상품 수정": an existing row, generator off
        RegisterScanned, // "상품등록": new row carrying a scanned barcode, print flag fixed false
    };

    // Add and RegisterScanned start from the new-product defaults; Edit loads
    // row num (throws DbError when it is gone).
    ProductEntry(Database &db, Mode mode, qint64 num = 0, const QString &scannedBarcode = QString());

    Mode mode() const { return m_mode; }
    QString caption() const;
    bool barcodeGeneratorEnabled() const { return m_mode == Mode::Add; }
    bool printFlagEditable() const { return m_mode != Mode::RegisterScanned; }

    // Fields: ComCode, BarCode, SangName, InPay, Danga, DcRate, Jaego,
    // SafeJaego, Prnstatus. BarCode is never set by hand (the generator or
    // the scanner gives it); Prnstatus cannot be set in RegisterScanned mode.
    QVariant value(const QString &field) const;
    void setValue(const QString &field, const QVariant &value);
    QString pendingCode() const { return m_pendingCode; }
    qint64 num() const { return m_row.key(); } // the saved row, 0 before

    // "자동생성": a new product code for the supplier typed in ComCode, the
    // in-house EAN-13 from it in BarCode, and Prnstatus true.
    Outcome generateBarcode();
    // "확인": refuses without a supplier or a barcode; otherwise gives a new
    // row its product code and writes the row. The code is checked and
    // written under the product-code lock: a code from "자동생성" that
    // another counter saved meanwhile is refused (generate again), so no
    // two products share a serial.
    Outcome save();
    // Before any write: the supplier exists and every
    // number is a number in its range (prices and safety stock not below 0,
    // the discount rate 0 to 100).
    Outcome checkEntry() const;

    static QStringList fields();

private:
    static QString fieldName(const QString &field); // one of fields(), or empty

    Database &m_db;
    Mode m_mode;
    RowEditor m_row;
    QString m_pendingCode;
};
