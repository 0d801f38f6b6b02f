#include "TFrmEmail.h"
#include "common/TextUtil.h"
#include "EmailRecipients.h"
#include "common/AdvertisingRule.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/MessagingSettings.h"
#include "data/MessageQueries.h"
#include "common/TextUtil.h"
#include "data/Dm.h"
#include "widgets/FilePrompt.h"
#include "widgets/Prompt.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalBlocker>
#include <QSplitter>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
enum Col { ColNo, ColCheck, ColName, ColMail };
const QString kNil = QStringLiteral("-");
constexpr int kLogLines = 201;

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QString listed(const QStringList &items)
{
    constexpr int kShown = 10;
    QString s = items.mid(0, kShown).join(QStringLiteral(", "));
    if (items.size() > kShown)
        s += QStringLiteral(" 외 %1건").arg(items.size() - kShown);
    return s;
}
} // namespace

TFrmEmail::TFrmEmail(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmEmail"));
    setWindowTitle(QStringLiteral("이메일 발송"));
    resize(1000, 720);

    QGroupBox *account = buildAccount();
    QGroupBox *message = buildMessage();
    buildLists();
    buildProgress();
    arrange(account, message);
    connectActions();
}

QGroupBox *TFrmEmail::buildAccount()
{
    auto *account = new QGroupBox(QStringLiteral("SMTP 계정 설정"), this);
    edSmtp = new QLineEdit(account);
    edSmtp->setObjectName(QStringLiteral("edSmtp"));
    spPort = new QSpinBox(account);
    spPort->setObjectName(QStringLiteral("spPort"));
    spPort->setRange(1, 65535);
    spPort->setValue(587);
    cbSecurity = new QComboBox(account);
    cbSecurity->setObjectName(QStringLiteral("cbSecurity"));
    cbSecurity->addItems({QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    edUser = new QLineEdit(account);
    edUser->setObjectName(QStringLiteral("edUser"));
    edPassword = new QLineEdit(account);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    auto *af = new QFormLayout(account);
    auto *hostRow = new QHBoxLayout;
    hostRow->addWidget(edSmtp, 1);
    hostRow->addWidget(new QLabel(QStringLiteral("포트"), account));
    hostRow->addWidget(spPort);
    hostRow->addWidget(cbSecurity);
    af->addRow(QStringLiteral("SMTP 서버"), hostRow);
    af->addRow(QStringLiteral("아이디"), edUser);
    af->addRow(QStringLiteral("패스워드"), edPassword);
    connect(cbSecurity, &QComboBox::currentIndexChanged, this, [this](int i) {
        const auto now = i == 1 ? SmtpAccount::Security::Tls : SmtpAccount::Security::StartTls;
        const auto other = i == 1 ? SmtpAccount::Security::StartTls : SmtpAccount::Security::Tls;
        if (spPort->value() == SmtpAccount::defaultPort(other))
            spPort->setValue(SmtpAccount::defaultPort(now));
    });
    return account;
}

QGroupBox *TFrmEmail::buildMessage()
{
    auto *message = new QGroupBox(this);
    edSubject = new QLineEdit(message);
    edSubject->setObjectName(QStringLiteral("edSubject"));
    edSenderName = new QLineEdit(message);
    edSenderName->setObjectName(QStringLiteral("edSenderName"));
    edSenderMail = new QLineEdit(message);
    edSenderMail->setObjectName(QStringLiteral("edSenderMail"));
    cbFormat = new QComboBox(message);
    cbFormat->setObjectName(QStringLiteral("cbFormat"));
    cbFormat->addItems({QStringLiteral("HTML"), QStringLiteral("Text")});
    mmAttach = new QPlainTextEdit(message);
    mmAttach->setObjectName(QStringLiteral("mmAttach"));
    mmAttach->setMaximumHeight(56);
    btnAttach = button(QStringLiteral("첨부..."), "btnAttach", message);
    mmBody = new QPlainTextEdit(message);
    mmBody->setObjectName(QStringLiteral("mmBody"));
    auto *mf = new QFormLayout(message);
    auto *senderRow = new QHBoxLayout;
    senderRow->addWidget(edSenderName);
    senderRow->addWidget(new QLabel(QStringLiteral("보낸 메일"), message));
    senderRow->addWidget(edSenderMail);
    senderRow->addWidget(new QLabel(QStringLiteral("본문 형식"), message));
    senderRow->addWidget(cbFormat);
    mf->addRow(QStringLiteral("보낸 사람"), senderRow);
    cbPurpose = new QComboBox(message);
    cbPurpose->setObjectName(QStringLiteral("cbPurpose"));
    cbPurpose->addItems({QStringLiteral("광고"), QStringLiteral("정보")});
    lbAdPreview = new QLabel(message);
    lbAdPreview->setObjectName(QStringLiteral("lbAdPreview"));
    lbAdPreview->setWordWrap(true);
    auto *purposeRow = new QHBoxLayout;
    purposeRow->addWidget(cbPurpose);
    purposeRow->addWidget(lbAdPreview, 1);
    mf->addRow(QStringLiteral("구분"), purposeRow);
    mf->addRow(QStringLiteral("메일 제목"), edSubject);
    auto *attachRow = new QHBoxLayout;
    attachRow->addWidget(mmAttach, 1);
    attachRow->addWidget(btnAttach, 0, Qt::AlignTop);
    mf->addRow(QStringLiteral("파일 첨부"), attachRow);
    mf->addRow(QStringLiteral("본문 내용 작성"), mmBody);
    return message;
}

void TFrmEmail::buildLists()
{
    pcLists = new QTabWidget(this);
    pcLists->setObjectName(QStringLiteral("pcLists"));
    sgList = new QTableWidget(0, 4, pcLists);
    sgList->setObjectName(QStringLiteral("sgList"));
    sgList->setHorizontalHeaderLabels(
        {QStringLiteral("순번"), QStringLiteral("선택"), QStringLiteral("성명"), QStringLiteral("이메일")});
    sgList->verticalHeader()->hide();
    sgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgList->horizontalHeader()->setStretchLastSection(true);
    sgList->setColumnWidth(ColNo, 50);
    sgList->setColumnWidth(ColCheck, 40);
    sgList->setColumnWidth(ColName, 110);
    lbSuccess = new QListWidget(pcLists);
    lbSuccess->setObjectName(QStringLiteral("lbSuccess"));
    lbFail = new QListWidget(pcLists);
    lbFail->setObjectName(QStringLiteral("lbFail"));
    lbUnsent = new QListWidget(pcLists);
    lbUnsent->setObjectName(QStringLiteral("lbUnsent"));
    pcLists->addTab(sgList, QStringLiteral("발송 예정 명단"));
    pcLists->addTab(lbSuccess, QStringLiteral("성공명단"));
    pcLists->addTab(lbFail, QStringLiteral("실패 명단"));
    pcLists->addTab(lbUnsent, QStringLiteral("미발송 명단"));
    lbLeftOut = new QLabel(this);
    lbLeftOut->setObjectName(QStringLiteral("lbLeftOut"));
    lbTotal = new QLabel(this);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    setTotal(0);
    pbRead = new QProgressBar(this);
    pbRead->setObjectName(QStringLiteral("pbRead"));
    pbRead->setValue(0);
    btnRead = button(QStringLiteral("명단 읽기"), "btnRead", this);
    btnCheckAll = button(QStringLiteral("모두선택"), "btnCheckAll", this);
    btnUncheckAll = button(QStringLiteral("선택해제"), "btnUncheckAll", this);
}

void TFrmEmail::buildProgress()
{
    lvSessions = new QTreeWidget(this);
    lvSessions->setObjectName(QStringLiteral("lvSessions"));
    lvSessions->setRootIsDecorated(false);
    lvSessions->setHeaderLabels({QStringLiteral("주소"), QStringLiteral("상태"), QStringLiteral("재시도"),
                                 QStringLiteral("경과(초)")});
    lvSessions->setColumnWidth(0, 200);
    lvSessions->setColumnWidth(1, 130);
    lvSessions->setColumnWidth(2, 36);
    for (int i = 0; i < m_sender.sessionCount(); ++i)
        lvSessions->addTopLevelItem(new QTreeWidgetItem(QStringList(4, QString())));
    mmLog = new QPlainTextEdit(this);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    mmLog->setMaximumBlockCount(kLogLines);
    mmLog->setMaximumHeight(110);

    pbSend = new QProgressBar(this);
    pbSend->setObjectName(QStringLiteral("pbSend"));
    pbSend->setFormat(QStringLiteral("%v / %m"));
    pbSend->setRange(0, 1);
    pbSend->setValue(0);
    lbProgress = new QLabel(this);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    lbProgress->setWordWrap(true);
    m_logFlush.setSingleShot(true);
    m_logFlush.setInterval(200);
    connect(&m_logFlush, &QTimer::timeout, this, &TFrmEmail::flushLog);

    btnSend = button(QStringLiteral("발송"), "btnSend", this);
    btnStop = button(QStringLiteral("중지"), "btnStop", this);
    btnStop->setEnabled(false);
    btnClose = button(QStringLiteral("닫기"), "btnClose", this);
}

void TFrmEmail::arrange(QGroupBox *account, QGroupBox *message)
{
    auto *left = new QVBoxLayout;
    left->addWidget(account);
    left->addWidget(message, 1);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(btnRead);
    listButtons->addWidget(btnCheckAll);
    listButtons->addWidget(btnUncheckAll);
    listButtons->addStretch();
    auto *right = new QVBoxLayout;
    right->addLayout(listButtons);
    right->addWidget(pbRead);
    right->addWidget(pcLists, 1);
    right->addWidget(lbTotal);
    right->addWidget(pbSend);
    right->addWidget(lbProgress);
    right->addWidget(lbLeftOut);
    right->addWidget(lvSessions, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSend);
    buttons->addWidget(btnStop);
    buttons->addWidget(btnClose);
    auto *root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addWidget(mmLog);
    root->addLayout(buttons);
}

void TFrmEmail::connectActions()
{
    connect(btnRead, &QPushButton::clicked, this, &TFrmEmail::btnReadClick);
    connect(btnCheckAll, &QPushButton::clicked, this, &TFrmEmail::btnCheckAllClick);
    connect(btnUncheckAll, &QPushButton::clicked, this, &TFrmEmail::btnUncheckAllClick);
    connect(btnAttach, &QPushButton::clicked, this, &TFrmEmail::btnAttachClick);
    connect(btnSend, &QPushButton::clicked, this, &TFrmEmail::btnSendClick);
    connect(btnStop, &QPushButton::clicked, this, &TFrmEmail::btnStopClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    const auto row = [this](int i) { return lvSessions->topLevelItem(i); };
    connect(&m_sender, &EmailSender::sessionStarted, this, [row](int i, const QString &address, bool recycled) {
        row(i)->setText(0, address);
        row(i)->setText(1, QStringLiteral("Connecting..."));
        row(i)->setText(2, recycled ? QStringLiteral(">") : kNil);
        row(i)->setText(3, QStringLiteral("0"));
    });
    connect(&m_sender, &EmailSender::sessionStatus, this,
            [row](int i, const QString &status) { row(i)->setText(1, status); });
    connect(&m_sender, &EmailSender::sessionRetry, this, [row](int i, int retry, const QString &status) {
        row(i)->setText(1, status);
        row(i)->setText(2, QString::number(retry));
    });
    connect(&m_sender, &EmailSender::sessionIdle, this, [row](int i) {
        row(i)->setText(0, QString());
        row(i)->setText(1, QString());
        row(i)->setText(2, QStringLiteral(">"));
    });
    connect(&m_sender, &EmailSender::mailSent, this, [this](const QString &a) {
        lbSuccess->addItem(a);
        showProgress();
    });
    connect(&m_sender, &EmailSender::mailFailed, this, [this](const QString &a, int code, const QString &text) {
        lbFail->addItem(QStringLiteral("%1[%2-%3]").arg(a).arg(code).arg(text));
        showProgress();
    });
    connect(&m_sender, &EmailSender::retryScheduled, this, [this] { showProgress(); });
    connect(&m_sender, &EmailSender::protocolMessage, this, &TFrmEmail::appendLog);
    connect(&m_sender, &EmailSender::finished, this, &TFrmEmail::onFinished);
    connect(cbPurpose, &QComboBox::currentIndexChanged, this, &TFrmEmail::updateAdvertising);
    connect(edSubject, &QLineEdit::textChanged, this, &TFrmEmail::updateAdvertising);
    connect(sgList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *i) {
        if (i->column() == ColCheck)
            updateAdvertising();
    });
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &TFrmEmail::onTick);
}

void TFrmEmail::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Read once: a later activation (after the file dialog) keeps what was typed.
    if (m_loaded)
        return;
    m_loaded = true;
    const SmtpSettings s = SmtpSettings::load(AppPaths::programDir());
    edSmtp->setText(s.account.server);
    edUser->setText(s.account.user);
    edSenderName->setText(s.senderName);
    edSenderMail->setText(s.senderAddress);
    cbSecurity->setCurrentIndex(s.account.security == SmtpAccount::Security::Tls ? 1 : 0);
    spPort->setValue(s.account.port);
}

void TFrmEmail::done(int r)
{
    if (m_sender.isRunning())
        m_sender.stop();
    SmtpSettings s = SmtpSettings::load(AppPaths::programDir());
    s.account.server = edSmtp->text().trimmed();
    s.account.user = edUser->text().trimmed();
    s.account.port = spPort->value();
    s.account.security = cbSecurity->currentIndex() == 1 ? SmtpAccount::Security::Tls : SmtpAccount::Security::StartTls;
    s.senderName = edSenderName->text();
    s.senderAddress = edSenderMail->text().trimmed();
    s.save(AppPaths::programDir());
    edPassword->clear();
    if (Dm && Dm->DmQuery)
        Dm->DmQuery->closeQuery();
    QDialog::done(r);
}

void TFrmEmail::setTotal(int n)
{
    lbTotal->setText(QStringLiteral("전체 발송할 인원 : %1").arg(FormatNumber(n, QStringLiteral("0,"))));
}

void TFrmEmail::btnReadClick()
{
    sgList->setRowCount(0);
    pbRead->setValue(0);
    QList<EmailRecipient> list;
    if (Dm && Dm->DmQuery)
        list = ReadEmailRecipients(*Dm->DmQuery, [this](int done, int total) {
            pbRead->setMaximum(total);
            pbRead->setValue(done);
        });
    {
    // Filled whole before anything reacts to a changed check.
    const QSignalBlocker quiet(sgList);
    sgList->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        sgList->setItem(i, ColNo, new QTableWidgetItem(QString::number(i + 1)));
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        check->setCheckState(Qt::Checked);
        sgList->setItem(i, ColCheck, check);
        auto *name = new QTableWidgetItem(list[i].name);
        name->setData(Qt::UserRole, list[i].gono);
        sgList->setItem(i, ColName, name);
        sgList->setItem(i, ColMail, new QTableWidgetItem(list[i].address));
    }
    }
    sgList->viewport()->update();
    setTotal(int(list.size()));
    updateAdvertising();
}

namespace {
AdvertisingRule::Shop shopDetails()
{
    AdvertisingRule::Shop shop;
    if (Dm) {
        try {
            const QSqlRecord u = Dm->user();
            shop.name = u.value(QStringLiteral("Sangho")).toString().trimmed();
            shop.contact = u.value(QStringLiteral("Tel")).toString().trimmed();
        } catch (const DbError &) {
            // Reported as missing details when sending.
        }
    }
    shop.optOut = MessagingSettings::load(AppPaths::programDir()).optOut;
    return shop;
}
} // namespace

QStringList TFrmEmail::consentingAddresses(int *refused, int *noConsent) const
{
    QHash<QString, MessageQueries::Consent> consents;
    if (Dm) {
        try {
            consents = MessageQueries(Dm->db()).consents();
        } catch (const DbError &) {
            // No consent can be shown: nobody gets the advertisement.
        }
    }
    QStringList out;
    *refused = *noConsent = 0;
    for (int i = 0; i < sgList->rowCount(); ++i) {
        const QTableWidgetItem *check = sgList->item(i, ColCheck);
        if (!check || check->checkState() != Qt::Checked || !sgList->item(i, ColName) || !sgList->item(i, ColMail))
            continue;
        const auto it = consents.constFind(sgList->item(i, ColName)->data(Qt::UserRole).toString());
        const auto c = it == consents.constEnd() ? AdvertisingRule::Consent::NoConsent
                                                 : AdvertisingRule::consentOf(it->dmyn, it->lastPurchase, Clock::today());
        if (AdvertisingRule::mayReceive(c))
            out << sgList->item(i, ColMail)->text().trimmed();
        else if (c == AdvertisingRule::Consent::Refused)
            ++*refused;
        else
            ++*noConsent;
    }
    return out;
}

void TFrmEmail::updateAdvertising()
{
    if (cbPurpose->currentIndex() != 0) {
        lbAdPreview->setText(QStringLiteral("정보 메일은 쓴 그대로 갑니다."));
        lbLeftOut->clear();
        return;
    }
    const AdvertisingRule::Shop shop = shopDetails();
    lbAdPreview->setText(QStringLiteral("제목: %1\n본문 끝: %2")
                             .arg(AdvertisingRule::subjectForEmail(edSubject->text(), AdvertisingRule::Purpose::Advertising),
                                  AdvertisingRule::emailFooter(shop, false).trimmed().replace(QLatin1Char('\n'), QLatin1String(" / "))));
    int refused = 0, noConsent = 0;
    if (sgList->rowCount() > 0) {
        consentingAddresses(&refused, &noConsent);
        const QString left = AdvertisingRule::leftOutText(refused, noConsent);
        lbLeftOut->setText(left.isEmpty() ? QStringLiteral("광고 수신 동의: 모두 확인됨") : left);
    } else {
        lbLeftOut->clear();
    }
}

void TFrmEmail::btnCheckAllClick()
{
    for (int i = 0; i < sgList->rowCount(); ++i)
        sgList->item(i, ColCheck)->setCheckState(Qt::Checked);
}

void TFrmEmail::btnUncheckAllClick()
{
    for (int i = 0; i < sgList->rowCount(); ++i)
        sgList->item(i, ColCheck)->setCheckState(Qt::Unchecked);
}

void TFrmEmail::btnAttachClick()
{
    FileQuestion q;
    q.title = QStringLiteral("첨부");
    q.filter = QStringLiteral("All Files (*)");
    q.mode = FileQuestion::OpenOne;
    const QString path = AskForFile(this, q);
    if (!path.isEmpty())
        mmAttach->appendPlainText(path);
}

QStringList TFrmEmail::checkedAddresses() const
{
    QStringList out;
    for (int i = 0; i < sgList->rowCount(); ++i)
        if (sgList->item(i, ColCheck)->checkState() == Qt::Checked)
            out << sgList->item(i, ColMail)->text().trimmed();
    return out;
}

void TFrmEmail::btnSendClick()
{
    if (m_sender.isRunning())
        return;
    const bool ad = cbPurpose->currentIndex() == 0;
    const AdvertisingRule::Shop shop = shopDetails();
    if (ad) {
        if (const QString missing = AdvertisingRule::missingShopDetails(shop); !missing.isEmpty()) {
            Prompt::info(this, missing);
            return;
        }
    }
    int refused = 0, noConsent = 0;
    // An advertisement goes only to those who may receive it (정보통신망법 제50조).
    const QStringList queue = ad ? consentingAddresses(&refused, &noConsent) : checkedAddresses();
    if (ad) {
        const QString left = AdvertisingRule::leftOutText(refused, noConsent);
        lbLeftOut->setText(left);
        if (!left.isEmpty())
            appendLog(left + QStringLiteral(" - 광고 수신 동의가 없어 보내지 않습니다."));
    }
    setTotal(int(queue.size()));
    if (queue.isEmpty()) {
        Prompt::info(this, QStringLiteral("발송할 인원이 없습니다."));
        return;
    }
    SmtpAccount account = SmtpSettings::load(AppPaths::programDir()).account; // the trusted certificates
    account.server = edSmtp->text().trimmed();
    account.port = spPort->value();
    account.security = cbSecurity->currentIndex() == 1 ? SmtpAccount::Security::Tls : SmtpAccount::Security::StartTls;
    account.user = edUser->text().trimmed();
    account.password = edPassword->text();
    // The message names the empty field by its caption.
    const struct
    {
        bool empty;
        QLineEdit *edit;
        const char *text;
    } needed[] = {{account.server.isEmpty(), edSmtp, "SMTP 서버를 입력하세요."},
                  {account.user.isEmpty(), edUser, "SMTP 아이디를 입력하세요."},
                  {account.password.isEmpty(), edPassword, "SMTP 패스워드를 입력하세요."}};
    for (const auto &n : needed)
        if (n.empty) {
            Prompt::info(this, QString::fromUtf8(n.text));
            n.edit->setFocus();
            return;
        }
    MailContent content;
    content.senderName = edSenderName->text();
    content.senderAddress = edSenderMail->text().trimmed();
    if (content.senderName.trimmed().isEmpty() || content.senderAddress.isEmpty()) {
        Prompt::info(this, QStringLiteral("보내는 사람 메일 정보를 입력하세요."));
        return;
    }
    if (!IsValidEmail(content.senderAddress)) {
        Prompt::info(this, QStringLiteral("보낸 메일 주소가 올바르지 않습니다."));
        return;
    }
    content.html = cbFormat->currentIndex() == 0;
    content.subject = AdvertisingRule::subjectForEmail(edSubject->text(), ad ? AdvertisingRule::Purpose::Advertising
                                                                             : AdvertisingRule::Purpose::Information);
    content.body = mmBody->toPlainText() + (ad ? AdvertisingRule::emailFooter(shop, content.html) : QString());
    for (const QString &line : mmAttach->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            content.attachments << line.trimmed();
    QString error = account.check();
    if (error.isEmpty())
        error = MailMessage::checkHeaders(content);
    if (!error.isEmpty()) {
        Prompt::info(this, error);
        return;
    }

    btnSend->setEnabled(false);
    btnStop->setEnabled(true);
    lbUnsent->clear();
    pbSend->setRange(0, int(queue.size()));
    pbSend->setValue(0);
    for (int i = 0; i < lvSessions->topLevelItemCount(); ++i)
        lvSessions->topLevelItem(i)->setText(2, QString());
    m_tick.start();
    if (m_sender.start(account, content, queue, &error)) {
        showProgress();
    } else {
        SendSummary none;
        none.unsent = queue;
        m_tick.stop();
        btnSend->setEnabled(true);
        btnStop->setEnabled(false);
        lbUnsent->addItems(queue);
        Prompt::info(this, QStringLiteral("%1\r\r메일을 발송하지 못했습니다. 미발송 %2건")
                               .arg(error, FormatNumber(queue.size(), QStringLiteral("0,"))));
    }
}

void TFrmEmail::btnStopClick()
{
    if (!m_sender.isRunning())
        return;
    btnStop->setEnabled(false);
    for (int i = 0; i < lvSessions->topLevelItemCount(); ++i)
        lvSessions->topLevelItem(i)->setText(1, QString());
    m_sender.stop(); // returns at once; the end comes with finished
    showProgress();
}

void TFrmEmail::showProgress()
{
    const auto n = [](qint64 v) { return FormatNumber(v, QStringLiteral("0,")); };
    const auto span = [](qint64 ms) {
        const qint64 s = (ms + 999) / 1000;
        return s >= 60 ? QStringLiteral("%1분 %2초").arg(s / 60).arg(s % 60) : QStringLiteral("%1초").arg(s);
    };
    pbSend->setValue(qMin(pbSend->maximum(), m_sender.doneCount()));
    QString text = QStringLiteral("보냄 %1 / 전체 %2, 실패 %3")
                       .arg(n(m_sender.sentCount()), n(m_sender.totalCount()), n(m_sender.failedCount()));
    if (m_sender.waitingCount() > 0)
        text += QStringLiteral(", 일시 오류로 재시도 대기 %1건 (다음 시도 %2 후)")
                    .arg(n(m_sender.waitingCount()), span(m_sender.nextRetryInMs()));
    if (m_sender.waitedMs() > 0)
        text += QStringLiteral(", 재시도 대기 합계 %1").arg(span(m_sender.waitedMs()));
    if (m_sender.isStopping())
        text += QStringLiteral("\n중지하는 중: 서버가 받고 있는 메일 %1건의 응답을 기다립니다. 나머지는 보내지 않습니다.")
                    .arg(n(m_sender.awaitingAnswer()));
    lbProgress->setText(text);
}

void TFrmEmail::onTick()
{
    showProgress();
    for (int i = 0; i < lvSessions->topLevelItemCount(); ++i)
        if (!m_sender.sessionAddress(i).isEmpty())
            lvSessions->topLevelItem(i)->setText(3, QString::number(m_sender.sessionSeconds(i)));
}

void TFrmEmail::appendLog(const QString &line)
{
    // Lines come in bursts: the box takes them a few times a second.
    m_pendingLog << line;
    if (m_pendingLog.size() > kLogLines)
        m_pendingLog.remove(0, m_pendingLog.size() - kLogLines);
    if (!m_logFlush.isActive())
        m_logFlush.start();
}

void TFrmEmail::flushLog()
{
    if (m_pendingLog.isEmpty())
        return;
    mmLog->appendPlainText(m_pendingLog.join(QLatin1Char('\n')));
    m_pendingLog.clear();
}

void TFrmEmail::onFinished(const SendSummary &s)
{
    m_tick.stop();
    flushLog();
    showProgress();
    btnSend->setEnabled(true);
    btnStop->setEnabled(false);
    for (int i = 0; i < lvSessions->topLevelItemCount(); ++i) {
        lvSessions->topLevelItem(i)->setText(0, QString());
        lvSessions->topLevelItem(i)->setText(1, QString());
    }
    lbUnsent->addItems(s.unsent);
    if (!s.stopped && s.failed.isEmpty() && s.unsent.isEmpty()) {
        Prompt::info(this, QStringLiteral("메일을 모두 발송 하였습니다.!"));
        return;
    }
    QString text = !s.fatal.isEmpty() ? s.fatal
                   : s.stopped      ? QStringLiteral("메일 발송을 중지했습니다.")
                                    : QStringLiteral("메일 발송을 마쳤습니다.");
    text += QStringLiteral("\r\r성공 %1건, 실패 %2건, 미발송 %3건")
                .arg(FormatNumber(s.sent.size(), QStringLiteral("0,")), FormatNumber(s.failed.size(), QStringLiteral("0,")),
                     FormatNumber(s.unsent.size(), QStringLiteral("0,")));
    if (s.stopped || !s.fatal.isEmpty())
        text += QStringLiteral("\r\r성공은 서버가 받은 메일, 미발송은 서버에 넘기기 전에 멈춘 메일입니다. "
                               "미발송 명단만 다시 보내면 됩니다.");
    if (s.retries > 0)
        text += QStringLiteral("\r\r일시 오류로 다시 시도 %1번, 대기 합계 %2초")
                    .arg(s.retries)
                    .arg((s.waitedMs + 999) / 1000);
    if (!s.failedAddresses.isEmpty())
        text += QStringLiteral("\r\r실패 : %1").arg(listed(s.failedAddresses));
    if (!s.unsent.isEmpty())
        text += QStringLiteral("\r\r미발송 : %1").arg(listed(s.unsent));
    Prompt::info(this, text);
}
