#include "Startup.h"
#include "Screens.h"
#include "SingleInstance.h"
#include "StartupData.h"
#include "TFrmMain.h"
#include "TFrmSplash.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "common/IniKeys.h"
#include "data/Alias.h"
#include "data/Dm.h"
#include "sales/SalesScratch.h"
#include "users/Session.h"
#include "users/TFrmLogIn.h"
#include "widgets/Prompt.h"

#include <QApplication>
#include <QDir>

int RunTamvo(QApplication &app)
{
    const QString programDir = AppPaths::programDir();
    // One program per user and data folder: a second start brings the
    // running one to the front, or says why it cannot. Another user on the
    // same folder goes on to the folder's lock, which names who holds it.
    SingleInstance instance(SingleInstance::currentUser(), QDir(AliasPath(QStringLiteral("Tamvo"))).absolutePath());
    if (!instance.acquire()) {
        if (!instance.askRunningToShow())
            Prompt::info(nullptr, instance.busyText());
        return 0;
    }
    QWidget *front = nullptr; // the main window once it is there
    instance.setShowRequested([&front] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            w = front;
        if (!w)
            return;
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    });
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
    // Lines a run left in the scratch table when it ended inside a dialog
    // would turn up in the next sale. A server's table is shared with the
    // other counters' open dialogs, so only the embedded one is emptied.
    if (!dm.db().isServer()) {
        try {
            SalesScratch::clear(dm.db());
        } catch (const DbError &) {
            // A scratch table that cannot be emptied now is emptied when a dialog opens.
        }
    }
    TFrmMain main;
    front = &main;
    RegisterScreens(&main);
    hideSplash();

    {
        // An initial or master-set password is changed inside the login.
        TFrmLogIn login;
        Prompt::execDialog(&login);
    }
    if (!Session::LoggedIn)
        return 0; // no main window stays open, and no exit check
    main.show();
    main.FormActivate();
    const int rc = app.exec();
    Dm = nullptr;
    return rc;
}
