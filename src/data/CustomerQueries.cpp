/*
 * Builds and runs the statements on the Gomast customer table: a paged list ordered by the
 * case-folded number with Num breaking ties, reads before and after a known row, number and name
 * checks, renumbering, a contains search and a batched yearly write of dates and ages. Field names
 * from callers pass through selectList, which admits only fields the table definition has, and
 * rows copies each result into a Row of the requested width. YearlyDatesWriter takes each row
 * through write and then needs finish to send the partial last batch.
 */
#include "CustomerQueries.h"
#include "common/Cp949.h"
#include "Database.h"
#include "QueryModel.h"
#include "TableDefs.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kGono = QStringLiteral("Gono");

const TableDef &gomast()
{
    // Looked up once on first use and dereferenced without a check, so the table definitions must
    // contain Gomast.
    static const TableDef *t = FindTable(QStringLiteral("Gomast"));
    return *t;
}
} // namespace

QString CustomerQueries::selectList(const QStringList &fields) const
{
    // Only fields of the table reach the statement.
    QStringList cols;
    for (const QString &f : fields) {
        const FieldDef *def = gomast().field(f);
        if (!def)
            throw DbError(QStringLiteral("'%1' 자료에 '%2' 항목이 없습니다.").arg(gomast().fileName, f));
        // The quoted name is the definition's own spelling, not the caller's text.
        cols << QLatin1Char('"') + def->name + QLatin1Char('"');
    }
    return cols.join(QStringLiteral(", "));
}

// Values are read by position, so `columns` must equal the select list's width; every caller
// passes fields.size().
QList<CustomerQueries::Row> CustomerQueries::rows(const QString &sql, const QVariantList &params, int columns)
{
    QList<Row> out;
    QSqlQuery q = m_db.exec(sql, params);
    while (q.next()) {
        Row r(columns);
        for (int i = 0; i < columns; ++i)
            r[i] = q.value(i);
        out.append(r);
    }
    return out;
}

// --- the customer list ---

// The list order is the number index's order with the entry order breaking
// ties, so a page is cut from the index and only its own rows are read.
namespace {
QString listOrder(const Dialect &d, bool descending)
{
    // Descending also reverses the Num tie-break, so reading from the end gives exactly the
    // reverse of the forward order.
    return d.orderTerm(d.ci(kGono), descending) + (descending ? QStringLiteral(", \"Num\" DESC") : QStringLiteral(", \"Num\""));
}
} // namespace

int CustomerQueries::customerCount()
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"Gomast\"")).toInt();
}

QList<CustomerQueries::Row> CustomerQueries::listPage(const QStringList &fields, int offset, int limit, bool fromEnd)
{
    // The rows skipped are counted on the number index alone; only the
    // page's own rows are read from the table (PostgreSQL would otherwise
    // read every skipped row too).
    const QString order = listOrder(m_db.dialect(), fromEnd);
    // fromEnd flips both orders, so the offset counts from the last row: offset 0, limit 50,
    // fromEnd gives the last 50 rows, highest number first.
    return rows(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE \"Num\" IN "
                               "(SELECT \"Num\" FROM \"Gomast\" ORDER BY %2 LIMIT ? OFFSET ?) ORDER BY %2")
                    .arg(selectList(fields), order),
                {limit, offset}, int(fields.size()));
}

// The rows after (gono, num) in list order: first the remaining rows with the same number by Num,
// then rows with greater numbers; with limit 50 and 10 same-number rows left, 40 more come from
// the second read.
QList<CustomerQueries::Row> CustomerQueries::listAfterRow(const QStringList &fields, const QVariant &gono, qint64 num,
                                                          int limit)
{
    const Dialect &d = m_db.dialect();
    const QString cols = selectList(fields);
    const int n = int(fields.size());
    QList<Row> out;
    // A null number sorts before every number here, so after a null row come the later null rows
    // and then the numbered rows from the start of the list.
    if (gono.isNull()) {
        out = rows(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE %2 IS NULL AND \"Num\" > ? ORDER BY \"Num\" LIMIT ?")
                       .arg(cols, d.ci(kGono)),
                   {num, limit}, n);
        if (out.size() < limit)
            out += rows(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE %2 IS NOT NULL ORDER BY %3 LIMIT ?")
                            .arg(cols, d.ci(kGono), listOrder(d, false)),
                        {limit - int(out.size())}, n);
        return out;
    }
    out = rows(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE %2 AND \"Num\" > ? ORDER BY \"Num\" LIMIT ?")
                   .arg(cols, d.ciEquals(kGono)),
               {gono.toString(), num, limit}, n);
    if (out.size() < limit)
        out += rows(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE %2 > %3 ORDER BY %4 LIMIT ?")
                        .arg(cols, d.ci(kGono), d.ciParam(), listOrder(d, false)),
                    {gono.toString(), limit - int(out.size())}, n);
    return out;
}

// The rows before (gono, num) in reverse list order: same-number rows with smaller Num, highest
// first, then listBeforeNumber fills the rest.
QList<CustomerQueries::Row> CustomerQueries::listBeforeRow(const QStringList &fields, const QVariant &gono, qint64 num,
                                                           int limit)
{
    const Dialect &d = m_db.dialect();
    const QString cols = selectList(fields);
    const int n = int(fields.size());
    // Nothing precedes the null-numbered rows, so a null row is preceded only by null rows with a
    // smaller Num.
    if (gono.isNull())
        return rows(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE %2 IS NULL AND \"Num\" < ? ORDER BY \"Num\" DESC LIMIT ?")
                        .arg(cols, d.ci(kGono)),
                    {num, limit}, n);
    QList<Row> out = rows(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE %2 AND \"Num\" < ? ORDER BY \"Num\" DESC LIMIT ?")
                              .arg(cols, d.ciEquals(kGono)),
                          {gono.toString(), num, limit}, n);
    if (out.size() < limit)
        out += listBeforeNumber(fields, gono.toString(), limit - int(out.size()));
    return out;
}

// Smaller numbers in descending list order, then the null-numbered rows, highest Num first, since
// they come before all numbers.
QList<CustomerQueries::Row> CustomerQueries::listBeforeNumber(const QStringList &fields, const QString &gono, int limit)
{
    const Dialect &d = m_db.dialect();
    const QString cols = selectList(fields);
    QList<Row> out = rows(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE %2 < %3 ORDER BY %4 LIMIT ?")
                              .arg(cols, d.ci(kGono), d.ciParam(), listOrder(d, true)),
                          {gono, limit}, int(fields.size()));
    if (out.size() < limit)
        out += rows(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE %2 IS NULL ORDER BY \"Num\" DESC LIMIT ?")
                        .arg(cols, d.ci(kGono)),
                    {limit - int(out.size())}, int(fields.size()));
    return out;
}

QList<CustomerQueries::Row> CustomerQueries::listFromNumber(const QStringList &fields, const QString &gono, int limit)
{
    const Dialect &d = m_db.dialect();
    // Used with countBefore to place the list at a typed number: this gives the rows, that gives
    // their position.
    return rows(QStringLiteral("SELECT %1 FROM \"Gomast\" WHERE %2 >= %3 ORDER BY %4 LIMIT ?")
                    .arg(selectList(fields), d.ci(kGono), d.ciParam(), listOrder(d, false)),
                {gono, limit}, int(fields.size()));
}

// The rows without a number are counted on the number index too.
int CustomerQueries::countBefore(const QString &gono)
{
    const Dialect &d = m_db.dialect();
    // Null numbers count as before any number, so countBefore plus countFrom of the same number
    // covers every row.
    return m_db
        .scalar(QStringLiteral("SELECT (SELECT count(*) FROM \"Gomast\" WHERE %1 IS NULL) + "
                               "(SELECT count(*) FROM \"Gomast\" WHERE %1 < %2)")
                    .arg(d.ci(kGono), d.ciParam()),
                {gono})
        .toInt();
}

int CustomerQueries::countFrom(const QString &gono)
{
    const Dialect &d = m_db.dialect();
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"Gomast\" WHERE %1 >= %2").arg(d.ci(kGono), d.ciParam()), {gono})
        .toInt();
}

// --- numbers and names ---

bool CustomerQueries::numberExists(const QString &gono)
{
    // scalar gives an invalid QVariant when no row comes back, so validity alone means a match.
    return m_db
        .scalar(QStringLiteral("SELECT 1 FROM \"Gomast\" WHERE %1 LIMIT 1").arg(m_db.dialect().ciEquals(kGono)), {gono})
        .isValid();
}

bool CustomerQueries::nameExists(const QString &name)
{
    return m_db
        .scalar(QStringLiteral("SELECT 1 FROM \"Gomast\" WHERE %1 LIMIT 1").arg(m_db.dialect().ciEquals(QStringLiteral("gName"))),
                {name})
        .isValid();
}

std::optional<QString> CustomerQueries::lastNumber()
{
    // The last row in list order, so among equal numbers the one with the highest Num; nullopt
    // only on an empty table, and a null number reads back as an empty string.
    const QList<QSqlRecord> last = m_db.records(
        QStringLiteral("SELECT \"Gono\" FROM \"Gomast\" ORDER BY %1 LIMIT 1").arg(listOrder(m_db.dialect(), true)));
    if (last.isEmpty())
        return std::nullopt;
    return last.first().value(0).toString();
}

void CustomerQueries::renumber(qint64 key, const QString &from, const QString &to)
{
    const QVariantMap v{{kGono, to}};
    // Pay, Sales and Yeyak rows are matched on the old number with letter case ignored, while the
    // Gomast row is chosen by Num alone; no transaction is opened here.
    const QString where = m_db.dialect().ciEquals(kGono);
    for (const char *table : {"Pay", "Sales", "Yeyak"})
        m_db.update(QString::fromLatin1(table), v, where, {from});
    m_db.update(QStringLiteral("Gomast"), v, QStringLiteral("\"Num\" = ?"), {key});
}

// --- consultations ---

bool CustomerQueries::removeConsultation(qint64 num)
{
    // True when at least one Yeyak row with that Num was removed.
    return m_db.remove(QStringLiteral("Yeyak"), QStringLiteral("\"Num\" = ?"), {num}) > 0;
}

// --- search ---

void CustomerQueries::openContaining(QueryModel &result, const QString &field, const QString &text)
{
    static const QStringList searchable{QStringLiteral("Tel1"), QStringLiteral("HandPhone"), QStringLiteral("gName")};
    QString column;
    // The field is matched in any letter case, but the listed spelling is what reaches the
    // statement.
    for (const QString &f : searchable)
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            column = f;
    if (column.isEmpty())
        throw DbError(QStringLiteral("'%1' 항목으로는 고객을 찾을 수 없습니다.").arg(field));
    // A text longer than the field holds is in no row; sent as a pattern
    // it would only meet the engine's limit on pattern length.
    const FieldDef *f = FindTable(QStringLiteral("Gomast"))->field(column);
    // Both the character count and the Cp949 length must fit the field's size; otherwise the
    // condition "= ? AND 1 = 0" matches nothing, so the grid opens empty with the same columns.
    const bool fits = text.size() <= f->size && Cp949Length(text) <= f->size;
    result.open(QStringLiteral("SELECT \"Gono\", \"gName\", \"Tel1\", \"HandPhone\", \"Tel2\" FROM \"Gomast\" "
                               "WHERE %1 ORDER BY \"Num\"")
                    .arg(fits ? m_db.dialect().ciLike(column) : QStringLiteral("\"%1\" = ? AND 1 = 0").arg(column)),
                {fits ? Dialect::containsPattern(text) : QString()});
}

// --- the yearly roll-over ---

std::vector<CustomerQueries::EnteredDates> CustomerQueries::enteredDates()
{
    std::vector<EnteredDates> out;
    // Every customer's Num and four date fields, in Num order, read into memory at once.
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT \"Num\", \"BirthDay\", \"BEm\", \"MarryDay\", \"MEm\" FROM \"Gomast\" ORDER BY \"Num\""));
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString()});
    return out;
}

// The same two statements for every customer, prepared once: preparing one
// per row costs more than the rule itself.
// The roll-over writes every customer: one statement per batch of rows, so
// a server is not asked once per customer.
struct CustomerQueries::YearlyDatesWriter::Statements
{
    // A full statement binds 500 rows × 4 values = 2000 parameters.
    static constexpr int kBatch = 500;
    Database &db;
    QVariantList pending; // four values a row: Num, YbirthDay, YMarryDay, Nai (null: keep)
    QSqlQuery full;       // prepared for kBatch rows

    // Each VALUES tuple casts its parameters so both engines know the types; the UPDATE joins
    // Gomast to v on Num, and COALESCE keeps the stored Nai when the fourth value is null. sql(2)
    // has two tuples and 8 placeholders.
    static QString sql(int rows)
    {
        QStringList values;
        values.reserve(rows);
        for (int i = 0; i < rows; ++i)
            values << QStringLiteral("(CAST(? AS BIGINT), CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS INTEGER))");
        // A named list of values both engines read (SQLite takes no column
        // names on a VALUES alias).
        return QStringLiteral("WITH v(num, yb, ym, nai) AS (VALUES ") + values.join(QLatin1Char(','))
            + QStringLiteral(") UPDATE \"Gomast\" SET \"YbirthDay\" = v.yb, \"YMarryDay\" = v.ym, "
                             "\"Nai\" = COALESCE(v.nai, \"Gomast\".\"Nai\") FROM v WHERE \"Gomast\".\"Num\" = v.num");
    }

    // Binds in the order write appended the values, then empties pending so the next batch starts
    // at index 0; on failure it throws with the engine's text when there is one, leaving pending
    // as it was.
    void run(QSqlQuery &q)
    {
        for (int i = 0; i < pending.size(); ++i)
            q.bindValue(i, pending.at(i));
        if (!q.exec()) {
            const QSqlError e = q.lastError();
            throw DbError(QStringLiteral("자료 처리 중 오류가 발생했습니다.\r\r%1").arg(e.databaseText().isEmpty() ? e.text() : e.databaseText()));
        }
        pending.clear();
    }
};

CustomerQueries::YearlyDatesWriter::YearlyDatesWriter(Database &db)
    : m_st(new Statements{db, {}, db.prepared(Statements::sql(Statements::kBatch))})
{
    m_st->pending.reserve(4 * Statements::kBatch);
}

CustomerQueries::YearlyDatesWriter::~YearlyDatesWriter() = default;

bool CustomerQueries::YearlyDatesWriter::write(qint64 num, const QString &yBirthDay, const QString &yMarryDay,
                                               std::optional<int> nai)
{
    QVariantMap values{{QStringLiteral("YbirthDay"), yBirthDay}, {QStringLiteral("YMarryDay"), yMarryDay}};
    if (nai)
        values.insert(QStringLiteral("Nai"), *nai);
    // The values returned by checkValues against the Gomast definition are the ones queued and
    // bound.
    values = Database::checkValues(gomast(), values);
    m_st->pending << num << values.value(QStringLiteral("YbirthDay")) << values.value(QStringLiteral("YMarryDay"))
                  << (nai ? values.value(QStringLiteral("Nai")) : QVariant(QMetaType::fromType<int>()));
    // True only on the call that completes a batch, such as the 500th or 1000th row.
    if (m_st->pending.size() < 4 * Statements::kBatch)
        return false;
    m_st->run(m_st->full);
    return true;
}

void CustomerQueries::YearlyDatesWriter::finish()
{
    if (m_st->pending.isEmpty())
        return;
    // The partial batch gets a statement sized pending.size() / 4 rows: 1234 rows leave 234
    // pending, so a 234-row statement; nothing is sent when the count was a multiple of 500.
    QSqlQuery last = m_st->db.prepared(Statements::sql(int(m_st->pending.size() / 4)));
    m_st->run(last);
}
