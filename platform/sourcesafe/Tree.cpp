#include "Tree.h"

#include "Errors.h"
#include "History.h"
#include "Schema.h"
#include "SqliteDb.h"

namespace qgt::ss {

ParsedPath parsePath(const QString &path)
{
    ParsedPath parsed;
    QString p = path.trimmed();
    int semicolon = p.indexOf(u';');
    if (semicolon >= 0) {
        parsed.versionSpec = p.mid(semicolon + 1).trimmed();
        p = p.left(semicolon);
    }
    if (p.startsWith(u'$'))
        p = p.mid(1);
    const QStringList parts = p.split(u'/');
    for (int i = 0; i < parts.size(); ++i) {
        const QString name = parts[i].trimmed();
        if (name.isEmpty()) {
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
    if (name.trimmed().isEmpty() || name.trimmed() != name || name == u"." || name == u"..")
        return false;
    for (QChar ch : name) {
        if (ch.unicode() < 32 || ch == u'/' || ch == u'\\' || ch == u';' || ch == u'$' || ch == u':'
            || ch == u'*' || ch == u'?' || ch == u'"' || ch == u'<' || ch == u'>' || ch == u'|')
            return false;
    }
    return true;
}

void checkName(const QString &name)
{
    if (!isValidName(name))
        fail(ESS_BAD_NAME, QStringLiteral("\"%1\" is not a valid SourceSafe name").arg(name));
}

std::optional<Entry> findEntry(Connection &c, std::int64_t project, const QString &name)
{
    auto q = c.query("SELECT e.item, e.name, e.deleted, i.kind FROM entries e JOIN items i ON i.id = e.item "
                     "WHERE e.project = ? AND e.name = ?");
    q->bind(1, project).bind(2, name);
    if (!q->step())
        return std::nullopt;
    return Entry{project, q->int64(0), q->text(1), q->integer(2) != 0, q->integer(3)};
}

Entry currentEntry(Connection &c, const ItemRef &ref)
{
    if (ref.isRoot())
        return Entry{0, RootItemId, QStringLiteral("$"), false, 0};
    auto q = c.query("SELECT e.name, e.deleted, i.kind FROM entries e JOIN items i ON i.id = e.item "
                     "WHERE e.project = ? AND e.item = ?");
    q->bind(1, ref.project).bind(2, ref.item);
    if (!q->step())
        fail(ESS_ITEM_DESTROYED, QStringLiteral("%1 has been destroyed or moved").arg(ref.name));
    return Entry{ref.project, ref.item, q->text(0), q->integer(1) != 0, q->integer(2)};
}

int itemKind(Connection &c, std::int64_t item)
{
    auto q = c.query("SELECT kind FROM items WHERE id = ?");
    q->bind(1, item);
    if (!q->step())
        fail(ESS_ITEM_DESTROYED, QStringLiteral("The item has been destroyed"));
    return q->integer(0);
}

std::vector<Entry> childEntries(Connection &c, std::int64_t project, bool includeDeleted)
{
    auto q = c.query("SELECT e.item, e.name, e.deleted, i.kind FROM entries e JOIN items i ON i.id = e.item "
                     "WHERE e.project = ? AND (? OR e.deleted = 0) ORDER BY i.kind, e.name");
    q->bind(1, project).bind(2, includeDeleted ? 1 : 0);
    std::vector<Entry> out;
    while (q->step())
        out.push_back(Entry{project, q->int64(0), q->text(1), q->integer(2) != 0, q->integer(3)});
    return out;
}

std::int64_t parentProject(Connection &c, std::int64_t project)
{
    if (project == RootItemId)
        return 0;
    auto q = c.query("SELECT project FROM entries WHERE item = ?");
    q->bind(1, project);
    return q->step() ? q->int64(0) : 0;
}

QString projectPath(Connection &c, std::int64_t project)
{
    QStringList names;
    std::int64_t id = project;
    while (id != RootItemId) {
        auto q = c.query("SELECT project, name FROM entries WHERE item = ?");
        q->bind(1, id);
        if (!q->step())
            fail(ESS_ITEM_DESTROYED, QStringLiteral("The project has been destroyed"));
        names.prepend(q->text(1));
        id = q->int64(0);
    }
    return QStringLiteral("$/") + names.join(u'/');
}

QString itemPath(Connection &c, const ItemRef &ref)
{
    if (ref.isRoot())
        return QStringLiteral("$/");
    const Entry e = currentEntry(c, ref);
    QString parent = projectPath(c, ref.project);
    if (!parent.endsWith(u'/'))
        parent += u'/';
    return parent + e.name;
}

ItemRef rootRef() { return ItemRef{0, RootItemId, QStringLiteral("$"), 0}; }

ItemRef resolve(Connection &c, const QString &path, bool includeDeleted)
{
    const ParsedPath parsed = parsePath(path);
    ItemRef ref = rootRef();
    for (int i = 0; i < parsed.names.size(); ++i) {
        if (i > 0 && itemKind(c, ref.item) != 0)
            fail(ESS_NOT_FOUND, QStringLiteral("%1 is not an existing filename or project").arg(path));
        auto e = findEntry(c, ref.item, parsed.names[i]);
        if (!e || (e->deleted && !includeDeleted))
            fail(ESS_NOT_FOUND, QStringLiteral("%1 is not an existing filename or project").arg(path));
        ref = ItemRef{ref.item, e->item, e->name, 0};
    }
    if (!parsed.versionSpec.isEmpty())
        ref.pinned = versionFromSpec(c, ref, parsed.versionSpec);
    return ref;
}

std::vector<std::int64_t> projectChain(Connection &c, std::int64_t project)
{
    std::vector<std::int64_t> chain;
    for (std::int64_t id = project; id != 0; id = parentProject(c, id))
        chain.insert(chain.begin(), id);
    return chain;
}

} // namespace qgt::ss
