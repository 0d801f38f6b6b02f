// The zip code register "우편번호 ": nearest-match search by town, entries
// added, corrected and deleted through the grid keys and the entry dialog.
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"
#include "maintenance/TFrmZipcode.h"
#include "widgets/DataGrid.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
void addZip(TestEnv &env, const QString &zip, const QString &gugun, const QString &dong)
{
    env.db().insert("Zipcode", {{"Zipcode", zip}, {"Sido", "서울"}, {"Gugun", gugun}, {"Dong", dong}});
}

QString current(TFrmZipcode &w, const char *field = "Dong")
{
    return w.currentValue(QString::fromLatin1(field)).toString();
}

QStringList stored(TestEnv &env)
{
    QStringList r;
    for (const QSqlRecord &row : env.db().records("SELECT \"Zipcode\", \"Dong\" FROM \"Zipcode\" ORDER BY \"Num\""))
        r << row.value(0).toString() + ' ' + row.value(1).toString();
    return r;
}

// Fills the entry dialog (field -> text) and presses "적용"; a refused save
// leaves it open, so it is then cancelled.
std::function<int(QDialog *)> fill(const QMap<QString, QString> &values, QString *shownDong = nullptr)
{
    return [values, shownDong](QDialog *d) {
        auto *in = qobject_cast<TFrmZipcodeInput *>(d);
        if (shownDong)
            *shownDong = in->field("Dong")->text();
        for (auto it = values.begin(); it != values.end(); ++it)
            in->field(it.key())->setText(it.value());
        in->okButton()->click();
        if (in->isVisible())
            in->cancelButton()->click();
        return in->result();
    };
}
} // namespace

class TstZipcode : public QObject
{
    Q_OBJECT

private slots:
    void searchLandsOnTheNearestTown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dong");
        QTest::newRow("prefix") << "역삼" << "역삼1동";
        QTest::newRow("exact") << "역삼2동" << "역삼2동";
        QTest::newRow("between") << "대" << "삼성동"; // 논현동 < 대 < 삼성동
        QTest::newRow("letter case") << "abc" << "ABC동";
        QTest::newRow("past the last") << "힣" << "역삼2동";
        QTest::newRow("empty") << "" << "ABC동";
    }
    void searchLandsOnTheNearestTown()
    {
        QFETCH(QString, text);
        QFETCH(QString, dong);
        TestEnv env;
        addZip(env, "135-082", "강남구", "역삼2동");
        addZip(env, "135-010", "강남구", "논현동");
        addZip(env, "135-081", "강남구", "역삼1동");
        addZip(env, "999-999", "시험구", "ABC동");
        addZip(env, "135-090", "강남구", "삼성동");
        TFrmZipcode w;
        w.show();
        QCOMPARE(current(w), QStringLiteral("역삼2동")); // register order first
        env.prompt()->answer(text);
        QTest::keyClick(w.grid(), Qt::Key_Space);
        QCOMPARE(env.prompt()->shown.last().title, QStringLiteral("우편번호 찾기"));
        QCOMPARE(env.prompt()->shown.last().text, QStringLiteral("읍면동을 입력하세요"));
        QCOMPARE(current(w), dong);
        QCOMPARE(w.order(), QStringLiteral("Idong"));
    }

    void cancelledSearchKeepsThePlace()
    {
        TestEnv env;
        addZip(env, "135-082", "강남구", "역삼2동");
        addZip(env, "135-081", "강남구", "역삼1동");
        TFrmZipcode w;
        w.show();
        env.prompt()->cancelInput();
        w.searchRows();
        QCOMPARE(current(w), QStringLiteral("역삼2동"));
        QVERIFY(w.order().isEmpty());
    }

    void addEditDelete()
    {
        TestEnv env;
        addZip(env, "135-082", "강남구", "역삼2동");
        addZip(env, "135-081", "강남구", "역삼1동");
        addZip(env, "135-090", "강남구", "삼성동");
        TFrmZipcode w;
        w.show();
        ScriptedPrompt *prompt = env.prompt();
        prompt->answer("역삼");
        w.searchRows();

        // Added after a search: listed at its place in town order.
        prompt->onDialog(fill({{"Zipcode", "135-280"}, {"Gugun", "강남구"}, {"Dong", "대치동"}, {"Sido", "서울"}}));
        QTest::keyClick(w.grid(), Qt::Key_Insert);
        QCOMPARE(prompt->shown.last().text, QStringLiteral("우편번호 수정"));
        QCOMPARE(current(w), QStringLiteral("대치동"));
        QCOMPARE(w.grid()->currentRow(), 0);
        QCOMPARE(stored(env).last(), QStringLiteral("135-280 대치동"));

        // A refused entry writes nothing.
        const QStringList before = stored(env);
        prompt->onDialog(fill({{"Dong", "개포동"}}));
        w.addRow();
        QCOMPARE(prompt->lastText(), QStringLiteral("우편번호를 입력하세요."));
        prompt->onDialog(fill({{"Zipcode", "135-240"}}));
        w.addRow();
        QCOMPARE(prompt->lastText(), QStringLiteral("읍면동을 입력하세요."));
        prompt->onDialog(fill({{"Zipcode", "135-240"}, {"Dong", QString(40, QChar(u'가'))}}));
        w.addRow();
        QCOMPARE(prompt->shown.last().kind, QStringLiteral("error"));
        QCOMPARE(stored(env), before);

        // Correct with Enter: the dialog shows the row, the change is kept.
        prompt->answer("삼성");
        w.searchRows();
        QString shown;
        prompt->onDialog(fill({{"Zipcode", "135-091"}}, &shown));
        QTest::keyClick(w.grid(), Qt::Key_Return);
        QCOMPARE(shown, QStringLiteral("삼성동"));
        QVERIFY(stored(env).contains("135-091 삼성동"));
        QCOMPARE(current(w), QStringLiteral("삼성동"));

        // Delete: the question, No keeps the row, Yes removes it.
        prompt->no();
        QTest::keyClick(w.grid(), Qt::Key_Delete);
        QCOMPARE(prompt->lastText(), QStringLiteral("선택된 우편번호가 삭제됩니다.\r\r우편번호를 삭제할까요?"));
        QCOMPARE(stored(env).size(), 4);
        prompt->yes();
        w.deleteRow();
        QVERIFY(!stored(env).contains("135-091 삼성동"));
        QCOMPARE(stored(env).size(), 3);
        QCOMPARE(prompt->unusedAnswers(), 0);
    }

    void listAndDialogScreenshots()
    {
        TestEnv env;
        addZip(env, "135-081", "강남구", "역삼1동");
        addZip(env, "135-082", "강남구", "역삼2동");
        addZip(env, "135-090", "강남구", "삼성동");
        TFrmZipcode w;
        w.show();
        const QString dir = QDir::temp().filePath("tamvo-shots");
        QDir().mkpath(dir);
        QVERIFY(w.grab().save(QDir(dir).filePath("zipcode.png")));
        TFrmZipcodeInput in(0);
        QVERIFY(in.grab().save(QDir(dir).filePath("zipcode-input.png")));
    }
};

QTEST_MAIN(TstZipcode)
#include "tst_zipcode.moc"
