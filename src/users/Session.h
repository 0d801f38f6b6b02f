#pragma once
#include <QString>

// The program-wide login state.
struct Session
{
    static bool LoggedIn;
    static QString CurrentUser;  // login name as typed
    static QString CurrentLevel; // stored Level of that user
};

// User levels, compared as whole case-sensitive texts.
inline const QString kLevelMaster = QStringLiteral("마스터");
inline const QString kLevelRestricted = QStringLiteral("사용제한");
inline const QString kLevelNone = QStringLiteral("사용불가");
