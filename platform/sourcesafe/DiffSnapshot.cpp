/*
 * Turns a TreeSnapshot into a little-endian byte layout and back, and keeps one such file per
 * SnapshotKey in the user's cache folder. Writer appends fixed-width integers and length-prefixed
 * byte strings. Reader consumes them in the same order and latches failure, so the decode
 * functions can chain reads with && and check once. encodeSnapshot writes the key and mark, then
 * the projects in index order with each one's parent index and last name, then the other records;
 * decodeSnapshot reads them back in that order and rebuilds paths and folders from the caller's
 * root. saveSnapshot writes through a temporary file and a rename, then prunes the folder, and
 * loadSnapshot reads the file named by hashing the key.
 */
#include "DiffSnapshot.h"

#include "FileIo.h"
#include "Tree.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qgt::ss {

namespace {

// "QGTDIFF" and the layout's version; a later layout gets another number.
constexpr char Magic[8] = {'Q', 'G', 'T', 'D', 'I', 'F', 'F', '1'};
// Written only as the first project's parent index; readProject requires it there, and refuses it
// anywhere else because it is never below projects.size().
constexpr std::uint32_t NoParent = 0xffffffffu;

// Every integer is little-endian whatever the host, and every string is a u32 byte count followed
// by its bytes, so Reader can find each field's end without separators.
class Writer {
public:
    // Reserving the caller's estimate only avoids regrowth; a wrong estimate still yields the same
    // bytes.
    explicit Writer(qsizetype expected) { m_out.reserve(expected); }
    void u32(std::uint32_t v)
    {
        v = qToLittleEndian(v);
        m_out.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    void i64(std::int64_t v)
    {
        v = qToLittleEndian(v);
        m_out.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    void bytes(const QByteArray &b)
    {
        u32(std::uint32_t(b.size()));
        m_out.append(b);
    }
    // Strings are stored as UTF-8, so the prefix counts bytes, not characters: "é" is written with
    // a count of 2.
    void text(const QString &s) { bytes(s.toUtf8()); }
    void raw(const char *data, size_t size) { m_out.append(data, qsizetype(size)); }
    // Moves the buffer out and leaves the Writer empty, so call it once, after the last field.
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

// Reads what Writer wrote; after the first read past the end every read
// fails and ok() stays false.
class Reader {
public:
    // Only points into `in`, which must outlive the Reader.
    explicit Reader(const QByteArray &in) : m_p(in.constData()), m_end(in.constData() + in.size()) {}
    bool ok() const { return m_ok; }
    // A failed read also makes this false, so a decode that ends here has read exactly the whole
    // input; one spare byte makes it false.
    bool atEnd() const { return m_ok && m_p == m_end; }
    bool u32(std::uint32_t &v) { return fixed(v); }
    bool i64(std::int64_t &v) { return fixed(v); }
    bool bytes(QByteArray &b)
    {
        const char *p = span();
        if (p)
            b = QByteArray(p, qsizetype(m_size));
        // An empty string still succeeds, because take(0) points m_last at the current position.
        return p;
    }
    bool text(QString &s)
    {
        const char *p = span();
        if (p)
            s = QString::fromUtf8(p, qsizetype(m_size));
        return p;
    }
    bool raw(const char *expected, size_t size)
    {
        // Used for the magic: too few bytes or any differing byte fails, and the failure latches
        // like any other.
        if (!take(size) || std::memcmp(m_last, expected, size) != 0)
            m_ok = false;
        return m_ok;
    }
    // A count of items each at least `least` bytes long: one the rest of the
    // input could not hold is refused before anything is reserved for it.
    bool count(std::uint32_t &n, size_t least)
    {
        // Example: with 100 bytes left and least 20, at most 5 items fit, so n = 6 fails here
        // before anything is reserved or resized for 6. A failed u32 has already cleared m_ok.
        if (u32(n) && size_t(m_end - m_p) / least < n)
            m_ok = false;
        return m_ok;
    }

private:
    template <typename T>
    bool fixed(T &v)
    {
        if (!take(sizeof v))
            return false;
        std::memcpy(&v, m_last, sizeof v);
        v = qFromLittleEndian(v);
        return true;
    }
    const char *span()
    {
        std::uint32_t size = 0;
        // The length prefix must fit in what is left, so a huge prefix fails in take() and nothing
        // is allocated for it.
        if (!u32(size) || !take(size))
            return nullptr;
        // m_size is the length of the span just returned; bytes() and text() use it before the
        // next read changes it.
        m_size = size;
        return m_last;
    }
    bool take(size_t size)
    {
        // Once m_ok is false it stays false, and the assignment also hands false back to the
        // caller.
        if (!m_ok || size_t(m_end - m_p) < size)
            return m_ok = false;
        m_last = m_p;
        m_p += size;
        return true;
    }

    const char *m_p;
    const char *m_end;
    const char *m_last = nullptr;
    size_t m_size = 0;
    bool m_ok = true;
};

// Writes the magic and every key field in a fixed order, with the mark last, and readKey checks
// fields in that same order. fileFor reuses it with an empty mark to name the file.
void writeKey(Writer &w, const SnapshotKey &key, const QString &mark)
{
    w.raw(Magic, sizeof Magic);
    w.text(key.database);
    w.text(key.user);
    w.i64(key.project);
    w.text(key.folder);
    w.u32(key.recursive ? 1 : 0);
    w.text(mark);
}

// Stops at the first field that fails to read or differs. Another database, project, folder, depth
// or mark therefore gives nullopt before any project is read.
bool readKey(Reader &r, const SnapshotKey &key, const QString &mark)
{
    QString database, user, folder, kept;
    std::int64_t project = 0;
    std::uint32_t recursive = 0;
    // The user is compared without letter case, as logins are.
    return r.raw(Magic, sizeof Magic) && r.text(database) && database == key.database && r.text(user)
           && user.compare(key.user, Qt::CaseInsensitive) == 0 && r.i64(project) && project == key.project
           && r.text(folder) && folder == key.folder && r.u32(recursive) && recursive == (key.recursive ? 1u : 0u)
           && r.text(kept) && kept == mark;
}

// The last name of a project's path ("$/A/B" -> "B").
QString lastName(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

void writeRecord(Writer &w, const GotRecord &g)
{
    // Five i64 fields (40 bytes), then the hash with its prefix. The exists flag is not written.
    for (std::int64_t v : {g.seen.size, g.seen.mtimeNs, g.seen.ctimeNs, g.seen.inode, g.settledNs})
        w.i64(v);
    w.bytes(g.hash);
}

bool readRecord(Reader &r, GotRecord &g)
{
    // The layout has no exists field, so every decoded record reads as existing.
    g.seen.exists = true;
    return r.i64(g.seen.size) && r.i64(g.seen.mtimeNs) && r.i64(g.seen.ctimeNs) && r.i64(g.seen.inode)
           && r.i64(g.settledNs) && r.bytes(g.hash);
}

bool readFile(Reader &r, StoredFile &f)
{
    std::uint32_t remembered = 0;
    // remembered is a 0/1 flag. Any other value, or a name isValidName refuses, ends the decode.
    if (!r.text(f.name) || !isValidName(f.name) || !r.bytes(f.hash) || !r.i64(f.size) || !r.u32(remembered)
        || remembered > 1)
        return false;
    // With the flag set, the record is built in place inside f.record.
    return !remembered || readRecord(r, f.record.emplace());
}

bool readOtherRecord(Reader &r, QHash<QString, GotRecord> &records)
{
    QString path;
    GotRecord g;
    if (!r.text(path) || !readRecord(r, g))
        return false;
    records.insert(path, std::move(g));
    return true;
}

// Reads one project and appends it. The first must be the root, with NoParent and an empty name,
// and it takes rootPath and rootFolder from the caller. Each later one names a holder already in
// `projects`, so parent links never point forward or form a cycle. Its path and folder extend the
// holder's by its name.
bool readProject(Reader &r, std::vector<StoredProject> &projects, const QString &rootPath, const QString &rootFolder)
{
    std::uint32_t parent = 0, files = 0;
    QString name;
    if (!r.u32(parent) || !r.text(name))
        return false;
    StoredProject p;
    if (projects.empty()) {
        if (parent != NoParent || !name.isEmpty())
            return false;
        p.path = rootPath;
        p.folder = rootFolder;
    } else {
        // Projects come depth first: a holder is always read before.
        if (parent >= projects.size() || !isValidName(name))
            return false;
        const StoredProject &holder = projects[parent];
        p.path = childPath(holder.path, name);
        p.folder = holder.folder + u'/' + name;
        p.parent = int(parent);
    }
    // 20 bytes is the least a file can take: name prefix 4, hash prefix 4, size 8, flag 4.
    if (!r.count(files, 20))
        return false;
    p.files.resize(files);
    for (StoredFile &f : p.files)
        if (!readFile(r, f))
            return false;
    projects.push_back(std::move(p));
    return true;
}

// The file of `key`'s snapshot in the cache's `folder`.
QString fileFor(const QString &folder, const SnapshotKey &key)
{
    // The user is case-folded and the mark left empty before hashing. "Admin" and "ADMIN"
    // therefore share a file, and a new mark for the same key overwrites the old snapshot instead
    // of adding one.
    QCryptographicHash h(QCryptographicHash::Sha256);
    Writer w(256);
    writeKey(w, SnapshotKey{key.database, key.user.toCaseFolded(), key.project, key.folder, key.recursive}, {});
    h.addData(w.take());
    // The 32 hex digits are the first 16 bytes of the SHA-256 digest.
    return folder + u'/' + QString::fromLatin1(h.result().toHex().left(32)) + QStringLiteral(".snapshot");
}

// Removes all but the MaxSnapshots most recently written snapshots, and
// the temporary files of saves killed more than ten minutes ago.
void prune(const QString &folder)
{
    const QDir dir(folder);
    // QDir::Time sorts newest first by modification time, so indexes MaxSnapshots and above are
    // the oldest: with 16 kept and 18 present, two go.
    const QFileInfoList kept = dir.entryInfoList({QStringLiteral("*.snapshot")}, QDir::Files, QDir::Time);
    for (qsizetype i = MaxSnapshots; i < kept.size(); ++i)
        QFile::remove(kept[i].filePath());
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-600);
    // Leftovers match the .XXXXXX suffix saveSnapshot gives mkstemp. Younger ones may belong to a
    // save still running, so they stay.
    for (const QFileInfo &left : dir.entryInfoList({QStringLiteral("*.snapshot.*")}, QDir::Files))
        if (left.lastModified() < stale)
            QFile::remove(left.filePath());
}

} // namespace

QByteArray encodeSnapshot(const SnapshotKey &key, const QString &mark, const TreeSnapshot &tree)
{
    qsizetype files = 0;
    for (const StoredProject &p : tree.projects)
        files += qsizetype(p.files.size());
    Writer w((files + tree.otherRecords.size()) * 160 + 4096);
    writeKey(w, key, mark);
    w.u32(std::uint32_t(tree.projects.size()));
    for (size_t i = 0; i < tree.projects.size(); ++i) {
        const StoredProject &p = tree.projects[i];
        // Keeps the rule readProject enforces: only the first project has no parent, and each
        // parent index is below its child's.
        Q_ASSERT((i == 0) == (p.parent < 0) && p.parent < int(i));
        w.u32(i == 0 ? NoParent : std::uint32_t(p.parent));
        // Only the last name is written, and decoding rebuilds the path from the caller's root, so
        // a renamed root still decodes.
        w.text(i == 0 ? QString() : lastName(p.path));
        w.u32(std::uint32_t(p.files.size()));
        for (const StoredFile &f : p.files) {
            w.text(f.name);
            w.bytes(f.hash);
            w.i64(f.size);
            w.u32(f.record ? 1 : 0);
            if (f.record)
                writeRecord(w, *f.record);
        }
    }
    w.u32(std::uint32_t(tree.otherRecords.size()));
    for (auto it = tree.otherRecords.cbegin(); it != tree.otherRecords.cend(); ++it) {
        w.text(it.key());
        writeRecord(w, it.value());
    }
    return w.take();
}

std::optional<TreeSnapshot> decodeSnapshot(const QByteArray &bytes, const SnapshotKey &key, const QString &mark,
                                           const QString &rootPath)
{
    Reader r(bytes);
    if (!readKey(r, key, mark))
        return std::nullopt;
    TreeSnapshot tree;
    std::uint32_t projects = 0, records = 0;
    // 12 bytes is the least a project takes: parent 4, name prefix 4, file count 4. A tree with no
    // project, or with more than one for a non-recursive key, is refused.
    if (!r.count(projects, 12) || projects == 0 || (!key.recursive && projects != 1))
        return std::nullopt;
    tree.projects.reserve(projects);
    for (std::uint32_t i = 0; i < projects; ++i)
        if (!readProject(r, tree.projects, rootPath, key.folder))
            return std::nullopt;
    // 48 bytes is the least per record: path prefix 4, five i64 fields 40, hash prefix 4.
    if (!r.count(records, 48))
        return std::nullopt;
    tree.otherRecords.reserve(records);
    for (std::uint32_t i = 0; i < records; ++i)
        if (!readOtherRecord(r, tree.otherRecords))
            return std::nullopt;
    // Trailing bytes refuse the whole snapshot.
    if (!r.atEnd())
        return std::nullopt;
    return tree;
}

QString snapshotFolder()
{
    // No cache without a home for it: never a folder relative to wherever
    // the command runs, nor one at the file system's root.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        return {};
    return cache + QStringLiteral("/quillgate/diff");
}

std::optional<TreeSnapshot> loadSnapshot(const SnapshotKey &key, const QString &mark, const QString &rootPath)
{
    const QString folder = snapshotFolder();
    if (folder.isEmpty())
        return std::nullopt;
    // A missing or unreadable file just means there is no snapshot.
    QFile file(fileFor(folder, key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeSnapshot(file.readAll(), key, mark, rootPath);
}

void saveSnapshot(const SnapshotKey &key, const QString &mark, const TreeSnapshot &tree)
{
    const QString folder = snapshotFolder();
    if (folder.isEmpty())
        return;
    const QFileInfo made(folder);
    // Only the last folder is made owner-only, while mkpath makes its parents. A folder that
    // already exists is used as it stands.
    if (!made.isDir()
        && (!QDir().mkpath(made.path())
            || !QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)))
        return;
    const QString target = fileFor(folder, key);
    // mkstemp replaces the XXXXXX in place, so afterwards `temporary` holds the real name.
    QByteArray temporary = QFile::encodeName(target + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data()); // 0600
    if (fd < 0)
        return;
    bool written = false;
    try {
        const QByteArray bytes = encodeSnapshot(key, mark, tree);
        writeAll(fd, bytes.constData(), bytes.size(), target);
        // Syncing before the rename makes sure the renamed file's content is on the disk.
        written = ::fsync(fd) == 0;
    } catch (...) {
        // A full disk: no snapshot this time.
    }
    const bool closed = ::close(fd) == 0;
    // Only a fully written, synced and closed file replaces the target. A rename within one file
    // system swaps it in one step, so a reader sees the old or the new snapshot, never part of
    // one. In every other case the temporary is removed.
    if (!written || !closed || ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        ::unlink(temporary.constData());
        return;
    }
    // Pruning happens only after a successful save.
    prune(folder);
}

} // namespace qgt::ss
