#include "TFrmMessage.h"
#include "EventGreeting.h"
#include "common/Clock.h"
#include "data/Dm.h"
#include "widgets/Prompt.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// A small cake with candles.
QPixmap greetingPicture()
{
    QPixmap pm(120, 120);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf4, 0xc2, 0xc2));
    p.drawRoundedRect(QRectF(14, 62, 92, 44), 8, 8);
    p.setBrush(QColor(0xfb, 0xf3, 0xe4));
    p.drawRoundedRect(QRectF(14, 56, 92, 16), 8, 8);
    p.setBrush(QColor(0xd9, 0x5d, 0x6a));
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(24 + i * 18, 84), 4, 4);
    for (int i = 0; i < 3; ++i) {
        const qreal x = 36 + i * 24;
        p.setBrush(QColor(0x6f, 0x9f, 0xd8));
        p.drawRect(QRectF(x - 3, 32, 6, 24));
        QPainterPath flame;
        flame.moveTo(x, 14);
        flame.quadTo(x + 7, 24, x, 30);
        flame.quadTo(x - 7, 24, x, 14);
        p.setBrush(QColor(0xf5, 0xa6, 0x23));
        p.drawPath(flame);
    }
    return pm;
}

QString shown(const QString &t)
{
    QString s = t;
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}
} // namespace

TFrmMessage::TFrmMessage(const QString &firstLine, const QString &secondLine, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_first(firstLine), m_second(secondLine)
{
    setObjectName(QStringLiteral("FrmMessage"));
    setWindowTitle(QStringLiteral("축하"));

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet(QStringLiteral("QFrame#frame { background: #fffaf0; border: 2px solid #d9a441; }"));
    frame->setObjectName(QStringLiteral("frame"));

    auto *picture = new QLabel(frame);
    picture->setPixmap(greetingPicture());
    auto *line1 = new QLabel(shown(firstLine), frame);
    line1->setObjectName(QStringLiteral("lbLine1"));
    QFont f = line1->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    line1->setFont(f);
    auto *line2 = new QLabel(shown(secondLine), frame);
    line2->setObjectName(QStringLiteral("lbLine2"));
    QFont f2 = line2->font();
    f2.setPointSizeF(f2.pointSizeF() * 1.25);
    line2->setFont(f2);

    auto *btnClose = new QPushButton(QStringLiteral("닫기"), frame);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(line1);
    texts->addSpacing(8);
    texts->addWidget(line2);
    texts->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(picture);
    row->addSpacing(12);
    row->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(18, 18, 18, 12);
    inner->addLayout(row);
    inner->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    setMinimumWidth(440);
    btnClose->setFocus();
}

QString TFrmMessage::firstLine() const
{
    return m_first;
}

QString TFrmMessage::secondLine() const
{
    return m_second;
}

void TFrmMessage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *s = screen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
}

bool TFrmMessage::ShowFor(QWidget *parent, const QSqlRecord &customer)
{
    if (customer.isEmpty() || !Dm)
        return false;
    int eventChk = 0;
    try {
        eventChk = Dm->setupValue(QStringLiteral("EventChk")).toInt();
    } catch (const DbError &) {
        return false;
    }
    const QString yb = customer.value(QStringLiteral("YbirthDay")).toString();
    const QString ym = customer.value(QStringLiteral("YMarryDay")).toString();
    const EventGreeting::Near near = EventGreeting::check(yb, ym, Clock::today(), eventChk);
    if (!near.any())
        return false;
    TFrmMessage dlg(EventGreeting::firstLine(customer.value(QStringLiteral("gName")).toString()),
                    EventGreeting::secondLine(near, yb, ym), parent);
    Prompt::execDialog(&dlg);
    return true;
}
