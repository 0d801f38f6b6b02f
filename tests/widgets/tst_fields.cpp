// The shared entry pieces on their own: the date box, the money box, the
// byte limit, and the data door's checks behind them.
#include "support/ScriptedPrompt.h"
#include "common/Cp949.h"
#include "data/Database.h"
#include "data/RowEditor.h"
#include "data/TableDefs.h"
#include "widgets/DateField.h"
#include "widgets/LimitBytes.h"
#include "widgets/MoneyEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

namespace {
const QString kEmoji = QStringLiteral("\U0001F600");

QString refusal(const char *table, const QVariantMap &values)
{
    try {
        Database::checkValues(*FindTable(QString::fromLatin1(table)), values);
    } catch (const DbError &e) {
        return e.message();
    }
    return QString();
}
} // namespace

class TstFields : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_prompt = ScriptedPrompt::install(); }
    void cleanup() { ScriptedPrompt::uninstall(); }

    void dateKeys_data();
    void dateKeys();
    void dateCheckNamesTheField();
    void moneyRefusesWhatIsNotAFiniteNumber_data();
    void moneyRefusesWhatIsNotAFiniteNumber();
    void countsStoreWhatTheyShow();
    void byteCutNeverSplitsACharacter_data();
    void byteCutNeverSplitsACharacter();
    void limitRefusesWhatCp949CannotHold();
    void dataDoorRefuses_data();
    void dataDoorRefuses();
    void copyingStoredRowsKeepsTheirText();
    void editedRowJudgedInWhatChanged();

private:
    ScriptedPrompt *m_prompt = nullptr;
};

void TstFields::dateKeys_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("clipboard"); // pasted with Ctrl+V when set
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("letter over the whole date") << "1980-05-05" << true << int(Qt::Key_Q) << "" << "1980-05-05" << false;
    QTest::newRow("text pasted over it") << "1980-05-05" << true << 0 << "abc" << "1980-05-05" << false;
    QTest::newRow("a date pasted over it") << "1980-05-05" << true << 0 << "19900101" << "1990-01-01" << false;
    QTest::newRow("digit over the whole date") << "1980-05-05" << true << int(Qt::Key_2) << "" << "2   -  -  " << false;
    QTest::newRow("Delete on the whole date") << "1980-05-05" << true << int(Qt::Key_Delete) << "" << "" << true;
    QTest::newRow("Delete on the empty mask") << "" << false << int(Qt::Key_Delete) << "" << "" << true;
    QTest::newRow("Delete of one digit") << "1980-05-05" << false << int(Qt::Key_Delete) << "" << " 980-05-05" << false;
}

void TstFields::dateKeys()
{
    QFETCH(QString, start);
    QFETCH(bool, selectAll);
    QFETCH(int, key);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);
    QFETCH(bool, cleared);
    DateField d;
    d.setDateText(start);
    d.show();
    d.setFocus();
    d.home(false);
    if (selectAll)
        d.selectAll();
    QSignalSpy spy(&d, &DateField::cleared);
    if (!clipboard.isEmpty()) {
        QApplication::clipboard()->setText(clipboard);
        QTest::keyClick(&d, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClick(&d, Qt::Key(key));
    }
    QCOMPARE(d.isBlank() ? QString() : d.displayText(), after);
    QCOMPARE(spy.count(), cleared ? 1 : 0);
}

void TstFields::dateCheckNamesTheField()
{
    DateField d;
    d.setCaption(QStringLiteral("기념일"));
    for (const QString &ok : {QString(), QStringLiteral("2000-02-29")}) {
        d.setDateText(ok);
        QVERIFY(d.checkEntry(nullptr));
    }
    for (const QString &bad : {QStringLiteral("2001-02-29"), QStringLiteral("2001-1")}) {
        d.setDateText(bad);
        QVERIFY(!d.checkEntry(nullptr));
        QCOMPARE(m_prompt->lastText(), QStringLiteral("기념일을(를) 바르게 입력하세요.\r\r예) 1980-05-05"));
    }
}

void TstFields::moneyRefusesWhatIsNotAFiniteNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("says"); // empty: stored
    QTest::newRow("inf") << "inf" << "'판매단가' 항목에는 숫자만";
    QTest::newRow("-inf") << "-inf" << "'판매단가' 항목에는 숫자만";
    QTest::newRow("nan") << "nan" << "'판매단가' 항목에는 숫자만";
    QTest::newRow("1e400 (overflows)") << "1e400" << "'판매단가' 항목에는 숫자만";
    QTest::newRow("1e308") << "1e308" << "'판매단가' 항목의 값이 너무 큽니다";
    QTest::newRow("the largest amount") << "999,999,999,999,999" << "";
    QTest::newRow("plain") << "12,500" << "";
}

void TstFields::moneyRefusesWhatIsNotAFiniteNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, says);
    MoneyEdit m;
    m.setText(typed);
    const QString said = refusal("Sangpum", {{QStringLiteral("Danga"), m.value()}});
    if (says.isEmpty())
        QVERIFY2(said.isEmpty(), qPrintable(said));
    else
        QVERIFY2(said.startsWith(says), qPrintable(said));
    // Given the same from the program, the box keeps the text for the check.
    m.setValue(typed);
    QCOMPARE(refusal("Sangpum", {{QStringLiteral("Danga"), m.value()}}).isEmpty(), says.isEmpty());
}

void TstFields::countsStoreWhatTheyShow()
{
    MoneyEdit m;
    m.setWholeNumbers(true);
    m.setText(QStringLiteral("1.5"));
    QCOMPARE(m.value().toDouble(), 2.0);
    QVERIFY(refusal("Sangpum", {{QStringLiteral("Jaego"), m.value()}}).isEmpty());
    m.setValue(1.5); // stored before as 1.5
    QCOMPARE(m.text(), QStringLiteral("2"));
    QCOMPARE(m.value().toDouble(), 2.0);
}

void TstFields::byteCutNeverSplitsACharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("cut");
    QTest::newRow("Hangul") << "가나다" << 5 << "가나";
    // A character CP949 lacks counts as its one '?' byte, and is kept or
    // dropped whole, never half of it.
    QTest::newRow("emoji at the edge") << QStringLiteral("ab") + kEmoji + "c" << 3 << QStringLiteral("ab") + kEmoji;
    QTest::newRow("emoji past the edge") << QStringLiteral("가") + kEmoji << 2 << "가";
    QTest::newRow("Hangul after the emoji") << QStringLiteral("a") + kEmoji + "가" << 3 << QStringLiteral("a") + kEmoji;
    QTest::newRow("Latin") << "abcdef" << 4 << "abcd";
}

void TstFields::byteCutNeverSplitsACharacter()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, cut);
    const QString got = Cp949Cut(text, bytes);
    QCOMPARE(got, cut);
    QVERIFY(got.isEmpty() || !got.back().isHighSurrogate());
}

void TstFields::limitRefusesWhatCp949CannotHold()
{
    QLineEdit e;
    LimitBytes(&e, 6, QStringLiteral("전화 1"));
    e.setText(QStringLiteral("가나")); // from the program: no check
    e.insert(kEmoji);                 // pasted
    QCOMPARE(e.text(), QStringLiteral("가나"));
    QTRY_COMPARE(m_prompt->shown.size(), 1);
    QVERIFY(m_prompt->lastText().startsWith(QStringLiteral("'전화 1' 항목에 쓸 수 없는 문자(") + kEmoji + ")"));
    e.insert(QStringLiteral("é"));
    QCOMPARE(e.text(), QStringLiteral("가나"));
    QTest::keyClicks(&e, QStringLiteral("123"));
    QCOMPARE(e.text(), QStringLiteral("가나12"));
    QTRY_COMPARE(m_prompt->shown.size(), 2);
}

void TstFields::dataDoorRefuses_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("says");
    QTest::newRow("emoji in a phone") << "Gomast" << "Tel1" << QVariant(QStringLiteral("010") + kEmoji) << "'자택전화' 항목에 쓸 수 없는 문자";
    QTest::newRow("half an emoji") << "Setup" << "Title" << QVariant(QStringLiteral("ab") + kEmoji.left(1)) << "'내용' 항목에 쓸 수 없는 문자";
    QTest::newRow("accented letter") << "Company" << "Sangho" << QVariant(QStringLiteral("Café")) << "'상호' 항목에 쓸 수 없는 문자(é)";
    QTest::newRow("inf as a number") << "Pay" << "CashPay" << QVariant(qInf()) << "'현금입금' 항목에는 숫자만";
    QTest::newRow("nan as text") << "Setup" << "BackupChk" << QVariant(QStringLiteral("nan")) << "'백업주기' 항목에는 숫자만";
    QTest::newRow("caption, not column") << "Gomast" << "Outpay" << QVariant(QStringLiteral("만원")) << "'매출금액' 항목에는 숫자만";
    QTest::newRow("Hanja inside the code page") << "Gomast" << "Chuimi" << QVariant(QStringLiteral("讀書")) << "";
}

void TstFields::dataDoorRefuses()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, says);
    const QString said = refusal(table.toLatin1().constData(), {{field, value}});
    if (says.isEmpty())
        QVERIFY2(said.isEmpty(), qPrintable(said));
    else
        QVERIFY2(said.startsWith(says), qPrintable(said));
}

void TstFields::copyingStoredRowsKeepsTheirText()
{
    // A restore brings back what was stored, even from before the check.
    const QVariantMap v = Database::checkValues(*FindTable(QStringLiteral("Gomast")),
                                                {{QStringLiteral("Tel1"), QStringLiteral("010") + kEmoji}},
                                                Database::TextCheck::SizeOnly);
    QCOMPARE(v.value(QStringLiteral("Tel1")).toString(), QStringLiteral("010") + kEmoji);
}

// A value stored before these checks (an emoji, a 1.5 in a count) does not
// block saving an edit of another field; changed, it is judged.
void TstFields::editedRowJudgedInWhatChanged()
{
    QSqlRecord stored;
    for (const char *f : {"Num", "SangName", "Jaego", "Danga"})
        stored.append(QSqlField(QString::fromLatin1(f), QMetaType(QMetaType::QString)));
    stored.setValue(0, 7);
    stored.setValue(1, QStringLiteral("볼펜") + kEmoji);
    stored.setValue(2, 1.5);
    stored.setValue(3, 300);
    RowEditor row = RowEditor::forEdit(QStringLiteral("Sangpum"), stored);
    row.setValue(QStringLiteral("Danga"), 350.0);
    row.check(); // does not throw
    row.setValue(QStringLiteral("SangName"), QStringLiteral("연필") + kEmoji);
    QVERIFY_THROWS_EXCEPTION(DbError, row.check());
    row.setValue(QStringLiteral("SangName"), QStringLiteral("볼펜") + kEmoji);
    row.setValue(QStringLiteral("Jaego"), 2.5);
    QVERIFY_THROWS_EXCEPTION(DbError, row.check());
}

QTEST_MAIN(TstFields)
#include "tst_fields.moc"
