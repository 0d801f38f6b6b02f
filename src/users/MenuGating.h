#pragma once
#include <QString>
#include <QStringList>

// Which main-menu items each user level may use. Items not in the table
// ("사용자 변경", "종료", backups, help, downloads) are always enabled.
namespace MenuGating {
bool isEnabled(const QString &menuItem, const QString &level);
QStringList gatedItems();
}
