// Customer search: each criterion, its messages, the choice and the
// criterion remembered in Tamvo.ini.
#include "CustTestUtil.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "customers/CustomerSearch.h"
#include "customers/TFrmGoFind.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace custtest;

namespace {
// Collects the Gono of every result row in the model's order, so a test compares both which
// customers were found and their order; it is empty when nothing matched.
QStringList listed(TFrmGoFind &f)
{
    QStringList r;
    for (int i = 0; i < f.resultModel()->rowCount(); ++i)
        r << f.resultModel()->value(i, QStringLiteral("Gono")).toString();
    return r;
}
} // namespace

// Each test builds a fresh TestEnv in init and drops it in cleanup, so the customers and the
// current customer set up there start the same for every test and data row.
class TstSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listSearch_data();
    void listSearch();
    void numberSearch_data();
    void numberSearch();
    void listCaptions();
    void choiceByEnterOrDoubleClick_data();
    void choiceByEnterOrDoubleClick();
    void cancelKeepsCurrent();
    void criterionRemembered();
    void criterionFromIni_data();
    void criterionFromIni();

private:
    std::unique_ptr<TestEnv> m_env;
};

void TstSearch::init()
{
    m_env = std::make_unique<TestEnv>();
    // The rows cover the cases used below: three names with 김 (00001, 00012, 00020), a stored
    // apostrophe, an underscore in a phone, a backslash in a name, and the three-digit number 043
    // for ReadEnd 3.
    const QList<QVariantMap> rows{
        customer("00001", "김철수", {{"Tel1", "02-555-1234"}, {"HandPhone", "010-1111-2222"}}),
        customer("00002", "이영희", {{"Tel1", "031-777-1234"}, {"HandPhone", "010-3333-1234"}}),
        customer("00012", "김영수", {{"Tel1", "02-999-0000"}, {"HandPhone", "011-5555-6666"}, {"Tel2", "02-3000-1000"}}),
        customer("00020", "박김치", {{"Tel1", "051-123-4567"}}),
        customer("00021", "O'Brien", {{"Tel1", "02-100_200"}}),
        customer("043", "삼자리", {}),
        customer("00022", "Lee\\Park", {}),
    };
    for (const QVariantMap &r : rows)
        m_env->addCustomer(r);
    // Every test starts with 00001 as the current customer, so a failed or cancelled search can be
    // checked by seeing that it is still 00001.
    Dm->setCurrentGono(QStringLiteral("00001"));
}

void TstSearch::cleanup()
{
    m_env.reset();
}

void TstSearch::listSearch_data()
{
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownAfter"); // the search text once searched
    QTest::addColumn<QStringList>("expected");
    // 00001 (02-555-1234) and 00002 (031-777-1234) match, but 00020's 051-123-4567 does not,
    // because its hyphen splits the digits 1234.
    QTest::newRow("home phone, any part") << 0 << "1234" << "1234" << QStringList{"00001", "00002"};
    QTest::newRow("mobile phone") << 1 << "1234" << "1234" << QStringList{"00002"};
    QTest::newRow("name contains 김") << 2 << "김" << "김" << QStringList{"00001", "00012", "00020"};
    QTest::newRow("trimmed") << 2 << "  영희 " << "영희" << QStringList{"00002"};
    // The apostrophe is stripped from the typed text, so 김'영 searches as 김영 and finds only 김영수.
    QTest::newRow("apostrophe removed") << 2 << "김'영" << "김영" << QStringList{"00012"};
    // Stripping applies only to the typed text, not to stored names, so OBrien does not match
    // O'Brien.
    QTest::newRow("a stored apostrophe still has to match") << 2 << "OBrien" << "OBrien" << QStringList{};
    QTest::newRow("latin letters ignore case") << 2 << "BRIEN" << "BRIEN" << QStringList{"00021"};
    // 100_ matches 02-100_200 as literal characters.
    QTest::newRow("underscore is not a wildcard") << 0 << "100_" << "100_" << QStringList{"00021"};
    // A wildcard % would match every row, so the empty result shows it is searched for as a plain
    // character.
    QTest::newRow("percent is not a wildcard") << 0 << "%" << "%" << QStringList{};
    QTest::newRow("backslash is itself") << 2 << "e\\p" << "e\\p" << QStringList{"00022"};
    QTest::newRow("no match") << 1 << "999999" << "999999" << QStringList{};
}

void TstSearch::listSearch()
{
    QFETCH(int, criterion);
    QFETCH(QString, typed);
    QFETCH(QString, shownAfter);
    QFETCH(QStringList, expected);
    // In list searches the dialog stays open, shows the cleaned search text, raises no prompt and
    // leaves the current customer alone.
    TFrmGoFind f;
    f.show();
    // The window must be active, or the focus check below could not see the grid get focus.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.setCriterion(criterion);
    f.edFind->setText(typed);
    f.btnFindClick();
    QCOMPARE(f.edFind->text(), shownAfter);
    QCOMPARE(listed(f), expected);
    // The list takes the focus only when it has rows.
    QCOMPARE(QApplication::focusWidget() == f.DBGrid1, !expected.isEmpty());
    QVERIFY(f.isVisible());
    QVERIFY(m_env->prompt()->shown.isEmpty());
    QCOMPARE(Dm->currentGono(), QStringLiteral("00001"));
}

void TstSearch::numberSearch_data()
{
    QTest::addColumn<int>("readEnd");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: found and closed
    QTest::addColumn<QString>("current");
    // With ReadEnd 5 the typed digits are zero-padded to five places: 12 becomes 00012.
    QTest::newRow("12 finds 00012") << 5 << "12" << "" << "00012";
    QTest::newRow("padded as typed") << 5 << "00020" << "" << "00020";
    // With ReadEnd 3, 43 pads to 043, which finds the three-digit customer.
    QTest::newRow("ReadEnd 3") << 3 << "43" << "" << "043";
    QTest::newRow("unknown number") << 5 << "77" << "행당고객번호가 없습니다." << "00001";
    // Letters, a decimal point and a leading minus or plus sign all get the invalid-number
    // message, while a valid but unknown number like 77 gets a different one.
    QTest::newRow("not a number") << 5 << "12a" << "고객번호를 잘못 입력하였습니다." << "00001";
    QTest::newRow("decimal") << 5 << "1.5" << "고객번호를 잘못 입력하였습니다." << "00001";
    QTest::newRow("minus 5 is no number") << 5 << "-5" << "고객번호를 잘못 입력하였습니다." << "00001";
    QTest::newRow("plus sign") << 5 << "+12" << "고객번호를 잘못 입력하였습니다." << "00001";
}

void TstSearch::numberSearch()
{
    QFETCH(int, readEnd);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, current);
    // ReadEnd in the setup sets the width that a typed number is padded to before lookup.
    Dm->updateSetup({{QStringLiteral("ReadEnd"), double(readEnd)}});
    TFrmGoFind f;
    f.show();
    f.setCriterion(CustomerSearch::Number);
    f.edFind->setText(typed);
    // Pressing Enter in the search field runs the search, unlike listSearch, which calls
    // btnFindClick directly.
    QTest::keyClick(f.edFind, Qt::Key_Return);
    QCOMPARE(Dm->currentGono(), current);
    // An empty message means the number was found, so the dialog closed as accepted with no
    // prompt.
    if (message.isEmpty()) {
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QVERIFY(m_env->prompt()->shown.isEmpty());
    } else {
        QVERIFY(f.isVisible());
        QCOMPARE(m_env->prompt()->lastText(), message);
        // Enter empties the search text for the next try.
        QCOMPARE(f.edFind->text(), QString());
    }
}

void TstSearch::listCaptions()
{
    TFrmGoFind f;
    QCOMPARE(f.windowTitle(), QStringLiteral("고객찾기"));
    QStringList choices;
    for (QAbstractButton *b : f.rgCondition->buttons())
        choices << b->text();
    // The button order gives the criterion numbers used in the other tests: 0 home phone, 1
    // mobile, 2 name, 3 number.
    QCOMPARE(choices, (QStringList{"자택 전화", "이동 전화", "고객 성명", "고객 번호"}));
    f.setCriterion(CustomerSearch::Name);
    f.edFind->setText(QStringLiteral("김영수"));
    f.btnFindClick();
    QStringList headers;
    for (int c = 0; c < f.resultModel()->columnCount(); ++c)
        headers << f.resultModel()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"고객번호", "성명", "자택전화", "이동전화", "직장전화"}));
    // 00012 is the only customer with a Tel2, so this checks that the fifth column is filled from
    // Tel2.
    QCOMPARE(f.resultModel()->value(0, QStringLiteral("Tel2")).toString(), QStringLiteral("02-3000-1000"));
}

void TstSearch::choiceByEnterOrDoubleClick_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("Enter") << false;
    QTest::newRow("double-click") << true;
}

void TstSearch::choiceByEnterOrDoubleClick()
{
    QFETCH(bool, doubleClick);
    TFrmGoFind f;
    f.resize(640, 420);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.setCriterion(CustomerSearch::Name);
    f.edFind->setText(QStringLiteral("김"));
    // Enter both runs the name search and clears the field, leaving the three matches listed.
    QTest::keyClick(f.edFind, Qt::Key_Return);
    QCOMPARE(f.edFind->text(), QString());
    QCOMPARE(listed(f).size(), 3);
    // Row 1 is 00012, since the name search lists 00001, 00012 and 00020 in that order.
    const QModelIndex second = f.resultModel()->index(1, 1);
    f.DBGrid1->setCurrentIndex(second);
    if (doubleClick) {
        const QPoint at = f.DBGrid1->visualRect(second).center();
        QTest::mouseClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f.DBGrid1->viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    }
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(Dm->currentGono(), QStringLiteral("00012"));
    QCOMPARE(f.chosenGono(), QStringLiteral("00012"));
    // Choosing a customer closes the result model as well as the dialog.
    QVERIFY(!f.resultModel()->isActive());
}

void TstSearch::cancelKeepsCurrent()
{
    // The three ways to cancel are Escape in the grid, Escape in the search field and the Cancel
    // button. Each must reject the dialog, leaving 00001 current even though row 2 (00020) was
    // selected.
    for (int way = 0; way < 3; ++way) {
        TFrmGoFind f;
        f.show();
        f.setCriterion(CustomerSearch::Name);
        f.edFind->setText(QStringLiteral("김"));
        f.btnFindClick();
        f.DBGrid1->setCurrentIndex(f.resultModel()->index(2, 0));
        if (way == 0)
            QTest::keyClick(f.DBGrid1, Qt::Key_Escape);
        else if (way == 1)
            QTest::keyClick(f.edFind, Qt::Key_Escape);
        else
            f.btnCancel->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QCOMPARE(Dm->currentGono(), QStringLiteral("00001"));
    }
    // "선택" with no list open does nothing.
    TFrmGoFind f;
    f.show();
    // With no result list, the select button must leave the dialog open.
    f.btnSelect->click();
    QVERIFY(f.isVisible());
}

void TstSearch::criterionRemembered()
{
    // The ini is read only after each dialog is destroyed, so the values checked are what the
    // dialog stored on closing.
    const IniFile ini = TamvoIni(AppPaths::programDir());
    {
        TFrmGoFind f;
        // With nothing stored, the dialog starts at criterion 0.
        QCOMPARE(f.criterion(), 0);
        f.show();
        f.rgCondition->button(2)->click();
        // Even closing with the close box stores the picked criterion 2 under section GoFind, key
        // 0. The default of -1 makes a missing key fail the compare.
        f.close(); // the close box
    }
    QCOMPARE(ini.readInteger(QStringLiteral("GoFind"), QStringLiteral("0"), -1), 2);
    {
        TFrmGoFind f;
        QCOMPARE(f.criterion(), 2);
        f.show();
        f.setCriterion(3);
        f.edFind->setText(QStringLiteral("12"));
        // A successful number search also closes the dialog, and it stores criterion 3.
        f.btnFindClick(); // found: closes
        QVERIFY(!f.isVisible());
    }
    QCOMPARE(ini.readInteger(QStringLiteral("GoFind"), QStringLiteral("0"), -1), 3);
    // A new dialog reads the stored criterion back.
    TFrmGoFind again;
    QCOMPARE(again.criterion(), 3);
}

void TstSearch::criterionFromIni_data()
{
    QTest::addColumn<QString>("stored"); // "-" for no ini file
    QTest::addColumn<int>("expected");
    QTest::newRow("no file") << "-" << 0;
    QTest::newRow("1") << "1" << 1;
    // A value that is not a number, or 7, which is past the four choices, both fall back to
    // criterion 0.
    QTest::newRow("unreadable") << "abc" << 0;
    QTest::newRow("out of range") << "7" << 0;
}

void TstSearch::criterionFromIni()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    // The "-" marker skips writing, so the dialog finds no stored criterion.
    if (stored != QLatin1String("-")) {
        IniFile ini = TamvoIni(AppPaths::programDir());
        ini.writeString(QStringLiteral("GoFind"), QStringLiteral("0"), stored);
    }
    TFrmGoFind f;
    QCOMPARE(f.criterion(), expected);
}

QTEST_MAIN(TstSearch)
#include "tst_search.moc"
