/*
 * Holds one database connection, a QueryModel for each table in kTables and four free query
 * models. Construction creates the models, makes closeViews run before the connection closes, then
 * opens everything. OpenTables opens the connection if needed and fills each table model. Pay and
 * Yeyak show only the rows of the current customer, whom setCurrentGono chooses and openDetails
 * reloads. TDm also reads the first Setup and User rows and keeps one memo per day in Scedule,
 * keyed by the date as yyyyMMdd text.
 */
#include "Dm.h"

#include <QRegularExpression>

// ~TDm resets this to null when it points at the object being destroyed.
TDm *Dm = nullptr;

namespace {
struct SharedTable
{
    // A pointer to member lets one loop create, open and close every shared model.
    QueryModel *TDm::*member;
    const char *table;
};

// Opening order of the shared tables.
const SharedTable kTables[] = {
    {&TDm::DbGomast, "Gomast"},     {&TDm::DbPay, "Pay"},           {&TDm::DbSangpum, "Sangpum"},
    {&TDm::DbSetUp, "Setup"},       {&TDm::DbUser, "User"},         {&TDm::DbDamdang, "Damdang"},
    {&TDm::DbAccount, "Account"},   {&TDm::DbGaejung, "GaeJung"},   {&TDm::DbLabel, "DmList"},
    {&TDm::DbSales, "Sales"},       {&TDm::DbSaunpum, "Saunpum"},   {&TDm::DbCompany, "Company"},
    {&TDm::DbSalesTemp, "SalesTmp"}, {&TDm::DbSangInOut, "SangInOut"}, {&TDm::DbSalesCode, "SalesCode"},
    {&TDm::DbScedule, "Scedule"},   {&TDm::DbBarCode, "Barcode"},   {&TDm::DbYeyak, "Yeyak"},
};
} // namespace

TDm::TDm(const DataSource &source, QObject *parent)
    : QObject(parent), m_db(QStringLiteral("Tamvo")), m_source(source), m_dataDir(source.dataDir)
{
    for (const SharedTable &t : kTables) {
        // Each model is parented to this TDm, so Qt deletes them with it.
        QueryModel *m = new QueryModel(m_db, this);
        m->setTable(QString::fromUtf8(t.table));
        this->*(t.member) = m;
    }
    // Registered before OpenTables so that every close of m_db first closes all views. ~TDm clears
    // the hook after CloseTables so that a later close does not call into a destroyed object.
    m_db.setBeforeClose([this] { closeViews(); });
    QrAnalyze = new QueryModel(m_db, this);
    QrTotal = new QueryModel(m_db, this);
    QrSMS = new QueryModel(m_db, this);
    DmQuery = new QueryModel(m_db, this);
    // The result is not checked here: a failure leaves its message in m_openError.
    OpenTables();
}

TDm::~TDm()
{
    CloseTables();
    m_db.setBeforeClose(nullptr);
    if (Dm == this)
        Dm = nullptr;
}

bool TDm::OpenTables()
{
    m_openError.clear();
    try {
        // An open connection is kept; after CloseTables it is reopened from the stored source.
        if (!m_db.isOpen())
            m_db.open(m_source);
        for (const SharedTable &t : kTables) {
            QueryModel *m = this->*(t.member);
            if (m == DbPay || m == DbYeyak)
                continue; // follow the current customer
            const TableDef *def = FindTable(QString::fromUtf8(t.table));
            // An empty index name gives primary-key order.
            const QString sql = QStringLiteral("SELECT * FROM \"%1\" ").arg(def->name) + m_db.dialect().orderByIndex(*def, QString());
            // The server hands over whole results: views of the tables that
            // grow with the years read on first use there.
            static const QStringList growing{QStringLiteral("Gomast"), QStringLiteral("Sangpum"), QStringLiteral("Sales"),
                                             QStringLiteral("Account"), QStringLiteral("SangInOut"), QStringLiteral("Scedule")};
            // Only on a server, and only for the growing tables, is the statement armed instead of
            // run; on SQLite every view is filled at once.
            if (m_db.isServer() && growing.contains(def->name))
                m->arm(sql);
            else
                m->open(sql);
        }
        openDetails();
    } catch (const DbError &e) {
        m_openError = e.message();
        return false;
    }
    emit tablesReopened();
    return true;
}

void TDm::closeViews()
{
    for (const SharedTable &t : kTables)
        (this->*(t.member))->closeQuery();
    for (QueryModel *q : {QrAnalyze, QrTotal, QrSMS, DmQuery})
        q->closeQuery();
}

void TDm::CloseTables()
{
    // m_db.close() runs the hook, so closeViews runs a second time there.
    closeViews();
    m_db.close();
}

void TDm::openDetails()
{
    const Dialect &d = m_db.dialect();
    const TableDef *pay = FindTable(QStringLiteral("Pay"));
    // Gono is compared without regard to letter case. With no current customer the parameter is
    // empty text, so only rows whose Gono is empty match.
    DbPay->open(QStringLiteral("SELECT * FROM \"Pay\" WHERE %1 ").arg(d.ciEquals(QStringLiteral("Gono")))
                    + d.orderByIndex(*pay, QStringLiteral("IGono_Gdate")),
                {m_gono});
    const TableDef *yeyak = FindTable(QStringLiteral("Yeyak"));
    DbYeyak->open(QStringLiteral("SELECT * FROM \"Yeyak\" WHERE %1 ").arg(d.ciEquals(QStringLiteral("Gono")))
                      + d.orderByIndex(*yeyak, QStringLiteral("iGono")),
                  {m_gono});
}

bool TDm::setCurrentGono(const QString &gono)
{
    // The first matching customer by Num. m_gono then takes the stored spelling, so "ab12" becomes
    // "AB12" if that is how it is stored.
    const QList<QSqlRecord> r = m_db.records(
        QStringLiteral("SELECT * FROM \"Gomast\" WHERE %1 ORDER BY \"Num\" LIMIT 1").arg(m_db.dialect().ciEquals(QStringLiteral("Gono"))),
        {gono});
    // An unknown number leaves the current customer and the views as they were.
    if (r.isEmpty())
        return false;
    m_customer = r.first();
    m_gono = m_customer.value(QStringLiteral("Gono")).toString();
    openDetails();
    emit currentCustomerChanged(m_gono);
    return true;
}

void TDm::clearCurrentCustomer()
{
    m_gono.clear();
    m_customer = QSqlRecord();
    openDetails();
    emit currentCustomerChanged(QString());
}

void TDm::refreshCurrentCustomer()
{
    // A customer whose row has gone since it was chosen is cleared.
    if (m_gono.isEmpty() || !setCurrentGono(m_gono))
        clearCurrentCustomer();
}

QSqlRecord TDm::setup()
{
    // Only the first Setup row by No is used; the result is an empty record when the table is
    // empty.
    const QList<QSqlRecord> r = m_db.records(QStringLiteral("SELECT * FROM \"Setup\" ORDER BY \"No\" LIMIT 1"));
    return r.isEmpty() ? QSqlRecord() : r.first();
}

QVariant TDm::setupValue(const QString &field)
{
    return setup().value(field);
}

void TDm::updateSetup(const QVariantMap &values)
{
    // The update targets that same first row by its No.
    const QVariant no = setupValue(QStringLiteral("No"));
    if (no.isNull())
        throw DbError(QStringLiteral("설정 자료가 없습니다."));
    m_db.update(QStringLiteral("Setup"), values, QStringLiteral("\"No\" = ?"), {no});
}

QSqlRecord TDm::user()
{
    const QList<QSqlRecord> r = m_db.records(QStringLiteral("SELECT * FROM \"User\" ORDER BY \"No\" LIMIT 1"));
    return r.isEmpty() ? QSqlRecord() : r.first();
}

QString TDm::dayKey(const QDate &day)
{
    // Eight digits, year then month then day, the text form SDate is matched against.
    return day.toString(QStringLiteral("yyyyMMdd"));
}

bool TDm::HasDayMemo(const QDate &day)
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM \"Scedule\" WHERE \"SDate\" = ?"), {dayKey(day)}).toInt() > 0;
}

bool TDm::ReadDayMemo(QStringList &lines, const QDate &day)
{
    // Only the first row of that day is read. An empty memo still returns true, with an empty
    // list.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT \"Memo\" FROM \"Scedule\" WHERE \"SDate\" = ?"), {dayKey(day)});
    if (!q.next())
        return false;
    const QString text = q.value(0).toString();
    // Splitting accepts both LF and CRLF line ends.
    lines = text.isEmpty() ? QStringList() : text.split(QRegularExpression(QStringLiteral("\r?\n")));
    return true;
}

void TDm::WriteDayMemo(const QStringList &lines, const QDate &day)
{
    const QString key = dayKey(day);
    // Lines are stored joined with CRLF, which ReadDayMemo splits back into the same lines.
    const QString text = lines.join(QStringLiteral("\r\n"));
    // The existence check and the write run in one transaction, so the choice between update and
    // insert holds until the write commits.
    Transaction tx(m_db);
    if (HasDayMemo(day))
        m_db.update(QStringLiteral("Scedule"), {{QStringLiteral("Memo"), text}}, QStringLiteral("\"SDate\" = ?"), {key});
    else
        m_db.insert(QStringLiteral("Scedule"), {{QStringLiteral("SDate"), key}, {QStringLiteral("Memo"), text}});
    tx.commit();
}

void TDm::DeleteDayMemo(const QDate &day)
{
    // Removes every row of that day directly; Scedule is not among the tables DeletionLog keeps.
    m_db.remove(QStringLiteral("Scedule"), QStringLiteral("\"SDate\" = ?"), {dayKey(day)});
}
