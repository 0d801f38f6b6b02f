#include "Statement.h"
#include "common/TextUtil.h"
#include "data/QueryModel.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QTextDocument>

namespace {

// Letter 215.9 x 279.4 mm inside 10 mm margins.
const double kLeft = 100, kTop = 100, kWidth = 1959, kBottom = 2694;
const int kText = 30, kLine = 50, kTitle = 50, kMemoMax = 600;
const double kColumns[] = {220, 140, 220, 200, 220, 220, 220}; // the last column takes the rest

QString field(const QSqlRecord &r, const char *name)
{
    return r.value(QString::fromLatin1(name)).toString();
}

QString moneyField(const QSqlRecord &r, const char *name)
{
    const QVariant v = r.value(QString::fromLatin1(name));
    return v.isNull() || v.toString().isEmpty() ? QString() : FormatMoney(v.toDouble());
}

QFont memoFont()
{
    return PlainFont(kText);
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
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
}

int Statement::memoHeight() const
{
    if (memo.trimmed().isEmpty())
        return 0;
    const QFontMetricsF fm(memoFont());
    const QRectF r = fm.boundingRect(QRectF(0, 0, kWidth - 40, 1e6), Qt::TextWordWrap, memo);
    return std::min(int(std::ceil(r.height())) + 20, kMemoMax);
}

int Statement::blockHeight() const
{
    const int detailRows = int((details.size() + 1) / 2);
    return kTitle + 40 + detailRows * kLine + memoHeight() + 40;
}

int Statement::firstPageRows() const
{
    return std::max(1, int((kBottom - kTop - blockHeight() - kLine) / kLine));
}

int Statement::rowsPerPage() const
{
    return int((kBottom - kTop - kLine) / kLine);
}

int Statement::pageCount() const
{
    const int rest = int(rows.size()) - firstPageRows();
    return rest <= 0 ? 1 : 1 + (rest + rowsPerPage() - 1) / rowsPerPage();
}

void Statement::paintPage(QPainter &p, int page) const
{
    p.setPen(Qt::black);
    double y = kTop;
    int first = 0, count = firstPageRows();
    if (page == 0) {
        p.setFont(PlainFont(kTitle, true));
        DrawWords(p, kLeft, y, QStringLiteral("고객정보 및 거래내역 ") + printed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        y += kTitle + 40;
        // Captions and values two pairs a line, framed.
        const double capW = 220, valW = kWidth / 2 - capW;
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
        if (const int mh = memoHeight()) {
            p.setFont(memoFont());
            p.drawRect(QRectF(kLeft, y, kWidth, mh));
            p.save();
            p.setClipRect(QRectF(kLeft, y, kWidth, mh));
            // Line by line, each word placed itself (see DrawWords).
            const QFontMetricsF fm(p.font(), p.device());
            double ly = y + 10;
            for (const QString &para : memo.split(QLatin1Char('\n'))) {
                QString rest = para;
                do {
                    int n = int(rest.size());
                    while (n > 1 && fm.horizontalAdvance(rest.left(n)) > kWidth - 40)
                        --n;
                    DrawWords(p, kLeft + 20, ly, rest.left(n));
                    rest = rest.mid(n);
                    ly += fm.lineSpacing();
                } while (!rest.isEmpty() && ly < y + mh);
            }
            p.restore();
            y += mh;
        }
        y += 40;
    } else {
        first = firstPageRows() + (page - 1) * rowsPerPage();
        count = rowsPerPage();
    }

    // Column captions, then the transactions of this page.
    QList<double> xs{kLeft};
    for (double w : kColumns)
        xs << xs.last() + w;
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
