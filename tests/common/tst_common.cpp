/*
 * Qt Test cases for the shared text, date, number and code-page helpers and for the settings file.
 * Most checks are table-driven: each *_data slot adds named rows, and QTest runs the slot of the
 * same name once per row, which reads the columns back with QFETCH and makes one comparison. The
 * CP949 and Johab cases use the system iconv as the reference, both one syllable at a time and
 * over one long line, so a converter that loses its place between characters is caught. The
 * settings case writes into a temporary folder and reads back through a second IniFile on the same
 * path.
 */
#include "common/Cp949.h"
#include "common/IniFile.h"
#include "common/TextUtil.h"

#include <QTemporaryDir>
#include <QTest>
#include <iconv.h>

class TstCommon : public QObject
{
    Q_OBJECT
private slots:
    void leftRightMid_data();
    void leftRightMid();
    void predicates_data();
    void predicates();
    void weekdays();
    void numberFormats_data();
    void numberFormats();
    void cp949Sizes();
    void johabMatchesIconvForAllSyllables();
    void johabOtherBytes_data();
    void johabOtherBytes();
    void iniRoundTrip();
};

// Column fn picks the helper: L and R take a as a count, and any other value goes to MidStr with a
// as a 1-based start and b as a length. A count past the end yields an empty string, a start below
// 1 is clamped (-3, 2 gives AB), and a slice running past the end is empty (5, 3 on six letters)
// while one ending exactly at the end (4, 3) gives DEF.
void TstCommon::leftRightMid_data()
{
    QTest::addColumn<QString>("fn");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("expected");
    QTest::newRow("left") << "L" << "12345" << 2 << 0 << "12";
    QTest::newRow("left zero") << "L" << "12345" << 0 << 0 << "";
    QTest::newRow("left past end") << "L" << "12345" << 6 << 0 << "";
    QTest::newRow("left whole") << "L" << "12345" << 5 << 0 << "12345";
    QTest::newRow("right") << "R" << "12345" << 2 << 0 << "45";
    QTest::newRow("right past end") << "R" << "12345" << 9 << 0 << "";
    QTest::newRow("right hangul") << "R" << "홍길동" << 2 << 0 << "길동";
    QTest::newRow("mid") << "M" << "ABCDEF" << 2 << 3 << "BCD";
    QTest::newRow("mid start clamped low") << "M" << "ABCDEF" << -3 << 2 << "AB";
    QTest::newRow("mid runs past end") << "M" << "ABCDEF" << 5 << 3 << "";
    QTest::newRow("mid to the end") << "M" << "ABCDEF" << 4 << 3 << "DEF";
}

void TstCommon::leftRightMid()
{
    QFETCH(QString, fn);
    QFETCH(QString, text);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QString, expected);
    const QString r = fn == "L" ? LeftStr(text, a) : fn == "R" ? RightStr(text, a) : MidStr(text, a, b);
    QCOMPARE(r, expected);
}

// The rows expect IsNumber to accept digits with an optional leading minus and nothing else, so no
// decimal point and no empty text. They expect IsValidDateText to want the full yyyy-MM-dd form
// with two-digit month and day, to allow blanks around it, and to reject a day that does not
// exist, such as 30 February, or the unfilled mask.
void TstCommon::predicates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<bool>("date");
    QTest::newRow("digits") << "00043" << true << false;
    QTest::newRow("negative") << "-12" << true << false;
    QTest::newRow("decimal") << "1.5" << false << false;
    QTest::newRow("letters") << "12a" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("date") << "2004-03-07" << false << true;
    QTest::newRow("date with blanks") << " 2004-03-07 " << false << true;
    QTest::newRow("feb 30") << "2004-02-30" << false << false;
    QTest::newRow("short date") << "2004-3-7" << false << false;
    QTest::newRow("blank date") << "    -  -  " << false << false;
}

void TstCommon::predicates()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(bool, date);
    QCOMPARE(IsNumber(text), number);
    QCOMPARE(IsValidDateText(text), date);
}

void TstCommon::weekdays()
{
    // 2004-03-07 was a Sunday.
    const QStringList expected = {"일", "월", "화", "수", "목", "금", "토"};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(WeekdayName(QDate(2004, 3, 7).addDays(i)), expected[i]);
    QCOMPARE(DateText(QDate(2004, 3, 7)), QString("2004-03-07"));
    QCOMPARE(MonthText(QDate(2004, 3, 7)), QString("2004-03"));
    QCOMPARE(TimeText(QTime(9, 5)), QString("09:05"));
}

// The format text has a positive section and, after the semicolon, a negative one; the ',0' and
// '###,##0' spellings group thousands the same way. The rows pin rounding: 999.5 becomes 1,000,
// 12.25 with one decimal becomes 12.3, and -0.2 rounds to a plain 0 with no minus sign. The last
// row lies past the 32-bit integer range, so grouping must not narrow the value to an int.
void TstCommon::numberFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("money") << 1234567.0 << ",0;-,0" << "1,234,567";
    QTest::newRow("money negative") << -1234.0 << ",0;-,0" << "-1,234";
    QTest::newRow("money zero") << 0.0 << ",0;-,0" << "0";
    QTest::newRow("money rounds half up") << 999.5 << ",0;-,0" << "1,000";
    QTest::newRow("tiny negative is zero") << -0.2 << ",0;-,0" << "0";
    QTest::newRow("rate") << 12.25 << ",0.0" << "12.3";
    QTest::newRow("rate thousands") << 1234.0 << ",0.0" << "1,234.0";
    QTest::newRow("query sum") << 1234567.0 << "###,##0;-###,##0" << "1,234,567";
    QTest::newRow("query negative") << -1234.0 << "###,##0;-###,##0" << "-1,234";
    QTest::newRow("big") << 12345678901.0 << ",0;-,0" << "12,345,678,901";
}

void TstCommon::numberFormats()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(FormatNumber(value, format), expected);
    double back = 0;
    // Whatever its row's format, each value must also parse back once shown in the money format;
    // only the success flag is checked, not the value left in back.
    QVERIFY(ParseNumber(FormatNumber(value, ",0;-,0"), &back));
}

void TstCommon::cp949Sizes()
{
    QCOMPARE(Cp949Length("abc"), 3);
    QCOMPARE(Cp949Length("홍길동"), 6);
    QCOMPARE(Cp949Length("A홍"), 3);
    // The quick count agrees with the converter for every syllable, and
    // texts with other characters (jamo, hanja, symbols, a character the
    // code page lacks) still count as converted.
    for (char16_t u = 0xAC00; u <= 0xD7A3; ++u)
        QCOMPARE(Cp949Length(QString(QChar(u)) + "a"), int(ToCp949(QString(QChar(u)) + "a").size()));
    for (const char *mixed : {"ㄱ홍", "金홍a", "©1", "홍😀", "\u00e9"})
        QCOMPARE(Cp949Length(QString::fromUtf8(mixed)), int(ToCp949(QString::fromUtf8(mixed)).size()));
    // The rows expect Cp949Cut to drop a syllable that does not fit whole: with a 5-byte limit 홍길
    // takes 4 bytes and the third syllable would need bytes 5 and 6, and "a홍길동" with 4 stops at a
    // + 홍 = 3 bytes.
    QCOMPARE(Cp949Cut("홍길동", 5), QString("홍길"));
    QCOMPARE(Cp949Cut("a홍길동", 4), QString("a홍"));
    QCOMPARE(Cp949Cut("abc", 10), QString("abc"));
    QCOMPARE(FromCp949(ToCp949("가나다 abc")), QString("가나다 abc"));
    QCOMPARE(RemoveText("1,234,567", ","), QString("1234567"));
}

// Reference converter from the system iconv, CP949 in and JOHAB out. The buffer has room for twice
// the input plus four bytes, and the resize keeps only the part iconv filled, found from what is
// left in outLeft. iconv stops at the first input it cannot convert, so the result then holds only
// what came before it.
static QByteArray iconvJohab(const QByteArray &in)
{
    iconv_t cd = iconv_open("JOHAB", "CP949");
    char *inp = const_cast<char *>(in.constData());
    size_t inLeft = size_t(in.size());
    QByteArray out(in.size() * 2 + 4, '\0');
    char *outp = out.data();
    size_t outLeft = size_t(out.size());
    iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - int(outLeft));
    return out;
}

void TstCommon::johabMatchesIconvForAllSyllables()
{
    // Every modern syllable, the 2,350 of the wansung table and the 8,822
    // that CP949 adds with lead bytes 0x81-0xC6, each alone and in a line.
    QByteArray line, lineRef;
    // Each syllable must encode to exactly two CP949 bytes. A mismatch with iconv stops the test
    // at once and names the code point with both hex results. The same bytes are also gathered
    // into one line, each followed by 'A', next to the expected line built from the per-syllable
    // iconv results.
    for (char32_t u = 0xAC00; u <= 0xD7A3; ++u) {
        const QByteArray w = ToCp949(QString::fromUcs4(&u, 1));
        QCOMPARE(w.size(), 2);
        const QByteArray mine = ToJohab(w);
        const QByteArray ref = iconvJohab(w);
        if (mine != ref)
            QFAIL(qPrintable(QString("U+%1: %2 vs iconv %3").arg(uint(u), 4, 16)
                                 .arg(QString(mine.toHex()), QString(ref.toHex()))));
        line += w;
        line += 'A';
        lineRef += ref;
        lineRef += 'A';
    }
    // Converting the whole line must give the same bytes as each syllable converted alone and as
    // iconv on the full line, so no syllable may take a byte from its neighbour.
    QCOMPARE(ToJohab(line), lineRef);
    QCOMPARE(ToJohab(line), iconvJohab(line));
}

// Each row pairs CP949 input with the Johab bytes expected. Besides ASCII and symbols checked
// against iconv, the rows fix the replacement rules: each byte of a hanja pair becomes a space, so
// the text keeps its byte width; a lead byte with nothing after it becomes one space; and a lead
// byte followed by a byte that cannot be its trail becomes a space while that byte passes through
// unchanged.
void TstCommon::johabOtherBytes_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("ascii passes") << QByteArray("AB 12") << QByteArray("AB 12");
    QTest::newRow("symbols as iconv") << ToCp949("·※─") << iconvJohab(ToCp949("·※─"));
    QTest::newRow("hanja becomes spaces") << QByteArray("\xCA\xA1") << QByteArray("  ");
    // Extended syllables keep the line in step: nothing after them is lost.
    QTest::newRow("extended lead keeps step") << ToCp949("걟가나") << iconvJohab(ToCp949("걟가나"));
    QTest::newRow("extended syllable") << ToCp949("똠") << QByteArray("\x99\xB1");
    QTest::newRow("lead byte at the end") << QByteArray("A\xB0") << QByteArray("A ");
    QTest::newRow("lead without trail") << QByteArray("\xB0\x10" "A") << QByteArray(" \x10" "A");
    QTest::newRow("mixed") << ToCp949("가A") << QByteArray("\x88\x61" "A");
}

void TstCommon::johabOtherBytes()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(ToJohab(in), out);
}

// The QTemporaryDir folder starts empty, so the file must not exist yet and reads return the given
// default. Values written through ini are read by a second IniFile on the same path, which shows
// they were stored and not only held in the first object; a key never written still gives its
// default.
void TstCommon::iniRoundTrip()
{
    QTemporaryDir dir;
    IniFile ini = TamvoIni(dir.path());
    QVERIFY(!ini.exists());
    QCOMPARE(ini.readInteger("GoFind", "0", 0), 0);
    ini.writeInteger("GoFind", "0", 2);
    ini.writeString("id", "0", "상점계정");
    ini.writeBool("MiniPrn", "0", true);
    IniFile again = TamvoIni(dir.path());
    QCOMPARE(again.readInteger("GoFind", "0", 0), 2);
    QCOMPARE(again.readString("id", "0"), QString("상점계정"));
    QCOMPARE(again.readBool("MiniPrn", "0", false), true);
    QCOMPARE(again.readInteger("Sales", "0", 1), 1);
}

// Runs the tests with a core application and no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstCommon)
#include "tst_common.moc"
