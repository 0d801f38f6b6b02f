#include "LabelSheets.h"
#include "common/TextUtil.h"
#include "data/PrintQueries.h"

#include <QSqlRecord>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <zint.h>

namespace {

using Symbol = std::unique_ptr<zint_symbol, void (*)(zint_symbol *)>;

// The EAN-13 symbol of the code laid out by zint; null when zint refuses it.
Symbol encodeEan13(const QString &code)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{13}$"));
    Symbol s(nullptr, ZBarcode_Delete);
    if (!digits.match(code).hasMatch())
        return s;
    s.reset(ZBarcode_Create());
    s->symbology = BARCODE_EANX;
    s->output_options |= BARCODE_QUIET_ZONES;
    s->show_hrt = 1;
    // Bars 25 modules high: the symbol then has the label box's proportions,
    // so bars and digits keep their shape.
    s->height = 25;
    const QByteArray data = code.toLatin1();
    if (ZBarcode_Encode_and_Buffer_Vector(s.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                          int(data.size()), 0)
            >= ZINT_ERROR
        || !s->vector)
        s.reset();
    return s;
}

// The symbol stretched over the box, its digits under the bars.
void drawSymbol(QPainter &p, const zint_symbol &s, const QRectF &box)
{
    const zint_vector &v = *s.vector;
    const double sx = box.width() / v.width, sy = box.height() / v.height;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next)
        p.drawRect(QRectF(box.left() + r->x * sx, box.top() + r->y * sy, r->width * sx, r->height * sy));
    p.setPen(Qt::black);
    for (const zint_vector_string *t = v.strings; t; t = t->next) {
        QFont f = FixedFont(std::max(1, int(std::lround(t->fsize * std::min(sx, sy)))));
        p.setFont(f);
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(t->text), t->length);
        const double w = QFontMetricsF(f, p.device()).horizontalAdvance(text);
        double x = box.left() + t->x * sx;
        if (t->halign == 0)
            x -= w / 2;
        else if (t->halign == 2)
            x -= w;
        p.drawText(QPointF(x, box.top() + t->y * sy), text);
    }
    p.restore();
}

// Text in a box (tenths of a millimetre), cut with an ellipsis to fit.
void textIn(QPainter &p, const QRectF &box, const QString &text, Qt::Alignment align = Qt::AlignLeft)
{
    const QFontMetricsF fm(p.font(), p.device());
    const QString shown = fm.elidedText(text, Qt::ElideRight, box.width());
    const double x = align & Qt::AlignRight ? box.right() - fm.horizontalAdvance(shown) : box.left();
    DrawWords(p, x, box.top(), shown);
}

QPageLayout a4()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

int pagesFor(qsizetype labels, int perSheet)
{
    return std::max(1, int((labels + perSheet - 1) / perSheet));
}

} // namespace

bool IsEan13(const QString &code)
{
    return bool(encodeEan13(code));
}

BarcodeSheet BarcodeSheet::fromLines(const QList<SaleLine> &lines, int blanks, QStringList *invalid)
{
    BarcodeSheet sheet;
    for (int i = 0; i < blanks; ++i)
        sheet.labels << BarcodeLabel{};
    for (const SaleLine &l : lines) {
        const long units = std::lround(l.su);
        if (units <= 0 || !l.prnstatus || l.barcode.trimmed().isEmpty())
            continue;
        const QString code = l.barcode.trimmed();
        if (!IsEan13(code)) {
            if (invalid)
                *invalid << QStringLiteral("%1 (%2)").arg(l.sangName, code);
            continue;
        }
        for (long u = 0; u < units; ++u)
            sheet.labels << BarcodeLabel{code, l.sangName, l.danga};
    }
    return sheet;
}

BarcodeSheet BarcodeSheet::throughBuffer(Database &db, const QList<SaleLine> &lines, int blanks, QStringList *invalid)
{
    const BarcodeSheet wanted = fromLines(lines, blanks, invalid);
    QList<QVariantMap> rows;
    for (const BarcodeLabel &l : wanted.labels) {
        if (l.blank())
            rows << QVariantMap{{QStringLiteral("Barcode"), QStringLiteral("0")}};
        else
            rows << QVariantMap{{QStringLiteral("Barcode"), l.barcode},
                                {QStringLiteral("SangpumName"), l.name},
                                {QStringLiteral("Danga"), QString::number(std::round(l.price), 'f', 0)}};
    }
    BarcodeSheet sheet;
    for (const QSqlRecord &r : PrintQueries(db).refillBarcodeLabels(rows)) {
        const QString code = r.value(QStringLiteral("Barcode")).toString();
        if (code == QLatin1String("0"))
            sheet.labels << BarcodeLabel{};
        else
            sheet.labels << BarcodeLabel{code, r.value(QStringLiteral("SangpumName")).toString(),
                                         r.value(QStringLiteral("Danga")).toString().toDouble()};
    }
    return sheet;
}

int BarcodeSheet::printedCount() const
{
    return int(std::count_if(labels.begin(), labels.end(), [](const BarcodeLabel &l) { return !l.blank(); }));
}

QPageLayout BarcodeSheet::pageLayout() const
{
    return a4();
}

int BarcodeSheet::pageCount() const
{
    return pagesFor(labels.size(), kPerSheet);
}

void BarcodeSheet::paintPage(QPainter &p, int page) const
{
    const QFont name = PlainFont(29), price = PlainFont(29);
    p.setPen(Qt::black);
    for (int i = 0; i < kPerSheet; ++i) {
        const qsizetype n = qsizetype(page) * kPerSheet + i;
        if (n >= labels.size())
            break;
        const BarcodeLabel &l = labels[n];
        if (l.blank())
            continue;
        const Symbol s = encodeEan13(l.barcode);
        if (!s)
            continue; // refused when the sheet was filled
        const QPointF o(50 + 406 * (i % kColumns), 120 + 212 * (i / kColumns));
        drawSymbol(p, *s, QRectF(o + QPointF(32.6, 7.7), QSizeF(327, 96)));
        p.setFont(name);
        textIn(p, QRectF(o + QPointF(14.1, 103.0), QSizeF(356, 34)), l.name);
        p.setFont(price);
        textIn(p, QRectF(o + QPointF(15.3, 142.6), QSizeF(86, 34)), QStringLiteral("가격 : "));
        textIn(p, QRectF(o + QPointF(109.4, 143.5), QSizeF(203, 34)), FormatMoney(l.price));
    }
}

QPageLayout AddressSheet::pageLayout() const
{
    return a4();
}

int AddressSheet::pageCount() const
{
    return pagesFor(labels.size(), kPerSheet);
}

void AddressSheet::paintPage(QPainter &p, int page) const
{
    p.setPen(Qt::black);
    for (int i = 0; i < kPerSheet; ++i) {
        const qsizetype n = qsizetype(page) * kPerSheet + i;
        if (n >= labels.size())
            break;
        const AddressLabel &l = labels[n];
        if (l.blank())
            continue;
        const QPointF o(50 + 1015 * (i % kColumns), 160 + 339 * (i / kColumns));
        p.setFont(PlainFont(34));
        textIn(p, QRectF(o + QPointF(100.3, 33.5), QSizeF(800, 45)), l.juso1);
        textIn(p, QRectF(o + QPointF(100.3, 98.8), QSizeF(800, 45)), l.juso2);
        p.setFont(PlainFont(29));
        textIn(p, QRectF(o + QPointF(100.9, 172.1), QSizeF(270, 45)), l.cardno);
        p.setFont(PlainFont(34, true));
        textIn(p, QRectF(o + QPointF(395.2, 170.2), QSizeF(340, 45)), l.gname, Qt::AlignRight);
        p.setFont(PlainFont(34));
        textIn(p, QRectF(o + QPointF(747.7, 172.1), QSizeF(128, 45)), QStringLiteral("님 귀하"));
        p.setFont(PlainFont(45, true));
        textIn(p, QRectF(o + QPointF(519.8, 229.7), QSizeF(356, 60)), l.zipcode, Qt::AlignRight);
    }
}
