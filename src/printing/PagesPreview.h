#pragma once
#include "PrintedPages.h"
#include "core/PreviewSource.h"

// Printed paper (a statement, a sheet of labels) shown through the one print
// preview.
class PagesPreview : public PreviewSource
{
public:
    explicit PagesPreview(const PrintedPages &pages) : m_pages(pages) {}

    QString docName() const override { return m_pages.title(); }
    QPageLayout pageLayout() const override { return m_pages.pageLayout(); }
    bool fullPage() const override { return true; }
    bool layout(const Progress &) override { return true; }
    int pageCount() override { return std::max(1, m_pages.pageCount()); }
    QImage renderPage(int page, int widthPixels) override;
    bool paintAll(QPagedPaintDevice *device, const Progress &progress = {}) override;
    Result writePdf(const QString &fileName, const Progress &progress = {}) override;

private:
    const PrintedPages &m_pages;
};
