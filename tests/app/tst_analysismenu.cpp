// The customers of an analysis result reach the e-mail and message screens
// through the program's own wiring.
#include "analysis/AnalysisFixture.h"
#include "analysis/TFrmAnalyze.h"
#include "app/Screens.h"
#include "app/TFrmMain.h"
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TstAnalysisMenu : public QObject
{
    Q_OBJECT

private slots:
    void handOffOpensTheSendScreens()
    {
        QTemporaryDir settings;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        TestEnv env;
        fixture::fill(env);
        TFrmMain main;
        RegisterScreens(&main);
        TFrmAnalyze w;
        w.cbKind->setCurrentIndex(0);
        w.btnSearchClick();
        QStringList opened;
        QList<int> rows;
        const auto look = [&](QDialog *d) {
            opened << d->windowTitle();
            rows << env.dm()->DmQuery->rowCount();
            return int(QDialog::Rejected);
        };
        env.prompt()->onDialog(look).onDialog(look);
        w.miEmailClick();
        w.btnMessage->trigger();
        QCOMPARE(opened, (QStringList{QStringLiteral("이메일 발송"), QStringLiteral("크로샷 메세지  전송 프로그램")}));
        QVERIFY(rows.at(0) > 0);
        QCOMPARE(rows.at(1), rows.at(0));
    }
};

QTEST_MAIN(TstAnalysisMenu)
#include "tst_analysismenu.moc"
