#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class Database;
class RowEditor;

// Rules of the customer record: numbers, defaults, renumbering and the
// computed yearly dates. No screen code here.
class CustomerService
{
public:
    // Width of generated customer numbers from the setting Setup.ReadEnd
    // (5 when unset or not a number).
    static int readEnd(const QVariant &setting);

    // The number zero-padded to readEnd digits, using the first readEnd
    // characters of a run of maxZeros zeros; readEnd outside 1..maxZeros
    // means no padding.
    static QString formatNumber(qint64 n, int readEnd, int maxZeros = 15);

    // Last customer number (in number order) plus one, or 1 for an empty
    // table. Throws DbError with a Korean message when the last number is
    // not a whole number or the new one does not fit the number field.
    static QString nextNumber(Database &db, int readEnd);

    // A new record: the number, the name, and the defaults of a new customer.
    static QVariantMap newCustomerValues(const QString &gono, const QString &name, const QDate &today);

    // Writes the customer row (insert or update). When the row is new and
    // its number was handed out by nextNumber, the transaction that inserts
    // it holds the customer numbering, and if another counter has stored
    // that number meanwhile the next one is taken instead, so two counters
    // never keep one number. Afterwards `row` carries the number stored.
    // Throws DbError; then nothing is written and `row` is as it was.
    static void post(Database &db, RowEditor &row, bool numberHandedOut, int readEnd);

    // Exact name match, letter case ignored.
    static bool nameExists(Database &db, const QString &name);
    static bool numberExists(Database &db, const QString &gono);

    // NotDigits: a customer number is digits only (numbering reads on from
    // the highest, and a letter in it would stop every new registration).
    enum class Renumber { Done, Exists, Empty, NotDigits };
    static bool isDigitsOnly(const QString &gono);
    // A number for a customer not yet stored: the same checks, nothing written.
    static Renumber checkNewNumber(Database &db, const QString &newGono);
    // Gives the customer row `key` the number newGono and carries it into
    // Pay, Sales and Yeyak, all in one transaction. Nothing changes when the
    // number is taken or empty; a storage error throws DbError and rolls back.
    static Renumber renumber(Database &db, qint64 key, const QString &oldGono, const QString &newGono);

    // This year's solar date of a "YYYY-MM-DD" date kept in the calendar
    // kind "양" or "음". Nothing when the date is blank or not a date, the
    // kind is neither, or the lunar conversion fails.
    static std::optional<QString> thisYearDate(const QString &dateText, const QString &kind);
    // Korean count age in the current year; nothing when the date is invalid.
    static std::optional<int> age(const QString &birthText);
    // An age as typed on the customer screen (empty, or 0 to 150); the
    // Korean refusal otherwise.
    static std::optional<QString> ageProblem(const QVariant &typed);
};
