#pragma once
#include "GatewaySettings.h"

#include <QUrl>

// The operator's web pages, opened in the system browser over HTTPS.
enum class OperatorPage { Register, Member, Result, Charge };

// The address of a page, every field URL-encoded. The account pages need
// the user ID: *error says so (in Korean) and the address is empty.
QUrl OperatorPageUrl(const GatewaySettings &settings, OperatorPage page, const QString &userId,
                     QString *error = nullptr);
