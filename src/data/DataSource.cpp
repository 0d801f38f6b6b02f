#include "DataSource.h"

#include <QDir>

QString DataSource::sqliteFile() const
{
    return QDir(dataDir).filePath(QStringLiteral("Tamvo.sqlite"));
}

QString DataSource::describe() const
{
    if (!isServer())
        return QDir::toNativeSeparators(dataDir);
    return QStringLiteral("%1:%2 / %3").arg(host.isEmpty() ? QStringLiteral("localhost") : host).arg(port).arg(database);
}
