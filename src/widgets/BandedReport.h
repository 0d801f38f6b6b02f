#pragma once
#include "core/PreviewSource.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QStringList>

class QPainter;

// A printed report made of bands, laid out on A4 from the paper's corner in
// tenths of a millimetre, the same on screen, printer and PDF:
//
//   title block     title, date and time of printing, sign-off boxes (first page)
//   column heads    on every page, optionally on a grey band
//   detail lines    one per row; group headers and footers between them
//   summary         once, after the last line
//   page numbers    "n / N" at the bottom of every page
//
// A report is filled once and then only read:
//
//   BandedReport r(QStringLiteral("계정별 합계"), Clock::now());
//   r.setColumns({{"계정코드", 22}, {"계정명", 60}, {"수입금액", 35, Qt::AlignRight}});
//   r.addDetail({"0001", "매출", "1,000"});
//   r.addSummary({"총 1 건", "", "1,000"});
class BandedReport : public PreviewSource
{
public:
    struct Column
    {
        QString caption;
        double widthMm = 20;
        Qt::Alignment align = Qt::AlignLeft;
    };
    enum class Kind { Detail, GroupHeader, GroupFooter, Summary };
    struct Band
    {
        Kind kind = Kind::Detail;
        QStringList cells; // one per column; a group header holds one text across the page
    };

    BandedReport(const QString &title, const QDateTime &printedAt);

    void setTitleFont(double points, bool bold = true, bool underline = false);
    void setSignOff(const QStringList &boxes) { m_signOff = boxes; }
    void setColumns(const QList<Column> &columns) { m_columns = columns; m_laidOut = false; }
    // Grey heads and summary, and every cell framed.
    void setFramed(bool framed) { m_framed = framed; }
    // The period the report covers, printed under the title ("기간 : from ~ to")
    // and beside the small title of the later pages.
    void setPeriod(const QString &from, const QString &to);
    QString periodText() const; // empty without a period

    void addDetail(const QStringList &cells) { add(Kind::Detail, cells); }
    void addGroupHeader(const QString &text) { add(Kind::GroupHeader, {text}); }
    void addGroupFooter(const QStringList &cells) { add(Kind::GroupFooter, cells); }
    void addSummary(const QStringList &cells) { add(Kind::Summary, cells); }

    const QString &title() const { return m_title; }
    const QList<Band> &bands() const { return m_bands; }
    static QString printedText(const QDateTime &at); // "출력일시 : 2004-03-07 14:05"
    static QString pageText(int page, int pages);    // "1 / 3"

    // PreviewSource
    QString docName() const override { return m_title; }
    QPageLayout pageLayout() const override;
    bool fullPage() const override { return true; }
    bool layout(const Progress &progress = {}) override;
    int pageCount() override;
    QImage renderPage(int page, int widthPixels) override;
    bool paintAll(QPagedPaintDevice *device, const Progress &progress = {}) override;

private:
    void add(Kind kind, const QStringList &cells);
    QFont font(double points, bool bold = false) const;
    double bandHeight(Kind kind) const;
    double tableWidth() const;
    double tableLeft() const;
    double headsTop(int page) const;
    void paintPage(QPainter &p, int page);
    void paintCells(QPainter &p, const QStringList &cells, double top, double height, bool bold, bool shaded);

    QString m_title;
    QDateTime m_printedAt;
    double m_titlePoints = 16;
    bool m_titleBold = true, m_titleUnderline = false;
    QStringList m_signOff;
    QString m_from, m_to;
    QList<Column> m_columns;
    bool m_framed = false;
    QList<Band> m_bands;
    bool m_laidOut = false;
    QList<int> m_pageFirst; // first band of each page; m_bands.size() for a page of only the summary's end
    QList<int> m_pageEnd;
};
