#include "ProductEntry.h"
#include "PostRow.h"
#include "ProductCatalog.h"
#include "common/TextUtil.h"
#include "data/Database.h"
#include "data/ProductQueries.h"
#include "data/RegisterQueries.h"

namespace {
const QString kTable = QStringLiteral("Sangpum");

int serialOf(const QString &code)
{
    return RightStr(code, 5).toInt();
}
} // namespace

QStringList ProductEntry::fields()
{
    return {QStringLiteral("ComCode"), QStringLiteral("BarCode"), QStringLiteral("SangName"),
            QStringLiteral("InPay"),   QStringLiteral("Danga"),   QStringLiteral("DcRate"),
            QStringLiteral("Jaego"),   QStringLiteral("SafeJaego"), QStringLiteral("Prnstatus")};
}

QString ProductEntry::fieldName(const QString &field)
{
    for (const QString &f : fields())
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return f;
    return QString();
}

ProductEntry::ProductEntry(Database &db, Mode mode, qint64 num, const QString &scannedBarcode)
    : m_db(db), m_mode(mode)
{
    if (mode == Mode::Edit) {
        m_row = RowEditor::load(db, kTable, num);
        if (!m_row.isValid())
            throw DbError(QStringLiteral("상품을 찾을 수 없습니다. 이미 삭제되었을 수 있습니다."));
        m_pendingCode = m_row.text(QStringLiteral("SangCode"));
        return;
    }
    QVariantMap values;
    for (const char *f : {"InPay", "Danga", "DcRate", "Jaego", "SafeJaego"})
        values.insert(QString::fromLatin1(f), 0);
    values.insert(QStringLiteral("Prnstatus"), false);
    if (mode == Mode::RegisterScanned)
        values.insert(QStringLiteral("BarCode"), scannedBarcode);
    m_row = RowEditor::forInsert(kTable, values);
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

QVariant ProductEntry::value(const QString &field) const
{
    const QString f = fieldName(field);
    return f.isEmpty() ? QVariant() : m_row.value(f);
}

void ProductEntry::setValue(const QString &field, const QVariant &value)
{
    const QString f = fieldName(field);
    if (f.isEmpty() || f == QStringLiteral("BarCode"))
        return;
    if (f == QStringLiteral("Prnstatus")) {
        if (printFlagEditable())
            m_row.setValue(f, value.toBool());
        return;
    }
    m_row.setValue(f, value);
}

Outcome ProductEntry::generateBarcode()
{
    if (!barcodeGeneratorEnabled())
        return Outcome::refused(QString());
    const QString supplier = m_row.text(QStringLiteral("ComCode"));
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
    m_row.setValue(QStringLiteral("BarCode"), barcode);
    m_row.setValue(QStringLiteral("Prnstatus"), true);
    return Outcome::done();
}

Outcome ProductEntry::checkEntry() const
{
    try {
        if (!RegisterQueries(m_db).supplierExists(m_row.text(QStringLiteral("ComCode")).trimmed()))
            return Outcome::refused(QStringLiteral("입고처 코드 %1은(는) 등록되지 않은 입고처입니다.\r\r"
                                                   "[선택]을 눌러 입고처를 고르세요.")
                                        .arg(m_row.text(QStringLiteral("ComCode")).trimmed()));
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    try {
        // Numbers and sizes first, with the data door's messages.
        m_row.check();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
    const struct
    {
        const char *field;
        const char *caption;
        double low, high;
    } ranges[] = {{"InPay", "입고 단가", 0, 999999999999.0},
                  {"Danga", "판매 단가", 0, 999999999999.0},
                  {"DcRate", "할인율", 0, 100},
                  {"Jaego", "현재 재고", -999999999.0, 999999999.0},
                  {"SafeJaego", "안전 재고", 0, 999999999.0}};
    for (const auto &r : ranges) {
        const QVariant v = m_row.value(QString::fromLatin1(r.field));
        if (v.isNull() || v.toString().trimmed().isEmpty())
            continue;
        double d = 0;
        if (!ParseNumber(v.toString(), &d))
            continue; // refused by check() above
        if (d < r.low || d > r.high)
            return Outcome::refused(QStringLiteral("%1은(는) %2에서 %3 사이의 숫자로 입력하세요.")
                                        .arg(QString::fromUtf8(r.caption), FormatMoney(r.low), FormatMoney(r.high)));
    }
    return Outcome::done();
}

Outcome ProductEntry::save()
{
    const QString supplier = m_row.text(QStringLiteral("ComCode"));
    const QString barcode = m_row.text(QStringLiteral("BarCode"));
    if (supplier.trimmed().isEmpty() || barcode.trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("입고처 나 바코드가 입력되지 않았습니다."));
    if (const Outcome o = checkEntry(); !o.ok())
        return o;
    QString code = m_pendingCode;
    const Outcome o = PostRow(m_db, m_row, [&](Transaction &tx) {
        // An edited product keeps its code; one stored without gets one.
        if (!m_row.isInserting() && !code.isEmpty())
            return Outcome::done();
        tx.lockNumbering(ProductQueries::codeNumbering());
        const QString next = ProductCatalog(m_db).nextProductCode(supplier);
        if (code.isEmpty())
            code = next;
        else if (serialOf(code) < serialOf(next))
            return Outcome::refused(QStringLiteral("상품코드 %1은(는) 그사이 다른 곳에서 등록되었습니다.\r\r"
                                                   "[자동생성]을 다시 눌러 새 바코드를 만드세요.")
                                        .arg(code));
        m_row.setValue(QStringLiteral("SangCode"), code);
        if (!printFlagEditable())
            m_row.setValue(QStringLiteral("Prnstatus"), false);
        return Outcome::done();
    });
    if (o.ok())
        m_pendingCode = code;
    return o;
}
