/*
 * Turns a sheet of customers, products, suppliers or opening balances into rows ready to store,
 * then writes them. DataImport::plan pads the column mapping, checks that every required field has
 * a column, and hands off to one plan function per kind. Each of these reads a row's cells through
 * readRow, checks sizes with checkStored, finds duplicate keys with FileKeys and hands out new
 * numbers or codes. DataImport::run takes the numbering lock for the kind and plans again inside
 * one transaction. It then writes the kept rows in batches, or posts them one by one for balances,
 * and commits only once every row is in.
 */
#include "DataImport.h"
#include "common/Cp949.h"
#include "common/IniFile.h"
#include "common/TextUtil.h"
#include "customers/CustomerService.h"
#include "data/Database.h"
#include "data/ImportQueries.h"
#include "data/PayQueries.h"
#include "data/ProductQueries.h"
#include "data/RegisterQueries.h"
#include "data/TableDefs.h"
#include "sales/PostingService.h"
#include "sales/ProductCatalog.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <limits>

namespace {

using T = ImportField::Type;

QString cellOf(const SheetRow &row, int c)
{
    // A row shorter than the header reads as empty in its missing columns.
    return c < row.cells.size() ? row.cells[c] : QString();
}

// A DbError's text on one line, for the refusal column.
QString oneLine(const QString &s)
{
    // Paragraph breaks and any lone carriage returns become spaces, so a multi-line DbError
    // message fits in one cell.
    QString r = s;
    r.replace(QStringLiteral("\r\r"), QStringLiteral(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return r.trimmed();
}

// The mapped cells of one row read into their fields; every problem
// collected. The calendar columns go first: they decide how a date is read.
QVariantMap readRow(ImportKind kind, const QStringList &mapping, const SheetRow &row, QStringList *reasons)
{
    QVariantMap v;
    QMap<int, QString> problems;
    QHash<QString, int> col;
    // When two columns are mapped to the same field, only the leftmost one is read.
    for (int c = 0; c < mapping.size(); ++c)
        if (!mapping[c].isEmpty() && !col.contains(mapping[c]))
            col.insert(mapping[c], c);
    QList<const ImportField *> order;
    for (const ImportField &f : ImportRules::fields(kind))
        if (col.contains(f.field))
            order << &f;
    // The sort is stable, so calendar-typed fields move to the front and every other field keeps
    // the order ImportRules::fields gives it.
    std::stable_sort(order.begin(), order.end(), [](const ImportField *a, const ImportField *b) {
        return (a->type == T::Calendar) > (b->type == T::Calendar);
    });
    for (const ImportField *f : order) {
        // A birthday or anniversary is read as lunar only when its calendar field, already read
        // because of the sort, holds "음".
        bool lunar = false;
        if (f->field == QLatin1String("BirthDay"))
            lunar = v.value(QStringLiteral("BEm")).toString() == QStringLiteral("음");
        else if (f->field == QLatin1String("MarryDay"))
            lunar = v.value(QStringLiteral("MEm")).toString() == QStringLiteral("음");
        QVariant value;
        // A problem is keyed by its column, so the QMap hands the reasons back left to right. A
        // cell that gives no valid value and no problem leaves the field out of the map
        // altogether.
        if (const auto bad = ImportRules::readCell(*f, cellOf(row, col.value(f->field)), &value, lunar))
            problems.insert(col.value(f->field), *bad);
        else if (value.isValid())
            v.insert(f->field, value);
    }
    // In the file's column order, as the user reads the row.
    *reasons << problems.values();
    return v;
}

// Runs the same checks as every write (sizes in CP949 bytes, characters
// the code page cannot hold); the reason when the row would be refused.
void checkStored(const QString &table, const QVariantMap &values, QStringList *reasons)
{
    // The table is looked up by name, and every caller passes one of the import tables.
    const TableDef *t = FindTable(table);
    // Each field alone, so every field too long is named.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        try {
            // Each field is checked alone, so one exception cannot hide the problems of the fields
            // after it.
            Database::checkValues(*t, {{it.key(), it.value()}});
        } catch (const DbError &e) {
            *reasons << oneLine(e.message());
        }
    }
}

QString missingColumn(const QString &label)
{
    return QStringLiteral("'%1' 항목에 맞출 열이 없습니다.\r\r파일의 열 가운데 하나를 '%1'(으)로 골라 주세요.").arg(label);
}

bool mapped(const QStringList &mapping, const QString &field)
{
    return mapping.contains(field);
}

void refuse(ImportPlan &plan, const SheetRow &row, const QStringList &reasons)
{
    // All of a row's reasons are joined with " / " into the single reason column, and the original
    // cells are kept so the row can be saved and fixed.
    plan.refused.append({row.line, row.cells, reasons.join(QStringLiteral(" / "))});
}

// Keys met so far in the file (lower case) and the row that had them.
struct FileKeys
{
    QHash<QString, int> seen;
    // The reason when the key is already in the file or in the data.
    std::optional<QString> clash(const QString &label, const QString &key, const QSet<QString> &stored, int line)
    {
        // Keys are compared in lower case, so "A01" and "a01" clash. The stored set is searched
        // with the lowered key, so it must hold lower-case keys.
        const QString k = key.toLower();
        if (const auto it = seen.constFind(k); it != seen.cend())
            return QStringLiteral("%1 '%2'이(가) 파일의 %3행과 겹칩니다.").arg(label, key).arg(*it);
        if (stored.contains(k))
            return QStringLiteral("%1 '%2'은(는) 이미 등록되어 있습니다.").arg(label, key);
        seen.insert(k, line);
        return std::nullopt;
    }
};

bool allDigits(const QString &s)
{
    // An empty string counts as not numeric. Only ASCII 0 to 9 count as digits, so full-width
    // digits fail.
    if (s.isEmpty())
        return false;
    for (const QChar ch : s)
        if (ch.unicode() < '0' || ch.unicode() > '9')
            return false;
    return true;
}

} // namespace

QStringList DataImport::previewFields(ImportKind kind)
{
    QStringList r;
    for (const ImportField &f : ImportRules::fields(kind)) {
        r << f.field;
        // The this-year birthday and anniversary are stored by planCustomers but cannot be
        // imported, so they are shown right after their calendar fields.
        if (kind == ImportKind::Customers && f.field == QLatin1String("BEm"))
            r << QStringLiteral("YbirthDay");
        if (kind == ImportKind::Customers && f.field == QLatin1String("MEm"))
            r << QStringLiteral("YMarryDay");
    }
    return r;
}

QString DataImport::previewLabel(ImportKind kind, const QString &field)
{
    if (const ImportField *f = ImportRules::field(kind, field))
        return f->label;
    if (field == QLatin1String("YbirthDay"))
        return QStringLiteral("금년생일");
    if (field == QLatin1String("YMarryDay"))
        return QStringLiteral("금년기념");
    // Any other field with no label is shown under its own name.
    return field;
}

QStringList DataImport::rememberedMapping(const IniFile &ini, ImportKind kind, const QStringList &header)
{
    // The saved mapping is keyed by the kind and the header row, so a file with a different layout
    // falls back to automatic mapping.
    const QString kept = ini.readString(QStringLiteral("ImportMapping"), ImportRules::layoutKey(kind, header));
    if (kept.isEmpty())
        return ImportRules::autoMapping(kind, header);
    QStringList m = kept.split(QLatin1Char(','));
    // A saved list whose length no longer matches the file's own columns is ignored rather than
    // applied to the wrong columns.
    if (m.size() != ImportRules::ownColumns(header).size())
        return ImportRules::autoMapping(kind, header);
    // The reason and row columns of a saved file of refused rows stay out.
    while (m.size() < header.size())
        m << QString();
    // A field this version does not know (or one chosen twice) is dropped.
    QSet<QString> seen;
    // The first column that names a field keeps it and later repeats are cleared. The set also
    // gets the empty string, which does no harm because empty entries are skipped.
    for (QString &f : m) {
        if (!f.isEmpty() && (!ImportRules::field(kind, f) || seen.contains(f)))
            f.clear();
        seen.insert(f);
    }
    return m;
}

void DataImport::rememberMapping(IniFile &ini, ImportKind kind, const QStringList &header, const QStringList &mapping)
{
    // Only the file's own columns are saved, which matches the length check in rememberedMapping.
    ini.writeString(QStringLiteral("ImportMapping"), ImportRules::layoutKey(kind, header),
                    mapping.mid(0, ImportRules::ownColumns(header).size()).join(QLatin1Char(',')));
}

ImportPlan DataImport::plan(const Sheet &sheet, const QStringList &mappingIn)
{
    ImportPlan plan;
    QStringList mapping = mappingIn;
    // The mapping is padded to the header width, so the plan functions can look up any column.
    while (mapping.size() < sheet.header.size())
        mapping << QString();
    for (const ImportField &f : ImportRules::fields(m_kind))
        if (f.required && !mapped(mapping, f.field)) {
            plan.error = missingColumn(f.label);
            return plan;
        }
    try {
        switch (m_kind) {
        case ImportKind::Customers:
            planCustomers(sheet, mapping, plan);
            break;
        case ImportKind::Products:
            planProducts(sheet, mapping, plan);
            break;
        case ImportKind::Suppliers:
            planSuppliers(sheet, mapping, plan);
            break;
        case ImportKind::Balances:
            planBalances(sheet, mapping, plan);
            break;
        }
    } catch (const DbError &e) {
        // A database failure throws away any partly built plan, so rows and error are never both
        // set.
        plan = ImportPlan();
        plan.error = e.message();
    }
    return plan;
}

void DataImport::planCustomers(const Sheet &sheet, const QStringList &mapping, ImportPlan &plan)
{
    ImportQueries q(m_db);
    // Numbers already in the Gomast table, checked against the ones the file gives.
    const QSet<QString> stored = q.keysOf(QStringLiteral("Gomast"), QStringLiteral("Gono"));
    const int gonoCol = int(mapping.indexOf(QStringLiteral("Gono")));
    // New numbers follow the highest number in the data and in the file.
    qint64 next = 0;
    bool numbering = false;
    QString numberingError;
    // The first call works out the starting number. It runs only when a row actually needs a new
    // number, and only rows that passed every check call it, so refused rows never use up a
    // number.
    auto takeNumber = [&]() -> std::optional<QString> {
        if (!numbering) {
            numbering = true;
            try {
                // If the data suggests 1024 but the file holds "2000", the loop below raises next
                // to 2001.
                next = CustomerService::nextNumber(m_db, m_readEnd).toLongLong();
            } catch (const DbError &e) {
                numberingError = oneLine(e.message());
            }
            if (gonoCol >= 0)
                for (const SheetRow &r : sheet.rows) {
                    const QString g = cellOf(r, gonoCol).trimmed();
                    // Only cells of at most 15 digits count, so toLongLong cannot overflow. Every
                    // row of the file counts, even ones later refused.
                    if (allDigits(g) && g.size() <= 15)
                        next = qMax(next, g.toLongLong() + 1);
                }
        }
        // A failure is kept, so every later row that needs a number is refused with the same
        // reason.
        if (!numberingError.isEmpty())
            return std::nullopt;
        // The number is formatted to the m_readEnd width set through setReadEnd. The result must
        // fit the 10-byte Gono column in CP949.
        const QString gono = CustomerService::formatNumber(next, m_readEnd);
        if (Cp949Length(gono) > 10) {
            numberingError = QStringLiteral("새 고객번호 [%1]가 10자리를 넘습니다.").arg(gono);
            return std::nullopt;
        }
        ++next;
        return gono;
    };

    FileKeys keys;
    for (const SheetRow &row : sheet.rows) {
        QStringList reasons;
        QVariantMap v = readRow(ImportKind::Customers, mapping, row, &reasons);
        const QString name = v.value(QStringLiteral("gName")).toString();
        if (name.isEmpty())
            reasons << QStringLiteral("'고객성명'이(가) 비어 있습니다.");
        QString gono = v.value(QStringLiteral("Gono")).toString();
        if (!gono.isEmpty()) {
            if (!CustomerService::isDigitsOnly(gono))
                reasons << QStringLiteral("고객번호 '%1'은(는) 숫자가 아닙니다.").arg(gono);
            else if (const auto clash = keys.clash(QStringLiteral("고객번호"), gono, stored, row.line))
                reasons << *clash;
        }
        checkStored(QStringLiteral("Gomast"), v, &reasons);
        // Rows with any problem are refused before numbering, so the numbers handed out have no
        // gaps caused by refused rows.
        if (!reasons.isEmpty()) {
            refuse(plan, row, reasons);
            continue;
        }
        if (gono.isEmpty()) {
            const auto n = takeNumber();
            if (!n) {
                refuse(plan, row, {QStringLiteral("새 고객번호를 만들 수 없습니다: ") + numberingError});
                continue;
            }
            gono = *n;
            // A handed-out number is recorded like one read from the file, so a later row that
            // gives it is refused as a duplicate.
            keys.seen.insert(gono.toLower(), row.line);
            ++plan.newKeys;
        }
        // Default values come first and the file's values are written over them in the loop below.
        // So the visit count, last visit and the "거부" default for Dmyn only hold where the file
        // gives nothing.
        QVariantMap s = CustomerService::newCustomerValues(gono, name, m_today);
        // Nobody visited on the day of the import.
        s.insert(QStringLiteral("Incount"), 0.0);
        s.insert(QStringLiteral("LastDate"), QVariant());
        s.insert(QStringLiteral("Dmyn"), QStringLiteral("거부"));
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            s.insert(it.key(), it.value());
        // Written last, so a generated number replaces the empty Gono that readRow may have left.
        s.insert(QStringLiteral("Gono"), gono);
        const QString birth = s.value(QStringLiteral("BirthDay")).toString();
        if (!birth.isEmpty()) {
            // A birthday with no calendar given is treated as "양".
            if (s.value(QStringLiteral("BEm")).toString().isEmpty())
                s.insert(QStringLiteral("BEm"), QStringLiteral("양"));
            if (const auto y = CustomerService::thisYearDate(birth, s.value(QStringLiteral("BEm")).toString()))
                s.insert(QStringLiteral("YbirthDay"), *y);
            // The age is only worked out from the birthday when the file did not supply Nai.
            if (!v.contains(QStringLiteral("Nai")))
                if (const auto a = CustomerService::age(birth))
                    s.insert(QStringLiteral("Nai"), *a);
        }
        const QString marry = s.value(QStringLiteral("MarryDay")).toString();
        if (!marry.isEmpty()) {
            if (s.value(QStringLiteral("MEm")).toString().isEmpty())
                s.insert(QStringLiteral("MEm"), QStringLiteral("양"));
            if (const auto y = CustomerService::thisYearDate(marry, s.value(QStringLiteral("MEm")).toString()))
                s.insert(QStringLiteral("YMarryDay"), *y);
        }
        // A customer with no first date gets the import day, written as DateText(m_today).
        if (s.value(QStringLiteral("FirstDate")).toString().isEmpty())
            s.insert(QStringLiteral("FirstDate"), DateText(m_today));
        plan.rows.append({row.line, s});
    }
}

void DataImport::planProducts(const Sheet &sheet, const QStringList &mapping, ImportPlan &plan)
{
    ImportQueries q(m_db);
    const QSet<QString> codes = q.keysOf(QStringLiteral("Sangpum"), QStringLiteral("SangCode"));
    const QSet<QString> barcodes = q.keysOf(QStringLiteral("Sangpum"), QStringLiteral("BarCode"));
    QHash<QString, QString> supplierByCode, supplierByName;
    q.suppliers(&supplierByCode, &supplierByName);
    // Serials run over all products of all suppliers: after the highest in
    // the data and in the file.
    int serial = 0;
    const QString greatest = ProductQueries(m_db).greatestSerial();
    if (allDigits(greatest) && greatest.size() == 5)
        serial = greatest.toInt();
    const int codeCol = int(mapping.indexOf(QStringLiteral("SangCode")));
    if (codeCol >= 0)
        for (const SheetRow &r : sheet.rows) {
            const QString c = cellOf(r, codeCol).trimmed();
            // File codes count only when they are nine characters with five digits at the end, so
            // "001200057" raises serial to at least 57.
            if (c.size() == 9 && allDigits(c.mid(4)))
                serial = qMax(serial, c.mid(4).toInt());
        }

    FileKeys codeKeys, barcodeKeys;
    for (const SheetRow &row : sheet.rows) {
        QStringList reasons;
        QVariantMap v = readRow(ImportKind::Products, mapping, row, &reasons);
        if (v.value(QStringLiteral("SangName")).toString().isEmpty())
            reasons << QStringLiteral("'상품명'이(가) 비어 있습니다.");
        const QString supplierText = v.value(QStringLiteral("ComCode")).toString();
        QString supplier;
        if (supplierText.isEmpty())
            reasons << QStringLiteral("'입고처'가 비어 있습니다.");
        else {
            // The supplier may be given by code or by name, both matched in lower case. The code
            // is tried first, and the row stores the resolved code.
            supplier = supplierByCode.value(supplierText.toLower());
            if (supplier.isEmpty())
                supplier = supplierByName.value(supplierText.toLower());
            if (supplier.isEmpty())
                reasons << QStringLiteral("입고처 '%1'을(를) 찾을 수 없습니다. 입고처를 먼저 등록하세요.").arg(supplierText);
            else
                v.insert(QStringLiteral("ComCode"), supplier);
        }
        QString code = v.value(QStringLiteral("SangCode")).toString();
        if (!code.isEmpty())
            if (const auto clash = codeKeys.clash(QStringLiteral("상품코드"), code, codes, row.line))
                reasons << *clash;
        QString barcode = v.value(QStringLiteral("BarCode")).toString();
        if (!barcode.isEmpty())
            if (const auto clash = barcodeKeys.clash(QStringLiteral("바코드"), barcode, barcodes, row.line))
                reasons << *clash;
        checkStored(QStringLiteral("Sangpum"), v, &reasons);
        // A code is generated only for a row with no other problem. So checkStored never sees a
        // generated code, and refused rows do not use up serials.
        if (reasons.isEmpty() && code.isEmpty()) {
            if (serial >= 99999)
                reasons << QStringLiteral("새 상품코드를 만들 수 없습니다: 상품코드 일련번호가 99999까지 모두 쓰였습니다.");
            else if (supplier.size() != 4)
                reasons << QStringLiteral("새 상품코드를 만들 수 없습니다: 입고처 코드 '%1'이(가) 네 자리가 아닙니다.").arg(supplier);
            else {
                // For example, supplier "0012" with serial 41 gives "001200042". The serial
                // advances only when that code does not clash.
                code = supplier + QStringLiteral("%1").arg(serial + 1, 5, 10, QLatin1Char('0'));
                if (const auto clash = codeKeys.clash(QStringLiteral("상품코드"), code, codes, row.line))
                    reasons << *clash;
                else {
                    ++serial;
                    ++plan.newKeys;
                }
            }
        }
        if (reasons.isEmpty() && barcode.isEmpty()) {
            // The barcode is derived from the final product code. An empty result means no barcode
            // can be made, and the row is refused.
            barcode = ProductCatalog::inHouseBarcode(code);
            if (barcode.isEmpty())
                reasons << QStringLiteral("'바코드'가 비어 있고, 상품코드 '%1'로는 바코드를 만들 수 없습니다.").arg(code);
            else if (const auto clash = barcodeKeys.clash(QStringLiteral("바코드"), barcode, barcodes, row.line))
                reasons << *clash;
        }
        if (!reasons.isEmpty()) {
            refuse(plan, row, reasons);
            continue;
        }
        // Prices, discount and stock start at zero and the print flag at false, unless the file
        // gives them.
        QVariantMap s{{QStringLiteral("InPay"), 0.0},   {QStringLiteral("Danga"), 0.0},
                      {QStringLiteral("DcRate"), 0.0},  {QStringLiteral("Jaego"), 0},
                      {QStringLiteral("SafeJaego"), 0}, {QStringLiteral("Prnstatus"), false}};
        for (auto it = v.cbegin(); it != v.cend(); ++it)
            s.insert(it.key(), it.value());
        s.insert(QStringLiteral("SangCode"), code);
        s.insert(QStringLiteral("BarCode"), barcode);
        plan.rows.append({row.line, s});
    }
}

void DataImport::planSuppliers(const Sheet &sheet, const QStringList &mapping, ImportPlan &plan)
{
    ImportQueries q(m_db);
    const QSet<QString> stored = q.keysOf(QStringLiteral("Company"), QStringLiteral("Code"));
    int last = 0;
    // The highest numeric stored code starts the count. Codes with letters are skipped.
    for (const QString &c : stored)
        if (allDigits(c))
            last = qMax(last, c.toInt());
    // Short numeric codes are zero-padded to four digits, so "12" and "0012" are the same code.
    auto padded = [](const QString &c) { return c.size() < 4 ? c.rightJustified(4, QLatin1Char('0')) : c; };
    const int codeCol = int(mapping.indexOf(QStringLiteral("Code")));
    if (codeCol >= 0)
        for (const SheetRow &r : sheet.rows) {
            const QString c = cellOf(r, codeCol).trimmed();
            // Numeric file codes of up to four digits raise the start as well, so new codes never
            // reuse one the file gives.
            if (allDigits(c) && c.size() <= 4)
                last = qMax(last, c.toInt());
        }
    FileKeys keys;
    for (const SheetRow &row : sheet.rows) {
        QStringList reasons;
        QVariantMap v = readRow(ImportKind::Suppliers, mapping, row, &reasons);
        if (v.value(QStringLiteral("Sangho")).toString().isEmpty())
            reasons << QStringLiteral("'상호'가 비어 있습니다.");
        QString code = v.value(QStringLiteral("Code")).toString();
        if (!code.isEmpty()) {
            if (!allDigits(code) || code.size() > 4)
                reasons << QStringLiteral("코드 '%1'은(는) 네 자리 숫자가 아닙니다.").arg(code);
            else {
                // Padding happens before the duplicate check, so "12" on one row and "0012" on
                // another clash.
                code = padded(code);
                if (const auto clash = keys.clash(QStringLiteral("입고처 코드"), code, stored, row.line))
                    reasons << *clash;
                v.insert(QStringLiteral("Code"), code);
            }
        }
        checkStored(QStringLiteral("Company"), v, &reasons);
        if (reasons.isEmpty() && code.isEmpty()) {
            if (last >= 9999)
                reasons << QStringLiteral("새 입고처 코드를 만들 수 없습니다: 코드가 9999까지 모두 쓰였습니다.");
            else {
                // If the highest code so far is 37, the next new code is "0038".
                code = QStringLiteral("%1").arg(++last, 4, 10, QLatin1Char('0'));
                keys.seen.insert(code, row.line);
                ++plan.newKeys;
            }
        }
        if (!reasons.isEmpty()) {
            refuse(plan, row, reasons);
            continue;
        }
        // The final code, given or generated, is written back so every kept row carries it.
        v.insert(QStringLiteral("Code"), code);
        plan.rows.append({row.line, v});
    }
}

void DataImport::planBalances(const Sheet &sheet, const QStringList &mapping, ImportPlan &plan)
{
    // Customers are looked up by lower-cased number.
    const QHash<QString, qint64> customers = ImportQueries(m_db).customerKeys();
    // Rows without their own date get the date set through setOpeningDate, or today's date when
    // none was set.
    const QString defaultDate = m_openingDate.isEmpty() ? DateText(m_today) : m_openingDate;
    FileKeys keys;
    const QSet<QString> none;
    for (const SheetRow &row : sheet.rows) {
        QStringList reasons;
        QVariantMap v = readRow(ImportKind::Balances, mapping, row, &reasons);
        const QString gono = v.value(QStringLiteral("Gono")).toString();
        // An unmapped or empty amount reads as zero.
        const double unpaid = v.value(QStringLiteral("MiPay")).toDouble();
        const double points = v.value(QStringLiteral("BonusJanPay")).toDouble();
        // A customer without a balance has nothing to carry over.
        if (reasons.isEmpty() && unpaid == 0 && points == 0) {
            ++plan.skipped;
            continue;
        }
        if (gono.isEmpty())
            reasons << QStringLiteral("'고객번호'가 비어 있습니다.");
        else if (!customers.contains(gono.toLower()))
            reasons << QStringLiteral("고객번호 '%1'인 고객이 없습니다. 고객을 먼저 가져오세요.").arg(gono);
        else if (const auto clash = keys.clash(QStringLiteral("고객번호"), gono, none, row.line))
            reasons << *clash;
        if (!reasons.isEmpty()) {
            refuse(plan, row, reasons);
            continue;
        }
        plan.rows.append({row.line,
                          {{QStringLiteral("Gono"), gono},
                           {QStringLiteral("MiPay"), unpaid},
                           {QStringLiteral("BonusJanPay"), points},
                           {QStringLiteral("GDate"), v.value(QStringLiteral("GDate"), defaultDate)}}});
    }
}

ImportResult DataImport::run(const Sheet &sheet, const QStringList &mapping, const Progress &progress)
{
    ImportResult r;
    try {
        // Every write below shares this transaction. A return before commit leaves nothing
        // committed.
        Transaction tx(m_db);
        // Numbers and codes handed out here are this transaction's alone.
        switch (m_kind) {
        case ImportKind::Customers:
            // The lock is taken before planning, so the numbers worked out by plan match what is
            // in the data while the rows are written.
            tx.lockNumbering(QStringLiteral("Gono"));
            break;
        case ImportKind::Products:
            tx.lockNumbering(ProductQueries::codeNumbering());
            break;
        case ImportKind::Suppliers:
            tx.lockNumbering(RegisterQueries::supplierCodeNumbering());
            break;
        case ImportKind::Balances:
            tx.lockNumbering(PayQueries::numbering());
            break;
        }
        // The plan is made again here and not taken from the preview, because the data may have
        // changed since the preview was made.
        const ImportPlan p = plan(sheet, mapping);
        if (!p.ok()) {
            r.message = p.error;
            return r;
        }
        const int total = int(p.rows.size());
        // A plan that refused every row writes nothing and reports this message.
        if (total == 0) {
            r.message = QStringLiteral("가져올 수 있는 행이 없습니다.");
            return r;
        }
        // The first progress call comes before any write, so a cancel there costs nothing.
        if (progress && !progress(0, total)) {
            r.cancelled = true;
            return r;
        }
        if (m_kind == ImportKind::Balances) {
            PostingService posting(m_db, RateSettings());
            for (int i = 0; i < total; ++i) {
                const QVariantMap &v = p.rows[i].values;
                OpeningInput in;
                in.gono = v.value(QStringLiteral("Gono")).toString();
                in.date = v.value(QStringLiteral("GDate")).toString();
                in.unpaid = v.value(QStringLiteral("MiPay")).toDouble();
                in.points = v.value(QStringLiteral("BonusJanPay")).toDouble();
                // Opening balances go through the posting service one customer at a time, not
                // through insertRows.
                const PostingResult pr = posting.postOpening(in);
                if (!pr.ok()) {
                    // A single failed posting abandons the whole import, and the message names the
                    // file row.
                    r.message = QStringLiteral("%1행을 기록하지 못해 아무것도 가져오지 않았습니다.\r\r%2")
                                    .arg(p.rows[i].line)
                                    .arg(pr.message());
                    return r;
                }
                // Progress is reported every 200 rows and on the last row: for 450 rows, at 200,
                // 400 and 450.
                if ((i + 1) % 200 == 0 || i + 1 == total) {
                    if (m_step)
                        m_step(i + 1);
                    if (progress && !progress(i + 1, total)) {
                        r.cancelled = true;
                        return r;
                    }
                }
            }
        } else {
            // Every row with the same fields, so one statement serves all.
            QSet<QString> names;
            for (const ImportRow &row : p.rows)
                for (auto it = row.values.cbegin(); it != row.values.cend(); ++it)
                    names.insert(it.key());
            // Sorted, so the column order is fixed. A row missing a field gets a null QVariant for
            // it through value(f).
            QStringList fields = names.values();
            fields.sort();
            ImportQueries q(m_db);
            const QString table = ImportRules::table(m_kind);
            const int chunk = 1000;
            // Rows go in batches of 1000: 2500 rows make inserts of 1000, 1000 and 500, and the
            // step hook sees 1000, 2000 and 2500.
            for (int start = 0; start < total; start += chunk) {
                QList<QVariantList> rows;
                const int end = qMin(total, start + chunk);
                for (int i = start; i < end; ++i) {
                    QVariantList values;
                    values.reserve(fields.size());
                    for (const QString &f : fields)
                        values << p.rows[i].values.value(f);
                    rows << values;
                }
                q.insertRows(table, fields, rows);
                if (m_step)
                    m_step(end);
                if (progress && !progress(end, total)) {
                    r.cancelled = true;
                    return r;
                }
            }
        }
        tx.commit();
        r.ok = true;
        r.imported = total;
        // The refused count comes from the plan made under the lock, which may differ from the
        // preview's.
        r.refused = int(p.refused.size());
    } catch (const DbError &e) {
        // Any database error clears partial counts, so a failed result reports no rows imported.
        r = ImportResult();
        r.message = QStringLiteral("가져오기를 마치지 못해 아무것도 바꾸지 않았습니다.\r\r") + e.message();
    }
    return r;
}
