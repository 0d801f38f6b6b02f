#include "DataRestore.h"
#include "FileSync.h"
#include "ZipErrorText.h"
#include "data/CreateDB.h"
#include "data/DataRules.h"
#include "data/Database.h"
#include "data/TableCopy.h"
#include "data/DeletionLog.h"
#include "data/TableDefs.h"
#include "common/Cp949.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QtEndian>

#include <optional>
#include <zip.h>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString kKept = QStringLiteral("\r\r지금 사용 중인 자료는 그대로입니다.");
const QString kNotArchive = QStringLiteral("선택한 파일은 올바른 백업 파일이 아니거나 손상되었습니다.");
const QString kDamaged = QStringLiteral("백업 파일이 손상되어 복구하지 않았습니다.");
const QString kBadName = QStringLiteral("백업 파일에 허용되지 않는 항목이 있어 복구하지 않았습니다.");
const QString kMismatch = QStringLiteral("백업 파일의 자료가 프로그램 버전과 맞지 않아 복구하지 않았습니다.");

// An entry this large that inflates more than this many times over is a
// decompression bomb, not a file of the data folder.
constexpr qint64 kRatioFloor = 1 << 20;
constexpr qint64 kMaxRatio = 1000;
// Sizes past this are not a real file; it also keeps the sums from overflowing.
constexpr quint64 kMaxSize = quint64(1) << 50;

QString zipText(zip_t *za)
{
    return ZipErrorText(zip_get_error(za));
}

QString zipFileText(zip_file_t *zf)
{
    return ZipErrorText(zip_file_get_error(zf));
}

// Two names the file system may take for one: same letters after
// composing them (NFC) and ignoring letter case.
QString foldedName(const QString &name)
{
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

bool invisible(QChar c)
{
    const QChar::Category k = c.category();
    return k == QChar::Other_Control || k == QChar::Other_Format;
}

enum class NameFault { None, Path, Invisible, Blank, Long };

NameFault nameFault(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return NameFault::Path;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return NameFault::Path;
        if (invisible(c))
            return NameFault::Invisible;
    }
    // "Tamvo.sqlite " or "Tamvo.sqlite." reads as the database but is another file.
    if (name.front().isSpace() || name.back().isSpace() || name.back() == QLatin1Char('.'))
        return NameFault::Blank;
    if (name.toUtf8().size() > 255)
        return NameFault::Long;
    return NameFault::None;
}

// The name with what cannot be seen spelled out, in quotes so blanks show.
QString shownName(const QString &name)
{
    QString s;
    for (const QChar c : name) {
        if (c.unicode() == 0)
            s += QStringLiteral("\\0");
        else if (invisible(c))
            s += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            s += c;
    }
    return QStringLiteral("\"%1\"").arg(s);
}

QString badName(const QString &shown, NameFault fault)
{
    QString why;
    switch (fault) {
    case NameFault::Invisible:
        why = QStringLiteral("이름에 보이지 않는 글자(제어 문자)가 들어 있습니다.");
        break;
    case NameFault::Blank:
        why = QStringLiteral("이름의 앞이나 끝에 빈칸이 있거나 이름이 점으로 끝납니다.");
        break;
    case NameFault::Long:
        why = QStringLiteral("이름이 너무 깁니다.");
        break;
    default:
        why = QStringLiteral("백업 파일에는 폴더 없이 파일 이름만 들어 있어야 합니다.");
        break;
    }
    return kBadName + QStringLiteral("\r\r항목: %1\r\r%2").arg(shown, why) + kKept;
}

// One entry of the central directory, its name as stored there.
struct RawEntry
{
    QByteArray name;
    quint16 flags = 0; // general purpose bits; 0x800: the name is UTF-8
    QList<QByteArray> unicodeNames; // from Info-ZIP unicode path fields (0x7075)
};

quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint64 u64(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint64>(b.constData() + at);
}

QByteArray readAt(QFile &f, qint64 at, qint64 size)
{
    if (at < 0 || size < 0 || at + size > f.size() || !f.seek(at))
        return QByteArray();
    return f.read(size);
}

// Reads the central directory whose end record sits at eocd. Empty on any
// inconsistency.
std::optional<QList<RawEntry>> directoryAt(QFile &f, qint64 eocd, const QByteArray &end)
{
    quint64 count = u16(end, 10);
    quint64 size = u32(end, 12);
    quint64 offset = u32(end, 16);
    qint64 limit = eocd;
    if (count == 0xffff || size == 0xffffffffu || offset == 0xffffffffu) {
        const QByteArray locator = readAt(f, eocd - 20, 20);
        if (locator.size() != 20 || u32(locator, 0) != 0x07064b50u)
            return std::nullopt;
        const quint64 at = u64(locator, 8);
        if (at > quint64(eocd))
            return std::nullopt;
        const QByteArray record = readAt(f, qint64(at), 56);
        if (record.size() != 56 || u32(record, 0) != 0x06064b50u)
            return std::nullopt;
        count = u64(record, 32);
        size = u64(record, 40);
        offset = u64(record, 48);
        limit = qint64(at);
    }
    if (offset > quint64(limit) || size > quint64(limit) - offset || count > size / 46 + 1)
        return std::nullopt;
    const QByteArray cd = readAt(f, qint64(offset), qint64(size));
    if (cd.size() != qsizetype(size))
        return std::nullopt;
    QList<RawEntry> entries;
    entries.reserve(qsizetype(count));
    qsizetype p = 0;
    for (quint64 i = 0; i < count; ++i) {
        if (p + 46 > cd.size() || u32(cd, p) != 0x02014b50u)
            return std::nullopt;
        const qsizetype nameLen = u16(cd, p + 28), extraLen = u16(cd, p + 30), commentLen = u16(cd, p + 32);
        if (p + 46 + nameLen + extraLen + commentLen > cd.size())
            return std::nullopt;
        RawEntry e;
        e.name = cd.mid(p + 46, nameLen);
        e.flags = u16(cd, p + 8);
        for (qsizetype q = p + 46 + nameLen, stop = q + extraLen; q + 4 <= stop;) {
            const quint16 id = u16(cd, q), len = u16(cd, q + 2);
            if (q + 4 + len > stop)
                break;
            if (id == 0x7075 && len >= 5)
                e.unicodeNames << cd.mid(q + 4 + 5, len - 5);
            q += 4 + len;
        }
        entries << e;
        p += 46 + nameLen + extraLen + commentLen;
    }
    return entries;
}

// The entry names exactly as the archive stores them, in libzip's order.
// libzip turns a NUL inside a name into a blank, so "Tamvo.sqlite\0x"
// would pass for an ordinary name; only the stored bytes tell. The end
// record is searched from the back, and accepted only where its directory
// is the one libzip read.
std::optional<QList<RawEntry>> storedNames(const QString &path, zip_t *za)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 22)
        return std::nullopt;
    const zip_int64_t expected = zip_get_num_entries(za, 0);
    const qint64 tailStart = qMax<qint64>(0, f.size() - (22 + 0xffff));
    const QByteArray tail = readAt(f, tailStart, f.size() - tailStart);
    int tries = 0;
    for (qsizetype at = tail.size() - 22; at >= 0 && tries < 16; --at) {
        // The end record's comment runs to the end of the file.
        if (u32(tail, at) != 0x06054b50u || at + 22 + u16(tail, at + 20) != tail.size())
            continue;
        ++tries;
        const std::optional<QList<RawEntry>> entries = directoryAt(f, tailStart + at, tail.mid(at, 22));
        if (!entries || entries->size() != expected)
            continue;
        bool same = true;
        for (qsizetype i = 0; same && i < entries->size(); ++i) {
            const RawEntry &e = entries->at(i);
            if (!e.unicodeNames.isEmpty())
                continue; // libzip shows the unicode name instead
            QByteArray blanked = e.name;
            blanked.replace('\0', ' ');
            const char *known = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
            same = known && blanked == QByteArray(known);
        }
        if (same)
            return entries;
    }
    return std::nullopt;
}

// An entry's name as the archive meant it. Without the UTF-8 flag a name
// is in the code page of the computer that made it: for this program's
// shops Korean Windows, CP949. Bytes that are neither give no name.
std::optional<QString> decodedName(const RawEntry &raw, const char *libzipName)
{
    if (!raw.unicodeNames.isEmpty())
        return QString::fromUtf8(libzipName); // libzip checked the field against the stored name
    bool ascii = true;
    for (const char c : raw.name)
        ascii = ascii && quint8(c) < 0x80;
    if (ascii)
        return QString::fromLatin1(raw.name);
    auto utf8 = [&]() -> std::optional<QString> {
        QStringDecoder d(QStringDecoder::Utf8);
        const QString s = d(raw.name);
        if (d.hasError())
            return std::nullopt;
        return s;
    };
    if (raw.flags & 0x800)
        return utf8();
    const QString korean = FromCp949(raw.name);
    if (ToCp949(korean) == raw.name)
        return korean;
    return utf8(); // some tools write UTF-8 without saying so
}

QString shownRaw(const QByteArray &raw)
{
    return shownName(QString::fromUtf8(raw));
}

// Everything written into the work folder reaches the disk at once: one
// sync of its file system instead of one per file, then the folders.
bool syncWork(const QString &work, const QStringList &files, const QString &newDir)
{
    bool ok = true;
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(work).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ok = ::syncfs(fd) == 0;
    ::close(fd);
#else
    for (const QString &n : files)
        ok = SyncFile(QDir(newDir).filePath(n)) && ok;
#endif
    Q_UNUSED(files);
    return SyncFolder(newDir) && SyncFolder(work) && ok;
}

} // namespace

bool IsPlainEntryName(const QString &name)
{
    return nameFault(name) == NameFault::None;
}

DataRestore::DataRestore(const DataSource &source)
    : m_source(source), m_dataDir(QDir(source.dataDir).absolutePath())
{
    m_source.dataDir = m_dataDir;
}

DataRestore::~DataRestore() = default;

bool DataRestore::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool DataRestore::prepare(const QString &archivePath)
{
    m_files.clear();
    m_error.clear();
    m_notice.clear();
    struct Finish
    {
        const ArchiveObserver &o;
        ~Finish()
        {
            if (o.finished)
                o.finished();
        }
    } finish{m_observer};

    const QString shownPath = QDir::toNativeSeparators(archivePath);
    m_archiveName = QFileInfo(archivePath).fileName();
    if (!QFileInfo(archivePath).isFile())
        return fail(QStringLiteral("백업 파일을 찾을 수 없습니다.\r\r%1").arg(shownPath));

    int zerr = 0;
    zip_t *za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, zerr);
        const QString why = ZipErrorText(&ze);
        zip_error_fini(&ze);
        return fail(kNotArchive + QStringLiteral("\r\r%1\r%2").arg(shownPath, why) + kKept);
    }
    struct Closer
    {
        zip_t *za;
        ~Closer() { zip_discard(za); }
    } closer{za};

    const std::optional<QList<RawEntry>> stored = storedNames(archivePath, za);
    if (!stored)
        return fail(kNotArchive + QStringLiteral("\r\r%1").arg(shownPath) + kKept);

    // Folders of the data folder, as the file system would match a name.
    QSet<QString> folders;
    for (const QFileInfo &fi :
         QDir(m_dataDir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!fi.isFile())
            folders.insert(foldedName(fi.fileName()));

    const QString dbName = QFileInfo(Database::fileNameIn(m_dataDir)).fileName();
    struct Item
    {
        zip_uint64_t index;
        QString name;
        qint64 size;
        qint64 mtime;
    };
    QList<Item> items;
    QHash<QString, QString> seen; // folded name -> name as in the archive
    quint64 total = 0;
    qint64 dbSize = -1;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    items.reserve(qsizetype(count));
    seen.reserve(qsizetype(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const RawEntry &raw = stored->at(i);
        // Checked on the stored bytes: read as code page 437, a control
        // byte would turn into a visible symbol.
        for (const QByteArray &n : QList<QByteArray>{raw.name} + raw.unicodeNames)
            for (const char c : n)
                if (quint8(c) < 0x20 || quint8(c) == 0x7f)
                    return fail(badName(shownRaw(n), NameFault::Invisible));
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) < 0)
            return fail(QStringLiteral("백업 파일을 읽을 수 없습니다.\r\r%1").arg(zipText(za)) + kKept);
        const std::optional<QString> decoded = decodedName(raw, st.name ? st.name : "");
        if (!decoded)
            return fail(kBadName
                        + QStringLiteral("\r\r항목: %1\r\r이름을 읽을 수 없습니다. 한글 Windows(CP949)나 UTF-8로 된 이름이 아닙니다.")
                              .arg(QString::fromLatin1(raw.name.toPercentEncoding()))
                        + kKept);
        const QString name = *decoded;
        if (const NameFault fault = nameFault(name); fault != NameFault::None)
            return fail(badName(shownName(name), fault));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return fail(QStringLiteral("암호가 걸린 백업 파일은 복구할 수 없습니다.\r\r항목: %1").arg(name) + kKept);
        const QString folded = foldedName(name);
        if (const auto other = seen.constFind(folded); other != seen.cend())
            return fail(QStringLiteral("백업 파일에 같은 이름의 항목이 두 번 들어 있습니다.\r\r항목: %1")
                            .arg(*other == name ? shownName(name) : shownName(*other) + QStringLiteral(", ") + shownName(name))
                        + kKept);
        seen.insert(folded, name);
        // A journal belongs to the connection that wrote it, and ".tamvo-"
        // files (lock, restore journal) to the program running now.
        if (DataArchiver::isTransientFile(name, dbName)
            || folded.startsWith(foldedName(DataArchiver::temporaryPrefix())))
            continue;
        if (folders.contains(folded))
            return fail(QStringLiteral("자료 폴더 안의 폴더와 이름이 같은 항목이 있어 복구하지 않았습니다.\r\r항목: %1\r\r"
                                       "복구는 자료 폴더 안의 폴더를 건드리지 않습니다.")
                            .arg(shownName(name))
                        + kKept);
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE) || st.size > kMaxSize)
            return fail(kDamaged + QStringLiteral("\r\r%1: 크기를 알 수 없습니다.").arg(name) + kKept);
        if (qint64(st.size) > kRatioFloor && st.size / qMax<zip_uint64_t>(st.comp_size, 1) > zip_uint64_t(kMaxRatio))
            return fail(QStringLiteral("백업 파일의 항목이 비정상적으로 많이 압축되어 있어 복구하지 않았습니다.\r\r"
                                       "%1: 압축된 크기 %2 바이트, 풀면 %3 바이트")
                            .arg(name)
                            .arg(st.comp_size)
                            .arg(st.size)
                        + kKept);
        items.append({zip_uint64_t(i), name, qint64(st.size), (st.valid & ZIP_STAT_MTIME) ? qint64(st.mtime) : 0});
        total = qMin(total + st.size, kMaxSize);
        if (name == dbName)
            dbSize = qint64(st.size);
    }
    // The database is matched byte for byte: "TAMVO.SQLITE" is some other file.
    if (dbSize < 0)
        return fail(QStringLiteral("선택한 백업 파일에는 이 프로그램의 자료가 없습니다.") + kKept);

    // Work folder beside the data folder (same disk, so the files can be
    // renamed in); inside it when the parent cannot be written.
    const QString parent = QFileInfo(m_dataDir).absolutePath();
    if (QFileInfo(parent).isWritable()
        && QStorageInfo(parent).rootPath() == QStorageInfo(QFileInfo::exists(m_dataDir) ? m_dataDir : parent).rootPath())
        m_work = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral(".tamvo-restore-XXXXXX")));
    if (!m_work || !m_work->isValid()) {
        QDir().mkpath(m_dataDir);
        m_work = std::make_unique<QTemporaryDir>(QDir(m_dataDir).filePath(QStringLiteral(".tamvo-restore-XXXXXX")));
    }
    if (!m_work->isValid() || !QDir(m_work->path()).mkpath(QStringLiteral("new"))
        || !QDir(m_work->path()).mkpath(QStringLiteral("old")))
        return fail(QStringLiteral("복구 작업 폴더를 만들 수 없습니다.\r\r%1").arg(QDir::toNativeSeparators(parent)) + kKept);
    // Room for every file, the database rebuilt beside its unpacked copy, and a margin.
    const quint64 needed = total + quint64(dbSize) + 16 * 1024 * 1024;
    const QStorageInfo disk(m_work->path());
    if (disk.isValid() && disk.bytesAvailable() >= 0 && quint64(disk.bytesAvailable()) < needed)
        return fail(QStringLiteral("디스크 공간이 부족하여 복구할 수 없습니다.\r\r필요한 공간: %1 MB").arg(needed >> 20) + kKept);
    const QDir newDir(m_work->filePath(QStringLiteral("new")));
    // The archive's database stays private: only its rows go on, into a
    // database made here.
    const QString archivedDb = m_work->filePath(QStringLiteral("archived.sqlite"));

    QStringList files;
    files.reserve(items.size());
    const qint64 grand = qint64(total);
    qint64 done = 0;
    int lastTotal = -1;
    QByteArray buffer(1 << 18, Qt::Uninitialized);
    for (const Item &it : std::as_const(items)) {
        if (m_observer.fileStarted)
            m_observer.fileStarted(it.name);
        zip_file_t *zf = zip_fopen_index(za, it.index, 0);
        if (!zf)
            return fail(kDamaged + QStringLiteral("\r\r%1: %2").arg(it.name, zipText(za)) + kKept);
        const bool isDb = it.name == dbName;
        QFile out(isDb ? archivedDb : newDir.filePath(it.name));
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(zf);
            return fail(QStringLiteral("파일을 풀 수 없습니다.\r\r%1: %2").arg(it.name, out.errorString()) + kKept);
        }
        qint64 written = 0;
        int lastFile = -1;
        while (true) {
            // One byte past the declared size is enough to tell a lie.
            const qint64 want = qMin<qint64>(buffer.size(), it.size - written + 1);
            const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(want));
            if (n < 0) {
                const QString why = zipFileText(zf);
                zip_fclose(zf);
                return fail(kDamaged + QStringLiteral("\r\r%1: %2").arg(it.name, why) + kKept);
            }
            if (n == 0)
                break;
            if (written + n > it.size) {
                zip_fclose(zf);
                return fail(kDamaged + QStringLiteral("\r\r%1: 적힌 크기보다 자료가 많습니다.").arg(it.name) + kKept);
            }
            if (out.write(buffer.constData(), n) != n) {
                zip_fclose(zf);
                return fail(QStringLiteral("파일을 풀 수 없습니다.\r\r%1: %2").arg(it.name, out.errorString()) + kKept);
            }
            written += n;
            done += n;
            const int f = int(written * 100 / qMax<qint64>(it.size, 1));
            const int t = int(done * 100 / qMax<qint64>(grand, 1));
            if ((f != lastFile || t != lastTotal) && m_observer.progress)
                m_observer.progress(qMin(f, 100), qMin(t, 100));
            lastFile = f;
            lastTotal = t;
        }
        const int closeError = zip_fclose(zf);
        if (closeError != 0 || written != it.size)
            return fail(kDamaged + QStringLiteral("\r\r%1: 크기가 맞지 않습니다.").arg(it.name) + kKept);
        if (!isDb && it.mtime > 0)
            out.setFileTime(QDateTime::fromSecsSinceEpoch(it.mtime), QFileDevice::FileModificationTime);
        out.close();
        if (out.error() != QFileDevice::NoError)
            return fail(QStringLiteral("파일을 풀 수 없습니다.\r\r%1: %2").arg(it.name, out.errorString()) + kKept);
        if (lastFile != 100 && m_observer.progress)
            m_observer.progress(100, qMin(100, int(done * 100 / qMax<qint64>(grand, 1))));
        files << it.name;
    }

    if (!checkDatabase(archivedDb))
        return false;
    if (!syncWork(m_work->path(), files, newDir.path()))
        return fail(QStringLiteral("풀어 놓은 파일을 디스크에 기록하지 못했습니다.\r\r%1").arg(QDir::toNativeSeparators(m_work->path()))
                    + kKept);
    m_files = files;
    return true;
}

bool DataRestore::checkDatabase(const QString &path)
{
    const QString damaged = QStringLiteral("백업 파일 안의 자료가 손상되어 복구하지 않았습니다.\r\r%1");
    const QString newDir = m_work->filePath(QStringLiteral("new"));
    if (m_observer.preparing)
        m_observer.preparing(QFileInfo(Database::fileNameIn(m_dataDir)).fileName());
    {
        std::unique_ptr<CopySource> archived;
        QList<const TableDef *> present, missing;
        try {
            archived = std::make_unique<CopySource>(path, CopySource::Access::Private);
            const QStringList problems = archived->integrityProblems();
            if (!problems.isEmpty())
                return fail(damaged.arg(problems.join(QLatin1Char('\r'))) + kKept);
            for (const TableDef &t : AllTables()) {
                switch (archived->tableKind(t.name)) {
                case CopySource::TableKind::Table:
                    present << &t;
                    break;
                case CopySource::TableKind::Absent:
                    missing << &t;
                    break;
                case CopySource::TableKind::Other:
                    return fail(kMismatch + QStringLiteral("\r\r%1 자료의 형식이 다릅니다.").arg(t.fileName) + kKept);
                }
            }
            if (present.isEmpty())
                return fail(QStringLiteral("선택한 백업 파일에는 이 프로그램의 자료가 없습니다.") + kKept);
            // Fields added since the archive was made are left at their
            // defaults; its key field a table must have.
            for (const TableDef *t : std::as_const(present))
                if (!archived->columns(t->name).contains(t->primaryKey, Qt::CaseInsensitive))
                    return fail(kMismatch + QStringLiteral("\r\r%1 자료에 %2 항목이 없습니다.").arg(t->fileName, t->primaryKey)
                                + kKept);
            // A table the archive's program already had is data left out,
            // not a table from after its time: never filled from elsewhere.
            const int archivedTables = archived->storedTables();
            QStringList lacking;
            for (const TableDef *t : std::as_const(missing))
                if (t - AllTables().constData() < archivedTables)
                    lacking << t->fileName;
            if (!lacking.isEmpty())
                return fail(QStringLiteral("백업 파일에 %1 자료가 빠져 있어 복구하지 않았습니다.\r\r"
                                           "이 백업을 만든 프로그램에도 있던 자료이므로 백업 파일이 온전하지 않습니다. "
                                           "다른 백업 파일을 고르세요.")
                                .arg(lacking.join(QStringLiteral(", ")))
                            + kKept);
        } catch (const DbError &e) {
            return fail(damaged.arg(e.message()) + kKept);
        }

        // The data in use, read-only, for one thing: backups keep going
        // where this computer sends them.
        std::unique_ptr<CopySource> live;
        const QString current = Database::fileNameIn(m_dataDir);
        Database server(QStringLiteral("RestoreLive"));
        if (m_source.isServer()) {
            try {
                server.open(m_source);
                live = std::make_unique<CopySource>(server);
            } catch (const DbError &) {
                live.reset();
            }
        } else if (QFileInfo::exists(current)) {
            try {
                live = std::make_unique<CopySource>(current, CopySource::Access::ReadOnly);
                live->tableKind(QStringLiteral("Setup")); // reads the schema: fails now if the file is no database
            } catch (const DbError &) {
                live.reset();
            }
        }

        struct Job
        {
            CopySource *source;
            const TableDef *table;
            qint64 rows;
        };
        QList<Job> jobs;
        qint64 rowsTotal = 0;
        try {
            for (const TableDef *t : std::as_const(present))
                jobs.append({archived.get(), t, archived->rowCount(t->name)});
        } catch (const DbError &e) {
            return fail(damaged.arg(e.message()) + kKept);
        }
        for (const Job &j : std::as_const(jobs))
            rowsTotal += j.rows;

        // A fresh database of this program's own tables, with the rows poured in.
        try {
            CreateDBIn(newDir);
        } catch (const DbError &e) {
            return fail(e.message() + kKept);
        }
        Database fresh(QStringLiteral("RestoreCopy"));
        qint64 rowsBefore = 0;
        const Job *job = nullptr;
        try {
            fresh.open(Database::fileNameIn(newDir));
            Transaction tx(fresh);
            // The keys are checked on the copied rows, to name every row at
            // fault rather than stop at the first the engine refuses.
            DropKeyIndexes(fresh);
            int lastFile = -1, lastTotal = -1;
            for (const Job &j : std::as_const(jobs)) {
                job = &j;
                if (m_observer.fileStarted)
                    m_observer.fileStarted(j.table->fileName);
                lastFile = -1;
                CopyTableRows(*j.source, fresh, *j.table, [&](qint64 done, qint64 rows) {
                    const int f = int(done * 100 / qMax<qint64>(rows, 1));
                    const int t = int(qMin(rowsTotal, rowsBefore + done) * 100 / qMax<qint64>(rowsTotal, 1));
                    if ((f != lastFile || t != lastTotal) && m_observer.progress)
                        m_observer.progress(f, t);
                    lastFile = f;
                    lastTotal = t;
                });
                rowsBefore += j.rows;
            }
            job = nullptr;
            if (const QList<RuleBreak> keys = KeyBreaks(fresh); !keys.isEmpty())
                return fail(QStringLiteral("백업 파일의 자료에 겹치거나 비어 있는 번호·코드가 있어 복구하지 않았습니다.\r\r%1")
                                .arg(DescribeBreaks(keys))
                            + kKept);
            if (const QList<RuleBreak> refs = ReferenceBreaks(fresh); !refs.isEmpty())
                return fail(QStringLiteral("백업 파일의 거래 자료가 서로 맞지 않아 복구하지 않았습니다.\r\r%1")
                                .arg(DescribeBreaks(refs))
                            + kKept);
            // The keys back, the one settings row and shop row where the
            // archive had none, and the version stamp of this program.
            CreateTablesIn(fresh);
            // Installed as they are; told like stored data at start-up.
            m_notice = DescribeBreaks(FractionBreaks(fresh));
            if (!m_notice.isEmpty())
                m_notice = QStringLiteral("복구한 자료에 1원 미만의 금액이 있습니다. 자료는 그대로 두었습니다.\r"
                                          "관리자가 해당 화면에서 원 단위로 고쳐 주세요.\r\r")
                           + m_notice;
            // Where backups go is this computer's business, not the archive's.
            QString backupPath;
            if (live) {
                try {
                    const TableDef *setup = FindTable(QStringLiteral("Setup"));
                    const QVariant v = live->firstValue(*setup, QStringLiteral("BackupPath"));
                    if (v.typeId() == QMetaType::QString)
                        backupPath = v.toString();
                } catch (const DbError &) {
                }
            }
            try {
                fresh.update(QStringLiteral("Setup"), {{QStringLiteral("BackupPath"), backupPath}}, QString());
            } catch (const DbError &) {
                fresh.update(QStringLiteral("Setup"), {{QStringLiteral("BackupPath"), QString(QLatin1String(""))}}, QString());
            }
            // The deletion log outlives a restore: lines written since the
            // backup are kept beside the archive's, and the restore is a line too.
            if (live && live->tableKind(QStringLiteral("DeleteLog")) == CopySource::TableKind::Table)
                MergeDeletionLog(*live, fresh);
            DeletionLog(fresh).note(QStringLiteral("자료 복구"),
                                    QStringLiteral("백업 파일 %1 의 자료로 복구했습니다.").arg(m_archiveName));
            tx.commit();
        } catch (const DbError &e) {
            if (job)
                return fail(QStringLiteral("백업 파일의 자료를 받아들일 수 없어 복구하지 않았습니다.\r\r%1").arg(e.message())
                            + kKept);
            return fail(QStringLiteral("복구할 자료를 만들지 못했습니다.\r\r%1").arg(e.message()) + kKept);
        }
    }
    QFile::remove(path);
    return true;
}
