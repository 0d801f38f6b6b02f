#include "Database.h"
#include "common/Cp949.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <cmath>

QString Database::engineMessage(const QSqlError &e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.text();
    // The SQLite result code; an extended code carries it in its low byte.
    enum { Perm = 3, Busy = 5, Locked = 6, ReadOnly = 8, IoErr = 10, Corrupt = 11, Full = 13, CantOpen = 14,
           Constraint = 19, Auth = 23, NotADb = 26 };
    bool numeric = false;
    int code = e.nativeErrorCode().toInt(&numeric) & 0xff;
    // The server's five-character SQLSTATE, told the same way.
    static const QHash<QString, int> serverCodes{
        {QStringLiteral("55P03"), Busy},     // lock_not_available: another counter holds the rows
        {QStringLiteral("40P01"), Busy},     // deadlock_detected
        {QStringLiteral("25006"), ReadOnly}, // read_only_sql_transaction
        {QStringLiteral("53100"), Full},     // disk_full
        {QStringLiteral("42501"), Perm},     // insufficient_privilege
        {QStringLiteral("23505"), Constraint}, // unique_violation
    };
    if (const auto it = serverCodes.constFind(e.nativeErrorCode()); it != serverCodes.cend()) {
        numeric = true;
        code = it.value();
    }
    QString what = QStringLiteral("자료 처리 중 오류가 발생했습니다.");
    switch (numeric ? code : -1) {
    case Busy:
    case Locked:
        what = QStringLiteral("다른 곳에서 자료를 쓰고 있어 처리하지 못했습니다.\r"
                              "다른 컴퓨터나 다른 사용자의 프로그램이 이 자료를 열고 있다면 그 프로그램을 끝낸 뒤 다시 하세요.");
        break;
    case ReadOnly:
        what = QStringLiteral("자료 파일이 읽기 전용이어서 저장하지 못했습니다.\r"
                              "자료 폴더와 자료 파일에 쓰기 권한이 있는지 확인하세요.");
        break;
    case IoErr:
        what = QStringLiteral("자료 파일을 읽거나 쓰는 중 디스크 오류가 생겼습니다.\r"
                              "디스크나 공유 폴더의 연결을 확인한 뒤 프로그램을 다시 시작하세요.");
        break;
    case Corrupt:
    case NotADb:
        what = QStringLiteral("자료 파일이 손상되었습니다.\r"
                              "자료관리의 자료 복구로 최근 백업 파일에서 자료를 되살리세요.");
        break;
    case Full:
        what = QStringLiteral("디스크 공간이 모자라 저장하지 못했습니다.\r"
                              "디스크의 빈 공간을 늘린 뒤 다시 하세요.");
        break;
    case CantOpen:
        what = QStringLiteral("자료 파일을 열 수 없습니다.\r"
                              "자료 폴더가 있는지, 공유 폴더라면 연결되어 있는지 확인하세요.");
        break;
    case Constraint:
        what = QStringLiteral("이미 있는 번호나 코드와 겹쳐 저장하지 못했습니다.\r"
                              "고객번호, 상품코드, 바코드, 거래번호, 입고처·계정 코드, 담당자 이름은 서로 달라야 합니다.");
        break;
    case Perm:
    case Auth:
        what = QStringLiteral("자료 파일에 접근할 권한이 없습니다.\r"
                              "자료 폴더와 자료 파일의 권한을 확인하세요.");
        break;
    default:
        break;
    }
    return QStringLiteral("%1\r\r%2").arg(what, t);
}

namespace {
constexpr double kMaxAmount = 999999999999999.0;

QString label(const FieldDef &f)
{
    return f.caption.isEmpty() ? f.name : f.caption.simplified();
}

// The first character a stored text may not hold: a control character
// (a memo keeps line breaks and tabs) or half of a surrogate pair, which
// no encoding can store. Empty when the text is clean.
QString badCharacter(const QString &s, bool memo)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (s[i].isSurrogate())
            return QStringLiteral("U+%1").arg(QString::number(int(u), 16).toUpper());
        const bool control = u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f);
        if (control && !(memo && (u == '\t' || u == '\r' || u == '\n')))
            return QStringLiteral("U+%1").arg(QString::number(int(u), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return QString();
}

void checkCharacters(const FieldDef &f, const QVariant &v)
{
    if (v.typeId() != QMetaType::QString)
        return;
    const bool memo = f.type != FieldType::Text;
    const QString bad = badCharacter(v.toString(), memo);
    if (bad.isEmpty())
        return;
    throw DbError(QStringLiteral("'%1' 항목에 쓸 수 없는 문자(%2)가 있습니다.\r\r"
                                 "제어 문자나 깨진 글자는 화면과 영수증, 카드에 제대로 나오지 않아 저장할 수 없습니다.%3")
                      .arg(label(f), bad,
                           memo ? QStringLiteral(" (줄바꿈과 탭은 쓸 수 있습니다.)") : QString()));
}

QString wholeWonText(const QString &caption, double d)
{
    return QStringLiteral("'%1' 항목에는 원 단위의 금액만 입력할 수 있습니다.\r\r1원보다 작은 단위는 쓸 수 없습니다. (입력: %2)")
        .arg(caption, QString::number(d, 'f', 6).remove(QRegularExpression(QStringLiteral("0+$"))));
}

// A key the program finds rows by may not be empty (IndexDef::required).
void checkRequiredKeys(const TableDef &t, const QVariantMap &values, bool inserting)
{
    for (const IndexDef *i : UniqueKeys(t)) {
        if (!i->required)
            continue;
        for (const IndexField &k : i->fields) {
            const FieldDef *f = t.field(k.field);
            bool given = false;
            QVariant v;
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                if (it.key().compare(k.field, Qt::CaseInsensitive) == 0) {
                    given = true;
                    v = it.value();
                }
            if ((given || inserting) && v.toString().trimmed().isEmpty())
                throw DbError(QStringLiteral("'%1' 항목이 비어 있어 저장할 수 없습니다.\r\r%2 자료는 이 항목으로 찾으므로 꼭 있어야 합니다.")
                                  .arg(f ? label(*f) : k.field, t.fileName));
        }
    }
}
} // namespace

Database::Database(const QString &connectionName)
    : m_connection(connectionName + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128))
{
}

Database::~Database()
{
    close();
}

QString Database::fileNameIn(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("Tamvo.sqlite"));
}

void Database::open(const QString &file)
{
    close();
    openSqlite(file);
}

void Database::open(const DataSource &source)
{
    close();
    if (source.isServer())
        openServer(source);
    else
        openSqlite(source.sqliteFile());
    m_source = source;
}

void Database::openSqlite(const QString &file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw DbError(Database::engineMessage(e));
    }
    m_file = file;
    m_dialect = &Dialect::sqlite();
    m_source = DataSource(QFileInfo(file).absolutePath());
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
}

void Database::openServer(const DataSource &source)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw DbError(QStringLiteral("PostgreSQL 서버에 연결할 구성 요소(QPSQL)가 설치되어 있지 않습니다."));
    }
    db.setHostName(source.host);
    db.setPort(source.port);
    db.setDatabaseName(source.database);
    db.setUserName(source.user);
    QStringList options{QStringLiteral("connect_timeout=10"), QStringLiteral("application_name=Tamvo")};
    if (!source.sslMode.isEmpty())
        options << QStringLiteral("sslmode=") + source.sslMode;
    if (!source.schema.isEmpty()) {
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!plain.match(source.schema).hasMatch())
            throw DbError(QStringLiteral("자료 위치 설정의 스키마 이름이 올바르지 않습니다: %1").arg(source.schema));
        options << QStringLiteral("options='-c search_path=%1'").arg(source.schema.toLower());
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw DbError(QStringLiteral("자료 서버(%1)에 연결하지 못했습니다.\r\r서버가 켜져 있는지, 주소와 사용자, 암호 파일이 맞는지 확인하세요.\r\r%2")
                          .arg(source.describe(), e.databaseText().isEmpty() ? e.text() : e.databaseText()));
    }
    m_file.clear();
    m_dialect = &Dialect::postgres();
    exec(QStringLiteral("SET client_min_messages TO warning"));
    // A row another counter holds is waited for as long as the embedded
    // engine waits for its file, then refused in Korean.
    exec(QStringLiteral("SET lock_timeout = '5s'"));
}

void Database::close()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    if (m_beforeClose)
        m_beforeClose();
    m_kept.clear(); // no statement may outlive its connection
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_depth = 0;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase Database::sql() const
{
    return QSqlDatabase::database(m_connection, false);
}

QSqlQuery Database::prepared(const QString &sqlText, const QVariantList &params)
{
    if (!isOpen())
        throw DbError(QStringLiteral("자료가 열려 있지 않습니다."));
    QSqlQuery q(sql());
    if (!q.prepare(m_dialect->prepare(sqlText)))
        throw DbError(engineMessage(q.lastError()));
    for (const QVariant &p : params)
        q.addBindValue(p);
    return q;
}

QSqlQuery Database::exec(const QString &sqlText, const QVariantList &params)
{
    if (!isOpen())
        throw DbError(QStringLiteral("자료가 열려 있지 않습니다."));
    QSqlQuery q(sql());
    q.setForwardOnly(true);
    // Without values the statement goes as it is: the server prepares only
    // queries, not BEGIN, SAVEPOINT, SET or schema statements.
    if (params.isEmpty()) {
        if (!q.exec(m_dialect->prepare(sqlText)))
            throw DbError(engineMessage(q.lastError()));
        return q;
    }
    if (!q.prepare(m_dialect->prepare(sqlText)))
        throw DbError(engineMessage(q.lastError()));
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        throw DbError(Database::engineMessage(q.lastError()));
    return q;
}

QVariant Database::scalar(const QString &sqlText, const QVariantList &params)
{
    QSqlQuery q = exec(sqlText, params);
    return q.next() ? q.value(0) : QVariant();
}

QList<QSqlRecord> Database::records(const QString &sqlText, const QVariantList &params)
{
    QSqlQuery q = exec(sqlText, params);
    QList<QSqlRecord> r;
    while (q.next())
        r << q.record();
    return r;
}

QSqlQuery &Database::execKept(const QString &sqlText, const QVariantList &params)
{
    if (!isOpen())
        throw DbError(QStringLiteral("자료가 열려 있지 않습니다."));
    std::shared_ptr<QSqlQuery> &q = m_kept[sqlText];
    if (!q) {
        auto made = std::make_shared<QSqlQuery>(sql());
        made->setForwardOnly(true);
        if (!made->prepare(m_dialect->prepare(sqlText))) {
            m_kept.remove(sqlText);
            throw DbError(engineMessage(made->lastError()));
        }
        q = made;
    }
    for (int i = 0; i < params.size(); ++i)
        q->bindValue(i, params[i]);
    if (!q->exec()) {
        const QSqlError e = q->lastError();
        q->finish();
        throw DbError(engineMessage(e));
    }
    return *q;
}

QList<QSqlRecord> Database::recordsKept(const QString &sqlText, const QVariantList &params)
{
    QSqlQuery &q = execKept(sqlText, params);
    QList<QSqlRecord> r;
    while (q.next())
        r << q.record();
    // A statement left reading holds the file's read lock on SQLite.
    q.finish();
    return r;
}

QString Database::fieldLabel(const FieldDef &f)
{
    return label(f);
}

QString Database::unencodableText(const QString &caption, const QString &character)
{
    return QStringLiteral("'%1' 항목에 쓸 수 없는 문자(%2)가 있습니다.\r\r"
                          "이모지, 일부 한자, 악센트가 붙은 글자처럼 한글 완성형(CP949)에 없는 문자는 "
                          "영수증과 카드에 찍히지 않아 저장할 수 없습니다.")
        .arg(caption, character);
}

QVariantMap Database::checkValues(const TableDef &t, const QVariantMap &values, TextCheck textCheck)
{
    QVariantMap out;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const FieldDef *f = t.field(it.key());
        if (!f)
            throw DbError(QStringLiteral("'%1' 자료에 '%2' 항목이 없습니다.").arg(t.fileName, it.key()));
        QVariant v = it.value();
        if (f->type == FieldType::Autoinc)
            throw DbError(QStringLiteral("'%1' 항목은 자동으로 매겨지는 번호입니다.").arg(label(*f)));
        if (!v.isNull()) {
            switch (f->type) {
            case FieldType::Text: {
                checkCharacters(*f, v);
                const QString s = v.toString();
                if (textCheck == TextCheck::CodePage) {
                    const QString bad = Cp949Unencodable(s);
                    if (!bad.isEmpty())
                        throw DbError(unencodableText(label(*f), bad));
                }
                const int bytes = Cp949Length(s);
                if (bytes > f->size)
                    throw DbError(QStringLiteral("'%1' 항목이 너무 깁니다.\r\r%2바이트(한글 %3자)까지 입력할 수 있습니다. (입력: %4바이트)")
                                      .arg(label(*f)).arg(f->size).arg(f->size / 2).arg(bytes));
                v = s;
                break;
            }
            case FieldType::Integer:
            case FieldType::Float: {
                if (v.typeId() == QMetaType::QString) {
                    QString s = v.toString().trimmed();
                    s.remove(QLatin1Char(','));
                    if (s.isEmpty()) {
                        v = QVariant();
                        break;
                    }
                    bool ok = false;
                    const double d = s.toDouble(&ok);
                    if (!ok || !std::isfinite(d))
                        throw DbError(QStringLiteral("'%1' 항목에는 숫자만 입력할 수 있습니다.\r\r입력한 값: %2")
                                          .arg(label(*f), v.toString()));
                    v = d;
                }
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (!ok || !std::isfinite(d))
                    throw DbError(QStringLiteral("'%1' 항목에는 숫자만 입력할 수 있습니다.").arg(label(*f)));
                // Beyond this a double no longer holds every whole won.
                if (std::fabs(d) > kMaxAmount)
                    throw DbError(QStringLiteral("'%1' 항목의 값이 너무 큽니다.\r\r%2까지 입력할 수 있습니다.")
                                      .arg(label(*f), QStringLiteral("999,999,999,999,999")));
                if (textCheck == TextCheck::CodePage && d != std::floor(d) && IsWholeWonField(t.name, f->name))
                    throw DbError(wholeWonText(label(*f), d));
                if (f->type == FieldType::Integer) {
                    if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
                        throw DbError(QStringLiteral("'%1' 항목에는 정수만 입력할 수 있습니다.").arg(label(*f)));
                    v = qint64(d);
                } else {
                    v = d;
                }
                break;
            }
            case FieldType::Boolean:
                v = v.toBool() ? 1 : 0;
                break;
            case FieldType::Memo:
            case FieldType::Blob:
                checkCharacters(*f, v);
                break;
            default:
                break;
            }
        }
        out.insert(f->name, v);
    }
    return out;
}

namespace {
QString insertSql(const TableDef &t, const QVariantMap &v, QVariantList *params)
{
    QStringList cols, marks;
    for (auto it = v.begin(); it != v.end(); ++it) {
        cols << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        *params << it.value();
    }
    if (cols.isEmpty())
        return QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(t.name);
    return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
        .arg(t.name, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}
} // namespace

qint64 Database::insert(const QString &table, const QVariantMap &values)
{
    return insertRow(table, values, false);
}

qint64 Database::insertKept(const QString &table, const QVariantMap &values)
{
    return insertRow(table, values, true);
}

qint64 Database::insertRow(const QString &table, const QVariantMap &values, bool keep)
{
    const TableDef *t = FindTable(table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(table));
    QVariantList params;
    checkRequiredKeys(*t, values, true);
    QString sqlText = insertSql(*t, checkValues(*t, values), &params);
    const FieldDef *key = t->field(t->primaryKey);
    const bool autoKey = key && key->type == FieldType::Autoinc;
    if (autoKey)
        sqlText += m_dialect->returningKey(key->name);
    if (keep) {
        QSqlQuery &q = execKept(sqlText, params);
        qint64 id = 0;
        if (autoKey)
            id = isServer() ? (q.next() ? q.value(0).toLongLong() : 0) : q.lastInsertId().toLongLong();
        q.finish();
        return id;
    }
    QSqlQuery q = exec(sqlText, params);
    if (!autoKey)
        return 0;
    // The server driver's own lastInsertId asks lastval(), which fails and
    // so aborts the transaction when no sequence was used: read RETURNING.
    if (isServer())
        return q.next() ? q.value(0).toLongLong() : 0;
    return q.lastInsertId().toLongLong();
}

void Database::insertWithKey(const QString &table, const QVariantMap &values)
{
    const TableDef *t = FindTable(table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(table));
    QVariantMap rest = values;
    QVariant key;
    for (auto it = rest.begin(); it != rest.end(); ++it)
        if (it.key().compare(t->primaryKey, Qt::CaseInsensitive) == 0) {
            key = it.value();
            rest.erase(it);
            break;
        }
    checkRequiredKeys(*t, rest, true);
    QVariantMap v = checkValues(*t, rest);
    if (!key.isNull()) {
        bool ok = false;
        const qint64 k = key.toLongLong(&ok);
        const FieldDef *kf = t->field(t->primaryKey);
        if (kf && kf->type == FieldType::Autoinc) {
            if (!ok)
                throw DbError(QStringLiteral("'%1' 자료의 번호가 올바르지 않습니다.").arg(t->fileName));
            v.insert(kf->name, k);
        } else if (kf) {
            v.insert(kf->name, checkValues(*t, {{kf->name, key}}).value(kf->name));
        }
    }
    QVariantList params;
    exec(insertSql(*t, v, &params), params);
}

int Database::update(const QString &table, const QVariantMap &values, const QString &where,
                     const QVariantList &whereParams)
{
    const TableDef *t = FindTable(table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(table));
    checkRequiredKeys(*t, values, false);
    const QVariantMap v = checkValues(*t, values);
    if (v.isEmpty())
        return 0;
    QStringList sets;
    QVariantList params;
    for (auto it = v.begin(); it != v.end(); ++it) {
        sets << QStringLiteral("\"%1\"=?").arg(it.key());
        params << it.value();
    }
    params << whereParams;
    QString sqlText = QStringLiteral("UPDATE \"%1\" SET %2").arg(t->name, sets.join(QLatin1Char(',')));
    if (!where.isEmpty())
        sqlText += QStringLiteral(" WHERE ") + where;
    QSqlQuery q = exec(sqlText, params);
    return q.numRowsAffected();
}

int Database::remove(const QString &table, const QString &where, const QVariantList &whereParams)
{
    const TableDef *t = FindTable(table);
    if (!t)
        throw DbError(QStringLiteral("알 수 없는 자료입니다: %1").arg(table));
    QString sqlText = QStringLiteral("DELETE FROM \"%1\"").arg(t->name);
    if (!where.isEmpty())
        sqlText += QStringLiteral(" WHERE ") + where;
    QSqlQuery q = exec(sqlText, whereParams);
    return q.numRowsAffected();
}

bool Database::tableExists(const QString &table)
{
    return scalar(m_dialect->tableExistsSql(), {table}).toInt() > 0;
}

bool Database::indexExists(const QString &index)
{
    return scalar(m_dialect->indexSqlOf(), {index}).isValid();
}

QStringList Database::columnNames(const QString &table)
{
    QStringList names;
    const TableDef *t = FindTable(table);
    QSqlQuery q = exec(m_dialect->columnNamesSql(), {t ? t->name : table});
    while (q.next()) {
        const QString n = q.value(0).toString();
        // The schema's own spelling where the definitions know the field.
        const FieldDef *f = t ? t->field(n) : nullptr;
        names << (f ? f->name : n);
    }
    return names;
}

QString Database::indexDefinition(const QString &index)
{
    return scalar(m_dialect->indexSqlOf(), {index}).toString();
}

// The outermost level is a real transaction (PostgreSQL allows savepoints
// only inside one); levels inside it are savepoints.
Transaction::Transaction(Database &db)
    : m_db(db), m_level(db.m_depth)
{
    m_db.exec(m_level == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT tv%1").arg(m_level));
    ++m_db.m_depth;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        if (m_level == 0) {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } else {
            m_db.exec(QStringLiteral("ROLLBACK TO tv%1").arg(m_level));
            m_db.exec(QStringLiteral("RELEASE tv%1").arg(m_level));
        }
    } catch (const DbError &) {
        // The connection is gone; nothing was committed.
    }
    m_db.m_depth = m_level;
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_db.exec(m_level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE tv%1").arg(m_level));
    m_done = true;
    m_db.m_depth = m_level;
}

void Transaction::lockNumbering(const QString &kind)
{
    const QString sql = m_db.dialect().lockNumbering(kind);
    if (!sql.isEmpty())
        m_db.exec(sql);
}
