#include "MessagingSettings.h"
#include "IniFile.h"
#include "IniKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
QString g_keysFile;
const QString kSection = QStringLiteral("Message");
const QString kProvider = QStringLiteral("Provider");
const QString kOptOut = QStringLiteral("OptOut");

struct Keys
{
    QString serviceId, accessKey, secretKey;
};

// A plain "name=value" file: read and written whole.
Keys readKeys()
{
    Keys k;
    QFile f(MessagingSettings::keysFile());
    if (!f.open(QIODevice::ReadOnly))
        return k;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray name = line.left(eq).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (name == "SensServiceId")
            k.serviceId = value;
        else if (name == "SensAccessKey")
            k.accessKey = value;
        else if (name == "SensSecretKey")
            k.secretKey = value;
    }
    return k;
}

bool writeKeys(const Keys &k, QString *error)
{
    const QString path = MessagingSettings::keysFile();
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QFile::setPermissions(info.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString tmp = path + QStringLiteral(".new");
    QFile::remove(tmp);
    QFile f(tmp);
    // Created readable by the owner only: the keys are never readable by others, not even for a moment.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        if (error)
            *error = QStringLiteral("문자 서비스 인증키 파일을 만들 수 없습니다.\r%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QByteArray data = "SensServiceId=" + k.serviceId.toUtf8() + "\nSensAccessKey=" + k.accessKey.toUtf8() +
                            "\nSensSecretKey=" + k.secretKey.toUtf8() + "\n";
    const bool ok = f.write(data) == data.size() && f.flush();
    f.close();
    if (!ok || (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        if (error)
            *error = QStringLiteral("문자 서비스 인증키 파일에 기록하지 못했습니다.\r%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}
} // namespace

QString MessagingSettings::keysFile()
{
    if (!g_keysFile.isEmpty())
        return g_keysFile;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Tamvo/message-keys"));
}

void MessagingSettings::setKeysFile(const QString &path)
{
    g_keysFile = path;
}

QString MessagingSettings::providerKey(Provider p)
{
    return p == Provider::Sens ? QStringLiteral("sens") : QStringLiteral("xroshot");
}

MessagingSettings MessagingSettings::load(const QString &programDir)
{
    MessagingSettings s;
    IniFile ini = TamvoIni(programDir);
    s.provider = ini.readString(kSection, kProvider) == QLatin1String("sens") ? Provider::Sens : Provider::Xroshot;
    s.optOut = ini.readString(kSection, kOptOut);
    s.senderNumber = ini.readString(IniKeys::SenderTel, IniKeys::Key0);
    const Keys k = readKeys();
    s.sensServiceId = k.serviceId;
    s.sensAccessKey = k.accessKey;
    s.sensSecretKey = k.secretKey;
    return s;
}

bool MessagingSettings::save(const QString &programDir, QString *error) const
{
    const Keys before = readKeys();
    if (before.serviceId != sensServiceId || before.accessKey != sensAccessKey || before.secretKey != sensSecretKey) {
        if (!writeKeys({sensServiceId, sensAccessKey, sensSecretKey}, error))
            return false;
    }
    IniFile ini = TamvoIni(programDir);
    ini.writeString(kSection, kProvider, providerKey(provider));
    ini.writeString(kSection, kOptOut, optOut);
    ini.writeString(IniKeys::SenderTel, IniKeys::Key0, senderNumber);
    if (ini.readString(kSection, kOptOut) != optOut) {
        if (error)
            *error = QStringLiteral("설정 파일에 기록하지 못했습니다.\r\r%1").arg(QDir::toNativeSeparators(ini.path()));
        return false;
    }
    return true;
}
