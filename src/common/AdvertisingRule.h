#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// The law on advertising messages, in one place (정보통신망 이용촉진 및
// 정보보호 등에 관한 법률, "정보통신망법", as in force on 2026-12-17):
//
// - 제50조제1항: an advertisement goes only to those who agreed beforehand,
//   except to a customer who bought from the shop and whose contact the shop
//   took in that sale, for the same kind of goods, within the period of
//   시행령 제61조제1항: six months from the end of the sale.
// - 제50조제2항: never to one who refused, whatever else holds.
// - 제50조제3항: between 21:00 and 08:00 only with a separate night consent;
//   the shop keeps none on file, so no advertising text goes then. 시행령
//   제61조제2항 exempts e-mail from this hour rule.
// - 제50조제4항 and 시행령 제62조 (별표 6): an advertisement says so at its
//   start ("(광고)"), names the sender and its contact, and ends with a free
//   way to refuse; an e-mail says "(광고)" at the start of its subject and
//   carries the sender, contact and free opt-out in its body.
//
// Information (a reservation reminder, an unpaid-balance notice) is not
// advertising and goes as it is.
class AdvertisingRule
{
public:
    enum class Purpose { Advertising, Information };
    enum class Channel { Text, Email };
    // Why a customer may or may not receive an advertisement.
    enum class Consent { Agreed, RecentBuyer, Refused, NoConsent };

    struct Shop
    {
        QString name;    // 상호
        QString contact; // the shop's telephone
        QString optOut;  // a free opt-out line, "무료수신거부 080-…"
    };

    static inline const QString kPrefix = QStringLiteral("(광고)");
    static constexpr int kRecentMonths = 6; // 시행령 제61조제1항

    // The customer's "발송" consent ("허용", "거부" or blank) and the day of
    // their last purchase (invalid when none), on the given day.
    static Consent consentOf(const QString &dmyn, const QDate &lastPurchase, const QDate &today);
    static bool mayReceive(Consent c) { return c == Consent::Agreed || c == Consent::RecentBuyer; }

    // What is missing from the shop's details for an advertisement, in
    // Korean with where to fill it in; empty when complete.
    static QString missingShopDetails(const Shop &shop);

    // A text exactly as it arrives: "(광고)" + name + contact (left out when
    // it is the sender number), the body, then the opt-out line. Information
    // goes as typed.
    static QString composeText(const QString &body, Purpose purpose, const Shop &shop, const QString &senderNumber);
    // An advertising mail's subject starts with "(광고)".
    static QString subjectForEmail(const QString &subject, Purpose purpose);
    // The lines an advertising mail's body ends with (HTML or plain).
    static QString emailFooter(const Shop &shop, bool html);

    // 제50조제3항: 21:00 to 08:00 (local time of delivery).
    static bool isNightTime(const QDateTime &delivery);
    // The refusal for an advertisement timed at night, naming the rule;
    // empty when it may go. E-mail is exempt (시행령 제61조제2항).
    static QString nightRefusal(const QDateTime &delivery, Channel channel);

    // "동의 없음 3명, 수신거부 2명" style summary of those left out.
    static QString leftOutText(int refused, int noConsent);
};
