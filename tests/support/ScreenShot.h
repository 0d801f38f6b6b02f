#pragma once
// A picture of a window for a person to look over, only when
// TAMVO_SCREENS_DIR names a folder. Under a real X display (xcb) it is the
// whole screen as the user sees it, window manager and all ("import" from
// ImageMagick); offscreen it is the window's own rendering.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

inline void ScreenShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAMVO_SCREENS_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(name);
    w->show();
    w->raise();
    w->activateWindow();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("ScreenShot: %s was never shown", qPrintable(name));
    if (!QTest::qWaitFor([w] { return w->isActiveWindow(); }, 2000))
        qWarning("ScreenShot: %s never became active", qPrintable(name)); // taken anyway
    // Painted and handed to the X server before the picture is taken.
    w->repaint();
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file}) == 0)
            return;
    }
    w->grab().save(file);
}
