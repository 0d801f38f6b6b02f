#include "DataRules.h"
#include "Database.h"

namespace {

constexpr int kShownRows = 20;

QString q(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// alias."column" compared without letter case, so an index on the key serves.
QString ciOf(const Database &db, const QString &alias, const QString &column)
{
    if (db.isServer())
        return QStringLiteral("lower(%1.%2)").arg(alias, q(column));
    return QStringLiteral("%1.%2 COLLATE NOCASE").arg(alias, q(column));
}

QStringList rowNumbers(Database &db, const QString &sql, const QVariantList &params)
{
    QStringList rows;
    for (const QSqlRecord &r : db.records(sql, params))
        rows << QStringLiteral("번호 %1").arg(r.value(0).toLongLong());
    return rows;
}

} // namespace

QList<RuleBreak> KeyBreaks(Database &db)
{
    QList<RuleBreak> out;
    const Dialect &d = db.dialect();
    for (const TableDef &t : AllTables()) {
        for (const IndexDef *i : UniqueKeys(t)) {
            for (const IndexField &k : i->fields) {
                const FieldDef *f = t.field(k.field);
                // The transaction number has no caption of its own.
                const QString caption = f->name == QLatin1String("SalesCode") ? QStringLiteral("거래번호") : Database::fieldLabel(*f);
                const QString key = IsCaselessField(f->name) ? d.ci(f->name) : q(f->name);
                const QString same = IsCaselessField(f->name) ? d.ciEquals(f->name) : q(f->name) + QStringLiteral(" = ?");
                const QList<QSqlRecord> dups = db.records(
                    QStringLiteral("SELECT min(%1), count(*) FROM %2 WHERE %1 <> '' GROUP BY %3 HAVING count(*) > 1 ORDER BY 1")
                        .arg(q(f->name), q(t.name), key));
                for (const QSqlRecord &r : dups) {
                    RuleBreak b;
                    b.table = t.fileName;
                    b.what = QStringLiteral("%1 '%2'이(가) 여러 줄에 있습니다").arg(caption, r.value(0).toString());
                    b.count = r.value(1).toLongLong();
                    b.rows = rowNumbers(db,
                                        QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1 LIMIT %4")
                                            .arg(q(t.primaryKey), q(t.name), same)
                                            .arg(kShownRows),
                                        {r.value(0)});
                    out << b;
                }
                if (!i->required)
                    continue;
                const QString empty = QStringLiteral("%1 IS NULL OR trim(%1) = ''").arg(q(f->name));
                const qint64 n = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(q(t.name), empty)).toLongLong();
                if (n == 0)
                    continue;
                RuleBreak b;
                b.table = t.fileName;
                b.what = QStringLiteral("%1이(가) 비어 있습니다").arg(caption);
                b.count = n;
                b.rows = rowNumbers(db,
                                    QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1 LIMIT %4")
                                        .arg(q(t.primaryKey), q(t.name), empty)
                                        .arg(kShownRows),
                                    {});
                out << b;
            }
        }
    }
    return out;
}

QList<RuleBreak> FractionBreaks(Database &db)
{
    QList<RuleBreak> out;
    for (const TableDef &t : AllTables()) {
        // One pass over the table to learn whether any field needs a look:
        // start-up runs this over years of sales.
        QStringList anyFraction;
        for (const FieldDef &f : t.fields)
            if (IsWholeWonField(t.name, f.name))
                anyFraction << QStringLiteral("%1 <> round(%1)").arg(q(f.name));
        if (anyFraction.isEmpty()
            || !db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(q(t.name), anyFraction.join(QStringLiteral(" OR "))))
                    .isValid())
            continue;
        for (const FieldDef &f : t.fields) {
            if (!IsWholeWonField(t.name, f.name))
                continue;
            const QString where = QStringLiteral("%1 <> round(%1)").arg(q(f.name));
            const qint64 n = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(q(t.name), where)).toLongLong();
            if (n == 0)
                continue;
            RuleBreak b;
            b.table = t.fileName;
            b.what = QStringLiteral("%1에 1원 미만의 금액이 있습니다").arg(Database::fieldLabel(f));
            b.count = n;
            for (const QSqlRecord &r :
                 db.records(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %1 LIMIT %5")
                                .arg(q(t.primaryKey), q(f.name), q(t.name), where)
                                .arg(kShownRows)))
                b.rows << QStringLiteral("번호 %1 (%2)").arg(r.value(0).toLongLong()).arg(r.value(1).toDouble(), 0, 'f', 2);
            out << b;
        }
    }
    return out;
}

QList<RuleBreak> ReferenceBreaks(Database &db)
{
    QList<RuleBreak> out;
    const struct
    {
        const char *table;
        const char *what;
        QString sql;
    } checks[] = {
        {"Sales.DB", "거래 자료(Pay)에 없는 거래번호의 판매 내역입니다",
         QStringLiteral("FROM \"Sales\" s WHERE NOT EXISTS (SELECT 1 FROM \"Pay\" p WHERE p.\"SalesCode\" = s.\"SalesCode\")")},
        {"Pay.DB", "판매 내역이 하나도 없는 판매·반품 거래입니다",
         QStringLiteral("FROM \"Pay\" s WHERE s.\"Gjong\" IN ('판매', '반품') AND NOT EXISTS "
                        "(SELECT 1 FROM \"Sales\" p WHERE p.\"SalesCode\" = s.\"SalesCode\")")},
        {"Pay.DB", "고객 자료에 없는 고객번호의 거래입니다",
         QStringLiteral("FROM \"Pay\" s WHERE s.\"Gono\" <> '' AND NOT EXISTS (SELECT 1 FROM \"Gomast\" g WHERE %1 = %2)")
             .arg(ciOf(db, QStringLiteral("g"), QStringLiteral("Gono")), ciOf(db, QStringLiteral("s"), QStringLiteral("Gono")))},
        {"Sales.DB", "고객 자료에 없는 고객번호의 판매 내역입니다",
         QStringLiteral("FROM \"Sales\" s WHERE s.\"Gono\" <> '' AND NOT EXISTS (SELECT 1 FROM \"Gomast\" g WHERE %1 = %2)")
             .arg(ciOf(db, QStringLiteral("g"), QStringLiteral("Gono")), ciOf(db, QStringLiteral("s"), QStringLiteral("Gono")))},
    };
    for (const auto &c : checks) {
        const qint64 n = db.scalar(QStringLiteral("SELECT count(*) ") + c.sql).toLongLong();
        if (n == 0)
            continue;
        RuleBreak b;
        b.table = QString::fromUtf8(c.table);
        b.what = QString::fromUtf8(c.what);
        b.count = n;
        for (const QSqlRecord &r :
             db.records(QStringLiteral("SELECT s.\"Num\", s.\"SalesCode\", s.\"Gono\" ") + c.sql
                        + QStringLiteral(" ORDER BY s.\"Num\" LIMIT %1").arg(kShownRows)))
            b.rows << QStringLiteral("번호 %1 (거래번호 %2, 고객번호 %3)")
                          .arg(r.value(0).toLongLong())
                          .arg(r.value(1).toString(), r.value(2).toString());
        out << b;
    }
    return out;
}

QString DescribeBreaks(const QList<RuleBreak> &breaks)
{
    QStringList lines;
    for (const RuleBreak &b : breaks) {
        QString rows = b.rows.join(QStringLiteral(", "));
        if (b.count > b.rows.size())
            rows += QStringLiteral(" 외 %1줄").arg(b.count - b.rows.size());
        lines << QStringLiteral("- %1: %2 (%3)").arg(b.table, b.what, rows);
    }
    return lines.join(QLatin1Char('\r'));
}

QString StoredDataReport(Database &db)
{
    const QList<RuleBreak> keys = KeyBreaks(db);
    const QList<RuleBreak> fractions = FractionBreaks(db);
    if (keys.isEmpty() && fractions.isEmpty())
        return QString();
    QString text = QStringLiteral("저장된 자료 가운데 규칙에 맞지 않는 줄이 있습니다. 자료는 바꾸지 않았습니다.\r"
                                  "관리자가 해당 화면에서 고쳐 주세요.");
    if (!keys.isEmpty())
        text += QStringLiteral("\r\r[번호·코드가 겹치거나 비어 있음: 고치기 전까지 이 번호로 찾으면 어느 줄인지 정해지지 않습니다]\r")
                + DescribeBreaks(keys);
    if (!fractions.isEmpty())
        text += QStringLiteral("\r\r[1원 미만의 금액: 금액은 원 단위로만 씁니다]\r") + DescribeBreaks(fractions);
    return text;
}
