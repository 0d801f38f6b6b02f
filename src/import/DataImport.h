#pragma once
#include "ImportRules.h"
#include "SheetReader.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class Database;
class IniFile;

// One import of customers, products, suppliers or opening balances from a
// sheet: first the plan (every row as it will be stored, or the Korean
// reason it cannot be), then the import itself in one transaction, so a
// failure, a cancel or a killed program leaves the data exactly as it was.
// Rows that cannot be taken are left out and reported; they can be saved,
// fixed and imported again.
struct ImportRow
{
    int line = 0;       // row of the file
    QVariantMap values; // as stored
};

struct RefusedRow
{
    int line = 0;
    QStringList cells; // the file's cells, as read
    QString reason;    // Korean, every problem of the row
};

struct ImportPlan
{
    QList<ImportRow> rows;
    QList<RefusedRow> refused;
    QString error;   // Korean, when nothing can be imported at all
    int newKeys = 0; // rows given a new number or code
    int skipped = 0; // balances of nothing, left out without a word
    bool ok() const { return error.isEmpty(); }
};

struct ImportResult
{
    bool ok = false;
    bool cancelled = false;
    int imported = 0;
    int refused = 0;
    QString message; // Korean, when not ok and not cancelled
};

class DataImport
{
public:
    DataImport(Database &db, ImportKind kind) : m_db(db), m_kind(kind) {}

    ImportKind kind() const { return m_kind; }
    void setToday(const QDate &d) { m_today = d; }
    // Width of new customer numbers (Setup.ReadEnd).
    void setReadEnd(int n) { m_readEnd = n; }
    // Opening balances: the date of the rows without their own.
    void setOpeningDate(const QString &date) { m_openingDate = date; }

    // mapping: for each column of the sheet the field it goes to, or empty.
    ImportPlan plan(const Sheet &sheet, const QStringList &mapping);

    // Called every few hundred rows; false cancels (nothing is kept).
    using Progress = std::function<bool(int done, int total)>;
    // Plans again under the numbering locks, then writes every row that can
    // be taken, all in one transaction.
    ImportResult run(const Sheet &sheet, const QStringList &mapping, const Progress &progress = {});

    // Called with the rows written so far, after each batch (tests stop an
    // import half-way here).
    void setStepHook(std::function<void(int written)> hook) { m_step = std::move(hook); }

    // The fields a stored row shows, in order, for the preview.
    static QStringList previewFields(ImportKind kind);
    static QString previewLabel(ImportKind kind, const QString &field);

    // The mapping chosen last time for this kind and header row (in
    // Tamvo.ini, [ImportMapping]); the automatic one when none was kept.
    static QStringList rememberedMapping(const IniFile &ini, ImportKind kind, const QStringList &header);
    static void rememberMapping(IniFile &ini, ImportKind kind, const QStringList &header, const QStringList &mapping);

private:
    void planCustomers(const Sheet &sheet, const QStringList &mapping, ImportPlan &plan);
    void planProducts(const Sheet &sheet, const QStringList &mapping, ImportPlan &plan);
    void planSuppliers(const Sheet &sheet, const QStringList &mapping, ImportPlan &plan);
    void planBalances(const Sheet &sheet, const QStringList &mapping, ImportPlan &plan);

    Database &m_db;
    ImportKind m_kind;
    QDate m_today = QDate::currentDate();
    int m_readEnd = 5;
    QString m_openingDate;
    std::function<void(int)> m_step;
};
