#pragma once
#include "GatewaySettings.h"
#include "XroshotRules.h"

#include <QDialog>
#include <functional>
#include <memory>

class HttpsMsgGate;
class MsgGate;
class XroshotSession;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableView;

// "크로샷 메세지  전송 프로그램": text and voice messages to the customers of
// the recipient list (Dm's DmQuery) through the message gateway.
class TFrmXroshot : public QDialog
{
    Q_OBJECT
public:
    // The gateway of Install.ini.
    explicit TFrmXroshot(QWidget *parent = nullptr);
    TFrmXroshot(const GatewaySettings &settings, QWidget *parent = nullptr);
    ~TFrmXroshot() override;

    XroshotSession &session() { return *m_session; }
    HttpsMsgGate &gate() { return *m_gate; }
    // Opens the operator's pages; tests replace it. Default: the system browser.
    static std::function<bool(const QUrl &)> openUrl;

    void btnReadListClick();
    void btnConnectClick();
    void btnSmsSendClick();
    void btnVoiceSendClick();
    void btnSaveTextClick();
    void btnDeleteTextClick();
    void openOperatorPage(int page); // OperatorPage
    void FormActivate();
    void FormClose();

    QLineEdit *edId, *edPassword;
    QPushButton *btnConnect, *btnReadList, *btnSelectAll, *btnSelectNone;
    QPushButton *btnRegister, *btnMember, *btnResult, *btnCharge;
    QTabWidget *tabs;
    QTableWidget *grdList, *grdPalette;
    QTableView *grdSaved;
    QLabel *lblListCount, *lblSent, *lblSuccess, *lblFailure, *lblSmsBytes, *lblVoiceBytes;
    QProgressBar *progress;
    QLineEdit *edSmsSubject, *edSmsCallback, *edVoiceSubject, *edVoiceCallback;
    QPlainTextEdit *edSms, *edVoice, *memLog;
    QListWidget *lstFailures;
    QPushButton *btnSmsSend, *btnVoiceSend, *btnSaveText, *btnDeleteText;
    QComboBox *cbTheme, *cbVoiceNumber, *cbAnswers, *cbHour, *cbMinute;
    QCheckBox *chkReserve, *chkAnswer;
    QDateEdit *edReserveDate;

    void done(int r) override; // ends the connection, keeps the ID and callback numbers

protected:
    void showEvent(QShowEvent *e) override;

private:
    void build();
    void send(MsgKind kind);
    void limitText(QPlainTextEdit *edit, MsgKind kind);
    void showCounters();
    void refreshSaved();
    QList<RecipientRow> gridRows() const;

    GatewaySettings m_settings;
    std::unique_ptr<HttpsMsgGate> m_gate;
    std::unique_ptr<XroshotSession> m_session;
    QList<RecipientRow> m_rows;
    bool m_activated = false;
    bool m_cutting = false;
    bool m_closed = false;
    bool m_smsUsed = false;
    bool m_voiceUsed = false;
};
