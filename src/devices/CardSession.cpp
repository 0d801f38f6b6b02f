#include "CardSession.h"
#include "DeviceLog.h"
#include "Kb101sWriter.h"
#include "PetTerminal.h"
#include "Tw2000Writer.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "common/PortNames.h"
#include "customers/CustomerListModel.h"
#include "customers/TFrmSales.h"
#include "data/CardQueries.h"
#include "data/DbError.h"
#include "data/Dm.h"
#include "widgets/Prompt.h"

#include <QApplication>
#include <QPointer>
#include <QPlainTextEdit>
#include <QSqlRecord>
#include <QToolButton>

namespace {
bool isSerialReader(const QString &r)
{
    return r == QLatin1String("KT2220") || r == QLatin1String("MST1222") || r == QLatin1String("JST1320") ||
           r == QLatin1String("WMR-100");
}
bool isTw2000(const QString &r)
{
    return r == QLatin1String("TW2000") || r == QLatin1String("ZP2000");
}
} // namespace

CardSession::CardSession(TFrmSales &screen)
    : QObject(&screen)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("CardSession"));
    connect(&m_transport, &SerialTransport::received, this, &CardSession::onReceived);
    m_presence.setInterval(1000);
    connect(&m_presence, &QTimer::timeout, this, [this] {
        if (m_tw && m_tw->polling())
            guarded([this] { m_tw->presence(m_transport.cardPresent()); });
    });
}

CardSession::~CardSession() = default;

CardSession &CardSession::of(TFrmSales &screen)
{
    if (auto *s = screen.findChild<CardSession *>(QStringLiteral("CardSession"), Qt::FindDirectChildrenOnly))
        return *s;
    return *new CardSession(screen);
}

void CardSession::reset()
{
    ++m_generation;
    m_presence.stop();
    m_pet.reset();
    m_tw.reset();
    m_kb.reset();
    m_assembler.reset();
    m_backlog.clear();
    m_transport.close();
}

void CardSession::logResult(const QString &op, int code)
{
    log(op + PetProtocol::resultText(code));
}

void CardSession::setup()
{
    QString reader, port;
    try {
        const QSqlRecord s = Dm->setup();
        reader = s.value(QStringLiteral("Reader")).toString().trimmed().toUpper();
        port = s.value(QStringLiteral("Port")).toString().trimmed().toUpper();
    } catch (const DbError &e) {
        Prompt::error(&m_screen, e.message());
        return;
    }
    const QString device = PortNames::device(port, TamvoIni(AppPaths::programDir()));
    const QString key = reader + QLatin1Char('|') + port + QLatin1Char('|') + device;
    const bool wanted = isSerialReader(reader) || isTw2000(reader) || reader == QLatin1String("KB101S") ||
                        reader == QLatin1String("TP3700");
    // Nothing changed: a card dialogue in progress goes on undisturbed.
    if (key == m_key && (m_transport.isOpen() || !wanted || key == m_reportedKey))
        return;
    if (key != m_key) {
        reset();
        m_reportedKey.clear();
    }
    m_key = key;
    m_reader = reader;
    DeviceLog::shared().setFolder(Dm->dataDir());
    const bool writer = isTw2000(reader) || reader == QLatin1String("KB101S") || reader == QLatin1String("TP3700");
    m_screen.btnRead->setEnabled(writer && !device.isEmpty());
    m_screen.btnInit->setEnabled(writer && !device.isEmpty());
    if (!wanted)
        return;
    if (device.isEmpty()) {
        // An invalid or "NONE" port: only the PET terminal says so.
        if (reader == QLatin1String("TP3700") && m_reportedKey != key) {
            m_reportedKey = key;
            Prompt::info(&m_screen, QStringLiteral("포트설정을 정확히 하세요"));
        }
        return;
    }
    QString error;
    const bool open = m_transport.open(device, LineSettings::forReader(reader), &error);
    if (reader == QLatin1String("TP3700"))
        logResult(QStringLiteral("PortOpen"), open ? PetProtocol::Ok : PetProtocol::Failed);
    if (!open) {
        if (m_reportedKey != key) {
            m_reportedKey = key;
            Prompt::error(&m_screen, error);
        }
        return;
    }
    m_reportedKey.clear();
    if (isTw2000(reader)) {
        m_tw = std::make_unique<Tw2000Writer>(*this);
        guarded([this] { m_tw->start(); });
        m_presence.start();
    } else if (reader == QLatin1String("KB101S")) {
        m_kb = std::make_unique<Kb101sWriter>(*this);
        guarded([this] { m_kb->start(); });
    } else if (reader == QLatin1String("TP3700")) {
        m_pet = std::make_unique<PetTerminal>(*this);
        guarded([this] { m_pet->start(); });
    }
}

void CardSession::guarded(const std::function<void()> &step)
{
    try {
        step();
    } catch (const DbError &e) {
        // Nothing is written on a card the program could not check.
        Prompt::error(&m_screen, e.message());
        eachDevice([](auto &d) { d.eject(); });
    }
}

void CardSession::read()
{
    if (!m_screen.customerModel() || m_screen.customerModel()->rowCount() == 0)
        return;
    guarded([this] { eachDevice([](auto &d) { d.read(); }); });
    if (m_tw)
        m_presence.start();
}

void CardSession::eject()
{
    guarded([this] { eachDevice([](auto &d) { d.eject(); }); });
}

void CardSession::writeBack()
{
    if (!m_pet && !m_tw && !m_kb)
        return;
    guarded([this] {
        const QSqlRecord c = Dm->currentCustomer();
        CardWriteInput in;
        in.customer.gono = c.value(QStringLiteral("Gono")).toString();
        in.customer.name = c.value(QStringLiteral("gName")).toString();
        in.customer.issueCnt = c.value(QStringLiteral("IssueCnt")).toInt();
        in.customer.bonusJanPay = c.value(QStringLiteral("BonusJanPay")).toDouble();
        in.title = CardQueries(Dm->db()).cardTitle();
        eachDevice([&in](auto &d) { d.writeBack(in); });
    });
}

void CardSession::close()
{
    if (m_kb && m_transport.isOpen())
        m_kb->close();
    if (m_pet)
        logResult(QStringLiteral("PortClose"), PetProtocol::Ok);
    reset();
    m_key.clear();
}

void CardSession::onReceived(const QByteArray &bytes)
{
    m_backlog += bytes;
    if (m_backlog.size() > 4096)
        m_backlog = m_backlog.right(4096);
    // A message box of a dialogue step runs the event loop: bytes that come
    // meanwhile wait until that step is over.
    if (!m_busy)
        drain();
}

void CardSession::drain()
{
    m_busy = true;
    while (!m_backlog.isEmpty()) {
        const QByteArray b = m_backlog;
        m_backlog.clear();
        if (isSerialReader(m_reader)) {
            int dropped = 0;
            const QString record = m_assembler.feed(b, &dropped);
            if (dropped > 0)
                problem(QStringLiteral("재동기화: 캐리지 리턴 없이 %1자가 넘어 읽은 자료를 버림").arg(dropped));
            if (!record.isEmpty() && !m_reading) {
                m_reading = true;
                // Out of the data event: the reading opens dialogs.
                QTimer::singleShot(0, this, [this, record] { reading(record); });
            }
        } else if (m_pet) {
            guarded([this, &b] { m_pet->feed(b); });
        } else if (m_tw) {
            guarded([this, &b] { m_tw->feed(b); });
        } else if (m_kb) {
            guarded([this, &b] { m_kb->feed(b); });
        }
    }
    m_busy = false;
}

void CardSession::reading(const QString &record)
{
    // A swipe while another dialog of the screen is open is not taken.
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == &m_screen)
        m_screen.completeReading(record);
    m_assembler.reset();
    m_reading = false;
}

void CardSession::send(const QByteArray &bytes)
{
    m_transport.write(bytes);
}

void CardSession::show(const QString &text)
{
    if (m_noticeShowing) {
        ++m_noticeRepeats;
        DeviceLog::shared().write(m_reader, QStringLiteral("알림 창이 떠 있어 표시하지 않은 알림(%1번째): %2").arg(m_noticeRepeats).arg(text));
        return;
    }
    m_noticeShowing = true;
    m_noticeRepeats = 0;
    // Out of the dialogue step: the dialogue goes on while the box is up.
    QTimer::singleShot(0, this, [this, text] { openNotice(text); });
}

void CardSession::openNotice(const QString &text)
{
    ++m_noticesShown;
    QPointer<CardSession> self(this);
    Prompt::info(&m_screen, text);
    if (!self)
        return;
    m_noticeShowing = false;
    if (m_noticeRepeats > 0)
        DeviceLog::shared().write(m_reader, QStringLiteral("알림 창이 떠 있는 동안 장치 알림 %1건이 더 있었습니다 (앞의 기록 참조)")
                                                .arg(m_noticeRepeats));
}

void CardSession::problem(const QString &text)
{
    DeviceLog::shared().write(m_reader, text);
    log(text);
}

void CardSession::log(const QString &line)
{
    if (m_screen.deviceLog() && m_screen.deviceLog()->isVisible())
        m_screen.deviceLog()->appendPlainText(line);
}

std::optional<CardCustomer> CardSession::customer(const QString &gono)
{
    const auto c = CardQueries(Dm->db()).customer(gono);
    if (!c)
        return std::nullopt;
    return CardCustomer{c->gono, c->name, c->issueCnt, c->bonusJanPay};
}

std::optional<int> CardSession::bumpIssueCount(const QString &gono)
{
    const std::optional<int> n = CardQueries(Dm->db()).bumpIssueCount(gono);
    Dm->refreshCurrentCustomer();
    return n;
}

void CardSession::makeCurrent(const QString &gono)
{
    m_screen.locateCustomer(gono);
}

void CardSession::raise()
{
    m_screen.raise();
    m_screen.activateWindow();
}

void CardSession::later(int ms, std::function<void()> fn)
{
    // A dialogue replaced in the meantime (settings changed, screen closing)
    // gets no late call.
    ++m_stepsWaiting;
    QTimer::singleShot(ms, this, [this, generation = m_generation, fn = std::move(fn)] {
        --m_stepsWaiting;
        if (generation == m_generation)
            guarded(fn);
    });
}
