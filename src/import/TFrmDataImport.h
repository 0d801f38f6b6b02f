#pragma once
#include "import/DataImport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

// "자료 가져오기": a shop's customers, products, suppliers or opening
// balances from an Excel or CSV file. File and kind, then the file's
// columns beside the program's fields, then the rows as they will be
// stored and the rows refused with their reasons, then the import after
// an automatic backup. Masters only (menu gating).
class TFrmDataImport : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDataImport(QWidget *parent = nullptr);

    QLineEdit *edFile, *edDate;
    QPushButton *btnBrowse, *btnBack, *btnNext, *btnSaveRefused, *btnClose;
    QComboBox *cbKind;
    QLabel *lbStep, *lbFileInfo, *lbSummary, *lbProgress;
    QStackedWidget *pages;
    QTableWidget *gridMap, *gridPreview, *gridRefused;
    QTabWidget *tabs;
    QProgressBar *progress;

    int page() const;
    const ImportPlan &plan() const { return m_plan; }
    // The program field chosen for each column of the file.
    QStringList mapping() const;

public slots:
    void btnBrowseClick();
    void btnNextClick();
    void btnBackClick();
    void btnSaveRefusedClick();

private:
    ImportKind kind() const;
    bool readFile();
    void fillMapping(const QStringList &mapping);
    bool makePlan();
    void fillPreview();
    void runImport();
    void showPage(int page);

    Sheet m_sheet;
    ImportPlan m_plan;
    bool m_done = false;
};
