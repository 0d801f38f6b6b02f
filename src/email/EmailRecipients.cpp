#include "EmailRecipients.h"
#include "common/TextUtil.h"
#include "data/QueryModel.h"

QList<EmailRecipient> ReadEmailRecipients(QueryModel &list, const std::function<void(int, int)> &progress)
{
    QList<EmailRecipient> out;
    if (!list.isActive() || list.columnOf(QStringLiteral("email")) < 0)
        return out;
    list.fetchAllRows();
    const int total = list.rowCount();
    const bool hasName = list.columnOf(QStringLiteral("gname")) >= 0;
    const bool hasGono = list.columnOf(QStringLiteral("gono")) >= 0;
    for (int row = 0; row < total; ++row) {
        const QString address = list.value(row, QStringLiteral("email")).toString().trimmed();
        if (IsValidEmail(address)) {
            QString name = hasName ? list.value(row, QStringLiteral("gname")).toString().trimmed() : QString();
            out.append({name.isEmpty() ? QStringLiteral("없음") : name, address,
                        hasGono ? list.value(row, QStringLiteral("gono")).toString().trimmed() : QString()});
        }
        if (progress)
            progress(row + 1, total);
    }
    return out;
}
