#include "Kb101sWriter.h"
#include "common/Cp949.h"
#include "sales/PendingCard.h"

namespace {
const char US = 0x1F;
const char RS = 0x1E;
} // namespace

Kb101sWriter::Kb101sWriter(CardHost &host)
    : m_host(host)
    , m_reader(FrameReader::Check::None, false, 256)
{
}

QByteArray Kb101sWriter::command(const QString &cmd, const QByteArray &data)
{
    return FrameReader::frame(FrameReader::Check::None, cmd.toLatin1() + data);
}

void Kb101sWriter::send(const QString &cmd, const QByteArray &data)
{
    const QByteArray f = command(cmd, data);
    m_host.log(QString::fromLatin1(f.mid(1, f.size() - 2)));
    m_host.send(f);
}

QString Kb101sWriter::errorText(const QByteArray &code)
{
    static const QHash<QByteArray, QString> texts = {
        {"00", QStringLiteral("명령 선두 문자(C)가 틀렸습니다.")},
        {"01", QStringLiteral("미 정의 명령을 사용하였습니다.")},
        {"02", QStringLiteral("미 정의 파라미터를 사용하였습니다.")},
        {"03", QStringLiteral("장비내 카드가 없는 상태에서 명령 실행")},
        {"10", QStringLiteral("트랙에 자기 데이터가 없습니다.")},
        {"11", QStringLiteral("자기 데이터 기록 이상")},
        {"12", QStringLiteral("자기 테이터의 손상 또는 읽기 이상")},
        {"13", QStringLiteral("엔코딩 테이터의 손상 또는 읽기 이상")},
        {"14", QStringLiteral("자기 데이터 읽기 이상")},
        {"15", QStringLiteral("쓰기 데이터 길이 이상(30 byte 가 아닐 경우)")},
        {"20", QStringLiteral("인쇄 데이터 많음(52 byte 초과)")},
        {"21", QStringLiteral("인쇄 행 번호 지정 이상")},
        {"22", QStringLiteral("인쇄 X_Position 지정 이상")},
        {"23", QStringLiteral("인쇄 바이트 크기 지정 이상 ")},
    };
    return texts.value(code);
}

QString Kb101sWriter::errorMessage(const QByteArray &body)
{
    const QString text = errorText(body.mid(3, 2));
    if (!text.isEmpty())
        return text;
    return QStringLiteral("알 수 없는 오류 코드 ") +
           (body.isEmpty() ? QStringLiteral("(빈 응답)") : FrameReader::printable(body, 16));
}

void Kb101sWriter::start()
{
    m_op = WaitCard;
    m_reader.reset();
    // The writer is woken with the TW2000 form of "C00" (with its check byte).
    const QByteArray f = FrameReader::frame(FrameReader::Check::XorFromText, "C00");
    m_host.log(QStringLiteral("C00"));
    m_host.send(f);
}

void Kb101sWriter::read()
{
    if (m_cardIn)
        return;
    m_op = WaitCard;
    send(QStringLiteral("C14"));
}

void Kb101sWriter::eject()
{
    m_cardData.clear();
    m_op = Eject;
    send(QStringLiteral("C20"));
}

void Kb101sWriter::close()
{
    send(QStringLiteral("C70"));
}

void Kb101sWriter::waitForCard(int ms)
{
    // A pause on a timer, never a wait inside the data event.
    m_host.later(ms, [this] {
        m_op = WaitCard;
        send(QStringLiteral("C14"));
    });
}

void Kb101sWriter::feed(const QByteArray &bytes)
{
    for (const FrameReader::Event &e : m_reader.feed(bytes)) {
        if (const QString p = FrameReader::describe(e); !p.isEmpty())
            m_host.problem(p);
        if (e.kind != FrameReader::Event::Frame)
            continue;
        m_host.log(QString::fromLatin1(e.body));
        frame(e.body);
    }
}

void Kb101sWriter::refuse(const QString &message)
{
    m_cardIn = false;
    m_op = Eject;
    send(QStringLiteral("C20"));
    m_host.show(message);
}

void Kb101sWriter::frame(const QByteArray &body)
{
    if (body.isEmpty() || (body[0] != 'N' && body[0] != 'P')) {
        m_host.problem(QStringLiteral("알 수 없는 응답 [%1]").arg(FrameReader::printable(body)));
        return;
    }
    if (body[0] == 'N') {
        const QString message = errorMessage(body);
        m_host.problem(QStringLiteral("오류 응답 [%1]: %2").arg(FrameReader::printable(body), message));
        m_host.show(message);
        send(QStringLiteral("C20"));
        m_op = (m_op == WaitCard || m_op == Eject) ? Eject : WaitCard;
        return;
    }
    const QByteArray status = body.mid(1, 4);
    switch (m_op) {
    case WaitCard:
        if (body == "P6100") {
            m_op = WaitCard;
            send(QStringLiteral("C61"));
        } else if (status == "3000" || status == "6002") {
            if (body == "P6002") {
                m_cardData.clear();
                m_blank = true;
                m_cardIn = true;
                // An update left by an earlier sale without a card is not this card's.
                PendingCard::clear();
            } else {
                m_cardData = body.mid(5, 10);
                m_blank = false;
            }
            m_op = ReadCard;
            send(QStringLiteral("C10"));
        } else if (status == "1402") {
            waitForCard(1000);
        }
        break;
    case WriteBlank:
        if (m_printStep >= 1 && m_printStep <= 5) {
            headerLine(m_printStep - 1);
        } else if (m_printStep == 6) {
            transactionLine();
        } else if (m_printStep == 7) {
            m_cardData.clear();
            m_op = Eject;
            send(QStringLiteral("C20"));
        }
        ++m_printStep;
        break;
    case ReadCard:
        if (!m_blank)
            readResult();
        break;
    case Eject:
        m_cardIn = false;
        m_op = -1; // nothing until the pause is over
        waitForCard(1000);
        break;
    case WriteCard:
        if (m_printStep == 1) {
            transactionLine();
        } else if (m_printStep == 2) {
            m_cardData.clear();
            m_op = Eject;
            send(QStringLiteral("C20"));
        }
        ++m_printStep;
        break;
    default:
        break;
    }
}

void Kb101sWriter::readResult()
{
    const QByteArray d = m_cardData;
    m_cardData.clear();
    const QByteArray number = d.mid(1, 5), issue = d.mid(6, 2), line = d.mid(8, 2);
    if (d.size() != 10 || d[0] != '1' || !CardText::isDigits(number) || !CardText::isDigits(issue) ||
        !CardText::isDigits(line)) {
        refuse(QStringLiteral("카드 자료를 읽을 수 없습니다. 카드를 다시 넣어 주세요."));
        return;
    }
    m_cardCustomer = QString::fromLatin1(number);
    m_cardIssue = issue.toInt();
    m_nextLine = line.toInt() + 1;
    const std::optional<CardCustomer> c = m_host.customer(m_cardCustomer);
    if (!c) {
        refuse(QStringLiteral("고객이 등록되어 있지 않은 카드입니다."));
        return;
    }
    if (const QString problem = CardText::writerCardProblem(m_nextLine, kLastLine, m_cardIssue, c->issueCnt);
        !problem.isEmpty()) {
        refuse(problem);
        return;
    }
    m_cardIn = true;
    PendingCard::clear();
}

void Kb101sWriter::printLine(int line, char attribute, const QString &code, const QString &text)
{
    QByteArray data = CardText::twoDigits(line).toLatin1();
    data += attribute;
    data += code.toLatin1();
    data += ToJohab(text);
    send(QStringLiteral("C50"), data);
}

void Kb101sWriter::headerLine(int i)
{
    switch (i) {
    case 0:
        printLine(0, US, QStringLiteral("03"), QStringLiteral("회원번호:") + m_cardCustomer + QStringLiteral("      (") +
                                                   CardText::twoDigits(m_cardIssue) + QStringLiteral(")"));
        break;
    case 1:
        printLine(1, US, QStringLiteral("03"), QStringLiteral("회원이름:") + m_name);
        break;
    case 2:
        printLine(2, RS, QStringLiteral("04"), m_title);
        break;
    case 3:
        printLine(3, RS, QStringLiteral("03"), QString(47, QLatin1Char('-')));
        break;
    default:
        printLine(4, RS, QStringLiteral("03"), QStringLiteral(" 월일 구분        금 액      적 립      누 계"));
        break;
    }
}

void Kb101sWriter::transactionLine()
{
    printLine(m_nextLine, RS, QStringLiteral("04"), m_line);
}

void Kb101sWriter::writeBack(const CardWriteInput &in)
{
    if (!m_cardIn)
        return;
    const CardUpdate u = PendingCard::current();
    const bool pending = PendingCard::isPending() && u.gono.compare(in.customer.gono, Qt::CaseInsensitive) == 0;
    const bool blank = m_blank;
    m_blank = false;
    PendingCard::clear();
    if (!pending) {
        // Card in is cleared when the eject completes.
        m_op = Eject;
        send(QStringLiteral("C20"));
        return;
    }
    m_cardIn = false;
    m_printStep = 1;
    const CardCustomer &c = in.customer;
    m_line = CardText::columns(CardText::monthDay(u.date) + u.kind, {{QString(), CardText::money(u.amount), 13},
                                                                  {QString(), CardText::money(u.points), 11},
                                                                  {QString(), CardText::money(c.bonusJanPay), 11}});
    m_name = CardText::cardFace(c.name);
    m_title = CardText::cardFace(in.title);
    const QByteArray zeros(20, '0');
    if (blank) {
        if (!CardText::isCardNumber(c.gono) || c.issueCnt + 1 > 99) {
            m_host.show(!CardText::isCardNumber(c.gono)
                            ? QStringLiteral("고객번호[%1]는 다섯 자리 숫자가 아니어서 카드에 기록할 수 없습니다.").arg(c.gono)
                            : QStringLiteral("발급횟수가 99회를 넘어 카드를 발급할 수 없습니다."));
            m_op = Eject;
            send(QStringLiteral("C20"));
            return;
        }
        const std::optional<int> count = m_host.bumpIssueCount(c.gono);
        if (!count) {
            m_op = Eject;
            send(QStringLiteral("C20"));
            return;
        }
        m_op = WriteBlank;
        m_nextLine = 5;
        m_cardCustomer = c.gono;
        m_cardIssue = *count;
        send(QStringLiteral("C40"), ("1" + c.gono + CardText::twoDigits(*count) + QStringLiteral("05")).toLatin1() + zeros);
        return;
    }
    if (m_cardCustomer.compare(c.gono, Qt::CaseInsensitive) != 0) {
        m_host.show(QStringLiteral("카드번호가 다릅니다."));
        m_op = Eject;
        send(QStringLiteral("C20"));
        return;
    }
    m_op = WriteCard;
    send(QStringLiteral("C40"),
         ("1" + m_cardCustomer + CardText::twoDigits(m_cardIssue) + CardText::twoDigits(m_nextLine)).toLatin1() + zeros);
}
