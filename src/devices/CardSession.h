#pragma once
#include "CardHost.h"
#include "ReaderAssembler.h"
#include "SerialTransport.h"

#include <QObject>
#include <QTimer>
#include <memory>

class TFrmSales;
class PetTerminal;
class Tw2000Writer;
class Kb101sWriter;

// The card device of one customer screen: the port set up from the
// settings, the reader's readings, and the card dialogues of the PET
// terminal and the magnetic writers. It lives as long as the screen.
class CardSession : public QObject, public CardHost
{
    Q_OBJECT
public:
    explicit CardSession(TFrmSales &screen);
    ~CardSession() override;
    // The session of a screen, made on first use.
    static CardSession &of(TFrmSales &screen);

    // Sets the device up when the port is closed or the settings changed
    // since the last time; a failure is shown once for the same settings.
    void setup();
    void read();
    void eject();
    void writeBack();
    void close();

    SerialTransport &transport() { return m_transport; }
    QString reader() const { return m_reader; }
    PetTerminal *pet() const { return m_pet.get(); }
    Tw2000Writer *tw2000() const { return m_tw.get(); }
    Kb101sWriter *kb101s() const { return m_kb.get(); }
    // Device messages: at most one box is up at a time; what comes while
    // it is up is counted (and written to the device log), not stacked.
    bool noticeShowing() const { return m_noticeShowing; }
    int noticeRepeats() const { return m_noticeRepeats; }
    int noticesShown() const { return m_noticesShown; }
    // Delayed dialogue steps not yet due (dropped ones count until due).
    int stepsWaiting() const { return m_stepsWaiting; }

    // CardHost
    void send(const QByteArray &bytes) override;
    void show(const QString &text) override;
    void log(const QString &line) override;
    void problem(const QString &text) override;
    std::optional<CardCustomer> customer(const QString &gono) override;
    std::optional<int> bumpIssueCount(const QString &gono) override;
    void makeCurrent(const QString &gono) override;
    void raise() override;
    void later(int ms, std::function<void()> fn) override;

private:
    void onReceived(const QByteArray &bytes);
    void drain();
    void reading(const QString &record);
    void openNotice(const QString &text);
    void reset();
    void logResult(const QString &op, int code);
    // Runs a dialogue step; a storage error is shown and the card given back.
    void guarded(const std::function<void()> &step);
    // The one dialogue the settings chose (at most one is set).
    template <class F> void eachDevice(F &&f)
    {
        if (m_pet)
            f(*m_pet);
        if (m_tw)
            f(*m_tw);
        if (m_kb)
            f(*m_kb);
    }

    TFrmSales &m_screen;
    SerialTransport m_transport;
    ReaderAssembler m_assembler;
    QTimer m_presence;
    QString m_reader, m_key, m_reportedKey;
    std::unique_ptr<PetTerminal> m_pet;
    std::unique_ptr<Tw2000Writer> m_tw;
    std::unique_ptr<Kb101sWriter> m_kb;
    QByteArray m_backlog;
    bool m_busy = false;
    bool m_reading = false;
    bool m_noticeShowing = false;
    int m_noticeRepeats = 0;
    int m_noticesShown = 0;
    int m_generation = 0;
    int m_stepsWaiting = 0;
};
