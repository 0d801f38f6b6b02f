/*
 * Hands out gifts for one customer's points. The constructor loads the customer's name and points
 * balance, and fills the left list with the gifts that cost no more than that balance. Enter or a
 * double-click copies the current offer to the chosen list, and Delete removes a chosen line. Both
 * changes go through setChosen, which rewrites the sales scratch table (when it is in use) in one
 * transaction before the in-memory list changes, so the two stay the same. save posts the date and
 * chosen gifts through PostingService and keeps the pay number; done and the destructor empty the
 * scratch table if this dialog wrote to it.
 */
#include "TFrmSaun.h"
#include "widgets/DateField.h"
#include "widgets/LineGrid.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Dm.h"
#include "data/PayQueries.h"
#include "data/QueryModel.h"
#include "data/TableQueries.h"
#include "sales/PostingService.h"
#include "sales/ReportOutcome.h"
#include "sales/SalesScratch.h"
#include "widgets/Prompt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The points are the last column.
LineGrid *giftTable(const QString &name, const QStringList &heads, QWidget *parent)
{
    // setNumberColumns gets the last index, so the three-heading table marks column 2 and the
    // two-heading table marks column 1.
    auto *t = new LineGrid(heads, name, parent);
    t->setNumberColumns({int(heads.size()) - 1});
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 8);
    return t;
}
} // namespace

TFrmSaun::TFrmSaun(const QString &gono, QWidget *parent)
    : EntryDialog(parent), m_gono(gono)
{
    setObjectName(QStringLiteral("FrmSaun"));
    setWindowTitle(QStringLiteral("사은품 지급"));

    btnOk = okButton();
    btnCancel = cancelButton();
    btnOk->setToolTip(QStringLiteral("단축키 : F9"));
    btnCancel->setToolTip(QStringLiteral("단축키 : ESC"));

    edGDate = new DateField(this);
    edGDate->setObjectName(QStringLiteral("edGDate"));
    edGDate->setDateText(DateText(Clock::today()));
    edGDate->installEventFilter(this);

    GroupBox1 = new QGroupBox(QStringLiteral("고객정보"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    edName = new QLineEdit(GroupBox1);
    edName->setObjectName(QStringLiteral("edName"));
    edBonusJanPay = new QLineEdit(GroupBox1);
    edBonusJanPay->setObjectName(QStringLiteral("edBonusJanPay"));
    edBonusJanPay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The width of a twelve-digit amount with separators plus a margin. It is shared by the
    // read-only fields and, doubled, by the grids' minimum width.
    const int fieldW = fontMetrics().horizontalAdvance(QStringLiteral("000,000,000,000")) + 16;
    for (QLineEdit *e : {edName, edBonusJanPay}) {
        e->setReadOnly(true);
        // NoFocus keeps these display-only fields out of the path from date to lists to buttons.
        e->setFocusPolicy(Qt::NoFocus);
        e->setFixedWidth(fieldW);
    }

    grdSaunpum = giftTable(QStringLiteral("grdSaunpum"),
                           {QStringLiteral("사은코드"), QStringLiteral("사은품명"), QStringLiteral("지급 적립금")}, this);
    grdChosen = giftTable(QStringLiteral("grdChosen"), {QStringLiteral("사은품명"), QStringLiteral("지급 적립금")}, this);
    for (QTableWidget *t : {grdSaunpum, grdChosen}) {
        const int last = t->columnCount() - 1;
        // last - 1 is the gift-name column in both tables (column 1 in grdSaunpum, 0 in
        // grdChosen), so the name takes the spare width.
        t->horizontalHeader()->setSectionResizeMode(last - 1, QHeaderView::Stretch);
        t->setColumnWidth(last, t->fontMetrics().horizontalAdvance(QStringLiteral("지급 적립금")) + 24);
        t->setMinimumSize(fieldW * 2, fontMetrics().height() * 14);
        // Routes the lists' key presses to eventFilter, where Enter chooses and Delete removes.
        t->installEventFilter(this);
    }
    grdSaunpum->setColumnWidth(0, grdSaunpum->fontMetrics().horizontalAdvance(QStringLiteral("사은코드")) + 24);
    connect(grdSaunpum, &QTableWidget::cellDoubleClicked, this, &TFrmSaun::chooseCurrent);

    edSumPay = new QLineEdit(this);
    edSumPay->setObjectName(QStringLiteral("edSumPay"));
    edSumPay->setReadOnly(true);
    edSumPay->setFocusPolicy(Qt::NoFocus);
    edSumPay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edSumPay->setFixedWidth(fieldW);

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("사은품 지급일"), this));
    dateRow->addWidget(edGDate);
    dateRow->addStretch();

    auto *info = new QHBoxLayout(GroupBox1);
    info->addWidget(caption(QStringLiteral("고객성명"), GroupBox1));
    info->addWidget(edName);
    info->addSpacing(16);
    info->addWidget(caption(QStringLiteral("적립금액"), GroupBox1));
    info->addWidget(edBonusJanPay);
    info->addStretch();

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("사은 가능 품목"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("사은 품목"), this), 0, 1);
    lists->addWidget(grdSaunpum, 1, 0);
    lists->addWidget(grdChosen, 1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(new QLabel(QStringLiteral("사은 합계"), this));
    bottom->addWidget(edSumPay);
    bottom->addSpacing(12);
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(dateRow);
    lay->addWidget(GroupBox1);
    lay->addLayout(lists, 1);
    lay->addLayout(bottom);

    setTabOrder(edGDate, grdSaunpum);
    setTabOrder(grdSaunpum, grdChosen);
    setTabOrder(grdChosen, btnOk);
    setTabOrder(btnOk, btnCancel);

    // The call with -1 fills the empty chosen list and a zero total without selecting any row.
    loadCustomerAndGifts();
    showChosen(-1);
    grdSaunpum->setFocus();
}

TFrmSaun::~TFrmSaun()
{
    // Also clears here in case done never ran; after done has cleared, m_scratchDirty is false and
    // nothing happens.
    emptyScratch();
}

bool TFrmSaun::usesScratch() const
{
    // A null Dm means no scratch table, so setChosen then only changes m_chosen.
    return Dm && SalesScratch::inUse(Dm->db());
}

void TFrmSaun::loadCustomerAndGifts()
{
    try {
        // Lines a run left behind must not count as this customer's choice.
        if (usesScratch())
            SalesScratch::clear(Dm->db());
        // If the customer is not found, the balance stays 0, so only gifts costing 0 points or
        // less are offered.
        double balance = 0;
        if (const auto c = PayQueries(Dm->db()).customer(m_gono)) {
            edName->setText(c->name);
            balance = c->points;
        }
        edBonusJanPay->setText(FormatMoney(balance));

        QueryModel gifts(Dm->db());
        TableQueries(Dm->db()).openInIndexOrder(gifts, QStringLiteral("Saunpum"), QStringLiteral("iSaunCode"));
        gifts.fetchAllRows();
        for (int row = 0; row < gifts.rowCount(); ++row) {
            const double points = gifts.value(row, QStringLiteral("Point")).toDouble();
            // Each gift is checked alone against the balance, not against what is already chosen.
            // With a balance of 5000, a 5000-point gift is offered and a 5001-point gift is not.
            if (points <= balance)
                m_offered << GiftChoice{gifts.value(row, QStringLiteral("SaunCode")).toString(),
                                        gifts.value(row, QStringLiteral("SaunName")).toString(), points};
        }
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    // After a DbError, the grid still shows whatever offers were collected before it.
    QList<QStringList> rows;
    for (const GiftChoice &g : m_offered)
        rows << QStringList{g.code, g.name, FormatMoney(g.points)};
    grdSaunpum->setRows(rows);
    // Column 1 is the gift name.
    if (!m_offered.isEmpty())
        grdSaunpum->setCurrentCell(0, 1);
}

double TFrmSaun::giftTotal() const
{
    double total = 0;
    for (const GiftChoice &g : m_chosen)
        total += g.points;
    return total;
}

void TFrmSaun::showChosen(int currentRow)
{
    QList<QStringList> rows;
    for (const GiftChoice &g : m_chosen)
        rows << QStringList{g.name, FormatMoney(g.points)};
    grdChosen->setRows(rows);
    // Clamps the row after a removal. With 3 lines, removing row 2 calls showChosen(2); the size
    // is then 2, so row 1 becomes current.
    if (currentRow >= 0 && !m_chosen.isEmpty())
        grdChosen->setCurrentCell(std::min(currentRow, int(m_chosen.size()) - 1), 0);
    edSumPay->setText(FormatMoney(giftTotal()));
}

bool TFrmSaun::setChosen(const QList<GiftChoice> &gifts)
{
    if (usesScratch()) {
        try {
            // The clear and every add commit together. On a DbError, false is returned and
            // m_chosen is left as it was, so the shown list does not change.
            Transaction tx(Dm->db());
            SalesScratch::clear(Dm->db());
            for (const GiftChoice &g : gifts)
                SalesScratch::addGift(Dm->db(), g);
            tx.commit();
            // Marks the scratch table as written by this dialog, so emptyScratch knows to clear
            // it.
            m_scratchDirty = true;
        } catch (const DbError &e) {
            Prompt::error(this, e.message());
            return false;
        }
    }
    m_chosen = gifts;
    return true;
}

void TFrmSaun::chooseCurrent()
{
    const int row = grdSaunpum->currentRow();
    // Grid rows mirror m_offered one to one, so the current row indexes it directly.
    if (m_offered.isEmpty() || row < 0 || row >= m_offered.size()) {
        Prompt::info(this, QStringLiteral("사은할 품목이 없습니다."));
        return;
    }
    // The same gift may be chosen more than once, and each copy adds its points to the total.
    QList<GiftChoice> gifts = m_chosen;
    gifts << m_offered[row];
    if (setChosen(gifts))
        showChosen(int(gifts.size()) - 1);
}

void TFrmSaun::removeCurrent()
{
    const int row = grdChosen->currentRow();
    if (row < 0 || row >= m_chosen.size())
        return;
    QList<GiftChoice> gifts = m_chosen;
    gifts.removeAt(row);
    if (setChosen(gifts))
        showChosen(row);
}

bool TFrmSaun::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Ctrl and Alt combinations go unchanged to EntryDialog and are not taken by the list keys
        // below.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return EntryDialog::eventFilter(watched, event);
        if (watched == grdSaunpum && enter) {
            chooseCurrent();
            return true;
        }
        if (watched == grdChosen && k->key() == Qt::Key_Delete) {
            removeCurrent();
            return true;
        }
        // Enter or Down in the date field moves on to the offered list.
        if (watched == edGDate && (enter || k->key() == Qt::Key_Down)) {
            grdSaunpum->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return EntryDialog::eventFilter(watched, event);
}

bool TFrmSaun::save()
{
    GiftInput in;
    in.gono = m_gono;
    in.date = edGDate->dateText();
    in.gifts = m_chosen;
    PostingResult r;
    try {
        // A DbError is turned into a failed outcome, so errors thrown here and failures returned
        // by postGift are both reported through ReportOutcome.
        PostingService service(Dm->db(), RateSettings::fromSetup(Dm->setup()));
        r = service.postGift(in);
    } catch (const DbError &e) {
        r.outcome = Outcome::failed(e);
    }
    if (!r.ok()) {
        ReportOutcome(this, r.outcome);
        return false;
    }
    // The posting result is kept only on success; a failed save leaves the earlier value.
    m_posting = r;
    setSavedNum(r.payNum);
    return true;
}

void TFrmSaun::emptyScratch()
{
    // Nothing to do if this dialog never wrote the scratch table or no scratch table is in use.
    if (!m_scratchDirty || !usesScratch())
        return;
    try {
        SalesScratch::clear(Dm->db());
        m_scratchDirty = false;
    } catch (const DbError &e) {
        // Start-up empties it too; the next sale must not see these lines.
        Prompt::error(this, e.message());
    }
}

void TFrmSaun::done(int result)
{
    // Clears the scratch table before EntryDialog closes the dialog, whatever the result.
    emptyScratch();
    EntryDialog::done(result);
}
