#include "ChartPages.h"

#include <QChart>
#include <QGraphicsScene>
#include <QPageSize>
#include <QPainter>

ChartPages::ChartPages(const QString &title, const QImage &chart, const QString &printedLine)
    : m_title(title), m_printed(printedLine), m_chart(chart)
{
}

QImage ChartPages::renderChart(QChart *chart, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // The chart is laid out again at the printing size, then put back.
    const QSizeF shown = chart->size();
    const QPointF at = chart->pos();
    chart->setPos(0, 0);
    chart->resize(QSizeF(size.width() / 2.0, size.height() / 2.0));
    QGraphicsScene *scene = chart->scene();
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (scene)
            scene->render(&p, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), chart->size()));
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
