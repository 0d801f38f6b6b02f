#include "TFrmXroshot.h"
#include "HttpsMsgGate.h"
#include "OperatorPages.h"
#include "SensGate.h"
#include "XroshotSession.h"
#include "common/AdvertisingRule.h"
#include "common/AppPaths.h"
#include "common/MessagingSettings.h"
#include "common/Clock.h"
#include "common/Cp949.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "data/Dm.h"
#include "data/MessageQueries.h"
#include "data/SmsQueries.h"
#include "widgets/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

std::function<bool(const QUrl &)> TFrmXroshot::openUrl = [](const QUrl &url) {
    return QDesktopServices::openUrl(url);
};

namespace {
const char *const kPalette[11][5] = {
    {"*^^*", "♡.♡", "@_@", "☞_☜", "ㅠ.ㅠ"},
    {"↖(^-^)↗", "*♥o♥*", "Θ_Θ", "(( > < ))", "q.p"},
    {"(*^ㅡ^*)", "(⌒.^)^ε^)", "~o~", "⊙.⊙", "T.T"},
    {"^____^", "^_~♥", "(g_g)", "(o).(o)", "`_`"},
    {"(*^▽^*)", "(^*^)kiss", "(-.-)Zz", "★.★", "(!_!)"},
    {"@[_]~~", "＼(`0`ㆀ)", "@_O", "┏(` `)┛", "@)-)-"},
    {"『", "』", "※", "☆", "★"},
    {"→", "←", "↑", "↓", "↔"},
    {"◁", "◀", "▷", "▶", "♡"},
    {"♥", "♧", "◈", "▣", "♨"},
    {"☏", "☎", "☜", "☞", ""},
};
const char *const kThemes[] = {"전체", "사랑&우정", "엽기&유머", "축하&안부", "위로&격려", "날씨&계절", "안내&홍보", "기타"};

QString count(int n)
{
    return QLocale(QLocale::English).toString(n);
}

QLineEdit *digitsEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaxLength(20);
    return e;
}
} // namespace

std::unique_ptr<TextGateway> TFrmXroshot::gatewayFromSettings()
{
    const MessagingSettings m = MessagingSettings::load(AppPaths::programDir());
    if (m.provider == MessagingSettings::Provider::Sens) {
        SensSettings s;
        IniFile install(AppPaths::file(QStringLiteral("Install.ini")));
        const QString base = install.readString(QStringLiteral("Sens"), QStringLiteral("BaseAddress")).trimmed();
        if (!base.isEmpty())
            s.baseAddress = base;
        s.caFile = install.readString(QStringLiteral("Sens"), QStringLiteral("CaFile")).trimmed();
        s.serviceId = m.sensServiceId;
        s.accessKey = m.sensAccessKey;
        s.secretKey = m.sensSecretKey;
        return std::make_unique<SensGate>(s);
    }
    return std::make_unique<HttpsMsgGate>(GatewaySettings::fromInstall());
}

TFrmXroshot::TFrmXroshot(QWidget *parent) : TFrmXroshot(gatewayFromSettings(), parent)
{
    m_settings = GatewaySettings::fromInstall();
}

TFrmXroshot::TFrmXroshot(const GatewaySettings &settings, QWidget *parent)
    : TFrmXroshot(std::make_unique<HttpsMsgGate>(settings), parent)
{
    m_settings = settings;
}

TFrmXroshot::TFrmXroshot(std::unique_ptr<TextGateway> gate, QWidget *parent)
    : QDialog(parent), m_gate(std::move(gate))
{
    m_session = std::make_unique<XroshotSession>(*m_gate, Dm ? &Dm->db() : nullptr);
    build();
    init();
}

void TFrmXroshot::init()
{
    connect(m_session.get(), &XroshotSession::logLine, memLog, &QPlainTextEdit::appendPlainText);
    connect(m_session.get(), &XroshotSession::progress, this, [this](int done, int max) {
        progress->setMaximum(qMax(1, max));
        progress->setValue(done);
    });
    connect(m_session.get(), &XroshotSession::countersChanged, this, &TFrmXroshot::showCounters);
    connect(m_session.get(), &XroshotSession::failuresAdded, this,
            [this](const QStringList &entries) { lstFailures->addItems(entries); });
    connect(m_session.get(), &XroshotSession::sendFinished, this, [this](MsgKind kind, const QString &msg) {
        btnStop->setEnabled(false);
        (kind == MsgKind::Text ? btnSmsSend : btnVoiceSend)->setEnabled(false);
        // The other kind may go once per connection too.
        (kind == MsgKind::Text ? btnVoiceSend : btnSmsSend)->setEnabled(m_session->sendAllowed() &&
                                                                        (kind == MsgKind::Text ? !m_voiceUsed : !m_smsUsed) &&
                                                                        (kind == MsgKind::Voice || m_gate->hasVoice()));
        Prompt::info(this, msg);
        tabs->setCurrentIndex(3);
    });
    connect(m_session.get(), &XroshotSession::stopped, this, [this](const QString &msg) {
        btnConnect->setText(QStringLiteral("크로샷 접속"));
        btnConnect->setEnabled(true);
        Prompt::info(this, msg);
    });
    connect(m_session.get(), &XroshotSession::connectFinished, this, [this](const XroshotSession::ConnectOutcome &out) {
        edPassword->clear(); // kept by the session for a repeated sign-in only
        btnConnect->setEnabled(!out.connected);
        btnConnect->setText(out.connected ? QStringLiteral("접속 완료") : QStringLiteral("크로샷 접속"));
        if (auto *h = qobject_cast<HttpsMsgGate *>(m_gate.get()))
            m_offsetMs = h->serverOffsetMs();
        m_smsUsed = m_voiceUsed = false;
        btnSmsSend->setEnabled(out.sendAllowed);
        btnVoiceSend->setEnabled(out.sendAllowed && m_gate->hasVoice());
        if (!out.message.isEmpty())
            Prompt::info(this, out.message);
        else if (!out.connected)
            tabs->setCurrentIndex(3); // the service's answer is in the log
    });
    if (!m_gate->hasVoice())
        tabs->setTabEnabled(2, false); // voice only where the provider has it
    if (!m_gate->needsSignIn()) {
        edId->setEnabled(false);
        edPassword->setEnabled(false);
        btnConnect->setText(QStringLiteral("문자 서비스 연결"));
    }
    // Batches whose results did not all come in before: looked up again.
    m_session->resumeStored();
}

TFrmXroshot::~TFrmXroshot()
{
    FormClose();
}

void TFrmXroshot::build()
{
    setObjectName(QStringLiteral("FrmXroshot"));
    setWindowTitle(QStringLiteral("크로샷 메세지  전송 프로그램"));
    resize(900, 640);
    auto *root = new QVBoxLayout(this);

    buildAccountRow(root);
    buildCounters(root);
    buildReservation(root);

    tabs = new QTabWidget(this);
    root->addWidget(tabs, 1);

    buildRecipientsTab();
    buildTextTab();
    buildVoiceTab();

    memLog = new QPlainTextEdit(tabs);
    memLog->setReadOnly(true);
    tabs->addTab(memLog, QStringLiteral("전송결과(Message Log)  "));
    lstFailures = new QListWidget(tabs);
    tabs->addTab(lstFailures, QStringLiteral("전송실패 명단"));

    btnSmsSend->setEnabled(false);
    btnVoiceSend->setEnabled(false);

    connectActions();
}

void TFrmXroshot::buildAccountRow(QBoxLayout *root)
{
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("아이디"), this));
    edId = new QLineEdit(this);
    edId->setMaxLength(30);
    top->addWidget(edId);
    top->addWidget(new QLabel(QStringLiteral("비밀번호"), this));
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);
    top->addWidget(edPassword);
    btnConnect = new QPushButton(QStringLiteral("크로샷 접속"), this);
    top->addWidget(btnConnect);
    top->addStretch();
    btnRegister = new QPushButton(QStringLiteral("신규 가입"), this);
    btnMember = new QPushButton(QStringLiteral("개인정보 변경"), this);
    btnResult = new QPushButton(QStringLiteral("전송 결과 확인"), this);
    btnCharge = new QPushButton(QStringLiteral("이용 요금 조회"), this);
    for (QPushButton *b : {btnRegister, btnMember, btnResult, btnCharge})
        top->addWidget(b);
    root->addLayout(top);
}

void TFrmXroshot::buildCounters(QBoxLayout *root)
{
    auto *counters = new QHBoxLayout;
    auto addCounter = [&](const QString &caption, QLabel *&value) {
        counters->addWidget(new QLabel(caption, this));
        value = new QLabel(QStringLiteral("0"), this);
        value->setMinimumWidth(60);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        counters->addWidget(value);
    };
    addCounter(QStringLiteral("명단수"), lblListCount);
    addCounter(QStringLiteral("발송인원수"), lblSent);
    addCounter(QStringLiteral("성공인원수"), lblSuccess);
    addCounter(QStringLiteral("실패인원수"), lblFailure);
    progress = new QProgressBar(this);
    progress->setValue(0);
    counters->addWidget(progress, 1);
    root->addLayout(counters);
}

void TFrmXroshot::buildReservation(QBoxLayout *root)
{
    auto *reserve = new QHBoxLayout;
    chkReserve = new QCheckBox(QStringLiteral("예약발송"), this);
    edReserveDate = new QDateEdit(this);
    edReserveDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edReserveDate->setCalendarPopup(true);
    edReserveDate->setDate(Clock::today());
    cbHour = new QComboBox(this);
    for (int h = 0; h < 24; ++h)
        cbHour->addItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    cbMinute = new QComboBox(this);
    for (int m = 0; m < 60; m += 10)
        cbMinute->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    reserve->addWidget(chkReserve);
    reserve->addWidget(edReserveDate);
    reserve->addWidget(cbHour);
    reserve->addWidget(new QLabel(QStringLiteral("시"), this));
    reserve->addWidget(cbMinute);
    reserve->addWidget(new QLabel(QStringLiteral("분"), this));
    reserve->addSpacing(24);
    reserve->addWidget(new QLabel(QStringLiteral("구분"), this));
    cbPurpose = new QComboBox(this);
    cbPurpose->addItems({QStringLiteral("광고"), QStringLiteral("정보")});
    cbPurpose->setToolTip(QStringLiteral("할인·행사·쿠폰·생일 축하 쿠폰 등은 광고입니다(정보통신망법 제50조). "
                                         "예약 안내·미수금 안내 같은 정보는 '정보'로 보내세요."));
    reserve->addWidget(cbPurpose);
    lblLeftOut = new QLabel(this);
    lblLeftOut->setObjectName(QStringLiteral("lblLeftOut"));
    // Room for the longest count, so it is never cut at the window's edge.
    lblLeftOut->setMinimumWidth(
        lblLeftOut->fontMetrics().horizontalAdvance(QStringLiteral("광고 제외 9,999명 (수신 동의 없음 9,999명, 수신 거부 9,999명)")));
    reserve->addWidget(lblLeftOut);
    reserve->addStretch();
    btnStop = new QPushButton(QStringLiteral("중지"), this);
    btnStop->setEnabled(false);
    reserve->addWidget(btnStop);
    root->addLayout(reserve);
    for (QWidget *w : {static_cast<QWidget *>(edReserveDate), static_cast<QWidget *>(cbHour),
                       static_cast<QWidget *>(cbMinute)})
        w->setEnabled(false);
}

void TFrmXroshot::buildRecipientsTab()
{
    auto *pList = new QWidget(tabs);
    auto *lList = new QVBoxLayout(pList);
    auto *listButtons = new QHBoxLayout;
    btnReadList = new QPushButton(QStringLiteral("발송 명단 읽기"), pList);
    btnSelectAll = new QPushButton(QStringLiteral("모두 선택"), pList);
    btnSelectNone = new QPushButton(QStringLiteral("선택 해제"), pList);
    for (QPushButton *b : {btnReadList, btnSelectAll, btnSelectNone})
        listButtons->addWidget(b);
    listButtons->addStretch();
    lList->addLayout(listButtons);
    grdList = new QTableWidget(0, 5, pList);
    grdList->setHorizontalHeaderLabels({QStringLiteral("순번"), QStringLiteral("선택"), QStringLiteral("성명"),
                                        QStringLiteral("이동전화"), QStringLiteral("전화번호")});
    grdList->verticalHeader()->hide();
    grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdList->horizontalHeader()->setStretchLastSection(true);
    lList->addWidget(grdList);
    tabs->addTab(pList, QStringLiteral("전송 명단  "));
}

void TFrmXroshot::buildTextTab()
{
    auto *pSms = new QWidget(tabs);
    auto *lSms = new QGridLayout(pSms);
    lSms->addWidget(new QLabel(QStringLiteral("문자제목"), pSms), 0, 0);
    edSmsSubject = new QLineEdit(pSms);
    edSmsSubject->setMaxLength(40);
    lSms->addWidget(edSmsSubject, 0, 1);
    lSms->addWidget(new QLabel(QStringLiteral("회신번호"), pSms), 1, 0);
    edSmsCallback = digitsEdit(pSms);
    lSms->addWidget(edSmsCallback, 1, 1);
    edSms = new QPlainTextEdit(pSms);
    edSms->setMaximumHeight(80);
    lSms->addWidget(edSms, 2, 0, 1, 2);
    lSms->addWidget(new QLabel(QStringLiteral("받는 분에게 보이는 문자"), pSms), 3, 0, 1, 2);
    edSmsPreview = new QPlainTextEdit(pSms);
    edSmsPreview->setObjectName(QStringLiteral("edSmsPreview"));
    edSmsPreview->setReadOnly(true);
    edSmsPreview->setMaximumHeight(96);
    edSmsPreview->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #f4f4f4; }"));
    lSms->addWidget(edSmsPreview, 4, 0, 1, 2);
    lblSmsBytes = new QLabel(QStringLiteral("0/80 Byte"), pSms);
    lblSmsBytes->setMinimumWidth(lblSmsBytes->fontMetrics().horizontalAdvance(QStringLiteral("0,000/1,000 Byte")) + 8);
    lSms->addWidget(lblSmsBytes, 5, 0);
    btnSmsSend = new QPushButton(QStringLiteral("문자 전송"), pSms);
    lSms->addWidget(btnSmsSend, 5, 1, Qt::AlignRight);
    grdPalette = new QTableWidget(11, 5, pSms);
    grdPalette->horizontalHeader()->hide();
    grdPalette->verticalHeader()->hide();
    grdPalette->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPalette->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    lSms->addWidget(grdPalette, 6, 0, 1, 2);
    auto *saved = new QGroupBox(QStringLiteral("저장된 문자"), pSms);
    auto *lSaved = new QVBoxLayout(saved);
    cbTheme = new QComboBox(saved);
    cbTheme->setPlaceholderText(QStringLiteral("선택"));
    for (const char *t : kThemes)
        cbTheme->addItem(QString::fromUtf8(t));
    cbTheme->setCurrentIndex(-1);
    lSaved->addWidget(cbTheme);
    grdSaved = new QTableView(saved);
    grdSaved->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSaved->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSaved->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSaved->verticalHeader()->hide();
    lSaved->addWidget(grdSaved);
    auto *lSavedButtons = new QHBoxLayout;
    btnSaveText = new QPushButton(QStringLiteral("발송 내용 저장"), saved);
    btnDeleteText = new QPushButton(QStringLiteral("삭제"), saved);
    lSavedButtons->addWidget(btnSaveText);
    lSavedButtons->addWidget(btnDeleteText);
    lSaved->addLayout(lSavedButtons);
    lSms->addWidget(saved, 0, 2, 7, 1);
    lSms->setColumnStretch(1, 1);
    lSms->setColumnStretch(2, 1);
    tabs->addTab(pSms, QStringLiteral("문자  메세지   "));
}

void TFrmXroshot::buildVoiceTab()
{
    auto *pVoice = new QWidget(tabs);
    auto *lVoice = new QGridLayout(pVoice);
    lVoice->addWidget(new QLabel(QStringLiteral("메세지 제목"), pVoice), 0, 0);
    edVoiceSubject = new QLineEdit(pVoice);
    edVoiceSubject->setMaxLength(40);
    lVoice->addWidget(edVoiceSubject, 0, 1, 1, 3);
    lVoice->addWidget(new QLabel(QStringLiteral("회신번호"), pVoice), 1, 0);
    edVoiceCallback = digitsEdit(pVoice);
    lVoice->addWidget(edVoiceCallback, 1, 1);
    lVoice->addWidget(new QLabel(QStringLiteral("우선 번호"), pVoice), 1, 2);
    cbVoiceNumber = new QComboBox(pVoice);
    cbVoiceNumber->addItems({QStringLiteral("전화번호"), QStringLiteral("이동전화")});
    lVoice->addWidget(cbVoiceNumber, 1, 3);
    edVoice = new QPlainTextEdit(pVoice);
    lVoice->addWidget(edVoice, 2, 0, 1, 4);
    auto *voiceBottom = new QHBoxLayout;
    lblVoiceBytes = new QLabel(QStringLiteral("0/1,000 Byte"), pVoice);
    lblVoiceBytes->setMinimumWidth(lblVoiceBytes->fontMetrics().horizontalAdvance(QStringLiteral("0,000/1,000 Byte")) + 8);
    voiceBottom->addWidget(lblVoiceBytes);
    chkAnswer = new QCheckBox(QStringLiteral("답변 받기"), pVoice);
    voiceBottom->addWidget(chkAnswer);
    voiceBottom->addWidget(new QLabel(QStringLiteral("응답갯수"), pVoice));
    cbAnswers = new QComboBox(pVoice);
    cbAnswers->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                         QStringLiteral("4"), QStringLiteral("5")});
    cbAnswers->setEnabled(false);
    voiceBottom->addWidget(cbAnswers);
    voiceBottom->addStretch();
    btnVoiceSend = new QPushButton(QStringLiteral("음성 전송"), pVoice);
    voiceBottom->addWidget(btnVoiceSend);
    lVoice->addLayout(voiceBottom, 3, 0, 1, 4);
    lVoice->setColumnStretch(1, 1);
    tabs->addTab(pVoice, QStringLiteral("음성 메세지  "));
}

void TFrmXroshot::connectActions()
{
    // Enter in a box moves on (or connects); it never clicks a button.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    for (QWidget *w : {static_cast<QWidget *>(edId), static_cast<QWidget *>(edPassword),
                       static_cast<QWidget *>(edSmsSubject), static_cast<QWidget *>(edSmsCallback),
                       static_cast<QWidget *>(edVoiceSubject), static_cast<QWidget *>(edVoiceCallback)})
        w->installEventFilter(this);
    connect(btnConnect, &QPushButton::clicked, this, &TFrmXroshot::btnConnectClick);
    connect(edPassword, &QLineEdit::returnPressed, this, [this] {
        if (!m_session->isConnected())
            btnConnectClick();
    });
    connect(edId, &QLineEdit::returnPressed, edPassword, qOverload<>(&QWidget::setFocus));
    connect(edSmsSubject, &QLineEdit::returnPressed, edSmsCallback, qOverload<>(&QWidget::setFocus));
    connect(edVoiceSubject, &QLineEdit::returnPressed, edVoiceCallback, qOverload<>(&QWidget::setFocus));
    connect(btnReadList, &QPushButton::clicked, this, &TFrmXroshot::btnReadListClick);
    auto checkAll = [this](bool on) {
        {
            const QSignalBlocker quiet(grdList); // one count for the whole list, not one per row
            for (int r = 0; r < grdList->rowCount(); ++r)
                grdList->item(r, 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        grdList->viewport()->update();
        updateLeftOut();
    };
    connect(btnSelectAll, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
    connect(btnSelectNone, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
    connect(btnSmsSend, &QPushButton::clicked, this, &TFrmXroshot::btnSmsSendClick);
    connect(btnVoiceSend, &QPushButton::clicked, this, &TFrmXroshot::btnVoiceSendClick);
    connect(btnSaveText, &QPushButton::clicked, this, &TFrmXroshot::btnSaveTextClick);
    connect(btnDeleteText, &QPushButton::clicked, this, &TFrmXroshot::btnDeleteTextClick);
    connect(cbTheme, &QComboBox::currentIndexChanged, this, &TFrmXroshot::refreshSaved);
    connect(grdSaved, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (Dm)
            edSms->setPlainText(Dm->QrSMS->value(i.row(), QStringLiteral("aText")).toString());
    });
    connect(edSms, &QPlainTextEdit::textChanged, this, [this] { limitText(edSms, MsgKind::Text); });
    connect(edVoice, &QPlainTextEdit::textChanged, this, [this] { limitText(edVoice, MsgKind::Voice); });
    connect(grdPalette, &QTableWidget::cellClicked, this, [this](int r, int c) {
        const QString add = grdPalette->item(r, c) ? grdPalette->item(r, c)->text() : QString();
        const QString before = edSms->toPlainText();
        m_cutting = true; // measured whole, with what an advertisement adds
        edSms->setPlainText(before + add);
        m_cutting = false;
        if (add.isEmpty() || Cp949Length(composedText(MsgKind::Text)) > m_gate->maxTextBytes())
            edSms->setPlainText(before);
        else
            limitText(edSms, MsgKind::Text);
        edSms->moveCursor(QTextCursor::End);
    });
    connect(cbPurpose, &QComboBox::currentIndexChanged, this, [this] {
        limitText(edSms, MsgKind::Text);
        limitText(edVoice, MsgKind::Voice);
        updateLeftOut();
    });
    connect(edSmsCallback, &QLineEdit::textChanged, this, [this] { limitText(edSms, MsgKind::Text); });
    connect(btnStop, &QPushButton::clicked, this, &TFrmXroshot::btnStopClick);
    connect(grdList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *i) {
        if (i->column() == 1)
            updateLeftOut();
    });
    connect(chkReserve, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget *w : {static_cast<QWidget *>(edReserveDate), static_cast<QWidget *>(cbHour),
                           static_cast<QWidget *>(cbMinute)})
            w->setEnabled(on);
        if (on) {
            const QDateTime now = Clock::now().addMSecs(m_offsetMs);
            edReserveDate->setDate(now.date());
            cbHour->setCurrentIndex(now.addSecs(qint64(0.05 * 86400)).time().hour());
        }
    });
    connect(chkAnswer, &QCheckBox::toggled, cbAnswers, &QWidget::setEnabled);
    connect(btnRegister, &QPushButton::clicked, this, [this] { openOperatorPage(int(OperatorPage::Register)); });
    connect(btnMember, &QPushButton::clicked, this, [this] { openOperatorPage(int(OperatorPage::Member)); });
    connect(btnResult, &QPushButton::clicked, this, [this] { openOperatorPage(int(OperatorPage::Result)); });
    connect(btnCharge, &QPushButton::clicked, this, [this] { openOperatorPage(int(OperatorPage::Charge)); });
}

bool TFrmXroshot::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Up and Down move within each pair of boxes.
            const QList<QWidget *> pairs[] = {{edId, edPassword}, {edSmsSubject, edSmsCallback},
                                              {edVoiceSubject, edVoiceCallback}};
            for (const QList<QWidget *> &p : pairs) {
                const int i = p.indexOf(static_cast<QWidget *>(o));
                if (i < 0)
                    continue;
                const int to = key == Qt::Key_Down ? i + 1 : i - 1;
                if (to >= 0 && to < p.size())
                    p.at(to)->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmXroshot::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TFrmXroshot::FormActivate()
{
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 5; ++c)
            grdPalette->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(kPalette[r][c])));
    cbVoiceNumber->setCurrentIndex(0);
    IniFile ini = TamvoIni(AppPaths::programDir());
    if (ini.exists()) {
        edId->setText(ini.readString(IniKeys::GatewayId, IniKeys::Key0));
        edSmsCallback->setText(ini.readString(IniKeys::SenderTel, IniKeys::Key0));
        edVoiceCallback->setText(ini.readString(IniKeys::OtherTel, IniKeys::Key0));
    }
}

void TFrmXroshot::done(int r)
{
    // Closing mid-send would drop the batches not yet requested without a word.
    if (m_session && m_session->isSending()) {
        const int left = m_session->unrequestedPeople();
        if (!Prompt::confirm(this, QStringLiteral("메세지 전송요청 중입니다.\r\r지금 닫으면 아직 요청하지 않은 %1명에게는 "
                                                  "보내지 않습니다.\r닫을까요?")
                                       .arg(left)))
            return;
        m_session->stopSend();
    }
    FormClose();
    QDialog::done(r);
}

void TFrmXroshot::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_session->disconnectGate();
    if (!m_activated)
        return;
    IniFile ini = TamvoIni(AppPaths::programDir());
    ini.writeString(IniKeys::GatewayId, IniKeys::Key0, edId->text());
    ini.writeString(IniKeys::SenderTel, IniKeys::Key0, edSmsCallback->text());
    ini.writeString(IniKeys::OtherTel, IniKeys::Key0, edVoiceCallback->text());
}

void TFrmXroshot::btnReadListClick()
{
    grdList->setRowCount(0);
    m_rows.clear();
    if (Dm && Dm->DmQuery->isActive()) {
        try {
            m_rows = ReadRecipients(*Dm->DmQuery);
        } catch (const DbError &e) {
            Prompt::error(this, e.message(), QStringLiteral("에러 발생!"));
        }
    }
    progress->setMaximum(qMax(1, int(m_rows.size())));
    const QSignalBlocker quiet(grdList); // rows are whole before anything counts them
    grdList->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const RecipientRow &r = m_rows.at(i);
        auto *num = new QTableWidgetItem(QString::number(i + 1));
        num->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdList->setItem(i, 0, num);
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        check->setCheckState(Qt::Checked);
        grdList->setItem(i, 1, check);
        grdList->setItem(i, 2, new QTableWidgetItem(r.name));
        grdList->setItem(i, 3, new QTableWidgetItem(r.mobile));
        grdList->setItem(i, 4, new QTableWidgetItem(r.tel));
        progress->setValue(i + 1);
    }
    // Read: the bar goes back to empty, so it only ever shows what was sent.
    progress->setValue(0);
    grdList->viewport()->update();
    lblListCount->setText(count(int(m_rows.size())));
    readConsents();
    updateLeftOut();
}

void TFrmXroshot::readConsents()
{
    m_consents.clear();
    if (!Dm)
        return;
    try {
        m_consents = MessageQueries(Dm->db()).consents();
    } catch (const DbError &e) {
        Prompt::error(this, e.message(), QStringLiteral("에러 발생!"));
    }
}

bool TFrmXroshot::advertising() const
{
    return cbPurpose->currentIndex() == 0;
}

QString TFrmXroshot::senderNumber(MsgKind kind) const
{
    return (kind == MsgKind::Text ? edSmsCallback : edVoiceCallback)->text();
}

QString TFrmXroshot::composedText(MsgKind kind) const
{
    AdvertisingRule::Shop shop;
    if (Dm) {
        try {
            const QSqlRecord u = Dm->user();
            shop.name = u.value(QStringLiteral("Sangho")).toString();
            shop.contact = u.value(QStringLiteral("Tel")).toString();
        } catch (const DbError &) {
            // Shown as missing when the send is checked.
        }
    }
    shop.optOut = MessagingSettings::load(AppPaths::programDir()).optOut;
    const QString body = (kind == MsgKind::Text ? edSms : edVoice)->toPlainText();
    return AdvertisingRule::composeText(body, advertising() ? AdvertisingRule::Purpose::Advertising
                                                            : AdvertisingRule::Purpose::Information,
                                        shop, senderNumber(kind));
}

void TFrmXroshot::updatePreview()
{
    edSmsPreview->setPlainText(composedText(MsgKind::Text));
}

void TFrmXroshot::updateLeftOut()
{
    if (!advertising() || m_rows.isEmpty()) {
        lblLeftOut->clear();
        return;
    }
    const ConsentSplit split = FilterForAdvertising(gridRows(), m_consents, Clock::today());
    const QString text = AdvertisingRule::leftOutText(split.refused, split.noConsent);
    lblLeftOut->setText(text.isEmpty() ? QStringLiteral("광고 수신 동의: 모두 확인됨") : text);
    lblLeftOut->setToolTip(QStringLiteral("광고는 발송 '허용' 고객과, 6개월 안에 구매하고 거부하지 않은 고객에게만 갑니다\r"
                                          "(정보통신망법 제50조제1항, 시행령 제61조). 발송 '거부'와 빈칸은 동의 없음으로 봅니다."));
}

QList<RecipientRow> TFrmXroshot::gridRows() const
{
    QList<RecipientRow> rows = m_rows;
    for (int i = 0; i < rows.size() && i < grdList->rowCount(); ++i)
        rows[i].checked = grdList->item(i, 1) && grdList->item(i, 1)->checkState() == Qt::Checked;
    return rows;
}

void TFrmXroshot::btnConnectClick()
{
    if (m_session->isConnecting())
        return;
    memLog->clear();
    btnSmsSend->setEnabled(false);
    btnVoiceSend->setEnabled(false);
    if (const QString problem = m_gate->setupProblem(); !problem.isEmpty()) {
        Prompt::info(this, problem);
        return;
    }
    btnConnect->setEnabled(false);
    btnConnect->setText(QStringLiteral("접속 중..."));
    // Answers through connectFinished; the window stays live meanwhile.
    m_session->connectGate(edId->text().trimmed(), edPassword->text());
}

void TFrmXroshot::btnStopClick()
{
    m_session->stopSend();
    btnStop->setEnabled(false);
}

void TFrmXroshot::btnSmsSendClick()
{
    send(MsgKind::Text);
}

void TFrmXroshot::btnVoiceSendClick()
{
    send(MsgKind::Voice);
}

void TFrmXroshot::send(MsgKind kind)
{
    if (!m_session->sendAllowed() || m_session->isSending())
        return;
    const bool text = kind == MsgKind::Text;
    memLog->clear();
    lstFailures->clear();
    lblSuccess->setText(QStringLiteral("0"));
    lblFailure->setText(QStringLiteral("0"));
    lblSent->setText(QStringLiteral("0"));

    SendForm f;
    f.kind = kind;
    f.reserve = chkReserve->isChecked();
    f.reserveDate = edReserveDate->date();
    f.hour = cbHour->currentIndex();
    f.minute = cbMinute->currentIndex() * 10;
    f.subject = (text ? edSmsSubject : edVoiceSubject)->text();
    f.callbackNumber = (text ? edSmsCallback : edVoiceCallback)->text();
    const bool ad = advertising();
    f.content = (text ? edSms : edVoice)->toPlainText().isEmpty() ? QString() : composedText(kind);
    f.textLimit = m_gate->maxTextBytes();
    // Our time as the gateway sees it; the computer's clock is left alone.
    const QDateTime now = Clock::now().addMSecs(m_offsetMs);
    const SendCheck check = CheckSendForm(f, now);
    if (!check.error.isEmpty()) {
        Prompt::info(this, check.error);
        return;
    }
    QList<RecipientRow> rows = gridRows();
    if (ad) {
        AdvertisingRule::Shop shop;
        try {
            const QSqlRecord u = Dm->user();
            shop.name = u.value(QStringLiteral("Sangho")).toString();
            shop.contact = u.value(QStringLiteral("Tel")).toString();
        } catch (const DbError &e) {
            Prompt::error(this, e.message(), QStringLiteral("에러 발생!"));
            return;
        }
        shop.optOut = MessagingSettings::load(AppPaths::programDir()).optOut;
        if (const QString missing = AdvertisingRule::missingShopDetails(shop); !missing.isEmpty()) {
            Prompt::info(this, missing);
            return;
        }
        const QDateTime delivery = QDateTime::fromString(check.sendTime, QStringLiteral("yyyyMMddHHmmss"));
        if (const QString night = AdvertisingRule::nightRefusal(delivery, AdvertisingRule::Channel::Text);
            !night.isEmpty()) {
            Prompt::info(this, night);
            return;
        }
        readConsents(); // as they are now, not as when the list was read
        const ConsentSplit split = FilterForAdvertising(rows, m_consents, now.date());
        rows = split.rows;
        if (const QString left = AdvertisingRule::leftOutText(split.refused, split.noConsent); !left.isEmpty()) {
            lblLeftOut->setText(left);
            memLog->appendPlainText(left + QStringLiteral(" - 광고 수신 동의가 없어 보내지 않습니다."));
        }
    }
    const SendBatches b = BuildSendBatches(rows, kind, cbVoiceNumber->currentIndex() == 0);
    if (b.tooMany) {
        Prompt::info(this, kTooManyText);
        return;
    }
    if (b.total == 0) {
        Prompt::info(this, kNoRecipientText);
        return;
    }
    lblListCount->setText(count(b.total));
    (text ? m_smsUsed : m_voiceUsed) = true;
    btnSmsSend->setEnabled(false);
    btnVoiceSend->setEnabled(false);
    const int answers = !text && chkAnswer->isChecked() ? cbAnswers->currentIndex() : 0;
    QString error;
    if (!m_session->startSend(kind, f, check.sendTime, b.batches, answers, ad, &error)) {
        (text ? m_smsUsed : m_voiceUsed) = false;
        btnSmsSend->setEnabled(true);
        btnVoiceSend->setEnabled(m_gate->hasVoice());
        Prompt::error(this, error, QStringLiteral("에러 발생!"));
        return;
    }
    btnStop->setEnabled(true);
}

void TFrmXroshot::showCounters()
{
    const int s = m_session->successCount(), f = m_session->failureCount();
    lblSuccess->setText(count(s));
    lblFailure->setText(count(f));
    lblSent->setText(count(s + f));
}

void TFrmXroshot::limitText(QPlainTextEdit *edit, MsgKind kind)
{
    if (m_cutting)
        return;
    // What an advertisement adds counts too: the limit is on what arrives.
    const int limit = kind == MsgKind::Text ? m_gate->maxTextBytes() : XroshotLimits::VoiceBytes;
    QString t = edit->toPlainText();
    const int added = t.isEmpty() ? 0 : Cp949Length(composedText(kind)) - Cp949Length(t);
    if (Cp949Length(t) + added > limit) {
        m_cutting = true;
        t = Cp949Cut(t, qMax(0, limit - added));
        edit->setPlainText(t);
        edit->moveCursor(QTextCursor::End);
        m_cutting = false;
        Prompt::info(this, kNoMoreInputText);
    }
    const int bytes = t.isEmpty() ? 0 : Cp949Length(t) + added;
    const QString n = kind == MsgKind::Text && limit < 1000 ? QString::number(bytes) : count(bytes);
    QString label = n + QStringLiteral("/") + count(limit) + QStringLiteral(" Byte");
    if (kind == MsgKind::Text && limit > SensGate::SmsBytes)
        label += bytes > SensGate::SmsBytes ? QStringLiteral(" (장문 LMS)") : QStringLiteral(" (단문 SMS)");
    (kind == MsgKind::Text ? lblSmsBytes : lblVoiceBytes)->setText(label);
    if (kind == MsgKind::Text)
        updatePreview();
}

void TFrmXroshot::refreshSaved()
{
    if (!Dm)
        return;
    try {
        if (cbTheme->currentIndex() < 0)
            Dm->QrSMS->closeQuery();
        else
            SmsQueries(Dm->db()).openSaved(*Dm->QrSMS, cbTheme->currentIndex());
        grdSaved->setModel(Dm->QrSMS);
        if (Dm->QrSMS->columnCount() > 1) {
            grdSaved->setColumnHidden(0, true);
            grdSaved->horizontalHeader()->setStretchLastSection(true);
        }
    } catch (const DbError &e) {
        Prompt::error(this, e.message(), QStringLiteral("에러 발생!"));
    }
}

void TFrmXroshot::btnSaveTextClick()
{
    const QString t = edSms->toPlainText();
    if (t.isEmpty()) {
        Prompt::info(this, QStringLiteral("저장할 내용이 없습니다."));
        return;
    }
    if (cbTheme->currentIndex() <= 0) {
        Prompt::info(this, QStringLiteral("저장할 테마를 선택하세요."));
        return;
    }
    try {
        SmsQueries(Dm->db()).addSaved(cbTheme->currentIndex(), t);
    } catch (const DbError &e) {
        Prompt::error(this, e.message(), QStringLiteral("에러 발생!"));
        return;
    }
    refreshSaved();
}

void TFrmXroshot::btnDeleteTextClick()
{
    const QModelIndex i = grdSaved->currentIndex();
    if (!Dm || !i.isValid() || !Dm->QrSMS->isActive())
        return;
    try {
        SmsQueries(Dm->db()).deleteSaved(Dm->QrSMS->value(i.row(), QStringLiteral("Num")).toLongLong());
    } catch (const DbError &e) {
        Prompt::error(this, e.message(), QStringLiteral("에러 발생!"));
        return;
    }
    refreshSaved();
}

void TFrmXroshot::openOperatorPage(int page)
{
    QString error;
    const QUrl url = OperatorPageUrl(m_settings, OperatorPage(page), edId->text(), &error);
    if (!error.isEmpty()) {
        Prompt::info(this, error);
        return;
    }
    if (!openUrl(url))
        Prompt::info(this, QStringLiteral("웹 브라우저를 열 수 없습니다.\r%1").arg(url.toString()));
}
