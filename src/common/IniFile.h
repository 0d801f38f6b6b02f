#pragma once
#include <QString>
#include <QVariant>

// Tamvo.ini and SaleInfo.ini beside the program: sections and keys as the
// screens name them. Each call opens the file fresh, so other writers show.
class IniFile
{
public:
    explicit IniFile(const QString &path);
    QString path() const { return m_path; }
    bool exists() const;
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void eraseSection(const QString &section);

private:
    QString m_path;
};

// The program's own settings file: Tamvo.ini in the program's folder.
IniFile TamvoIni(const QString &programDir);
