#pragma once
#include "printing/PrintedPages.h"

#include <QImage>
#include <QString>

class QChart;

// A chart on one landscape A4 page: its title and the printed date at the
// top, the chart filling the rest.
class ChartPages : public PrintedPages
{
public:
    ChartPages(const QString &title, const QImage &chart, const QString &printedLine);

    // The chart drawn at a printing resolution (the scene, not a screen grab).
    // Its type is sized for the paper (labels 4 mm, title 6 mm on the sheet)
    // while it renders, then put back as the screen had it.
    static QImage renderChart(QChart *chart, const QSize &size = QSize(2400, 1500));
    // The labels' pixel size in the chart's own layout for that image size.
    static double labelPixels(const QSize &size);

    QString title() const override { return m_title; }
    QPageLayout pageLayout() const override;
    int pageCount() const override { return 1; }
    void paintPage(QPainter &p, int page) const override;

private:
    QString m_title, m_printed;
    QImage m_chart;
};
