#include "Tw2000Writer.h"
#include "common/Cp949.h"
#include "sales/PendingCard.h"

namespace {
const QChar US(0x1F);
}

Tw2000Writer::Tw2000Writer(CardHost &host)
    : m_host(host)
    , m_reader(FrameReader::Check::XorFromText, true, 256)
{
}

QByteArray Tw2000Writer::command(const QString &cmd, const QString &data)
{
    return FrameReader::frame(FrameReader::Check::XorFromText, ToCp949(cmd + data));
}

void Tw2000Writer::send(const QString &cmd, const QString &data)
{
    m_host.send(command(cmd, data));
}

QString Tw2000Writer::errorText(const QByteArray &code)
{
    static const QHash<QByteArray, QString> texts = {
        {"00", QStringLiteral("명령 선두 문자가 틀렸습니다.")},
        {"01", QStringLiteral("미 정의 명령을 사용하였습니다.")},
        {"02", QStringLiteral("미 정의 파라미터를 사용하였습니다.")},
        {"03", QStringLiteral("데이터 길이 이상 혹은 규정이외의 문자 사용")},
        {"04", QStringLiteral("장비내 카드가 없는 상태에서 명령 실행")},
        {"05", QStringLiteral("명령 실행 기능이 없습니다.")},
        {"06", QStringLiteral("명령순서가 틀려 실행 할 수 없습니다.")},
        {"07", QStringLiteral("기기 종류 이상 (SID ERROR)")},
        {"10", QStringLiteral("트랙에 자기 데이터가 없습니다.")},
        {"11", QStringLiteral("마그네틱이 손상되어 사용할 수 없습니다.")},
        {"12", QStringLiteral("마그네틱이 손상되어 사용할 수 없습니다.")},
        {"13", QStringLiteral("LRC ERROR")},
        {"14", QStringLiteral("PARITY ERROR")},
        {"15", QStringLiteral("UID ERROR")},
        {"20", QStringLiteral("자기 데이터 기록 이상")},
        {"21", QStringLiteral("읽기 정상없이 기록할 수 없습니다.")},
        {"22", QStringLiteral("보안 이상, 카드 기록이상, 발생시 이상등")},
        {"23", QStringLiteral("카드 위치 이상")},
        {"24", QStringLiteral("카드의 길이 이상, 장비 청소")},
        {"25", QStringLiteral("장비 이상 사용불가")},
        {"30", QStringLiteral("인쇄 데이터 많음")},
        {"31", QStringLiteral("인쇄 행 번호 많음")},
        {"32", QStringLiteral("인쇄 US 지정 이상")},
        {"33", QStringLiteral("인쇄 행 지정 번호 이상")},
        {"34", QStringLiteral("인쇄 BYTE SIZE 지정 이상")},
        {"35", QStringLiteral("MARK 번호 이상")},
    };
    return texts.value(code);
}

QString Tw2000Writer::errorMessage(const QByteArray &body)
{
    const QString text = errorText(body.mid(3, 2));
    if (!text.isEmpty())
        return text;
    return QStringLiteral("알 수 없는 오류 코드 ") +
           (body.isEmpty() ? QStringLiteral("(빈 응답)") : FrameReader::printable(body, 16));
}

void Tw2000Writer::start()
{
    m_polling = true;
    m_waitOff = false;
    m_op = Idle;
    m_awaiting = 1;
    send(QStringLiteral("C20"));
}

void Tw2000Writer::read()
{
    m_op = Idle;
    m_awaiting = 1;
    m_reader.reset();
    m_polling = true;
    m_waitOff = false;
    send(QStringLiteral("C20"));
}

void Tw2000Writer::eject()
{
    m_reader.reset();
    m_op = Idle;
    m_awaiting = 1;
    // The card leaves: nothing may be written for it any more.
    m_cardIn = false;
    m_blank = false;
    send(QStringLiteral("C00"));
}

void Tw2000Writer::presence(bool dsr)
{
    if (!m_polling)
        return;
    if (!m_waitOff) {
        if (dsr) {
            m_waitOff = true;
            m_op = Read;
            m_awaiting = 1;
            send(QStringLiteral("C61"));
        }
    } else if (!dsr) {
        m_waitOff = false;
    }
}

void Tw2000Writer::feed(const QByteArray &bytes)
{
    for (const FrameReader::Event &e : m_reader.feed(bytes)) {
        if (const QString p = FrameReader::describe(e); !p.isEmpty())
            m_host.problem(p);
        if (e.kind == FrameReader::Event::Ack) {
            if (m_awaiting == 1) {
                m_awaiting = 2;
                m_host.send(QByteArray(1, FrameReader::ENQ));
            }
        } else if (e.kind == FrameReader::Event::Frame) {
            m_host.log(QString::fromLatin1(e.body));
            frame(e.body);
        }
    }
}

void Tw2000Writer::frame(const QByteArray &body)
{
    if (m_awaiting == 1 || body.size() < 1) {
        errorReport(body);
        return;
    }
    if (body[0] == 'N') {
        errorReport(body);
        return;
    }
    if (body[0] != 'P') {
        m_host.problem(QStringLiteral("알 수 없는 응답 [%1]").arg(FrameReader::printable(body)));
        return;
    }
    switch (m_op) {
    case Idle:
        m_awaiting = 1;
        break;
    case Read:
        checkCard(body);
        break;
    case Write:
        m_awaiting = 1;
        writeStep();
        break;
    default:
        break;
    }
}

void Tw2000Writer::errorReport(const QByteArray &body)
{
    const QString message = errorMessage(body);
    m_host.problem(QStringLiteral("오류 응답 [%1]: %2").arg(FrameReader::printable(body), message));
    m_host.show(message);
    m_op = Idle;
    m_awaiting = 1;
    m_cardIn = false;
    m_blank = false;
    send(QStringLiteral("C00"));
}

void Tw2000Writer::refuse(const QString &message)
{
    m_cardIn = false;
    m_op = Idle;
    m_awaiting = 1;
    send(QStringLiteral("C30"));
    m_host.show(message);
}

void Tw2000Writer::checkCard(const QByteArray &body)
{
    // STX "P" and four status characters, then the magnetic data.
    const QByteArray data = body.mid(5);
    auto blank = [this] {
        m_op = Idle;
        m_printStep = 1;
        m_blank = true;
        m_cardIn = true;
        // An update left by an earlier sale without a card is not this card's.
        PendingCard::clear();
    };
    if (data.isEmpty() || data[0] != '1') {
        blank();
        return;
    }
    const QByteArray number = data.mid(1, 5), issue = data.mid(6, 2), line = data.mid(8, 2);
    if (!CardText::isDigits(number) || !CardText::isDigits(issue) || !CardText::isDigits(line) || line.size() != 2 ||
        issue.size() != 2) {
        // A member's card that reads wrong is never taken for a blank one.
        refuse(QStringLiteral("카드 자료를 읽을 수 없습니다. 카드를 다시 넣어 주세요."));
        return;
    }
    m_cardCustomer = QString::fromLatin1(number);
    m_cardIssue = issue.toInt();
    m_nextLine = line.toInt() + 1;
    const std::optional<CardCustomer> c = m_host.customer(m_cardCustomer);
    if (!c) {
        blank();
        return;
    }
    if (const QString problem = CardText::writerCardProblem(m_nextLine, kLastLine, m_cardIssue, c->issueCnt);
        !problem.isEmpty()) {
        refuse(problem);
        return;
    }
    m_op = Idle;
    m_cardIn = true;
    m_printStep = 6;
    m_blank = false;
    PendingCard::clear();
}

void Tw2000Writer::giveBack()
{
    m_blank = false;
    m_cardIn = false;
    PendingCard::clear();
    m_op = Idle;
    m_awaiting = 1;
    send(QStringLiteral("C30"));
}

void Tw2000Writer::writeBack(const CardWriteInput &in)
{
    if (!m_cardIn)
        return;
    const CardUpdate u = PendingCard::current();
    const bool pending = PendingCard::isPending() && u.gono.compare(in.customer.gono, Qt::CaseInsensitive) == 0;
    PendingCard::clear();
    if (!pending) {
        giveBack();
        return;
    }
    const CardCustomer &c = in.customer;
    m_line = CardText::columns(CardText::monthDay(u.date) + u.kind, {{QString(), CardText::money(u.amount), 8},
                                                                  {QString(), CardText::money(u.points), 8},
                                                                  {QString(), CardText::money(c.bonusJanPay), 8}});
    if (m_blank) {
        // The record has five digits for the number and two for the count.
        if (!CardText::isCardNumber(c.gono) || c.issueCnt + 1 > 99) {
            giveBack();
            m_host.show(!CardText::isCardNumber(c.gono)
                            ? QStringLiteral("고객번호[%1]는 다섯 자리 숫자가 아니어서 카드에 기록할 수 없습니다.").arg(c.gono)
                            : QStringLiteral("발급횟수가 99회를 넘어 카드를 발급할 수 없습니다."));
            return;
        }
        const std::optional<int> count = m_host.bumpIssueCount(c.gono);
        if (!count) {
            giveBack();
            return;
        }
        m_cardIn = false;
        m_awaiting = 1;
        m_op = Write;
        m_nextLine = 5;
        m_cardCustomer = c.gono;
        m_cardIssue = *count;
        m_headers = {US + QStringLiteral("2회원번호:") + US + QStringLiteral("3") + c.gono + US + QStringLiteral("2") +
                         QStringLiteral("          (") + CardText::twoDigits(*count) + QStringLiteral(")"),
                     US + QStringLiteral("2회원이름:") + US + QStringLiteral("3") + CardText::cardFace(c.name),
                     US + QStringLiteral("2") + CardText::cardFace(in.title),
                     US + QStringLiteral("2") + QString(31, QLatin1Char('-')),
                     US + QStringLiteral("2 월 일 구분     금 액     적 립     누계")};
        send(QStringLiteral("C70"), QStringLiteral("1") + c.gono + CardText::twoDigits(*count) + QStringLiteral("05"));
        return;
    }
    if (m_cardCustomer.compare(c.gono, Qt::CaseInsensitive) != 0) {
        m_host.show(QStringLiteral("카드번호가 다릅니다."));
        giveBack();
        return;
    }
    if (c.issueCnt > 99) {
        m_host.show(QStringLiteral("발급횟수가 99회를 넘어 카드에 기록할 수 없습니다."));
        giveBack();
        return;
    }
    m_cardIn = false;
    m_awaiting = 1;
    m_op = Write;
    send(QStringLiteral("C70"), QStringLiteral("1") + m_cardCustomer + CardText::twoDigits(c.issueCnt) +
                                    CardText::twoDigits(m_nextLine));
}

void Tw2000Writer::writeStep()
{
    if (!m_blank)
        m_printStep = 6;
    if (m_printStep >= 1 && m_printStep <= 5) {
        send(QStringLiteral("C90"), CardText::twoDigits(m_printStep - 1) + m_headers.value(m_printStep - 1));
    } else if (m_printStep == 6) {
        PendingCard::clear();
        m_cardIn = false;
        m_blank = false;
        m_op = Idle;
        send(QStringLiteral("C91"), CardText::twoDigits(m_nextLine) + US + QStringLiteral("2") + m_line);
    }
    ++m_printStep;
}
