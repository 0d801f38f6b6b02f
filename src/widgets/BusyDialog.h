#pragma once
#include <QDialog>

// A dialog that cannot be closed (close box, Esc or its close button)
// while its long work runs, so the work is never cut off half-way.
class BusyDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;
    bool isBusy() const { return m_busy; }

public slots:
    void btnCloseClick();
    void reject() override;

protected:
    void setBusy(bool busy) { m_busy = busy; }
    void closeEvent(QCloseEvent *e) override;

private:
    bool m_busy = false;
};
