#include "BandedReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cmath>

namespace {
// Layout units: tenths of a millimetre from the paper's corner.
constexpr double kUnitsPerInch = 254;
constexpr double kPageW = 2100, kPageH = 2970; // A4
constexpr double kMarginX = 150, kMarginTop = 150, kMarginBottom = 150;
constexpr double kPeriodLineH = 60; // the line "기간 : from ~ to" under the title
constexpr double kBodyPoints = 9;
constexpr double kLine = 55;       // a detail line
constexpr double kFooterLine = 70; // page number band
constexpr double kPad = 12;        // text inset within a cell

double mm(double v)
{
    return v * 10;
}
} // namespace

void BandedReport::setPeriod(const QString &from, const QString &to)
{
    m_from = from;
    m_to = to;
    m_laidOut = false; // the heads move down a line
}

QString BandedReport::periodText() const
{
    if (m_from.isEmpty() && m_to.isEmpty())
        return QString();
    return QStringLiteral("기간 : %1 ~ %2").arg(m_from, m_to);
}

BandedReport::BandedReport(const QString &title, const QDateTime &printedAt)
    : m_title(title), m_printedAt(printedAt)
{
}

void BandedReport::setTitleFont(double points, bool bold, bool underline)
{
    m_titlePoints = points;
    m_titleBold = bold;
    m_titleUnderline = underline;
    m_laidOut = false;
}

QString BandedReport::printedText(const QDateTime &at)
{
    return QStringLiteral("출력일시 : ") + at.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

QString BandedReport::pageText(int page, int pages)
{
    return QStringLiteral("%1 / %2").arg(page).arg(pages);
}

void BandedReport::add(Kind kind, const QStringList &cells)
{
    m_bands.append({kind, cells});
    m_laidOut = false;
}

QPageLayout BandedReport::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QFont BandedReport::font(double points, bool bold) const
{
    QFont f;
    // NanumBarunGothic keeps its blanks as blanks in a PDF's text, so a
    // saved report can be searched and copied.
    f.setFamilies({QStringLiteral("NanumBarunGothic"), QStringLiteral("NanumGothic"), QStringLiteral("NanumGothicCoding"),
                   QStringLiteral("Noto Sans CJK KR")});
    f.setPixelSize(std::max(1, int(std::lround(points / 72.0 * kUnitsPerInch))));
    f.setBold(bold);
    return f;
}

double BandedReport::bandHeight(Kind kind) const
{
    switch (kind) {
    case Kind::Detail:
        return kLine;
    case Kind::GroupHeader:
        return kLine + 25;
    case Kind::GroupFooter:
        return kLine + 15;
    case Kind::Summary:
        return m_framed ? kLine : kLine + 25; // a framed table closes on its grey band
    }
    return kLine;
}

double BandedReport::tableWidth() const
{
    double w = 0;
    for (const Column &c : m_columns)
        w += mm(c.widthMm);
    return w;
}

double BandedReport::tableLeft() const
{
    // Centred on the sheet, never left of the margin.
    return std::max(kMarginX, (kPageW - tableWidth()) / 2);
}

double BandedReport::headsTop(int page) const
{
    if (page > 0)
        return kMarginTop + 70; // the title repeated small
    const double titleH = m_titlePoints / 72.0 * kUnitsPerInch * 1.6;
    const double signOffH = m_signOff.isEmpty() ? 0 : 200;
    const double periodH = periodText().isEmpty() ? 0 : kPeriodLineH;
    return kMarginTop + std::max(titleH + 70 + periodH, signOffH) + 40;
}

bool BandedReport::layout(const Progress &progress)
{
    m_pageFirst.clear();
    m_pageEnd.clear();
    const double bottom = kPageH - kMarginBottom - kFooterLine;
    int page = 0;
    double y = headsTop(page) + kLine;
    m_pageFirst << 0;
    for (int i = 0; i < m_bands.size(); ++i) {
        double h = bandHeight(m_bands[i].kind);
        // A group header never ends a page alone.
        if (m_bands[i].kind == Kind::GroupHeader && i + 1 < m_bands.size())
            h += bandHeight(m_bands[i + 1].kind);
        if (y + h > bottom && i > m_pageFirst.last()) {
            m_pageEnd << i;
            m_pageFirst << i;
            ++page;
            y = headsTop(page) + kLine;
        }
        y += bandHeight(m_bands[i].kind);
        if (progress && (i + 1) % 500 == 0 && !progress(i + 1, int(m_bands.size())))
            return false;
    }
    m_pageEnd << int(m_bands.size());
    m_laidOut = true;
    return true;
}

int BandedReport::pageCount()
{
    if (!m_laidOut)
        layout();
    return std::max(1, int(m_pageFirst.size()));
}

void BandedReport::paintCells(QPainter &p, const QStringList &cells, double top, double height, bool bold, bool shaded)
{
    const double left = tableLeft();
    if (shaded)
        p.fillRect(QRectF(left, top, tableWidth(), height), QColor(0xd8, 0xd8, 0xd8));
    p.setFont(font(kBodyPoints, bold));
    double x = left;
    for (int c = 0; c < m_columns.size(); ++c) {
        const double w = mm(m_columns[c].widthMm);
        const QRectF cell(x, top, w, height);
        if (m_framed)
            p.drawRect(cell);
        if (c < cells.size() && !cells[c].isEmpty())
            // Unclipped: a long text runs on into the empty cells beside it.
            p.drawText(cell.adjusted(kPad, 0, -kPad, 0), int(m_columns[c].align | Qt::AlignVCenter) | Qt::TextDontClip,
                       cells[c]);
        x += w;
    }
}

void BandedReport::paintPage(QPainter &p, int page)
{
    const int pages = pageCount();
    const double left = tableLeft(), width = tableWidth(), right = left + width;
    p.setPen(QPen(Qt::black, 2));

    // ---- title block
    if (page == 0) {
        QFont tf = font(m_titlePoints, m_titleBold);
        tf.setUnderline(m_titleUnderline);
        p.setFont(tf);
        const double titleH = m_titlePoints / 72.0 * kUnitsPerInch * 1.6;
        const double titleLeft = m_signOff.isEmpty() ? kMarginX : left;
        const double titleW = m_signOff.isEmpty() ? kPageW - 2 * kMarginX : right - 4 * 180 - left - 40;
        p.drawText(QRectF(titleLeft, kMarginTop, titleW, titleH), Qt::AlignCenter, m_title);
        p.setFont(font(kBodyPoints));
        // The period right under the title, the time of printing on its own line below.
        double lineTop = kMarginTop + titleH + 10;
        if (!periodText().isEmpty()) {
            p.drawText(QRectF(titleLeft, lineTop, titleW, 60), Qt::AlignHCenter | Qt::AlignVCenter, periodText());
            lineTop += kPeriodLineH;
        }
        p.drawText(QRectF(left, lineTop, width, 60), Qt::AlignLeft | Qt::AlignVCenter, printedText(m_printedAt));
        if (!m_signOff.isEmpty()) {
            const double boxW = 180, headH = 50, boxH = 200;
            double x = right - boxW * m_signOff.size();
            for (const QString &s : m_signOff) {
                p.drawRect(QRectF(x, kMarginTop, boxW, boxH));
                p.drawLine(QPointF(x, kMarginTop + headH), QPointF(x + boxW, kMarginTop + headH));
                p.drawText(QRectF(x, kMarginTop, boxW, headH), Qt::AlignCenter, s);
                x += boxW;
            }
        }
    } else {
        p.setFont(font(kBodyPoints, true));
        p.drawText(QRectF(left, kMarginTop, width, 60), Qt::AlignLeft | Qt::AlignVCenter,
                   periodText().isEmpty() ? m_title : m_title + QStringLiteral("  ") + periodText());
        p.setFont(font(kBodyPoints));
        p.drawText(QRectF(left, kMarginTop, width, 60), Qt::AlignRight | Qt::AlignVCenter, printedText(m_printedAt));
    }

    // ---- column heads
    double y = headsTop(page);
    QStringList heads;
    for (const Column &c : m_columns)
        heads << c.caption;
    paintCells(p, heads, y, kLine, true, m_framed);
    if (!m_framed) {
        p.drawLine(QPointF(left, y), QPointF(right, y));
        p.drawLine(QPointF(left, y + kLine), QPointF(right, y + kLine));
    }
    y += kLine;

    // ---- bands
    const int first = page < m_pageFirst.size() ? m_pageFirst[page] : 0;
    const int end = page < m_pageEnd.size() ? m_pageEnd[page] : 0;
    for (int i = first; i < end; ++i) {
        const Band &b = m_bands[i];
        const double h = bandHeight(b.kind);
        switch (b.kind) {
        case Kind::Detail:
            paintCells(p, b.cells, y, h, false, false);
            break;
        case Kind::GroupHeader:
            p.setFont(font(kBodyPoints, true));
            p.drawText(QRectF(left + kPad, y + 25, width - 2 * kPad, kLine), Qt::AlignLeft | Qt::AlignVCenter,
                       b.cells.value(0));
            break;
        case Kind::GroupFooter:
            p.drawLine(QPointF(left, y + 5), QPointF(right, y + 5));
            paintCells(p, b.cells, y + 10, kLine, true, false);
            break;
        case Kind::Summary:
            if (!m_framed) {
                p.drawLine(QPointF(left, y + 15), QPointF(right, y + 15));
                p.drawLine(QPointF(left, y + 20), QPointF(right, y + 20));
            }
            paintCells(p, b.cells, m_framed ? y : y + 25, kLine, true, m_framed);
            break;
        }
        y += h;
    }
    if (m_framed)
        p.drawRect(QRectF(left, headsTop(page), width, y - headsTop(page)));

    // ---- page number
    p.setFont(font(kBodyPoints));
    p.drawText(QRectF(0, kPageH - kMarginBottom, kPageW, kFooterLine), Qt::AlignCenter, pageText(page + 1, pages));
}

QImage BandedReport::renderPage(int page, int widthPixels)
{
    if (!m_laidOut)
        layout();
    const double scale = widthPixels / kPageW;
    QImage img(widthPixels, int(std::ceil(kPageH * scale)), QImage::Format_RGB32);
    img.fill(Qt::white);
    if (page < 0 || page >= pageCount())
        return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    paintPage(p, page);
    return img;
}

bool BandedReport::paintAll(QPagedPaintDevice *device, const Progress &progress)
{
    if (!m_laidOut && !layout(progress))
        return false;
    device->setPageLayout(pageLayout());
    QPainter p;
    if (!p.begin(device))
        return false;
    p.scale(device->logicalDpiX() / kUnitsPerInch, device->logicalDpiY() / kUnitsPerInch);
    return paintEachPage(device, p, pageCount(), [&](int page) { paintPage(p, page); }, progress);
}

