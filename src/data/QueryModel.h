#pragma once
#include <QSqlQueryModel>
#include <QVariantList>

class Database;
struct TableDef;

// A read-only result for grids. With a table given, columns take that table's
// captions and display formats; without one, every number shows as
// "###,##0;-###,##0" (the query slots). Rows are fetched as the grid scrolls.
class QueryModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    explicit QueryModel(Database &db, QObject *parent = nullptr);

    void setTable(const QString &table); // empty: query-slot formatting
    // Runs the statement with bound parameters. Throws DbError.
    void open(const QString &sql, const QVariantList &params = {});
    // Checks the statement (prepares it) but reads nothing until ensureOpen():
    // on a server a whole-table view would otherwise carry every row across
    // at once. Throws DbError.
    void arm(const QString &sql, const QVariantList &params = {});
    void ensureOpen();  // runs an armed statement; nothing when already read
    bool isArmed() const { return m_armed; }
    void reopen();   // same statement again (after a write); an armed view stays armed
    void closeQuery();
    bool isActive() const { return m_active; }
    QString sqlText() const { return m_sql; }

    QVariant data(const QModelIndex &item, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    QVariant value(int row, const QString &field) const; // raw value
    int columnOf(const QString &field) const;           // any letter case, -1 when absent
    void fetchAllRows();

private:
    Database &m_db;
    const TableDef *m_table = nullptr;
    QString m_sql;
    QVariantList m_params;
    bool m_active = false;
    bool m_armed = false;
};
