#pragma once
#include <QString>

// Texts of the gateway's call-level and service result codes.
QString CallResultText(int code);
QString ServiceResultText(int code);
