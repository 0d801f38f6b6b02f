// The paged customer list against the table read whole in number order.
#include "CustTestUtil.h"
#include "customers/CustomerListModel.h"

#include "data/CreateDB.h"

#include <QTest>
#include <algorithm>

using namespace custtest;

class TstListModel : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }
    void pagesMatchTheWholeOrder();
    void formatsAndCaptions();
    void refreshSeesNewRows();

private:
    std::unique_ptr<TestEnv> m_env;
};

namespace {
struct Entered
{
    QVariant gono; // null: no number
    QString name;  // unique, in entry order
};

// The list order worked out here rather than by the engine: no number
// first, then numbers with Latin letters compared without case, ties in
// entry order.
QList<Entered> listOrder(QList<Entered> rows)
{
    auto folded = [](const QVariant &g) {
        QString t = g.toString();
        for (QChar &c : t)
            if (c.unicode() < 128)
                c = c.toLower();
        return t;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Entered &a, const Entered &b) {
        if (a.gono.isNull() || b.gono.isNull())
            return a.gono.isNull() && !b.gono.isNull();
        return folded(a.gono) < folded(b.gono);
    });
    return rows;
}
} // namespace

void TstListModel::pagesMatchTheWholeOrder()
{
    Database &db = m_env->db();
    QList<Entered> entered;
    {
        // Spans several pages, entered out of order, with letter-case twins,
        // duplicates, an empty number, and a run of one number and a run of
        // customers without a number each longer than a page, so that
        // pages start and end inside them.
        const int page = CustomerListModel::kPageSize;
        QStringList numbers;
        for (int i = 0; i < 3 * page + 17; ++i)
            numbers << QStringLiteral("%1").arg((i * 37) % 1000, 5, 10, QLatin1Char('0'));
        numbers << QStringLiteral("a0001") << QStringLiteral("A0001") << QStringLiteral("00037") << QStringLiteral("b")
                << QStringLiteral("B0") << QStringLiteral("a") << QStringLiteral("");
        for (int i = 0; i < page + 3; ++i)
            numbers.insert(i * 3, i % 2 ? QStringLiteral("S0500") : QStringLiteral("s0500"));
        for (const QString &g : numbers)
            entered << Entered{g, QStringLiteral("%1 #%2").arg(g).arg(entered.size())};
        for (int i = 0; i < page + 5; ++i)
            entered.insert(i * 4 + 1, Entered{QVariant(), QStringLiteral("번호없음 %1").arg(i)});
        // Such numbers come only from a folder written before they were
        // kept unique and required: its key index is absent, the rows as
        // they were stored.
        DropKeyIndexes(db);
        Transaction tx(db);
        for (const Entered &e : entered)
            db.exec(QStringLiteral("INSERT INTO \"Gomast\" (\"Gono\", \"gName\") VALUES (?, ?)"),
                    {e.gono.isNull() ? QVariant() : QVariant(e.gono.toString()), e.name});
        tx.commit();
    }
    const QList<Entered> whole = listOrder(entered);
    auto nameAt = [](const CustomerListModel &m, int row) { return m.valueAt(row, QStringLiteral("gName")).toString(); };
    // Whole pages read in the order the rows are asked for: down the list
    // (each page from the one before by key), up it, and by jumps.
    const int total = int(whole.size());
    QList<QPair<QString, QList<int>>> orders;
    QList<int> down, up, jumps;
    for (int row = 0; row < total; ++row)
        down << row;
    for (int row = total - 1; row >= 0; --row)
        up << row;
    for (int row : {total / 2, 0, total - 1, CustomerListModel::kPageSize + 1, total - CustomerListModel::kPageSize - 2})
        for (int r = row; r < qMin(total, row + CustomerListModel::kPageSize); ++r)
            jumps << r;
    orders << qMakePair(QStringLiteral("down"), down) << qMakePair(QStringLiteral("up"), up)
           << qMakePair(QStringLiteral("jumps"), jumps);
    for (const auto &order : orders) {
        CustomerListModel fresh(db);
        QCOMPARE(fresh.rowCount(), total);
        for (int row : order.second)
            QVERIFY2(nameAt(fresh, row) == whole.at(row).name,
                     qPrintable(QStringLiteral("%1: row %2 is %3, not %4")
                                    .arg(order.first)
                                    .arg(row)
                                    .arg(nameAt(fresh, row), whole.at(row).name)));
    }
    CustomerListModel m(db);
    for (int row = 0; row < 3; ++row)
        QVERIFY(m.valueAt(row, QStringLiteral("Gono")).isNull());
    const int empty = CustomerListModel::kPageSize + 5;
    // The empty number right after them: empty, not missing.
    QVERIFY(!m.valueAt(empty, QStringLiteral("Gono")).isNull());
    QCOMPARE(m.gonoAt(empty), QString());
    QVERIFY(m.valueAt(empty - 1, QStringLiteral("Gono")).isNull());

    // rowOf gives the first row of a number, in any letter case.
    auto firstRow = [&whole](const QString &g) {
        for (int i = 0; i < whole.size(); ++i)
            if (!whole.at(i).gono.isNull() && whole.at(i).gono.toString().compare(g, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    for (const QString &g : {QStringLiteral("00037"), QStringLiteral("a0001"), QStringLiteral("A0001"),
                             QStringLiteral("00999"), QStringLiteral("00000"), QStringLiteral("B"), QStringLiteral(""),
                             QStringLiteral("S0500")})
        QCOMPARE(m.rowOf(g), firstRow(g));
    QCOMPARE(m.rowOf(QStringLiteral("99999")), -1);
    QVERIFY(m.gonoAt(m.rowCount()).isEmpty());

    // A fresh list that jumps to a number reads the rows around it by key;
    // they must be the same rows in the same places.
    const QStringList targets{QStringLiteral(""), QStringLiteral("00000"), QStringLiteral("00037"), QStringLiteral("A0001"),
                              whole.at(CustomerListModel::kPageSize + 10).gono.toString(),
                              whole.at(2 * CustomerListModel::kPageSize - 1).gono.toString(),
                              whole.at(whole.size() / 2).gono.toString(), whole.last().gono.toString()};
    for (const QString &g : targets) {
        CustomerListModel fresh(db);
        const int row = fresh.rowOf(g);
        QCOMPARE(row, firstRow(g));
        const int readBefore = fresh.pagesRead();
        for (int r = qMax(0, row - CustomerListModel::kPageSize); r < qMin(fresh.rowCount(), row + CustomerListModel::kPageSize); ++r)
            QCOMPARE(nameAt(fresh, r), whole.at(r).name);
        QCOMPARE(fresh.pagesRead(), readBefore); // all of it came with the jump
    }
}

void TstListModel::formatsAndCaptions()
{
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("홍길동"),
                                {{"Nai", 1234}, {"Email", "a@b.kr"}, {"gLevel", "VIP"}}));
    CustomerListModel m(m_env->db());
    QStringList headers;
    for (int c = 0; c < m.columnCount(); ++c)
        headers << m.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"고객번호", "고객성명", "등급", "금년생일", "금년기념", "성별", "나이", "Email"}));
    QCOMPARE(m.data(m.index(0, 6)).toString(), QStringLiteral("1,234"));
    QCOMPARE(m.data(m.index(0, 6), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(m.data(m.index(0, 7)).toString(), QStringLiteral("a@b.kr"));
    // Ages count from 1: without a birthday the age is blank, not 0.
    m_env->addCustomer(customer(QStringLiteral("00002"), QStringLiteral("생일없음"), {{"Nai", 0}}));
    m.refresh();
    QCOMPARE(m.data(m.index(1, 6)).toString(), QString());
}

void TstListModel::refreshSeesNewRows()
{
    m_env->addCustomer(customer(QStringLiteral("00002"), QStringLiteral("둘")));
    CustomerListModel m(m_env->db());
    QCOMPARE(m.gonoAt(0), QStringLiteral("00002"));
    m_env->addCustomer(customer(QStringLiteral("00001"), QStringLiteral("하나")));
    QCOMPARE(m.rowCount(), 1); // until refreshed
    m.refresh();
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.gonoAt(0), QStringLiteral("00001"));
    QCOMPARE(m.gonoAt(1), QStringLiteral("00002"));
}

QTEST_MAIN(TstListModel)
#include "tst_listmodel.moc"
