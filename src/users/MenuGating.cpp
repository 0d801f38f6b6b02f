#include "MenuGating.h"
#include "Session.h"

#include <QHash>

namespace {
struct Rule
{
    bool master;
    bool restricted;
};

const QHash<QString, Rule> &rules()
{
    static const QHash<QString, Rule> r = {
        {QStringLiteral("menuImport"), {true, false}},    {QStringLiteral("menuSales"), {true, true}},
        {QStringLiteral("menuAccount"), {true, false}},   {QStringLiteral("menuSchecdule"), {true, true}},
        {QStringLiteral("menuCompany"), {true, false}},   {QStringLiteral("menuSangpum"), {true, true}},
        {QStringLiteral("menuSaunpum"), {true, true}},    {QStringLiteral("menuDamdang"), {true, true}},
        {QStringLiteral("menuZipcode"), {true, true}},    {QStringLiteral("menuUser"), {true, true}},
        {QStringLiteral("menuSetup"), {true, false}},     {QStringLiteral("menuRestore"), {true, false}},
        {QStringLiteral("menuReport1"), {true, false}},   {QStringLiteral("menuReport2"), {true, false}},
        {QStringLiteral("menuAbout"), {true, true}},      {QStringLiteral("menuUpdate"), {true, true}},
        {QStringLiteral("menuDeleteLog"), {true, false}}, {QStringLiteral("menuDataImport"), {true, false}},
    };
    return r;
}
} // namespace

bool MenuGating::isEnabled(const QString &item, const QString &level)
{
    const auto it = rules().find(item);
    if (it == rules().end())
        return true;
    if (level == kLevelMaster)
        return it->master;
    if (level == kLevelRestricted)
        return it->restricted;
    return false;
}

QStringList MenuGating::gatedItems()
{
    return rules().keys();
}
