#include "app/Startup.h"
#include "common/AppPaths.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppPaths::setProgramDir(QCoreApplication::applicationDirPath());
    return RunTamvo(app);
}
