#include "GridPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

const double kPad = 12;          // cell padding, layout units (about 1 mm)
const int kProgressEvery = 500;  // rows measured between progress reports
const int kTextFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere;

double fromPoints(double pt)
{
    return pt * GridPrint::kDpi / 72.0;
}

// One line of text, word by word: the PDF writer keeps no space glyph with
// the Hangul fonts, so the words are placed apart and text read back from
// the PDF keeps its spaces.
void drawLine(QPainter &p, const QRectF &rect, int flags, const QString &text)
{
    if (!text.contains(QLatin1Char(' '))) {
        p.drawText(rect, flags, text);
        return;
    }
    const QFontMetricsF fm(p.font());
    const double width = fm.horizontalAdvance(text);
    double x = rect.left();
    if (flags & Qt::AlignHCenter)
        x = rect.center().x() - width / 2;
    else if (flags & Qt::AlignRight)
        x = rect.right() - width;
    const int vertical = flags & Qt::AlignVertical_Mask;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char(' '), start);
        if (end < 0)
            end = text.size();
        if (end > start) {
            const QString word = text.mid(start, end - start);
            const double at = x + fm.horizontalAdvance(text.left(start));
            p.drawText(QRectF(at, rect.top(), fm.horizontalAdvance(word) + 2, rect.height()), vertical | Qt::AlignLeft, word);
        }
        start = end + 1;
    }
}

} // namespace

QPageLayout GridPrint::Setup::defaultPage()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 15, 12, 15), QPageLayout::Millimeter);
}

GridPrint::GridPrint(GridTable table, const QString &title, const QDate &printed)
    : m_table(std::move(table)), m_title(title), m_printed(printed)
{
}

void GridPrint::setSetup(const Setup &setup)
{
    m_setup = setup;
    m_laidOut = false;
}

QString GridPrint::printedLine(const QDate &d)
{
    return QStringLiteral("출력일 : ") + d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString GridPrint::footerText(int pageNumber)
{
    return QStringLiteral("Page. %1").arg(pageNumber);
}

QFont GridPrint::font(double points, bool bold) const
{
    QFont f;
    // "굴림" where it is installed, else a Hangul font that is.
    f.setFamilies({m_setup.fontFamily, QStringLiteral("NanumGothic"), QStringLiteral("NanumGothicCoding"),
                   QStringLiteral("Noto Sans CJK KR")});
    f.setPixelSize(std::max(1, int(std::lround(fromPoints(points)))));
    f.setBold(bold);
    return f;
}

QRectF GridPrint::paintRect() const
{
    const QRectF pts = m_setup.page.paintRectPoints();
    return QRectF(fromPoints(pts.x()), fromPoints(pts.y()), fromPoints(pts.width()), fromPoints(pts.height()));
}

bool GridPrint::layout(const Progress &progress)
{
    m_laidOut = false;
    m_pageFirstRow.clear();
    m_rowHeights.clear();
    const QFontMetricsF fm(font(m_setup.fontPoints));
    const QFontMetricsF bold(font(m_setup.fontPoints, true));
    const QFontMetricsF titleFm(font(m_setup.fontPoints + 5, true));
    m_lineHeight = fm.height();
    m_titleHeight = titleFm.height() * 1.5 + m_lineHeight * 1.4; // title, then the printed-on line
    m_footerHeight = m_lineHeight * 2;
    const QRectF area = paintRect();
    const int cols = int(m_table.columns.size());
    const int rows = m_table.rows;

    // Natural widths: the widest text of each column.
    QList<double> natural(cols, 0);
    for (int c = 0; c < cols; ++c)
        natural[c] = bold.horizontalAdvance(m_table.columns[c].caption);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            natural[c] = std::max(natural[c], fm.horizontalAdvance(m_table.text(r, c)));
        if ((r + 1) % kProgressEvery == 0 && progress && !progress(r + 1, rows * 2))
            return false;
    }
    double total = 0;
    for (double &w : natural) {
        w += 2 * kPad;
        total += w;
    }
    // Fitted to the page width: every column in proportion to its text.
    m_colWidths = natural;
    if (total > 0)
        for (double &w : m_colWidths)
            w = w * area.width() / total;

    auto heightOf = [&](const QFontMetricsF &m, const QString &text, int c, double nat) {
        if (nat <= m_colWidths[c] + 0.5)
            return m.height();
        return m.boundingRect(QRectF(0, 0, m_colWidths[c] - 2 * kPad, 1e6), kTextFlags, text).height();
    };
    m_headerHeight = 0;
    for (int c = 0; c < cols; ++c)
        m_headerHeight = std::max(m_headerHeight, heightOf(bold, m_table.columns[c].caption, c,
                                                           bold.horizontalAdvance(m_table.columns[c].caption) + 2 * kPad));
    m_headerHeight += 2 * kPad;

    const double bodyTop = area.top() + m_titleHeight + m_headerHeight;
    const double bodyBottom = area.bottom() - m_footerHeight;
    m_rowHeights.resize(rows);
    double y = bodyTop;
    m_pageFirstRow << 0;
    for (int r = 0; r < rows; ++r) {
        double h = fm.height();
        for (int c = 0; c < cols; ++c) {
            const QString text = m_table.text(r, c);
            h = std::max(h, heightOf(fm, text, c, fm.horizontalAdvance(text) + 2 * kPad));
        }
        h += kPad;
        // A row taller than a whole page is cut at the page's foot.
        h = std::min(h, bodyBottom - bodyTop);
        m_rowHeights[r] = float(h);
        if (y + h > bodyBottom && r > m_pageFirstRow.last()) {
            m_pageFirstRow << r;
            y = bodyTop;
        }
        y += h;
        if ((r + 1) % kProgressEvery == 0 && progress && !progress(rows + r + 1, rows * 2))
            return false;
    }
    m_laidOut = true;
    return true;
}

int GridPrint::pageCount()
{
    if (!m_laidOut)
        layout();
    return int(m_pageFirstRow.size());
}

int GridPrint::firstRowOf(int page)
{
    if (!m_laidOut)
        layout();
    return page < m_pageFirstRow.size() ? m_pageFirstRow[page] : m_table.rows;
}

void GridPrint::paintPage(QPainter &p, int page)
{
    const QRectF area = paintRect();
    const int cols = int(m_table.columns.size());
    const QFont body = font(m_setup.fontPoints);
    const QFont head = font(m_setup.fontPoints, true);
    const QFont titleFont = font(m_setup.fontPoints + 5, true);
    const QPen line(Qt::black, 2);

    p.setPen(Qt::black);
    p.setFont(titleFont);
    const double titleLine = QFontMetricsF(titleFont).height() * 1.5;
    drawLine(p, QRectF(area.left(), area.top(), area.width(), titleLine), Qt::AlignHCenter | Qt::AlignTop, m_title);
    p.setFont(body);
    drawLine(p, QRectF(area.left(), area.top() + titleLine, area.width(), m_lineHeight * 1.4),
             Qt::AlignLeft | Qt::AlignVCenter, printedLine(m_printed));

    // Header row, repeated on every page.
    double y = area.top() + m_titleHeight;
    double x = area.left();
    p.setFont(head);
    p.setPen(line);
    for (int c = 0; c < cols; ++c) {
        const QRectF cell(x, y, m_colWidths[c], m_headerHeight);
        p.fillRect(cell, QColor(225, 225, 225));
        p.drawRect(cell);
        p.drawText(cell.adjusted(kPad, kPad / 2, -kPad, -kPad / 2), Qt::AlignCenter | kTextFlags, m_table.columns[c].caption);
        x += m_colWidths[c];
    }
    y += m_headerHeight;

    p.setFont(body);
    const int first = m_pageFirstRow[page];
    const int last = page + 1 < m_pageFirstRow.size() ? m_pageFirstRow[page + 1] : m_table.rows;
    for (int r = first; r < last; ++r) {
        const double h = m_rowHeights[r];
        x = area.left();
        for (int c = 0; c < cols; ++c) {
            const QRectF cell(x, y, m_colWidths[c], h);
            p.drawRect(cell);
            const int align = (m_table.columns[c].numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            p.save();
            p.setClipRect(cell);
            const QString text = m_table.text(r, c);
            const QRectF inner = cell.adjusted(kPad, kPad / 2, -kPad, -kPad / 2);
            if (QFontMetricsF(body).horizontalAdvance(text) <= inner.width())
                drawLine(p, inner, align, text);
            else
                p.drawText(inner, align | kTextFlags, text);
            p.restore();
            x += m_colWidths[c];
        }
        y += h;
    }
    drawLine(p, QRectF(area.left(), area.bottom() - m_footerHeight, area.width(), m_footerHeight),
             Qt::AlignHCenter | Qt::AlignBottom, footerText(page + 1));
}

QImage GridPrint::renderPage(int page, int widthPixels)
{
    if (!m_laidOut)
        layout();
    const QRectF full = m_setup.page.fullRectPoints();
    const double scale = widthPixels / fromPoints(full.width());
    QImage img(widthPixels, int(std::ceil(fromPoints(full.height()) * scale)), QImage::Format_RGB32);
    img.fill(Qt::white);
    if (page < 0 || page >= m_pageFirstRow.size())
        return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    paintPage(p, page);
    return img;
}

bool GridPrint::paintAll(QPagedPaintDevice *device, const Progress &progress)
{
    if (!m_laidOut && !layout(progress))
        return false;
    device->setPageLayout(m_setup.page);
    QPainter p;
    if (!p.begin(device))
        return false;
    // Device painting starts at the printable area; the layout counts from the sheet's corner.
    const QRectF area = paintRect();
    p.scale(device->logicalDpiX() / kDpi, device->logicalDpiY() / kDpi);
    p.translate(-area.left(), -area.top());
    return paintEachPage(device, p, int(m_pageFirstRow.size()), [&](int page) { paintPage(p, page); }, progress);
}

