#include "TFrmGaejung.h"
#include "AccountCodes.h"
#include "TFrmGaejungInput.h"
#include "widgets/Prompt.h"

ListWindow::Shape TFrmGaejung::makeShape()
{
    Shape s;
    s.table = QStringLiteral("GaeJung");
    s.caption = QStringLiteral("계정");
    s.columns = {{QStringLiteral("GaejungCode")},
                 {QStringLiteral("GaejungName"), QString(), QString(), -1},
                 {QStringLiteral("Gubun"), QString(), QString(), 8}};
    s.orderIndex = QStringLiteral("iGaejungCode");
    s.commands = Commands(CmdAdd | CmdEdit | CmdDelete | CmdClose);
    s.keys = GridKeys(KeyInsert | KeyDelete | KeyEnter | KeyEsc);
    s.deleteQuestion = QStringLiteral("계정코드를 삭제하시겠습니까?");
    s.sharedView = &TDm::DbGaejung;
    s.size = QSize(480, 420);
    return s;
}

TFrmGaejung::TFrmGaejung(QWidget *parent)
    : ListWindow(makeShape(), parent)
{
    setObjectName(QStringLiteral("FrmGaejung"));
}

void TFrmGaejung::onAdd()
{
    QString code;
    try {
        code = AccountCodes(Dm->db()).nextCode();
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    TFrmGaejungInput dialog(0, code, this);
    runEntry(&dialog);
}

void TFrmGaejung::onEdit()
{
    try {
        TFrmGaejungInput dialog(currentNum(), QString(), this);
        runEntry(&dialog);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        reload();
    }
}

bool TFrmGaejung::mayDelete()
{
    const QString code = currentValue(QStringLiteral("GaejungCode")).toString();
    int used = 0;
    try {
        used = AccountCodes(Dm->db()).usage(code);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return false;
    }
    return used == 0 || Prompt::confirm(this, AccountCodes::inUseQuestion(code, used));
}
