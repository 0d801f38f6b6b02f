#pragma once
#include <QDialog>

class GridPrint;
class PreviewSource;
class QLabel;
class QPushButton;
class QScrollArea;

// "인쇄 미리보기": the printed pages of a list one at a time, the print
// settings, printing, and the pages saved as a PDF. Every printed list and
// report opens this one window.
class TFrmPreview : public QDialog
{
    Q_OBJECT
public:
    // 설정 (paper, margins, type size) is offered for lists; a report keeps
    // the paper it is drawn for.
    TFrmPreview(PreviewSource &pages, QWidget *parent = nullptr);

    int page() const { return m_page; } // 1-based
    QLabel *pageLabel() const { return m_pageLabel; }
    QPushButton *button(const QString &caption) const;

public slots:
    void btnPrevClick();
    void btnNextClick();
    void btnSetupClick();
    void btnPrintClick();
    bool btnPdfClick();

private:
    void showPage();
    bool ensureLaidOut();

    PreviewSource &m_pages;
    GridPrint *m_grid = nullptr; // the list's settings, when it is a list
    int m_page = 1;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_sheet = nullptr;
    QScrollArea *m_scroll = nullptr;
    QList<QPushButton *> m_buttons;
};

// "인쇄 설정": paper, orientation, margins and type size of a printed list.
class TFrmPrintSetup : public QDialog
{
    Q_OBJECT
public:
    TFrmPrintSetup(GridPrint &print, QWidget *parent = nullptr);
    void accept() override; // applies the settings to the pages

private:
    GridPrint &m_print;
    class QComboBox *m_paper, *m_orientation;
    class QDoubleSpinBox *m_margins[4];
    class QDoubleSpinBox *m_points;
};
