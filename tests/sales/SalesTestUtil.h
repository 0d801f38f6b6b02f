/*
 * Helpers for the sales tests. They put product and supplier rows straight into the test
 * environment's database, and read back row counts, single rows and recorded prompt texts. Every
 * function is stateless. The database ones all go through env.db(); clickTool works on a widget
 * tree and shownTexts on a ScriptedPrompt's recorded list.
 */
#pragma once
#include <cmath>
#include "data/Dm.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QDialog>
#include <QSqlRecord>
#include <QToolBar>
#include <QToolButton>

// Small fixtures for the sales tests: rows put straight into the tables, and
// the few reads the checks need.
namespace salestest {

// Inserts one Sangpum row and returns what insert gives back. Without a supplier, ComCode is the
// code's first four characters. InPay is danga times 0.7 rounded to whole won, so 10000 gives 7000
// and 1500 gives 1050. Every product starts with Jaego 10, SafeJaego 3 and DcRate 0.
inline qint64 addProduct(TestEnv &env, const QString &code, const QString &barcode, const QString &name,
                         double danga = 0, const QString &supplier = QString())
{
    return env.db().insert(QStringLiteral("Sangpum"),
                           {{QStringLiteral("ComCode"), supplier.isEmpty() ? code.left(4) : supplier},
                            {QStringLiteral("SangCode"), code},
                            {QStringLiteral("BarCode"), barcode},
                            {QStringLiteral("SangName"), name},
                            {QStringLiteral("InPay"), std::round(danga * 0.7)}, // whole won
                            {QStringLiteral("Danga"), danga},
                            {QStringLiteral("DcRate"), 0},
                            {QStringLiteral("Jaego"), 10},
                            {QStringLiteral("SafeJaego"), 3},
                            {QStringLiteral("Prnstatus"), false}});
}

inline qint64 addSupplier(TestEnv &env, const QString &code, const QString &name)
{
    return env.db().insert(QStringLiteral("Company"), {{QStringLiteral("Code"), code}, {QStringLiteral("Sangho"), name}});
}

inline int count(TestEnv &env, const QString &table)
{
    // The table name is pasted into the quoted identifier, not bound, so callers pass literal
    // table names only.
    return env.db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
}

inline QSqlRecord row(TestEnv &env, const QString &table, const QString &where, const QVariantList &params)
{
    // The where text is pasted into the SQL, and params bind its ? marks in order. Of several
    // matches only the first returned is kept; no match gives an empty QSqlRecord.
    const QList<QSqlRecord> r =
        env.db().records(QStringLiteral("SELECT * FROM \"%1\" WHERE %2").arg(table, where), params);
    return r.isEmpty() ? QSqlRecord() : r.first();
}

// The first row in entry order (an empty record for an empty table).
inline QSqlRecord firstRow(TestEnv &env, const QString &table)
{
    // On an empty table min() yields NULL, so the comparison matches nothing and row() returns its
    // empty record.
    return row(env, table, QStringLiteral("\"Num\" = (SELECT min(\"Num\") FROM \"%1\")").arg(table), {});
}

// The toolbar button of a list window by its caption.
inline void clickTool(QWidget *window, const QString &text)
{
    // findChildren searches nested toolbars too. The first action whose text matches exactly is
    // triggered; a miss only warns, so the test carries on.
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        for (QAction *a : bar->actions())
            if (a->text() == text) {
                a->trigger();
                return;
            }
    qWarning("no toolbar button %s", qPrintable(text));
}

inline QList<QString> shownTexts(const ScriptedPrompt *p, const QString &kind)
{
    QList<QString> r;
    // Keeps the recorded order, so a test can compare the sequence of messages of one kind.
    for (const ScriptedPrompt::Shown &s : p->shown)
        if (s.kind == kind)
            r << s.text;
    return r;
}

} // namespace salestest
