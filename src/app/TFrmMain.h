#pragma once
#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QDialog;

// The main window: menu, status bar, background picture. Every screen opens
// modally from a menu item; activation re-reads the shop name and gating.
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    using ScreenFactory = std::function<QDialog *(QWidget *parent)>;

    explicit TFrmMain(QWidget *parent = nullptr);

    // A menu item with a screen is enabled by the gating; without one it stays off.
    void registerScreen(const QString &menuItem, ScreenFactory factory);
    QAction *menuItem(const QString &name) const { return m_items.value(name); }
    QLabel *statusPanel(int i) const { return m_panels.value(i); }
    // The last card device problem (hidden until there is one).
    QLabel *devicePanel() const { return m_devicePanel; }
    void showDeviceProblem(const QString &status);
    QStringList menuCaptions() const; // "관  리/상품 입고" …

    void FormActivate();
    // Enables the menu items for CurrentLevel and shows user and level.
    void ApplyMenuGating();
    void openScreen(const QString &menuItem);
    void menuLogoffClick();
    void menuHelpClick();
    void menuUpdateClick();

    // The check at exit; set by start-up (the backup window lives elsewhere).
    std::function<void(QWidget *)> exitCheck;
    // Tests replace the login dialog run by "사용자 변경".
    std::function<void(QWidget *)> runLogin;

protected:
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption);

    QHash<QString, QAction *> m_items;
    QHash<QString, ScreenFactory> m_screens;
    QList<QLabel *> m_panels;
    QLabel *m_devicePanel = nullptr;
    QPixmap m_background;
    bool m_closing = false;
};

