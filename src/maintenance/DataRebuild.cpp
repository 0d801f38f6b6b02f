#include "DataRebuild.h"
#include "data/Dm.h"

QStringList DataRebuild::tableOrder()
{
    return {QStringLiteral("Gomast"),   QStringLiteral("Pay"),       QStringLiteral("Sangpum"),
            QStringLiteral("Setup"),    QStringLiteral("User"),      QStringLiteral("Damdang"),
            QStringLiteral("Account"),  QStringLiteral("GaeJung"),   QStringLiteral("DmList"),
            QStringLiteral("Sales"),    QStringLiteral("Saunpum"),   QStringLiteral("Company"),
            QStringLiteral("SalesTmp"), QStringLiteral("SangInOut"), QStringLiteral("SalesCode"),
            QStringLiteral("Scedule"),  QStringLiteral("Barcode")};
}

bool DataRebuild::run(TDm *dm, const std::function<void(int, int)> &step)
{
    m_error.clear();
    const QStringList tables = tableOrder();
    const int total = int(tables.size());
    if (step)
        step(0, total);
    Database &db = dm->db();
    try {
        if (db.transactionDepth() > 0) {
            m_error = QStringLiteral("다른 작업이 진행 중이어서 정리할 수 없습니다.");
            return false;
        }
        QStringList found;
        QSqlQuery q = db.exec(QStringLiteral("PRAGMA integrity_check"));
        while (q.next())
            found << q.value(0).toString();
        q.finish();
        if (found != QStringList{QStringLiteral("ok")}) {
            m_error = QStringLiteral("자료 검사에서 문제가 발견되어 정리하지 않았습니다.\r\r%1\r\r"
                                     "최근 백업 파일로 복구하거나 구입처에 문의하세요.")
                          .arg(found.mid(0, 10).join(QLatin1Char('\r')));
            return false;
        }
    } catch (const DbError &e) {
        m_error = QStringLiteral("자료 검사에서 문제가 발견되어 정리하지 않았습니다.\r\r%1").arg(e.message());
        return false;
    }

    // The shared views hold open statements, and VACUUM needs none: the
    // tables are closed while the file is rewritten, as a pack would.
    const QString file = Database::fileNameIn(dm->dataDir());
    dm->CloseTables();
    bool ok = true;
    try {
        db.open(file);
        db.exec(QStringLiteral("VACUUM"));
        for (int i = 0; i < total; ++i) {
            db.exec(QStringLiteral("REINDEX \"%1\"").arg(tables.at(i)));
            if (step)
                step(i + 1, total);
        }
    } catch (const DbError &e) {
        m_error = e.message();
        ok = false;
    }
    if (!dm->OpenTables() && ok) {
        m_error = dm->lastOpenError();
        ok = false;
    }
    return ok;
}
