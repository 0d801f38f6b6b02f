#pragma once
#include "GridTable.h"
#include "PreviewSource.h"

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
        static QPageLayout defaultPage();
    };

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

    // Page n (0-based), the whole sheet, as an image of the given width.
    QImage renderPage(int page, int widthPixels) override;
    // Every page onto a paged device (printer, PDF writer); false when cancelled.
    bool paintAll(QPagedPaintDevice *device, const Progress &progress = {}) override;

    // The pages as a PDF file, written whole or not at all.
    QString docName() const override { return m_title; }
    QPageLayout pageLayout() const override { return m_setup.page; }

    static QString printedLine(const QDate &d); // "출력일 : 2004-03-07"
    static QString footerText(int pageNumber);  // "Page. 3"
    static constexpr double kDpi = 300;

private:
    QFont font(double points, bool bold = false) const;
    void paintPage(QPainter &p, int page);
    QRectF paintRect() const; // layout units, within the full sheet

    GridTable m_table;
    QString m_title;
    QDate m_printed;
    Setup m_setup;
    bool m_laidOut = false;
    QList<double> m_colWidths;
    QVector<float> m_rowHeights;
    QList<int> m_pageFirstRow;
    double m_headerHeight = 0, m_lineHeight = 0, m_titleHeight = 0, m_footerHeight = 0;
};
