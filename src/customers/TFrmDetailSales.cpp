/*
 * Shows the sold lines of one transaction in a read-only grid that spans the screen width near its
 * bottom. ShowFor opens the lines into a local model and skips the dialog when the query fails or
 * returns no rows. It closes the query after the modal dialog ends. The constructor only captions
 * and arranges the columns of a model it does not own; it shows just the kCaptions fields present
 * in the record, in that table's order.
 */
#include "TFrmDetailSales.h"
#include "ListGrid.h"
#include "data/Dm.h"
#include "data/TransactionQueries.h"
#include "widgets/Prompt.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Field captions of the detail list; Num, SalesCode, Gono and GMonth are hidden.
const char *const kCaptions[][2] = {
    {"Gjong", "구분"},      {"GDate", "거래일"},    {"GWeek", "요일"},     {"GTime", "시간"},
    {"SangCode", "상품코드"}, {"BarCode", "바코드"},  {"SangName", "상품명"}, {"InPay", "입고단가"},
    {"Danga", "판매단가"},  {"Su", "수량"},         {"DcPay", "할인금액"}, {"SumPay", "판매금액"},
};
} // namespace

TFrmDetailSales::TFrmDetailSales(QueryModel *lines, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDetailSales"));
    setWindowTitle(QStringLiteral("판매 원장"));
    QStringList shown;
    const QSqlRecord rec = lines->record();
    for (const auto &c : kCaptions) {
        // A field the query lacks gets neither a caption nor a shown column.
        const int col = rec.indexOf(QString::fromLatin1(c[0]));
        if (col < 0)
            continue;
        lines->setHeaderData(col, Qt::Horizontal, QString::fromUtf8(c[1]));
        shown << QString::fromLatin1(c[0]);
    }
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(lines);
    SetupListGrid(DBGrid1);
    ShowOnlyFields(DBGrid1, lines, shown);
    DBGrid1->resizeColumnsToContents();
    // Adds 16 pixels to each content-fitted width.
    for (int c = 0; c < lines->columnCount(); ++c)
        DBGrid1->setColumnWidth(c, DBGrid1->columnWidth(c) + 16);
    // The product name takes the spare width.
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    // Last-section stretch was turned off first, so SangName is the only column that takes spare
    // width.
    const int name = rec.indexOf(QStringLiteral("SangName"));
    if (name >= 0)
        DBGrid1->horizontalHeader()->setSectionResizeMode(name, QHeaderView::Stretch);
    connect(DBGrid1, &QTableView::doubleClicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(DBGrid1);

    const QScreen *s = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect r = s ? s->geometry() : QRect(0, 0, 1024, 768);
    // A 400-pixel-high window ending 50 pixels above the screen bottom, 10 pixels in from each
    // side; on the 1024x768 fallback that is x 10, y 318, width 1004.
    setGeometry(10, r.height() - 450, r.width() - 20, 400);
}

bool TFrmDetailSales::ShowFor(QWidget *parent, const QString &salesCode)
{
    // The lines carry their own captions here, so the query runs without the
    // table's; money columns still get the grouped number format.
    QueryModel lines(Dm->db());
    try {
        TransactionQueries(Dm->db()).openLinesOf(lines, salesCode);
    } catch (const DbError &e) {
        Prompt::error(parent, e.message());
        return false;
    }
    // No lines, as for a payment: the query is closed and nothing is shown.
    if (lines.rowCount() == 0) {
        lines.closeQuery();
        return false;
    }
    TFrmDetailSales dlg(&lines, parent);
    Prompt::execDialog(&dlg);
    // The dialog only borrows lines, so the query is closed after the dialog returns.
    lines.closeQuery();
    return true;
}
