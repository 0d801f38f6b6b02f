#pragma once
#include "core/Outcome.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// Printed paper drawn in tenths of a millimetre from the paper's top-left
// corner, y downward: the same pages on a printer (full page, so the
// printer's unprintable margin does not move them), in a PDF and on screen.
class PrintedPages
{
public:
    virtual ~PrintedPages() = default;
    virtual QString title() const = 0;
    virtual QPageLayout pageLayout() const = 0; // margins are not used
    virtual int pageCount() const = 0;
    virtual void paintPage(QPainter &p, int page) const = 0; // 0-based

    // Every page onto the device; what went wrong, or done.
    Outcome paintAll(QPagedPaintDevice &device) const;
    // The pages as a PDF file, written whole or not at all.
    Outcome writePdf(const QString &fileName) const;
    // Page n (0-based) as an image at the given resolution.
    QImage renderPage(int page, double dpi) const;
};

// The fixed-width Hangul font for columns, and the plain one for labels,
// sized in tenths of a millimetre.
QFont FixedFont(int height);
QFont PlainFont(int height, bool bold = false);

// Text whose top edge is at `top`, drawn word by word at the measured place
// of each, so a PDF holds no space glyphs that a text reader cannot map.
void DrawWords(QPainter &p, double x, double top, const QString &text);
