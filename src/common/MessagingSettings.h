#pragma once
#include <QString>

// The text provider the shop chose in 기초설정, the sender number, the
// free opt-out line of advertisements (Tamvo.ini, section "Message", and
// "stel" for the sender number), and the provider's account keys. The keys
// are typed once and kept apart from every other setting, in a file of the
// user's configuration folder that only the shop's account may read (mode
// 0600; never Install.ini, never the database, never a log). Tamvo.ini
// section "Message": keys "Provider" ("xroshot" or "sens") and "OptOut".
struct MessagingSettings
{
    enum class Provider { Xroshot, Sens };
    Provider provider = Provider::Xroshot;
    QString senderNumber;
    QString optOut; // "무료수신거부 080-…"
    QString sensServiceId;
    QString sensAccessKey;
    QString sensSecretKey;

    static MessagingSettings load(const QString &programDir);
    // Writes everything; the keys file only when a key changed. False with
    // *error (Korean) when a file cannot be written; nothing half-written.
    bool save(const QString &programDir, QString *error = nullptr) const;

    static QString providerKey(Provider p);
    // The keys file; tests point it elsewhere.
    static QString keysFile();
    static void setKeysFile(const QString &path);
};
