#include "Screens.h"
#include "TFrmAbout.h"
#include "TFrmMain.h"
#include "accounts/TFrmAccount.h"
#include "analysis/TFrmAnalyze.h"
#include "analysis/TFrmPayAnalyze.h"
#include "calendar/TFrmBirthDayCalcu.h"
#include "calendar/TFrmScedule.h"
#include "customers/MoneyActions.h"
#include "customers/TFrmSales.h"
#include "devices/CardDevices.h"
#include "email/TFrmEmail.h"
#include "import/TFrmDataImport.h"
#include "maintenance/ExitBackup.h"
#include "maintenance/TFrmBackup.h"
#include "maintenance/TFrmDataRebuild.h"
#include "maintenance/TFrmDeleteLog.h"
#include "maintenance/TFrmRestore.h"
#include "maintenance/TFrmZipcode.h"
#include "maintenance/TFrmZipcodeDownload.h"
#include "maintenance/TFrmHelpDown.h"
#include "printing/InstallPrinting.h"
#include "sales/TFrmCompany.h"
#include "sales/TFrmDamdang.h"
#include "sales/TFrmSangInOut.h"
#include "sales/TFrmSangpum.h"
#include "sales/TFrmSaunpum.h"
#include "sms/TFrmXroshot.h"
#include "users/TFrmSetup.h"
#include "users/TFrmUser.h"
#include "widgets/Prompt.h"

void RegisterScreens(TFrmMain *main)
{
    InstallMoneyActions();
    InstallCardDevices();
    InstallPrinting();
    main->registerScreen(QStringLiteral("menuSales"), [](QWidget *p) { return new TFrmSales(p); });
    main->registerScreen(QStringLiteral("menuCompany"), [](QWidget *p) { return new TFrmCompany(p); });
    main->registerScreen(QStringLiteral("menuImport"), [](QWidget *p) { return new TFrmSangInOut(p); });
    main->registerScreen(QStringLiteral("menuSangpum"), [](QWidget *p) { return new TFrmSangpum(p); });
    main->registerScreen(QStringLiteral("menuSaunpum"), [](QWidget *p) { return new TFrmSaunpum(p); });
    main->registerScreen(QStringLiteral("menuAccount"), [](QWidget *p) { return new TFrmAccount(p); });
    main->registerScreen(QStringLiteral("menuSchecdule"), [](QWidget *p) { return new TFrmScedule(p); });
    main->registerScreen(QStringLiteral("menuDamdang"), [](QWidget *p) { return new TFrmDamdang(p); });
    main->registerScreen(QStringLiteral("menuZipcode"), [](QWidget *p) { return new TFrmZipcode(p); });
    main->registerScreen(QStringLiteral("menuUser"), [](QWidget *p) { return new TFrmUser(p); });
    main->registerScreen(QStringLiteral("menuSetup"), [](QWidget *p) { return new TFrmSetup(p); });
    main->registerScreen(QStringLiteral("menuBackup"), [](QWidget *p) { return new TFrmBackup(p); });
    main->registerScreen(QStringLiteral("menuDataRebuild"), [](QWidget *p) { return new TFrmDataRebuild(p); });
    main->registerScreen(QStringLiteral("menuEventDay"), [](QWidget *p) { return new TFrmBirthDayCalcu(p); });
    main->registerScreen(QStringLiteral("menuRestore"), [](QWidget *p) { return new TFrmRestore(p); });
    main->registerScreen(QStringLiteral("menuDeleteLog"), [](QWidget *p) { return new TFrmDeleteLog(p); });
    main->registerScreen(QStringLiteral("menuDataImport"), [](QWidget *p) { return new TFrmDataImport(p); });
    main->registerScreen(QStringLiteral("menuAbout"), [](QWidget *p) { return new TFrmAbout(p); });
    main->registerScreen(QStringLiteral("menuReport1"), [](QWidget *p) { return new TFrmAnalyze(p); });
    main->registerScreen(QStringLiteral("menuReport2"), [](QWidget *p) { return new TFrmPayAnalyze(p); });
    // The e-mail and message screens read their recipients from DmQuery,
    // which the analysis fills before it opens them.
    TFrmAnalyze::setSendAction(TFrmAnalyze::SendTo::Email, [](QWidget *p, QueryModel &) {
        TFrmEmail email(p);
        Prompt::execDialog(&email);
    });
    TFrmAnalyze::setSendAction(TFrmAnalyze::SendTo::Message, [](QWidget *p, QueryModel &) {
        TFrmXroshot f(p);
        Prompt::execDialog(&f);
    });
    main->registerScreen(QStringLiteral("menuUtilDown"), [](QWidget *p) { return new TFrmDownload(p); });
    main->registerScreen(QStringLiteral("menuZipcodeDown"), [](QWidget *p) { return new TFrmZipcodeDownload(p); });
    main->registerScreen(QStringLiteral("menuHolidayDown"), [](QWidget *p) { return new TFrmHolidayDown(p); });
    main->exitCheck = [](QWidget *p) { RunExitBackupCheck(p); };
}
