#include "PrintedPages.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

void scaleToTenths(QPainter &p, const QPaintDevice &device)
{
    p.scale(device.logicalDpiX() / 254.0, device.logicalDpiY() / 254.0);
}

} // namespace

Outcome PrintedPages::paintAll(QPagedPaintDevice &device) const
{
    device.setPageLayout(QPageLayout(pageLayout().pageSize(), pageLayout().orientation(), QMarginsF()));
    QPainter p;
    if (!p.begin(&device))
        return Outcome::refused(QStringLiteral("인쇄를 시작할 수 없습니다."));
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 && !device.newPage()) {
            p.end();
            return Outcome::refused(QStringLiteral("%1쪽을 인쇄할 수 없습니다.").arg(i + 1));
        }
        p.save();
        scaleToTenths(p, device);
        paintPage(p, i);
        p.restore();
    }
    if (!p.end())
        return Outcome::refused(QStringLiteral("인쇄를 마칠 수 없습니다."));
    return Outcome::done();
}

Outcome PrintedPages::writePdf(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome::refused(QStringLiteral("PDF 파일을 만들 수 없습니다.\r\r%1\r%2").arg(fileName, file.errorString()));
    Outcome painted;
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(1200);
        pdf.setTitle(title());
        pdf.setCreator(QStringLiteral("Tamvo"));
        painted = paintAll(pdf);
    }
    if (!painted.ok()) {
        file.cancelWriting();
        return painted;
    }
    if (!file.commit())
        return Outcome::refused(QStringLiteral("PDF 파일을 저장할 수 없습니다.\r\r%1\r%2").arg(fileName, file.errorString()));
    return Outcome::done();
}

QImage PrintedPages::renderPage(int page, double dpi) const
{
    const QSizeF mm = pageLayout().fullRect(QPageLayout::Millimeter).size();
    QImage img(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    scaleToTenths(p, img);
    paintPage(p, page);
    return img;
}

QFont FixedFont(int height)
{
    QFont f(QStringLiteral("NanumGothicCoding"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(height);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont PlainFont(int height, bool bold)
{
    QFont f(QStringLiteral("NanumGothic"));
    f.setPixelSize(height);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void DrawWords(QPainter &p, double x, double top, const QString &text)
{
    const QFontMetricsF fm(p.font(), p.device());
    const double base = top + fm.ascent();
    int start = 0;
    while (start < text.size()) {
        if (text.at(start) == QLatin1Char(' ')) {
            ++start;
            continue;
        }
        int end = text.indexOf(QLatin1Char(' '), start);
        if (end < 0)
            end = int(text.size());
        p.drawText(QPointF(x + fm.horizontalAdvance(text.left(start)), base), text.mid(start, end - start));
        start = end;
    }
}
