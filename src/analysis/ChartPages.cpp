#include "ChartPages.h"

#include <QAbstractAxis>
#include <QChart>
#include <QLegend>

#include <QChart>
#include <QGraphicsScene>
#include <QPageSize>
#include <QPainter>

#include <cmath>

ChartPages::ChartPages(const QString &title, const QImage &chart, const QString &printedLine)
    : m_title(title), m_printed(printedLine), m_chart(chart)
{
}

namespace {
const double kChartWidthMm = 277, kLabelMm = 4, kTitleMm = 6;
} // namespace

double ChartPages::labelPixels(const QSize &size)
{
    return kLabelMm * (size.width() / 2.0) / kChartWidthMm;
}

QImage ChartPages::renderChart(QChart *chart, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // The chart is laid out again at the printing size, then put back.
    const QSizeF shown = chart->size();
    const QPointF at = chart->pos();
    chart->setPos(0, 0);
    const QSizeF layout(size.width() / 2.0, size.height() / 2.0);
    chart->resize(layout);
    // Type sized for the paper, not the screen: the chart fills the 277 mm
    // of a landscape A4 sheet, where labels read at 4 mm and the title at 6.
    const double pxPerMm = layout.width() / kChartWidthMm;
    auto sized = [&](QFont f, double mm) {
        f.setPixelSize(std::max(1, int(std::lround(mm * pxPerMm))));
        return f;
    };
    struct Kept
    {
        QFont title, legend;
        QList<std::pair<QAbstractAxis *, std::pair<QFont, QFont>>> axes;
    } kept{chart->titleFont(), chart->legend()->font(), {}};
    chart->setTitleFont(sized(chart->titleFont(), kTitleMm));
    chart->legend()->setFont(sized(chart->legend()->font(), kLabelMm));
    for (QAbstractAxis *axis : chart->axes()) {
        kept.axes.append({axis, {axis->labelsFont(), axis->titleFont()}});
        axis->setLabelsFont(sized(axis->labelsFont(), kLabelMm));
        axis->setTitleFont(sized(axis->titleFont(), kLabelMm));
    }
    QGraphicsScene *scene = chart->scene();
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (scene)
            scene->render(&p, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), chart->size()));
    }
    chart->setTitleFont(kept.title);
    chart->legend()->setFont(kept.legend);
    for (const auto &a : kept.axes) {
        a.first->setLabelsFont(a.second.first);
        a.first->setTitleFont(a.second.second);
    }
    chart->resize(shown);
    chart->setPos(at);
    return image;
}

QPageLayout ChartPages::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0));
}

void ChartPages::paintPage(QPainter &p, int) const
{
    // Tenths of a millimetre on a 2970 x 2100 sheet.
    const QFont titleFont = PlainFont(60, true);
    p.setFont(titleFont);
    const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(m_title);
    DrawWords(p, (2970 - titleWidth) / 2, 100, m_title);
    p.setFont(PlainFont(35));
    DrawWords(p, 100, 200, m_printed);
    const QRectF area(100, 280, 2770, 1720);
    if (m_chart.isNull())
        return;
    QSizeF fit = m_chart.size();
    fit.scale(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.x() + (area.width() - fit.width()) / 2, area.y(), fit.width(), fit.height());
    p.drawImage(target, m_chart);
}
