#include "PetTerminal.h"
#include "sales/PendingCard.h"

#include <cmath>

PetTerminal::PetTerminal(CardHost &host)
    : m_host(host)
    , m_protocol([&host](const QByteArray &b) { host.send(b); }, [&host](const QString &p) { host.problem(p); })
{
}

PetSettings PetTerminal::defaultSettings()
{
    PetSettings s;
    s.customerMode = 0;
    s.printMode = 1;
    s.downloadId = 1;
    s.now = QDateTime::currentDateTime();
    return s;
}

QString PetTerminal::errorText(int value)
{
    switch (value) {
    case PetProtocol::ReadDataSize: return QStringLiteral("ERROR: 데이터 길이 오류");
    case PetProtocol::UnknownCardType: return QStringLiteral("ERROR: 알수없는 카드종류");
    case 'a': return QStringLiteral("ERROR: 카드 데이터 체크섬 오류");
    case 'b': return QStringLiteral("ERROR: 프린트 오류");
    case 'c': return QStringLiteral("ERROR: 다운로드 데이터 저장 오류");
    case 'd': return QStringLiteral("ERROR: 카드 걸림");
    case 'e': return QStringLiteral("ERROR: RTC 시간손상");
    case 'f': return QStringLiteral("ERROR: WRONG TEMPERATURE[이상 기온]");
    case 'g': return QStringLiteral("ERROR: 카드 데이터 오류, 데이터 없음");
    case 'h': return QStringLiteral("ERROR: 카드의 사용자 코드 틀림");
    case 'i': return QStringLiteral("ERROR: 통신명령어 오류(알수 없는 명령)");
    case 'j': return QStringLiteral("ERROR: 자기 데이타 기록 오류");
    case 'k': return QStringLiteral("ERROR: 발행 오류");
    case 'l': return QStringLiteral("ERROR: 프린트라인 오류");
    case 'm': return QStringLiteral("ERROR: 카드없음");
    case 'q': return QStringLiteral("ERROR: 마크번호 오류(97 초과)");
    case 'v': return QStringLiteral("ERROR: 비밀번호 틀림");
    default: return QStringLiteral("ERROR: ") + QChar(value);
    }
}

void PetTerminal::logResult(const QString &op, int code)
{
    m_host.log(op + PetProtocol::resultText(code));
}

void PetTerminal::start()
{
    logResult(QStringLiteral("SetInitial"), m_protocol.setInitial(defaultSettings()));
    logResult(QStringLiteral("CheckTerminal"), m_protocol.checkTerminal());
}

void PetTerminal::read()
{
    logResult(QStringLiteral("CheckTerminal"), m_protocol.checkTerminal());
}

void PetTerminal::eject()
{
    m_print = PetPrintRequest();
    logResult(QStringLiteral("Eject"), m_protocol.eject());
}

void PetTerminal::clearCard()
{
    m_cardIn = false;
    m_blank = false;
    PendingCard::clear();
}

bool PetTerminal::terminalCheck()
{
    if (m_terminalId == 1)
        return true;
    m_host.show(QStringLiteral("단말기 ID[%1] 와 설정된 ID[1]가 다릅니다.").arg(m_terminalId));
    eject();
    clearCard();
    return false;
}

void PetTerminal::logCard(const PetCardRecord &c, const QStringList &heads)
{
    m_host.log(heads[0] + QString::number(c.cardType));
    m_host.log(heads[1] + QString::number(c.issueDigit));
    m_host.log(heads[2] + QString::number(c.customer));
    m_host.log(heads[3] + QString::number(c.line));
    m_host.log(heads[4] + QString::number(c.sum));
}

void PetTerminal::feed(const QByteArray &bytes)
{
    for (const PetEvent &e : m_protocol.feed(bytes))
        handle(e);
}

void PetTerminal::handle(const PetEvent &e)
{
    switch (e.code) {
    case PetEvent::Error:
        m_host.show(errorText(e.value));
        logResult(QStringLiteral("Buzzer"), m_protocol.buzzer(2));
        break;
    case PetEvent::CardFull:
        logCard(e.card, {QStringLiteral("    Card Type: "), QStringLiteral("    Issue Cnt: "),
                         QStringLiteral("    Cust ID  : "), QStringLiteral("    Line NO  : "),
                         QStringLiteral("    SUM      : ")});
        m_host.show(QStringLiteral("인쇄할 라인이 없습니다. 새 카드로 교체하세요"));
        // The card is going back: nothing may be written for it.
        m_cardIn = false;
        eject();
        break;
    case PetEvent::Identifiers: {
        const QString v = QStringLiteral("%1").arg(e.value, 5, 10, QLatin1Char('0'));
        m_terminalId = v.mid(2, 3).toInt();
        m_host.log(QStringLiteral("USER ID: TERMINAL ID(") + v.left(2) + QStringLiteral("), DOWNLOAD ID(") + v.mid(2, 3) +
                   QStringLiteral(")"));
        m_host.later(100, [this] {
            logResult(QStringLiteral("ShowLCD"), m_protocol.showLcd(greetingLine1(), greetingLine2()));
        });
        break;
    }
    case PetEvent::NewCard:
        m_host.log(QStringLiteral("NEW CARD IN"));
        if (terminalCheck()) {
            m_cardIn = true;
            m_blank = true;
            // An update left by an earlier sale without a card is not this card's.
            PendingCard::clear();
            m_host.raise();
        }
        break;
    case PetEvent::Status:
        if (e.value == 'W')
            m_host.log(QStringLiteral("STATUS: COMPLETE"));
        else if (e.value == 'X')
            m_host.log(QStringLiteral("STATUS: CAN NOT RECEIVE COMMAND"));
        else
            m_host.log(QStringLiteral("STATUS: ") + QChar(e.value));
        break;
    case PetEvent::Input:
        m_host.log(QStringLiteral("INPUT VALUE: %1Bytes(%2)").arg(e.value).arg(m_protocol.inputText()));
        break;
    case PetEvent::IssuedCard: {
        m_host.log(QStringLiteral("ISSUED CARD IN"));
        logCard(e.card, {QStringLiteral("        CARD TYPE = "), QStringLiteral("        ISSUE CNT = "),
                         QStringLiteral("        CUST ID = "), QStringLiteral("        LINE NO = "),
                         QStringLiteral("        SUM = ")});
        if (!terminalCheck())
            break;
        m_host.raise();
        m_card = e.card;
        m_cardIn = true;
        m_blank = false;
        PendingCard::clear();
        const QString number = QStringLiteral("%1").arg(e.card.customer, 5, 10, QLatin1Char('0'));
        m_cardCustomer = number;
        const std::optional<CardCustomer> c =
            number.size() == 5 ? m_host.customer(number) : std::optional<CardCustomer>();
        if (!c) {
            m_host.show(QStringLiteral("고객번호[") + number + QStringLiteral("]을 찾을 수 없습니다."));
            m_cardIn = false;
            eject();
            break;
        }
        m_host.makeCurrent(c->gono);
        if (c->issueCnt % 10 != e.card.issueDigit) {
            m_host.show(QStringLiteral("재 발급되어 사용이 중지된 카드입니다."));
            // A stopped card is never written.
            m_cardIn = false;
            eject();
        }
        break;
    }
    case PetEvent::DownloadWanted:
        m_host.log(QStringLiteral("TERMINAL NEED DOWNLOAD DATA"));
        logResult(QStringLiteral("SetInitial"), m_protocol.setInitial(defaultSettings()));
        break;
    case PetEvent::IssueDone:
        m_host.log(QStringLiteral("CARD ISSUED COMPLETE"));
        m_card.cardType = m_issue.cardType;
        m_card.issueDigit = m_issue.issueDigit;
        m_card.customer = m_issue.customer;
        m_card.sum = m_issue.sum;
        m_card.line = 6;
        printLine();
        break;
    case PetEvent::PrintDone:
        m_host.log(QStringLiteral("NORMAL CARD PRINT COMPLETE"));
        m_card.line = m_print.line;
        m_card.sum = m_print.sum;
        eject();
        break;
    default:
        m_host.log(QStringLiteral("UNKNOWN: %1, %2").arg(e.code).arg(e.value));
        break;
    }
}

void PetTerminal::printLine()
{
    m_print = PetPrintRequest();
    m_print.line = m_card.line;
    m_print.sum = m_lineSum;
    m_print.text = m_lineText;
    logResult(QStringLiteral("PrintCard"), m_protocol.printCard(m_print));
}

void PetTerminal::writeBack(const CardWriteInput &in)
{
    if (!m_cardIn)
        return;
    const CardUpdate u = PendingCard::current();
    // Only the posting for this customer is written on the card.
    const bool pending = PendingCard::isPending() && u.gono.compare(in.customer.gono, Qt::CaseInsensitive) == 0;
    if (!pending) {
        clearCard();
        eject();
        return;
    }
    const double bonus = in.customer.bonusJanPay;
    m_lineSum = bonus >= 0 ? std::llround(bonus) : 0;
    m_lineText = CardText::columns(QStringLiteral(" ") + CardText::monthDay(u.date) + u.kind,
                                   {{QStringLiteral(" "), CardText::money(u.amount), 11},
                                    {QStringLiteral("  "), CardText::money(u.points), 11},
                                    {QStringLiteral("  "), CardText::money(bonus), 11}});
    if (m_blank) {
        bool ok = false;
        const qint64 number = in.customer.gono.toLongLong(&ok);
        PetIssueRequest r;
        r.cardType = 1;
        r.issueDigit = (in.customer.issueCnt + 1) % 10;
        r.customer = number;
        r.sum = std::llround(bonus);
        const int check = ok ? m_protocol.checkIssue(r) : int(PetProtocol::CustomerRange);
        if (check != PetProtocol::Ok) {
            // Nothing is counted for a card that cannot be issued.
            logResult(QStringLiteral("IssueCard"), check);
            m_host.show(QStringLiteral("이 고객에게는 카드를 발급할 수 없습니다.\r\r고객번호[%1]").arg(in.customer.gono));
            clearCard();
            eject();
            return;
        }
        const std::optional<int> count = m_host.bumpIssueCount(in.customer.gono);
        if (!count) {
            clearCard();
            eject();
            return;
        }
        r.issueDigit = *count % 10;
        r.lines = {QStringLiteral("회원번호: ") + QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')) +
                       QStringLiteral("                       ( %1 )").arg(*count),
                   QStringLiteral("회원성명: ") + CardText::cardFace(in.customer.name), CardText::cardFace(in.title), QString(49, QLatin1Char('=')),
                   QStringLiteral(" 월일 구분      금 액         적 립        누계"), QString(49, QLatin1Char('='))};
        m_issue = r;
        logResult(QStringLiteral("IssueCard"), m_protocol.issueCard(r));
    } else if (m_cardCustomer.compare(in.customer.gono, Qt::CaseInsensitive) != 0) {
        m_host.show(QStringLiteral("카드번호가 다릅니다."));
        eject();
    } else {
        printLine();
    }
    clearCard();
}
