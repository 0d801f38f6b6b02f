/*
 * Collects stock receipt or return lines for one supplier and applies them all at once. Lines are
 * typed into the editor box, checked in btnAddClick and kept in m_lines. setLines writes each new
 * list to the scratch table first, and only then to m_lines and the grid, so the two hold the same
 * lines. Double-clicking a grid line loads it back for change through m_editing, Delete removes
 * it, and btnApplyClick hands every line to StockService. The event filter drives the keyboard:
 * Enter and the arrow keys walk fieldOrder, and Enter on the code, name, barcode and quantity
 * boxes runs a picker, a lookup or an add. done empties the scratch table however the dialog
 * closes.
 */
#include "TFrmSangInoutInput.h"
#include "ReportOutcome.h"
#include "SalesScratch.h"
#include "StockService.h"
#include "TFrmSangpumInput.h"
#include "widgets/LineGrid.h"
#include "TFrmSelectCom.h"
#include "TFrmSelectSangpum.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Dm.h"
#include "data/ProductQueries.h"
#include "widgets/DateField.h"
#include "widgets/MoneyEdit.h"
#include "widgets/Prompt.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Display format shared by the three money editors and by the number columns of the grid.
const QString kAmount = QStringLiteral(",0;-,0");

// A function-local static, so the hook exists before any dialog does. It stays empty until
// setLabelSheet is called, and printLabelsClick then shows a notice instead.
TFrmSangInoutInput::LabelSheet &labelSheet()
{
    static TFrmSangInoutInput::LabelSheet s;
    return s;
}

// False when there is no data module, so every scratch write and clear is skipped and the lines
// live only in m_lines.
bool usesScratch()
{
    return Dm && SalesScratch::inUse(Dm->db());
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A null value or a text value yields NaN rather than 0, so btnAddClick can refuse a box that
// holds no number. A number value is returned unchanged.
double numberOr0(const MoneyEdit *e)
{
    const QVariant v = e->value();
    return v.isNull() || v.typeId() == QMetaType::QString ? std::nan("") : v.toDouble();
}

const char *kColumns[] = {"코드", "상품명", "입고가", "수량", "금액", "출력", "바코드", "판매가"};

} // namespace

void TFrmSangInoutInput::setLabelSheet(LabelSheet sheet)
{
    labelSheet() = std::move(sheet);
}

TFrmSangInoutInput::TFrmSangInoutInput(const QString &comCode, const QString &sangho, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSangInoutInput"));
    setWindowTitle(QStringLiteral("상품 입고/반품 등록"));
    // Width of nine digits with separators plus a margin; the money lambda gives this fixed width
    // to all three money editors.
    const int amountW = fontMetrics().horizontalAdvance(QStringLiteral("000,000,000")) + 16;

    // ---- header
    edGDate = new DateField(this);
    edGDate->setDateText(DateText(Clock::today()));
    edComCode = new QLineEdit(comCode, this);
    edComCode->setObjectName(QStringLiteral("edComCode"));
    edComCode->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    edSangho = new QLineEdit(sangho, this);
    edSangho->setObjectName(QStringLiteral("edSangho"));
    for (QLineEdit *e : {edComCode, edSangho})
        e->setToolTip(QStringLiteral("Enter, 더블클릭 : 입고처 선택"));
    auto *gbKind = new QGroupBox(QStringLiteral("구분"), this);
    rbBuy = new QRadioButton(QStringLiteral("매입"), gbKind);
    rbReturn = new QRadioButton(QStringLiteral("반품"), gbKind);
    rbBuy->setChecked(true);
    auto *kindLay = new QHBoxLayout(gbKind);
    kindLay->addWidget(rbBuy);
    kindLay->addWidget(rbReturn);
    auto *header = new QHBoxLayout;
    header->addWidget(caption(QStringLiteral("거래일"), this));
    header->addWidget(edGDate);
    header->addSpacing(12);
    header->addWidget(caption(QStringLiteral("거래처"), this));
    header->addWidget(edComCode);
    header->addWidget(edSangho, 1);
    header->addWidget(gbKind);

    // ---- line editor
    auto *gbEditor = new QGroupBox(QStringLiteral("상품"), this);
    auto text = [gbEditor](const char *name) {
        auto *e = new QLineEdit(gbEditor);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto money = [gbEditor, amountW](const char *name) {
        auto *e = new MoneyEdit(gbEditor, kAmount);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(amountW);
        e->setValue(0.0);
        return e;
    };
    edSangCode = text("edSangCode");
    edSangName = text("edSangName");
    edBarCode = text("edBarCode");
    edSangCode->setToolTip(QStringLiteral("Enter : 상품 선택"));
    edSangName->setToolTip(QStringLiteral("Enter : 상품 선택"));
    edBarCode->setToolTip(QStringLiteral("Enter : 바코드로 상품 찾기"));
    edInPay = money("edInPay");
    edSu = money("edSu");
    edDanga = money("edDanga");
    cbPrn = new QComboBox(gbEditor);
    cbPrn->setObjectName(QStringLiteral("cbPrn"));
    cbPrn->addItems({QString(), QStringLiteral("True"), QStringLiteral("False")});
    btnAdd = new QPushButton(QStringLiteral("추가"), gbEditor);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnClear = new QPushButton(QStringLiteral("초기화"), gbEditor);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    auto *ed = new QGridLayout(gbEditor);
    ed->addWidget(caption(QStringLiteral("코드"), gbEditor), 0, 0);
    ed->addWidget(edSangCode, 0, 1);
    ed->addWidget(caption(QStringLiteral("상품명"), gbEditor), 0, 2);
    ed->addWidget(edSangName, 0, 3, 1, 3);
    ed->addWidget(caption(QStringLiteral("바코드"), gbEditor), 0, 6);
    ed->addWidget(edBarCode, 0, 7);
    ed->addWidget(caption(QStringLiteral("입고가"), gbEditor), 1, 0);
    ed->addWidget(edInPay, 1, 1);
    ed->addWidget(caption(QStringLiteral("수량"), gbEditor), 1, 2);
    ed->addWidget(edSu, 1, 3);
    ed->addWidget(caption(QStringLiteral("출력"), gbEditor), 1, 4);
    ed->addWidget(cbPrn, 1, 5);
    ed->addWidget(caption(QStringLiteral("판매가"), gbEditor), 1, 6);
    ed->addWidget(edDanga, 1, 7);
    auto *editButtons = new QVBoxLayout;
    editButtons->addWidget(btnAdd);
    editButtons->addWidget(btnClear);
    ed->addLayout(editButtons, 0, 8, 2, 1);

    // ---- lines
    QStringList captions;
    for (const char *c : kColumns)
        captions << QString::fromUtf8(c);
    grdLines = new LineGrid(captions, QStringLiteral("grdLines"), this);
    grdLines->setNumberColumns({2, 3, 4, 7});
    grdLines->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdLines->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *actLabels = new QAction(QStringLiteral("바코드 출력"), grdLines);
    actLabels->setObjectName(QStringLiteral("actBarcode"));
    grdLines->addAction(actLabels);
    connect(actLabels, &QAction::triggered, this, &TFrmSangInoutInput::printLabelsClick);
    connect(grdLines, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { takeLine(row); });

    btnApply = new QPushButton(QStringLiteral("적용"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // With no default or auto-default button, Enter never presses a button by itself, so
    // eventFilter alone decides what Enter does in each box.
    for (QPushButton *b : {btnAdd, btnClear, btnApply, btnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);

    auto *v = new QVBoxLayout(this);
    v->addLayout(header);
    v->addWidget(gbEditor);
    v->addWidget(grdLines, 1);
    v->addLayout(buttons);
    resize(820, 560);

    connect(btnAdd, &QPushButton::clicked, this, &TFrmSangInoutInput::btnAddClick);
    connect(btnClear, &QPushButton::clicked, this, &TFrmSangInoutInput::btnClearClick);
    connect(btnApply, &QPushButton::clicked, this, &TFrmSangInoutInput::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The fieldOrder boxes get the filter for Enter and arrow movement, the supplier boxes for
    // their pickers, and the grid for Delete.
    for (QWidget *w : fieldOrder())
        w->installEventFilter(this);
    for (QWidget *w : {static_cast<QWidget *>(edComCode), static_cast<QWidget *>(edSangho), static_cast<QWidget *>(grdLines)})
        w->installEventFilter(this);

    // Lines a run left behind belong to no one.
    if (usesScratch()) {
        // A failed clear is reported, but the dialog still opens with an empty m_lines.
        try {
            SalesScratch::clear(Dm->db());
        } catch (const DbError &e) {
            Prompt::error(this, e.message());
        }
    }
    edSangName->setFocus();
}

QList<QWidget *> TFrmSangInoutInput::fieldOrder() const
{
    // Order used by Enter and by Up/Down; index 0 is edSangCode and index 6 is edDanga.
    return {edSangCode, edSangName, edInPay, edSu, cbPrn, edBarCode, edDanga};
}

bool TFrmSangInoutInput::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click on either supplier box opens the supplier picker in mode 2, then moves on to
    // the product name.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == edComCode || watched == edSangho)) {
        TFrmSelectCom::choose(this, 2, edComCode, edSangho);
        edSangName->setFocus();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // In the grid only Delete is handled, acting on the current row; every other key reaches the
    // grid unchanged.
    if (watched == grdLines) {
        if (k->key() == Qt::Key_Delete) {
            deleteLine(grdLines->currentRow());
            return true;
        }
        return false;
    }
    if (watched == edComCode || watched == edSangho) {
        if (enter) {
            // An exact code in the code box is taken without the picker; a
            // scan typed into a picker comes back here as a barcode.
            QString leftover;
            const bool taken = watched == edComCode
                                   ? TFrmSelectCom::enterCode(this, 2, edComCode, edSangho, &leftover)
                                   : TFrmSelectCom::choose(this, 2, edComCode, edSangho, &leftover);
            // A barcode scanned into the picker comes back in leftover and is treated as if it had
            // been typed into edBarCode. Focus moves to the name only when a supplier was actually
            // taken.
            if (!leftover.isEmpty()) {
                edBarCode->setText(leftover);
                edBarCode->setFocus();
                barcodeEnter();
            } else if (taken) {
                edSangName->setFocus();
            }
            return true;
        }
        return false;
    }
    const QList<QWidget *> order = fieldOrder();
    const int at = int(order.indexOf(static_cast<QWidget *>(watched)));
    if (at < 0)
        return QDialog::eventFilter(watched, event);
    // Enter on the code or name box opens the product picker, on the quantity box adds the line,
    // and on the barcode box looks it up. Any other box moves forward. Past the last box, value()
    // falls back to edSangName, so Enter on edDanga (index 6, next index 7) wraps round to the
    // name.
    if (enter) {
        if (watched == edSangCode || watched == edSangName)
            pickProduct(watched == edSangName);
        else if (watched == edSu)
            btnAddClick();
        else if (watched == edBarCode)
            barcodeEnter();
        else
            order.value(at + 1, edSangName)->setFocus();
        return true;
    }
    // The label box keeps its arrows for its choices.
    if ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up) && watched != cbPrn) {
        // Moves one box and stops at the ends. Up on edSangCode gives -1, which is ignored, but
        // the key is still consumed.
        const int to = at + (k->key() == Qt::Key_Down ? 1 : -1);
        if (to >= 0 && to < order.size())
            order[to]->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmSangInoutInput::fillFromProduct(const QSqlRecord &p)
{
    edSangCode->setText(p.value(QStringLiteral("SangCode")).toString());
    edSangName->setText(p.value(QStringLiteral("SangName")).toString());
    edInPay->setValue(p.value(QStringLiteral("InPay")).toDouble());
    edBarCode->setText(p.value(QStringLiteral("BarCode")).toString());
    edDanga->setValue(p.value(QStringLiteral("Danga")).toDouble());
    // The label flag is shown as the combo text True or False, matching how btnAddClick reads it
    // back.
    cbPrn->setCurrentText(p.value(QStringLiteral("Prnstatus")).toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    edSu->setFocus();
}

void TFrmSangInoutInput::pickProduct(bool byName)
{
    // Searches with the name text when byName is set, otherwise with the code text. An empty
    // record, meaning nothing was chosen, leaves the editor as it was.
    const QSqlRecord p = TFrmSelectSangpum::choose(this, 1, byName ? edSangName->text() : edSangCode->text(), byName);
    if (!p.isEmpty())
        fillFromProduct(p);
}

void TFrmSangInoutInput::barcodeEnter()
{
    const QString code = edBarCode->text().trimmed();
    if (code.isEmpty())
        return;
    try {
        ProductQueries q(Dm->db());
        qint64 num = q.findByBarcode(code);
        // findByBarcode returns 0 for an unknown code. The box is then cleared and registration is
        // offered; after a confirmed registration the code is looked up again, and the method
        // returns quietly if registration was declined or the code is still not found.
        if (num == 0) {
            edBarCode->clear();
            if (!Prompt::confirm(this, QStringLiteral("등록된 상품이 없습니다.\r\r 상품을 등록하시겠습니까??"))
                || !TFrmSangpumInput::registerBarcode(this, code))
                return;
            num = q.findByBarcode(code);
            if (num == 0)
                return;
        }
        fillFromProduct(q.product(num));
    } catch (const DbError &e) {
        // Errors from the lookup or the product read are shown; apart from a barcode box already
        // cleared, the editor is left as it was.
        Prompt::error(this, e.message());
    }
}

bool TFrmSangInoutInput::setLines(const QList<SaleLine> &lines)
{
    // The scratch table is written before m_lines. When the write throws, the error is shown,
    // m_lines and the grid keep the old lines, and false lets callers keep the editor as typed.
    try {
        if (usesScratch())
            SalesScratch::setSaleLines(Dm->db(), lines);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return false;
    }
    m_lines = lines;
    showLines();
    return true;
}

void TFrmSangInoutInput::showLines()
{
    QList<QStringList> rows;
    // The amount column is computed, not stored: 3 units at an inPay of 1,500 show 4,500.
    for (const SaleLine &l : m_lines)
        rows << QStringList{l.sangCode, l.sangName, FormatNumber(l.inPay, kAmount), FormatNumber(l.su, kAmount),
                            FormatNumber(l.su * l.inPay, kAmount), l.prnstatus ? QStringLiteral("True") : QStringLiteral("False"),
                            l.barcode, FormatNumber(l.danga, kAmount)};
    grdLines->setRows(rows);
}

void TFrmSangInoutInput::btnAddClick()
{
    SaleLine l;
    l.sangCode = edSangCode->text().trimmed();
    l.sangName = edSangName->text().trimmed();
    l.barcode = edBarCode->text().trimmed();
    l.inPay = numberOr0(edInPay);
    l.su = numberOr0(edSu);
    l.danga = numberOr0(edDanga);
    l.prnstatus = cbPrn->currentText() == QStringLiteral("True");
    // A line that could not be applied is refused here, where it is typed.
    const QString label = l.sangName.isEmpty() ? (l.sangCode.isEmpty() ? QStringLiteral("상품") : l.sangCode) : l.sangName;
    // Checks run in this order: quantity, purchase price, selling price. Only the first problem is
    // shown, and focus returns to the quantity with the editor contents kept.
    std::optional<QString> bad = StockService::quantityProblem(l.su, label);
    if (!bad)
        bad = StockService::priceProblem(l.inPay, label);
    if (!bad && !std::isfinite(l.danga))
        bad = QStringLiteral("'%1'의 판매가에 숫자가 아닌 값이 있습니다.").arg(label);
    if (bad) {
        Prompt::info(this, *bad);
        edSu->setFocus();
        return;
    }
    // A copy is changed, so m_lines changes only when setLines succeeds. With m_editing in range
    // the line is replaced in place; otherwise it is appended.
    QList<SaleLine> lines = m_lines;
    if (m_editing >= 0 && m_editing < lines.size())
        lines[m_editing] = l;
    else
        lines << l;
    if (!setLines(lines))
        return;
    // The editor is cleared only after the new list has been stored.
    btnClearClick();
}

void TFrmSangInoutInput::btnClearClick()
{
    for (QLineEdit *e : {edSangCode, edSangName, edBarCode})
        e->clear();
    for (MoneyEdit *e : {edInPay, edSu, edDanga})
        e->setValue(0.0);
    // Index 0 is the blank choice, which btnAddClick reads as a False label flag.
    cbPrn->setCurrentIndex(0);
    m_editing = -1;
    btnAdd->setText(QStringLiteral("추가"));
    edSangName->setFocus();
}

void TFrmSangInoutInput::takeLine(int row)
{
    // Rows out of range are ignored, including -1 when nothing is selected.
    if (row < 0 || row >= m_lines.size())
        return;
    const SaleLine &l = m_lines[row];
    edSangCode->setText(l.sangCode);
    edSangName->setText(l.sangName);
    edBarCode->setText(l.barcode);
    edInPay->setValue(l.inPay);
    edSu->setValue(l.su);
    edDanga->setValue(l.danga);
    cbPrn->setCurrentText(l.prnstatus ? QStringLiteral("True") : QStringLiteral("False"));
    // From now on btnAddClick replaces this row instead of appending.
    m_editing = row;
    btnAdd->setText(QStringLiteral("수정"));
    edSu->setFocus();
}

void TFrmSangInoutInput::deleteLine(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    QList<SaleLine> lines = m_lines;
    lines.removeAt(row);
    // After a removal, m_editing could point at a different line, so an edit in progress is
    // dropped by clearing the editor. If the store fails, nothing changes.
    if (setLines(lines) && m_editing >= 0)
        btnClearClick();
}

void TFrmSangInoutInput::printLabelsClick()
{
    // With no lines nothing happens; otherwise the registered hook receives every line, and it is
    // the hook that decides which ones want labels.
    if (m_lines.isEmpty())
        return;
    if (labelSheet()) {
        labelSheet()(this, m_lines);
        return;
    }
    Prompt::info(this, QStringLiteral("바코드 라벨 인쇄는 아직 준비되지 않았습니다.\r\r라벨 인쇄 화면이 추가되면 이 메뉴에서 열립니다."));
}

void TFrmSangInoutInput::btnApplyClick()
{
    // Only code, barcode, name, purchase price and quantity go to StockService; the selling price
    // and label flag stay in the dialog.
    StockInput in;
    in.kind = rbReturn->isChecked() ? StockInput::Kind::Return : StockInput::Kind::Purchase;
    in.comCode = edComCode->text().trimmed();
    in.date = edGDate->dateText().trimmed();
    for (const SaleLine &l : m_lines)
        in.lines << StockLine{l.sangCode, l.barcode, l.sangName, l.inPay, l.su};
    // On failure the outcome is reported and the lines stay in place. Focus goes to the supplier
    // code when that box was empty.
    const Outcome o = StockService(Dm->db()).apply(in);
    if (!o.ok()) {
        ReportOutcome(this, o);
        if (in.comCode.isEmpty())
            edComCode->setFocus();
        return;
    }
    // accept runs done, which empties the scratch table.
    accept();
}

void TFrmSangInoutInput::done(int result)
{
    // Clearing here, before QDialog::done, empties the scratch table whether the dialog closes by
    // apply, by cancel or from the window. m_lines is emptied too, so lines() returns nothing
    // after close.
    if (usesScratch()) {
        try {
            SalesScratch::clear(Dm->db());
        } catch (const DbError &) {
            // Emptied again when the next dialog opens and at start-up.
        }
    }
    m_lines.clear();
    QDialog::done(result);
}
