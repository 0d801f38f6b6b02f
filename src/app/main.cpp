#include "app/Startup.h"
#include "common/AppPaths.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppPaths::setUpFromExecutable(QCoreApplication::applicationDirPath());
    // Qt's own dialogs (file choice, colour) speak Korean too.
    QTranslator qtKorean;
    if (qtKorean.load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtKorean);
    return RunTamvo(app);
}
