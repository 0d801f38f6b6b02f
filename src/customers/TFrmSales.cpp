#include "TFrmSales.h"
#include "CustomerListModel.h"
#include "CustomerService.h"
#include "ListGrid.h"
#include "data/RowEditor.h"
#include "TFrmDetailSales.h"
#include "TFrmGoFind.h"
#include "TFrmGoInput.h"
#include "TFrmMessage.h"
#include "TFrmYeyak.h"
#include "common/Clock.h"
#include "common/TextUtil.h"
#include "data/Dm.h"
#include "users/Session.h"
#include "widgets/Prompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
QMap<TFrmSales::Action, TFrmSales::ActionHandler> &handlers()
{
    static QMap<TFrmSales::Action, TFrmSales::ActionHandler> h;
    return h;
}

// Height kept above the tabs; the tabs take the rest of the window.
const int kTopHeight = 294;

const QStringList &payFields()
{
    static const QStringList f{QStringLiteral("Gjong"),    QStringLiteral("GDate"),     QStringLiteral("GWeek"),
                               QStringLiteral("GTime"),    QStringLiteral("InSumPay"),  QStringLiteral("SumPay"),
                               QStringLiteral("DcPay"),    QStringLiteral("CashPay"),   QStringLiteral("CreditPay"),
                               QStringLiteral("MiPay"),    QStringLiteral("UsePoint"),  QStringLiteral("BonusPoint"),
                               QStringLiteral("Bigo"),     QStringLiteral("CardSa")};
    return f;
}

const QStringList &yeyakFields()
{
    static const QStringList f{QStringLiteral("Gono"), QStringLiteral("GDate"), QStringLiteral("Damdang"),
                               QStringLiteral("YDate"), QStringLiteral("Bigo")};
    return f;
}

QLineEdit *summaryField(QWidget *parent, bool number)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    if (number)
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}
} // namespace

void TFrmSales::setActionHandler(Action action, ActionHandler handler)
{
    if (handler)
        handlers().insert(action, std::move(handler));
    else
        handlers().remove(action);
}

bool TFrmSales::hasActionHandler(Action action)
{
    return handlers().contains(action);
}

TFrmSales::TFrmSales(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSales"));
    setWindowTitle(QStringLiteral("상품 판매"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    QToolBar *toolbar = buildToolbar();
    buildLists();

    auto *top = new QHBoxLayout;
    top->addWidget(DBGrid, 3);
    top->addWidget(buildSummary(), 2);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 0, 4, 4);
    lay->setSpacing(4);
    lay->addWidget(toolbar);
    lay->addLayout(top, 1);
    lay->addWidget(PageControl1);

    for (QTableView *g : {DBGrid, DBGrid2, DBGrid3})
        g->installEventFilter(this);
    lbOutpay->installEventFilter(this);
    lbBonusJanPay->installEventFilter(this);

    connect(Dm, &TDm::currentCustomerChanged, this, &TFrmSales::onCurrentCustomerChanged);
    connect(this, &TFrmSales::readingComplete, this, &TFrmSales::completeReading);
    // Focus moved to anything of this screen but a list (the log pane, the
    // tabs, a button reached by Tab): no list is focused, so "삭제" and "수정"
    // act on nothing. Focus leaving for a dialog keeps the list.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now->window() == this && now != DBGrid && now != DBGrid2 && now != DBGrid3)
            m_lastList = nullptr;
    });
    connect(Dm, &TDm::tablesReopened, m_model, &CustomerListModel::refresh);

    updateHeadCount();
    payColumns();
    yeyakColumns();
    // Start on the customer already current, or on the first one.
    const QString current = Dm->currentGono();
    if (current.isEmpty() || !locateCustomer(current)) {
        if (hasCustomers())
            locateCustomer(m_model->gonoAt(0));
        else
            Dm->clearCurrentCustomer();
    }
    showSummary();
    m_lastList = DBGrid;
    resize(1024, 720);
}

QToolBar *TFrmSales::buildToolbar()
{
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ToolBar1"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(24, 24));
    lbCount = new QLabel(this);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    lbCount->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("인원 : 000,000")) + 24);
    lbCount->setContentsMargins(8, 0, 8, 0);
    toolbar->addWidget(lbCount);
    toolbar->addSeparator();
    btnInsert = toolButton("btnInsert", QStringLiteral("신규"), QStringLiteral("고객을 신규로 등록합니다.\n단축키 : INSERT"),
                           QStyle::SP_FileIcon);
    btnEdit = toolButton("btnEdit", QStringLiteral("수정"), QStringLiteral("선택한 고객 정보를 수정합니다."),
                         QStyle::SP_FileDialogDetailedView);
    btnDelete = toolButton("btnDelete", QStringLiteral("삭제"),
                           QStringLiteral("선택된 고객 또는 거래 자료를 삭제합니다.\n단축키 : DELETE "), QStyle::SP_TrashIcon);
    btnFind = toolButton("btnFind", QStringLiteral("찾기"), QStringLiteral("고객을 찾습니다.\n단축키 : SPACE BAR"),
                         QStyle::SP_FileDialogContentsView);
    btnSales = toolButton("btnSales", QStringLiteral("판매"), QStringLiteral("선택한 고객에게 상품을 판매합니다."),
                          QStyle::SP_DialogApplyButton);
    btnSaun = toolButton("btnSaun", QStringLiteral("사은"), QString(), QStyle::SP_DialogYesButton);
    btnInpay = toolButton("btnInpay", QStringLiteral("입금"), QString(), QStyle::SP_DialogSaveButton);
    btnCounsell = toolButton("btnCounsell", QStringLiteral("상담"), QString(), QStyle::SP_MessageBoxInformation);
    btnPrint = toolButton("btnPrint", QStringLiteral("출력"), QString(), QStyle::SP_FileDialogListView);
    btnRead = toolButton("btnRead", QStringLiteral("읽기"),
                         QStringLiteral("페트(PET)단말기에서 카드 입수를 거부시  사용합니다."), QStyle::SP_ArrowDown);
    btnInit = toolButton("btnInit", QStringLiteral("배출"), QStringLiteral("페트(PET) 단말기에서 카드를 배출합니다."),
                         QStyle::SP_ArrowUp);
    btnQuit = toolButton("btnQuit", QStringLiteral("닫기"), QStringLiteral("화면을 닫습니다.\n단축키:ESC"),
                         QStyle::SP_DialogCloseButton);
    for (QToolButton *b : {btnInsert, btnEdit, btnDelete, btnFind, btnSales, btnSaun, btnInpay, btnCounsell, btnPrint,
                           btnRead, btnInit, btnQuit})
        toolbar->addWidget(b);
    connect(btnInsert, &QToolButton::clicked, this, &TFrmSales::btnInsertClick);
    connect(btnEdit, &QToolButton::clicked, this, &TFrmSales::btnEditClick);
    connect(btnDelete, &QToolButton::clicked, this, &TFrmSales::btnDeleteClick);
    connect(btnFind, &QToolButton::clicked, this, &TFrmSales::btnFindClick);
    connect(btnSales, &QToolButton::clicked, this, &TFrmSales::btnSalesClick);
    connect(btnSaun, &QToolButton::clicked, this, &TFrmSales::btnSaunClick);
    connect(btnInpay, &QToolButton::clicked, this, &TFrmSales::btnInpayClick);
    connect(btnCounsell, &QToolButton::clicked, this, &TFrmSales::btnCounsellClick);
    connect(btnPrint, &QToolButton::clicked, this, &TFrmSales::btnPrintClick);
    connect(btnRead, &QToolButton::clicked, this, &TFrmSales::btnReadClick);
    connect(btnInit, &QToolButton::clicked, this, &TFrmSales::btnInitClick);
    connect(btnQuit, &QToolButton::clicked, this, &TFrmSales::btnQuitClick);
    // Dialogs that arrive with other parts enable their buttons.
    btnSales->setEnabled(hasActionHandler(Action::Sale));
    btnSaun->setEnabled(hasActionHandler(Action::Saun));
    btnInpay->setEnabled(hasActionHandler(Action::Inpay));
    btnPrint->setEnabled(hasActionHandler(Action::Print));
    btnDelete->setEnabled(hasActionHandler(Action::Delete));
    btnRead->setEnabled(false);
    btnInit->setEnabled(false);
    return toolbar;
}

void TFrmSales::buildLists()
{
    // Customer list.
    m_model = new CustomerListModel(Dm->db(), this);
    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(m_model);
    SetupListGrid(DBGrid);
    {
        const int cw = DBGrid->fontMetrics().averageCharWidth();
        const int widths[] = {10, 12, 6, 11, 11, 5, 5, 20};
        for (int i = 0; i < 8; ++i)
            DBGrid->setColumnWidth(i, widths[i] * cw + 14);
    }
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { onListRowChanged(cur.isValid() ? cur.row() : -1); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &TFrmSales::updateHeadCount);

    // Transactions, with the device log beside them.
    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setModel(Dm->DbPay);
    SetupListGrid(DBGrid2);
    connect(Dm->DbPay, &QAbstractItemModel::modelReset, this, &TFrmSales::payColumns);
    connect(DBGrid2, &QTableView::doubleClicked, this, &TFrmSales::showSaleDetail);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setFixedWidth(320);
    Memo->setVisible(false);

    // Consultations; rows grow with their text.
    DBGrid3 = new QTableView(this);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setModel(Dm->DbYeyak);
    SetupListGrid(DBGrid3);
    DBGrid3->setWordWrap(true);
    connect(Dm->DbYeyak, &QAbstractItemModel::modelReset, this, &TFrmSales::yeyakColumns);
    // Consultation rows keep fitting their text as the text column's width changes.
    connect(DBGrid3->horizontalHeader(), &QHeaderView::sectionResized, DBGrid3, &QTableView::resizeRowsToContents);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *salesPage = new QWidget;
    auto *salesLay = new QHBoxLayout(salesPage);
    salesLay->setContentsMargins(2, 2, 2, 2);
    salesLay->addWidget(DBGrid2, 1);
    salesLay->addWidget(Memo);
    PageControl1->addTab(salesPage, QStringLiteral("판매내역"));
    auto *yeyakPage = new QWidget;
    auto *yeyakLay = new QHBoxLayout(yeyakPage);
    yeyakLay->setContentsMargins(2, 2, 2, 2);
    yeyakLay->addWidget(DBGrid3);
    PageControl1->addTab(yeyakPage, QStringLiteral("상담내역"));
}

TFrmSales::~TFrmSales() = default;

QToolButton *TFrmSales::toolButton(const char *name, const QString &caption, const QString &hint, int icon)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(52);
    return b;
}

QWidget *TFrmSales::buildSummary()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto *g = new QGridLayout(panel);
    g->setContentsMargins(4, 4, 4, 4);
    g->setVerticalSpacing(4);
    lbOutpay = new QLabel(QStringLiteral("매출금액"), panel);
    lbBonusJanPay = new QLabel(QStringLiteral("적립금액"), panel);
    edOutpay = summaryField(panel, true);
    edBonusJanPay = summaryField(panel, true);
    edIncount = summaryField(panel, true);
    edMiPay = summaryField(panel, true);
    edFirstDate = summaryField(panel, false);
    edLastDate = summaryField(panel, false);
    edTel1 = summaryField(panel, false);
    edHandPhone = summaryField(panel, false);
    const QList<QPair<QLabel *, QLineEdit *>> fields{
        {lbOutpay, edOutpay},
        {lbBonusJanPay, edBonusJanPay},
        {new QLabel(QStringLiteral("방문횟수"), panel), edIncount},
        {new QLabel(QStringLiteral("미수금액"), panel), edMiPay},
        {new QLabel(QStringLiteral("최초등록"), panel), edFirstDate},
        {new QLabel(QStringLiteral("최종방문"), panel), edLastDate},
        {new QLabel(QStringLiteral("자택전화"), panel), edTel1},
        {new QLabel(QStringLiteral("이동전화"), panel), edHandPhone},
    };
    for (int i = 0; i < fields.size(); ++i) {
        const int r = i / 2;
        const int c = (i % 2) * 2;
        fields[i].first->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(fields[i].first, r, c);
        g->addWidget(fields[i].second, r, c + 1);
    }
    DBMemo1 = new QPlainTextEdit(panel);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    DBMemo1->setFocusPolicy(Qt::NoFocus);
    g->addWidget(DBMemo1, 4, 0, 1, 4);
    g->setRowStretch(4, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return panel;
}

bool TFrmSales::hasCustomers() const
{
    return m_model->rowCount() > 0;
}

QString TFrmSales::headCountText() const
{
    return lbCount->text();
}

void TFrmSales::updateHeadCount()
{
    lbCount->setText(QStringLiteral("인원 : ") + FormatNumber(m_model->rowCount(), QStringLiteral(",0")));
}

void TFrmSales::payColumns()
{
    ShowOnlyFields(DBGrid2, Dm->DbPay, payFields());
    // Widths in characters, in the order of payFields().
    const int widths[] = {5, 11, 4, 6, 10, 10, 9, 10, 10, 10, 9, 8, 20, 8};
    const int cw = DBGrid2->fontMetrics().averageCharWidth();
    const QSqlRecord rec = Dm->DbPay->record();
    for (int i = 0; i < payFields().size(); ++i) {
        const int c = rec.indexOf(payFields().at(i));
        if (c >= 0)
            DBGrid2->setColumnWidth(c, widths[i] * cw + 14);
    }
}

void TFrmSales::yeyakColumns()
{
    ShowOnlyFields(DBGrid3, Dm->DbYeyak, yeyakFields());
    const int cw = DBGrid3->fontMetrics().averageCharWidth();
    const QSqlRecord rec = Dm->DbYeyak->record();
    const int widths[] = {10, 11, 10, 11};
    for (int i = 0; i < 4; ++i) {
        const int c = rec.indexOf(yeyakFields().at(i));
        if (c >= 0)
            DBGrid3->setColumnWidth(c, widths[i] * cw + 14);
    }
    DBGrid3->resizeRowsToContents();
}

// ---- current customer ---------------------------------------------------

bool TFrmSales::locateCustomer(const QString &gono)
{
    bool found = false;
    try {
        found = Dm->setCurrentGono(gono);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return false;
    }
    return found;
}

void TFrmSales::onListRowChanged(int row)
{
    if (m_syncing || row < 0)
        return;
    const QString gono = m_model->gonoAt(row);
    m_syncing = true;
    try {
        Dm->setCurrentGono(gono);
    } catch (const DbError &e) {
        m_syncing = false;
        Prompt::error(this, e.message());
        return;
    }
    m_syncing = false;
}

void TFrmSales::onCurrentCustomerChanged(const QString &gono)
{
    showSummary();
    if (m_syncing)
        return; // the list itself moved there
    const QModelIndex cur = DBGrid->currentIndex();
    if (!gono.isEmpty() && cur.isValid() && m_model->gonoAt(cur.row()).compare(gono, Qt::CaseInsensitive) == 0)
        return;
    int row = gono.isEmpty() ? -1 : m_model->rowOf(gono);
    if (row >= 0 && m_model->gonoAt(row).compare(gono, Qt::CaseInsensitive) != 0) {
        // Customers were added or removed elsewhere since the list was read.
        m_model->refresh();
        row = m_model->rowOf(gono);
    }
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex idx = m_model->index(row, 0);
        DBGrid->setCurrentIndex(idx);
        DBGrid->scrollTo(idx, QAbstractItemView::EnsureVisible);
    } else {
        DBGrid->setCurrentIndex(QModelIndex());
    }
    m_syncing = false;
}

void TFrmSales::showSummary()
{
    const QSqlRecord c = Dm->currentCustomer();
    auto money = [&c](const char *f) {
        const QVariant v = c.value(QString::fromLatin1(f));
        return v.isNull() ? QString() : FormatMoney(v.toDouble());
    };
    auto text = [&c](const char *f) { return c.value(QString::fromLatin1(f)).toString(); };
    edOutpay->setText(money("Outpay"));
    edBonusJanPay->setText(money("BonusJanPay"));
    edIncount->setText(money("Incount"));
    edMiPay->setText(money("MiPay"));
    edFirstDate->setText(text("FirstDate"));
    edLastDate->setText(text("LastDate"));
    edTel1->setText(text("Tel1"));
    edHandPhone->setText(text("HandPhone"));
    DBMemo1->setPlainText(text("Memo"));
}

// ---- activation and layout ------------------------------------------------

void TFrmSales::FormActivate()
{
    ++m_activations;
    if (!(windowState() & Qt::WindowMaximized))
        setWindowState(windowState() | Qt::WindowMaximized);
    btnDelete->setEnabled(hasActionHandler(Action::Delete) && Session::CurrentLevel != kLevelRestricted);
    if (auto h = handlers().value(Action::DeviceSetup))
        h(*this);
    // The list always reads in customer-number order.
    DBGrid->setFocus();
    m_lastList = DBGrid;
}

bool TFrmSales::event(QEvent *e)
{
    const bool r = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return r;
}

void TFrmSales::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    PageControl1->setFixedHeight(qMax(120, height() - kTopHeight));
}

void TFrmSales::done(int r)
{
    if (auto h = handlers().value(Action::DeviceClose))
        h(*this);
    QDialog::done(r);
}

void TFrmSales::afterDialog()
{
    FormActivate();
}

// ---- keys -------------------------------------------------------------------

bool TFrmSales::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        if (o == lbOutpay)
            Memo->setVisible(true);
        else if (o == lbBonusJanPay)
            Memo->setVisible(false);
    }
    auto *grid = qobject_cast<QTableView *>(o);
    if (grid && (grid == DBGrid || grid == DBGrid2 || grid == DBGrid3)) {
        if (e->type() == QEvent::FocusIn)
            m_lastList = grid;
        if (e->type() == QEvent::KeyPress)
            return gridKey(grid, static_cast<QKeyEvent *>(e));
    }
    return QDialog::eventFilter(o, e);
}

bool TFrmSales::gridKey(QTableView *grid, QKeyEvent *k)
{
    m_lastList = grid;
    switch (k->key()) {
    case Qt::Key_Escape:
        btnQuitClick();
        return true;
    case Qt::Key_Space:
        btnFindClick();
        return true;
    case Qt::Key_Insert:
        btnInsertClick();
        return true;
    case Qt::Key_Delete:
        if (btnDelete->isEnabled())
            btnDeleteClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (grid == DBGrid2) {
            if (m_readerBuffer.isEmpty())
                showSaleDetail();
        } else if (m_readerBuffer.isEmpty()) {
            saleAction();
        } else {
            const QString reading = m_readerBuffer;
            m_readerBuffer.clear();
            emit readingComplete(reading);
        }
        return true;
    default:
        break;
    }
    const QString text = k->text();
    if (!text.isEmpty() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && text.at(0).isPrint()) {
        // A keyboard reader's characters, however slowly they come, wait
        // for the Enter that completes the reading.
        if (grid != DBGrid2)
            m_readerBuffer += text;
        return true;
    }
    return false;
}

// ---- toolbar ----------------------------------------------------------------

void TFrmSales::btnInsertClick()
{
    m_newCustomerName.clear();
    const auto name = Prompt::input(this, QStringLiteral("신규고객등록"), QStringLiteral("성명을 입력하세요"));
    if (!name) {
        afterDialog();
        return;
    }
    m_newCustomerName = *name;
    bool exists = false;
    try {
        exists = CustomerService::nameExists(Dm->db(), m_newCustomerName);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    if (exists && !Prompt::confirm(this, QStringLiteral("같은 이름이 이미 있습니다.\r\r 등록하시겠습니까?"))) {
        afterDialog();
        return;
    }
    QString gono;
    try {
        const int readEnd = CustomerService::readEnd(Dm->setupValue(QStringLiteral("ReadEnd")));
        gono = CustomerService::nextNumber(Dm->db(), readEnd);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        afterDialog();
        return;
    }
    createCustomer(gono, m_newCustomerName, true);
}

void TFrmSales::createCustomerFromCard(const QString &cardNo)
{
    createCustomer(cardNo, QString(), false);
}

void TFrmSales::createCustomer(const QString &gono, const QString &name, bool numberHandedOut)
{
    RowEditor rec;
    try {
        rec = RowEditor::forInsert(QStringLiteral("Gomast"),
                                      CustomerService::newCustomerValues(gono, name, Clock::today()));
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    runCustomerEntry(rec, numberHandedOut);
}

void TFrmSales::runCustomerEntry(RowEditor &rec, bool numberHandedOut)
{
    TFrmGoInput dlg(rec, this);
    dlg.setNumberHandedOut(numberHandedOut);
    if (Prompt::execDialog(&dlg) == QDialog::Accepted) {
        RowEditor posted = rec;
        posted.setValue(QStringLiteral("BirthDay"), dlg.birthdayText());
        posted.setValue(QStringLiteral("MarryDay"), dlg.anniversaryText());
        try {
            CustomerService::post(Dm->db(), posted, dlg.numberHandedOut(),
                                  CustomerService::readEnd(Dm->setupValue(QStringLiteral("ReadEnd"))));
            rec = posted;
        } catch (const DbError &e) {
            Prompt::error(this, e.message());
        }
    }
    // A stored customer renumbered inside the dialog keeps its new number
    // even when the dialog was cancelled, so re-read whenever the row exists.
    if (rec.key() != 0) {
        m_model->refresh();
        const QString gono = rec.text(QStringLiteral("Gono"));
        Dm->clearCurrentCustomer();
        locateCustomer(gono);
    }
    afterDialog();
}

void TFrmSales::btnEditClick()
{
    if (m_lastList == DBGrid && hasCustomers()) {
        const QSqlRecord cur = Dm->currentCustomer();
        if (cur.isEmpty())
            return;
        RowEditor rec;
        try {
            rec = RowEditor::load(Dm->db(), QStringLiteral("Gomast"), cur.value(QStringLiteral("Num")).toLongLong());
        } catch (const DbError &e) {
            Prompt::error(this, e.message());
            return;
        }
        if (rec.isValid())
            runCustomerEntry(rec);
        return;
    }
    if (m_lastList == DBGrid3 && Dm->DbYeyak->rowCount() > 0) {
        const QModelIndex cur = DBGrid3->currentIndex();
        const int row = cur.isValid() ? cur.row() : 0;
        RowEditor rec;
        try {
            rec = RowEditor::load(Dm->db(), QStringLiteral("Yeyak"), Dm->DbYeyak->value(row, QStringLiteral("Num")).toLongLong());
        } catch (const DbError &e) {
            Prompt::error(this, e.message());
            return;
        }
        if (!rec.isValid())
            return;
        TFrmYeyak dlg(rec, Dm->currentCustomer().value(QStringLiteral("gName")).toString(), this);
        if (Prompt::execDialog(&dlg) == QDialog::Accepted) {
            Dm->refreshCurrentCustomer();
            DBGrid3->setCurrentIndex(Dm->DbYeyak->index(row, Dm->DbYeyak->columnOf(QStringLiteral("Gono"))));
        }
        afterDialog();
    }
}

void TFrmSales::btnCounsellClick()
{
    if (!hasCustomers() || Dm->currentGono().isEmpty())
        return;
    const QString today = DateText(Clock::today());
    RowEditor rec = RowEditor::forInsert(QStringLiteral("Yeyak"), {{QStringLiteral("Gono"), Dm->currentGono()},
                                                                         {QStringLiteral("GDate"), today},
                                                                         {QStringLiteral("YDate"), today}});
    TFrmYeyak dlg(rec, Dm->currentCustomer().value(QStringLiteral("gName")).toString(), this);
    if (Prompt::execDialog(&dlg) == QDialog::Accepted) {
        Dm->refreshCurrentCustomer();
        const int last = Dm->DbYeyak->rowCount() - 1;
        if (last >= 0)
            DBGrid3->setCurrentIndex(Dm->DbYeyak->index(last, Dm->DbYeyak->columnOf(QStringLiteral("Gono"))));
    }
    afterDialog();
}

void TFrmSales::btnFindClick()
{
    TFrmGoFind dlg(this);
    Prompt::execDialog(&dlg);
    afterDialog();
}

void TFrmSales::showSaleDetail()
{
    if (Dm->DbPay->rowCount() == 0)
        return;
    const QModelIndex cur = DBGrid2->currentIndex();
    const int row = cur.isValid() ? cur.row() : 0;
    const QString code = Dm->DbPay->value(row, QStringLiteral("SalesCode")).toString();
    if (TFrmDetailSales::ShowFor(this, code))
        afterDialog();
}

void TFrmSales::runAction(Action a)
{
    if (auto h = handlers().value(a))
        h(*this);
}

void TFrmSales::saleAction()
{
    if (!hasCustomers() || !hasActionHandler(Action::Sale))
        return;
    if (TFrmMessage::ShowFor(this, Dm->currentCustomer()))
        afterDialog();
    moneyAction(Action::Sale);
}

void TFrmSales::moneyAction(Action a)
{
    if (!hasCustomers() || Dm->currentGono().isEmpty() || !hasActionHandler(a))
        return;
    runAction(a);
    // The write-back prints the new balance on the card, so the customer
    // (and the transaction list) is read again before it runs.
    try {
        Dm->refreshCurrentCustomer();
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    runAction(Action::CardWriteBack);
    afterDialog();
}

void TFrmSales::btnSalesClick()
{
    saleAction();
}

void TFrmSales::btnSaunClick()
{
    moneyAction(Action::Saun);
}

void TFrmSales::btnInpayClick()
{
    moneyAction(Action::Inpay);
}

void TFrmSales::btnPrintClick()
{
    if (!hasActionHandler(Action::Print))
        return;
    runAction(Action::Print);
    afterDialog();
}

void TFrmSales::btnDeleteClick()
{
    if (!btnDelete->isEnabled() || !hasActionHandler(Action::Delete))
        return;
    const QModelIndex cur = DBGrid->currentIndex();
    const int row = cur.isValid() ? cur.row() : 0;
    runAction(Action::Delete);
    m_model->refresh();
    try {
        const QString gono = Dm->currentGono();
        if (gono.isEmpty() || !Dm->setCurrentGono(gono)) {
            // The customer is gone: the one after takes its row, or the one
            // before when it was the last.
            const int n = m_model->rowCount();
            if (n == 0 || !Dm->setCurrentGono(m_model->gonoAt(qMin(row, n - 1))))
                Dm->clearCurrentCustomer();
        }
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    afterDialog();
}

QString TFrmSales::cardNumber(const QString &reading, const QVariant &readStart, const QVariant &readEnd)
{
    bool ok = false;
    const double start = readStart.toDouble(&ok);
    const int from = (ok && !readStart.isNull()) ? int(std::lround(start)) : 1;
    const int count = CustomerService::readEnd(readEnd);
    if (count < 1)
        return QString();
    return reading.mid(qMax(from, 1) - 1, count);
}

void TFrmSales::completeReading(const QString &reading)
{
    // Each swipe is read on its own, whatever comes of this one.
    m_readerBuffer.clear();
    QString cardNo;
    try {
        const QSqlRecord setup = Dm->setup();
        cardNo = cardNumber(reading, setup.value(QStringLiteral("ReadStart")), setup.value(QStringLiteral("ReadEnd")));
        if (cardNo.isEmpty()) {
            Prompt::info(this, QStringLiteral("카드에서 고객번호를 읽지 못했습니다.\r\r읽은 자료 : %1\r\r"
                                              "기초 설정의 유효자리(시작 위치와 자리수)를 확인하세요.")
                                   .arg(reading));
            afterDialog();
            return;
        }
        if (Dm->setCurrentGono(cardNo)) {
            saleAction();
            return;
        }
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    // The number read is shown first, so a misread card is seen at once.
    if (Prompt::confirm(this, QStringLiteral("카드번호 : ") + cardNo +
                                  QStringLiteral("\r\r등록되어 있지  않은 고객입니다.\r\r신규로 등록할 까요?.."))) {
        createCustomerFromCard(cardNo);
        return;
    }
    afterDialog();
}

void TFrmSales::btnReadClick()
{
    runAction(Action::Read);
}

void TFrmSales::btnInitClick()
{
    runAction(Action::Init);
}

void TFrmSales::btnQuitClick()
{
    reject();
}
