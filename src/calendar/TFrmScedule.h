#pragma once
#include "LegalHolidays.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <QWidget>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QSettings;
class TDm;

// The schedule's month grid: a header row and five or six week rows from
// Sunday. Each day shows its number (red on holidays and Sundays, blue on
// Saturdays), its holiday names and lunar date, and its memo lines.
// Skin 0 is plain, 1 coloured.
class TBKCalendar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Skin READ skin WRITE setSkin)
public:
    explicit TBKCalendar(QWidget *parent = nullptr);

    QDate date() const { return m_date; }
    void setDate(const QDate &date); // the change notification follows
    int Year() const { return m_date.year(); }
    int Month() const { return m_date.month(); }
    int Day() const { return m_date.day(); }
    void PrevMonth();
    void NextMonth();

    int skin() const { return m_skin; }
    void setSkin(int skin);

    // The memo lines of the month shown, by day.
    void setMemos(const QHash<int, QStringList> &memos);
    const QHash<int, QStringList> &memos() const { return m_memos; }
    // The shop's own days off of the month shown, by day: drawn in their
    // own colour, apart from the red public holidays.
    void setShopDays(const QHash<int, QString> &days);
    const QHash<int, QString> &shopDays() const { return m_shopDays; }
    static QColor shopDayColour();

    int rowHeight() const; // of a week row
    static constexpr int HeaderHeight = 20;
    QRect cellRect(int row, int column) const; // row 0 is the header
    QString cellText(int row, int column) const;

signals:
    void changed();
    void activated(); // Enter or double-click on a day

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int dayAtPoint(const QPoint &p) const;
    void paintHeader(QPainter &p, int column);
    void paintDay(QPainter &p, int row, int column);

    QDate m_date;
    int m_skin = 1;
    QHash<int, QStringList> m_memos;
    QHash<int, QString> m_shopDays;
    LegalHolidays m_holidays;
};

// "일정관리": the shop's month calendar with a memo per day.
class TFrmScedule : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmScedule(QWidget *parent = nullptr, TDm *dm = nullptr); // null: the program's Dm
    ~TFrmScedule() override;

    // The per-user settings of the schedule and memo windows.
    static std::unique_ptr<QSettings> settings();

    TBKCalendar *Calendar1 = nullptr;
    QLabel *lblYear = nullptr;
    QLabel *lblMonth = nullptr;
    QPushButton *btnPrev = nullptr;
    QPushButton *btnToday = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnMemo = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnShopDay = nullptr;
    QPushButton *btnClose = nullptr;

    // The month menu of a right click on "이전달" or "다음달".
    QMenu *monthMenu();

public slots:
    void editMemo();
    void deleteMemo();
    // Marks the selected day as the shop's day off (asking its name), or
    // renames or clears it.
    void editShopDay();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void calendarChanged();
    void reloadMemos();

    TDm *m_dm;
    int m_loadedYear = 0;
    int m_loadedMonth = 0;
    QMenu *m_monthMenu = nullptr;
};
