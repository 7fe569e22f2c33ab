#include "ProjectDiff.h"

#include "DiffSnapshot.h"
#include "Errors.h"
#include "LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <thread>

namespace qgt::ss {

namespace {

// A regular file of a working folder, as stat'ed.
struct LocalFile {
    QString name; // as the file system has it
    LocalState state;
};

// Reads working folders on a thread of its own while the project tree and
// the remembered records are read from the database: the folders' entries
// and the stat of each regular file (what git's index preload does, and as
// much work again as the database's part). The caller scans the folders
// still waiting when it calls finish(), so the two share the rest. Results
// are read after finish().
class FolderScanner {
public:
    FolderScanner() : m_thread([this] { work(); }) {}
    ~FolderScanner() { finish(); }
    FolderScanner(const FolderScanner &) = delete;
    FolderScanner &operator=(const FolderScanner &) = delete;

    void add(const QString &folder)
    {
        {
            std::lock_guard lock(m_mutex);
            m_folders.push_back(folder);
            m_files.emplace_back();
        }
        m_wake.notify_one();
    }

    // Scans on the calling thread too until every folder added is scanned.
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_wake.notify_one();
        work();
        if (m_thread.joinable())
            m_thread.join();
    }

    // The files of the folder added as number `index` (after finish()).
    const std::vector<LocalFile> &files(size_t index) const { return m_files[index]; }

private:
    // Scans folders not taken yet; returns once none is left after finish().
    void work()
    {
        for (;;) {
            QString folder;
            std::vector<LocalFile> *out = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_finished || m_next < m_folders.size(); });
                if (m_next >= m_folders.size())
                    return;
                folder = m_folders[m_next];
                out = &m_files[m_next]; // a deque's elements stay where they are as it grows
                ++m_next;
            }
            *out = scan(folder); // read by others only after finish()
        }
    }

    // The regular files of `folder`, each stat'ed without a path walk; the
    // directory entries say which are files, so only links and entries of
    // unknown type are stat'ed to find out. Temporary files of a get in
    // progress are not the user's and are left out.
    static std::vector<LocalFile> scan(const QString &folder)
    {
        std::vector<LocalFile> out;
        DIR *dir = ::opendir(QFile::encodeName(folder).constData());
        if (!dir)
            return out;
        while (const dirent *e = ::readdir(dir)) {
            if (std::strncmp(e->d_name, ".~ss", 4) == 0)
                continue;
            if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN && e->d_type != DT_LNK)
                continue;
            const LocalState state = statLocalAt(::dirfd(dir), e->d_name);
            // A regular file that vanished since the listing still counts as
            // present (and so as different); anything else must be a file now.
            if (state.exists || e->d_type == DT_REG)
                out.push_back({QFile::decodeName(e->d_name), state});
        }
        ::closedir(dir);
        return out;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<QString> m_folders;
    std::deque<std::vector<LocalFile>> m_files; // each filled by the thread that took its folder
    size_t m_next = 0;                          // the next folder to scan
    bool m_finished = false;
    std::thread m_thread;
};

// Reads the project tree into `projects`, the given project first and then
// its sub-projects depth first in name order, adding each sub-project's
// folder to the scanner as it is found (the caller adds the first).
class TreeReader {
public:
    TreeReader(Session &s, bool recursive, FolderScanner &scanner, std::vector<StoredProject> &projects)
        : m_s(s), m_recursive(recursive), m_scanner(scanner), m_projects(projects)
    {
    }

    void read(std::int64_t project, const QString &path, const QString &folder, int parent = -1)
    {
        if (m_seen.contains(project))
            fail(ESS_BAD_DATABASE,
                 QStringLiteral("%1 holds itself; the database is damaged, run `ssadmin check`").arg(path));
        m_seen.insert(project);
        const size_t index = m_projects.size();
        m_projects.push_back({path, folder, parent, {}});
        if (parent >= 0)
            m_scanner.add(folder);
        // The project's entries with each file's latest stored hash and size,
        // in one statement (a tree of 10,000 files is read per project).
        std::vector<std::pair<std::int64_t, QString>> subprojects;
        auto q = m_s.db->query("SELECT e.item, e.name, i.kind, c.hash, c.size FROM entries e "
                               "JOIN items i ON i.id = e.item "
                               "LEFT JOIN versions v ON i.kind = 1 AND v.item = i.id AND v.version = i.latest "
                               "LEFT JOIN contents c ON c.id = v.content "
                               "WHERE e.project = ? AND e.deleted = 0");
        q->bind(1, project);
        while (q->step()) {
            const QString name = q->text(1);
            const int kind = q->integer(2);
            // A stored name that could lead outside the folder ("..", "a/b")
            // or an unknown kind is damage, never followed.
            if (!isValidName(name) || (kind != VSSITEM_FILE && kind != VSSITEM_PROJECT) || q->int64(0) == 1)
                fail(ESS_BAD_DATABASE, QStringLiteral("%1 holds the damaged entry \"%2\"; the database is damaged, "
                                                      "run `ssadmin check`")
                                           .arg(path, printableName(name)));
            if (kind == VSSITEM_FILE)
                m_projects[index].files.push_back(
                    StoredFile{name, q->blob(3), q->isNull(4) ? -1 : q->int64(4), std::nullopt});
            else if (m_recursive)
                subprojects.emplace_back(q->int64(0), name);
        }
        q->reset();
        std::sort(subprojects.begin(), subprojects.end(),
                  [](const auto &a, const auto &b) { return a.second.compare(b.second, Qt::CaseInsensitive) < 0; });
        const QString prefix = path.endsWith(u'/') ? path : path + u'/';
        for (const auto &[item, name] : subprojects)
            read(item, prefix + name, folder + u'/' + name, int(index));
    }

private:
    Session &m_s;
    bool m_recursive;
    FolderScanner &m_scanner;
    std::vector<StoredProject> &m_projects;
    QSet<std::int64_t> m_seen;
};

// Every remembered working file of the user below `folder`, by path;
// `expected` (the number of files in the tree) sizes the table at once.
QHash<QString, GotRecord> recordsBelow(Session &s, const QString &folder, qsizetype expected)
{
    QHash<QString, GotRecord> out;
    out.reserve(expected);
    const QString from = folder.endsWith(u'/') ? folder : folder + u'/';
    QString to = from;
    to.back() = QChar(u'/' + 1); // every path that starts with "<folder>/" sorts below "<folder>0"
    auto q = s.db->query("SELECT local_path, size, mtime_ns, ctime_ns, inode, settled_ns, hash FROM got_files "
                         "WHERE user = ? AND local_path >= ? AND local_path < ?");
    q->bind(1, s.user).bind(2, from).bind(3, to);
    while (q->step()) {
        GotRecord r;
        r.seen.exists = true;
        r.seen.size = q->int64(1);
        r.seen.mtimeNs = q->int64(2);
        r.seen.ctimeNs = q->int64(3);
        r.seen.inode = q->int64(4);
        r.settledNs = q->int64(5);
        r.hash = q->blob(6);
        out.insert(q->text(0), r);
    }
    return out;
}

// Compares what the database says with the working folders; files whose
// records no longer hold are hashed, and the new hashes remembered.
class Comparison {
public:
    Comparison(Session &s, const QHash<QString, GotRecord> &otherRecords) : m_s(s), m_otherRecords(otherRecords) {}

    FolderDifference compare(const StoredProject &node, const std::vector<LocalFile> &files);
    // True once a file was hashed (and so its record is to be written).
    bool hashed() const { return m_hashed; }

private:
    bool differs(const StoredFile &stored, const LocalFile &file, const QString &prefix);

    Session &m_s;
    const QHash<QString, GotRecord> &m_otherRecords;
    bool m_hashed = false;
};

bool Comparison::differs(const StoredFile &stored, const LocalFile &file, const QString &prefix)
{
    const LocalState &now = file.state;
    if (!now.exists || stored.hash.isEmpty() || now.size != stored.size)
        return true; // a version without content differs from everything
    const auto path = [&] { return prefix + file.name; };
    // The record is the stored file's own when the folder spells its name
    // alike, as it mostly does.
    const GotRecord *record = nullptr;
    if (file.name == stored.name)
        record = stored.record ? &*stored.record : nullptr;
    else if (const auto other = m_otherRecords.constFind(path()); other != m_otherRecords.constEnd())
        record = &*other;
    if (record && recordHolds(*record, now))
        return record->hash != stored.hash;
    m_hashed = true;
    return hashAndQueue(*m_s.db, m_s.pendingRecords, m_s.user, path(), now).hash != stored.hash;
}

FolderDifference Comparison::compare(const StoredProject &node, const std::vector<LocalFile> &files)
{
    FolderDifference d{node.path, node.folder, {}, {}, {}};
    const QString prefix = node.folder + u'/';
    const auto matched = [&](const StoredFile &f, const LocalFile &file) {
        if (differs(f, file, prefix))
            d.different.append(f.name);
    };
    // Names are mostly spelt in the folder as in the project: those match as
    // they are, and only the rest by SourceSafe's form of their names.
    QHash<QString, const LocalFile *> local;
    local.reserve(qsizetype(files.size()));
    for (const LocalFile &file : files)
        local.insert(file.name, &file);
    std::vector<const StoredFile *> unmatched;
    for (const StoredFile &f : node.files) {
        const auto found = local.constFind(f.name);
        if (found == local.constEnd()) {
            unmatched.push_back(&f);
            continue;
        }
        matched(f, **found);
        local.erase(found);
    }
    if (!unmatched.empty()) {
        QHash<QString, const LocalFile *> folded;
        for (const LocalFile *file : std::as_const(local))
            folded.insert(foldedName(file->name), file);
        for (const StoredFile *f : unmatched) {
            const auto found = folded.constFind(foldedName(f->name));
            if (found == folded.constEnd()) {
                d.projectOnly.append(f->name);
                continue;
            }
            matched(*f, **found);
            local.remove((*found)->name);
            folded.erase(found);
        }
    }
    for (const LocalFile *file : std::as_const(local))
        d.localOnly.append(file->name);
    for (QStringList *names : {&d.localOnly, &d.projectOnly, &d.different})
        std::sort(names->begin(), names->end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return d;
}

// The tree and the records read from the database, within the caller's
// read snapshot; each file's own record goes with it.
TreeSnapshot readFromDatabase(Session &s, std::int64_t project, const QString &path, const SnapshotKey &key,
                              FolderScanner &scanner)
{
    TreeSnapshot tree;
    TreeReader(s, key.recursive, scanner, tree.projects).read(project, path, key.folder);
    qsizetype files = 0;
    for (const StoredProject &node : tree.projects)
        files += qsizetype(node.files.size());
    tree.otherRecords = recordsBelow(s, key.folder, files);
    for (StoredProject &node : tree.projects) {
        const QString prefix = node.folder + u'/';
        for (StoredFile &f : node.files)
            if (auto record = tree.otherRecords.constFind(prefix + f.name); record != tree.otherRecords.constEnd()) {
                f.record = *record;
                tree.otherRecords.erase(record);
            }
    }
    return tree;
}

struct TreeRead {
    TreeSnapshot tree;
    std::optional<QString> mark; // the database's, when the tree was read
    bool fromSnapshot = false;   // taken from the kept snapshot
};

// The tree and the records as the database has them now: from the kept
// snapshot when nothing was committed since it was taken, else read. The
// scanner gets every folder but the first.
TreeRead readTree(Session &s, const ItemRef &project, const SnapshotKey &key, FolderScanner &scanner)
{
    ReadScope snapshot(*s.db);
    projectEntry(*s.db, project);
    projectChain(*s.db, project.item); // refuses a project in a damaged tree
    const QString path = itemPath(*s.db, project);
    TreeRead read;
    read.mark = key.database.isEmpty() ? std::nullopt : s.db->commitMark();
    if (std::optional<TreeSnapshot> kept = read.mark ? loadSnapshot(key, *read.mark, path) : std::nullopt) {
        for (size_t i = 1; i < kept->projects.size(); ++i)
            scanner.add(kept->projects[i].folder);
        read.tree = std::move(*kept);
        read.fromSnapshot = true;
    } else {
        read.tree = readFromDatabase(s, project.item, path, key, scanner);
    }
    snapshot.commit();
    return read;
}

} // namespace

std::vector<FolderDifference> diffProjectWithFolder(Session &s, const ItemRef &project, const QString &folder,
                                                    bool recursive)
{
    const SnapshotKey key{s.location.dataFile, s.user, project.item, QDir::cleanPath(QDir(folder).absolutePath()),
                          recursive};
    FolderScanner scanner;
    scanner.add(key.folder);
    const TreeRead read = readTree(s, project, key, scanner);
    const TreeSnapshot &tree = read.tree;
    // Files are hashed outside the snapshot: a large file does not hold the
    // database's read lock while it is read.
    scanner.finish();
    Comparison comparison(s, tree.otherRecords);
    std::vector<FolderDifference> out;
    out.reserve(tree.projects.size());
    for (size_t i = 0; i < tree.projects.size(); ++i)
        out.push_back(comparison.compare(tree.projects[i], scanner.files(i)));
    // A hash computed now is remembered (in this session, so the mark
    // changes): what was read is kept only when it is still what the mark says.
    if (read.mark && !read.fromSnapshot && !comparison.hashed())
        saveSnapshot(key, *read.mark, tree);
    return out;
}

} // namespace qgt::ss
