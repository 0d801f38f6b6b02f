// Renders the customer screens with data to PNG files for a visual check:
//   TAMVO_SCREENS_DIR=/some/dir customers_tst_render
// Skipped without the variable.
#include "CustTestUtil.h"
#include "customers/CustomerService.h"
#include "widgets/DateField.h"
#include "data/RowEditor.h"
#include "customers/TFrmDetailSales.h"
#include "customers/TFrmGoFind.h"
#include "customers/TFrmGoInput.h"
#include "customers/TFrmGonoEdit.h"
#include "customers/TFrmMessage.h"
#include "customers/TFrmPostFind.h"
#include "customers/TFrmSales.h"
#include "customers/TFrmYeyak.h"
#include "common/TextUtil.h"
#include "data/TransactionQueries.h"
#include "data/ZipcodeQueries.h"
#include "users/Session.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace custtest;

class TstRender : public QObject
{
    Q_OBJECT

private slots:
    void renderScreens();
};

void TstRender::renderScreens()
{
    const QString dir = qEnvironmentVariable("TAMVO_SCREENS_DIR");
    if (dir.isEmpty())
        QSKIP("TAMVO_SCREENS_DIR not set");
    QDir().mkpath(dir);
    auto save = [&dir](QWidget *w, const char *name) {
        QCoreApplication::processEvents();
        QVERIFY(w->grab().save(QDir(dir).filePath(QString::fromLatin1(name))));
    };
    TestEnv env;
    Clock::setFixed(QDateTime(QDate(2005, 5, 10), QTime(14, 20)));
    Session::CurrentLevel = kLevelMaster;
    Database &db = env.db();
    db.insert(QStringLiteral("Damdang"), {{"dName", "박담당"}});
    db.insert(QStringLiteral("Damdang"), {{"dName", "최상담"}});
    const char *surnames[] = {"김", "이", "박", "최", "정", "강", "조", "윤"};
    const char *given[] = {"민수", "서연", "지훈", "하은", "현우", "수빈", "영호", "예린", "도윤", "지아"};
    {
        Transaction tx(db);
        for (int i = 1; i <= 240; ++i) {
            const QString g = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
            db.insert(QStringLiteral("Gomast"),
                      {{"Gono", g},
                       {"gName", QString::fromUtf8(surnames[i % 8]) + QString::fromUtf8(given[(i / 8) % 10])},
                       {"gLevel", i % 5 == 0 ? "VIP" : i % 3 == 0 ? "골드" : "실버"},
                       {"YbirthDay", QStringLiteral("2005-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0'))},
                       {"YMarryDay", i % 4 == 0 ? QStringLiteral("2005-10-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')) : QString()},
                       {"Sex", i % 2 ? "여" : "남"},
                       {"Nai", 20 + i % 45},
                       {"Tel1", QStringLiteral("02-%1-%2").arg(500 + i).arg(1000 + i * 7)},
                       {"HandPhone", QStringLiteral("010-%1-%2").arg(3000 + i).arg(5000 + i * 3)},
                       {"Email", QStringLiteral("member%1@mail.kr").arg(i)},
                       {"Outpay", double(i * 12345 % 900000)},
                       {"BonusJanPay", double(i * 345 % 30000)},
                       {"MiPay", double(i % 7 == 0 ? 15000 : 0)},
                       {"Incount", double(i % 30 + 1)},
                       {"FirstDate", "2004-03-02"},
                       {"LastDate", "2005-05-08"},
                       {"Memo", "염색 선호, 두피 민감\r\n주말 오전 방문"}});
        }
        const char *items[] = {"샴푸 500ml", "트리트먼트", "헤어 에센스", "염색약", "빗"};
        for (int k = 0; k < 9; ++k) {
            const QString code = QStringLiteral("200505%1%2").arg(k + 1, 2, 10, QLatin1Char('0')).arg(k + 1, 5, 10, QLatin1Char('0'));
            const bool payment = k % 4 == 3;
            db.insert(QStringLiteral("Pay"), {{"Gjong", payment ? "입금" : "판매"},
                                              {"Gono", "00012"},
                                              {"GDate", QStringLiteral("2005-05-%1").arg(k + 1, 2, 10, QLatin1Char('0'))},
                                              {"GWeek", WeekdayName(QDate(2005, 5, k + 1))},
                                              {"GTime", "14:20"},
                                              {"SalesCode", code},
                                              {"InSumPay", payment ? 0.0 : 21000.0},
                                              {"SumPay", payment ? 0.0 : 35000.0},
                                              {"DcPay", payment ? 0.0 : 1500.0},
                                              {"CashPay", payment ? 15000.0 : 20000.0},
                                              {"CreditPay", payment ? 0.0 : 13500.0},
                                              {"MiPay", payment ? -15000.0 : 0.0},
                                              {"UsePoint", 0.0},
                                              {"BonusPoint", payment ? 0.0 : 1675.0},
                                              {"Bigo", payment ? "미수 입금" : ""},
                                              {"CardSa", payment ? "" : "비씨"}});
            if (!payment)
                for (int l = 0; l < 3; ++l)
                    db.insert(QStringLiteral("Sales"), {{"SalesCode", code},
                                                        {"Gjong", "판매"},
                                                        {"Gono", "00012"},
                                                        {"GDate", QStringLiteral("2005-05-%1").arg(k + 1, 2, 10, QLatin1Char('0'))},
                                                        {"GWeek", WeekdayName(QDate(2005, 5, k + 1))},
                                                        {"GTime", "14:20"},
                                                        {"SangCode", QStringLiteral("P%1").arg(l + 1, 3, 10, QLatin1Char('0'))},
                                                        {"Barcode", QStringLiteral("880123456789%1").arg(l)},
                                                        {"SangName", QString::fromUtf8(items[(k + l) % 5])},
                                                        {"InPay", 7000.0},
                                                        {"Danga", 12000.0},
                                                        {"Su", 1},
                                                        {"DcPay", 500.0},
                                                        {"SumPay", 11500.0}});
        }
        db.insert(QStringLiteral("Yeyak"), {{"Gono", "00012"}, {"GDate", "2005-05-02"}, {"Damdang", "박담당"},
                                            {"YDate", "2005-05-16"},
                                            {"Bigo", "다음 방문 때 뿌리 염색 예약. 두피가 민감하여 저자극 제품 안내하고 샘플 제공함."}});
        db.insert(QStringLiteral("Yeyak"), {{"Gono", "00012"}, {"GDate", "2005-05-09"}, {"Damdang", "최상담"},
                                            {"YDate", "2005-05-23"}, {"Bigo", "트리트먼트 상담"}});
        for (const char *dong : {"역삼1동", "역삼2동", "역삼동"})
            db.insert(QStringLiteral("Zipcode"), {{"Zipcode", "135-080"}, {"Sido", "서울"}, {"Gugun", "강남구"},
                                                  {"Dong", QString::fromUtf8(dong)}, {"Ri", ""}, {"iland", ""},
                                                  {"Bunji", "1~50"}, {"abulk", ""}});
        tx.commit();
    }

    TFrmSales screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.FormActivate();
    QVERIFY(screen.locateCustomer(QStringLiteral("00012")));
    screen.Memo->setVisible(true);
    screen.Memo->setPlainText(QStringLiteral("[14:20:01] ENQ\n[14:20:01] ACK\n[14:20:02] 카드 기록 완료"));
    QCoreApplication::processEvents(); // the memo's layout settles
    save(&screen, "customers_screen.png");
    screen.Memo->setVisible(false);
    screen.PageControl1->setCurrentIndex(1);
    save(&screen, "customers_screen-consultations.png");
    screen.PageControl1->setCurrentIndex(0);

    RowEditor rec = RowEditor::load(db, QStringLiteral("Gomast"), Dm->currentCustomer().value("Num").toLongLong());
    rec.setValue(QStringLiteral("BirthDay"), QStringLiteral("1978-05-12"));
    rec.setValue(QStringLiteral("BEm"), QStringLiteral("양"));
    rec.setValue(QStringLiteral("Post1"), QStringLiteral("135-080"));
    rec.setValue(QStringLiteral("Juso11"), QStringLiteral("서울 강남구 역삼1동  "));
    rec.setValue(QStringLiteral("Juso12"), QStringLiteral("테헤란로 123 4층"));
    rec.setValue(QStringLiteral("Chuimi"), QStringLiteral("등산"));
    rec.setValue(QStringLiteral("DamdangName"), QStringLiteral("박담당"));
    TFrmGoInput input(rec, &screen);
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    for (int i = 0; i < 4; ++i) {
        input.PageControl1->setCurrentIndex(i);
        const QByteArray name = "customers_entry_tab" + QByteArray::number(i + 1) + ".png";
        save(&input, name.constData());
    }
    input.reject();

    TFrmGonoEdit gonoEdit(rec, &screen);
    gonoEdit.edNew->setText(QStringLiteral("00100"));
    gonoEdit.show();
    save(&gonoEdit, "customers_renumber.png");
    gonoEdit.reject();

    QueryModel zips(db);
    ZipcodeQueries(db).openByDistrict(zips, QStringLiteral("역삼"));
    TFrmPostFind post(&zips, &screen);
    post.show();
    save(&post, "customers_zipcode_picker.png");
    post.reject();

    TFrmGoFind find(&screen);
    find.show();
    QVERIFY(QTest::qWaitForWindowExposed(&find));
    find.setCriterion(2);
    find.edFind->setText(QStringLiteral("김"));
    find.btnFindClick();
    save(&find, "customers_search.png");
    find.reject();

    RowEditor yeyak = RowEditor::forInsert(QStringLiteral("Yeyak"), {{"Gono", "00012"}, {"GDate", "2005-05-10"}, {"YDate", "2005-05-24"}});
    TFrmYeyak counsel(yeyak, Dm->currentCustomer().value("gName").toString(), &screen);
    counsel.edBigo->setText(QStringLiteral("펌 상담, 다음 주 예약"));
    counsel.show();
    save(&counsel, "customers_consultation.png");
    counsel.reject();

    TFrmMessage greeting(QStringLiteral("김민수님의"), QStringLiteral("생일[2005-05-11] 과\r기념일[2005-05-12] 를 축하드립니다."), &screen);
    greeting.show();
    save(&greeting, "customers_greeting.png");
    greeting.reject();

    QueryModel lines(db);
    TransactionQueries(db).openLinesOf(lines, QStringLiteral("20050501" "00001"));
    TFrmDetailSales detail(&lines, &screen);
    detail.show();
    save(&detail, "customers_sale_detail.png");
    detail.reject();
    Clock::clearFixed();
}

QTEST_MAIN(TstRender)
#include "tst_render.moc"
