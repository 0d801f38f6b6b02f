#pragma once
#include <QString>

class Database;
class QueryModel;

// Finding a customer by home phone, mobile phone, name (any part) or by
// number. The criterion chosen last is kept in Tamvo.ini [GoFind] 0.
class CustomerSearch
{
public:
    enum Criterion { HomePhone = 0, MobilePhone = 1, Name = 2, Number = 3 };

    static QString cleanText(const QString &text); // trimmed, apostrophes removed

    // Opens the result list of a phone or name search: Gono, gName, Tel1,
    // HandPhone, Tel2 of every customer whose field contains the text (Latin
    // letters in any case, % and _ as typed), in entry order. Throws DbError.
    static void openList(Database &db, QueryModel &result, Criterion c, const QString &cleanText);

    enum class Found { Yes, No, Malformed };
    struct NumberResult
    {
        Found found = Found::No;
        QString gono; // the padded number looked up
    };
    // The text read as a whole number, padded to readEnd digits (at most
    // 20) and looked up exactly.
    static NumberResult findNumber(Database &db, const QString &cleanText, int readEnd);

    static int loadCriterion();        // 0 without the ini file or a readable value
    static void saveCriterion(int c);

    static QString notFoundText();   // "행당고객번호가 없습니다."
    static QString malformedText();  // "고객번호를 잘못 입력하였습니다."
};
