#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

IniFile::IniFile(const QString &path)
    : m_path(path)
{
}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

static QString fullKey(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    QSettings s(m_path, QSettings::IniFormat);
    return s.value(fullKey(section, key), def).toString();
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    int v = readString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const QString v = readString(section, key).trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false"))
        return false;
    return def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QSettings s(m_path, QSettings::IniFormat);
    s.setValue(fullKey(section, key), value);
    s.sync();
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::eraseSection(const QString &section)
{
    QSettings s(m_path, QSettings::IniFormat);
    s.remove(section);
    s.sync();
}

IniFile TamvoIni(const QString &programDir)
{
    return IniFile(QDir(programDir).filePath(QStringLiteral("Tamvo.ini")));
}
