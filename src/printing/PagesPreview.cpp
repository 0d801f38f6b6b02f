#include "PagesPreview.h"

#include <QPagedPaintDevice>

QImage PagesPreview::renderPage(int page, int widthPixels)
{
    const double inches = m_pages.pageLayout().fullRect(QPageLayout::Inch).width();
    return m_pages.renderPage(page, inches > 0 ? widthPixels / inches : 96);
}

bool PagesPreview::paintAll(QPagedPaintDevice *device, const Progress &)
{
    return m_pages.paintAll(*device).ok();
}

PreviewSource::Result PagesPreview::writePdf(const QString &fileName, const Progress &)
{
    const Outcome o = m_pages.writePdf(fileName);
    return {o.ok(), false, o.message};
}
