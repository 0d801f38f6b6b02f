#include "PortNames.h"
#include "IniFile.h"

#include <QRegularExpression>

namespace {
const int kMaxPort = 9; // Setup.Port holds four characters
}

int PortNames::number(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^COM([1-9])$"));
    const auto m = re.match(name.trimmed().toUpper());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString PortNames::device(const QString &name, const IniFile &ini)
{
    const int n = number(name);
    if (n == 0)
        return QString();
    const QString key = QStringLiteral("COM%1").arg(n);
    const QString over = ini.readString(Section, key).trimmed();
    if (!over.isEmpty())
        return over;
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

QStringList PortNames::offered(const QStringList &existingDevices, const IniFile &ini, const QString &configured)
{
    QStringList r;
    for (int n = 1; n <= kMaxPort; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        if (existingDevices.contains(device(name, ini)) || name == configured.trimmed().toUpper())
            r << name;
    }
    r << QStringLiteral("NONE");
    return r;
}
