#include "GridPrint.h"

#include "common/AppPaths.h"
#include "common/IniFile.h"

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

// A text that must stay on one line: numbers, amounts, dates, times, codes.
bool unbreakable(const QString &text)
{
    if (text.isEmpty() || text.size() > 24)
        return false;
    for (const QChar c : text)
        if (!(c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char('-')
              || c == QLatin1Char(':') || c == QLatin1Char('/') || c == QLatin1Char('%') || c == QLatin1Char('+')
              || (c.unicode() < 128 && c.isLetter())))
            return false;
    return true;
}

// The widest word of a text: a wrapped text still keeps its words whole
// where it can.
double widestWord(const QFontMetricsF &fm, const QString &text)
{
    double w = 0;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        w = std::max(w, fm.horizontalAdvance(word));
    return w;
}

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
    : m_table(std::move(table)), m_title(title), m_printed(printed), m_printedTime(QTime::currentTime()),
      m_setup(Setup::load()), m_page(m_setup.page)
{
}

// The title typed and the first page's number belong to one printing:
// the next list keeps its own title and starts at page 1.
GridPrint::Setup GridPrint::Setup::load()
{
    Setup s;
    const IniFile ini = TamvoIni(AppPaths::programDir());
    const QString sec = QStringLiteral("PrintSetup");
    auto num = [&](const char *key, double def) {
        bool ok = false;
        const double v = ini.readString(sec, QString::fromLatin1(key)).toDouble(&ok);
        return ok ? v : def;
    };
    auto flag = [&](const char *key, bool def) {
        const QString v = ini.readString(sec, QString::fromLatin1(key));
        return v.isEmpty() ? def : v == QLatin1String("1");
    };
    const QMarginsF m = s.page.margins(QPageLayout::Millimeter);
    const int paper = int(num("Paper", int(QPageSize::A4)));
    const bool landscape = flag("Landscape", false);
    s.page = QPageLayout(QPageSize(QPageSize::PageSizeId(paper)), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                         QMarginsF(num("MarginLeft", m.left()), num("MarginTop", m.top()), num("MarginRight", m.right()),
                                   num("MarginBottom", m.bottom())),
                         QPageLayout::Millimeter);
    s.autoOrientation = flag("AutoOrientation", true);
    const QString family = ini.readString(sec, QStringLiteral("Font"));
    if (!family.isEmpty())
        s.fontFamily = family;
    s.fontPoints = std::clamp(num("FontPoints", s.fontPoints), 6.0, 20.0);
    s.titlePoints = std::clamp(num("TitlePoints", s.titlePoints), 8.0, 30.0);
    s.showTitle = flag("ShowTitle", s.showTitle);
    s.showDate = flag("ShowDate", s.showDate);
    s.showTime = flag("ShowTime", s.showTime);
    s.pageNumbers = flag("PageNumbers", s.pageNumbers);
    s.borders = flag("Borders", s.borders);
    s.shadeHeader = flag("ShadeHeader", s.shadeHeader);
    s.rowSpacingMm = std::clamp(num("RowSpacing", s.rowSpacingMm), 0.0, 10.0);
    return s;
}

void GridPrint::Setup::save() const
{
    IniFile ini = TamvoIni(AppPaths::programDir());
    const QString sec = QStringLiteral("PrintSetup");
    auto put = [&](const char *key, const QString &v) { ini.writeString(sec, QString::fromLatin1(key), v); };
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    const QMarginsF m = page.margins(QPageLayout::Millimeter);
    put("Paper", QString::number(int(page.pageSize().id())));
    put("Landscape", flag(page.orientation() == QPageLayout::Landscape));
    put("AutoOrientation", flag(autoOrientation));
    put("MarginLeft", QString::number(m.left()));
    put("MarginTop", QString::number(m.top()));
    put("MarginRight", QString::number(m.right()));
    put("MarginBottom", QString::number(m.bottom()));
    put("Font", fontFamily);
    put("FontPoints", QString::number(fontPoints));
    put("TitlePoints", QString::number(titlePoints));
    put("ShowTitle", flag(showTitle));
    put("ShowDate", flag(showDate));
    put("ShowTime", flag(showTime));
    put("PageNumbers", flag(pageNumbers));
    put("Borders", flag(borders));
    put("ShadeHeader", flag(shadeHeader));
    put("RowSpacing", QString::number(rowSpacingMm));
}

QString GridPrint::printedText() const
{
    QString t = printedLine(m_printed);
    if (m_setup.showTime)
        t += QLatin1Char(' ') + m_printedTime.toString(QStringLiteral("HH:mm"));
    return t;
}

void GridPrint::setSetup(const Setup &setup)
{
    m_setup = setup;
    m_page = setup.page;
    m_laidOut = false;
}

QList<int> GridPrint::columnsOfPage(int page) const
{
    if (m_bands.isEmpty())
        return {};
    return m_bands[page % m_bands.size()];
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
    const QRectF pts = m_page.paintRectPoints();
    return QRectF(fromPoints(pts.x()), fromPoints(pts.y()), fromPoints(pts.width()), fromPoints(pts.height()));
}

bool GridPrint::layout(const Progress &progress)
{
    m_laidOut = false;
    m_pageFirstRow.clear();
    m_rowHeights.clear();
    const QFontMetricsF fm(font(m_setup.fontPoints));
    const QFontMetricsF bold(font(m_setup.fontPoints, true));
    const QFontMetricsF titleFm(font(m_setup.titlePoints, true));
    m_lineHeight = fm.height();
    // The title, then the printed-on line, each when shown.
    m_titleHeight = (m_setup.showTitle ? titleFm.height() * 1.5 : 0) + (m_setup.showDate ? m_lineHeight * 1.4 : 0);
    m_footerHeight = m_setup.pageNumbers ? m_lineHeight * 2 : m_lineHeight * 0.5;
    const int cols = int(m_table.columns.size());
    const int rows = m_table.rows;

    // Natural widths: the widest text of each column. Least widths: what
    // a column needs to keep its numbers and its words whole.
    QList<double> natural(cols, 0), least(cols, 0);
    for (int c = 0; c < cols; ++c) {
        natural[c] = bold.horizontalAdvance(m_table.columns[c].caption);
        least[c] = widestWord(bold, m_table.columns[c].caption);
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QString text = m_table.text(r, c);
            const double w = fm.horizontalAdvance(text);
            natural[c] = std::max(natural[c], w);
            least[c] = std::max(least[c], unbreakable(text) ? w : std::min(widestWord(fm, text), fromPoints(72)));
        }
        if ((r + 1) % kProgressEvery == 0 && progress && !progress(r + 1, rows * 2))
            return false;
    }
    double leastTotal = 0;
    for (int c = 0; c < cols; ++c) {
        natural[c] += 2 * kPad;
        least[c] = std::min(least[c], natural[c] - 2 * kPad) + 2 * kPad + 1;
        leastTotal += least[c];
    }
    // Too wide for the paper as it stands: landscape first, when the user
    // left the orientation to the list.
    m_page = m_setup.page;
    if (m_setup.autoOrientation && m_page.orientation() == QPageLayout::Portrait && leastTotal > paintRect().width())
        m_page.setOrientation(QPageLayout::Landscape);
    const QRectF area = paintRect();

    // Columns in bands that each fit the width; the first column comes
    // again at the left of every further band when it is narrow (it names
    // the row).
    m_bands.clear();
    const bool repeatFirst = cols > 1 && least[0] <= area.width() / 4;
    QList<int> band;
    double used = 0;
    for (int c = 0; c < cols; ++c) {
        if (!band.isEmpty() && used + least[c] > area.width() && !(band.size() == 1 && repeatFirst && band[0] == 0 && !m_bands.isEmpty())) {
            m_bands << band;
            band.clear();
            used = 0;
            if (repeatFirst) {
                band << 0;
                used = least[0];
            }
        }
        band << c;
        used += least[c];
    }
    if (!band.isEmpty() || m_bands.isEmpty())
        m_bands << band;

    // Within a band: in proportion to the texts when they all fit whole,
    // else each keeps its least width and the rest goes by what it lacks.
    m_colWidths = natural;
    QList<double> bandWidth(cols, 0);
    for (const QList<int> &b : std::as_const(m_bands)) {
        double nat = 0, min = 0;
        for (int c : b) {
            nat += natural[c];
            min += least[c];
        }
        for (int c : b) {
            double w;
            if (nat <= area.width() || nat <= min)
                w = nat > 0 ? natural[c] * area.width() / nat : 0;
            else
                w = least[c] + (natural[c] - least[c]) * std::max(0.0, area.width() - min) / (nat - min);
            // A column in several bands (the repeated first) takes its first width.
            if (bandWidth[c] == 0)
                bandWidth[c] = w;
        }
    }
    m_colWidths = bandWidth;

    auto heightOf = [&](const QFontMetricsF &m, const QString &text, int c, double nat) {
        if (nat <= m_colWidths[c] + 0.5)
            return m.height();
        if (unbreakable(text))
            return m.height();
        // Measured as it is drawn: a long word (a code, a row of JSON) wraps anywhere.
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
        h += kPad + fromPoints(m_setup.rowSpacingMm * 72.0 / 25.4);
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
    return int(m_pageFirstRow.size() * std::max<qsizetype>(1, m_bands.size()));
}

int GridPrint::firstRowOf(int page)
{
    if (!m_laidOut)
        layout();
    const int rowPage = page / int(std::max<qsizetype>(1, m_bands.size()));
    return rowPage < m_pageFirstRow.size() ? m_pageFirstRow[rowPage] : m_table.rows;
}

void GridPrint::paintPage(QPainter &p, int page)
{
    const QRectF area = paintRect();
    const int bands = int(std::max<qsizetype>(1, m_bands.size()));
    const QList<int> shown = columnsOfPage(page);
    const int rowPage = page / bands;
    const QFont body = font(m_setup.fontPoints);
    const QFont head = font(m_setup.fontPoints, true);
    const QFont titleFont = font(m_setup.titlePoints, true);
    const QPen line = m_setup.borders ? QPen(Qt::black, 2) : QPen(Qt::NoPen);

    p.setPen(Qt::black);
    p.setFont(titleFont);
    const double titleLine = m_setup.showTitle ? QFontMetricsF(titleFont).height() * 1.5 : 0;
    if (m_setup.showTitle)
        drawLine(p, QRectF(area.left(), area.top(), area.width(), titleLine), Qt::AlignHCenter | Qt::AlignTop,
                 m_setup.titleText.isEmpty() ? m_title : m_setup.titleText);
    p.setFont(body);
    if (m_setup.showDate)
        drawLine(p, QRectF(area.left(), area.top() + titleLine, area.width(), m_lineHeight * 1.4),
                 Qt::AlignLeft | Qt::AlignVCenter, printedText());

    // Header row, repeated on every page.
    double y = area.top() + m_titleHeight;
    double x = area.left();
    p.setFont(head);
    for (int c : shown) {
        const QRectF cell(x, y, m_colWidths[c], m_headerHeight);
        if (m_setup.shadeHeader)
            p.fillRect(cell, QColor(225, 225, 225));
        p.setPen(line);
        p.drawRect(cell);
        p.setPen(Qt::black);
        p.drawText(cell.adjusted(kPad, kPad / 2, -kPad, -kPad / 2), Qt::AlignCenter | Qt::TextWordWrap, m_table.columns[c].caption);
        x += m_colWidths[c];
    }
    y += m_headerHeight;

    p.setFont(body);
    const int first = m_pageFirstRow[rowPage];
    const int last = rowPage + 1 < m_pageFirstRow.size() ? m_pageFirstRow[rowPage + 1] : m_table.rows;
    for (int r = first; r < last; ++r) {
        const double h = m_rowHeights[r];
        x = area.left();
        for (int c : shown) {
            const QRectF cell(x, y, m_colWidths[c], h);
            p.setPen(line);
            p.drawRect(cell);
            p.setPen(Qt::black);
            const int align = (m_table.columns[c].numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            p.save();
            p.setClipRect(cell);
            const QString text = m_table.text(r, c);
            const QRectF inner = cell.adjusted(kPad, kPad / 2, -kPad, -kPad / 2);
            if (QFontMetricsF(body).horizontalAdvance(text) <= inner.width() || unbreakable(text))
                drawLine(p, inner, align, text);
            else
                p.drawText(inner, align | kTextFlags, text);
            p.restore();
            x += m_colWidths[c];
        }
        y += h;
    }
    p.setPen(Qt::black);
    if (m_setup.pageNumbers)
        drawLine(p, QRectF(area.left(), area.bottom() - m_footerHeight, area.width(), m_footerHeight),
                 Qt::AlignHCenter | Qt::AlignBottom, footerText(page + m_setup.firstPage));
}

QImage GridPrint::renderPage(int page, int widthPixels)
{
    if (!m_laidOut)
        layout();
    const QRectF full = m_page.fullRectPoints();
    const double scale = widthPixels / fromPoints(full.width());
    QImage img(widthPixels, int(std::ceil(fromPoints(full.height()) * scale)), QImage::Format_RGB32);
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

bool GridPrint::paintAll(QPagedPaintDevice *device, const Progress &progress)
{
    if (!m_laidOut && !layout(progress))
        return false;
    device->setPageLayout(m_page);
    QPainter p;
    if (!p.begin(device))
        return false;
    // Device painting starts at the printable area; the layout counts from the sheet's corner.
    const QRectF area = paintRect();
    p.scale(device->logicalDpiX() / kDpi, device->logicalDpiY() / kDpi);
    p.translate(-area.left(), -area.top());
    return paintEachPage(device, p, pageCount(), [&](int page) { paintPage(p, page); }, progress);
}

