#include "ProjectDiff.h"

#include "Errors.h"
#include "LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <dirent.h>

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

class TreeReader {
public:
    TreeReader(Session &s, bool recursive) : m_s(s), m_recursive(recursive) {}

    void read(std::int64_t project, const QString &path, const QString &folder)
    {
        if (m_seen.contains(project))
            fail(ESS_BAD_DATABASE,
                 QStringLiteral("%1 holds itself; the database is damaged, run `ssadmin check`").arg(path));
        m_seen.insert(project);
        const size_t index = nodes.size();
        nodes.push_back({path, folder, {}});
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
    QSet<std::int64_t> m_seen;
};

// Every remembered working file of the user below `folder`, by path.
QHash<QString, GotRecord> recordsBelow(Session &s, const QString &folder)
{
    QHash<QString, GotRecord> out;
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

// A folder opened once: its regular files, and stats of names in it
// without a path walk each.
class Folder {
public:
    explicit Folder(const QString &path) : m_dir(::opendir(QFile::encodeName(path).constData())) {}
    ~Folder()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    // The regular files (names as the file system has them); the directory
    // entries say which are files, so no stat is needed for that.
    QStringList files()
    {
        QStringList names;
        if (!m_dir)
            return names;
        while (const dirent *e = ::readdir(m_dir)) {
            bool file = e->d_type == DT_REG;
            if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK)
                file = statLocalAt(::dirfd(m_dir), e->d_name).exists;
            if (file)
                names.append(QFile::decodeName(e->d_name));
        }
        return names;
    }

    LocalState stat(const QString &name) const
    {
        return m_dir ? statLocalAt(::dirfd(m_dir), QFile::encodeName(name).constData()) : LocalState{};
    }

private:
    DIR *m_dir;
};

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

FolderDifference compare(Session &s, const ProjectNode &node, const QHash<QString, GotRecord> &records)
{
    FolderDifference d{node.path, node.folder, {}, {}, {}};
    Folder folder(node.folder);
    // The folder's files by SourceSafe's form of their names. Temporary
    // files of a get in progress are not the user's.
    QHash<QString, QString> local;
    for (const QString &name : folder.files())
        if (!name.startsWith(QLatin1String(".~ss")))
            local.insert(foldedName(name), name);
    const QString prefix = node.folder + u'/';
    for (const StoredFile &f : node.files) {
        const auto found = local.constFind(foldedName(f.name));
        if (found == local.constEnd()) {
            d.projectOnly.append(f.name);
            continue;
        }
        const LocalState now = folder.stat(*found);
        if (!now.exists || differs(s, f, now, prefix + *found, records))
            d.different.append(f.name);
        local.erase(found);
    }
    for (const QString &name : std::as_const(local))
        d.localOnly.append(name);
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
    TreeReader tree(s, recursive);
    QHash<QString, GotRecord> records;
    {
        ReadScope snapshot(*s.db);
        if (currentEntry(*s.db, project).kind != VSSITEM_PROJECT)
            fail(ESS_WRONG_KIND, QStringLiteral("%1 is a file, not a project").arg(itemPath(*s.db, project)));
        projectChain(*s.db, project.item); // refuses a project in a damaged tree
        tree.read(project.item, itemPath(*s.db, project), root);
        records = recordsBelow(s, root);
        snapshot.commit();
    }
    // Files are stat'ed and hashed outside the snapshot: a large file does
    // not hold the database's read lock while it is read.
    std::vector<FolderDifference> out;
    out.reserve(tree.nodes.size());
    for (const ProjectNode &node : tree.nodes)
        out.push_back(compare(s, node, records));
    return out;
}

} // namespace qgt::ss
