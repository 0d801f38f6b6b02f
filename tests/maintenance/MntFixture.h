#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class Database;

namespace mnt {

// Every row of every known table, in row order, as one text: two databases
// hold the same data when their dumps are equal.
QString dumpTables(Database &db);
QString dumpTables(const QString &sqliteFile);
QString dumpTable(Database &db, const QString &table);

// Relative path -> SHA-256 of every file under dir, folders included as
// "path/". Equal maps mean the folder is unchanged byte for byte.
QMap<QString, QByteArray> folderState(const QString &dir);

// Names and contents of an archive's entries; empty map and ok=false when
// libzip cannot read it completely.
QMap<QString, QByteArray> readZip(const QString &path, bool *ok = nullptr);
// True when libzip opens the archive with its consistency checks.
bool opensAsZip(const QString &path);

struct ZipItem
{
    QString name;
    QByteArray data;
    bool folder = false; // a folder entry ("name/")
    // When set, the name stored as these bytes without the UTF-8 flag, as
    // an archiver on Korean Windows writes it.
    QByteArray rawName = {};
};
// Writes an archive exactly as given, names unchecked (hostile archives).
void writeZip(const QString &path, const QList<ZipItem> &items);

// A few customers, transactions and settings so a dump means something.
// Customers numbered from firstNumber (5 digits; by default after the
// highest number there), payRows sales among them.
void fillSample(Database &db, int customers, int payRows, const QString &tag = QString(), int firstNumber = 0);

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &data);

// Sets a file's modification time (to stand for when an archive was made).
void setFileTime(const QString &path, const QDateTime &when);

// A value of the settings row inside an archive's database ("" when the
// archive or the field cannot be read).
QString archivedSetup(const QString &zipPath, const QString &field);

// Points HOME and XDG_DATA_HOME into a private folder, so a test can see
// that nothing of the program reaches the user's home (no desktop trash).
void privateHome(const QString &dir);

} // namespace mnt

class QWidget;
namespace mnt {
// With TAMVO_SHOTS set to a folder, saves the widget as <name>.png there
// (to look at the screens by eye); does nothing otherwise.
void shot(QWidget *w, const QString &name);
} // namespace mnt
