/*
 * Runs the counter's sale or return dialog for one customer, m_gono. The editor builds one
 * SaleLine at a time, by picking a product by code or name, scanning a barcode or taking an
 * existing row back; addLine checks it and the stock, and setLines stores the list in m_lines and,
 * when in use, in the scratch table. showLines redraws the grid and has PaymentSplit recompute
 * totals from the lines; splitChanged recomputes from the payment box the user typed, and
 * showSplit writes m_split back into every box except that one. save hands lines and payment to
 * PostingService and may print a receipt through a replaceable hook; done saves the receipt and
 * focus choices and empties the scratch table.
 */
#include "TFrmSalesInPut.h"
#include "CardCompanies.h"
#include "PostingService.h"
#include "widgets/LineGrid.h"
#include "ReportOutcome.h"
#include "SalesScratch.h"
#include "TFrmSangpumInput.h"
#include "TFrmSelectSangpum.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "common/TextUtil.h"
#include "data/Dm.h"
#include "data/PayQueries.h"
#include "data/ProductQueries.h"
#include "data/TableDefs.h"
#include "widgets/DateField.h"
#include "widgets/LimitBytes.h"
#include "widgets/MoneyEdit.h"
#include "widgets/Prompt.h"

#include <QFontMetrics>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>

namespace {
// Display formats for whole amounts and for rates, used by MoneyEdit and FormatNumber; each has a
// second section after ';' with a leading minus.
const QString kAmount = QStringLiteral(",0.;-,0.");
const QString kRate = QStringLiteral(",0.0;-,0.0");

// A function-local static shared by every dialog; it stays empty until setReceiptPrinter sets it,
// and save then reports printing as unavailable.
TFrmSalesInPut::ReceiptPrinter &receiptPrinter()
{
    static TFrmSalesInPut::ReceiptPrinter p;
    return p;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

bool isEnter(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// A box's number; false when it holds text that is not one (an empty box is 0).
bool numberOf(const MoneyEdit *e, double *out)
{
    const QVariant v = e->value();
    if (v.isNull()) {
        *out = 0;
        return true;
    }
    // value() returns a string when the box's text could not be read as a number.
    if (v.typeId() == QMetaType::QString)
        return false;
    *out = v.toDouble();
    return true;
}

// A box that is not a number counts as 0 here; used where a bad box must not block the decision,
// as in choosing whether to send a card company.
double numberOr0(const MoneyEdit *e)
{
    double d = 0;
    return numberOf(e, &d) ? d : 0;
}

struct LineColumn
{
    const char *caption;
    bool number;
};
// The order matches the cells built in showLines; the number flag only decides which column
// indices go to setNumberColumns.
const LineColumn kLineColumns[] = {{"상품코드", false}, {"바코드", false}, {"상품명", false}, {"단가", true},
                                   {"수량", true},      {"할인율", true}, {"할인금액", true}, {"판매금액", true}};
} // namespace

void TFrmSalesInPut::setReceiptPrinter(ReceiptPrinter printer)
{
    // Replaces the hook for every dialog, since it lives in a single static.
    receiptPrinter() = std::move(printer);
}

TFrmSalesInPut::TFrmSalesInPut(const QString &gono, QWidget *parent)
    : EntryDialog(parent), m_gono(gono)
{
    setObjectName(QStringLiteral("FrmSalesInPut"));
    setWindowTitle(QStringLiteral("상품 판매/반품"));
    // Kept as members so the tab order below can end on them.
    btnOk = okButton();
    btnCancel = cancelButton();
    btnOk->setToolTip(QStringLiteral("단축키 : F9"));
    btnCancel->setToolTip(QStringLiteral("단축키 : ESC"));
    // Payment boxes take the width of a 15-character sample plus 16 px; the editor's amount boxes
    // take three quarters of it.
    const int amountW = fontMetrics().horizontalAdvance(QStringLiteral("000,000,000,000")) + 16;
    QLayout *header = buildHeader(amountW);
    buildLineEditor(amountW);
    QGroupBox *gbLines = buildLineList();
    QGroupBox *gbPay = buildPayment(amountW);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(gbPay, 1);
    auto *okCol = new QVBoxLayout;
    okCol->addStretch(1);
    okCol->addWidget(chkReceipt);
    okCol->addWidget(buttonRow());
    bottom->addLayout(okCol);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(header);
    lay->addWidget(gbEditor);
    lay->addWidget(gbLines, 1);
    lay->addLayout(bottom);

    chainKeys();
    connectRules();

    const IniFile ini = TamvoIni(AppPaths::programDir());
    // The receipt box and the focus choice come back as done last wrote them.
    chkReceipt->setChecked(ini.readBool(IniKeys::MiniPrn, IniKeys::Key0, false));
    // qBound clamps the stored choice into 0..2, so a stored 7 selects button 2; with no stored
    // value 1 selects the product name box.
    rbFocus[qBound(0, ini.readInteger(IniKeys::Sales, IniKeys::Key0, 1), 2)]->setChecked(true);

    try {
        // Lines a run left behind belong to no one.
        emptyScratch();
        // An unknown customer leaves name and points blank.
        if (const auto c = PayQueries(Dm->db()).customer(gono)) {
            edName->setText(c->name);
            edBonusJanPay->setText(FormatMoney(c->points));
        }
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    // clearEditor also runs showLines, which draws the empty grid and a zero payment split.
    clearEditor();
    resize(960, 640);
}

TFrmSalesInPut::~TFrmSalesInPut() = default;

QLayout *TFrmSalesInPut::buildHeader(int amountW)
{
    auto *gbKind = new QGroupBox(QStringLiteral("구분"), this);
    rbSale = new QRadioButton(QStringLiteral("판매"), gbKind);
    rbSale->setObjectName(QStringLiteral("rbSale"));
    rbReturn = new QRadioButton(QStringLiteral("반품"), gbKind);
    rbReturn->setObjectName(QStringLiteral("rbReturn"));
    rbSale->setChecked(true);
    auto *kindLay = new QHBoxLayout(gbKind);
    kindLay->addWidget(rbSale);
    kindLay->addWidget(rbReturn);
    edGDate = new DateField(this);
    edGDate->setObjectName(QStringLiteral("edGDate"));
    edGDate->setDateText(DateText(Clock::today()));
    auto *gbCustomer = new QGroupBox(QStringLiteral("고객정보"), this);
    edName = new QLineEdit(gbCustomer);
    edName->setObjectName(QStringLiteral("edName"));
    edBonusJanPay = new QLineEdit(gbCustomer);
    edBonusJanPay->setObjectName(QStringLiteral("edBonusJanPay"));
    edBonusJanPay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Read-only and unfocusable, so Tab and Enter never stop on the customer boxes.
    for (QLineEdit *e : {edName, edBonusJanPay}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setMinimumWidth(amountW);
    }
    auto *custLay = new QHBoxLayout(gbCustomer);
    custLay->addWidget(caption(QStringLiteral("고객성명"), gbCustomer));
    custLay->addWidget(edName, 1);
    custLay->addWidget(caption(QStringLiteral("적립금액"), gbCustomer));
    custLay->addWidget(edBonusJanPay, 1);
    auto *header = new QHBoxLayout;
    header->addWidget(gbKind);
    auto *dateBox = new QHBoxLayout;
    dateBox->addWidget(caption(QStringLiteral("거래일"), this));
    dateBox->addWidget(edGDate);
    header->addLayout(dateBox);
    header->addWidget(gbCustomer, 1);
    return header;
}

QGroupBox *TFrmSalesInPut::buildLineEditor(int amountW)
{
    gbEditor = new QGroupBox(QStringLiteral("상품 추가"), this);
    gbEditor->setObjectName(QStringLiteral("gbEditor"));
    auto textBox = [this](const char *name) {
        auto *e = new QLineEdit(gbEditor);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto moneyBox = [this, amountW](const char *name, const QString &format) {
        auto *e = new MoneyEdit(gbEditor, format);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(amountW * 3 / 4);
        return e;
    };
    edSangCode = textBox("edSangCode");
    edSangName = textBox("edSangName");
    edBarCode = textBox("edBarCode");
    edSangCode->setToolTip(QStringLiteral("Enter, 더블클릭 : 상품 선택"));
    edSangName->setToolTip(QStringLiteral("Enter, 더블클릭 : 상품 선택"));
    edDanga = moneyBox("edDanga", kAmount);
    edSu = moneyBox("edSu", kAmount);
    edDcRate = moneyBox("edDcRate", kRate);
    edDcPay = moneyBox("edDcPay", kAmount);
    edSumPay = moneyBox("edSumPay", kAmount);
    edSumPay->setToolTip(QStringLiteral("할인 전 금액입니다. 직접 입력하면 그 금액으로 판매합니다."));
    edNetPay = moneyBox("edNetPay", kAmount);
    // Filled only by showNet, from the sale amount minus the discount.
    edNetPay->setReadOnly(true);
    edNetPay->setFocusPolicy(Qt::NoFocus);
    edNetPay->setToolTip(QStringLiteral("판매금액에서 할인금액을 뺀, 이 상품으로 받을 금액"));
    edInPay = moneyBox("edInPay", kAmount);
    // Hidden: it carries the product's purchase price from the picker into the line without
    // showing it.
    edInPay->setVisible(false);
    auto *selector = new QWidget(gbEditor);
    selector->setObjectName(QStringLiteral("rgFocus"));
    selector->setToolTip(QStringLiteral("상품을 추가한 뒤 입력할 칸: 1 상품코드, 2 상품명, 3 바코드"));
    auto *selLay = new QHBoxLayout(selector);
    selLay->setContentsMargins(0, 0, 0, 0);
    auto *selGroup = new QButtonGroup(selector);
    // Button ids 0..2 match focusSelector; click-only focus keeps them out of Tab and Enter
    // movement.
    for (int i = 0; i < 3; ++i) {
        rbFocus[i] = new QRadioButton(QString::number(i + 1), selector);
        rbFocus[i]->setObjectName(QStringLiteral("rbFocus%1").arg(i + 1));
        rbFocus[i]->setFocusPolicy(Qt::ClickFocus);
        selGroup->addButton(rbFocus[i], i);
        selLay->addWidget(rbFocus[i]);
    }
    btnAdd = new QPushButton(QStringLiteral("추가"), gbEditor);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnClear = new QPushButton(QStringLiteral("초기화"), gbEditor);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    // Neither button is a default, so Enter in a box never presses them; Enter on btnAdd is
    // handled in eventFilter.
    for (QPushButton *b : {btnAdd, btnClear}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    btnClear->setFocusPolicy(Qt::ClickFocus);
    auto *ed = new QGridLayout(gbEditor);
    ed->addWidget(caption(QStringLiteral("상품코드"), gbEditor), 0, 0);
    ed->addWidget(edSangCode, 0, 1);
    ed->addWidget(caption(QStringLiteral("상품명"), gbEditor), 0, 2);
    ed->addWidget(edSangName, 0, 3, 1, 3);
    ed->addWidget(caption(QStringLiteral("바코드"), gbEditor), 0, 6);
    ed->addWidget(edBarCode, 0, 7, 1, 3);
    ed->addWidget(selector, 0, 10, 1, 4);
    const QList<QPair<QString, MoneyEdit *>> amounts{{QStringLiteral("단가"), edDanga},
                                                    {QStringLiteral("수량"), edSu},
                                                    {QStringLiteral("할인율"), edDcRate},
                                                    {QStringLiteral("할인금액"), edDcPay},
                                                    {QStringLiteral("판매금액"), edSumPay},
                                                    {QStringLiteral("할인후금액"), edNetPay}};
    // Each caption and box take two columns, so the sixth pair lands in columns 10 and 11 and the
    // buttons fit in 12 and 13.
    for (int i = 0; i < amounts.size(); ++i) {
        ed->addWidget(caption(amounts[i].first, gbEditor), 1, i * 2);
        ed->addWidget(amounts[i].second, 1, i * 2 + 1);
    }
    ed->addWidget(btnAdd, 1, 12);
    ed->addWidget(btnClear, 1, 13);
    ed->setColumnStretch(3, 1);
    ed->setColumnStretch(7, 1);
    return gbEditor;
}

QGroupBox *TFrmSalesInPut::buildLineList()
{
    auto *gbLines = new QGroupBox(QStringLiteral("판매 상품"), this);
    QStringList heads;
    QList<int> numbers;
    // An index is taken before the caption is appended, so the unit price, fourth caption, becomes
    // number column 3.
    for (const LineColumn &c : kLineColumns) {
        if (c.number)
            numbers << int(heads.size());
        heads << QString::fromUtf8(c.caption);
    }
    grdLines = new LineGrid(heads, QStringLiteral("DBGrid1"), gbLines);
    grdLines->setNumberColumns(numbers);
    grdLines->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Each column as wide as its widest usual value or its heading, so a
    // 9-digit product code is never cut; the name takes the rest.
    grdLines->fitColumns({{0, QStringLiteral("000000000")}, {1, QStringLiteral("0000000000000")},
                          {3, QStringLiteral("000,000,000")}, {4, QStringLiteral("0,000")},
                          {5, QStringLiteral("00.00")}, {6, QStringLiteral("000,000,000")},
                          {7, QStringLiteral("0,000,000,000")}});
    // The name column takes all width the fitted columns leave.
    grdLines->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // The filter turns Enter into editing the current row and Delete into removing it.
    grdLines->installEventFilter(this);
    connect(grdLines, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { takeLineIntoEditor(row); });
    auto *linesLay = new QVBoxLayout(gbLines);
    linesLay->addWidget(grdLines);
    return gbLines;
}

QGroupBox *TFrmSalesInPut::buildPayment(int amountW)
{
    auto *gbPay = new QGroupBox(QStringLiteral("결제 내용"), this);
    gbPay->setObjectName(QStringLiteral("gbPay"));
    // Boxes that are not editable are read-only and cannot take focus, so only the payment inputs
    // are stopped on.
    auto payBox = [gbPay, amountW](const char *name, bool editable) {
        auto *e = new MoneyEdit(gbPay, kAmount);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(amountW);
        if (!editable) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        return e;
    };
    edTotSum = payBox("edTotSum", false);
    edTotDc = payBox("edTotDc", true);
    // The discount total stays editable by click.
    edTotDc->setFocusPolicy(Qt::ClickFocus); // not in the tab order
    edCard = payBox("edCard", true);
    edCash = payBox("edCash", true);
    edPoints = payBox("edPoints", true);
    edMiPay = payBox("edMiPay", false);
    edChange = payBox("edChange", false);
    rbGiveChange = new QRadioButton(QStringLiteral("거스름돈 내줌"), gbPay);
    rbGiveChange->setObjectName(QStringLiteral("rbGiveChange"));
    rbGiveChange->setToolTip(QStringLiteral("받을 금액만 현금으로 저장하고 남는 돈은 거스름돈으로 내줍니다."));
    rbKeepCredit = new QRadioButton(QStringLiteral("미수금에서 차감"), gbPay);
    rbKeepCredit->setObjectName(QStringLiteral("rbKeepCredit"));
    rbKeepCredit->setToolTip(QStringLiteral("받은 현금을 모두 저장하고 남는 돈은 미수금에서 뺍니다. (미수금액이 음수가 됩니다)"));
    rbGiveChange->setChecked(true);
    auto *changeGroup = new QButtonGroup(gbPay);
    changeGroup->addButton(rbGiveChange);
    changeGroup->addButton(rbKeepCredit);
    cbCardSa = new QComboBox(gbPay);
    cbCardSa->setObjectName(QStringLiteral("cbCardSa"));
    cbCardSa->addItems(cardCompanies());
    // A name typed here that is not in the list joins the shop's own list.
    cbCardSa->setEditable(true);
    // NoInsert keeps typed names out of the combo's items; save passes such a name to
    // CardCompanies::remember.
    cbCardSa->setInsertPolicy(QComboBox::NoInsert);
    cbCardSa->setPlaceholderText(QStringLiteral("카드사 선택"));
    cbCardSa->lineEdit()->setPlaceholderText(QStringLiteral("카드사 선택"));
    // The byte limit is set only when the Pay table defines CardSa.
    if (const TableDef *pay = FindTable(QStringLiteral("Pay")))
        if (const FieldDef *f = pay->field(QStringLiteral("CardSa")))
            LimitBytes(cbCardSa->lineEdit(), f->size, Database::fieldLabel(*f));
    // No company is chosen at start so the placeholder shows; showSplit enables the combo only
    // while the card amount is above 0.
    cbCardSa->setCurrentIndex(-1);
    cbCardSa->setMinimumContentsLength(6);
    cbCardSa->setEnabled(false);
    chkReceipt = new QCheckBox(QStringLiteral("영수증 출력"), this);
    chkReceipt->setObjectName(QStringLiteral("chkReceipt"));
    chkReceipt->setFocusPolicy(Qt::ClickFocus);
    auto *pg = new QGridLayout(gbPay);
    pg->addWidget(caption(QStringLiteral("판매합계"), gbPay), 0, 0);
    pg->addWidget(edTotSum, 0, 1);
    pg->addWidget(caption(QStringLiteral("할인합계"), gbPay), 0, 2);
    pg->addWidget(edTotDc, 0, 3);
    pg->addWidget(caption(QStringLiteral("미수금액"), gbPay), 0, 4);
    pg->addWidget(edMiPay, 0, 5);
    pg->addWidget(caption(QStringLiteral("카드입금"), gbPay), 1, 0);
    pg->addWidget(edCard, 1, 1);
    pg->addWidget(cbCardSa, 1, 2, 1, 2);
    pg->addWidget(caption(QStringLiteral("현금입금"), gbPay), 2, 0);
    pg->addWidget(edCash, 2, 1);
    pg->addWidget(caption(QStringLiteral("적립사용"), gbPay), 2, 2);
    pg->addWidget(edPoints, 2, 3);
    pg->addWidget(caption(QStringLiteral("거스름돈"), gbPay), 1, 4);
    pg->addWidget(edChange, 1, 5);
    auto *changeChoice = new QHBoxLayout;
    changeChoice->addWidget(rbGiveChange);
    changeChoice->addWidget(rbKeepCredit);
    pg->addLayout(changeChoice, 2, 4, 1, 2);
    pg->setColumnStretch(6, 1);
    return gbPay;
}

void TFrmSalesInPut::chainKeys()
{
    // Enter, Up and Down move along these; the editor's own keys come first
    // (eventFilter below, installed after the chain's).
    addFieldChain({edGDate, edSangCode, edSangName, edBarCode, edDanga, edSu, edDcRate, edDcPay, edSumPay, btnAdd});
    // A second chain for the payment block; Enter does not cross between the two chains.
    addFieldChain({edTotDc, edCard, cbCardSa, edCash, edPoints, rbGiveChange, rbKeepCredit});
    // These widgets get extra handling in eventFilter, for Enter, double-click or both.
    for (QWidget *w : std::initializer_list<QWidget *>{edSangCode, edSangName, edBarCode, edSumPay, btnAdd, edTotDc})
        w->installEventFilter(this);
    const QList<QWidget *> tabs{edGDate, edSangCode, edSangName, edBarCode, edDanga, edSu, edDcRate, edDcPay,
                                edSumPay, btnAdd, grdLines, edCard, cbCardSa, edCash, edPoints, rbGiveChange,
                                rbKeepCredit, btnOk, btnCancel};
    // Each widget is linked to the next, giving one Tab path through editor, grid, payment and the
    // OK and Cancel buttons.
    for (int i = 1; i < tabs.size(); ++i)
        setTabOrder(tabs[i - 1], tabs[i]);
}

void TFrmSalesInPut::connectRules()
{
    // The editor's rules run on what the user types, not on what a rule sets.
    for (MoneyEdit *e : {edDanga, edSu, edDcRate, edDcPay})
        connect(e, &QLineEdit::textEdited, this, [this, e] { editorChanged(e); });
    connect(edTotDc, &QLineEdit::textEdited, this, [this] { splitChanged(PaymentSplit::Changed::Discount, edTotDc); });
    connect(edCard, &QLineEdit::textEdited, this, [this] { splitChanged(PaymentSplit::Changed::Card, edCard); });
    connect(edPoints, &QLineEdit::textEdited, this,
            [this] { splitChanged(PaymentSplit::Changed::PointsUsed, edPoints); });
    connect(edCash, &QLineEdit::textEdited, this, [this] { splitChanged(PaymentSplit::Changed::Cash, edCash); });
    // textChanged also fires when a rule sets the value, so the net amount follows every change of
    // sale or discount amount.
    for (MoneyEdit *e : {edSumPay, edDcPay})
        connect(e, &QLineEdit::textChanged, this, &TFrmSalesInPut::showNet);
    // Switching between giving change and keeping credit is recomputed as if cash had changed; the
    // cash box is left as typed.
    connect(rbKeepCredit, &QRadioButton::toggled, this, [this](bool keep) {
        m_split.keepCredit = keep;
        m_split = PaymentSplit::recompute(m_split, PaymentSplit::Changed::Cash, m_lines);
        showSplit(edCash);
    });
    connect(btnAdd, &QPushButton::clicked, this, &TFrmSalesInPut::addLine);
    connect(btnClear, &QPushButton::clicked, this, &TFrmSalesInPut::clearEditor);
}

bool TFrmSalesInPut::isReturn() const
{
    return rbReturn->isChecked();
}

QString TFrmSalesInPut::cardCompany() const
{
    return cbCardSa->currentText().trimmed();
}

QStringList TFrmSalesInPut::cardCompanies()
{
    return CardCompanies::offered(TamvoIni(AppPaths::programDir()));
}

QString TFrmSalesInPut::unsavedQuestion()
{
    return QStringLiteral("입력한 내용을 저장하지 않고 닫을까요?");
}

bool TFrmSalesInPut::hasTypedWork() const
{
    // Only lines or a product code or name count as work; amounts typed alone do not lead to the
    // close question.
    return !m_lines.isEmpty() || !edSangCode->text().trimmed().isEmpty() || !edSangName->text().trimmed().isEmpty();
}

void TFrmSalesInPut::reject()
{
    // Esc, "취소" and the close box all come here: one question, and only
    // when there is something to lose.
    if (hasTypedWork() && !Prompt::confirm(this, unsavedQuestion()))
        return;
    EntryDialog::reject();
}

bool TFrmSalesInPut::usesScratch() const
{
    // Without a Dm there is no scratch table to keep in step.
    return Dm && SalesScratch::inUse(Dm->db());
}

void TFrmSalesInPut::emptyScratch()
{
    if (usesScratch())
        SalesScratch::clear(Dm->db());
}

int TFrmSalesInPut::focusSelector() const
{
    for (int i = 0; i < 3; ++i)
        if (rbFocus[i]->isChecked())
            return i;
    // Reached only when no button is checked, and gives the product name box as target.
    return 1;
}

QWidget *TFrmSalesInPut::focusTarget() const
{
    switch (focusSelector()) {
    case 0:
        return edSangCode;
    case 2:
        return edBarCode;
    default:
        return edSangName;
    }
}

void TFrmSalesInPut::showEvent(QShowEvent *event)
{
    EntryDialog::showEvent(event);
    // The first-show focus happens once; later shows keep wherever focus was.
    if (!m_shown) {
        m_shown = true;
        focusField(focusTarget());
    }
}

// ---- lines --------------------------------------------------------------

bool TFrmSalesInPut::setLines(const QList<SaleLine> &lines)
{
    // The scratch table is written first, so a failure leaves it and m_lines as they were.
    try {
        if (usesScratch())
            SalesScratch::setSaleLines(Dm->db(), lines);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return false;
    }
    m_lines = lines;
    return true;
}

void TFrmSalesInPut::showLines(int currentRow)
{
    QList<QStringList> rows;
    for (const SaleLine &l : m_lines)
        rows << QStringList{l.sangCode,
                            l.barcode,
                            l.sangName,
                            FormatNumber(l.danga, kAmount),
                            FormatNumber(l.su, kAmount),
                            FormatNumber(l.dcRate, kRate),
                            FormatNumber(l.dcPay, kAmount),
                            FormatNumber(l.amount(), kAmount)};
    grdLines->setRows(rows);
    if (!m_lines.isEmpty())
        grdLines->setCurrentCell(qBound(0, currentRow, int(m_lines.size()) - 1), 2);
    // Totals: the sale and discount totals from the lines; card and points
    // stay; cash takes up the rest.
    m_split = PaymentSplit::recompute(m_split, PaymentSplit::Changed::Lines, m_lines);
    showSplit(nullptr);
}

void TFrmSalesInPut::addLine()
{
    SaleLine l;
    l.sangCode = edSangCode->text().trimmed();
    l.barcode = edBarCode->text().trimmed();
    l.sangName = edSangName->text().trimmed();
    // Every amount box is checked the same way, including the hidden purchase price.
    const struct
    {
        MoneyEdit *box;
        double *value;
        const char *caption;
    } fields[] = {{edDanga, &l.danga, "단가"},     {edSu, &l.su, "수량"},        {edDcRate, &l.dcRate, "할인율"},
                  {edDcPay, &l.dcPay, "할인금액"}, {edInPay, &l.inPay, "입고가"}};
    for (const auto &f : fields) {
        // Stops at the first box that is not a number and puts focus in it.
        if (!numberOf(f.box, f.value)) {
            Prompt::error(this, QStringLiteral("'%1'에 숫자가 아닌 값이 있습니다.\r\r입력한 값: %2")
                                    .arg(QString::fromUtf8(f.caption), f.box->text()));
            focusField(f.box);
            return;
        }
    }
    // "판매금액" typed by hand is the line's amount (a price agreed at the
    // counter); every rule of the editor otherwise keeps it at quantity x
    // unit price.
    double sumPay = 0;
    if (!numberOf(edSumPay, &sumPay)) {
        Prompt::error(this, QStringLiteral("'판매금액'에 숫자가 아닌 값이 있습니다.\r\r입력한 값: %1").arg(edSumPay->text()));
        focusField(edSumPay);
        return;
    }
    // Only a differing amount is kept: with 2 units at 1,500 a typed 2,800 becomes the typed
    // amount, while 3,000 leaves it unset.
    if (sumPay != l.su * l.danga)
        l.typedAmount = sumPay;
    if (l.sangCode.isEmpty() && l.sangName.isEmpty()) {
        Prompt::error(this, QStringLiteral("상품을 선택하세요.\r\r상품코드나 상품명에서 Enter 를 누르면 상품을 고를 수 있습니다."));
        focusField(focusTarget());
        return;
    }
    // The line is checked against the count already in the list; focus goes to quantity when it is
    // below 1 or fractional, e.g. 0.5, otherwise to the price.
    if (const auto bad = PostingService::lineProblem(l, int(m_lines.size()))) {
        Prompt::error(this, *bad);
        focusField(l.su < 1 || l.su != std::floor(l.su) ? static_cast<QWidget *>(edSu) : edDanga);
        return;
    }
    // The typed amount is before discount, so it may not be below the discount.
    if (l.typedAmount && *l.typedAmount < l.dcPay) {
        Prompt::error(this, QStringLiteral("판매금액이 할인금액보다 적습니다.\r\r판매금액: %1, 할인금액: %2\r판매금액은 할인 전 금액입니다.")
                                .arg(FormatNumber(*l.typedAmount, kAmount), FormatNumber(l.dcPay, kAmount)));
        focusField(edSumPay);
        return;
    }
    // A copy is changed so nothing is stored until stock and storage both agree; a valid m_editRow
    // replaces that row, otherwise the line is appended.
    QList<SaleLine> lines = m_lines;
    int row = int(lines.size());
    if (m_editRow >= 0 && m_editRow < lines.size()) {
        row = m_editRow;
        lines[row] = l;
    } else {
        lines << l;
    }
    // The stock check sees the whole new list, so earlier lines of the same product count too.
    if (!stockAllows(lines, l.sangCode)) {
        focusField(edSu);
        return;
    }
    if (!setLines(lines))
        return;
    // Leaving edit mode and clearing happen only after the lines are stored.
    m_editRow = -1;
    btnAdd->setText(QStringLiteral("추가"));
    clearEditor();
    showLines(row);
    focusField(focusTarget());
}

void TFrmSalesInPut::clearEditor()
{
    for (QLineEdit *e : {edSangCode, edSangName, edBarCode})
        e->clear();
    for (MoneyEdit *e : {edDanga, edDcRate, edDcPay, edSu, edSumPay, edInPay})
        e->setValue(0.0);
    // Keeps the grid on its current row while redrawing totals.
    showLines(grdLines->currentRow());
}

void TFrmSalesInPut::takeLineIntoEditor(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    const SaleLine &l = m_lines[row];
    m_editRow = row;
    btnAdd->setText(QStringLiteral("수정"));
    edSangCode->setText(l.sangCode);
    edBarCode->setText(l.barcode);
    edSangName->setText(l.sangName);
    edInPay->setValue(l.inPay);
    edDanga->setValue(l.danga);
    edSu->setValue(l.su);
    edDcRate->setValue(l.dcRate);
    edDcPay->setValue(l.dcPay);
    // amount() gives the typed amount when the line has one, so a hand-typed price comes back as
    // typed.
    edSumPay->setValue(l.amount());
    focusField(edDanga);
}

void TFrmSalesInPut::removeLine(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    QList<SaleLine> lines = m_lines;
    lines.removeAt(row);
    if (!setLines(lines))
        return;
    m_editRow = -1;
    btnAdd->setText(QStringLiteral("추가"));
    // showLines clamps the row, so selection moves to the next line or to the new last one.
    showLines(row);
}

void TFrmSalesInPut::fillEditorFromProduct(const QSqlRecord &p)
{
    const double danga = p.value(QStringLiteral("Danga")).toDouble();
    const double rate = p.value(QStringLiteral("DcRate")).toDouble();
    edSangCode->setText(p.value(QStringLiteral("SangCode")).toString());
    edSangName->setText(p.value(QStringLiteral("SangName")).toString());
    edBarCode->setText(p.value(QStringLiteral("BarCode")).toString());
    edDanga->setValue(danga);
    edSu->setValue(1.0);
    edDcRate->setValue(rate);
    // The discount is rounded to whole won, e.g. 1,250 at 10 percent gives 125.
    edDcPay->setValue(WholeWon(danga * rate / 100));
    edInPay->setValue(p.value(QStringLiteral("InPay")).toDouble());
    // Quantity is 1, so the sale amount starts at the unit price.
    edSumPay->setValue(danga);
}

void TFrmSalesInPut::pickProduct(bool byName)
{
    const QString filter = (byName ? edSangName : edSangCode)->text().trimmed();
    // The filter is taken from the name or code box; an empty record means nothing was chosen and
    // the editor keeps its values.
    const QSqlRecord p = TFrmSelectSangpum::choose(this, 2, filter, byName);
    if (!p.isEmpty())
        fillEditorFromProduct(p);
    focusField(edDanga);
}

void TFrmSalesInPut::enterBarcode()
{
    const QString code = edBarCode->text().trimmed();
    // An empty barcode just moves on to the price.
    if (code.isEmpty()) {
        focusField(edDanga);
        return;
    }
    QSqlRecord p;
    try {
        ProductQueries q(Dm->db());
        if (const qint64 num = q.findByBarcode(code))
            p = q.product(num);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    // Cleared before either outcome so the next scan starts in an empty box.
    edBarCode->clear();
    if (p.isEmpty()) {
        // Registering a new product adds no line; focus returns to the barcode box for the next
        // scan.
        if (Prompt::confirm(this, QStringLiteral("등록된 상품이 없습니다.\r\r 상품을 등록하시겠습니까??")))
            TFrmSangpumInput::registerBarcode(this, code);
        focusField(edBarCode);
        return;
    }
    SaleLine l;
    l.sangCode = p.value(QStringLiteral("SangCode")).toString();
    l.barcode = p.value(QStringLiteral("BarCode")).toString();
    l.sangName = p.value(QStringLiteral("SangName")).toString();
    l.inPay = p.value(QStringLiteral("InPay")).toDouble();
    l.danga = p.value(QStringLiteral("Danga")).toDouble();
    l.su = 1;
    l.dcRate = p.value(QStringLiteral("DcRate")).toDouble();
    l.dcPay = WholeWon(l.danga * l.dcRate / 100);
    // A found barcode is added at once as a single unit, without passing through the editor.
    const QList<SaleLine> lines = m_lines + QList<SaleLine>{l};
    if (stockAllows(lines, l.sangCode) && setLines(lines))
        showLines(int(m_lines.size()) - 1);
    focusField(edBarCode);
}

bool TFrmSalesInPut::stockAllows(const QList<SaleLine> &lines, const QString &sangCode)
{
    // A return brings goods back; a line without a code names no product.
    if (isReturn() || sangCode.isEmpty())
        return true;
    QSqlRecord p;
    try {
        ProductQueries q(Dm->db());
        if (const qint64 num = q.findByCode(sangCode))
            p = q.product(num);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return true; // the stock is only a warning; the posting says what is wrong
    }
    // A code not found as a product is let through.
    if (p.isEmpty())
        return true;
    double su = 0;
    // Every line with the same code counts, compared case-insensitively: lines of 3 and 3 against
    // a stock of 5 leave -1 and bring up the question.
    for (const SaleLine &l : lines)
        if (l.sangCode.compare(sangCode, Qt::CaseInsensitive) == 0)
            su += l.su;
    const double stock = p.value(QStringLiteral("Jaego")).toDouble();
    if (stock - su >= 0)
        return true;
    // Yes adds the line anyway; No returns false and addLine puts focus in the quantity box.
    return Prompt::confirm(this, QStringLiteral("재고보다 많이 판매합니다.\r\r상품: %1\r현재 재고: %2, 판매 수량: %3, 판매 후 재고: %4"
                                                "\r\r이대로 추가할까요? (아니오: 수량을 고칩니다)")
                                     .arg(p.value(QStringLiteral("SangName")).toString(), FormatNumber(stock, kAmount),
                                          FormatNumber(su, kAmount), FormatNumber(stock - su, kAmount)));
}

// ---- the editor's and the payment block's rules ---------------------------

void TFrmSalesInPut::showNet()
{
    double sum = 0, dc = 0;
    // The net amount is left blank while either box holds text that is not a number.
    if (numberOf(edSumPay, &sum) && numberOf(edDcPay, &dc))
        edNetPay->setValue(sum - dc);
    else
        edNetPay->setValue(QVariant());
}

void TFrmSalesInPut::editorChanged(MoneyEdit *typed)
{
    double danga = 0, su = 0, rate = 0;
    if (!numberOf(edDanga, &danga) || !numberOf(edSu, &su) || !numberOf(edDcRate, &rate))
        return;
    // Unless the discount itself was typed, it is derived: 3 units at 1,000 with 5 percent give
    // 150; the sale amount is then always reset to quantity × price.
    if (typed != edDcPay)
        edDcPay->setValue(WholeWon(su * danga * rate / 100));
    else if (double d = 0; !numberOf(edDcPay, &d))
        return;
    edSumPay->setValue(WholeWon(su * danga));
}

void TFrmSalesInPut::splitChanged(PaymentSplit::Changed changed, MoneyEdit *typed)
{
    double v = 0;
    if (typed && !numberOf(typed, &v))
        return; // not a number: the other fields stay as they are
    PaymentSplit s = m_split;
    // Only the typed box's value goes into the copy; recompute derives the rest according to which
    // field changed.
    if (typed == edTotDc)
        s.discountTotal = v;
    else if (typed == edCard)
        s.card = v;
    else if (typed == edPoints)
        s.pointsUsed = v;
    else if (typed == edCash)
        s.cash = v;
    m_split = PaymentSplit::recompute(s, changed, m_lines);
    // The box being typed in is not rewritten, so its text and caret stay as the user left them.
    showSplit(typed);
}

void TFrmSalesInPut::showSplit(MoneyEdit *except)
{
    // Each box shows its part of the current split.
    const QList<QPair<MoneyEdit *, double>> boxes{{edTotSum, m_split.saleTotal}, {edTotDc, m_split.discountTotal},
                                                  {edCard, m_split.card},        {edCash, m_split.cash},
                                                  {edPoints, m_split.pointsUsed}, {edMiPay, m_split.unpaid}};
    for (const auto &b : boxes)
        if (b.first != except)
            b.first->setValue(b.second);
    const bool card = m_split.card > 0;
    cbCardSa->setEnabled(card);
    const double excess = m_split.excess();
    edChange->setValue(m_split.change());
    // The change choice means something only when more is paid than is due.
    rbGiveChange->setEnabled(excess > 0);
    rbKeepCredit->setEnabled(excess > 0);
}

// ---- keys ------------------------------------------------------------------

bool TFrmSalesInPut::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdLines && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // On the grid, Enter takes the current row into the editor and Delete removes it; other
        // keys go to the base filter.
        if (isEnter(k)) {
            takeLineIntoEditor(grdLines->currentRow());
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            removeLine(grdLines->currentRow());
            return true;
        }
        return EntryDialog::eventFilter(watched, event);
    }
    // Double-clicking the code or name box opens the product picker, searching by the box clicked.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == edSangCode || watched == edSangName) {
            pickProduct(watched == edSangName);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter with Ctrl or Alt is not taken here and goes to the base filter.
        if (isEnter(k) && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (watched == edSangCode || watched == edSangName) {
                pickProduct(watched == edSangName);
                return true;
            }
            if (watched == edBarCode) {
                enterBarcode();
                return true;
            }
            if (watched == btnAdd) {
                addLine();
                return true;
            }
            if (watched == edTotDc) {
                // Enter here starts the split again: card back to 0, the rest in cash.
                if (double d = 0; numberOf(edTotDc, &d)) {
                    m_split.discountTotal = d;
                    m_split = PaymentSplit::recompute(m_split, PaymentSplit::Changed::DiscountEnter, m_lines);
                    showSplit(edTotDc);
                }
                // Focus moves to the card box even when the discount total is not a number.
                focusField(edCard);
                return true;
            }
        }
    }
    return EntryDialog::eventFilter(watched, event);
}

// ---- posting -----------------------------------------------------------------

bool TFrmSalesInPut::save()
{
    // With no lines nothing is posted and the dialog stays open.
    if (m_lines.isEmpty())
        return false; // nothing to post yet
    SaleInput in;
    in.kind = isReturn() ? SaleInput::Kind::Return : SaleInput::Kind::Sale;
    in.gono = m_gono;
    in.date = edGDate->dateText();
    in.lines = m_lines;
    // An empty discount total is sent as 0, while the other payment boxes pass their values as
    // they are, empty ones included.
    in.discountTotal = edTotDc->value().isNull() ? QVariant(0.0) : edTotDc->value();
    in.card = edCard->value();
    in.cash = edCash->value();
    in.pointsUsed = edPoints->value();
    if (numberOr0(edCard) > 0)
        in.cardCompany = cardCompany();
    in.giveChange = rbGiveChange->isChecked();

    PostingResult r;
    try {
        // Rates as they are now: the settings may have changed since start-up.
        PostingService service(Dm->db(), RateSettings::fromSetup(Dm->setup()));
        r = service.postSale(in);
    } catch (const DbError &e) {
        // A database error becomes a failed outcome, so all failures are reported by the same path
        // below.
        r.outcome = Outcome::failed(e);
    }
    if (!r.ok()) {
        ReportOutcome(this, r.outcome);
        return false;
    }
    m_posting = r;
    // The posted payment's number becomes the dialog's saved number.
    setSavedNum(r.payNum);
    if (!in.cardCompany.isEmpty()) {
        IniFile ini = TamvoIni(AppPaths::programDir());
        // The company is remembered only after the posting succeeded.
        CardCompanies::remember(ini, in.cardCompany);
    }
    if (chkReceipt->isChecked()) {
        // The transaction is posted whatever the printer does: the dialog
        // closes either way, so it can never be posted twice.
        const int sign = isReturn() ? -1 : 1;
        Outcome printed = receiptPrinter() ? receiptPrinter()(this, r, sign)
                                           : Outcome::refused(QStringLiteral("영수증 인쇄를 사용할 수 없습니다."));
        if (!printed.ok())
            Prompt::error(this, QStringLiteral("거래는 저장되었습니다. (거래번호 %1)\r\r영수증을 출력하지 못했습니다.\r%2")
                                    .arg(r.salesCode, printed.message));
    }
    return true;
}

void TFrmSalesInPut::done(int result)
{
    IniFile ini = TamvoIni(AppPaths::programDir());
    ini.writeBool(IniKeys::MiniPrn, IniKeys::Key0, chkReceipt->isChecked());
    // Both choices are read back by the constructor the next time the dialog opens.
    ini.writeInteger(IniKeys::Sales, IniKeys::Key0, focusSelector());
    try {
        // The scratch table is emptied on every close, OK and cancel alike; an error is reported
        // and the dialog still closes.
        emptyScratch();
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    EntryDialog::done(result);
}
