// The real prompts: each belongs to the window that raised it, is modal and
// is shown above it, whatever widget (or none) the caller handed over.
#include "widgets/Prompt.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

class TstPrompt : public QObject
{
    Q_OBJECT

private slots:
    void init() { Prompt::setHandler(nullptr); }
    void promptBelongsToTheWindowThatRaisedIt_data();
    void promptBelongsToTheWindowThatRaisedIt();
};

void TstPrompt::promptBelongsToTheWindowThatRaisedIt_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("kind");
    QTest::newRow("field of the dialog, info") << "field" << "info";
    QTest::newRow("field of the dialog, question") << "field" << "confirm";
    QTest::newRow("no widget, error") << "none" << "error";
    QTest::newRow("no widget, question") << "none" << "confirm";
    QTest::newRow("a window not shown, info") << "hidden" << "info";
    QTest::newRow("a window not shown, input") << "hidden" << "input";
}

void TstPrompt::promptBelongsToTheWindowThatRaisedIt()
{
    QFETCH(QString, asked);
    QFETCH(QString, kind);
    // The screen that asks: a modal dialog with a field, like "출납".
    QDialog screen;
    screen.setWindowTitle(QStringLiteral("출납"));
    auto *field = new QLineEdit(&screen);
    (new QVBoxLayout(&screen))->addWidget(field);
    QWidget hidden; // e.g. a screen already closed, or a helper widget never shown

    QPointer<QWidget> seenParent;
    bool seenModal = false, seenVisible = false;
    QTimer::singleShot(0, &screen, [&] {
        QWidget *p = asked == QLatin1String("field") ? static_cast<QWidget *>(field)
                     : asked == QLatin1String("hidden") ? &hidden
                                                        : nullptr;
        // Inspect the box once it runs, then close it.
        QTimer::singleShot(0, &screen, [&] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box && box != &screen);
            seenParent = box->parentWidget();
            seenModal = box->isModal();
            seenVisible = box->isVisible();
            if (auto *d = qobject_cast<QDialog *>(box))
                d->reject();
        });
        if (kind == QLatin1String("info"))
            Prompt::info(p, QStringLiteral("계정코드를 선택하세요."));
        else if (kind == QLatin1String("error"))
            Prompt::error(p, QStringLiteral("저장하지 못했습니다."));
        else if (kind == QLatin1String("confirm"))
            Prompt::confirm(p, QStringLiteral("삭제 할까요?"));
        else
            Prompt::input(p, QStringLiteral("입력"), QStringLiteral("이름"));
        screen.accept();
    });
    screen.exec();
    QVERIFY(seenVisible);
    QVERIFY(seenModal);
    QCOMPARE(seenParent.data(), static_cast<QWidget *>(&screen));
}

QTEST_MAIN(TstPrompt)
#include "tst_prompt.moc"
