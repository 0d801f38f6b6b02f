// The schedule: month layout and day moves, one month's memos in one query,
// and the window with its memo dialog driven through the scripted prompt.
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "calendar/MonthLayout.h"
#include "calendar/TFrmMemo.h"
#include "calendar/TFrmScedule.h"
#include "common/Clock.h"
#include "data/ScheduleQueries.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

class TestScedule : public QObject
{
    Q_OBJECT
    QTemporaryDir m_settingsDir;

    static QString storedMemo(TestEnv &env, const QDate &day)
    {
        const QList<QSqlRecord> r =
            env.db().records("SELECT \"Memo\" FROM \"Scedule\" WHERE \"SDate\" = ?", {day.toString("yyyyMMdd")});
        return r.isEmpty() ? QStringLiteral("<none>") : r.first().value(0).toString();
    }
    static QString shotDir()
    {
        const QString d = QDir::temp().filePath("tamvo-shots");
        QDir().mkpath(d);
        return d;
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }
    void cleanup() { Clock::clearFixed(); }

    // Day 1's column, days, week rows, and the cell of the last day.
    void layout_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("lastColumn");
        QTest::newRow("2004-01 Thursday, 31") << 2004 << 1 << 4 << 5 << 4 << 6;
        QTest::newRow("2004-03 Monday, 31") << 2004 << 3 << 1 << 5 << 4 << 3;
        QTest::newRow("2024-02 Thursday, 29") << 2024 << 2 << 4 << 5 << 4 << 4;
        QTest::newRow("2015-02 Sunday, 28") << 2015 << 2 << 0 << 5 << 3 << 6;
        QTest::newRow("2024-06 Saturday, 30") << 2024 << 6 << 6 << 6 << 5 << 0;
        QTest::newRow("2025-08 Friday, 31") << 2025 << 8 << 5 << 6 << 5 << 0;
        QTest::newRow("2021-04 Thursday, 30") << 2021 << 4 << 4 << 5 << 4 << 5;
    }
    void layout()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, firstColumn);
        QFETCH(int, rows);
        QFETCH(int, lastRow);
        QFETCH(int, lastColumn);
        const MonthLayout l(year, month);
        QCOMPARE(l.firstColumn(), firstColumn);
        QCOMPARE(l.weekRows(), rows);
        QCOMPARE(l.dayAt(0, firstColumn), 1);
        if (firstColumn > 0)
            QCOMPARE(l.dayAt(0, firstColumn - 1), 0);
        QCOMPARE(l.dayAt(lastRow, lastColumn), l.days());
        if (lastColumn < 6)
            QCOMPARE(l.dayAt(lastRow, lastColumn + 1), 0);
        QCOMPARE(l.rowOf(l.days()), lastRow);
        QCOMPARE(l.columnOf(l.days()), lastColumn);
    }

    void steps_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("move");
        QTest::addColumn<QDate>("to");
        QTest::newRow("left from the 1st") << QDate(2024, 3, 1) << int(MonthLayout::Left) << QDate(2024, 2, 29);
        QTest::newRow("right from the last") << QDate(2023, 12, 31) << int(MonthLayout::Right) << QDate(2024, 1, 1);
        QTest::newRow("up in the first week") << QDate(2024, 3, 7) << int(MonthLayout::Up) << QDate(2024, 2, 29);
        QTest::newRow("up later") << QDate(2024, 3, 8) << int(MonthLayout::Up) << QDate(2024, 3, 1);
        QTest::newRow("down, 6 days left") << QDate(2024, 3, 25) << int(MonthLayout::Down) << QDate(2024, 4, 1);
        QTest::newRow("down, 7 days left") << QDate(2024, 3, 24) << int(MonthLayout::Down) << QDate(2024, 3, 31);
        QTest::newRow("prev month cuts the day") << QDate(2024, 3, 31) << int(MonthLayout::PrevMonth) << QDate(2024, 2, 29);
        QTest::newRow("next month over the year") << QDate(2024, 12, 15) << int(MonthLayout::NextMonth) << QDate(2025, 1, 15);
    }
    void steps()
    {
        QFETCH(QDate, from);
        QFETCH(int, move);
        QFETCH(QDate, to);
        QCOMPARE(MonthLayout::step(from, MonthLayout::Move(move)), to);
    }

    // Only the month's own days, lines split, an empty memo kept as no lines.
    void monthMemos()
    {
        TestEnv env;
        TDm *dm = env.dm();
        dm->WriteDayMemo({"월초", "둘째 줄"}, QDate(2024, 2, 1));
        dm->WriteDayMemo({"윤일"}, QDate(2024, 2, 29));
        dm->WriteDayMemo({}, QDate(2024, 2, 10));
        dm->WriteDayMemo({"1월 말"}, QDate(2024, 1, 31));
        dm->WriteDayMemo({"3월 초"}, QDate(2024, 3, 1));
        dm->WriteDayMemo({"다른 해"}, QDate(2023, 2, 1));
        const QHash<int, QStringList> m = ScheduleQueries(env.db()).monthMemos(2024, 2);
        QCOMPARE(m.size(), 3);
        QCOMPARE(m.value(1), QStringList({"월초", "둘째 줄"}));
        QCOMPARE(m.value(29), QStringList({"윤일"}));
        QVERIFY(m.contains(10));
        QVERIFY(m.value(10).isEmpty());
        QCOMPARE(ScheduleQueries(env.db()).monthMemos(2024, 3).value(1), QStringList({"3월 초"}));
    }

    void addEditDeleteAndPage()
    {
        TestEnv env;
        ScriptedPrompt *prompt = env.prompt();
        Clock::setFixed(QDateTime(QDate(2024, 2, 9), QTime(10, 0)));
        const QDate day(2024, 2, 9);
        TFrmScedule w(nullptr, env.dm());
        w.resize(1000, 700);
        w.show();
        QCOMPARE(w.Calendar1->date(), day);
        QCOMPARE(w.lblYear->text(), QStringLiteral("2024 "));
        QCOMPARE(w.lblMonth->text(), QStringLiteral("2"));

        // Add through the button: lines stored with CR LF and shown in the grid.
        QString loaded = "<not shown>";
        prompt->onDialog([&](QDialog *d) {
            auto *m = qobject_cast<TFrmMemo *>(d);
            loaded = m->Memo1->toPlainText();
            m->Memo1->setPlainText("거래처 방문\n재고 확인");
            m->btnOk->click();
            return 0;
        });
        w.btnMemo->click();
        QCOMPARE(loaded, QString());
        QCOMPARE(storedMemo(env, day), QStringLiteral("거래처 방문\r\n재고 확인"));
        QCOMPARE(w.Calendar1->memos().value(9), QStringList({"거래처 방문", "재고 확인"}));

        // Edit with Enter on the grid; the dialog opens with the stored lines.
        prompt->onDialog([&](QDialog *d) {
            auto *m = qobject_cast<TFrmMemo *>(d);
            loaded = m->Memo1->toPlainText();
            m->Memo1->setPlainText("재고 확인");
            m->btnOk->click();
            return 0;
        });
        QTest::keyClick(w.Calendar1, Qt::Key_Return);
        QCOMPARE(loaded, QStringLiteral("거래처 방문\n재고 확인"));
        QCOMPARE(storedMemo(env, day), QStringLiteral("재고 확인"));

        // Cancel, and Alt+Enter in the text, change nothing.
        prompt->onDialog([](QDialog *d) {
            auto *m = qobject_cast<TFrmMemo *>(d);
            m->Memo1->setPlainText("버려질 내용");
            m->btnCancel->click();
            return 0;
        });
        w.editMemo();
        prompt->onDialog([](QDialog *d) {
            auto *m = qobject_cast<TFrmMemo *>(d);
            m->Memo1->setPlainText("버려질 내용");
            QTest::keyClick(m->Memo1, Qt::Key_Return, Qt::AltModifier);
            return int(QDialog::Accepted); // ignored: the dialog closed itself
        });
        w.editMemo();
        QCOMPARE(storedMemo(env, day), QStringLiteral("재고 확인"));

        // Delete: No keeps it, Yes removes it from the table and the grid.
        prompt->no();
        w.btnDelete->click();
        QCOMPARE(prompt->lastText(), QStringLiteral("메모를 삭제 할까요?"));
        QCOMPARE(prompt->shown.last().title, QStringLiteral("^..^"));
        QCOMPARE(storedMemo(env, day), QStringLiteral("재고 확인"));
        prompt->yes();
        w.btnDelete->click();
        QCOMPARE(storedMemo(env, day), QStringLiteral("<none>"));
        QVERIFY(!w.Calendar1->memos().contains(9));
        // Deleting where there is no memo asks, and changes nothing.
        prompt->yes();
        w.btnDelete->click();
        QCOMPARE(prompt->lastText(), QStringLiteral("메모를 삭제 할까요?"));

        // Paging: the next month brings its own memos and title.
        env.dm()->WriteDayMemo({"3월 9일"}, QDate(2024, 3, 9));
        w.btnNext->click();
        QCOMPARE(w.Calendar1->date(), QDate(2024, 3, 9));
        QCOMPARE(w.lblMonth->text(), QStringLiteral("3"));
        QCOMPARE(w.Calendar1->memos().value(9), QStringList({"3월 9일"}));
        w.Calendar1->setDate(QDate(2024, 3, 1));
        QTest::keyClick(w.Calendar1, Qt::Key_Left);
        QCOMPARE(w.Calendar1->date(), QDate(2024, 2, 29));
        QCOMPARE(w.lblMonth->text(), QStringLiteral("2"));
        QVERIFY(w.Calendar1->memos().isEmpty());
        QWheelEvent ctrlDown(QPointF(50, 50), w.Calendar1->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                             Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w.Calendar1, &ctrlDown);
        QCOMPARE(w.Calendar1->date(), QDate(2024, 3, 29));
        w.btnPrev->click();
        w.btnPrev->click();
        QCOMPARE(w.Calendar1->date(), QDate(2024, 1, 29));
        QCOMPARE(w.lblYear->text(), QStringLiteral("2024 "));
        // The right-click month menu marks the month and sets another.
        QMenu *menu = w.monthMenu();
        QVERIFY(menu->actions().at(0)->isChecked());
        menu->actions().at(11)->trigger();
        QCOMPARE(w.Calendar1->date(), QDate(2024, 12, 29));
        w.btnToday->click();
        QCOMPARE(w.Calendar1->date(), day);
        QCOMPARE(prompt->unusedAnswers(), 0);
    }

    // The skin and the memo dialog's size live in the user's settings.
    // The shop's own days off: set, renamed and cleared from the window,
    // stored one per day, and drawn on their own background, apart from
    // the red public holidays.
    void shopDaysOff()
    {
        TestEnv env;
        ScriptedPrompt *prompt = env.prompt();
        Clock::setFixed(QDateTime(QDate(2026, 5, 15), QTime(10, 0)));
        TFrmScedule w(nullptr, env.dm());
        w.setWindowState(Qt::WindowNoState);
        w.resize(1000, 700);
        w.show();
        prompt->answer("정기 휴무");
        w.btnShopDay->click();
        QCOMPARE(prompt->shown.last().kind, QString("input"));
        QCOMPARE(w.Calendar1->shopDays(), (QHash<int, QString>{{15, "정기 휴무"}}));
        prompt->answer("  재고 조사  ");
        w.btnShopDay->click();
        QCOMPARE(ScheduleQueries(env.db()).monthShopDays(2026, 5), (QHash<int, QString>{{15, "재고 조사"}}));
        QVERIFY(ScheduleQueries(env.db()).monthShopDays(2026, 6).isEmpty());

        // Its own background; a red day (노동절, 5-1) does not get it.
        auto background = [&](int day) {
            const QDate first(2026, 5, 1);
            const int cell = first.dayOfWeek() % 7 + day - 1;
            const QRect r = w.Calendar1->cellRect(cell / 7 + 1, cell % 7);
            return w.Calendar1->grab().toImage().pixelColor(r.right() - 4, r.bottom() - 4);
        };
        w.Calendar1->setDate(QDate(2026, 5, 20)); // 15 no longer selected
        QCOMPARE(background(15), QColor(255, 241, 224));
        QVERIFY(background(1) != QColor(255, 241, 224));

        // An empty name clears it; cancelling changes nothing.
        w.Calendar1->setDate(QDate(2026, 5, 15));
        prompt->cancelInput();
        w.btnShopDay->click();
        QCOMPARE(w.Calendar1->shopDays().value(15), QString("재고 조사"));
        prompt->answer("");
        w.btnShopDay->click();
        QVERIFY(w.Calendar1->shopDays().isEmpty());
        QVERIFY(env.db().records("SELECT * FROM \"ShopHoliday\"").isEmpty());
    }

    void settingsKept()
    {
        TestEnv env;
        {
            TFrmScedule w(nullptr, env.dm());
            QCOMPARE(w.Calendar1->skin(), 1);
            w.Calendar1->setSkin(0);
        }
        {
            TFrmScedule w(nullptr, env.dm());
            QCOMPARE(w.Calendar1->skin(), 0);
            w.Calendar1->setSkin(1);
        }
        {
            TFrmMemo m;
            m.resize(420, 333);
        }
        TFrmMemo m;
        QCOMPARE(m.size(), QSize(420, 333));
    }

    // Both skins with memos and January 2004's holidays, and the memo dialog.
    void screenshots()
    {
        TestEnv env;
        Clock::setFixed(QDateTime(QDate(2004, 1, 22), QTime(10, 0)));
        env.dm()->WriteDayMemo({"설 선물 입고", "택배 마감 3시"}, QDate(2004, 1, 16));
        env.dm()->WriteDayMemo({"정기 휴무"}, QDate(2004, 1, 22));
        TFrmScedule w(nullptr, env.dm());
        w.setWindowState(Qt::WindowNoState);
        w.resize(1000, 720);
        for (int skin : {1, 0}) {
            w.Calendar1->setSkin(skin);
            const QImage shot = w.grab().toImage();
            QVERIFY(shot.save(QDir(shotDir()).filePath(QStringLiteral("schedule-skin%1.png").arg(skin))));
        }
        // May and July 2026: 노동절, 어린이날, 부처님오신날 and its
        // substitute day, the local elections, 제헌절; a shop day off.
        ScheduleQueries(env.db()).setShopDay(QDate(2026, 5, 11), "정기 휴무");
        ScheduleQueries(env.db()).setShopDay(QDate(2026, 7, 20), "여름 휴가");
        env.dm()->WriteDayMemo({"봄 세일 마감"}, QDate(2026, 5, 8));
        for (const QDate &d : {QDate(2026, 5, 4), QDate(2026, 7, 6)}) {
            w.Calendar1->setSkin(1);
            w.Calendar1->setDate(d);
            QVERIFY(w.grab().toImage().save(
                QDir(shotDir()).filePath(QStringLiteral("schedule-%1.png").arg(d.toString("yyyy-MM")))));
        }
        TFrmMemo m;
        m.setLines({"설 선물 입고", "택배 마감 3시"});
        QVERIFY(m.grab().save(QDir(shotDir()).filePath("memo.png")));
    }
};

QTEST_MAIN(TestScedule)
#include "tst_scedule.moc"
