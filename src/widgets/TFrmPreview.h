#pragma once
#include "GridPrint.h"

#include <QDialog>
#include <functional>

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
    // The window's size on a screen of the given free size: nearly its
    // height, and as wide as a whole sheet of the paper needs.
    static QSize fittedSize(const QSize &available, const QPageLayout &page);
    // "설정" for printed paper that is not a list: the action edits the
    // paper's own settings and returns true when they changed.
    void setSetupAction(std::function<bool(QWidget *parent)> action);

public slots:
    void btnPrevClick();
    void btnNextClick();
    void btnSetupClick();
    void btnPrintClick();
    bool btnPdfClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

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
    std::function<bool(QWidget *)> m_setupAction;
};

// "인쇄 설정": everything a printed list can change: paper, orientation and
// margins (mm), fonts, title, date and time, page numbers, borders and
// row spacing, with a small preview of the first page that follows every
// change. "확인" applies and keeps the settings for the next run.
class TFrmPrintSetup : public QDialog
{
    Q_OBJECT
public:
    TFrmPrintSetup(GridPrint &print, QWidget *parent = nullptr);
    void accept() override; // applies the settings to the pages and saves them
    QLabel *previewLabel() const { return m_preview; }

    GridPrint::Setup chosen() const; // the settings as the controls stand

private:
    void refreshPreview();

    GridPrint &m_print;
    class QComboBox *m_paper, *m_orientation;
    class QDoubleSpinBox *m_margins[4];
    class QFontComboBox *m_font;
    class QDoubleSpinBox *m_points, *m_titlePoints, *m_spacing;
    class QCheckBox *m_showTitle, *m_showDate, *m_showTime, *m_pageNumbers, *m_borders, *m_shade;
    class QLineEdit *m_title;
    class QSpinBox *m_firstPage;
    QLabel *m_preview = nullptr;
};
