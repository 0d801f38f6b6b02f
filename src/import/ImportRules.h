#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// What an import can bring in and how each value of a file is read: the
// fields of each kind with the names a column header may give them, and
// the readers that turn a cell into the value stored or a Korean reason
// why it cannot be.

enum class ImportKind { Customers, Products, Suppliers, Balances };

struct ImportField
{
    enum class Type {
        Text,        // stored as it is, within its size
        Memo,        // long text
        Phone,       // any Korean telephone number, normalised
        Mobile,      // a Korean mobile number, normalised
        Date,        // a solar date
        Anniversary, // a date read with its 양/음 column
        Calendar,    // 양 or 음
        Sex,         // 남 or 여
        Level,       // VIP, 골드 or 실버
        Consent,     // 허용 or 거부
        MailTo,      // 자택 or 직장
        Email,
        Money,       // whole won, 0 or more
        SignedMoney, // whole won, may be below 0 (a credit)
        Rate,        // 0 to 100
        Count,       // a whole number, 0 or more
        Flag,        // yes or no
        Key,         // the row's number or code; empty: a new one
        Supplier,    // a supplier code or business name
        Customer     // an existing customer number
    };
    QString field;   // the stored field (or a name of the import's own)
    QString label;   // shown beside the file's column
    Type type = Type::Text;
    QStringList aliases; // header names that mean this field
    bool required = false;
};

class ImportRules
{
public:
    static QString kindName(ImportKind kind); // "고객", "상품", "입고처", "미수금/적립금 이월"
    static QString table(ImportKind kind);    // Gomast, Sangpum, Company; Pay for balances
    static const QList<ImportField> &fields(ImportKind kind);
    static const ImportField *field(ImportKind kind, const QString &name);

    // For each column of the header, the field it names (or empty): by the
    // field's label, its stored name or one of its aliases, blanks, case
    // and punctuation ignored. A field goes to its first column only.
    static QStringList autoMapping(ImportKind kind, const QStringList &header);
    // A key for a header row, so a mapping chosen once comes back for the
    // next file of the same layout (a saved file of refused rows included).
    static QString layoutKey(ImportKind kind, const QStringList &header);
    // The two columns a saved file of refused rows has after the file's own.
    static QString refusedReasonCaption() { return QStringLiteral("받지 않는 까닭"); }
    static QString refusedLineCaption() { return QStringLiteral("원래 행"); }
    // The header without those two columns.
    static QStringList ownColumns(const QStringList &header);

    // A telephone number as 010-1234-5678, 02-123-4567, 031-123-4567,
    // 1588-1234 or 0505-123-4567; nothing when it is not a Korean number.
    // mobileOnly: only 010, 011, 016, 017, 018 and 019. A number a
    // spreadsheet kept as a number (1012345678) gets its leading 0 back.
    static std::optional<QString> normalizePhone(const QString &text, bool mobileOnly = false);

    // A date in the forms a shop's files hold: 2026-12-17, 2026.12.17,
    // 2026/12/17, 20261217, 2026년 12월 17일, or an Excel serial day, as
    // YYYY-MM-DD. lunar: no day past the 30th either.
    enum class DateStatus { Ok, NotADate, NoSuchDay };
    static DateStatus parseDate(const QString &text, bool lunar, QString *out);

    // The value of one cell for a field; empty cells give an invalid
    // QVariant. A Korean reason when the cell cannot be taken.
    static std::optional<QString> readCell(const ImportField &f, const QString &cell, QVariant *out, bool lunar = false);
};
