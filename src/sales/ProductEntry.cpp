#include "ProductEntry.h"
#include "ProductCatalog.h"
#include "RowStore.h"
#include "data/Database.h"

QStringList ProductEntry::fields()
{
    return {QStringLiteral("ComCode"), QStringLiteral("BarCode"), QStringLiteral("SangName"),
            QStringLiteral("InPay"),   QStringLiteral("Danga"),   QStringLiteral("DcRate"),
            QStringLiteral("Jaego"),   QStringLiteral("SafeJaego"), QStringLiteral("Prnstatus")};
}

ProductEntry::ProductEntry(Database &db, Mode mode, qint64 num, const QString &scannedBarcode)
    : m_db(db), m_mode(mode)
{
    if (mode == Mode::Edit) {
        QStringList all = fields();
        all << QStringLiteral("SangCode");
        m_values = RowStore(db).load(QStringLiteral("Sangpum"), num, all);
        if (m_values.isEmpty())
            throw DbError(QStringLiteral("상품을 찾을 수 없습니다. 이미 삭제되었을 수 있습니다."));
        m_num = num;
        m_pendingCode = m_values.take(QStringLiteral("SangCode")).toString();
        return;
    }
    for (const char *f : {"InPay", "Danga", "DcRate", "Jaego", "SafeJaego"})
        m_values.insert(QString::fromLatin1(f), 0);
    m_values.insert(QStringLiteral("Prnstatus"), false);
    if (mode == Mode::RegisterScanned)
        m_values.insert(QStringLiteral("BarCode"), scannedBarcode);
}

QString ProductEntry::caption() const
{
    switch (m_mode) {
    case Mode::Add:
        return QStringLiteral("상품 등록");
    case Mode::Edit:
        return QStringLiteral("상품 수정");
    case Mode::RegisterScanned:
        break;
    }
    return QStringLiteral("상품등록");
}

void ProductEntry::setValue(const QString &field, const QVariant &value)
{
    if (field.compare(QStringLiteral("BarCode"), Qt::CaseInsensitive) == 0)
        return;
    if (field.compare(QStringLiteral("Prnstatus"), Qt::CaseInsensitive) == 0) {
        if (printFlagEditable())
            m_values.insert(QStringLiteral("Prnstatus"), value.toBool());
        return;
    }
    for (const QString &f : fields())
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            m_values.insert(f, value);
}

Outcome ProductEntry::generateBarcode()
{
    if (!barcodeGeneratorEnabled())
        return Outcome::refused(QString());
    const QString supplier = m_values.value(QStringLiteral("ComCode")).toString();
    if (supplier.size() != 4)
        return Outcome::refused(QStringLiteral("입고처를 먼저 선택하세요"));
    QString code;
    try {
        code = ProductCatalog(m_db).nextProductCode(supplier);
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    const QString barcode = ProductCatalog::inHouseBarcode(code);
    if (barcode.isEmpty())
        return Outcome::refused(QStringLiteral("바코드를 만들 수 없습니다.\r\r입고처 코드는 숫자 네 자리여야 합니다."));
    m_pendingCode = code;
    m_values.insert(QStringLiteral("BarCode"), barcode);
    m_values.insert(QStringLiteral("Prnstatus"), true);
    return Outcome::done();
}

Outcome ProductEntry::save()
{
    const QString supplier = m_values.value(QStringLiteral("ComCode")).toString();
    const QString barcode = m_values.value(QStringLiteral("BarCode")).toString();
    if (supplier.trimmed().isEmpty() || barcode.trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("입고처 나 바코드가 입력되지 않았습니다."));
    try {
        Transaction tx(m_db);
        QString code = m_pendingCode;
        if (code.isEmpty())
            code = ProductCatalog(m_db).nextProductCode(supplier);
        QVariantMap row = m_values;
        row.insert(QStringLiteral("SangCode"), code);
        if (!printFlagEditable())
            row.insert(QStringLiteral("Prnstatus"), false);
        qint64 num = m_num;
        const Outcome o = RowStore(m_db).save(QStringLiteral("Sangpum"), num, row);
        if (!o.ok())
            return o;
        tx.commit();
        m_pendingCode = code;
        m_num = num;
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}
