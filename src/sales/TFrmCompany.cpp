/*
 * Lists the Company table in code order and opens TFrmCompanyInput to add or edit a supplier,
 * showing database errors in a message box.
 */
#include "TFrmCompany.h"
#include "SupplierRegister.h"
#include "TFrmCompanyInput.h"
#include "widgets/Prompt.h"

ListWindow::Shape TFrmCompany::makeShape()
{
    Shape s;
    s.table = QStringLiteral("Company");
    s.caption = QStringLiteral("입고처 등록");
    for (const char *f : {"Code", "Sangho", "SaNo", "Uptae", "Jongmok", "CeoName", "Post", "Juso1", "Juso2",
                          "Damdang", "Tel", "Fax", "Hp", "Bank", "OnlineNo", "OnlineName"})
        // The trade name keeps the spare width.
        s.columns << GridColumn{QString::fromLatin1(f), QString(), QString(), qstrcmp(f, "Sangho") == 0 ? -1 : 0};
    s.orderIndex = QStringLiteral("ICode");
    s.deleteQuestion = QStringLiteral("선택된 거래처의 모든 정보가 삭제됩니다.\r\r거래처를 삭제할까요?");
    s.sharedView = &TDm::DbCompany;
    s.size = QSize(900, 480);
    return s;
}

TFrmCompany::TFrmCompany(QWidget *parent)
    : ListWindow(makeShape(), parent)
{
}

void TFrmCompany::onAdd()
{
    QString code;
    try {
        // The code is worked out before the dialog opens; if that fails, the error is shown and no
        // dialog appears. SupplierRegister::save computes it again when the row is written.
        code = SupplierRegister(Dm->db()).nextCode();
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    // The new code goes last in code order, where the list stays.
    setOrder(QStringLiteral("ICode"));
    TFrmCompanyInput dialog(0, code, this);
    runEntry(&dialog);
}

void TFrmCompany::onEdit()
{
    try {
        // The dialog's constructor throws DbError when the row has been deleted meanwhile; the
        // list is then reloaded so the row disappears from it.
        TFrmCompanyInput dialog(currentNum(), QString(), this);
        runEntry(&dialog);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        reload();
    }
}
