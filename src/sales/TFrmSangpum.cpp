/*
 * Product catalogue list over the Sangpum table, built from the Shape that makeShape returns and
 * tied to the shared view TDm::DbSangpum. A right-click menu reorders the grid by code, barcode or
 * name. gridKey collects printable keys into m_scanBuffer and shows them as the window title;
 * Enter with a non-empty buffer runs scanLookup, which jumps to an existing product or opens
 * registration with the scanned code. Add, edit and scanned registration all run TFrmSangpumInput
 * through runEntry.
 */
#include "TFrmSangpum.h"
#include "ProductCatalog.h"
#include "TFrmDspSangpum.h"
#include "TFrmSangpumInput.h"
#include "widgets/Prompt.h"

#include <QKeyEvent>
#include <QMenu>

ListWindow::Shape TFrmSangpum::makeShape()
{
    Shape s;
    s.table = QStringLiteral("Sangpum");
    s.caption = QStringLiteral("상품 등록");
    s.columns = {{QStringLiteral("SangCode"), QStringLiteral("상품코드")},
                 {QStringLiteral("BarCode"), QStringLiteral("바코드")},
                 {QStringLiteral("SangName"), QStringLiteral("상품명"), QString(), -1},
                 {QStringLiteral("InPay"), QStringLiteral("입고단가"), QStringLiteral(",0;-,0")},
                 {QStringLiteral("Danga"), QStringLiteral("판매단가"), QStringLiteral(",0;-,0")},
                 {QStringLiteral("DcRate"), QStringLiteral("할인율"), QStringLiteral(",0.0")},
                 {QStringLiteral("Jaego"), QStringLiteral("재고"), QStringLiteral(",0;-,0")},
                 {QStringLiteral("SafeJaego"), QStringLiteral("안전재고"), QStringLiteral(",0;-,0")},
                 {QStringLiteral("Prnstatus"), QStringLiteral("출력")}};
    s.commands = CmdAdd | CmdEdit | CmdDelete | CmdSearch | CmdClose;
    s.deleteQuestion = QStringLiteral("선택된 상품이 삭제됩니다.\r\r상품을 삭제할까요?");
    s.sharedView = &TDm::DbSangpum;
    s.size = QSize(860, 520);
    return s;
}

TFrmSangpum::TFrmSangpum(QWidget *parent)
    : ListWindow(makeShape(), parent)
{
    m_sortMenu = new QMenu(this);
    m_sortMenu->addAction(QStringLiteral("상품 코드로 정렬"), this, &TFrmSangpum::sortByCode);
    m_sortMenu->addAction(QStringLiteral("바코드로 정렬"), this, &TFrmSangpum::sortByBarcode);
    m_sortMenu->addAction(QStringLiteral("상품명으로 정렬"), this, &TFrmSangpum::sortByName);
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_sortMenu->popup(grid()->viewport()->mapToGlobal(p)); });
}

void TFrmSangpum::sortByCode()
{
    setOrder(QStringLiteral("iSangCode"));
}

void TFrmSangpum::sortByBarcode()
{
    setOrder(QStringLiteral("iBarCode"));
}

void TFrmSangpum::sortByName()
{
    setOrder(QStringLiteral("iSangName"));
}

void TFrmSangpum::showEvent(QShowEvent *event)
{
    // Cleared on every show, so keys typed before the window was hidden cannot prefix the next
    // scan.
    m_scanBuffer.clear();
    ListWindow::showEvent(event);
}

void TFrmSangpum::onAdd()
{
    TFrmSangpumInput dialog(ProductEntry(Dm->db(), ProductEntry::Mode::Add), this);
    runEntry(&dialog);
}

void TFrmSangpum::onEdit()
{
    try {
        TFrmSangpumInput dialog(ProductEntry(Dm->db(), ProductEntry::Mode::Edit, currentNum()), this);
        runEntry(&dialog);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        // After the error the list is reloaded, so it shows the table as it is now.
        reload();
    }
}

void TFrmSangpum::onSearch()
{
    const std::optional<QString> name = Prompt::input(this, QStringLiteral("상품 찾기"), QStringLiteral("상품명을 입력하세요"));
    if (!name)
        return;
    TFrmDspSangpum result(*name, this);
    if (Prompt::execDialog(&result) != QDialog::Accepted)
        return;
    const QString code = result.chosenCode();
    // The order is set to code before locating by SangCode; a result with no code still leaves
    // that order in place.
    setOrder(QStringLiteral("iSangCode"));
    if (!code.isEmpty())
        locate(QStringLiteral("SangCode"), code);
}

void TFrmSangpum::scanLookup()
{
    // The grid is sorted by barcode on every path, and the buffer is emptied on every path,
    // including a database error.
    setOrder(QStringLiteral("iBarCode"));
    qint64 found = 0;
    try {
        found = ProductCatalog(Dm->db()).findBarcode(m_scanBuffer);
    } catch (const DbError &e) {
        m_scanBuffer.clear();
        Prompt::error(this, e.message());
        return;
    }
    // For a known barcode the grid moves to that row by Num and nothing is registered.
    if (found != 0) {
        m_scanBuffer.clear();
        locate(QStringLiteral("Num"), found);
        setWindowTitle(QStringLiteral("상품등록"));
        Prompt::info(this, QStringLiteral("이미 등록된 바코드 입니다."));
        return;
    }
    TFrmSangpumInput dialog(ProductEntry(Dm->db(), ProductEntry::Mode::RegisterScanned, 0, m_scanBuffer), this);
    runEntry(&dialog);
    m_scanBuffer.clear();
    setWindowTitle(QStringLiteral("상품등록"));
}

bool TFrmSangpum::gridKey(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With an empty buffer, Enter is handed back to the list for its own handling.
        if (m_scanBuffer.isEmpty())
            return false; // edit
        scanLookup();
        return true;
    }
    // Key combinations with Ctrl, Alt or Meta are left to the list.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    if (text.isEmpty() || event->key() == Qt::Key_Space)
        return false;
    // For example, a scanner typing 880123 then Enter fills the buffer one key at a time and the
    // title shows 880123; Enter then looks it up. A space or control character leaves the buffer
    // unchanged and passes the key on.
    for (QChar c : text)
        if (!c.isPrint() || c.isSpace())
            return false;
    m_scanBuffer += text;
    setWindowTitle(m_scanBuffer);
    return true;
}
