#include "Statement.h"
#include "common/TextUtil.h"
#include "data/QueryModel.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Column widths on the 195.9 mm of Letter inside 10 mm margins; they
// follow the width the settings leave. The last column takes the rest.
const double kColumns[] = {220, 140, 220, 200, 220, 220, 220};
const double kBaseWidth = 1959;

QString field(const QSqlRecord &r, const char *name)
{
    return r.value(QString::fromLatin1(name)).toString();
}

QString moneyField(const QSqlRecord &r, const char *name)
{
    const QVariant v = r.value(QString::fromLatin1(name));
    return v.isNull() || v.toString().isEmpty() ? QString() : FormatMoney(v.toDouble());
}


} // namespace

QStringList Statement::columnCaptions()
{
    return {QStringLiteral("거래일"),   QStringLiteral("구분"),     QStringLiteral("매출금액"), QStringLiteral("할인금액"),
            QStringLiteral("현금입금"), QStringLiteral("카드입금"), QStringLiteral("미수금액"), QStringLiteral("내 용")};
}

Statement Statement::of(const QSqlRecord &c, const QueryModel &transactions, const QDateTime &now)
{
    Statement s;
    s.printed = now;
    s.details = {{QStringLiteral("고객번호"), field(c, "Gono")},       {QStringLiteral("고객성명"), field(c, "gName")},
                 {QStringLiteral("성별"), field(c, "Sex")},            {QStringLiteral("나이"), field(c, "Nai")},
                 {QStringLiteral("자택전화"), field(c, "Tel1")},       {QStringLiteral("이동전화"), field(c, "HandPhone")},
                 {QStringLiteral("금년생일"), field(c, "YbirthDay")},  {QStringLiteral("금년기념"), field(c, "YMarryDay")},
                 {QStringLiteral("등록일"), field(c, "FirstDate")},    {QStringLiteral("최종방문"), field(c, "LastDate")},
                 {QStringLiteral("방문"), moneyField(c, "Incount")},   {QStringLiteral("매출액"), moneyField(c, "Outpay")},
                 {QStringLiteral("적립액"), moneyField(c, "BonusJanPay")}, {QStringLiteral("미수금"), moneyField(c, "MiPay")},
                 {QStringLiteral("자택주소"), QStringLiteral("%1 %2").arg(field(c, "Juso11"), field(c, "Juso12")).trimmed()},
                 {QStringLiteral("이메일"), field(c, "Email")}};
    // The memo may have been kept as rich text: only its words are printed.
    const QString memo = field(c, "Memo");
    if (Qt::mightBeRichText(memo)) {
        QTextDocument doc;
        doc.setHtml(memo);
        s.memo = doc.toPlainText();
    } else {
        s.memo = memo;
    }
    const_cast<QueryModel &>(transactions).fetchAllRows();
    for (int i = 0; i < transactions.rowCount(); ++i) {
        Row r;
        auto text = [&](const char *f) { return transactions.value(i, QString::fromLatin1(f)).toString(); };
        r.date = text("GDate");
        r.kind = text("Gjong");
        r.bigo = text("Bigo");
        const char *amounts[] = {"SumPay", "DcPay", "CashPay", "CreditPay", "MiPay"};
        for (int k = 0; k < 5; ++k)
            r.amounts[k] = transactions.value(i, QString::fromLatin1(amounts[k])).toDouble();
        s.rows << r;
    }
    return s;
}

QPageLayout Statement::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::Letter), setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF());
}

Statement::Geometry Statement::geometry() const
{
    // Letter, 215.9 x 279.4 mm, in tenths of a millimetre.
    const double w = setup.landscape ? 2794 : 2159, h = setup.landscape ? 2159 : 2794;
    Geometry g;
    g.left = setup.marginLeft * 10;
    g.top = setup.marginTop * 10;
    g.width = std::max(800.0, w - g.left - setup.marginRight * 10);
    g.bottom = std::max(g.top + 600, h - setup.marginBottom * 10);
    g.text = int(std::lround(setup.textSize * 10));
    g.line = int(std::lround(g.text * 5.0 / 3.0));
    g.title = int(std::lround(setup.titleSize * 10));
    return g;
}

QFont Statement::memoFont() const
{
    return PlainFont(geometry().text);
}

Statement::Setup Statement::Setup::load()
{
    Setup s;
    const IniFile ini = TamvoIni(AppPaths::programDir());
    const QString sec = QStringLiteral("StatementSetup");
    auto num = [&](const char *key, double def, double lo, double hi) {
        bool ok = false;
        const double v = ini.readString(sec, QString::fromLatin1(key)).toDouble(&ok);
        return ok ? std::clamp(v, lo, hi) : def;
    };
    s.marginLeft = num("MarginLeft", s.marginLeft, 0, 50);
    s.marginTop = num("MarginTop", s.marginTop, 0, 50);
    s.marginRight = num("MarginRight", s.marginRight, 0, 50);
    s.marginBottom = num("MarginBottom", s.marginBottom, 0, 50);
    s.landscape = ini.readString(sec, QStringLiteral("Landscape")) == QLatin1String("1");
    s.textSize = num("TextSize", s.textSize, 2, 6);
    s.titleSize = num("TitleSize", s.titleSize, 3, 10);
    const QString title = ini.readString(sec, QStringLiteral("Title"));
    if (!title.isEmpty())
        s.title = title;
    return s;
}

void Statement::Setup::save() const
{
    IniFile ini = TamvoIni(AppPaths::programDir());
    const QString sec = QStringLiteral("StatementSetup");
    auto put = [&](const char *key, double v) { ini.writeString(sec, QString::fromLatin1(key), QString::number(v)); };
    put("MarginLeft", marginLeft);
    put("MarginTop", marginTop);
    put("MarginRight", marginRight);
    put("MarginBottom", marginBottom);
    ini.writeString(sec, QStringLiteral("Landscape"), landscape ? QStringLiteral("1") : QStringLiteral("0"));
    put("TextSize", textSize);
    put("TitleSize", titleSize);
    ini.writeString(sec, QStringLiteral("Title"), title);
}

QStringList Statement::memoLines() const
{
    QStringList out;
    if (memo.trimmed().isEmpty())
        return out;
    const QFontMetricsF fm(memoFont());
    const double width = geometry().width - 40;
    QString text = memo;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &para : text.split(QLatin1Char('\n'))) {
        // Word by word; a word wider than the line is cut where it must be.
        QString line;
        for (const QString &word : para.split(QLatin1Char(' '))) {
            const QString tried = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(tried) <= width) {
                line = tried;
                continue;
            }
            if (!line.isEmpty())
                out << line;
            line = word;
            while (fm.horizontalAdvance(line) > width) {
                int n = int(line.size());
                while (n > 1 && fm.horizontalAdvance(line.left(n)) > width)
                    --n;
                out << line.left(n);
                line = line.mid(n);
            }
        }
        out << line;
    }
    while (!out.isEmpty() && out.last().trimmed().isEmpty())
        out.removeLast();
    return out;
}

double Statement::blockBottom() const
{
    const Geometry g = geometry();
    const int detailRows = int((details.size() + 1) / 2);
    return g.top + g.title + 40 + detailRows * g.line;
}

QList<Statement::PagePlan> Statement::plan() const
{
    const Geometry g = geometry();
    const double kTop = g.top, kBottom = g.bottom, kLine = g.line;
    const QStringList lines = memoLines();
    const double lineH = QFontMetricsF(memoFont()).lineSpacing();
    QList<PagePlan> pages;
    PagePlan page;
    double y = blockBottom();
    int memo = 0;
    while (memo < lines.size()) {
        const int fit = std::max(1, int((kBottom - y - 20) / lineH));
        page.memoFrom = memo;
        page.memoTo = std::min<int>(int(lines.size()), memo + fit);
        memo = page.memoTo;
        if (memo < lines.size()) { // the memo goes on over the next page
            pages << page;
            page = PagePlan();
            y = kTop;
        } else {
            y += (page.memoTo - page.memoFrom) * lineH + 20;
        }
    }
    y += 40;
    int row = 0;
    do {
        int fit = int((kBottom - y - kLine) / kLine);
        if (fit < 1) {
            // No room for even one line under the memo: the list starts overleaf.
            pages << page;
            page = PagePlan();
            y = kTop;
            fit = int((kBottom - y - kLine) / kLine);
        }
        page.list = true;
        page.rowFrom = row;
        page.rowTo = std::min<int>(int(rows.size()), row + std::max(1, fit));
        row = page.rowTo;
        pages << page;
        page = PagePlan();
        y = kTop;
    } while (row < rows.size());
    return pages;
}

int Statement::pageCount() const
{
    return int(plan().size());
}

void Statement::paintPage(QPainter &p, int page) const
{
    const Geometry g = geometry();
    const double kLeft = g.left, kTop = g.top, kWidth = g.width;
    const int kText = g.text, kLine = g.line, kTitle = g.title;
    p.setPen(Qt::black);
    double y = kTop;
    if (page == 0) {
        p.setFont(PlainFont(kTitle, true));
        DrawWords(p, kLeft, y, setup.title + printed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        y += kTitle + 40;
        // Captions and values two pairs a line, framed.
        const double capW = 220 * kText / 30.0, valW = kWidth / 2 - capW;
        p.setFont(PlainFont(kText));
        const double blockTop = y;
        for (int i = 0; i < details.size(); ++i) {
            const double x = kLeft + (i % 2) * (kWidth / 2);
            const double ly = blockTop + (i / 2) * kLine;
            p.drawRect(QRectF(x, ly, capW, kLine));
            p.drawRect(QRectF(x + capW, ly, valW, kLine));
            DrawWords(p, x + 20, ly + 10, details[i].first);
            DrawWords(p, x + capW + 20, ly + 10,
                      QFontMetricsF(p.font(), p.device()).elidedText(details[i].second, Qt::ElideRight, valW - 40));
        }
        y = blockTop + ((details.size() + 1) / 2) * kLine;
    }
    const QList<PagePlan> pages = plan();
    if (page < 0 || page >= pages.size())
        return;
    const PagePlan &here = pages[page];
    if (here.memoTo > here.memoFrom) {
        const QStringList lines = memoLines();
        p.setFont(memoFont());
        const QFontMetricsF fm(memoFont());
        const double mh = (here.memoTo - here.memoFrom) * fm.lineSpacing() + 20;
        p.drawRect(QRectF(kLeft, y, kWidth, mh));
        double ly = y + 10;
        // Line by line, each word placed itself (see DrawWords).
        for (int i = here.memoFrom; i < here.memoTo; ++i) {
            DrawWords(p, kLeft + 20, ly, lines[i]);
            ly += fm.lineSpacing();
        }
        y += mh;
    }
    if (!here.list)
        return;
    if (page == 0 || here.memoTo > here.memoFrom)
        y += 40;
    const int first = here.rowFrom, count = here.rowTo - here.rowFrom;

    // Column captions, then the transactions of this page.
    QList<double> xs{kLeft};
    for (double w : kColumns)
        xs << xs.last() + w * kWidth / kBaseWidth;
    xs << kLeft + kWidth;
    const QStringList captions = columnCaptions();
    p.setFont(PlainFont(kText, true));
    auto cell = [&](int col, double top, const QString &text, bool right) {
        const double inner = xs[col + 1] - xs[col] - 30;
        const QFontMetricsF fm(p.font(), p.device());
        const QString shown = fm.elidedText(text, Qt::ElideRight, inner);
        DrawWords(p, right ? xs[col + 1] - 15 - fm.horizontalAdvance(shown) : xs[col] + 15, top + 10, shown);
    };
    for (int c = 0; c < captions.size(); ++c)
        cell(c, y, captions[c], c >= 2 && c <= 6);
    p.drawLine(QPointF(kLeft, y + kLine), QPointF(kLeft + kWidth, y + kLine));
    y += kLine;
    p.setFont(PlainFont(kText));
    for (int i = first; i < std::min<qsizetype>(rows.size(), first + count); ++i) {
        const Row &r = rows[i];
        cell(0, y, r.date, false);
        cell(1, y, r.kind, false);
        for (int k = 0; k < 5; ++k)
            cell(2 + k, y, FormatMoney(r.amounts[k]), true);
        cell(7, y, r.bigo, false);
        y += kLine;
    }
}
