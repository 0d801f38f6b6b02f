#include "TFrmAbout.h"
#include "Reseller.h"
#include "common/AppPaths.h"
#include "common/TextUtil.h"
#include "data/DbError.h"
#include "data/Dm.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSysInfo>
#include <QVBoxLayout>
#include <cmath>
#include <pwd.h>
#include <unistd.h>

TFrmAbout::TFrmAbout(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("프로그램 정보"));
    const Reseller r = Reseller::read(AppPaths::programDir());

    auto *pic = new QLabel(QStringLiteral("Tamvo"), this);
    pic->setObjectName(QStringLiteral("Image1"));
    pic->setAlignment(Qt::AlignCenter);
    pic->setMinimumSize(120, 120);
    pic->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 #1f4e8c, stop:1 #0b2244);"
                                      "color: white; font-size: 20pt; font-weight: bold;"));
    pic->setToolTip(QStringLiteral("누르면 닫힙니다."));
    m_picture = pic;

    auto *grid = new QGridLayout;
    int row = 0;
    auto line = [&](const QString &caption, QLabel *value) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        value->setTextInteractionFlags(Qt::TextBrowserInteraction);
        grid->addWidget(value, row, 1);
        ++row;
    };
    auto *home = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(r.home.toHtmlEscaped()), this);
    home->setOpenExternalLinks(true);
    auto *mail = new QLabel(QStringLiteral("<a href=\"Mailto:%1\">%1</a>").arg(r.email.toHtmlEscaped()), this);
    mail->setOpenExternalLinks(true);
    line(QStringLiteral("홈페이지:"), home);
    line(QStringLiteral("전자우편:"), mail);
    line(QStringLiteral("판 매 처:"), new QLabel(r.name, this));
    line(QStringLiteral("전화번호:"), new QLabel(r.tel, this));
    grid->addWidget(new QLabel(QStringLiteral("이 프로그램은 아래 사용자가 사용중입니다."), this), row++, 0, 1, 2);
    line(QStringLiteral("운영체제:"), new QLabel(systemText(), this));
    line(QStringLiteral("사 용 자:"), new QLabel(ownerName(), this));
    auto *company = new QLabel(organisation(), this);
    company->setObjectName(QStringLiteral("lblCompany"));
    line(QStringLiteral("회  사:"), company);
    line(QStringLiteral("메모리:"), new QLabel(memoryText(), this));
    line(QStringLiteral("버    전:"), new QLabel(ProgramVersionText(), this));
    auto *place = new QLabel(AppPaths::placementText(), this);
    place->setObjectName(QStringLiteral("lblPlacement"));
    line(QStringLiteral("자료 위치:"), place);

    auto *h = new QHBoxLayout(this);
    h->addWidget(pic);
    h->addLayout(grid);
}

QString TFrmAbout::ownerName()
{
    if (const passwd *pw = getpwuid(getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

// The shop the program is registered to stands where the computer's
// registered organisation would be: this system keeps none.
QString TFrmAbout::organisation()
{
    if (!Dm)
        return {};
    try {
        return Dm->user().value(QStringLiteral("Sangho")).toString();
    } catch (const DbError &) {
        return {};
    }
}

QString TFrmAbout::systemText()
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelVersion() + QLatin1Char(')');
}

QString TFrmAbout::memoryText()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    const double mb = pages > 0 && size > 0 ? double(pages) * double(size) / (1024.0 * 1024.0) : 0;
    return FormatMoney(std::floor(mb)) + QStringLiteral(" MB");
}

void TFrmAbout::mousePressEvent(QMouseEvent *e)
{
    if (m_picture->geometry().contains(e->position().toPoint()))
        accept();
    QDialog::mousePressEvent(e);
}
