#include "Startup.h"
#include "Screens.h"
#include "StartupData.h"
#include "TFrmMain.h"
#include "TFrmSplash.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "data/Alias.h"
#include "data/Dm.h"
#include "users/Session.h"
#include "users/TFrmLogIn.h"
#include "widgets/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>

int RunTamvo(QApplication &app)
{
    // One instance per computer: a second start ends at once, silently.
    QLockFile instance(QDir(QDir::tempPath()).filePath(QStringLiteral("Tamvo.lock")));
    instance.setStaleLockTime(0);
    if (!instance.tryLock(0))
        return 0;

    const QString programDir = AppPaths::programDir();
    auto *splash = new TFrmSplash(programDir);
    splash->show();
    app.processEvents();
    auto hideSplash = [&splash] {
        delete splash;
        splash = nullptr;
    };

    // The data folder stays locked until the data module has closed.
    StartupData data(programDir);
    data.setBeforePrompt(hideSplash);
    if (!data.prepare()) {
        hideSplash();
        return data.exitCode();
    }
    TamvoIni(programDir).writeString(IniKeys::VerInfo, IniKeys::Ver, QStringLiteral("1"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(QStringLiteral("Tamvo"));

    TDm dm(AliasSource(QStringLiteral("Tamvo")));
    Dm = &dm;
    if (!data.afterOpen(dm)) {
        hideSplash();
        return data.exitCode();
    }
    TFrmMain main;
    RegisterScreens(&main);
    hideSplash();

    bool initialPassword = false;
    {
        TFrmLogIn login;
        Prompt::execDialog(&login);
        initialPassword = login.usedInitialPassword();
    }
    if (!Session::LoggedIn)
        return 0; // no main window stays open, and no exit check
    main.show();
    main.FormActivate();
    if (initialPassword)
        OfferPasswordChange(&main);
    const int rc = app.exec();
    Dm = nullptr;
    return rc;
}
