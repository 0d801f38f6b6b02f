// A day at the counter on the keyboard alone, through the real windows:
// log in, five sales, a return, a payment, two cash book lines, a backup,
// and closing the program. Every dialog is the program's own, driven by
// keys in the order a cashier presses them; the waits are on conditions.
// Menu entries are chosen by their actions, as Enter on them does.
#include "support/ScriptedPrompt.h"
#include "support/TestEnv.h"

#include "accounts/TFrmAccount.h"
#include "accounts/TFrmAccountInPut.h"
#include "app/Screens.h"
#include "app/TFrmMain.h"
#include "common/Clock.h"
#include "customers/TFrmInPay.h"
#include "customers/TFrmSales.h"
#include "data/Dm.h"
#include "maintenance/ArchivePanel.h"
#include "maintenance/TFrmBackup.h"
#include "sales/PendingCard.h"
#include "sales/TFrmSalesInPut.h"
#include "users/PasswordHash.h"
#include "users/Session.h"
#include "users/TFrmLogIn.h"
#include "widgets/DataGrid.h"
#include "widgets/MoneyEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {
// The fixed clock for the whole day. The backup file name and the BackupDate checked at closing
// both come from this date.
const QDateTime kMorning(QDate(2026, 12, 17), QTime(9, 30));

struct Product
{
    const char *code, *barcode, *name;
    double inPay, danga;
};
// Three products, later found by barcode. Each is inserted with 50 in stock and a zero DcRate, and
// the stock counts at the end are taken from those 50.
const Product kProducts[] = {{"P001", "8800000000011", "샴푸", 6000, 10000},
                             {"P002", "8800000000028", "린스", 3000, 5000},
                             {"P003", "8800000000035", "비누", 1000, 2000}};

// Returns the first column of the first row as an int, for count(*) and other single-value
// queries.
int rows(Database &db, const QString &sql)
{
    return db.scalar(sql).toInt();
}

// Key by key; a Hangul syllable comes as the input method hands it over,
// one key event carrying its text.
void typeText(QWidget *w, const QString &text)
{
    // ASCII characters are sent as ordinary key clicks. Any other character is sent as a press and
    // release pair with Key_unknown, carrying the character as the event text.
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, c.toLatin1());
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void typeInto(QWidget *w, const QString &text, Qt::Key then = Qt::Key_Return)
{
    w->setFocus();
    typeText(w, text);
    // Passing Key_unknown as then types the text without a closing key. The default, Return,
    // confirms the field.
    if (then != Qt::Key_unknown)
        QTest::keyClick(w, then);
}

// What a scripted dialog found wrong; a dialog's script returns an int, so
// it notes the failure, rejects, and the test reports it after.
QStringList g_failures;
// Polls cond for up to ms milliseconds. On timeout it records the condition's source text in
// g_failures and returns Rejected from the enclosing callback, so it can only be used inside a
// lambda that returns int. A wait of 0 makes it a plain check.
#define TRY_OR_REJECT(cond, ms)                                                                                        \
    do {                                                                                                               \
        if (!QTest::qWaitFor([&] { return bool(cond); }, ms)) {                                                        \
            g_failures << QStringLiteral(#cond);                                                                       \
            return int(QDialog::Rejected);                                                                             \
        }                                                                                                              \
    } while (false)

// The button as the keyboard reaches it: focus, then Space.
void press(QAbstractButton *b)
{
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
}
} // namespace

class TstShopDay : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    // HOME and XDG_DATA_HOME point at a temporary folder for the whole run, so files placed under
    // the home or data paths stay inside it.
    void initTestCase()
    {
        QDir().mkpath(m_home.filePath(QStringLiteral("share")));
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("share"))));
    }
    void wholeDayOnTheKeyboard();
};

void TstShopDay::wholeDayOnTheKeyboard()
{
    TestEnv env;
    Clock::setFixed(kMorning);
    PendingCard::clear();
    Database &db = env.db();
    ScriptedPrompt *prompt = env.prompt();
    // Three customers with zero balances. Sale::customerRow counts on the sales list showing them
    // in this order.
    for (const char *gono : {"00001", "00002", "00003"})
        db.insert(QStringLiteral("Gomast"), {{"Gono", QString::fromLatin1(gono)}, {"gName", QStringLiteral("손님%1").arg(gono)},
                                             {"gLevel", "실버"}, {"Outpay", 0.0}, {"MiPay", 0.0}, {"BonusJanPay", 0.0},
                                             {"Incount", 0.0}, {"FirstDate", "2026-01-01"}, {"LastDate", "2026-12-01"}});
    for (const Product &p : kProducts)
        db.insert(QStringLiteral("Sangpum"), {{"ComCode", "0001"}, {"SangCode", QString::fromUtf8(p.code)},
                                              {"BarCode", QString::fromUtf8(p.barcode)}, {"SangName", QString::fromUtf8(p.name)},
                                              {"InPay", p.inPay}, {"Danga", p.danga}, {"DcRate", 0.0}, {"Jaego", 50},
                                              {"SafeJaego", 3}});
    db.insert(QStringLiteral("GaeJung"), {{"GaejungCode", "0001"}, {"GaejungName", "잡수입"}, {"Gubun", "수입"}});
    db.insert(QStringLiteral("GaeJung"), {{"GaejungCode", "0002"}, {"GaejungName", "소모품"}, {"Gubun", "지출"}});
    db.insert(QStringLiteral("Damdang"), {{"dName", "점장"}, {"Passwd", HashPassword(QStringLiteral("counter-2026"))},
                                          {"Level", "마스터"}});
    // EventChk is off, and BackupChk 1 with a BackupDate one day before kMorning sets up the
    // automatic backup that closing brings up at the end.
    env.dm()->updateSetup({{QStringLiteral("EventChk"), 0.0}, {QStringLiteral("BackupChk"), 1.0},
                           {QStringLiteral("BackupDate"), QStringLiteral("2026-12-16")}});

    // ---- Open: the login, typed.
    TFrmMain main;
    RegisterScreens(&main);
    // The login callback is set first and Prompt::execDialog runs the dialog through the prompt.
    // Return in the password field submits, and the dialog's own result is passed back.
    prompt->onDialog([](QDialog *d) {
        auto *login = qobject_cast<TFrmLogIn *>(d);
        if (!login)
            return int(QDialog::Rejected);
        login->edtUser->setFocus();
        // The edit text is cleared first, so the typed name is the only text in the box.
        if (login->edtUser->isEditable())
            login->edtUser->setEditText(QString());
        typeText(login->edtUser, QStringLiteral("점장"));
        QTest::keyClick(login->edtUser, Qt::Key_Tab);
        typeText(login->edtPasswd, QStringLiteral("counter-2026"));
        QTest::keyClick(login->edtPasswd, Qt::Key_Return);
        return login->result();
    });
    {
        TFrmLogIn login;
        Prompt::execDialog(&login);
    }
    // On failure the message shows every text the prompt displayed, joined with " | ".
    QVERIFY2(Session::LoggedIn, qPrintable(prompt->texts().join(QStringLiteral(" | "))));
    QCOMPARE(Session::CurrentUser, QStringLiteral("점장"));
    // The window is shown and activated only after the login, so FormActivate sees the logged-in
    // session.
    main.show();
    main.FormActivate();

    // ---- The counter: five sales, a return, a payment.
    struct Sale
    {
        int customerRow; // the customer's place in the list
        QStringList barcodes;
        bool isReturn;
    };
    // Six visits, to the customers in rows 0, 1, 2, 0, 1 and 2. Five are sales of 1, 2, 1, 1 and 2
    // items and one is a return of one 비누, for 8 item lines in all.
    const QList<Sale> sales = {{0, {"8800000000011"}, false},
                               {1, {"8800000000028", "8800000000035"}, false},
                               {2, {"8800000000035"}, false},
                               {0, {"8800000000028"}, false},
                               {1, {"8800000000011", "8800000000011"}, false},
                               {2, {"8800000000035"}, true}};
    // saleDialogs counts the TFrmSalesInPut dialogs seen. counterDone is set only if the script on
    // the sales screen runs to its end.
    int saleDialogs = 0;
    bool counterDone = false;
    // Handles the TFrmSales screen opened by menuSales. Inside it, the callback for each nested
    // dialog is registered again before the key that opens that dialog.
    prompt->onDialog([&](QDialog *d) {
        auto *s = qobject_cast<TFrmSales *>(d);
        if (!s)
            return int(QDialog::Rejected);
        // Waits until the customer list holds at least three rows before moving in it.
        TRY_OR_REJECT(s->DBGrid->model() && s->DBGrid->model()->rowCount() >= 3, 10000);
        for (const Sale &sale : sales) {
            s->DBGrid->setFocus();
            // Ctrl+Home goes to the first row, then Down is pressed customerRow times.
            QTest::keyClick(s->DBGrid, Qt::Key_Home, Qt::ControlModifier);
            for (int i = 0; i < sale.customerRow; ++i)
                QTest::keyClick(s->DBGrid, Qt::Key_Down);
            // Each pass replaces the callback with one for this visit's entry dialog. It selects
            // the return button when needed, types each barcode followed by Return, then presses
            // F9.
            prompt->onDialog([&, sale](QDialog *dd) {
                auto *in = qobject_cast<TFrmSalesInPut *>(dd);
                if (!in)
                    return int(QDialog::Rejected);
                ++saleDialogs;
                if (sale.isReturn)
                    press(in->rbReturn);
                for (const QString &code : sale.barcodes)
                    typeInto(in->edBarCode, code);
                QTest::keyClick(in->edBarCode, Qt::Key_F9);
                return in->result();
            });
            s->clearReaderBuffer();
            QTest::keyClick(s->DBGrid, Qt::Key_Return);
        }
        // A payment of 3,000 in cash from the first customer.
        s->DBGrid->setFocus();
        QTest::keyClick(s->DBGrid, Qt::Key_Home, Qt::ControlModifier);
        // The payment dialog gets 3000 in its cash field, then F9.
        prompt->onDialog([](QDialog *dd) {
            auto *pay = qobject_cast<TFrmInPay *>(dd);
            if (!pay)
                return int(QDialog::Rejected);
            typeInto(pay->edCashPay, QStringLiteral("3000"), Qt::Key_F9);
            return pay->result();
        });
        // Opens the payment for the customer selected by Ctrl+Home above, the first one.
        press(s->btnInpay);
        // Esc on the list closes the screen.
        s->DBGrid->setFocus();
        QTest::keyClick(s->DBGrid, Qt::Key_Escape);
        counterDone = true;
        return s->result();
    });
    main.menuItem("menuSales")->trigger();
    // Failures noted by TRY_OR_REJECT inside the callbacks are reported here, after the screen has
    // closed.
    QVERIFY2(g_failures.isEmpty(), qPrintable(g_failures.join(QStringLiteral(" | "))));
    QVERIFY(counterDone);
    QCOMPARE(saleDialogs, 6);
    // Pay gets one row per visit and one for the payment: five "판매", one "반품" and one "입금". Sales
    // gets one row per scanned item, 8 in all.
    QCOMPARE(rows(db, "SELECT count(*) FROM \"Pay\" WHERE \"Gjong\" = '판매'"), 5);
    QCOMPARE(rows(db, "SELECT count(*) FROM \"Pay\" WHERE \"Gjong\" = '반품'"), 1);
    QCOMPARE(rows(db, "SELECT count(*) FROM \"Pay\" WHERE \"Gjong\" = '입금'"), 1);
    QCOMPARE(rows(db, "SELECT count(*) FROM \"Sales\""), 8);
    // Stock: 샴푸 3 out, 린스 2, 비누 2 out and 1 back.
    QCOMPARE(rows(db, "SELECT \"Jaego\" FROM \"Sangpum\" WHERE \"SangCode\" = 'P001'"), 47);
    QCOMPARE(rows(db, "SELECT \"Jaego\" FROM \"Sangpum\" WHERE \"SangCode\" = 'P002'"), 48);
    QCOMPARE(rows(db, "SELECT \"Jaego\" FROM \"Sangpum\" WHERE \"SangCode\" = 'P003'"), 49);

    // ---- The cash book: an income line, F8, an expense line, F9.
    bool bookDone = false;
    // The cash-book callback registers the entry dialog's callback first, then presses Insert on
    // the grid, which opens that dialog.
    prompt->onDialog([&](QDialog *d) {
        auto *book = qobject_cast<TFrmAccount *>(d);
        if (!book)
            return int(QDialog::Rejected);
        prompt->onDialog([](QDialog *dd) {
            auto *in = qobject_cast<TFrmAccountInPut *>(dd);
            if (!in)
                return int(QDialog::Rejected);
            // Each wait confirms that focus has moved on its own to the field the next keys are
            // for; if it has not, the script fails.
            typeInto(in->edCode, QStringLiteral("1"));
            TRY_OR_REJECT(in->edText->hasFocus(), 5000);
            typeInto(in->edText, QStringLiteral("택배 대행"));
            TRY_OR_REJECT(in->edIn->hasFocus(), 5000);
            typeInto(in->edIn, QStringLiteral("12000"), Qt::Key_F8);
            // After F8 stores the income line, focus is expected back in the code field for the
            // expense line.
            TRY_OR_REJECT(in->edCode->hasFocus(), 5000);
            typeInto(in->edCode, QStringLiteral("2"));
            typeInto(in->edText, QStringLiteral("봉투"));
            TRY_OR_REJECT(in->edOut->hasFocus(), 5000);
            typeInto(in->edOut, QStringLiteral("4000"), Qt::Key_F9);
            return in->result();
        });
        book->DBGrid->setFocus();
        QTest::keyClick(book->DBGrid, Qt::Key_Insert);
        // With no earlier lines, 12,000 in less 4,000 out gives 8,000. Both are checked without
        // waiting because the entry dialog has already closed.
        TRY_OR_REJECT(book->edBalance->text() == QStringLiteral("8,000"), 0);
        TRY_OR_REJECT(book->edClosing->text() == QStringLiteral("8,000"), 0);
        book->DBGrid->setFocus();
        QTest::keyClick(book->DBGrid, Qt::Key_Escape);
        bookDone = true;
        return book->result();
    });
    main.menuItem("menuAccount")->trigger();
    QVERIFY2(g_failures.isEmpty(), qPrintable(g_failures.join(QStringLiteral(" | "))));
    QVERIFY(bookDone);
    // Two Account rows: the income line and the expense line.
    QCOMPARE(rows(db, "SELECT count(*) FROM \"Account\""), 2);

    // ---- The backup: "백업" by the keyboard, its message, then "닫기".
    bool backedUp = false;
    // Presses the save button, waits up to 60 s for a shown text containing "압축하였습니다", then
    // presses the close button.
    prompt->onDialog([&](QDialog *d) {
        auto *b = qobject_cast<TFrmBackup *>(d);
        if (!b)
            return int(QDialog::Rejected);
        press(b->btnSave());
        TRY_OR_REJECT(!prompt->texts().filter(QStringLiteral("압축하였습니다")).isEmpty(), 60000);
        press(b->btnClose());
        backedUp = true;
        return b->result();
    });
    main.menuItem("menuBackup")->trigger();
    QVERIFY2(g_failures.isEmpty(), qPrintable(g_failures.join(QStringLiteral(" | "))));
    QVERIFY(backedUp);
    // The archive is named after the fixed day and placed in BackupFolder().
    QVERIFY(QFileInfo::exists(QDir(BackupFolder()).filePath(QStringLiteral("2026-12-17.zip"))));

    // ---- Close: the last automatic backup was yesterday (a backup from the
    // menu does not move its date) and the interval is one day, so closing
    // brings up the automatic backup "자료저장" once, and nothing else.
    const int dialogsBefore = int(prompt->shown.size());
    // At closing, only a dialog titled "자료저장" is accepted, and any other is rejected.
    prompt->onDialog([](QDialog *d) { return int(d->windowTitle() == QStringLiteral("자료저장") ? QDialog::Accepted : QDialog::Rejected); });
    main.close();
    QStringList after;
    for (int i = dialogsBefore; i < prompt->shown.size(); ++i)
        after << prompt->shown[i].kind + QLatin1Char(':') + prompt->shown[i].text;
    QCOMPARE(after, QStringList{QStringLiteral("dialog:자료저장")});
    // Accepting the automatic backup moved BackupDate to the fixed day.
    QCOMPARE(env.dm()->setupValue(QStringLiteral("BackupDate")).toString(), QStringLiteral("2026-12-17"));
    // Every queued yes/no answer was used.
    QCOMPARE(prompt->unusedAnswers(), 0);
    // Session and the clock are global, so they are reset for whatever runs next.
    Session::LoggedIn = false;
    Session::CurrentUser.clear();
    Session::CurrentLevel.clear();
    Clock::clearFixed();
}

QTEST_MAIN(TstShopDay)
#include "tst_shopday.moc"
