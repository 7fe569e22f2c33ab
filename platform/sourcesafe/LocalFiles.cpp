#include "LocalFiles.h"

#include "BlobStore.h"
#include "Clock.h"
#include "Errors.h"
#include "FileIo.h"
#include "SqliteDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>
#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace qgt::ss {

namespace {

QString native(const QString &p) { return QDir::toNativeSeparators(p); }
QString sysError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Where file times come from the kernel's coarse clock (local file systems
// that keep nanoseconds), a change made before the current tick is settled.
// Elsewhere (FAT keeps 2 s steps; network and unknown file systems may stamp
// with another machine's clock) a change must be 2 s old.
constexpr std::int64_t UnknownClockSettleNs = 2'000'000'000;

bool isCoarseClockFileSystem(const struct statfs &fs)
{
    static const unsigned long localTypes[] = {
        0xEF53,     // ext2/3/4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0x01021994, // tmpfs
        0x858458F6, // ramfs
        0x794C7630, // overlayfs
        0xF2F52010, // f2fs
        0x2FC12FC1, // zfs
    };
    for (unsigned long type : localTypes)
        if (static_cast<unsigned long>(fs.f_type) == type)
            return true;
    return false;
}

// The time before which a change made now on a file system of that kind
// has settled.
std::int64_t settleLineOn(bool coarseClock)
{
    if (coarseClock)
        return clock::coarseNowNs() - clock::coarseTickNs(); // one tick to spare
    return clock::nowNs() - UnknownClockSettleNs;
}

// The time before which a change of the file at `path` had settled, now.
std::int64_t settleLine(const QString &path)
{
    struct statfs fs {};
    return settleLineOn(::statfs(QFile::encodeName(path).constData(), &fs) == 0 && isCoarseClockFileSystem(fs));
}

// settleLine() for the file open as `fd` (no walk of its path).
std::int64_t settleLineOf(int fd)
{
    struct statfs fs {};
    return settleLineOn(::fstatfs(fd, &fs) == 0 && isCoarseClockFileSystem(fs));
}

// The process's file creation mask. Reading it means setting it (to 0) and
// back, which must never happen while another thread creates files or
// reads it the same way: a get writes on two threads, and one of them could
// read the other's 0, then leave the process with no mask at all (folders
// made afterwards writable by everyone). So it is read once, and nothing
// in this program changes it.
mode_t creationMask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

// Records are a cache: outside a caller's transaction they are written
// without waiting for the disk (a record lost to a power cut only means one
// more hash), and the database's full durability is restored afterwards.
class RelaxedSync {
public:
    explicit RelaxedSync(Connection &c) : m_c(c), m_on(!c.inTransaction())
    {
        if (m_on)
            m_c.exec("PRAGMA synchronous=NORMAL");
    }
    ~RelaxedSync()
    {
        if (m_on) {
            try {
                m_c.exec("PRAGMA synchronous=FULL");
            } catch (...) {
                // Setting the pragma touches no file; it does not fail.
            }
        }
    }
    RelaxedSync(const RelaxedSync &) = delete;
    RelaxedSync &operator=(const RelaxedSync &) = delete;

private:
    Connection &m_c;
    bool m_on;
};

[[noreturn]] void ioFail(const QString &what, const QString &path)
{
    fail(ESS_IO, QStringLiteral("%1 %2: %3").arg(what, native(path), sysError()));
}

} // namespace

namespace {

LocalState localStateOf(const struct stat &st)
{
    LocalState s;
    if (!S_ISREG(st.st_mode))
        return s;
    s.exists = true;
    s.writable = (st.st_mode & S_IWUSR) != 0;
    s.size = st.st_size;
    s.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.inode = std::int64_t(st.st_ino);
    return s;
}

} // namespace

LocalState statLocal(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return localStateOf(st);
}

LocalState statLocalAt(int folderFd, const char *name)
{
    struct stat st {};
    if (::fstatat(folderFd, name, &st, 0) != 0)
        return {};
    return localStateOf(st);
}

QByteArray temporaryNameFor(const QFileInfo &info, const char *suffix)
{
    const QByteArray name = QFile::encodeName(info.fileName());
    unsigned char hash[8];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(name.constData()),
                       static_cast<unsigned long long>(name.size()), nullptr, 0);
    return QFile::encodeName(info.absolutePath()) + "/.~ss"
           + QByteArray(reinterpret_cast<const char *>(hash), sizeof hash).toHex() + suffix;
}

namespace {

// Creates `temp` exclusively and returns it open and locked. A writer holds
// the lock until its rename is done, so a temporary file whose lock is free
// was left by a writer that died: it is removed and made anew. One that is
// locked belongs to a live writer of the same file, which is waited for.
// -1 with errno set when the file can not be made.
int createLockedTemporary(const QByteArray &temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            struct stat st {};
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
                return fd;
            ::close(fd); // removed as stale in the moment before the lock was taken
            continue;
        }
        if (errno != EEXIST)
            return -1;
        int old = ::open(temp.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (old < 0) {
            if (errno == ENOENT)
                continue; // its writer just renamed it
            return -1;
        }
        if (::flock(old, LOCK_EX | LOCK_NB) != 0)
            ::flock(old, LOCK_EX); // a live writer: wait until it is done
        struct stat held {
        }, now{};
        if (::fstat(old, &held) == 0 && ::lstat(temp.constData(), &now) == 0 && held.st_ino == now.st_ino
            && held.st_dev == now.st_dev)
            ::unlink(temp.constData()); // still there under its name: its writer is gone
        ::close(old);
    }
    errno = EEXIST;
    return -1;
}

} // namespace

void removeStaleTemporary(const QString &path)
{
    const QByteArray temp = temporaryNameFor(QFileInfo(path), ".tmp");
    int old = ::open(temp.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (old < 0)
        return;
    struct stat held {
    }, now{};
    if (::flock(old, LOCK_EX | LOCK_NB) == 0 && ::fstat(old, &held) == 0 && ::lstat(temp.constData(), &now) == 0
        && held.st_ino == now.st_ino && held.st_dev == now.st_dev)
        ::unlink(temp.constData());
    ::close(old);
}

namespace {

// The mode a written working file gets: read-only or not, as the user's
// file creation mask allows.
mode_t writtenMode(bool readOnly) { return (readOnly ? 0444 : 0666) & ~creationMask(); }

// Runs `open` (a creation of a file in the folder of `info`), first making
// the folder when it is missing: in a get the folder is there for all but
// the first file, so it is made only when needed. -1 with errno set when the
// file can not be made.
template <typename Open>
int openMakingFolder(const QFileInfo &info, Open &&open)
{
    int fd = open();
    if (fd < 0 && errno == ENOENT) {
        if (!QDir().mkpath(info.absolutePath()))
            fail(ESS_IO, QStringLiteral("The folder %1 can not be created").arg(native(info.absolutePath())));
        fd = open();
    }
    return fd;
}

// Closes a written file that has just got its name and returns its stat,
// and in `settledNs` (when given) the settle line taken just before it.
// Naming the file changed its change time: this stat is the one a record of
// the new file must hold, and a change within the clock tick of the stat
// never counts as settled.
LocalState closeNamed(int fd, const QString &path, std::int64_t *settledNs)
{
    if (settledNs)
        *settledNs = settleLineOf(fd);
    struct stat st {};
    const LocalState written = ::fstat(fd, &st) == 0 ? localStateOf(st) : LocalState{};
    if (::close(fd) != 0)
        ioFail(QStringLiteral("Can not write"), path);
    return written;
}

// The write of a working file through its temporary file: `fill` writes the
// content into the open temporary (and raises when it can not); then mode,
// time and the rename. Returns the file's stat after the rename, and in
// `settledNs` (when given) the settle line taken just before that stat.
template <typename Fill>
LocalState replaceThroughTemporary(const QString &path, bool readOnly, long long mtimeMs, Fill &&fill,
                                   std::int64_t *settledNs = nullptr)
{
    const QFileInfo info(path);
    const QByteArray temp = temporaryNameFor(info, ".tmp");
    const int fd = openMakingFolder(info, [&] { return createLockedTemporary(temp); });
    if (fd < 0)
        ioFail(QStringLiteral("Can not write into the folder of"), path);
    // The descriptor (and with it the lock) is closed only after the rename
    // or the removal of the temporary file.
    auto discard = [&] {
        ::unlink(temp.constData());
        ::close(fd);
    };
    try {
        fill(fd);
    } catch (...) {
        discard();
        throw;
    }
    ::fchmod(fd, writtenMode(readOnly));
    if (mtimeMs > 0) {
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(mtimeMs / 1000);
        times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((mtimeMs % 1000) * 1000000);
        ::futimens(fd, times);
    }
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        discard();
        errno = error;
        ioFail(QStringLiteral("Can not replace"), path);
    }
    return closeNamed(fd, path, settledNs);
}

// The write of a file that is not there yet: an unnamed file in its folder
// (O_TMPFILE), filled, given its mode and then linked under its name, so the
// name appears only with the whole content and a killed writer leaves
// nothing behind; cheaper than a temporary name, its lock and a rename.
// Nothing, with nothing made, when the folder's file system can not make
// unnamed files or the name was taken meanwhile: the caller then replaces
// through a temporary file.
template <typename Fill>
std::optional<LocalState> createThroughUnnamed(const QString &path, bool readOnly, Fill &&fill, std::int64_t *settledNs)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const int fd = openMakingFolder(
        info, [&] { return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, writtenMode(readOnly)); });
    if (fd < 0)
        return std::nullopt;
    try {
        fill(fd);
    } catch (...) {
        ::close(fd); // the unnamed file goes with its descriptor
        throw;
    }
    // Linking a descriptor through its /proc name needs no privilege
    // (AT_EMPTY_PATH does).
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_FOLLOW) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return closeNamed(fd, path, settledNs);
}

} // namespace

void writeWorkingFile(Connection &c, std::int64_t contentId, const QString &path, bool readOnly, long long mtimeMs,
                      const VersionLabel &label)
{
    replaceThroughTemporary(path, readOnly, mtimeMs, [&](int fd) { writeContent(c, contentId, fd, path, label); });
}

WrittenFile writeCheckedFile(const PackedContent &content, const QString &path, bool readOnly, long long mtimeMs,
                             const QString &label)
{
    QByteArray plain;
    if (!unpackSmallContent(content, plain))
        fail(ESS_BAD_DATABASE, QStringLiteral("The stored content of %1 is damaged; run `ssadmin check`").arg(label));
    auto fill = [&](int fd) { writeAll(fd, plain.constData(), plain.size(), path); };
    WrittenFile w;
    if (mtimeMs == 0)
        if (const auto made = createThroughUnnamed(path, readOnly, fill, &w.settledNs)) {
            w.state = *made;
            return w;
        }
    w.state = replaceThroughTemporary(path, readOnly, mtimeMs, fill, &w.settledNs);
    return w;
}

void setReadOnly(const QString &path, bool readOnly)
{
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if (::stat(p.constData(), &st) != 0)
        return;
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~mode_t(0222)) : (mode | (0222 & ~creationMask()) | S_IWUSR);
    if (::chmod(p.constData(), mode) != 0)
        ioFail(QStringLiteral("Can not change the attributes of"), path);
}

void removeLocalFile(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        ioFail(QStringLiteral("Can not delete"), path);
}

namespace {

// `s` is the stat taken before `hash` was: a change made while hashing shows
// as a stat that no longer matches (or, within the clock's tick, as an
// unsettled record).
void remember(Connection &c, const QString &user, const QString &path, const LocalState &s, const QByteArray &hash,
              std::int64_t settledNs)
{
    auto q = c.query("INSERT OR REPLACE INTO got_files(user, local_path, size, mtime_ns, ctime_ns, inode, settled_ns, "
                     "hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    q->bind(1, user).bind(2, QFileInfo(path).absoluteFilePath()).bind(3, s.size).bind(4, s.mtimeNs);
    q->bind(5, s.ctimeNs).bind(6, s.inode).bind(7, settledNs).bind(8, hash);
    try {
        q->run();
    } catch (const SqliteError &e) {
        // A reader's transaction on a file (TxKind::Records) writes records
        // only while no one else writes; SQLite keeps the transaction when
        // it refuses the write busy. (A server never refuses it so.)
        if (!e.isBusy() || c.dialect() != Connection::Dialect::Sqlite)
            throw;
    }
}

void remember(Connection &c, const QString &user, const QString &path, const LocalState &s, const QByteArray &hash)
{
    remember(c, user, path, s, hash, settleLine(path));
}

} // namespace

namespace {

// "INSERT OR REPLACE INTO got_files(...) VALUES (...), (...), ..." for a
// block of rows: built once, so its text keeps one address (statements are
// prepared once per text).
const char *rememberBlockSql()
{
    static const std::string sql = [] {
        std::string text = "INSERT OR REPLACE INTO got_files(user, local_path, size, mtime_ns, ctime_ns, inode, "
                           "settled_ns, hash) VALUES ";
        for (std::size_t i = 0; i < RecordsPerStatement; ++i)
            text += i == 0 ? "(?, ?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?, ?)";
        return text;
    }();
    return sql.c_str();
}

} // namespace

void rememberAll(Connection &c, const QString &user, const std::vector<std::pair<QString, GotRecord>> &records)
{
    // One row per path (a server refuses a statement that replaces a row
    // twice): the last record of a path wins.
    std::vector<const std::pair<QString, GotRecord> *> rows;
    std::unordered_map<QString, std::size_t> rowOfPath;
    for (const auto &record : records) {
        const auto [at, added] = rowOfPath.emplace(record.first, rows.size());
        if (added)
            rows.push_back(&record);
        else
            rows[at->second] = &record;
    }
    std::size_t done = 0;
    for (; rows.size() - done >= RecordsPerStatement; done += RecordsPerStatement) {
        auto q = c.query(rememberBlockSql());
        for (std::size_t i = 0; i < RecordsPerStatement; ++i) {
            const auto &[path, r] = *rows[done + i];
            const int at = int(i) * 8;
            q->bind(at + 1, user).bind(at + 2, path).bind(at + 3, r.seen.size).bind(at + 4, r.seen.mtimeNs);
            q->bind(at + 5, r.seen.ctimeNs).bind(at + 6, r.seen.inode).bind(at + 7, r.settledNs).bind(at + 8, r.hash);
        }
        try {
            q->run();
        } catch (const SqliteError &e) {
            if (!e.isBusy() || c.dialect() != Connection::Dialect::Sqlite)
                throw; // as remember()
        }
    }
    for (; done < rows.size(); ++done)
        remember(c, user, rows[done]->first, rows[done]->second.seen, rows[done]->second.hash,
                 rows[done]->second.settledNs);
}

void rememberFile(Connection &c, const QString &user, const QString &path, const QByteArray &hash)
{
    const LocalState s = statLocal(path);
    if (s.exists)
        remember(c, user, path, s, hash);
}

void rememberWritten(Connection &c, const QString &user, const QString &absolutePath, const WrittenFile &written,
                     const QByteArray &hash)
{
    if (written.state.exists)
        remember(c, user, absolutePath, written.state, hash, written.settledNs);
}

std::optional<GotRecord> gotRecord(Connection &c, const QString &user, const QString &absolutePath)
{
    auto q = c.query("SELECT size, mtime_ns, ctime_ns, inode, settled_ns, hash FROM got_files "
                     "WHERE user = ? AND local_path = ?");
    q->bind(1, user).bind(2, absolutePath);
    if (!q->step())
        return std::nullopt;
    GotRecord r;
    r.seen.exists = true;
    r.seen.size = q->int64(0);
    r.seen.mtimeNs = q->int64(1);
    r.seen.ctimeNs = q->int64(2);
    r.seen.inode = q->int64(3);
    r.settledNs = q->int64(4);
    r.hash = q->blob(5);
    return r;
}

bool recordHolds(const GotRecord &record, const LocalState &now)
{
    const LocalState &was = record.seen;
    const bool same = now.exists && now.size == was.size && now.mtimeNs == was.mtimeNs && now.ctimeNs == was.ctimeNs
                      && now.inode == was.inode;
    const bool settled = was.ctimeNs < record.settledNs;
    return same && settled;
}

namespace {

// The hash of `absolutePath`, stat'ed as `now` just before, as the record to
// keep. The settle line is taken before hashing: one taken after a long hash
// would call a change made during it, within the tick of the stat, settled.
GotRecord hashAsRecord(const QString &absolutePath, const LocalState &now)
{
    GotRecord record;
    record.seen = now;
    record.settledNs = settleLine(absolutePath);
    record.hash = hashFile(absolutePath);
    return record;
}

// Runs `write` (remembering records) in a transaction of its own unless
// another writer holds the database: remembering is an optimisation, and a
// record not written only means hashing again next time. It never waits
// for a writer.
template <typename Write>
void rememberUnlessBusy(Connection &c, Write write)
{
    try {
        RelaxedSync relaxed(c);
        if (c.inTransaction()) {
            write();
            return;
        }
        Transaction t(c, Transaction::Records);
        write();
        t.commit();
    } catch (const SqliteError &e) {
        if (!e.isBusy())
            throw;
    }
}

} // namespace

QByteArray localHash(Connection &c, const QString &user, const QString &path)
{
    const LocalState now = statLocal(path);
    if (!now.exists)
        return {};
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    if (const auto record = gotRecord(c, user, absolutePath); record && recordHolds(*record, now))
        return record->hash;
    const GotRecord fresh = hashAsRecord(absolutePath, now);
    rememberUnlessBusy(c, [&] { remember(c, user, absolutePath, fresh.seen, fresh.hash, fresh.settledNs); });
    return fresh.hash;
}

GotRecord hashAndQueue(Connection &c, PendingRecords &pending, const QString &user, const QString &absolutePath,
                       const LocalState &now)
{
    GotRecord record = hashAsRecord(absolutePath, now);
    pending.add(absolutePath, record);
    if (pending.full())
        pending.flush(c, user);
    return record;
}

void PendingRecords::add(const QString &absolutePath, const GotRecord &record)
{
    m_records.emplace_back(absolutePath, record);
}

void PendingRecords::flush(Connection &c, const QString &user)
{
    // Inside a caller's transaction they would be rolled back with it, or
    // turn its snapshot into a write: they wait for the next flush.
    if (m_records.empty() || c.inTransaction())
        return;
    std::vector<std::pair<QString, GotRecord>> records;
    records.swap(m_records); // a busy database drops them: hashed again next time
    rememberUnlessBusy(c, [&] { rememberAll(c, user, records); });
}

} // namespace qgt::ss
