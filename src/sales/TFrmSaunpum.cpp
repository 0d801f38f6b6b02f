#include "TFrmSaunpum.h"
#include "GiftRegister.h"
#include "TFrmSaunpumInput.h"
#include "widgets/Prompt.h"

ListWindow::Shape TFrmSaunpum::makeShape()
{
    Shape s;
    s.table = QStringLiteral("Saunpum");
    s.caption = QStringLiteral("사은품 등록");
    s.columns = {{QStringLiteral("SaunCode")},
                 {QStringLiteral("SaunName"), QString(), QString(), -1},
                 {QStringLiteral("Point"), QString(), QStringLiteral(",0;-,0"), 14}};
    s.orderIndex = QStringLiteral("iSaunCode");
    s.deleteQuestion = QStringLiteral("선택된 사은품이 삭제됩니다.\r\r사은품을 삭제할까요?");
    s.sharedView = &TDm::DbSaunpum;
    s.size = QSize(520, 420);
    return s;
}

TFrmSaunpum::TFrmSaunpum(QWidget *parent)
    : ListWindow(makeShape(), parent)
{
}

void TFrmSaunpum::onAdd()
{
    QString code;
    try {
        code = GiftRegister(Dm->db()).nextCode();
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    TFrmSaunpumInput dialog(0, code, this);
    runEntry(&dialog);
}

void TFrmSaunpum::onEdit()
{
    try {
        TFrmSaunpumInput dialog(currentNum(), QString(), this);
        runEntry(&dialog);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        reload();
    }
}
