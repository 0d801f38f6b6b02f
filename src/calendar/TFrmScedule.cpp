#include "TFrmScedule.h"
#include "MonthLayout.h"
#include "TFrmMemo.h"

#include "common/Clock.h"
#include "data/DbError.h"
#include "data/Dm.h"
#include "data/ScheduleQueries.h"
#include "widgets/Prompt.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
const QColor kTeal(24, 194, 160);
const QColor kDarkTeal(18, 141, 117);

QFont gulim(int points, bool bold)
{
    QFont f(QStringLiteral("굴림"), points, bold ? QFont::Bold : QFont::Normal);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QFont numberFont(int skin)
{
    if (skin == 1)
        return gulim(14, true);
    QFont f(QStringLiteral("Times New Roman"), 20, QFont::Bold);
    f.setStyleHint(QFont::Serif);
    return f;
}
} // namespace

// ---------------------------------------------------------------- TBKCalendar

TBKCalendar::TBKCalendar(QWidget *parent) : QWidget(parent), m_date(Clock::today())
{
    setObjectName(QStringLiteral("Calendar1"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(7 * 40, HeaderHeight + 5 * 40);
}

void TBKCalendar::setDate(const QDate &date)
{
    if (!date.isValid())
        return;
    m_date = date;
    update();
    emit changed();
}

void TBKCalendar::PrevMonth()
{
    setDate(MonthLayout::step(m_date, MonthLayout::PrevMonth));
}

void TBKCalendar::NextMonth()
{
    setDate(MonthLayout::step(m_date, MonthLayout::NextMonth));
}

void TBKCalendar::setSkin(int skin)
{
    m_skin = skin == 0 ? 0 : 1;
    update();
}

void TBKCalendar::setMemos(const QHash<int, QStringList> &memos)
{
    m_memos = memos;
    update();
}

int TBKCalendar::rowHeight() const
{
    const int rows = MonthLayout(Year(), Month()).weekRows();
    return qMax(1, height() / rows - 4);
}

QRect TBKCalendar::cellRect(int row, int column) const
{
    const int w = width() / 7;
    const int cw = column == 6 ? width() - 6 * w : w;
    if (row == 0)
        return QRect(column * w, 0, cw, HeaderHeight);
    return QRect(column * w, HeaderHeight + (row - 1) * rowHeight(), cw, rowHeight());
}

QString TBKCalendar::cellText(int row, int column) const
{
    if (row == 0)
        return QLocale(QLocale::Korean).dayName(column == 0 ? 7 : column, QLocale::NarrowFormat);
    const int day = MonthLayout(Year(), Month()).dayAt(row - 1, column);
    return day ? QString::number(day) : QString();
}

int TBKCalendar::dayAtPoint(const QPoint &p) const
{
    if (p.y() < HeaderHeight)
        return 0;
    const MonthLayout layout(Year(), Month());
    const int row = (p.y() - HeaderHeight) / rowHeight();
    const int column = qMin(6, p.x() / qMax(1, width() / 7));
    return row < layout.weekRows() ? layout.dayAt(row, column) : 0;
}

void TBKCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    for (int c = 0; c < 7; ++c)
        paintHeader(p, c);
    const MonthLayout layout(Year(), Month());
    for (int r = 0; r < layout.weekRows(); ++r)
        for (int c = 0; c < 7; ++c)
            paintDay(p, r + 1, c);
    if (m_skin == 1) {
        p.setPen(QPen(kTeal, 3));
        const int y = HeaderHeight + layout.weekRows() * rowHeight();
        p.drawLine(0, y, width(), y);
    }
}

void TBKCalendar::paintHeader(QPainter &p, int column)
{
    const QRect r = cellRect(0, column);
    const QString text = cellText(0, column);
    if (m_skin == 0) {
        p.setFont(gulim(12, true));
        p.setPen(column == 0 ? Qt::red : column == 6 ? Qt::blue : palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter, text);
        p.setPen(Qt::black);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        if (column == 0)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (column == 6)
            p.drawLine(r.topRight(), r.bottomRight());
        return;
    }
    p.fillRect(r, column == 0 ? kDarkTeal : kTeal);
    p.setFont(gulim(10, true));
    p.setPen(column == 0 ? Qt::white : Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
}

void TBKCalendar::paintDay(QPainter &p, int row, int column)
{
    const QRect r = cellRect(row, column);
    const int day = MonthLayout(Year(), Month()).dayAt(row - 1, column);
    const bool selected = day != 0 && day == Day();
    p.fillRect(r, selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base));
    if (m_skin == 1) {
        p.setPen(QPen(kTeal, 1));
        p.drawLine(r.left() + 7, r.top(), r.right() - 7, r.top());
        p.drawLine(r.left(), r.top() + 7, r.left(), r.bottom() - 7);
    }
    if (day == 0)
        return;
    const QDate date(Year(), Month(), day);
    const LegalHolidays::Label label = m_holidays.label(date);
    const QString shopDay = m_shopDays.value(day);
    if (!shopDay.isEmpty() && !selected)
        p.fillRect(r.adjusted(1, 1, -1, -1), QColor(255, 241, 224));
    QColor colour = palette().color(selected ? QPalette::HighlightedText : QPalette::WindowText);
    bool saturday = false;
    if (label.red || column == 0)
        colour = selected ? QColor(Qt::magenta) : QColor(Qt::red);
    else if (!shopDay.isEmpty())
        colour = selected ? QColor(255, 200, 120) : shopDayColour();
    else if (column == 6) {
        colour = selected ? QColor(Qt::cyan) : QColor(Qt::blue);
        saturday = true;
    }
    QFont f = numberFont(m_skin);
    if (date == Clock::today()) {
        f.setUnderline(true);
        f.setBold(!(m_skin == 1 && saturday));
    }
    p.save();
    p.setClipRect(r.adjusted(3, 3, -3, -3));
    p.setFont(f);
    p.setPen(colour);
    const QFontMetrics fm(f);
    const QPoint origin(r.left() + 3, r.top() + (m_skin == 1 ? 4 : 3));
    const QString number = QString::number(day);
    p.drawText(QRect(origin, QSize(fm.horizontalAdvance(number) + 2, fm.height())), Qt::AlignLeft | Qt::AlignTop,
               number);
    const QFont small = gulim(9, false);
    const QFontMetrics sm(small);
    p.setFont(small);
    if (!label.text.isEmpty()) {
        p.setPen(selected ? palette().color(QPalette::HighlightedText)
                          : m_skin == 1 ? QColor(Qt::darkGreen) : palette().color(QPalette::WindowText));
        const int x = origin.x() + fm.horizontalAdvance(number) + 6;
        p.drawText(QRect(x, origin.y(), r.right() - x, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, label.text);
    }
    int y = origin.y() + fm.height() + (m_skin == 1 ? 7 : 5);
    if (!shopDay.isEmpty()) {
        QFont bold = small;
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(selected ? palette().color(QPalette::HighlightedText) : shopDayColour());
        p.drawText(QRect(r.left() + 3, y, r.width() - 6, sm.height()), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("휴무: ") + shopDay);
        p.setFont(small);
        y += sm.height() + 1;
    }
    p.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::WindowText));
    for (const QString &line : m_memos.value(day)) {
        p.drawText(QRect(r.left() + 3, y, r.width() - 6, sm.height()), Qt::AlignLeft | Qt::AlignTop, line);
        y += sm.height() + 1;
        if (y > r.bottom())
            break;
    }
    p.restore();
}

void TBKCalendar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit activated();
        return;
    case Qt::Key_Left:
        setDate(MonthLayout::step(m_date, MonthLayout::Left));
        return;
    case Qt::Key_Right:
        setDate(MonthLayout::step(m_date, MonthLayout::Right));
        return;
    case Qt::Key_Up:
        setDate(MonthLayout::step(m_date, MonthLayout::Up));
        return;
    case Qt::Key_Down:
        setDate(MonthLayout::step(m_date, MonthLayout::Down));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TBKCalendar::wheelEvent(QWheelEvent *event)
{
    const int dy = event->angleDelta().y();
    if (dy == 0)
        return;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (dy < 0)
        setDate(MonthLayout::step(m_date, ctrl ? MonthLayout::NextMonth : MonthLayout::Right));
    else
        setDate(MonthLayout::step(m_date, ctrl ? MonthLayout::PrevMonth : MonthLayout::Left));
    event->accept();
}

void TBKCalendar::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    const int day = dayAtPoint(event->position().toPoint());
    if (day)
        setDate(QDate(Year(), Month(), day));
}

void TBKCalendar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (dayAtPoint(event->position().toPoint()))
        emit activated();
}

// ---------------------------------------------------------------- TFrmScedule

std::unique_ptr<QSettings> TFrmScedule::settings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tamvo"),
                                       QStringLiteral("BKCalendar"));
}

TFrmScedule::TFrmScedule(QWidget *parent, TDm *dm) : QDialog(parent), m_dm(dm ? dm : Dm)
{
    setObjectName(QStringLiteral("FrmScedule"));
    setWindowTitle(QStringLiteral("일정관리"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    auto *top = new QHBoxLayout;
    lblYear = new QLabel(this);
    lblYear->setObjectName(QStringLiteral("lblYear"));
    lblYear->setFont(QFont(QStringLiteral("Tahoma"), 19, QFont::Bold));
    lblYear->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    lblMonth = new QLabel(this);
    lblMonth->setObjectName(QStringLiteral("lblMonth"));
    lblMonth->setFont(QFont(QStringLiteral("Tahoma"), 56, QFont::Bold));
    lblMonth->setAlignment(Qt::AlignCenter);
    top->addWidget(lblYear, 1);
    top->addWidget(lblMonth);
    top->addStretch(1);
    auto *buttons = new QVBoxLayout;
    auto *row1 = new QHBoxLayout;
    auto *row2 = new QHBoxLayout;
    auto button = [this](const char *text, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    btnPrev = button("이전달", "btnPrev");
    btnToday = button("오늘", "btnToday");
    btnNext = button("다음달", "btnNext");
    btnMemo = button("메모 ", "btnMemo");
    btnDelete = button("삭제", "btnDelete");
    btnShopDay = button("휴무일", "btnShopDay");
    btnShopDay->setToolTip(QStringLiteral("고른 날을 가게 휴무일로 정하거나 풉니다"));
    btnClose = button("닫기", "btnClose");
    for (QPushButton *b : {btnPrev, btnToday, btnNext})
        row1->addWidget(b);
    for (QPushButton *b : {btnMemo, btnDelete, btnShopDay, btnClose})
        row2->addWidget(b);
    buttons->addLayout(row1);
    buttons->addLayout(row2);
    top->addLayout(buttons);
    layout->addLayout(top);

    Calendar1 = new TBKCalendar(this);
    layout->addWidget(Calendar1, 1);

    connect(Calendar1, &TBKCalendar::changed, this, &TFrmScedule::calendarChanged);
    connect(Calendar1, &TBKCalendar::activated, this, &TFrmScedule::editMemo);
    connect(btnPrev, &QPushButton::clicked, Calendar1, &TBKCalendar::PrevMonth);
    connect(btnNext, &QPushButton::clicked, Calendar1, &TBKCalendar::NextMonth);
    connect(btnToday, &QPushButton::clicked, this, [this] { Calendar1->setDate(Clock::today()); });
    connect(btnMemo, &QPushButton::clicked, this, &TFrmScedule::editMemo);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmScedule::deleteMemo);
    connect(btnShopDay, &QPushButton::clicked, this, &TFrmScedule::editShopDay);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    for (QPushButton *b : {btnPrev, btnNext}) {
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QWidget::customContextMenuRequested, this,
                [this, b](const QPoint &at) { monthMenu()->exec(b->mapToGlobal(at)); });
    }

    const auto s = settings();
    Calendar1->setSkin(s->value(QStringLiteral("Calendar/Skin"), 1).toInt());
    const QSize screenSize = screen() ? screen()->availableSize() : QSize(1024, 768);
    resize(s->value(QStringLiteral("Window/Width"), screenSize.width()).toInt(),
           s->value(QStringLiteral("Window/Height"), screenSize.height()).toInt());
    move(s->value(QStringLiteral("Window/Left"), 0).toInt(), s->value(QStringLiteral("Window/Top"), 0).toInt());

    calendarChanged();
    Calendar1->setFocus();
}

TFrmScedule::~TFrmScedule()
{
    const auto s = settings();
    s->setValue(QStringLiteral("Calendar/Skin"), Calendar1->skin());
    s->setValue(QStringLiteral("Window/State"), isMaximized() ? 2 : 0);
    const QRect r = isMaximized() ? normalGeometry() : geometry();
    if (r.isValid()) {
        s->setValue(QStringLiteral("Window/Width"), r.width());
        s->setValue(QStringLiteral("Window/Height"), r.height());
        s->setValue(QStringLiteral("Window/Top"), r.top());
        s->setValue(QStringLiteral("Window/Left"), r.left());
    }
}

void TFrmScedule::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The schedule is a full-screen view whenever it comes up.
    setWindowState(windowState() | Qt::WindowMaximized);
}

QMenu *TFrmScedule::monthMenu()
{
    if (!m_monthMenu) {
        m_monthMenu = new QMenu(this);
        auto *group = new QActionGroup(m_monthMenu);
        for (int m = 1; m <= 12; ++m) {
            QAction *a = m_monthMenu->addAction(QString::number(m));
            a->setCheckable(true);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, m] {
                const QDate d = Calendar1->date();
                const QDate first(d.year(), m, 1);
                Calendar1->setDate(QDate(d.year(), m, qMin(d.day(), first.daysInMonth())));
            });
        }
    }
    const QList<QAction *> actions = m_monthMenu->actions();
    actions[Calendar1->Month() - 1]->setChecked(true);
    return m_monthMenu;
}

void TFrmScedule::calendarChanged()
{
    lblYear->setText(QString::number(Calendar1->Year()) + QLatin1Char(' '));
    lblMonth->setText(QString::number(Calendar1->Month()));
    if (Calendar1->Year() != m_loadedYear || Calendar1->Month() != m_loadedMonth)
        reloadMemos();
}

void TFrmScedule::reloadMemos()
{
    m_loadedYear = Calendar1->Year();
    m_loadedMonth = Calendar1->Month();
    if (!m_dm)
        return;
    try {
        ScheduleQueries q(m_dm->db());
        Calendar1->setMemos(q.monthMemos(m_loadedYear, m_loadedMonth));
        Calendar1->setShopDays(q.monthShopDays(m_loadedYear, m_loadedMonth));
    } catch (const DbError &e) {
        Calendar1->setMemos({});
        Calendar1->setShopDays({});
        Prompt::error(this, e.message());
    }
}

void TFrmScedule::editMemo()
{
    if (!m_dm)
        return;
    const QDate day = Calendar1->date();
    try {
        QStringList lines;
        m_dm->ReadDayMemo(lines, day);
        TFrmMemo memo(this);
        memo.setLines(lines);
        if (Prompt::execDialog(&memo) != QDialog::Accepted)
            return;
        m_dm->WriteDayMemo(memo.lines(), day);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    reloadMemos();
}

void TFrmScedule::deleteMemo()
{
    if (!m_dm || !Prompt::confirm(this, QStringLiteral("메모를 삭제 할까요?"), QStringLiteral("^..^")))
        return;
    try {
        m_dm->DeleteDayMemo(Calendar1->date());
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    reloadMemos();
    calendarChanged();
}

void TFrmScedule::editShopDay()
{
    if (!m_dm)
        return;
    const QDate day = Calendar1->date();
    const QString now = Calendar1->shopDays().value(day.day());
    const std::optional<QString> name =
        Prompt::input(this, QStringLiteral("휴무일"),
                      QStringLiteral("%1 을(를) 가게 휴무일로 정합니다. 이름 (비우면 휴무일을 풉니다):")
                          .arg(day.toString(QStringLiteral("yyyy-MM-dd"))),
                      now.isEmpty() ? QStringLiteral("휴무") : now);
    if (!name)
        return;
    try {
        ScheduleQueries(m_dm->db()).setShopDay(day, *name);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    reloadMemos();
}

void TBKCalendar::setShopDays(const QHash<int, QString> &days)
{
    m_shopDays = days;
    update();
}

QColor TBKCalendar::shopDayColour()
{
    return QColor(204, 102, 0); // orange: the shop's own, never mistaken for a red day
}
