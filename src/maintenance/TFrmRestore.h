#pragma once
#include "widgets/BusyDialog.h"
#include <functional>

class ArchivePanel;
class QPushButton;

// "자료 복구": checks the chosen archive and unpacks it beside the data
// folder, saves the current data into the safety archive (Auto_<date>.zip),
// then puts the archive's files into the data folder and reopens the data
// module. An archive that fails the check
// changes nothing; if the restored data cannot be opened the previous files
// are put back and the program ends (Session::LoggedIn is cleared).
class TFrmRestore : public BusyDialog
{
    Q_OBJECT
public:
    explicit TFrmRestore(QWidget *parent = nullptr);

    ArchivePanel *panel() const { return m_panel; }
    QPushButton *btnOk() const { return m_btnOk; }
    QPushButton *btnClose() const { return m_btnClose; }

    // Stands in for reopening the tables after the files are in (tests).
    void setReopenTables(std::function<bool()> reopen) { m_reopen = std::move(reopen); }

public slots:
    void btnOkClick();


private:
    QString chooseArchive();

    ArchivePanel *m_panel;
    QPushButton *m_btnOk;
    QPushButton *m_btnClose;
    std::function<bool()> m_reopen;
};
