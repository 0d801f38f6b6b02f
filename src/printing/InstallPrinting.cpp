#include "InstallPrinting.h"
#include "PrintJob.h"
#include "Receipt.h"
#include "TFrmBarPrint.h"
#include "TFrmPrnCustSales.h"
#include "customers/TFrmSales.h"
#include "common/AppPaths.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "data/DbError.h"
#include "data/Dm.h"
#include "sales/TFrmSalesInPut.h"
#include "sales/TFrmSangInoutInput.h"
#include "widgets/Prompt.h"

#include <QDateTime>

void InstallPrinting()
{
    TFrmSalesInPut::setReceiptPrinter([](QWidget *parent, const PostingResult &posting, int sign) -> Outcome {
        std::optional<Receipt> receipt;
        try {
            receipt = Receipt::load(Dm->db(), posting.salesCode, sign, AppPaths::programDir(),
                                    Clock::now());
        } catch (const DbError &e) {
            return Outcome::failed(e);
        }
        if (!receipt)
            return Outcome::refused(QStringLiteral("거래번호 %1의 거래를 찾을 수 없습니다.").arg(posting.salesCode));
        receipt->paper = Receipt::paperFromSetting(
            TamvoIni(AppPaths::programDir()).readString(IniKeys::MiniPrn, IniKeys::ReceiptPaper));
        return PrintPages(parent, *receipt, PrinterChoice::Default);
    });
    TFrmSangInoutInput::setLabelSheet([](QWidget *parent, const QList<SaleLine> &lines) {
        TFrmBarPrint d(lines, parent);
        Prompt::execDialog(&d);
    });
    TFrmSales::setActionHandler(TFrmSales::Action::Print, [](TFrmSales &screen) {
        if (!Dm || Dm->currentGono().isEmpty()) {
            Prompt::info(&screen, QStringLiteral("출력할 고객을 먼저 선택하세요."));
            return;
        }
        Statement statement;
        try {
            Dm->refreshCurrentCustomer();
            statement = Statement::of(Dm->currentCustomer(), *Dm->DbPay, Clock::now());
        } catch (const DbError &e) {
            Prompt::error(&screen, e.message());
            return;
        }
        TFrmPrnCustSales preview(statement, &screen);
        Prompt::execDialog(&preview);
    });
}
