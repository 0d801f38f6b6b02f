#pragma once
#include <QString>
#include <QStringList>

class IniFile;

// Setup.Port names a serial port the way the shop knows it ("COM1" ...
// "COM9"). COMn is /dev/ttyS(n-1) unless Tamvo.ini's [Ports] section names
// another device for it (COM3=/dev/ttyUSB0), so a USB adapter can be used.
namespace PortNames {
inline const QString Section = QStringLiteral("Ports");
// The port number of "COMn" (1-9); 0 for "NONE" or anything else.
int number(const QString &name);
// The device of a port name; empty when the name is no port.
QString device(const QString &name, const IniFile &ini);
// The names to offer: every COM name whose device exists (as given by the
// serial layer), the configured one, then "NONE".
QStringList offered(const QStringList &existingDevices, const IniFile &ini, const QString &configured);
} // namespace PortNames
