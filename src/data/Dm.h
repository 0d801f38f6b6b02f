#pragma once
#include "Database.h"
#include "QueryModel.h"

#include <QDate>
#include <QObject>
#include <QSqlRecord>
#include <QStringList>

// The data module: the one connection, the shared tables (read views that
// fetch as grids scroll), the current customer with its transactions and
// consultations, the four query slots and the day memos. Writes go through
// db() (checked, bound, durable); call refresh() on a view after writing.
class TDm : public QObject
{
    Q_OBJECT
public:
    // Opens the database of dataDir. A table that cannot be opened is
    // reported through onOpenError (the engine's message) and start-up goes on.
    explicit TDm(const DataSource &source, QObject *parent = nullptr);
    ~TDm() override;

    Database &db() { return m_db; }
    QString dataDir() const { return m_dataDir; }
    const DataSource &source() const { return m_source; }

    bool OpenTables();  // connects if needed; false when a table failed
    void CloseTables(); // closes every view and the connection (restore)
    bool isOpen() const { return m_db.isOpen(); }
    QString lastOpenError() const { return m_openError; }

    // The shared tables, in opening order.
    QueryModel *DbGomast = nullptr;
    QueryModel *DbPay = nullptr;    // the current customer's, newest date first
    QueryModel *DbSangpum = nullptr;
    QueryModel *DbSetUp = nullptr;
    QueryModel *DbUser = nullptr;
    QueryModel *DbDamdang = nullptr;
    QueryModel *DbAccount = nullptr;
    QueryModel *DbGaejung = nullptr;
    QueryModel *DbLabel = nullptr;
    QueryModel *DbSales = nullptr;
    QueryModel *DbSaunpum = nullptr;
    QueryModel *DbCompany = nullptr;
    QueryModel *DbSalesTemp = nullptr;
    QueryModel *DbSangInOut = nullptr;
    QueryModel *DbSalesCode = nullptr;
    QueryModel *DbScedule = nullptr;
    QueryModel *DbBarCode = nullptr;
    QueryModel *DbYeyak = nullptr;  // the current customer's, in the order added

    // Query slots: set the statement, bind, open; numbers show "###,##0;-###,##0".
    QueryModel *QrAnalyze = nullptr;
    QueryModel *QrTotal = nullptr;
    QueryModel *QrSMS = nullptr;
    QueryModel *DmQuery = nullptr;

    // Current customer (Gomast row by Gono). Empty when none.
    QString currentGono() const { return m_gono; }
    QSqlRecord currentCustomer() const { return m_customer; }
    // Makes the customer with this number current; false when there is none.
    bool setCurrentGono(const QString &gono);
    void clearCurrentCustomer();
    // Re-reads the current customer and its details after a posting.
    void refreshCurrentCustomer();

    // The one settings row, read fresh.
    QSqlRecord setup();
    QVariant setupValue(const QString &field);
    void updateSetup(const QVariantMap &values); // throws DbError
    // The one business-details row (empty record when none yet).
    QSqlRecord user();

    // One memo per day, keyed yyyymmdd.
    bool HasDayMemo(const QDate &day);
    bool ReadDayMemo(QStringList &lines, const QDate &day);
    void WriteDayMemo(const QStringList &lines, const QDate &day);
    void DeleteDayMemo(const QDate &day);
    static QString dayKey(const QDate &day);

signals:
    void currentCustomerChanged(const QString &gono);
    void tablesReopened();

private:
    QueryModel *tableView(QueryModel *&slot, const QString &table);
    void openDetails();
    void closeViews();

    Database m_db;
    DataSource m_source;
    QString m_dataDir;
    QString m_gono;
    QSqlRecord m_customer;
    QString m_openError;
};

// The program's one data module (null before start-up creates it).
extern TDm *Dm;
