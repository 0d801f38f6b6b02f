#include "PetProtocol.h"
#include "CardHost.h"
#include "common/Cp949.h"

namespace {
const QString kIssue = QStringLiteral("ISSUE");
const QString kPrint = QStringLiteral("NORMALPRINT");

QByteArray digits(qint64 v, int width)
{
    return QByteArray::number(v).rightJustified(width, '0');
}
} // namespace

PetProtocol::PetProtocol(Sender send, Reporter report)
    : m_send(std::move(send))
    , m_report(std::move(report))
    // The terminal's own ACK and 0x0F between frames are no noise.
    , m_reader(FrameReader::Check::XorFromStx, false, 400, QByteArray("\x06\x0F", 2))
{
}

void PetProtocol::report(const QString &text)
{
    if (m_report)
        m_report(text);
}

QByteArray PetProtocol::frame(char letter, const QByteArray &data)
{
    return FrameReader::frame(FrameReader::Check::XorFromStx, QByteArray(1, letter) + data);
}

void PetProtocol::send(char letter, const QByteArray &data)
{
    if (m_send)
        m_send(frame(letter, data));
}

QString PetProtocol::resultText(int code)
{
    switch (code) {
    case Ok: return QStringLiteral("-> OK!!");
    case Failed: return QStringLiteral("-> FAILED!!");
    case NotInitialized: return QStringLiteral("-> NOT INITIALIZE");
    case CustomerRange: return QStringLiteral("-> CUSTOMER ID RANGE( 7 or 9 )");
    case DownloadIdRange: return QStringLiteral("-> DOWNLOADID RANGE( 1 ~ 999 )");
    case BuzzerRange: return QStringLiteral("-> BUZZER RANGE( 1 ~ 9 )");
    case SumRange: return QStringLiteral("-> SUM RANGE( 0 ~ 99999999 )");
    case ReadDataSize: return QStringLiteral("-> READ DATA SIZE");
    case UnknownCardType: return QStringLiteral("-> UNKNOWN CARDTYPE");
    case MarkCard: return QStringLiteral("-> RESERVED FOR USE CARDTYPE( MARK CARD )");
    case NoUseCommand: return QStringLiteral("-> NO USE COMMAND");
    case PrintLineNo: return QStringLiteral("-> PRINT LINE NO ERROR");
    case PortRange: return QStringLiteral("-> PORT RANGE( 1 ~ )");
    default: return QStringLiteral("-> ") + QChar(code);
    }
}

QString PetProtocol::banner()
{
    return QStringLiteral("   MEMBERSHIP CARD TERMINAL   ");
}

int PetProtocol::setInitial(const PetSettings &settings)
{
    m_settings = settings;
    m_initialized = true;
    return Ok;
}

int PetProtocol::checkTerminal()
{
    send('O');
    return Ok;
}

int PetProtocol::eject()
{
    send('X');
    return Ok;
}

int PetProtocol::buzzer(int n)
{
    if (n < 1 || n > 9)
        return BuzzerRange;
    send('F', QByteArray::number(n));
    return Ok;
}

int PetProtocol::showLcd(const QString &line1, const QString &line2)
{
    QByteArray text;
    if (line1.isEmpty() && line2.isEmpty()) {
        text = banner().toLatin1();
    } else {
        text = ToCp949(line1);
        if (text.size() < 15)
            text += QByteArray(15 - text.size(), ' ');
        text += ToCp949(line2);
        if (text.size() < 30)
            text += QByteArray(30 - text.size(), ' ');
    }
    send('C', ToJohab(text));
    return Ok;
}

QByteArray PetProtocol::slot(const QString &text, int width, bool markCut)
{
    const QByteArray w = ToCp949(text);
    if (w.size() <= width)
        return w + QByteArray(width - w.size(), ' ');
    // Walk whole characters: a cut never splits one.
    int i = 0;
    while (i < width) {
        const unsigned char c = static_cast<unsigned char>(w[i]);
        const int len = c >= 0x81 && c != 0xFF ? 2 : 1;
        if (i + len > width)
            break;
        i += len;
    }
    if (i == width)
        return w.left(width);
    QByteArray r = w.left(i);
    r += markCut ? '>' : ' ';
    return r;
}

int PetProtocol::checkIssue(const PetIssueRequest &r) const
{
    if (!m_initialized)
        return NotInitialized;
    if (r.cardType == 3)
        return MarkCard;
    if (r.cardType != 1 || r.issueDigit < 0 || r.issueDigit > 9)
        return UnknownCardType;
    if (m_settings.downloadId < 1 || m_settings.downloadId > 999)
        return DownloadIdRange;
    const qint64 limit = m_settings.customerMode == 1 ? 1000000000LL : 10000000LL;
    if (r.customer < 0 || r.customer >= limit)
        return CustomerRange;
    if (r.sum < 0 || r.sum >= 100000000LL)
        return SumRange;
    return Ok;
}

int PetProtocol::issueCard(const PetIssueRequest &r)
{
    if (const int bad = checkIssue(r))
        return bad;
    QByteArray data;
    data += '1';
    data += char('0' + r.issueDigit);
    data += digits(m_settings.downloadId, 3);
    data += digits(r.customer, m_settings.customerMode == 1 ? 9 : 7);
    data += "06";
    data += digits(r.sum, 8);
    QByteArray text;
    for (int i = 0; i < 6; ++i)
        text += slot(r.lines.value(i), 50, false);
    data += ToJohab(text);
    m_pending = kIssue;
    send('I', data);
    return Ok;
}

int PetProtocol::printCard(PetPrintRequest &r)
{
    if (r.line < 6)
        return PrintLineNo;
    int line = r.line;
    if (m_settings.printMode == 1)
        line += 2;
    else if (m_settings.printMode == 2)
        line = line > 7 ? line + 1 : 8;
    else
        return NotInitialized;
    if (line > 99)
        return PrintLineNo;
    r.line = line;
    if (r.sum < 0 || r.sum > 99999999LL)
        return SumRange;
    QByteArray text;
    if (m_settings.printMode == 1) {
        text = slot(r.text, 50, true);
    } else {
        const QByteArray half = slot(r.text, 25, true);
        text = line % 2 == 0 ? half + QByteArray(25, ' ') : QByteArray(25, ' ') + half;
    }
    m_pending = kPrint;
    send('P', digits(line, 2) + digits(r.sum, 8) + ToJohab(text));
    return Ok;
}

void PetProtocol::cardData(QList<PetEvent> &out, int code, const QByteArray &data)
{
    const int size = m_settings.customerMode == 1 ? 26 : 24;
    const int custLen = m_settings.customerMode == 1 ? 9 : 7;
    auto refuse = [&](int why) {
        out.append({PetEvent::Error, why, {}});
        send('X');
    };
    if (data.size() != size)
        return refuse(ReadDataSize);
    if (data[0] != '1' && data[0] != '3')
        return refuse(UnknownCardType);
    const QByteArray issue = data.mid(1, 1), cust = data.mid(7, custLen), line = data.mid(7 + custLen, 2),
                     sum = data.mid(9 + custLen, 8);
    // Digits only: a number is never guessed from a damaged record.
    if (!CardText::isDigits(issue) || !CardText::isDigits(cust) || !CardText::isDigits(line) || !CardText::isDigits(sum))
        return refuse(ReadDataSize);
    PetEvent e{code, 0, {}};
    e.card.cardType = data[0] - '0';
    e.card.issueDigit = issue.toInt();
    e.card.customer = cust.toLongLong();
    e.card.line = line.toInt() - 4;
    e.card.sum = sum.toLongLong();
    out.append(e);
}

QList<PetEvent> PetProtocol::feed(const QByteArray &bytes)
{
    QList<PetEvent> out;
    for (const FrameReader::Event &f : m_reader.feed(bytes)) {
        if (const QString p = FrameReader::describe(f); !p.isEmpty())
            report(p);
        if (f.kind != FrameReader::Event::Frame)
            continue;
        // Every complete frame is acknowledged, as the terminal expects.
        if (m_send)
            m_send(QByteArray(1, FrameReader::ACK));
        if (f.body.isEmpty()) {
            report(QStringLiteral("빈 프레임"));
            continue;
        }
        const char kind = f.body[0];
        const QByteArray data = f.body.mid(1);
        switch (kind) {
        case 'e':
            if (data.size() >= 1) {
                const char c = data[0];
                if ((c >= 'a' && c <= 'm') || c == 'q' || c == 'v') {
                    m_pending.clear();
                    out.append({PetEvent::Error, int(c), {}});
                    break;
                }
            }
            report(QStringLiteral("알 수 없는 오류 응답 [%1]").arg(FrameReader::printable(f.body)));
            break;
        case 'g':
            cardData(out, PetEvent::CardFull, data);
            break;
        case 'r':
            cardData(out, PetEvent::IssuedCard, data);
            break;
        case 'i':
            if (data.size() == 5 && CardText::isDigits(data)) {
                m_pending.clear();
                out.append({PetEvent::Identifiers, data.toInt(), {}});
            } else {
                report(QStringLiteral("알 수 없는 식별 응답 [%1]").arg(FrameReader::printable(f.body)));
            }
            break;
        case 'j':
            out.append({PetEvent::NewCard, 0, {}});
            break;
        case 'o':
            if (data.size() >= 1) {
                const char c = data[0];
                if (c == 'W') {
                    const int code = m_pending == kIssue ? PetEvent::IssueDone
                                     : m_pending == kPrint ? PetEvent::PrintDone
                                                           : PetEvent::Status;
                    m_pending.clear();
                    out.append({code, int('W'), {}});
                    break;
                }
                if (QByteArrayLiteral("CPQRUVX").contains(c)) {
                    out.append({PetEvent::Status, int(c), {}});
                    break;
                }
            }
            report(QStringLiteral("알 수 없는 상태 응답 [%1]").arg(FrameReader::printable(f.body)));
            break;
        case 'q': {
            QString t = QString::fromLatin1(data);
            t.remove(QLatin1Char(' '));
            m_input = t.left(15);
            out.append({PetEvent::Input, int(m_input.size()), {}});
            break;
        }
        case 's':
            out.append({PetEvent::DownloadWanted, 0, {}});
            break;
        default:
            report(QStringLiteral("알 수 없는 응답 [%1]").arg(FrameReader::printable(f.body)));
            break;
        }
    }
    return out;
}
