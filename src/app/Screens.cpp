#include "Screens.h"
#include "TFrmAbout.h"
#include "TFrmMain.h"
#include "users/TFrmSetup.h"
#include "users/TFrmUser.h"

void RegisterScreens(TFrmMain *main)
{
    main->registerScreen(QStringLiteral("menuAbout"), [](QWidget *p) { return new TFrmAbout(p); });
    main->registerScreen(QStringLiteral("menuUser"), [](QWidget *p) { return new TFrmUser(p); });
    main->registerScreen(QStringLiteral("menuSetup"), [](QWidget *p) { return new TFrmSetup(p); });
}
