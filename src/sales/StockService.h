#pragma once
#include "core/Outcome.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Database;

// One line of a stock movement as the entry dialog holds it.
struct StockLine
{
    QString sangCode, barcode, sangName;
    double inPay = 0; // purchase price per unit
    double su = 0;    // quantity: a whole number, 1 or more
};

struct StockInput
{
    enum class Kind { Purchase, Return }; // "매입", "반품" (to the supplier)
    Kind kind = Kind::Purchase;
    QString comCode; // supplier code, required
    QString date;    // "YYYY-MM-DD"
    QList<StockLine> lines;
};

// Stock received from and returned to suppliers, its correction and its
// deletion, each in one database transaction: the SangInOut rows and the
// products' stock land together or not at all. A purchase raises Jaego by
// Su, a return to the supplier lowers it; a line whose product is not in
// the catalogue is written without moving stock. Bad input is refused in
// Korean before anything is written.
//
// A correction or deletion works from the row as stored, read under the
// movements' numbering lock, so repeating one (a double click, a second
// counter) never changes stock twice.
class StockService
{
public:
    explicit StockService(Database &db) : m_db(db) {}

    static QString kindText(StockInput::Kind kind);

    // Every line of the input, or none.
    Outcome apply(const StockInput &in);
    // New price and quantity of movement Num; stock moves by the difference.
    Outcome correct(qint64 num, double danga, double su);
    // Takes the movement's effect on stock back and deletes it. A user of
    // level "사용제한" may not.
    Outcome remove(qint64 num, const QString &userLevel);

    // Why a quantity or a price cannot be stored; nothing when it can.
    static std::optional<QString> quantityProblem(double su, const QString &label);
    static std::optional<QString> priceProblem(double price, const QString &label);

    // Called after each write ("lock", "row 1", "stock 1", ..., "commit").
    // For tests that stop a movement half-way: a DbError thrown here fails
    // it like a storage error.
    void setStepHook(std::function<void(const QString &)> hook) { m_step = std::move(hook); }

private:
    void step(const QString &name) const;

    Database &m_db;
    std::function<void(const QString &)> m_step;
};
