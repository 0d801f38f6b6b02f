#pragma once
#include <QString>

// Every section and key of Tamvo.ini, with the screen that owns it.
namespace IniKeys {
inline const QString VerInfo = QStringLiteral("VerInfo"); // start-up writes Ver = "1"
inline const QString Ver = QStringLiteral("Ver");
inline const QString Smtp = QStringLiteral("SMTP");       // e-mail sender, keys "0" to "3", Port, Security, CaFile (SmtpSettings)
inline const QString GatewayId = QStringLiteral("id");    // message gateway account, key "0"
inline const QString SenderTel = QStringLiteral("stel");  // message sender's telephone, key "0"
inline const QString OtherTel = QStringLiteral("ttel");   // message screen's further telephone, key "0"
inline const QString MiniPrn = QStringLiteral("MiniPrn"); // receipt after a sale (bool, default false), key "0"
inline const QString ReceiptPaper = QStringLiteral("Paper"); // in MiniPrn: "A4" prints receipts on A4, else the 80 mm roll
inline const QString Sales = QStringLiteral("Sales");     // first field of sale entry (default 1), key "0"
inline const QString GoFind = QStringLiteral("GoFind");   // last customer search condition (default 0), key "0"
inline const QString Backup = QStringLiteral("Backup");   // backup archives (settings screen), key "Keep":
inline const QString BackupKeep = QStringLiteral("Keep"); // how many of the newest archives stay
inline constexpr int BackupKeepDefault = 30;
inline const QString GridLayout = QStringLiteral("GridLayout"); // column order and widths of a list, key: the list
inline const QString Ports = QStringLiteral("Ports");     // card device ports: key "COMn", value a device path
inline const QString ZipcodeImport = QStringLiteral("ZipcodeImport"); // Num range the last register download took:
inline const QString ImportFirst = QStringLiteral("First");               // rows outside it were entered by hand
inline const QString ImportLast = QStringLiteral("Last");
inline const QString CardSa = QStringLiteral("CardSa");   // the shop's own card issuers, key "0", names split by ","
inline const QString Key0 = QStringLiteral("0");
} // namespace IniKeys
