#include "AccountCodes.h"
#include "data/AccountQueries.h"
#include "data/Database.h"
#include "data/RowEditor.h"
#include "data/TableQueries.h"

QString AccountCodes::nextCode()
{
    int greatest = 0;
    for (const QString &c : AccountQueries(m_db).usedCodes()) {
        // A code that is no number cannot meet a four-digit one.
        bool ok = false;
        const int n = c.trimmed().toInt(&ok);
        if (ok && n > greatest)
            greatest = n;
    }
    if (greatest >= 9999)
        throw DbError(QStringLiteral("새 계정코드를 만들 수 없습니다.\r\r계정코드가 9999까지 모두 쓰였습니다."));
    return QStringLiteral("%1").arg(greatest + 1, 4, 10, QLatin1Char('0'));
}

Outcome AccountCodes::save(RowEditor &row)
{
    if (row.text(QStringLiteral("GaejungName")).trimmed().isEmpty())
        return Outcome::refused(QStringLiteral("계정내용을 입력하세요."));
    if (!kinds().contains(row.text(QStringLiteral("Gubun"))))
        return Outcome::refused(QStringLiteral("계정구분은 \"수입\" 또는 \"지출\"을 선택하세요."));
    const RowEditor before = row;
    try {
        Transaction tx(m_db);
        if (!row.isInserting()) {
            if (!TableQueries(m_db).hasRow(row.table(), row.key()))
                return Outcome::refused(QStringLiteral("수정하던 자료가 지워졌습니다.\r\r목록을 다시 확인하세요."));
        } else {
            tx.lockNumbering(AccountQueries::codeNumbering());
            row.setValue(QStringLiteral("GaejungCode"), nextCode());
        }
        row.post(m_db);
        tx.commit();
    } catch (const DbError &e) {
        row = before;
        return Outcome::failed(e);
    }
    return Outcome::done();
}

int AccountCodes::usage(const QString &code)
{
    return AccountQueries(m_db).entriesWithCode(code);
}

QString AccountCodes::inUseQuestion(const QString &code, int entries)
{
    return QStringLiteral("계정코드 %1을(를) 쓰는 출납 자료가 %2건 있습니다.\r"
                          "자료는 그대로 남고, 이 코드는 다시 쓰이지 않습니다.\r\r계속 할까요?")
        .arg(code)
        .arg(entries);
}
