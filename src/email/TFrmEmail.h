#pragma once
#include "EmailSender.h"

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

// "이메일 발송": one mail to every checked customer of the list handed over
// in DmQuery, through the shop's SMTP account (the password typed each time).
class TFrmEmail : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmEmail(QWidget *parent = nullptr);

    // Controls, named for the tests.
    QLineEdit *edSmtp, *edUser, *edPassword, *edSubject, *edSenderName, *edSenderMail;
    QSpinBox *spPort;
    QComboBox *cbSecurity, *cbFormat;
    QPlainTextEdit *mmAttach, *mmBody, *mmLog;
    QTableWidget *sgList;
    QTabWidget *pcLists;
    QListWidget *lbSuccess, *lbFail, *lbUnsent;
    QTreeWidget *lvSessions;
    QLabel *lbTotal;
    QProgressBar *pbRead, *pbSend;
    QLabel *lbProgress; // counts, retries waiting and the run's total wait
    QPushButton *btnRead, *btnCheckAll, *btnUncheckAll, *btnAttach, *btnSend, *btnStop, *btnClose;
    QComboBox *cbPurpose; // 광고 (default) / 정보, AdvertisingRule
    QLabel *lbAdPreview;  // the subject and footer an advertisement gets
    QLabel *lbLeftOut;    // customers an advertisement leaves out, and why

    EmailSender &sender() { return m_sender; }
    QStringList checkedAddresses() const;
    // The checked addresses an advertisement may go to; the others counted.
    QStringList consentingAddresses(int *refused, int *noConsent) const;

    void btnReadClick();
    void btnCheckAllClick();
    void btnUncheckAllClick();
    void btnAttachClick();
    void btnSendClick();
    void btnStopClick();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    // The window's parts, built once by the constructor.
    QGroupBox *buildAccount(); // "SMTP 계정 설정"
    QGroupBox *buildMessage();
    void buildLists();         // recipients and the result tabs
    void buildProgress();      // sessions, log, progress and buttons
    void arrange(QGroupBox *account, QGroupBox *message);
    void connectActions();
    void setTotal(int n);
    void onFinished(const SendSummary &summary);
    void onTick();
    void appendLog(const QString &line);
    void flushLog();
    void showProgress();
    void updateAdvertising();

    EmailSender m_sender;
    QTimer m_tick;
    QTimer m_logFlush;
    QStringList m_pendingLog;
    bool m_loaded = false;
};
