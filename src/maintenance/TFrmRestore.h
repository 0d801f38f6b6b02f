#pragma once
#include "DataArchive.h"
#include "widgets/BusyDialog.h"
#include <functional>

class ArchivePanel;
class QLabel;
class QPushButton;
class QTreeWidget;

// "자료 복구": lists the archives of the backup folder, newest first, and
// restores the one selected ("복구", or Enter in the list), or any archive
// chosen with "찾아보기..." (a memory stick, say). The chosen archive is
// checked and unpacked beside the data folder, the current data saved into
// the safety archive (Auto_<date>.zip), then the archive's files are put
// into the data folder and the data module reopened. An archive that fails
// the check changes nothing; if the restored data cannot be opened the
// previous files are put back and the program ends (Session::LoggedIn is
// cleared).
class TFrmRestore : public BusyDialog
{
    Q_OBJECT
public:
    explicit TFrmRestore(QWidget *parent = nullptr);

    ArchivePanel *panel() const { return m_panel; }
    QTreeWidget *archiveList() const { return m_archives; }
    QPushButton *btnOk() const { return m_btnOk; }
    QPushButton *btnBrowse() const { return m_btnBrowse; }
    QPushButton *btnClose() const { return m_btnClose; }

    // The archive selected in the list, or empty.
    QString selectedArchive() const;
    // Reads the backup folder again; select names the archive to select
    // (the newest when empty or not listed).
    void refreshArchives(const QString &select = QString());

    // Stands in for reopening the tables after the files are in (tests).
    void setReopenTables(std::function<bool()> reopen) { m_reopen = std::move(reopen); }

    // The texts of one archive's row: date and time, kind, file name, size.
    static QStringList rowTexts(const BackupArchiveInfo &archive);

public slots:
    // The selected archive; with none listed or selected, one chosen by file.
    void btnOkClick();
    void btnBrowseClick();

private:
    QString chooseArchive();
    void restoreFrom(const QString &archive);

    QLabel *m_folder;
    QTreeWidget *m_archives;
    ArchivePanel *m_panel;
    QPushButton *m_btnOk;
    QPushButton *m_btnBrowse;
    QPushButton *m_btnClose;
    std::function<bool()> m_reopen;
};
