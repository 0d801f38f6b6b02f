#include "TFrmMain.h"
#include "maintenance/HolidayUpdate.h"
#include "Reseller.h"
#include "common/AppPaths.h"
#include "data/Dm.h"
#include "devices/DeviceLog.h"
#include "maintenance/TFrmDownload.h"
#include "maintenance/TFrmHelpDown.h"
#include "maintenance/UpdateUtility.h"
#include "users/InstallSettings.h"
#include "users/MenuGating.h"
#include "users/Session.h"
#include "users/TFrmLogIn.h"
#include "widgets/Prompt.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

TFrmMain::TFrmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Tamvo"));
    resize(1024, 720);
    setCentralWidget(new QWidget(this));
    // A signed holiday update beside the program brings the holidays of
    // years the built-in rules do not know; one that does not hold is
    // ignored and the built-in rules stay.
    HolidayUpdate::loadInstalled(AppPaths::programDir(), InstallSettings::updatePublicKey());

    // The main menu: captions exactly as the shop knows them, double and
    // leading blanks included; no automatic accelerators.
    struct Item
    {
        const char *menu;
        const char *name;
        const char *caption;
    };
    static const Item kMenu[] = {
        {"관  리", "menuImport", "상품 입고"},          {"관  리", "menuSales", "상품 판매"},
        {"관  리", "menuAccount", "금전 출납"},         {"관  리", "menuSchecdule", "일정 관리"},
        {"관  리", "menuLogoff", "사용자 변경"},        {"관  리", "menuQuit", "종료"},
        {" 기초 항목", "menuCompany", "입고처 등록"},   {" 기초 항목", "menuSangpum", "상품 등록"},
        {" 기초 항목", "menuSaunpum", "사은품 등록"},   {" 기초 항목", "menuDamdang", "담당자 등록"},
        {" 기초 항목", "menuZipcode", "우편번호 등록"}, {" 기초 항목", "menuUser", "사용자 정보"},
        {" 기초 항목", "menuSetup", "기초 설정"},
        {"자료관리", "menuBackup", "자료 백업"},        {"자료관리", "menuDataRebuild", "자료 정리"},
        {"자료관리", "menuEventDay", "금년 생일/기념 정리"}, {"자료관리", "menuRestore", "자료 복구"},
        {"자료관리", "menuDeleteLog", "삭제 기록"},     {"자료관리", "menuDataImport", "자료 가져오기"},
        {"분  석", "menuReport1", "등록 분석"},         {"분  석", "menuReport2", "결산 분석"},
        {"도움말", "menuAbout", "About"},               {"도움말", "menuHelp", "도움말"},
        {"도움말", "menuUpdate", "프로그램 업데이트"},  {"도움말", "menuUtilDown", "유틸리티 다운로드"},
        {"도움말", "menuZipcodeDown", "우편번호 다운로드"},
        {"도움말", "menuHolidayDown", "공휴일 다운로드"},
    };
    QMenuBar *mb = menuBar();
    mb->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *menu = nullptr;
    for (const Item &i : kMenu) {
        const QString title = QString::fromUtf8(i.menu);
        if (!menu || menu->title() != title)
            menu = mb->addMenu(title);
        addItem(menu, QString::fromUtf8(i.name), QString::fromUtf8(i.caption));
    }

    connect(m_items[QStringLiteral("menuLogoff")], &QAction::triggered, this, &TFrmMain::menuLogoffClick);
    connect(m_items[QStringLiteral("menuQuit")], &QAction::triggered, this, &QWidget::close);
    connect(m_items[QStringLiteral("menuHelp")], &QAction::triggered, this, &TFrmMain::menuHelpClick);
    connect(m_items[QStringLiteral("menuUpdate")], &QAction::triggered, this, &TFrmMain::menuUpdateClick);

    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar1"));
    const int widths[6] = {100, 100, 60, 150, 200, 50};
    for (int i = 0; i < 6; ++i) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("Panel%1").arg(i));
        l->setMinimumWidth(widths[i]);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        sb->addWidget(l, i == 5 ? 1 : 0);
        m_panels << l;
    }
    m_panels[0]->setText(QStringLiteral("사용자"));
    m_panels[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_panels[2]->setText(QStringLiteral("사용권한"));
    m_panels[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The last card device problem, from the device log; hidden until one.
    m_devicePanel = new QLabel(this);
    m_devicePanel->setObjectName(QStringLiteral("DevicePanel"));
    m_devicePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_devicePanel->setMaximumWidth(480);
    m_devicePanel->hide();
    sb->addPermanentWidget(m_devicePanel);
    connect(&DeviceLog::shared(), &DeviceLog::problem, this, &TFrmMain::showDeviceProblem);
    if (!DeviceLog::shared().lastProblem().isEmpty())
        showDeviceProblem(DeviceLog::shared().lastProblem());
}

void TFrmMain::showDeviceProblem(const QString &status)
{
    const QString &text = status;
    m_devicePanel->setText(m_devicePanel->fontMetrics().elidedText(text, Qt::ElideRight, 470));
    m_devicePanel->setToolTip(text + QStringLiteral("\n\n자세한 기록: ") +
                              QDir::toNativeSeparators(DeviceLog::shared().filePath()));
    m_devicePanel->show();
}

QAction *TFrmMain::addItem(QMenu *menu, const QString &name, const QString &caption)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    menu->addAction(a);
    m_items.insert(name, a);
    return a;
}

QStringList TFrmMain::menuCaptions() const
{
    QStringList r;
    for (QAction *top : menuBar()->actions())
        for (QAction *a : top->menu()->actions())
            r << top->text() + QLatin1Char('/') + a->text();
    return r;
}

void TFrmMain::registerScreen(const QString &item, ScreenFactory factory)
{
    if (!m_items.contains(item))
        return;
    m_screens.insert(item, std::move(factory));
    connect(m_items[item], &QAction::triggered, this, [this, item] { openScreen(item); });
}

void TFrmMain::openScreen(const QString &item)
{
    auto it = m_screens.find(item);
    if (it == m_screens.end())
        return;
    QDialog *d = (*it)(this);
    if (d) {
        Prompt::execDialog(d);
        delete d;
    }
    FormActivate();
}

void TFrmMain::FormActivate()
{
    if (!Session::LoggedIn) {
        // Nobody logged in: the program ends, without the exit check.
        if (!m_closing) {
            m_closing = true;
            QTimer::singleShot(0, this, &QWidget::close);
        }
        return;
    }
    if (!isMaximized())
        showMaximized();
    const QString pic = AppPaths::shipped(QStringLiteral("pic/main.jpg"));
    if (QFileInfo::exists(pic))
        m_background.load(pic);
    if (Dm) {
        try {
            const QString name = Dm->user().value(QStringLiteral("Sangho")).toString();
            setWindowTitle(name.isEmpty() ? QStringLiteral("Tamvo") : name);
        } catch (const DbError &) {
        }
    }
    const Reseller r = Reseller::read(AppPaths::programDir());
    m_panels[4]->setText(r.name + QStringLiteral(" Tel:") + r.tel);
    m_panels[5]->setText(QStringLiteral("프로그램 버전 : ") + ProgramVersionText());
    ApplyMenuGating();
    update();
}

void TFrmMain::ApplyMenuGating()
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        const QString &name = it.key();
        const bool hasScreen = m_screens.contains(name) || name == QLatin1String("menuLogoff") ||
                               name == QLatin1String("menuQuit") || name == QLatin1String("menuHelp") ||
                               name == QLatin1String("menuUpdate");
        it.value()->setEnabled(hasScreen && MenuGating::isEnabled(name, Session::CurrentLevel));
    }
    m_panels[1]->setText(Session::CurrentUser);
    m_panels[3]->setText(Session::CurrentLevel);
}

void TFrmMain::menuLogoffClick()
{
    if (runLogin) {
        runLogin(this);
    } else {
        TFrmLogIn login(this);
        Prompt::execDialog(&login);
    }
    FormActivate();
}

void TFrmMain::menuHelpClick()
{
    const QString help = AppPaths::file(QStringLiteral("tamvo.chm"));
    if (QFileInfo::exists(help)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(help));
        return;
    }
    if (Prompt::confirm(this, QStringLiteral("도움말 파일이 없습니다. \r다운로드 할까요?"))) {
        TFrmHelpDown down(this);
        Prompt::execDialog(&down);
        FormActivate();
    }
}

void TFrmMain::menuUpdateClick()
{
    // Only a utility whose signature holds is started; an unsigned or
    // altered one counts as missing.
    const QString key = InstallSettings::updatePublicKey();
    if (UpdateUtility::isTrusted(AppPaths::programDir(), key)) {
        if (UpdateUtility::start(AppPaths::programDir(), key)) {
            // The utility replaces the program: end without the backup check.
            Session::LoggedIn = false;
            m_closing = true;
            close();
        } else {
            Prompt::error(this, QStringLiteral("업데이트 유틸리티를 실행할 수 없습니다."));
        }
        return;
    }
    if (Prompt::confirm(this, QStringLiteral("업데이트 유틸리티가 없습니다.\r\r유틸리티를 다운로드 할까요?"))) {
        TFrmDownload down(this);
        Prompt::execDialog(&down);
        FormActivate();
    }
}

void TFrmMain::closeEvent(QCloseEvent *e)
{
    if (Session::LoggedIn && exitCheck)
        exitCheck(this);
    e->accept();
}

void TFrmMain::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect area = centralWidget() ? centralWidget()->geometry() : rect();
    if (!m_background.isNull()) {
        p.drawPixmap(area, m_background);
        return;
    }
    QLinearGradient g(area.topLeft(), area.bottomRight());
    g.setColorAt(0, QColor(0xe9, 0xef, 0xf7));
    g.setColorAt(1, QColor(0xc5, 0xd3, 0xe6));
    p.fillRect(area, g);
    p.setPen(QColor(0x1f, 0x4e, 0x8c, 90));
    QFont f = font();
    f.setPointSize(48);
    f.setBold(true);
    p.setFont(f);
    p.drawText(area, Qt::AlignCenter, QStringLiteral("Tamvo"));
}
