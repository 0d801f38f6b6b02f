#pragma once
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// What the print preview shows, prints and saves: the pages of a list or of
// any printed report, so every printout goes through the one preview.
class PreviewSource
{
public:
    using Progress = std::function<bool(int done, int total)>; // false cancels
    struct Result
    {
        bool ok = false, cancelled = false;
        QString message;
    };

    virtual ~PreviewSource() = default;
    virtual QString docName() const = 0;
    virtual QPageLayout pageLayout() const = 0;
    // Pages drawn from the paper's corner need the printer's full page.
    virtual bool fullPage() const { return false; }
    // Lays the pages out; false when cancelled.
    virtual bool layout(const Progress &progress = {}) = 0;
    virtual int pageCount() = 0; // at least 1
    virtual QImage renderPage(int page, int widthPixels) = 0; // 0-based
    virtual bool paintAll(QPagedPaintDevice *device, const Progress &progress = {}) = 0;
    // The pages as a PDF file, written whole or not at all: drawn beside the
    // target and renamed over it only when every page is there.
    virtual Result writePdf(const QString &fileName, const Progress &progress = {});

protected:
    // Draws the pages one after another on a painter begun on the device, a
    // new sheet between them, and ends the painter; false when cancelled.
    static bool paintEachPage(QPagedPaintDevice *device, QPainter &p, int pages,
                              const std::function<void(int page)> &paintPage, const Progress &progress);
};
