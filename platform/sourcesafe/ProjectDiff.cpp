#include "ProjectDiff.h"

#include "Errors.h"
#include "LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <thread>

namespace qgt::ss {

namespace {

struct StoredFile {
    QString name;
    QByteArray hash;
    std::int64_t size = -1;
};

// What the snapshot reads of one project.
struct ProjectNode {
    QString path;
    QString folder;
    std::vector<StoredFile> files;
};

// A regular file of a working folder, as stat'ed.
struct LocalFile {
    QString name; // as the file system has it
    LocalState state;
};

// Reads working folders on a thread of its own while the project tree and
// the remembered records are read from the database: the folders' entries
// and the stat of each regular file (what git's index preload does, and as
// much work again as the database's part). Folders are scanned in the order
// they are added; the results are read after finish().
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
        }
        m_wake.notify_one();
    }

    // Waits until every folder added is scanned.
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    // The files of the folder added as number `index` (after finish()).
    const std::vector<LocalFile> &files(size_t index) const { return m_files[index]; }

private:
    void work()
    {
        for (size_t next = 0;; ++next) {
            QString folder;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_finished || next < m_folders.size(); });
                if (next >= m_folders.size())
                    return;
                folder = m_folders[next];
            }
            std::vector<LocalFile> files = scan(folder);
            m_files.push_back(std::move(files)); // read by others only after the join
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
    bool m_finished = false;
    std::vector<std::vector<LocalFile>> m_files; // the thread's own until it is joined
    std::thread m_thread;
};

class TreeReader {
public:
    TreeReader(Session &s, bool recursive, FolderScanner &scanner) : m_s(s), m_recursive(recursive), m_scanner(scanner)
    {
    }

    void read(std::int64_t project, const QString &path, const QString &folder)
    {
        if (m_seen.contains(project))
            fail(ESS_BAD_DATABASE,
                 QStringLiteral("%1 holds itself; the database is damaged, run `ssadmin check`").arg(path));
        m_seen.insert(project);
        const size_t index = nodes.size();
        nodes.push_back({path, folder, {}});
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
                nodes[index].files.push_back(StoredFile{name, q->blob(3), q->isNull(4) ? -1 : q->int64(4)});
            else if (m_recursive)
                subprojects.emplace_back(q->int64(0), name);
        }
        q->reset();
        std::sort(subprojects.begin(), subprojects.end(),
                  [](const auto &a, const auto &b) { return a.second.compare(b.second, Qt::CaseInsensitive) < 0; });
        const QString prefix = path.endsWith(u'/') ? path : path + u'/';
        for (const auto &[item, name] : subprojects)
            read(item, prefix + name, folder + u'/' + name);
    }

    std::vector<ProjectNode> nodes;

private:
    Session &m_s;
    bool m_recursive;
    FolderScanner &m_scanner;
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

bool differs(Session &s, const StoredFile &stored, const LocalState &now, const QString &path,
             const QHash<QString, GotRecord> &records)
{
    if (stored.hash.isEmpty() || now.size != stored.size)
        return true; // a version without content differs from everything
    const auto record = records.constFind(path);
    if (record != records.constEnd() && recordHolds(*record, now))
        return record->hash != stored.hash;
    return hashAndRemember(*s.db, s.user, path, now) != stored.hash;
}

FolderDifference compare(Session &s, const ProjectNode &node, const std::vector<LocalFile> &files,
                         const QHash<QString, GotRecord> &records)
{
    FolderDifference d{node.path, node.folder, {}, {}, {}};
    // The folder's files by SourceSafe's form of their names.
    QHash<QString, const LocalFile *> local;
    local.reserve(qsizetype(files.size()));
    for (const LocalFile &file : files)
        local.insert(foldedName(file.name), &file);
    const QString prefix = node.folder + u'/';
    for (const StoredFile &f : node.files) {
        const auto found = local.constFind(foldedName(f.name));
        if (found == local.constEnd()) {
            d.projectOnly.append(f.name);
            continue;
        }
        const LocalFile &file = **found;
        if (!file.state.exists || differs(s, f, file.state, prefix + file.name, records))
            d.different.append(f.name);
        local.erase(found);
    }
    for (const LocalFile *file : std::as_const(local))
        d.localOnly.append(file->name);
    for (QStringList *names : {&d.localOnly, &d.projectOnly, &d.different})
        std::sort(names->begin(), names->end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return d;
}

} // namespace

std::vector<FolderDifference> diffProjectWithFolder(Session &s, const ItemRef &project, const QString &folder,
                                                    bool recursive)
{
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    FolderScanner scanner;
    TreeReader tree(s, recursive, scanner);
    QHash<QString, GotRecord> records;
    {
        ReadScope snapshot(*s.db);
        projectEntry(*s.db, project);
        projectChain(*s.db, project.item); // refuses a project in a damaged tree
        tree.read(project.item, itemPath(*s.db, project), root);
        qsizetype files = 0;
        for (const ProjectNode &node : tree.nodes)
            files += qsizetype(node.files.size());
        records = recordsBelow(s, root, files);
        snapshot.commit();
    }
    // Files are hashed outside the snapshot: a large file does not hold the
    // database's read lock while it is read.
    scanner.finish();
    std::vector<FolderDifference> out;
    out.reserve(tree.nodes.size());
    for (size_t i = 0; i < tree.nodes.size(); ++i)
        out.push_back(compare(s, tree.nodes[i], scanner.files(i), records));
    return out;
}

} // namespace qgt::ss
