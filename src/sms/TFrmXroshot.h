#pragma once
#include "GatewaySettings.h"
#include "XroshotRules.h"

#include <QDialog>
#include <functional>
#include <memory>

class TextGateway;
class XroshotSession;
class QBoxLayout;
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
// the recipient list (Dm's DmQuery) through the text provider chosen in
// 기초설정. Each message is marked 광고 (the default) or 정보; an
// advertisement is composed and filtered by AdvertisingRule, and the screen
// shows it exactly as it arrives. Gateway work never blocks the window.
class TFrmXroshot : public QDialog
{
    Q_OBJECT
public:
    // The provider of 기초설정 (our gateway from Install.ini, or SENS).
    explicit TFrmXroshot(QWidget *parent = nullptr);
    TFrmXroshot(const GatewaySettings &settings, QWidget *parent = nullptr);
    TFrmXroshot(std::unique_ptr<TextGateway> gate, QWidget *parent = nullptr);
    ~TFrmXroshot() override;

    XroshotSession &session() { return *m_session; }
    TextGateway &gate() { return *m_gate; }
    static std::unique_ptr<TextGateway> gatewayFromSettings();
    // The text as it will arrive, for the text or the voice tab.
    QString composedText(MsgKind kind) const;
    bool advertising() const;
    // Opens the operator's pages; tests replace it. Default: the system browser.
    static std::function<bool(const QUrl &)> openUrl;

    void btnReadListClick();
    void btnConnectClick();
    void btnSmsSendClick();
    void btnVoiceSendClick();
    void btnSaveTextClick();
    void btnDeleteTextClick();
    void btnStopClick();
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
    QComboBox *cbPurpose;       // 광고 / 정보
    QPlainTextEdit *edSmsPreview; // the text exactly as it arrives
    QLabel *lblLeftOut;         // customers an advertisement leaves out, and why
    QPushButton *btnStop;

    void done(int r) override; // ends the connection, keeps the ID and callback numbers

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    // The window's parts, top to bottom, then what each control does.
    void buildAccountRow(QBoxLayout *root);
    void buildCounters(QBoxLayout *root);
    void buildReservation(QBoxLayout *root);
    void buildRecipientsTab();
    void buildTextTab();
    void buildVoiceTab();
    void connectActions();
    void send(MsgKind kind);
    void limitText(QPlainTextEdit *edit, MsgKind kind);
    void showCounters();
    void refreshSaved();
    void init();
    void updatePreview();
    void updateLeftOut();
    void readConsents();
    QList<RecipientRow> gridRows() const;
    QString senderNumber(MsgKind kind) const;

    GatewaySettings m_settings;
    std::unique_ptr<TextGateway> m_gate;
    QHash<QString, CustomerConsent> m_consents;
    qint64 m_offsetMs = 0;
    std::unique_ptr<XroshotSession> m_session;
    QList<RecipientRow> m_rows;
    bool m_activated = false;
    bool m_cutting = false;
    bool m_closed = false;
    bool m_smsUsed = false;
    bool m_voiceUsed = false;
};
