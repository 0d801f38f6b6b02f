// The paged customer list against the table read whole in number order.
#include "CustTestUtil.h"
#include "customers/CustomerListModel.h"

#include <QTest>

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

void TstListModel::pagesMatchTheWholeOrder()
{
    Database &db = m_env->db();
    QStringList numbers;
    {
        Transaction tx(db);
        // Spans several pages, entered out of order, with letter-case twins,
        // duplicates and a customer without a number.
        for (int i = 0; i < 3 * CustomerListModel::kPageSize + 17; ++i)
            numbers << QStringLiteral("%1").arg((i * 37) % 1000, 5, 10, QLatin1Char('0'));
        numbers << QStringLiteral("a0001") << QStringLiteral("A0001") << QStringLiteral("00037");
        for (const QString &g : numbers)
            db.insert(QStringLiteral("Gomast"), {{"Gono", g}, {"gName", g}});
        db.insert(QStringLiteral("Gomast"), {{"gName", QStringLiteral("번호없음")}});
        tx.commit();
    }
    QStringList whole;
    for (const QSqlRecord &r : db.records(QStringLiteral("SELECT \"Gono\" FROM \"Gomast\" ORDER BY \"Gono\" COLLATE NOCASE, \"Num\"")))
        whole << r.value(0).toString();
    CustomerListModel m(db);
    QCOMPARE(m.rowCount(), int(whole.size()));
    // Read backwards so pages come in out of order and some are evicted.
    for (int row = m.rowCount() - 1; row >= 0; --row)
        QCOMPARE(m.gonoAt(row), whole.at(row));
    QCOMPARE(m.gonoAt(0), QString()); // no number sorts first
    // rowOf gives the first row of a number, in any letter case.
    for (const QString &g : {QStringLiteral("00037"), QStringLiteral("a0001"), QStringLiteral("00999"), QStringLiteral("00000")}) {
        const int row = m.rowOf(g);
        QCOMPARE(row, int(whole.indexOf(g)));
    }
    QCOMPARE(m.rowOf(QStringLiteral("A0001")), m.rowOf(QStringLiteral("a0001")));
    QCOMPARE(m.rowOf(QStringLiteral("99999")), -1);
    QVERIFY(m.gonoAt(m.rowCount()).isEmpty());

    // A fresh list that jumps to a number reads the rows around it by key;
    // they must be the same rows in the same places.
    const QStringList targets{QStringLiteral("00000"), QStringLiteral("00037"), QStringLiteral("a0001"),
                              whole.at(CustomerListModel::kPageSize), whole.at(2 * CustomerListModel::kPageSize - 1),
                              whole.at(whole.size() / 2), whole.last()};
    auto firstRow = [&whole](const QString &g) {
        for (int i = 0; i < whole.size(); ++i)
            if (whole.at(i).compare(g, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    for (const QString &g : targets) {
        CustomerListModel fresh(db);
        const int row = fresh.rowOf(g);
        QCOMPARE(row, firstRow(g));
        const int readBefore = fresh.pagesRead();
        for (int r = qMax(0, row - CustomerListModel::kPageSize); r < qMin(fresh.rowCount(), row + CustomerListModel::kPageSize); ++r)
            QCOMPARE(fresh.gonoAt(r), whole.at(r));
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
