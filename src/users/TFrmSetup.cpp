#include "TFrmSetup.h"
#include "BackupLocation.h"
#include "InstallSettings.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "common/MessagingSettings.h"
#include "common/PortNames.h"
#include "common/TextUtil.h"
#include "data/DbError.h"
#include "data/Dm.h"
#include "widgets/FieldMoves.h"
#include "widgets/LimitBytes.h"
#include "widgets/Prompt.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {
// Up and Down move between text fields; drop-downs keep them for their lists.
QList<QWidget *> arrowFields(const QList<QWidget *> &fields)
{
    QList<QWidget *> r;
    for (QWidget *w : fields)
        if (qobject_cast<QLineEdit *>(w))
            r << w;
    return r;
}

// The ports of this computer by their COM names (Tamvo.ini may map a name
// to a USB adapter), the configured one, and "NONE".
QStringList offeredPorts()
{
    QStringList devices;
    for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts())
        devices << p.systemLocation();
    QString configured;
    try {
        if (Dm)
            configured = Dm->setup().value(QStringLiteral("Port")).toString();
    } catch (const DbError &) {
        // The dialog reports storage errors when it loads its values.
    }
    return PortNames::offered(devices, TamvoIni(AppPaths::programDir()), configured);
}

QString valueText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    return v.toString();
}
} // namespace

TFrmSetup::TFrmSetup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSetup"));
    setWindowTitle(QStringLiteral("기초설정"));
    // Built in the order the keys move through them.
    QGroupBox *reader = buildReader(), *rates = buildRates(), *other = buildOther(), *download = buildDownload(),
              *msg = buildMessaging();
    btnOk = new QPushButton(QStringLiteral("적용"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);

    auto *v = new QVBoxLayout(this);
    for (QGroupBox *group : {reader, rates, other, download, msg})
        v->addWidget(group);
    v->addLayout(buttons);
    setMinimumWidth(420);
    auto *moves = new FieldMoves(btnOk, this);
    moves->setChain(m_order);
    moves->setArrowFields(arrowFields(m_order));
    moves->watch(btnOk);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (btnOkClick())
            accept();
    });

    loadValues();
}

QLineEdit *TFrmSetup::edit(const QString &field, int width)
{
    const TableDef *t = FindTable(QStringLiteral("Setup"));
    auto *e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("edt") + field);
    if (t->field(field)->isText())
        LimitBytes(e, t->field(field)->size, Database::fieldLabel(*t->field(field)));
    else
        e->setAlignment(Qt::AlignRight);
    if (width > 0)
        e->setFixedWidth(width);
    m_controls.insert(field, e);
    m_order << e;
    return e;
}

QComboBox *TFrmSetup::combo(const QString &field, const QStringList &items)
{
    auto *c = new QComboBox(this);
    c->setObjectName(QStringLiteral("cmb") + field);
    c->setEditable(true); // offers the values, does not restrict to them
    c->addItems(items);
    m_controls.insert(field, c);
    m_order << c;
    return c;
}

QLabel *TFrmSetup::label(const QString &text)
{
    return new QLabel(text, this);
}

QGroupBox *TFrmSetup::buildReader()
{
    auto *reader = new QGroupBox(QStringLiteral(" 리더기 설정 "), this);
    auto *rg = new QGridLayout(reader);
    rg->addWidget(label(QStringLiteral("리더기 종류")), 0, 0);
    rg->addWidget(combo(QStringLiteral("Reader"), {QStringLiteral("JST1320"), QStringLiteral("KT2220"), QStringLiteral("ZP2000"),
                                                  QStringLiteral("KB101S"), QStringLiteral("TP3700"), QStringLiteral("KBTYPE"),
                                                  QStringLiteral("NONE")}),
                  0, 1, 1, 5);
    rg->addWidget(label(QStringLiteral("리더기 포트")), 1, 0);
    rg->addWidget(combo(QStringLiteral("Port"), offeredPorts()), 1, 1, 1, 5);
    rg->addWidget(label(QStringLiteral("유효자리")), 2, 0);
    rg->addWidget(edit(QStringLiteral("ReadStart"), 50), 2, 1);
    rg->addWidget(label(QStringLiteral("부터")), 2, 2);
    rg->addWidget(edit(QStringLiteral("ReadEnd"), 50), 2, 3);
    rg->addWidget(label(QStringLiteral("자리")), 2, 4);
    rg->setColumnStretch(5, 1);
    return reader;
}

QGroupBox *TFrmSetup::buildRates()
{
    auto *rates = new QGroupBox(QStringLiteral("적립율 설정"), this);
    auto *tg = new QGridLayout(rates);
    const QList<QPair<QString, QString>> levels = {{QStringLiteral("VIP"), QStringLiteral("VIP")},
                                                   {QStringLiteral("골드"), QStringLiteral("GOLD")},
                                                   {QStringLiteral("실버"), QStringLiteral("SILVER")}};
    int row = 0;
    for (const auto &l : levels) {
        tg->addWidget(label(l.first), row, 0);
        tg->addWidget(label(QStringLiteral("현금")), row, 1);
        tg->addWidget(edit(QStringLiteral("Cash") + l.second, 50), row, 2);
        tg->addWidget(label(QStringLiteral("%    카드")), row, 3);
        tg->addWidget(edit(QStringLiteral("Credit") + l.second, 50), row, 4);
        tg->addWidget(label(QStringLiteral("%")), row, 5);
        ++row;
    }
    return rates;
}

QGroupBox *TFrmSetup::buildOther()
{
    auto *other = new QGroupBox(QStringLiteral("기타 설정"), this);
    auto *og = new QGridLayout(other);
    og->addWidget(label(QStringLiteral("생일/기념일 ")), 0, 0);
    og->addWidget(edit(QStringLiteral("EventChk"), 50), 0, 1);
    og->addWidget(label(QStringLiteral("일 사이 알림")), 0, 2);
    og->addWidget(label(QStringLiteral("자동 백업 주기")), 1, 0);
    og->addWidget(edit(QStringLiteral("BackupChk"), 50), 1, 1);
    og->addWidget(label(QStringLiteral("일")), 1, 2);
    og->addWidget(label(QStringLiteral("백업경로")), 2, 0);
    og->addWidget(edit(QStringLiteral("BackupPath"), 0), 2, 1, 1, 3);
    // Kept in Tamvo.ini, not in the settings row: it belongs to this
    // installation's backup folder.
    og->addWidget(label(QStringLiteral("백업 보관 개수")), 3, 0);
    edtBackupKeep = new QLineEdit(this);
    edtBackupKeep->setObjectName(QStringLiteral("edtBackupKeep"));
    edtBackupKeep->setAlignment(Qt::AlignRight);
    edtBackupKeep->setFixedWidth(50);
    edtBackupKeep->setToolTip(QStringLiteral("백업 폴더에 남겨 둘 최근 백업 파일의 개수입니다. 더 오래된 백업 파일은 지워집니다."));
    m_order << edtBackupKeep;
    og->addWidget(edtBackupKeep, 3, 1);
    og->addWidget(label(QStringLiteral("개 (최근 백업만 남김)")), 3, 2, 1, 2);
    og->addWidget(label(QStringLiteral("내용")), 4, 0);
    QLineEdit *title = edit(QStringLiteral("Title"), 0);
    title->setToolTip(QStringLiteral("내용은 32자 까지만 허용됩니다."));
    og->addWidget(title, 4, 1, 1, 3);
    og->setColumnStretch(3, 1);
    // Read-only: which folder this copy keeps its data in.
    auto *place = new QLabel(AppPaths::placementText(), this);
    place->setObjectName(QStringLiteral("lblPlacement"));
    place->setTextInteractionFlags(Qt::TextSelectableByMouse);
    place->setWordWrap(true);
    og->addWidget(label(QStringLiteral("자료 위치")), 5, 0);
    og->addWidget(place, 5, 1, 1, 3);
    return other;
}

QGroupBox *TFrmSetup::buildDownload()
{
    // Where downloads come from and the key they must be signed with: set
    // when the program was built, shown here read-only.
    auto *download = new QGroupBox(QStringLiteral("다운로드 (빌드 때 정해짐)"), this);
    auto *dg = new QGridLayout(download);
    const auto shown = [this](const QString &value, const char *name) {
        auto *e = new QLineEdit(value.isEmpty() ? QStringLiteral("다운로드가 설정되지 않았습니다") : value, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
        e->setCursorPosition(0);
        return e;
    };
    dg->addWidget(label(QStringLiteral("서버")), 0, 0);
    dg->addWidget(shown(InstallSettings::downloadServer(), "edtDownloadServer"), 0, 1);
    dg->addWidget(label(QStringLiteral("서명 공개키")), 1, 0);
    dg->addWidget(shown(InstallSettings::updatePublicKey(), "edtDownloadKey"), 1, 1);
    return download;
}

QGroupBox *TFrmSetup::buildMessaging()
{
    // Text messages: the provider, the sender number, the opt-out line every
    // advertisement ends with, and the provider's keys (typed once, kept in a
    // file only this account may read).
    auto *msg = new QGroupBox(QStringLiteral("문자 발송 설정"), this);
    auto *mg = new QGridLayout(msg);
    cmbMsgProvider = new QComboBox(msg);
    cmbMsgProvider->setObjectName(QStringLiteral("cmbMsgProvider"));
    cmbMsgProvider->addItems({QStringLiteral("크로샷 게이트웨이"), QStringLiteral("NAVER Cloud SENS")});
    auto line = [&](const char *name, const QString &tip) {
        auto *e = new QLineEdit(msg);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(tip);
        m_order << e;
        return e;
    };
    m_order << cmbMsgProvider;
    edtMsgSender = line("edtMsgSender", QStringLiteral("문자를 보내는 번호(회신번호). 제공업체에 등록된 번호여야 합니다."));
    edtMsgOptOut = line("edtMsgOptOut", QStringLiteral("광고 문자 끝에 붙는 무료 수신거부 안내 (정보통신망법 제50조제4항)"));
    edtMsgOptOut->setPlaceholderText(QStringLiteral("무료수신거부 080-000-0000"));
    edtSensServiceId = line("edtSensServiceId", QStringLiteral("SENS 프로젝트의 SMS 서비스 ID"));
    edtSensAccessKey = line("edtSensAccessKey", QStringLiteral("NAVER Cloud 인증키(Access Key ID)"));
    edtSensSecretKey = line("edtSensSecretKey", QStringLiteral("NAVER Cloud 인증키(Secret Key). 화면에 다시 보이지 않습니다."));
    edtSensSecretKey->setEchoMode(QLineEdit::Password);
    mg->addWidget(label(QStringLiteral("제공업체")), 0, 0);
    mg->addWidget(cmbMsgProvider, 0, 1);
    mg->addWidget(label(QStringLiteral("발신번호")), 0, 2);
    mg->addWidget(edtMsgSender, 0, 3);
    mg->addWidget(label(QStringLiteral("무료수신거부")), 1, 0);
    mg->addWidget(edtMsgOptOut, 1, 1, 1, 3);
    mg->addWidget(label(QStringLiteral("SENS 서비스 ID")), 2, 0);
    mg->addWidget(edtSensServiceId, 2, 1, 1, 3);
    mg->addWidget(label(QStringLiteral("Access Key")), 3, 0);
    mg->addWidget(edtSensAccessKey, 3, 1);
    mg->addWidget(label(QStringLiteral("Secret Key")), 3, 2);
    mg->addWidget(edtSensSecretKey, 3, 3);
    mg->setColumnStretch(1, 1);
    mg->setColumnStretch(3, 1);
    return msg;
}

void TFrmSetup::loadValues()
{
    try {
        const QSqlRecord r = Dm->setup();
        m_no = r.value(QStringLiteral("No"));
        for (auto it = m_controls.begin(); it != m_controls.end(); ++it)
            setText(it.key(), valueText(r.value(it.key())));
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    edtBackupKeep->setText(QString::number(BackupKeepCount(AppPaths::programDir())));
    const MessagingSettings m = MessagingSettings::load(AppPaths::programDir());
    cmbMsgProvider->setCurrentIndex(m.provider == MessagingSettings::Provider::Sens ? 1 : 0);
    edtMsgSender->setText(m.senderNumber);
    edtMsgOptOut->setText(m.optOut);
    edtSensServiceId->setText(m.sensServiceId);
    edtSensAccessKey->setText(m.sensAccessKey);
    // The secret is never shown again: left empty, the kept one stays.
    edtSensSecretKey->setPlaceholderText(m.sensSecretKey.isEmpty() ? QString() : QStringLiteral("저장되어 있음 (바꿀 때만 입력)"));
}

void TFrmSetup::setText(const QString &field, const QString &text)
{
    QWidget *w = m_controls.value(field);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setCurrentText(text);
}

bool TFrmSetup::btnOkClick()
{
    QVariantMap v;
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it) {
        QString text;
        if (auto *e = qobject_cast<QLineEdit *>(it.value()))
            text = e->text();
        else if (auto *c = qobject_cast<QComboBox *>(it.value()))
            text = c->currentText();
        v.insert(it.key(), text);
    }

    // Checked before anything is written.
    bool keepOk = false;
    const int keep = edtBackupKeep->text().trimmed().toInt(&keepOk);
    if (!keepOk || keep < 1 || keep > kMaxBackupKeep) {
        Prompt::error(this, QStringLiteral("백업 보관 개수는 1에서 %1 사이의 숫자로 입력하세요.").arg(kMaxBackupKeep));
        edtBackupKeep->setFocus();
        edtBackupKeep->selectAll();
        return false;
    }
    const QString refusal = BackupFolderRefusal(BackupFolderFor(v.value(QStringLiteral("BackupPath")).toString()),
                                                Dm->dataDir());
    if (!refusal.isEmpty()) {
        Prompt::error(this, refusal);
        m_controls.value(QStringLiteral("BackupPath"))->setFocus();
        return false;
    }

    const MessagingSettings msgBefore = MessagingSettings::load(AppPaths::programDir());
    MessagingSettings msg = msgBefore;
    msg.provider = cmbMsgProvider->currentIndex() == 1 ? MessagingSettings::Provider::Sens : MessagingSettings::Provider::Xroshot;
    msg.senderNumber = edtMsgSender->text().trimmed();
    msg.optOut = edtMsgOptOut->text().trimmed();
    msg.sensServiceId = edtSensServiceId->text().trimmed();
    msg.sensAccessKey = edtSensAccessKey->text().trimmed();
    if (!edtSensSecretKey->text().isEmpty())
        msg.sensSecretKey = edtSensSecretKey->text().trimmed();
    if (QString error; !msg.save(AppPaths::programDir(), &error)) {
        Prompt::error(this, error);
        return false;
    }

    IniFile ini = TamvoIni(AppPaths::programDir());
    const QString keepBefore = ini.readString(IniKeys::Backup, IniKeys::BackupKeep);
    const bool keepChanged = keepBefore != QString::number(keep);
    if (keepChanged) {
        ini.writeInteger(IniKeys::Backup, IniKeys::BackupKeep, keep);
        if (ini.readString(IniKeys::Backup, IniKeys::BackupKeep) != QString::number(keep)) {
            Prompt::error(this, QStringLiteral("설정 파일에 기록하지 못했습니다.\r\r%1")
                                    .arg(QDir::toNativeSeparators(ini.path())));
            msgBefore.save(AppPaths::programDir());
            return false;
        }
    }
    try {
        Dm->updateSetup(v);
    } catch (const DbError &e) {
        // Neither half stays changed.
        if (keepChanged)
            ini.writeString(IniKeys::Backup, IniKeys::BackupKeep, keepBefore);
        msgBefore.save(AppPaths::programDir());
        Prompt::error(this, e.message());
        return false;
    }
    return true;
}
