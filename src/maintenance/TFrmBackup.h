#pragma once
#include "DataArchive.h"

#include "widgets/BusyDialog.h"

class ArchivePanel;
class QPushButton;

// "자료저장": packs the data folder into the day's archive on "백업".
class TFrmBackup : public BusyDialog
{
    Q_OBJECT
public:
    explicit TFrmBackup(QWidget *parent = nullptr);

    ArchivePanel *panel() const { return m_panel; }
    QPushButton *btnSave() const { return m_btnSave; }
    QPushButton *btnClose() const { return m_btnClose; }
    ArchiveResult lastResult() const { return m_result; }

public slots:
    void btnSaveClick();


private:
    ArchivePanel *m_panel;
    QPushButton *m_btnSave;
    QPushButton *m_btnClose;
    ArchiveResult m_result;
};
