/*
 * Parses and checks SourceSafe paths and names, and walks the project tree stored as entries rows
 * joined to items for their kind. Lookups go down from the root through resolve and findEntry.
 * Paths are built upward through parentLink in projectPath. Every row read passes checkedEntry,
 * and every upward walk keeps a set of ids already seen, so a damaged tree ends the command with
 * ESS_BAD_DATABASE instead of leading outside a folder or looping. These functions only query the
 * connection; none of them writes.
 */
#include "Tree.h"

#include "Errors.h"
#include "History.h"
#include "Schema.h"
#include "SqliteDb.h"

#include <unordered_set>

namespace qgt::ss {

ParsedPath parsePath(const QString &path)
{
    ParsedPath parsed;
    QString p = path.trimmed();
    // Only the first ';' splits the path: "$/A/b.txt;L v;1" gives the names A and b.txt and the
    // spec "L v;1", which is passed on unparsed.
    int semicolon = p.indexOf(u';');
    if (semicolon >= 0) {
        parsed.versionSpec = p.mid(semicolon + 1).trimmed();
        p = p.left(semicolon);
    }
    // One leading '$' is removed, so "$/a" becomes "/a", whose empty first part is skipped below;
    // "$/a", "/a" and "a" all give the single name "a".
    if (p.startsWith(u'$'))
        p = p.mid(1);
    const QStringList parts = p.split(u'/');
    for (int i = 0; i < parts.size(); ++i) {
        const QString name = parts[i].trimmed();
        if (name.isEmpty()) {
            // Empty parts are skipped only at the ends: "$/" splits into two empty parts and gives
            // no names, meaning the root, while "$/A//b" fails. Parts are trimmed, so a part made
            // only of blanks counts as empty.
            if (i == 0 || i == parts.size() - 1)
                continue; // leading or trailing slash
            fail(ESS_BAD_NAME, QStringLiteral("%1 is not a valid SourceSafe path").arg(path));
        }
        parsed.names.append(name);
    }
    return parsed;
}

bool isValidName(const QString &name)
{
    // Comparing a name with its trimmed form rejects blanks around it. "." and ".." would name the
    // folder itself or its parent on disk.
    if (name.trimmed().isEmpty() || name.trimmed() != name || name == u"." || name == u"..")
        return false;
    for (QChar ch : name) {
        if (ch.unicode() < 32 || ch == u'/' || ch == u'\\' || ch == u';' || ch == u'$' || ch == u':' || ch == u'*'
            || ch == u'?' || ch == u'"' || ch == u'<' || ch == u'>' || ch == u'|')
            return false;
    }
    return true;
}

void checkName(const QString &name)
{
    if (!isValidName(name))
        fail(ESS_BAD_NAME, QStringLiteral("\"%1\" is not a valid SourceSafe name").arg(printableName(name)));
    // Length is counted in UTF-8 bytes: 100 letters of three bytes each make 300 bytes and fail.
    // Because isValidName passed first, the shortened name holds no control characters and can go
    // into the message as it is.
    if (name.toUtf8().size() > MaxNameBytes)
        fail(ESS_BAD_NAME, QStringLiteral("\"%1\" is longer than %2 bytes, the longest name a file or folder can have")
                               .arg(name.left(40) + QStringLiteral("..."))
                               .arg(MaxNameBytes));
}

// findEntry compares this with entries.folded, so stored names must have been folded the same way
// for lookups to match.
QString foldedName(const QString &name) { return name.toCaseFolded(); }

QString printableName(const QString &name)
{
    QString out = name;
    // Each UTF-16 unit is replaced in place, so the length is unchanged.
    for (QChar &ch : out)
        if (ch.unicode() < 32 || ch.unicode() == 127)
            ch = u'?';
    return out;
}

namespace {

// Ends a command that met a damaged tree: the message names the place, and
// the way to a full report.
[[noreturn]] void failDamagedTree(const QString &what)
{
    fail(ESS_BAD_DATABASE, QStringLiteral("%1; the database is damaged, run `ssadmin check`").arg(what));
}

// A row of the tree as read, checked as strictly as a name being added: a
// stored name that could lead a get outside its folder ("..", "/etc/x") or
// a kind that is neither project nor file is damage, never followed.
Entry checkedEntry(Connection &c, std::int64_t project, std::int64_t item, const QString &name, bool deleted, int kind)
{
    // Building the location can itself fail on a damaged tree; that failure falls back to the bare
    // project number so that the first damage found is still the one reported.
    if (!isValidName(name)) {
        QString where;
        try {
            where = projectPath(c, project);
        } catch (const EVSSAutomationError &) {
            where = QStringLiteral("project %1").arg(project);
        }
        failDamagedTree(
            QStringLiteral("%1 holds an item stored with the invalid name \"%2\"").arg(where, printableName(name)));
    }
    // resolve and parentLink treat kind 0 as a project; any other value besides 1 would leave the
    // item's nature unknown.
    if (kind != 0 && kind != 1)
        failDamagedTree(QStringLiteral("The item %1 has an unknown kind").arg(printableName(name)));
    return Entry{project, item, name, deleted, kind};
}

} // namespace

std::optional<Entry> findEntry(Connection &c, std::int64_t project, const QString &name)
{
    // Names match without regard to case, for every letter. A database made
    // before that rule may hold two names that now match: the one spelled
    // exactly as asked is taken first (ssadmin check reports such pairs).
    auto q = c.query("SELECT e.item, e.name, e.deleted, i.kind FROM entries e JOIN items i ON i.id = e.item "
                     "WHERE e.project = ?1 AND e.folded = ?2 ORDER BY e.name = ?3 DESC, e.rowid LIMIT 1");
    // Among names that fold alike, the exact spelling is taken first and then the lowest rowid, so
    // the answer is the same on every call.
    q->bind(1, project).bind(2, foldedName(name)).bind(3, name);
    if (!q->step())
        return std::nullopt;
    return checkedEntry(c, project, q->int64(0), q->text(1), q->integer(2) != 0, q->integer(3));
}

Entry currentEntry(Connection &c, const ItemRef &ref)
{
    // The root has no entries row, so it is built here and never read.
    if (ref.isRoot())
        return Entry{0, RootItemId, QStringLiteral("$"), false, 0};
    auto q = c.query("SELECT e.name, e.deleted, i.kind FROM entries e JOIN items i ON i.id = e.item "
                     "WHERE e.project = ? AND e.item = ?");
    q->bind(1, ref.project).bind(2, ref.item);
    // A reference keeps the project it was found through: an item moved to another project fails
    // here even though it still exists.
    if (!q->step())
        fail(ESS_ITEM_DESTROYED, QStringLiteral("%1 has been destroyed or moved").arg(ref.name));
    return checkedEntry(c, ref.project, ref.item, q->text(0), q->integer(1) != 0, q->integer(2));
}

int itemKind(Connection &c, std::int64_t item)
{
    auto q = c.query("SELECT kind FROM items WHERE id = ?");
    q->bind(1, item);
    if (!q->step())
        fail(ESS_ITEM_DESTROYED, QStringLiteral("The item has been destroyed"));
    return q->integer(0);
}

Entry projectEntry(Connection &c, const ItemRef &ref)
{
    Entry e = currentEntry(c, ref);
    if (e.kind != VSSITEM_PROJECT)
        fail(ESS_WRONG_KIND, QStringLiteral("%1 is a file, not a project").arg(itemPath(c, ref)));
    return e;
}

std::vector<Entry> childEntries(Connection &c, std::int64_t project, bool includeDeleted)
{
    auto q = c.query("SELECT e.item, e.name, e.deleted, i.kind FROM entries e JOIN items i ON i.id = e.item "
                     "WHERE e.project = ? AND (? OR e.deleted = 0) ORDER BY i.kind, e.name");
    q->bind(1, project).bind(2, includeDeleted ? 1 : 0);
    std::vector<Entry> out;
    while (q->step()) {
        out.push_back(checkedEntry(c, project, q->int64(0), q->text(1), q->integer(2) != 0, q->integer(3)));
        // The root listed as a child would lead a walk back to the top of the tree. The check runs
        // after checkedEntry, so the name is already valid.
        if (out.back().item == RootItemId)
            failDamagedTree(
                QStringLiteral("%1 holds the root project $/ as \"%2\"").arg(projectPath(c, project), out.back().name));
    }
    return out;
}

namespace {

struct ParentLink {
    std::int64_t project = 0; // 0 when the item is in no project
    QString name;
};

// The one project `item` (a project other than the root) is in. A project
// in two places would make the tree a graph (a get could go round forever).
ParentLink parentLink(Connection &c, std::int64_t item)
{
    // Two rows are enough to tell one parent from several. A file may sit in several projects, so
    // a second row is damage only when the item is a project (kind 0). For a file, the first row
    // is returned.
    auto q = c.query("SELECT project, name FROM entries WHERE item = ? LIMIT 2");
    q->bind(1, item);
    if (!q->step())
        return {};
    ParentLink link{q->int64(0), q->text(1)};
    if (q->step() && itemKind(c, item) == 0)
        failDamagedTree(
            QStringLiteral("The project \"%1\" is stored in more than one project").arg(printableName(link.name)));
    return link;
}

} // namespace

std::int64_t parentProject(Connection &c, std::int64_t project)
{
    if (project == RootItemId)
        return 0;
    return parentLink(c, project).project;
}

QString projectPath(Connection &c, std::int64_t project)
{
    QStringList names;
    std::unordered_set<std::int64_t> seen;
    // For B in A in the root, B's link gives "B" and A, and A's link gives "A" and the root, so
    // the result is "$/A/B". The root itself gives "$/".
    for (std::int64_t id = project; id != RootItemId;) {
        // A repeat can only come after at least one prepend, so names.first() exists; it is the
        // outermost name read so far.
        if (!seen.insert(id).second)
            failDamagedTree(QStringLiteral("The project \"%1\" is inside itself").arg(printableName(names.first())));
        const ParentLink link = parentLink(c, id);
        if (link.project == 0)
            fail(ESS_ITEM_DESTROYED, QStringLiteral("The project has been destroyed"));
        // Parent links skip checkedEntry, so their names are checked here before they become part
        // of a path.
        if (!isValidName(link.name))
            failDamagedTree(
                QStringLiteral("A project is stored with the invalid name \"%1\"").arg(printableName(link.name)));
        names.prepend(link.name);
        id = link.project;
    }
    return QStringLiteral("$/") + names.join(u'/');
}

QString itemPath(Connection &c, const ItemRef &ref)
{
    if (ref.isRoot())
        return QStringLiteral("$/");
    const Entry e = currentEntry(c, ref);
    return childPath(projectPath(c, ref.project), e.name);
}

QString childPath(const QString &projectPath, const QString &name)
{
    // Only the root's path "$/" ends with a slash, so "$/" + "a" gives "$/a" while "$/A" + "a"
    // gives "$/A/a".
    if (projectPath.endsWith(u'/'))
        return projectPath + name;
    return projectPath + u'/' + name;
}

ItemRef rootRef() { return ItemRef{0, RootItemId, QStringLiteral("$"), 0}; }

ItemRef resolve(Connection &c, const QString &path, bool includeDeleted)
{
    const ParsedPath parsed = parsePath(path);
    ItemRef ref = rootRef();
    for (int i = 0; i < parsed.names.size(); ++i) {
        // Each step below the root must start from a project: in "$/P/a.txt/x" the lookup fails at
        // x because a.txt is a file. The root's kind is never read.
        if (i > 0 && itemKind(c, ref.item) != 0)
            fail(ESS_NOT_FOUND, QStringLiteral("%1 is not an existing filename or project").arg(path));
        auto e = findEntry(c, ref.item, parsed.names[i]);
        if (!e || (e->deleted && !includeDeleted))
            fail(ESS_NOT_FOUND, QStringLiteral("%1 is not an existing filename or project").arg(path));
        // The reference takes the stored spelling rather than the one asked for, and stays
        // unpinned until the last name.
        ref = ItemRef{ref.item, e->item, e->name, 0};
    }
    // The version spec applies only to the final item.
    if (!parsed.versionSpec.isEmpty())
        ref.pinned = versionFromSpec(c, ref, parsed.versionSpec);
    return ref;
}

std::vector<std::int64_t> projectChain(Connection &c, std::int64_t project)
{
    std::vector<std::int64_t> chain;
    std::unordered_set<std::int64_t> seen;
    // The walk goes upward and inserts at the front, so for B in A the chain is root, A, B. A
    // project with no entry also yields 0 from parentProject, so its chain starts with itself
    // instead of failing as projectPath does.
    for (std::int64_t id = project; id != 0; id = parentProject(c, id)) {
        if (!seen.insert(id).second)
            failDamagedTree(QStringLiteral("The project %1 is inside itself").arg(id));
        chain.insert(chain.begin(), id);
    }
    return chain;
}

} // namespace qgt::ss
