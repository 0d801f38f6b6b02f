#pragma once
#include "GridTable.h"
#include "core/PreviewSource.h"

#include <QDate>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QVector>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// The printed pages of a list: on every page the title at the top centre,
// the line "출력일 : <today>", the header row, as many rows as fit, and
// "Page. <n>" at the bottom centre. Columns are fitted to the page width
// from their widest text; a row grows to the lines its wrapped texts need.
// A number, a date or a code is never broken over lines: when the columns
// cannot all keep them whole, the page turns to landscape, and when that
// is not enough the columns go on as many sheets as they need.
//
// Pages are laid out in device-free units (1/300 inch), so the preview, the
// printer and a PDF show the same pages.
class GridPrint : public PreviewSource
{
public:

    struct Setup
    {
        QPageLayout page = defaultPage();
        QString fontFamily = QStringLiteral("굴림");
        double fontPoints = 9;
        // Portrait until the columns do not fit, then landscape; off once
        // the user chooses an orientation.
        bool autoOrientation = true;
        double titlePoints = 14;     // the title's type size
        bool showTitle = true;
        QString titleText;           // empty: the list's own title
        bool showDate = true;        // the line "출력일 : ..."
        bool showTime = false;       // ... with the time of printing
        bool pageNumbers = true;     // "Page. n" at the foot
        int firstPage = 1;           // the number the first page carries
        bool borders = true;         // lines around every cell
        bool shadeHeader = true;     // the header row on grey
        double rowSpacingMm = 0;     // extra space in every row
        static QPageLayout defaultPage();
        // Kept in Tamvo.ini between runs ([PrintSetup]).
        static Setup load();
        void save() const;
    };

    // Starts from the settings saved last (Setup::load()).
    GridPrint(GridTable table, const QString &title, const QDate &printed = QDate::currentDate());

    const Setup &setup() const { return m_setup; }
    void setSetup(const Setup &setup); // the pages are laid out again on next use
    const QString &title() const { return m_title; }
    const GridTable &table() const { return m_table; }

    // Lays the pages out; false when cancelled (then there are none).
    bool layout(const Progress &progress = {}) override;
    int pageCount() override; // lays out when needed; at least 1 (an empty list prints its header)
    int firstRowOf(int page); // 0-based page; rows.size() past the last
    QList<double> columnWidths() const { return m_colWidths; } // layout units
    // Columns too wide for one sheet go on further sheets: each page prints
    // one band of columns (the first column repeated when it is narrow).
    int columnBands() const { return int(m_bands.size()); }
    QList<int> columnsOfPage(int page) const;
    QPageLayout::Orientation orientation() const { return m_page.orientation(); }

    // Page n (0-based), the whole sheet, as an image of the given width.
    QImage renderPage(int page, int widthPixels) override;
    // Every page onto a paged device (printer, PDF writer); false when cancelled.
    bool paintAll(QPagedPaintDevice *device, const Progress &progress = {}) override;

    // The pages as a PDF file, written whole or not at all.
    QString docName() const override { return m_title; }
    QPageLayout pageLayout() const override { return m_page; }

    static QString printedLine(const QDate &d); // "출력일 : 2004-03-07"
    QString printedText() const;                // the line as this setup prints it
    static QString footerText(int pageNumber);  // "Page. 3"
    static constexpr double kDpi = 300;

private:
    QFont font(double points, bool bold = false) const;
    void paintPage(QPainter &p, int page);
    QRectF paintRect() const; // layout units, within the full sheet

    GridTable m_table;
    QString m_title;
    QDate m_printed;
    QTime m_printedTime;
    Setup m_setup;
    bool m_laidOut = false;
    QList<double> m_colWidths;
    QList<QList<int>> m_bands; // columns printed together, in order
    QPageLayout m_page;        // the setup's, turned when the columns ask for it
    QVector<float> m_rowHeights;
    QList<int> m_pageFirstRow;
    double m_headerHeight = 0, m_lineHeight = 0, m_titleHeight = 0, m_footerHeight = 0;
};
