#pragma once
#include "DataArchive.h"

#include "widgets/BusyDialog.h"

class ArchivePanel;
class QPushButton;

// "자료저장" at program exit: backs up as soon as it is shown, then offers
// "종료". Today's date goes into the archived settings and, once the archive
// is complete, into the live settings (Setup.BackupDate); a failure is shown
// and leaves the previous date. Closing it lets the program end.
class TFrmAutoBackup : public BusyDialog
{
    Q_OBJECT
public:
    explicit TFrmAutoBackup(QWidget *parent = nullptr);

    ArchivePanel *panel() const { return m_panel; }
    QPushButton *btnClose() const { return m_btnClose; }
    bool done() const { return m_done; }
    ArchiveResult lastResult() const { return m_result; }

public slots:
    void FormActivate();

protected:
    void showEvent(QShowEvent *e) override;

private:
    ArchivePanel *m_panel;
    QPushButton *m_btnClose;
    ArchiveResult m_result;
    bool m_started = false;
    bool m_done = false;
};
