// The customer entry dialogs on their own: keys, number fields, this year's
// dates when the calendar choice changes, the address lookup, and the
// number change.
#include "CustTestUtil.h"
#include "customers/CustomerService.h"
#include "widgets/DateField.h"
#include "data/RowEditor.h"
#include "customers/TFrmGoInput.h"
#include "customers/TFrmGonoEdit.h"
#include "customers/TFrmPostFind.h"
#include "customers/ZipcodeLookup.h"
#include "common/Cp949.h"

#include <QSqlField>
#include <QSqlRecord>

#include <QApplication>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace custtest;

namespace {
// An unsaved customer numbered 00001 with the given name and 2005-05-10 as its first date; init
// puts it in m_rec.
RowEditor newRecord(const QString &name = QStringLiteral("홍길동"))
{
    return RowEditor::forInsert(QStringLiteral("Gomast"),
                                   CustomerService::newCustomerValues(QStringLiteral("00001"), name, QDate(2005, 5, 10)));
}

// Adds a lot-number register row for 서울 with empty Ri and iland; bulk fills abulk, which the
// lookup shows in the last column and puts on the second address line when the row is picked.
void addZip(Database &db, const char *zip, const char *gugun, const char *dong, const char *bulk)
{
    db.insert(QStringLiteral("Zipcode"), {{"Zipcode", QString::fromUtf8(zip)},
                                          {"Sido", QStringLiteral("서울")},
                                          {"Gugun", QString::fromUtf8(gugun)},
                                          {"Dong", QString::fromUtf8(dong)},
                                          {"Ri", QString()},
                                          {"iland", QString()},
                                          {"abulk", QString::fromUtf8(bulk)}});
}
// A road-name register row as the import makes it.
void addRoad(Database &db, const char *zip, const char *sigungu, const char *road, int main, int sub, const char *dong,
             const char *building)
{
    // The building number is main, or main-sub when sub is not zero, and Refer lists the dong
    // followed by the building when one is given: (123, 4, 역삼동, empty) gives a Juso ending in 테헤란로
    // 123-4 and Refer (역삼동).
    QString number = QString::number(main) + (sub ? QStringLiteral("-%1").arg(sub) : QString());
    const QString juso = QStringLiteral("서울특별시 %1 %2 %3").arg(QString::fromUtf8(sigungu), QString::fromUtf8(road), number);
    QStringList refer{QString::fromUtf8(dong)};
    if (*building)
        refer << QString::fromUtf8(building);
    db.insert(QStringLiteral("ZipRoad"), {{"Zipcode", QString::fromUtf8(zip)},
                                          {"Sido", QStringLiteral("서울특별시")},
                                          {"Sigungu", QString::fromUtf8(sigungu)},
                                          {"Road", QString::fromUtf8(road)},
                                          {"BldMain", main},
                                          {"BldSub", sub},
                                          {"Dong", QString::fromUtf8(dong)},
                                          {"HDong", QString::fromUtf8(dong)},
                                          {"Juso", juso},
                                          {"Refer", "(" + refer.join(", ") + ")"}});
}
} // namespace

// Each test gets a fresh TestEnv, a clock fixed at 2005-05-10 10:00 so the yearly dates and ages
// are known, and a new unsaved customer in m_rec. The dialogs edit the RowEditor they are given:
// an accepted dialog writes its fields back into it, and the tests check that Gomast stays empty
// unless a number change posted on purpose.
class TstEntryDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOnFirstTabWithDates();
    void enterAndArrowsMove();
    void f9AcceptsEscCancels();
    void fieldOrderOnEachPage_data();
    void fieldOrderOnEachPage();
    void f9AndEscFromAnyPage_data();
    void f9AndEscFromAnyPage();
    void refusedSaveKeepsDialogOpen_data();
    void refusedSaveKeepsDialogOpen();
    void renumberDialog_data();
    void renumberDialog();
    void moneyFieldsDropSeparatorsOnEntry();
    void birthdayKindComputesThisYear_data();
    void birthdayKindComputesThisYear();
    void anniversaryKindComputesThisYear();
    void listsOfferTheirChoices();
    void addressLookup_data();
    void addressLookup();
    void addressLookupNothingFound();
    void addressLookupCancelled();
    void roadQueries_data();
    void roadQueries();
    void roadAddressLines_data();
    void roadAddressLines();
    void roadAddressLookup_data();
    void roadAddressLookup();
    void birthdayNeverBlankedByAccident_data();
    void birthdayNeverBlankedByAccident();
    void correctedBirthdaySavesItsYearlyDate();
    void renumberThenCancelKeepsOnlyTheNumber();
    void renumberOfNewCustomerWritesNothing();
    void requiredNameAndCodePage_data();
    void requiredNameAndCodePage();
    void fieldsStopAtTheirByteSize();
    void escapeAsksWithTypedWork_data();
    void escapeAsksWithTypedWork();
    void ageBlankWithoutBirthday();

private:
    std::unique_ptr<TestEnv> m_env;
    RowEditor m_rec;
};

void TstEntryDialog::init()
{
    m_env = std::make_unique<TestEnv>();
    Clock::setFixed(QDateTime(QDate(2005, 5, 10), QTime(10, 0)));
    m_rec = newRecord();
}

void TstEntryDialog::cleanup()
{
    m_env.reset();
    Clock::clearFixed();
}

void TstEntryDialog::opensOnFirstTabWithDates()
{
    m_rec.setValue(QStringLiteral("BirthDay"), QStringLiteral("1980-05-05"));
    m_rec.setValue(QStringLiteral("MarryDay"), QString());
    TFrmGoInput d(m_rec);
    QCOMPARE(d.windowTitle(), QStringLiteral("고객정보 [등록/수정]"));
    QCOMPARE(d.PageControl1->currentIndex(), 0);
    QCOMPARE(d.PageControl1->count(), 4);
    QCOMPARE(d.PageControl1->tabText(0), QStringLiteral("신 상"));
    QCOMPARE(d.PageControl1->tabText(1), QStringLiteral("직 장"));
    QCOMPARE(d.PageControl1->tabText(2), QStringLiteral("거래/담당"));
    QCOMPARE(d.PageControl1->tabText(3), QStringLiteral("메모"));
    QCOMPARE(d.birthdayText(), QStringLiteral("1980-05-05"));
    QCOMPARE(d.anniversaryText(), QString());
    QCOMPARE(d.edGono->text(), QStringLiteral("00001"));
    // The number is shown but cannot be typed over; it changes only through the number change
    // dialog.
    QVERIFY(d.edGono->isReadOnly());
    QCOMPARE(d.edPost1->toolTip(), QStringLiteral("<- 도로명(건물번호)이나 읍면동을 입력한후 엔터하세요"));
    // Fields kept out of the Tab order: the computed ones. The first address
    // lines are typed in too, so they stay in it.
    for (QWidget *w : {static_cast<QWidget *>(d.edYbirthDay), static_cast<QWidget *>(d.edYMarryDay)})
        QVERIFY(!(w->focusPolicy() & Qt::TabFocus));
    for (QWidget *w : {static_cast<QWidget *>(d.edJuso11), static_cast<QWidget *>(d.edJuso21)})
        QVERIFY(w->focusPolicy() & Qt::TabFocus);
    // Focus goes only to an active window, so the test waits for activation before checking that
    // the name field has it.
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.edName);
}

void TstEntryDialog::enterAndArrowsMove()
{
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Enter and Down move to the next field and Up to the previous one, in the order the first
    // page is filled in.
    d.edName->setFocus();
    QTest::keyClick(d.edName, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.edTel1);
    QTest::keyClick(d.edTel1, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), d.edHandPhone);
    QTest::keyClick(d.edHandPhone, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), d.edTel1);
    // The calendar list keeps its arrows but moves on with Enter.
    d.cbBEm->setFocus();
    // On the calendar list Down changes the choice instead of moving on, so afterwards the list
    // still has focus and shows 양.
    QTest::keyClick(d.cbBEm, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), d.cbBEm);
    QCOMPARE(d.cbBEm->currentText(), QStringLiteral("양"));
    QTest::keyClick(d.cbBEm, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.edNai);
    // Enter skips the this-year fields.
    d.edMarryDay->setFocus();
    QTest::keyClick(d.edMarryDay, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.cbMEm);
    QTest::keyClick(d.cbMEm, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.cbSex);
    // A typed zip code moves on without a search.
    d.edPost1->setFocus();
    // A text that already looks like a zip code is taken as typed: Enter moves to the first
    // address line and no lookup dialog or message appears.
    d.edPost1->setText(QStringLiteral("135-080"));
    QTest::keyClick(d.edPost1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.edJuso11);
    QVERIFY(m_env->prompt()->shown.isEmpty());
    // The last field of a page goes to "확인".
    d.cbDmyn->setFocus();
    QTest::keyClick(d.cbDmyn, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.btnOk);
}

void TstEntryDialog::f9AcceptsEscCancels()
{
    {
        // F9 on the level list accepts and writes the typed telephone into m_rec.
        TFrmGoInput d(m_rec);
        d.show();
        d.edTel1->setText(QStringLiteral("02-555-1234"));
        QTest::keyClick(d.cbLevel, Qt::Key_F9);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(m_rec.text(QStringLiteral("Tel1")), QStringLiteral("02-555-1234"));
    }
    {
        // A second dialog on the same m_rec. The yes is queued before Esc because the question is
        // asked while the key is handled, and the rejected dialog leaves the first telephone in
        // place.
        TFrmGoInput d(m_rec);
        d.show();
        d.edTel1->setText(QStringLiteral("바뀐 번호"));
        m_env->prompt()->yes(); // "입력한 내용을 저장하지 않고 닫을까요?"
        QTest::keyClick(d.edTel1, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
        QCOMPARE(m_rec.text(QStringLiteral("Tel1")), QStringLiteral("02-555-1234"));
    }
    // Nothing reaches the table from the dialog itself.
    QCOMPARE(count(m_env->db(), QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 0);
}

// Up on the first field and Down on the staff list leave the focus where it is, which is why those
// rows end with one name twice; Key_Enter on the account page is the keypad key, unlike
// Key_Return.
void TstEntryDialog::fieldOrderOnEachPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("key");
    // The field the walk starts in, then where the focus is after each key.
    QTest::addColumn<QStringList>("path");
    QTest::newRow("personal, Enter")
        << 0 << int(Qt::Key_Return)
        << QStringList{"cbgLevel",   "edgName", "edTel1", "edHandPhone", "edBirthDay", "cbBEm",    "edNai",
                       "edMarryDay", "cbMEm",   "cbSex",  "edPost1",     "edJuso11",   "edJuso12", "edEmail", "edChuimi",
                       "cbDmto",     "cbDmyn",  "btnOk"};
    QTest::newRow("work, Enter") << 1 << int(Qt::Key_Return)
                                 << QStringList{"edCompany", "edBuseo", "edJikwi", "edTel2", "edFax",
                                                "edPost2",   "edJuso21", "edJuso22", "btnOk"};
    QTest::newRow("account, Enter") << 2 << int(Qt::Key_Enter)
                                    << QStringList{"edOutpay",    "edMiPay",    "edBonusJanPay",  "edIncount", "edFirstDate",
                                                   "edLastDate", "cbDamdangName", "edIssueCnt", "btnOk"};
    QTest::newRow("work, Down") << 1 << int(Qt::Key_Down)
                                << QStringList{"edCompany", "edBuseo", "edJikwi", "edTel2", "edFax",
                                               "edPost2",   "edJuso21", "edJuso22", "btnOk"};
    QTest::newRow("work, Up") << 1 << int(Qt::Key_Up)
                              << QStringList{"edJuso22", "edJuso21", "edPost2", "edFax", "edTel2", "edJikwi", "edBuseo", "edCompany",
                                             "edCompany"};
    // The money boxes' own focus handling leaves the arrows working; the
    // staff list keeps its arrows.
    QTest::newRow("account, Down") << 2 << int(Qt::Key_Down)
                                   << QStringList{"edOutpay",   "edMiPay",       "edBonusJanPay", "edIncount",
                                                  "edFirstDate", "edLastDate", "cbDamdangName", "cbDamdangName"};
}

void TstEntryDialog::fieldOrderOnEachPage()
{
    QFETCH(int, page);
    QFETCH(int, key);
    QFETCH(QStringList, path);
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // The page is chosen before focusing, since a field on a hidden page cannot take focus.
    d.PageControl1->setCurrentIndex(page);
    auto *start = d.findChild<QWidget *>(path.first());
    QVERIFY(start);
    start->setFocus();
    for (qsizetype i = 1; i < path.size(); ++i) {
        // The key goes to whichever widget has focus now, so each step follows the dialog's own
        // moves rather than the test's.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), path.at(i));
    }
    // The walk stays on its page, and nothing was shown or saved on the way.
    QCOMPARE(d.PageControl1->currentIndex(), page);
    QVERIFY(d.isVisible());
    QVERIFY(m_env->prompt()->shown.isEmpty());
    // A path ending on 확인 must also accept with the same key; Down is replaced by Return there, as
    // the button is pressed with Enter.
    if (path.last() == QLatin1String("btnOk")) {
        QTest::keyClick(d.btnOk, Qt::Key(key == Qt::Key_Down ? Qt::Key_Return : key));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
}

// F9 accepts from every widget, the memo and the cancel button included; Esc, and Enter on the
// cancel button, close without saving. The rejecting rows need a yes queued because the test types
// a telephone and a memo first.
void TstEntryDialog::f9AndEscFromAnyPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus"); // object name of the focused widget
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("F9 in the memo") << 3 << "mmMemo" << int(Qt::Key_F9) << true;
    QTest::newRow("F9 in the staff list") << 2 << "cbDamdangName" << int(Qt::Key_F9) << true;
    QTest::newRow("F9 in a work field") << 1 << "edCompany" << int(Qt::Key_F9) << true;
    QTest::newRow("F9 on the number change button") << 0 << "btnGonoEdit" << int(Qt::Key_F9) << true;
    QTest::newRow("F9 on cancel") << 0 << "btnCancel" << int(Qt::Key_F9) << true;
    QTest::newRow("Esc in the memo") << 3 << "mmMemo" << int(Qt::Key_Escape) << false;
    QTest::newRow("Esc in a money field") << 2 << "edOutpay" << int(Qt::Key_Escape) << false;
    QTest::newRow("Enter on cancel") << 0 << "btnCancel" << int(Qt::Key_Return) << false;
}

void TstEntryDialog::f9AndEscFromAnyPage()
{
    QFETCH(int, page);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, accepted);
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.edTel1->setText(QStringLiteral("02-555-1234"));
    d.mmMemo->setPlainText(QStringLiteral("주말 방문"));
    d.PageControl1->setCurrentIndex(page);
    auto *w = d.findChild<QWidget *>(focus);
    QVERIFY(w);
    w->setFocus();
    if (!accepted)
        m_env->prompt()->yes(); // typed work: "입력한 내용을 저장하지 않고 닫을까요?"
    QTest::keyClick(w, Qt::Key(key));
    QCOMPARE(d.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QVERIFY(!d.isVisible());
    QCOMPARE(d.mmMemo->toPlainText(), QStringLiteral("주말 방문")); // no key went into the memo
    // Accepted dialogs copy the typed values into m_rec; rejected ones leave the new record's
    // empty telephone and memo.
    QCOMPARE(m_rec.text(QStringLiteral("Tel1")), accepted ? QStringLiteral("02-555-1234") : QString());
    QCOMPARE(m_rec.text(QStringLiteral("Memo")), accepted ? QStringLiteral("주말 방문") : QString());
    // Only the rejecting rows ask, and they ask exactly once.
    QCOMPARE(m_env->prompt()->texts(),
             accepted ? QStringList() : QStringList{QStringLiteral("입력한 내용을 저장하지 않고 닫을까요?")});
    QCOMPARE(count(m_env->db(), QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 0);
}

// Each row puts a bad value in one field and saves with F9 from the memo page. Dates and the age
// bring their page forward with the field focused, while the money, control-character and length
// refusals leave the memo page showing.
void TstEntryDialog::refusedSaveKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("messagePart");
    QTest::addColumn<int>("pageAfter"); // the page of the refused field, or -1: the page stays
    QTest::newRow("first visit on the account page") << "edFirstDate" << "2005-13-01" << "2005-01-13" << "최초등록" << 2;
    QTest::newRow("half-typed last visit") << "edLastDate" << "2005-05" << "2005-05-09" << "최종방문" << 2;
    QTest::newRow("impossible birthday") << "edBirthDay" << "1980-02-30" << "1980-02-28" << "생일" << 0;
    QTest::newRow("money not a number") << "edMiPay" << "12a" << "1,200" << "숫자만" << -1;
    QTest::newRow("age -5") << "edNai" << "-5" << "35" << "나이는 0에서 150 사이" << 0;
    QTest::newRow("unpaid of 0.4 won") << "edMiPay" << "0.4" << "0" << "원 단위의 금액만" << -1;
    QTest::newRow("ETX in the workplace") << "edCompany" << QStringLiteral("회사\x03") << "회사" << "쓸 수 없는 문자(U+0003)" << -1;
    // Put in by the program (a stored value): shown whole, refused at save.
    QTest::newRow("company name too long") << "edCompany" << QString(16, QChar(0xAC00)) << "새회사" << "너무 깁니다" << -1;
}

void TstEntryDialog::refusedSaveKeepsDialogOpen()
{
    QFETCH(QString, field);
    QFETCH(QString, bad);
    QFETCH(QString, good);
    QFETCH(QString, messagePart);
    QFETCH(int, pageAfter);
    // A copy of the record as it was, to show the refused save wrote nothing into m_rec.
    const RowEditor before = m_rec;
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto *edit = d.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setText(bad);
    d.edTel1->setText(QStringLiteral("02-555-1234"));
    d.PageControl1->setCurrentIndex(3);
    d.mmMemo->setFocus();
    QTest::keyClick(d.mmMemo, Qt::Key_F9);
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected)); // not accepted
    // Exactly one message, an error, whose text must contain the row's part.
    QCOMPARE(m_env->prompt()->shown.size(), 1);
    QCOMPARE(m_env->prompt()->shown.last().kind, QStringLiteral("error"));
    QVERIFY2(m_env->prompt()->lastText().contains(messagePart), qPrintable(m_env->prompt()->lastText()));
    QCOMPARE(m_rec.text(QStringLiteral("Tel1")), before.text(QStringLiteral("Tel1")));
    if (pageAfter >= 0) {
        // The refused date is shown where it can be corrected.
        QCOMPARE(d.PageControl1->currentIndex(), pageAfter);
        QCOMPARE(d.focusWidget(), edit);
    } else {
        QCOMPARE(d.PageControl1->currentIndex(), 3);
    }
    // Corrected, the same dialog saves.
    edit->setText(good);
    // F9 goes to whatever has focus now, which is the corrected field when the page was turned to
    // it.
    QTest::keyClick(d.focusWidget(), Qt::Key_F9);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(m_rec.text(QStringLiteral("Tel1")), QStringLiteral("02-555-1234"));
    // Even the accepted save leaves the table empty: the dialog itself writes no row.
    QCOMPARE(count(m_env->db(), QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 0);
}

// Each row types into the new-number field and presses its keys in turn. Spaces around the number
// are dropped; a taken number shows existsText and a blank one asks for a number, each keeping the
// dialog open; Esc closes with nothing changed.
void TstEntryDialog::renumberDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("keys"); // pressed in turn, starting in the new number
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<bool>("renumbered");
    const QList<int> enterTwice{Qt::Key_Return, Qt::Key_Return};
    const QList<int> f9{Qt::Key_F9};
    QTest::newRow("Enter to 확인, Enter") << "00100" << enterTwice << QString() << true;
    QTest::newRow("F9") << " 00100 " << f9 << QString() << true;
    QTest::newRow("number taken") << "00009" << enterTwice << TFrmGonoEdit::existsText() << false;
    QTest::newRow("no number") << "  " << f9 << QStringLiteral("새 고객번호를 입력하세요.") << false;
    QTest::newRow("Esc") << "00100" << QList<int>{Qt::Key_Escape} << QString() << false;
}

void TstEntryDialog::renumberDialog()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(QString, message);
    QFETCH(bool, renumbered);
    Database &db = m_env->db();
    m_env->addCustomer(customer(QStringLiteral("00007"), QStringLiteral("칠번")));
    m_env->addCustomer(customer(QStringLiteral("00009"), QStringLiteral("구번")));
    addPay(db, QStringLiteral("00007"), QStringLiteral("2005050100001"));
    // Dm's current customer number must follow a successful change and stay 00007 otherwise.
    Dm->setCurrentGono(QStringLiteral("00007"));
    RowEditor rec = RowEditor::load(db, QStringLiteral("Gomast"), customerRow(db, QStringLiteral("00007")).value("Num").toLongLong());
    TFrmGonoEdit d(rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.edNew);
    // Enter on the old number moves to the new one.
    d.edOld->setFocus();
    QTest::keyClick(d.edOld, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.edNew);
    d.edNew->setText(typed);
    for (int k : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k));
    QCOMPARE(m_env->prompt()->lastText(), message);
    const QString gono = renumbered ? QStringLiteral("00100") : QStringLiteral("00007");
    // The dialog stays open only when a message was shown; otherwise it has closed, accepted or
    // not.
    QCOMPARE(d.isVisible(), !message.isEmpty());
    QCOMPARE(d.result(), int(renumbered ? QDialog::Accepted : QDialog::Rejected));
    // savedNum is the record key after a change and 0 when nothing was saved.
    QCOMPARE(d.savedNum(), renumbered ? rec.key() : 0);
    QCOMPARE(rec.text(QStringLiteral("Gono")), gono);
    // Whatever happened, the customer and its payment are under one number, and there are still
    // two customers: the change moves a number and copies no row.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\" WHERE \"Gono\" = ?"), {gono}), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Pay\" WHERE \"Gono\" = ?"), {gono}), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 2);
    QCOMPARE(Dm->currentGono(), gono);
    if (!message.isEmpty())
        QCOMPARE(QApplication::focusWidget(), d.edNew); // typed again where it was refused
}

// Money fields show thousands separators while they lack focus and plain digits, sign kept, while
// they have it. A value typed without separators is grouped again when focus leaves, and the
// values reach m_rec as numbers.
void TstEntryDialog::moneyFieldsDropSeparatorsOnEntry()
{
    m_rec.setValue(QStringLiteral("Outpay"), 1234567.0);
    m_rec.setValue(QStringLiteral("MiPay"), -20000.0);
    m_rec.setValue(QStringLiteral("Incount"), 1200.0);
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(d.edOutpay->text(), QStringLiteral("1,234,567"));
    QCOMPARE(d.edMiPay->text(), QStringLiteral("-20,000"));
    // The account page has to be current for these fields to take focus.
    d.PageControl1->setCurrentIndex(2);
    d.edOutpay->setFocus();
    QCOMPARE(d.edOutpay->text(), QStringLiteral("1234567"));
    d.edOutpay->setText(QStringLiteral("7654321"));
    d.edIncount->setFocus();
    QCOMPARE(d.edIncount->text(), QStringLiteral("1200"));
    QCOMPARE(d.edOutpay->text(), QStringLiteral("7,654,321"));
    d.edMiPay->setFocus();
    QCOMPARE(d.edMiPay->text(), QStringLiteral("-20000"));
    d.btnOk->click();
    QCOMPARE(m_rec.value(QStringLiteral("Outpay")).toDouble(), 7654321.0);
    QCOMPARE(m_rec.value(QStringLiteral("MiPay")).toDouble(), -20000.0);
    QCOMPARE(m_rec.value(QStringLiteral("Incount")).toDouble(), 1200.0);
}

// Changing the calendar kind recomputes this year's birthday and the age, year difference plus
// one: 1980 gives 26 and 1970 gives 36 in 2005, and lunar 12-25 of 1970 lands on 2005-02-03. A
// blank or impossible birthday leaves both stored values alone.
void TstEntryDialog::birthdayKindComputesThisYear_data()
{
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("yBirth");
    QTest::addColumn<QString>("nai");
    // Before: YbirthDay "old", Nai 7.
    QTest::newRow("solar") << "1980-05-05" << "양" << "2005-05-05" << "26";
    QTest::newRow("lunar") << "1970-12-25" << "음" << "2005-02-03" << "36";
    QTest::newRow("blank birthday changes nothing") << "" << "양" << "old" << "7";
    QTest::newRow("impossible date changes nothing") << "1980-02-30" << "양" << "old" << "7";
}

void TstEntryDialog::birthdayKindComputesThisYear()
{
    QFETCH(QString, birth);
    QFETCH(QString, kind);
    QFETCH(QString, yBirth);
    QFETCH(QString, nai);
    m_rec.setValue(QStringLiteral("BirthDay"), birth);
    m_rec.setValue(QStringLiteral("YbirthDay"), QStringLiteral("old"));
    m_rec.setValue(QStringLiteral("Nai"), 7);
    TFrmGoInput d(m_rec);
    // Opening the dialog recomputes nothing; the stored value is shown.
    QCOMPARE(d.edYbirthDay->text(), QStringLiteral("old"));
    d.cbBEm->setCurrentIndex(d.cbBEm->findText(kind));
    QCOMPARE(d.edYbirthDay->text(), yBirth);
    QCOMPARE(d.edNai->text(), nai);
    // A later change of the date alone recomputes too.
    d.edBirthDay->setDateText(QStringLiteral("1990-01-01"));
    QCOMPARE(d.edYbirthDay->text(), CustomerService::thisYearDate(QStringLiteral("1990-01-01"), d.cbBEm->currentText()).value());
    // 1990 seen in 2005: 2005 - 1990 + 1 = 16.
    QCOMPARE(d.edNai->text(), QStringLiteral("16"));
}

void TstEntryDialog::anniversaryKindComputesThisYear()
{
    m_rec.setValue(QStringLiteral("MarryDay"), QStringLiteral("2001-11-11"));
    m_rec.setValue(QStringLiteral("Nai"), 7);
    TFrmGoInput d(m_rec);
    // Choosing solar for the anniversary brings 2001-11-11 into this year as 2005-11-11.
    d.cbMEm->setCurrentIndex(d.cbMEm->findText(QStringLiteral("양")));
    QCOMPARE(d.edYMarryDay->text(), QStringLiteral("2005-11-11"));
    QCOMPARE(d.edNai->text(), QStringLiteral("7")); // no age from an anniversary
}

void TstEntryDialog::listsOfferTheirChoices()
{
    m_env->db().insert(QStringLiteral("Damdang"), {{"dName", "박담당"}});
    m_rec.setValue(QStringLiteral("DamdangName"), QStringLiteral("퇴사자"));
    TFrmGoInput d(m_rec);
    // Collects every item of a combo box, in order.
    auto items = [](QComboBox *c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            r << c->itemText(i);
        return r;
    };
    // Fixed lists with the new customer's defaults chosen; sex has no default, so nothing is
    // chosen and an empty value is saved.
    QCOMPARE(items(d.cbLevel), (QStringList{"VIP", "골드", "실버"}));
    QCOMPARE(d.cbLevel->currentText(), QStringLiteral("실버"));
    QCOMPARE(items(d.cbSex), (QStringList{"남", "여"}));
    QCOMPARE(d.cbSex->currentIndex(), -1);
    QCOMPARE(items(d.cbBEm), (QStringList{"양", "음"}));
    QCOMPARE(items(d.cbDmto), (QStringList{"자택", "직장"}));
    QCOMPARE(d.cbDmto->currentText(), QStringLiteral("자택"));
    QCOMPARE(items(d.cbDmyn), (QStringList{"허용", "거부"}));
    QCOMPARE(d.cbDmyn->currentText(), QStringLiteral("허용"));
    // A staff member no longer on the list is still shown and kept.
    QCOMPARE(items(d.cbDamdang), (QStringList{"", "박담당", "퇴사자"}));
    QCOMPARE(d.cbDamdang->currentText(), QStringLiteral("퇴사자"));
    d.btnOk->click();
    QCOMPARE(m_rec.text(QStringLiteral("DamdangName")), QStringLiteral("퇴사자"));
    QCOMPARE(m_rec.text(QStringLiteral("Sex")), QString());
}

void TstEntryDialog::addressLookup_data()
{
    // Runs the same lookup from the home and from the work address fields.
    QTest::addColumn<bool>("work");
    QTest::newRow("home address") << false;
    QTest::newRow("work address") << true;
}

void TstEntryDialog::addressLookup()
{
    QFETCH(bool, work);
    Database &db = m_env->db();
    // Two of the three rows contain 역삼, so the lookup lists two and leaves out 충무로1가.
    addZip(db, "135-080", "강남구", "역삼동", "");
    addZip(db, "135-081", "강남구", "역삼1동", "역삼빌딩");
    addZip(db, "100-011", "중구", "충무로1가", "");
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QLineEdit *post = work ? d.edPost2 : d.edPost1;
    QLineEdit *line1 = work ? d.edJuso21 : d.edJuso11;
    QLineEdit *line2 = work ? d.edJuso22 : d.edJuso12;
    d.PageControl1->setCurrentIndex(work ? 1 : 0);
    post->setFocus();
    post->setText(QStringLiteral("역삼"));
    int rows = 0;
    QString title;
    QStringList headers;
    // The scripted prompt calls this when the lookup dialog opens: it records the title, row count
    // and headers, picks the second row and presses Enter there as a user would, then reports the
    // dialog accepted.
    m_env->prompt()->onDialog([&](QDialog *dlg) {
        auto *pf = qobject_cast<TFrmPostFind *>(dlg);
        title = pf->windowTitle();
        rows = pf->DBGrid1->model()->rowCount();
        for (int c = 0; c < pf->DBGrid1->model()->columnCount(); ++c)
            headers << pf->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
        pf->DBGrid1->setCurrentIndex(pf->DBGrid1->model()->index(1, 0));
        QTest::keyClick(pf->DBGrid1, Qt::Key_Return);
        return int(QDialog::Accepted);
    });
    QTest::keyClick(post, Qt::Key_Return);
    QCOMPARE(title, QStringLiteral("우편번호 찾기(선택 후 엔터를 누르세요)"));
    QCOMPARE(rows, 2);
    QCOMPARE(headers, (QStringList{"우편번호", "시도", "시군구", "읍면동", "리", "도서", "번지", "대량발송처"}));
    // Row 1 is 135-081: its code replaces the typed search, the place names go on the first
    // address line and the building on the second.
    QCOMPARE(post->text(), QStringLiteral("135-081"));
    QCOMPARE(line1->text(), QStringLiteral("서울 강남구 역삼1동  "));
    QCOMPARE(line2->text(), QStringLiteral("역삼빌딩"));
    QCOMPARE(d.focusWidget(), line2); // the dialog's focus once it is active again
    // The cursor sits at the end of the second line, ready for the rest of the address.
    QCOMPARE(line2->cursorPosition(), line2->text().size());
}

void TstEntryDialog::addressLookupNothingFound()
{
    addZip(m_env->db(), "135-080", "강남구", "역삼동", "");
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.edPost1->setFocus();
    // Quote and wildcard characters are searched as typed, not as SQL.
    for (const char *t : {"없는동", "역'삼", "%", "역_동", "\\"}) {
        d.edPost1->setText(QString::fromUtf8(t));
        QTest::keyClick(d.edPost1, Qt::Key_Return);
        // Each search is answered with the same message and leaves focus in the zip field for
        // another try.
        QCOMPARE(m_env->prompt()->lastText(), QStringLiteral("자료가 없습니다."));
        QCOMPARE(QApplication::focusWidget(), d.edPost1);
    }
    // Nothing was filled in, and the register still holds its single row.
    QCOMPARE(d.edJuso11->text(), QString());
    QCOMPARE(count(m_env->db(), QStringLiteral("SELECT count(*) FROM \"Zipcode\"")), 1);
}

void TstEntryDialog::addressLookupCancelled()
{
    addZip(m_env->db(), "135-080", "강남구", "역삼동", "");
    TFrmGoInput d(m_rec);
    d.edPost1->setText(QStringLiteral("역삼"));
    // Esc in the list rejects the lookup; the typed search stays in the zip field and the address
    // stays empty.
    m_env->prompt()->onDialog([](QDialog *dlg) {
        QTest::keyClick(static_cast<TFrmPostFind *>(dlg)->DBGrid1, Qt::Key_Escape);
        return int(QDialog::Rejected);
    });
    QTest::keyClick(d.edPost1, Qt::Key_Return);
    QCOMPARE(d.edPost1->text(), QStringLiteral("역삼"));
    QCOMPARE(d.edJuso11->text(), QString());
}

void TstEntryDialog::roadQueries_data()
{
    // Rows split a search into road, building number and sub-number; main 0 means no building
    // number and sub -1 no sub-number. In the rows a road name ends in 로 or 길, digits inside it
    // included, and the number may follow with or without a space; a dong or ri, even with a lot
    // number, is not a road.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("road"); // empty: not a road
    QTest::addColumn<qint64>("main");
    QTest::addColumn<qint64>("sub");
    QTest::newRow("road and number") << "세종대로 209" << "세종대로" << qint64(209) << qint64(-1);
    QTest::newRow("no space") << "세종대로209" << "세종대로" << qint64(209) << qint64(-1);
    QTest::newRow("sub-number") << "테헤란로 123-4" << "테헤란로" << qint64(123) << qint64(4);
    QTest::newRow("road only") << "테헤란로" << "테헤란로" << qint64(0) << qint64(-1);
    QTest::newRow("digits in the name") << "성환1로 12" << "성환1로" << qint64(12) << qint64(-1);
    QTest::newRow("beon-gil") << "중앙로12번길 7" << "중앙로12번길" << qint64(7) << qint64(-1);
    QTest::newRow("spaces around") << "  을지로   30 " << "을지로" << qint64(30) << qint64(-1);
    QTest::newRow("a dong") << "역삼동" << "" << qint64(0) << qint64(-1);
    QTest::newRow("a ri") << "양근리" << "" << qint64(0) << qint64(-1);
    QTest::newRow("a dong and lot") << "역삼동 736" << "" << qint64(0) << qint64(-1);
}

void TstEntryDialog::roadQueries()
{
    QFETCH(QString, text);
    QFETCH(QString, road);
    QFETCH(qint64, main);
    QFETCH(qint64, sub);
    const auto q = ZipcodeLookup::roadQuery(text);
    QCOMPARE(q.has_value(), !road.isEmpty());
    // A text that is no road gives no query, so only the road rows check the parts.
    if (!q)
        return;
    QCOMPARE(q->road, road);
    QCOMPARE(q->bldMain, main);
    QCOMPARE(q->bldSub, sub);
}

// The address lines hold 40 bytes of CP949 each: a long road-name address
// moves its last words to line 2; the reference part follows when it fits.
void TstEntryDialog::roadAddressLines_data()
{
    QTest::addColumn<QString>("juso");
    QTest::addColumn<QString>("refer");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::newRow("fits") << "서울특별시 종로구 세종대로 209" << "(세종로, 정부서울청사)"
                          << "서울특별시 종로구 세종대로 209" << "(세종로, 정부서울청사)";
    QTest::newRow("no reference") << "경기도 양평군 양평읍 양평로 100-2" << "" << "경기도 양평군 양평읍 양평로 100-2" << "";
    QTest::newRow("too long for one line") << "충청남도 천안시 서북구 성환읍 성환1로 123" << ""
                                           << "충청남도 천안시 서북구 성환읍 성환1로" << "123";
    QTest::newRow("moved words and reference")
        << "경상남도 창원시 마산합포구 진동면 삼진의거대로 1234" << "(진동리)"
        << "경상남도 창원시 마산합포구 진동면" << "삼진의거대로 1234 (진동리)";
    QTest::newRow("reference that no longer fits")
        << "경상남도 창원시 마산합포구 진동면 삼진의거대로 1234" << "(진동리, 진동면행정복지센터별관)"
        << "경상남도 창원시 마산합포구 진동면" << "삼진의거대로 1234";
}

void TstEntryDialog::roadAddressLines()
{
    QFETCH(QString, juso);
    QFETCH(QString, refer);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    // A record built by hand with the three string fields roadAddressOf reads, so no query is
    // needed.
    QSqlRecord r;
    for (const char *f : {"Zipcode", "Juso", "Refer"})
        r.append(QSqlField(QString::fromLatin1(f), QMetaType(QMetaType::QString)));
    r.setValue("Zipcode", "01234");
    r.setValue("Juso", juso);
    r.setValue("Refer", refer);
    const ZipcodeLookup::Address a = ZipcodeLookup::roadAddressOf(r);
    QCOMPARE(a.zipcode, QString("01234"));
    QCOMPARE(a.line1, line1);
    QCOMPARE(a.line2, line2);
    QVERIFY(Cp949Length(a.line1) <= 40);
    QVERIFY(Cp949Length(a.line2) <= 40);
}

// Once road names are imported, Enter in 우편번호 finds a road and building
// (or a 읍면동) there and fills the 5-digit code and the road-name address;
// the old register is not asked.
void TstEntryDialog::roadAddressLookup_data()
{
    // Each row holds the search typed, the number of rows the lookup should list, the index
    // picked, and the zip and two lines expected. The whole road lists both 테헤란로 buildings with
    // 123-4 first, so pick 1 is 152; 역삼 matches both through their dong; 세종로 is no road in the
    // register and is found as the dong of 세종대로 209.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<QString>("line2");
    QTest::newRow("road and number") << "세종대로 209" << 1 << 0 << "03172" << "서울특별시 종로구 세종대로 209"
                                     << "(세종로, 정부서울청사)";
    QTest::newRow("road and sub-number") << "테헤란로 123-4" << 1 << 0 << "06134" << "서울특별시 강남구 테헤란로 123-4"
                                         << "(역삼동)";
    QTest::newRow("whole road") << "테헤란로" << 2 << 1 << "06236" << "서울특별시 강남구 테헤란로 152"
                                << "(역삼동, 강남파이낸스센터)";
    QTest::newRow("a dong") << "역삼" << 2 << 0 << "06134" << "서울특별시 강남구 테헤란로 123-4" << "(역삼동)";
    QTest::newRow("a road not there, as a dong") << "세종로" << 1 << 0 << "03172" << "서울특별시 종로구 세종대로 209"
                                                  << "(세종로, 정부서울청사)";
}

void TstEntryDialog::roadAddressLookup()
{
    QFETCH(QString, typed);
    QFETCH(int, rows);
    QFETCH(int, pick);
    QFETCH(QString, zip);
    QFETCH(QString, line1);
    QFETCH(QString, line2);
    Database &db = m_env->db();
    // A lot-number row for 역삼동 too, which the road lookup must not list: only road columns appear
    // and the row counts leave it out.
    addZip(db, "135-080", "강남구", "역삼동", "");
    addRoad(db, "03172", "종로구", "세종대로", 209, 0, "세종로", "정부서울청사");
    addRoad(db, "06236", "강남구", "테헤란로", 152, 0, "역삼동", "강남파이낸스센터");
    addRoad(db, "06134", "강남구", "테헤란로", 123, 4, "역삼동", "");
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.edPost1->setFocus();
    // Typed key by key: the zip field's own size must not cut the search.
    for (const QChar c : typed) { // keyClicks knows ASCII only
        // A key event with no key code that carries the character as text, which the line edit
        // inserts as typed.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(d.edPost1, &press);
    }
    QCOMPARE(d.edPost1->text(), typed);
    int shown = -1;
    QStringList headers;
    m_env->prompt()->onDialog([&](QDialog *dlg) {
        auto *pf = qobject_cast<TFrmPostFind *>(dlg);
        shown = pf->DBGrid1->model()->rowCount();
        // Only columns left visible count as headers.
        for (int c = 0; c < pf->DBGrid1->model()->columnCount(); ++c)
            if (!pf->DBGrid1->isColumnHidden(c))
                headers << pf->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
        pf->DBGrid1->setCurrentIndex(pf->DBGrid1->model()->index(pick, 0));
        QTest::keyClick(pf->DBGrid1, Qt::Key_Return);
        return int(QDialog::Accepted);
    });
    QTest::keyClick(d.edPost1, Qt::Key_Return);
    QCOMPARE(shown, rows);
    QCOMPARE(headers, (QStringList{"우편번호", "도로명주소", "참고항목", "지번"}));
    QCOMPARE(d.edPost1->text(), zip);
    QCOMPARE(d.edJuso11->text(), line1);
    QCOMPARE(d.edJuso12->text(), line2);
    // Focus ends on the second address line, as with the lot-number register.
    QCOMPARE(d.focusWidget(), d.edJuso12);
}

// Keys on a stored birthday: only a deliberate clear empties it, and then
// this year's birthday and the age go with it.
void TstEntryDialog::birthdayNeverBlankedByAccident_data()
{
    // Each action follows Ctrl+A on the stored birthday. A letter, a composed Hangul syllable or
    // Space must leave the date and its computed fields as they were; Delete or Backspace clears
    // the date, this year's birthday and the age together and emits cleared.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("birth"); // as saved by F9
    QTest::addColumn<QString>("yBirth");
    QTest::addColumn<QString>("nai");
    QTest::newRow("Ctrl+A, a letter") << "letter" << "1980-05-05" << "2005-05-05" << "26";
    QTest::newRow("Ctrl+A, Hangul composed") << "hangul" << "1980-05-05" << "2005-05-05" << "26";
    QTest::newRow("Ctrl+A, Space") << "space" << "1980-05-05" << "2005-05-05" << "26";
    QTest::newRow("Ctrl+A, Delete clears") << "delete" << "" << "" << "";
    QTest::newRow("Ctrl+A, Backspace clears") << "backspace" << "" << "" << "";
}

void TstEntryDialog::birthdayNeverBlankedByAccident()
{
    QFETCH(QString, action);
    QFETCH(QString, birth);
    QFETCH(QString, yBirth);
    QFETCH(QString, nai);
    m_rec.setValue(QStringLiteral("BirthDay"), QStringLiteral("1980-05-05"));
    m_rec.setValue(QStringLiteral("BEm"), QStringLiteral("양"));
    m_rec.setValue(QStringLiteral("YbirthDay"), QStringLiteral("2005-05-05"));
    m_rec.setValue(QStringLiteral("Nai"), 26);
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.edBirthDay->setFocus();
    QTest::keyClick(d.edBirthDay, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(d.edBirthDay->selectedText(), QStringLiteral("1980-05-05"));
    bool cleared = false;
    // Connected after the select-all, so only the action itself can set cleared.
    connect(d.edBirthDay, &DateField::cleared, &d, [&] { cleared = true; });
    if (action == "letter") {
        QTest::keyClick(d.edBirthDay, Qt::Key_X);
    } else if (action == "hangul") {
        // Hangul arrives from an input method as a commit string, not as a key press, so it is
        // sent as an input method event.
        QInputMethodEvent e;
        e.setCommitString(QStringLiteral("가"));
        QApplication::sendEvent(d.edBirthDay, &e);
    } else if (action == "space") {
        QTest::keyClick(d.edBirthDay, Qt::Key_Space);
    } else {
        QTest::keyClick(d.edBirthDay, action == "delete" ? Qt::Key_Delete : Qt::Key_Backspace);
    }
    QCOMPARE(cleared, birth.isEmpty());
    QCOMPARE(d.birthdayText(), birth);
    QCOMPARE(d.edYbirthDay->text(), yBirth);
    QCOMPARE(d.edNai->text(), nai);
    // F9 saves, and the record must carry the same three values without any message.
    QTest::keyClick(d.edBirthDay, Qt::Key_F9);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(m_rec.text(QStringLiteral("BirthDay")), birth);
    QCOMPARE(m_rec.text(QStringLiteral("YbirthDay")), yBirth);
    // Compared as text, so a cleared age must read back as empty text.
    QCOMPARE(m_rec.value(QStringLiteral("Nai")).toString(), nai.isEmpty() ? QString() : nai);
    QVERIFY(m_env->prompt()->shown.isEmpty());
}

// A half-typed date is refused naming the field; corrected, the save
// carries the yearly date and age worked out from it.
void TstEntryDialog::correctedBirthdaySavesItsYearlyDate()
{
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.edBirthDay->setFocus();
    // home(false) moves the cursor to the start without selecting, so the digits fill the date
    // from its first position; five digits leave it half-typed.
    d.edBirthDay->home(false);
    QTest::keyClicks(d.edBirthDay, QStringLiteral("19801"));
    QTest::keyClick(d.edBirthDay, Qt::Key_F9);
    QVERIFY(d.isVisible());
    // The refusal names the field by its label, and focus returns to the date.
    QCOMPARE(m_env->prompt()->lastText(), DateField::invalidText(QStringLiteral("생일")));
    QCOMPARE(d.focusWidget(), d.edBirthDay);
    d.edBirthDay->home(false);
    // Eight digits make 1980-10-10.
    QTest::keyClicks(d.edBirthDay, QStringLiteral("19801010"));
    // Turning the calendar to lunar and back leaves it on solar, the kind the saved yearly date
    // 2005-10-10 is worked out with; the age is 2005 - 1980 + 1 = 26.
    d.cbBEm->setCurrentIndex(d.cbBEm->findText(QStringLiteral("음")));
    d.cbBEm->setCurrentIndex(d.cbBEm->findText(QStringLiteral("양")));
    QTest::keyClick(d.edBirthDay, Qt::Key_F9);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(m_rec.text(QStringLiteral("BirthDay")), QStringLiteral("1980-10-10"));
    QCOMPARE(m_rec.text(QStringLiteral("YbirthDay")), QStringLiteral("2005-10-10"));
    QCOMPARE(m_rec.value(QStringLiteral("Nai")).toInt(), 26);
}

// "변경" on a stored customer posts the number alone; "취소" afterwards
// drops the other edits and says the number stays changed.
void TstEntryDialog::renumberThenCancelKeepsOnlyTheNumber()
{
    Database &db = m_env->db();
    m_env->addCustomer(customer(QStringLiteral("00007"), QStringLiteral("칠번"), {{"Tel1", "02-111-1111"}}));
    RowEditor rec = RowEditor::load(db, QStringLiteral("Gomast"), customerRow(db, QStringLiteral("00007")).value("Num").toLongLong());
    TFrmGoInput d(rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.edTel1->setText(QStringLiteral("02-999-9999"));
    d.edName->setText(QStringLiteral("바뀐이름"));
    // Letters are refused first, then digits go through.
    m_env->prompt()->onDialog([](QDialog *dlg) {
        auto *g = static_cast<TFrmGonoEdit *>(dlg);
        g->edNew->setText(QStringLiteral("A-01"));
        QTest::keyClick(g->edNew, Qt::Key_F9);
        // QVERIFY returns from the function it is in when it fails, and this handler must return
        // an int, so the check runs inside a lambda of its own.
        [&] { QVERIFY(g->isVisible()); }();
        g->edNew->setText(QStringLiteral("00100"));
        QTest::keyClick(g->edNew, Qt::Key_F9);
        return g->result();
    });
    d.btnGonoEdit->click();
    // The letters were refused with digitsText before 00100 was taken.
    QVERIFY(m_env->prompt()->sawText(TFrmGonoEdit::digitsText()));
    QCOMPARE(d.edGono->text(), QStringLiteral("00100"));
    // The change was posted at once and on its own: the stored row has the new number but still
    // the old telephone.
    QCOMPARE(customerRow(db, QStringLiteral("00100")).value("Tel1").toString(), QStringLiteral("02-111-1111"));
    m_env->prompt()->yes(); // the other edits are dropped on purpose
    QTest::keyClick(d.edName, Qt::Key_Escape);
    QCOMPARE(d.result(), int(QDialog::Rejected));
    // Esc asks once about the typed edits; after yes the dialog closes rejected and then says the
    // number stays changed from 00007 to 00100.
    QCOMPARE(m_env->prompt()->lastText(), TFrmGoInput::renumberKeptText(QStringLiteral("00007"), QStringLiteral("00100")));
    const QSqlRecord stored = customerRow(db, QStringLiteral("00100"));
    QCOMPARE(stored.value("Tel1").toString(), QStringLiteral("02-111-1111"));
    QCOMPARE(stored.value("gName").toString(), QStringLiteral("칠번"));
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 1);
    // savedNum reports the row as saved, since the number change was.
    QCOMPARE(d.savedNum(), rec.key());
}

void TstEntryDialog::renumberOfNewCustomerWritesNothing()
{
    Database &db = m_env->db();
    m_env->addCustomer(customer(QStringLiteral("00009"), QStringLiteral("구번")));
    TFrmGoInput d(m_rec);
    // Marks the number as handed out by the counter, a mark the number change must then clear.
    d.setNumberHandedOut(true);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    m_env->prompt()->onDialog([](QDialog *dlg) {
        auto *g = static_cast<TFrmGonoEdit *>(dlg);
        // 00009 belongs to the stored customer and is refused with existsText; 00050 is free.
        g->edNew->setText(QStringLiteral("00009"));
        QTest::keyClick(g->edNew, Qt::Key_F9);
        [&] { QVERIFY(g->isVisible()); }();
        g->edNew->setText(QStringLiteral("00050"));
        QTest::keyClick(g->edNew, Qt::Key_F9);
        return g->result();
    });
    d.btnGonoEdit->click();
    QVERIFY(m_env->prompt()->sawText(TFrmGonoEdit::existsText()));
    QCOMPARE(d.edGono->text(), QStringLiteral("00050"));
    QVERIFY(!d.numberHandedOut()); // chosen by hand: not replaced at posting
    // For a new customer the change alters only the editor; the table still holds just the 00009
    // customer.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 1);
    const int shown = int(m_env->prompt()->shown.size());
    QTest::keyClick(d.edName, Qt::Key_Escape);
    QCOMPARE(int(m_env->prompt()->shown.size()), shown); // nothing was posted, nothing to say
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 1);
}

// A name that is missing or only blanks is refused at save and left as typed. A character with no
// CP949 code is taken out of the field at once, leaving it empty here, and the message names the
// field's label and the character.
void TstEntryDialog::requiredNameAndCodePage_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed"); // inserted as typed or pasted
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("left"); // the field's text afterwards
    QTest::newRow("no name") << "edgName" << "" << "고객성명을 입력하세요." << "";
    QTest::newRow("blank name") << "edgName" << "   " << "고객성명을 입력하세요." << "   ";
    QTest::newRow("emoji in the name") << "edgName" << "홍\U0001F600" << "'고객성명' 항목에 쓸 수 없는 문자(\U0001F600)" << "";
    QTest::newRow("accented letter in the phone") << "edTel1" << "é" << "'자택전화' 항목에 쓸 수 없는 문자(é)" << "";
    QTest::newRow("Hanja outside the code page") << "edChuimi" << "\u4E2A" << "'취미' 항목에 쓸 수 없는 문자(\u4E2A)" << "";
}

void TstEntryDialog::requiredNameAndCodePage()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, left);
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto *edit = d.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setFocus();
    edit->clear();
    // Inserted rather than set, so the text arrives as if typed or pasted.
    edit->insert(typed);
    QTest::keyClick(edit, Qt::Key_F9);
    // The message may appear only once events are processed, so QTRY_VERIFY2 polls while running
    // the event loop; the texts are joined so all of them are searched at once.
    QTRY_VERIFY2(m_env->prompt()->texts().join('|').contains(message), qPrintable(m_env->prompt()->texts().join('|')));
    QCOMPARE(edit->text(), left);
    // Only a refused name keeps the dialog open with focus on the field; the other rows check the
    // message and the field's text.
    if (field == "edgName") {
        QVERIFY(d.isVisible());
        QCOMPARE(d.focusWidget(), edit);
    }
    QCOMPARE(count(m_env->db(), QStringLiteral("SELECT count(*) FROM \"Gomast\"")), 0);
}

void TstEntryDialog::fieldsStopAtTheirByteSize()
{
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.edName->clear();
    // Ten two-byte syllables fill gName's 20 bytes, so the last two of the twelve inserts are
    // dropped.
    for (int i = 0; i < 12; ++i)
        d.edName->insert(QString(QChar(0xAC00))); // typed one by one; gName: 20 bytes
    QCOMPARE(d.edName->text(), QString(10, QChar(0xAC00)));
    d.edTel1->clear();
    QTest::keyClicks(d.edTel1, QStringLiteral("02-1234-5678-9999")); // Tel1: 15 bytes
    // Seventeen characters typed and fifteen kept: the limit counts bytes, one per ASCII
    // character.
    QCOMPARE(d.edTel1->text(), QStringLiteral("02-1234-5678-99"));
    QTest::keyClick(d.edTel1, Qt::Key_F9);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(m_rec.text(QStringLiteral("gName")), QString(10, QChar(0xAC00)));
}

// Esc, "취소" and the close box ask once when something was typed, and
// close at once when nothing was.
void TstEntryDialog::escapeAsksWithTypedWork_data()
{
    // Each row closes by Esc, 취소 or the close box, with or without typed work. Answer 0 keeps the
    // dialog open and 1 lets it close, and with nothing typed no question is asked.
    QTest::addColumn<QString>("typed"); // "tel", "memo", "level" or ""
    QTest::addColumn<QString>("how");   // "esc", "cancel", "close"
    QTest::addColumn<int>("answer");    // 1 yes, 0 no, -1 none expected
    QTest::newRow("nothing typed, Esc") << "" << "esc" << -1;
    QTest::newRow("nothing typed, 취소") << "" << "cancel" << -1;
    QTest::newRow("telephone, Esc, no") << "tel" << "esc" << 0;
    QTest::newRow("telephone, Esc, yes") << "tel" << "esc" << 1;
    QTest::newRow("memo, 취소, yes") << "memo" << "cancel" << 1;
    QTest::newRow("level, close box, no") << "level" << "close" << 0;
}

void TstEntryDialog::escapeAsksWithTypedWork()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(int, answer);
    TFrmGoInput d(m_rec);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    if (typed == QLatin1String("tel")) {
        d.edTel1->setFocus();
        QTest::keyClicks(d.edTel1, QStringLiteral("010-1234-5678"));
    } else if (typed == QLatin1String("memo")) {
        d.PageControl1->setCurrentIndex(3);
        d.mmMemo->setFocus();
        d.mmMemo->insertPlainText(QStringLiteral("단골")); // as typed: keyClicks sends Latin-1 only
    } else if (typed == QLatin1String("level")) {
        d.cbLevel->setCurrentText(QStringLiteral("VIP"));
    }
    // The answer is queued before the close is tried, because the question is asked during it.
    if (answer == 1)
        m_env->prompt()->yes();
    else if (answer == 0)
        m_env->prompt()->no();
    if (how == QLatin1String("esc"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else if (how == QLatin1String("cancel"))
        d.btnCancel->click();
    else
        d.close();
    QCOMPARE(m_env->prompt()->texts(),
             answer < 0 ? QStringList() : QStringList{QStringLiteral("입력한 내용을 저장하지 않고 닫을까요?")});
    // Only a no keeps the dialog on screen.
    QCOMPARE(d.isVisible(), answer == 0);
    // Even a yes discards the typed telephone, so m_rec's stays empty in every case.
    QCOMPARE(m_rec.text(QStringLiteral("Tel1")), QString());
}

// A customer without a birthday has age 0 stored: shown blank, and kept
// as stored when saved.
void TstEntryDialog::ageBlankWithoutBirthday()
{
    {
        // Without a birthday the stored age 0 is shown blank, and saving writes 0 back rather than
        // a null.
        TFrmGoInput d(m_rec);
        d.show();
        QCOMPARE(d.edNai->text(), QString());
        QTest::keyClick(d.edName, Qt::Key_F9);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(m_rec.value(QStringLiteral("Nai")).toInt(), 0);
        QVERIFY(!m_rec.value(QStringLiteral("Nai")).isNull());
    }
    m_rec.setValue(QStringLiteral("BirthDay"), QStringLiteral("1980-05-05"));
    m_rec.setValue(QStringLiteral("Nai"), 26);
    // With a birthday the stored age is shown as stored.
    TFrmGoInput d(m_rec);
    QCOMPARE(d.edNai->text(), QStringLiteral("26"));
}

QTEST_MAIN(TstEntryDialog)
#include "tst_entrydialog.moc"
