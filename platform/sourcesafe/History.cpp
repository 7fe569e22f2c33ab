#include "History.h"

#include "Errors.h"
#include "SqliteDb.h"

#include <algorithm>

namespace qgt::ss {

namespace {

VersionRow readRow(Statement &s)
{
    VersionRow r;
    r.item = s.int64(0);
    r.version = s.integer(1);
    r.user = s.text(2);
    r.date = s.int64(3);
    r.action = s.text(4);
    r.comment = s.text(5);
    r.label = s.text(6);
    r.labelComment = s.text(7);
    r.content = s.isNull(8) ? 0 : s.int64(8);
    r.fileTime = s.isNull(9) ? 0 : s.int64(9);
    r.sequence = s.int64(10);
    return r;
}

#define VERSION_COLUMNS "item, version, user, date, action, comment, label, label_comment, content, file_time"
// Reading adds the row id: it grows with every insert, so it orders entries
// that share a millisecond.
#define VERSION_READ_COLUMNS VERSION_COLUMNS ", rowid"

} // namespace

int addVersion(Connection &c, std::int64_t item, const QString &user, long long now, const NewVersion &v)
{
    const int number = latestVersion(c, item) + 1;
    auto q = c.query("INSERT INTO versions(" VERSION_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q->bind(1, item).bind(2, number).bind(3, user).bind(4, static_cast<std::int64_t>(now));
    q->bind(5, v.action).bind(6, v.comment).bind(7, v.label).bind(8, v.labelComment);
    if (v.content)
        q->bind(9, v.content);
    else
        q->bindNull(9);
    if (v.fileTime)
        q->bind(10, static_cast<std::int64_t>(v.fileTime));
    else
        q->bindNull(10);
    q->run();
    auto u = c.query("UPDATE items SET latest = ? WHERE id = ?");
    u->bind(1, number).bind(2, item).run();
    return number;
}

int latestVersion(Connection &c, std::int64_t item)
{
    auto q = c.query("SELECT latest FROM items WHERE id = ?");
    q->bind(1, item);
    if (!q->step())
        fail(ESS_ITEM_DESTROYED, QStringLiteral("The item has been destroyed"));
    return q->integer(0);
}

VersionRow versionRow(Connection &c, std::int64_t item, int version)
{
    auto q = c.query("SELECT " VERSION_READ_COLUMNS " FROM versions WHERE item = ? AND version = ?");
    q->bind(1, item).bind(2, version);
    if (!q->step())
        fail(ESS_BAD_VERSION, QStringLiteral("Version %1 does not exist").arg(version));
    return readRow(*q);
}

std::vector<VersionRow> versionsOf(Connection &c, std::int64_t item)
{
    auto q = c.query("SELECT " VERSION_READ_COLUMNS " FROM versions WHERE item = ? ORDER BY version DESC");
    q->bind(1, item);
    std::vector<VersionRow> out;
    while (q->step())
        out.push_back(readRow(*q));
    return out;
}

std::vector<HistoryEntry> historyOf(Connection &c, const ItemRef &ref)
{
    std::vector<HistoryEntry> out;
    const int upTo = ref.pinned ? ref.pinned : latestVersion(c, ref.item);
    for (VersionRow &row : versionsOf(c, ref.item)) {
        if (row.version > upTo)
            continue;
        ItemRef owner = ref;
        owner.pinned = row.version;
        out.push_back({std::move(row), owner});
    }
    // Labels of the projects above (not the item's own project chain when the
    // item is itself the project: its own labels are among its versions).
    const long long created = out.empty() ? 0 : out.back().row.date;
    // The projects above, nearest first (a damaged tree is refused here).
    std::vector<std::int64_t> chain = ref.isRoot() ? std::vector<std::int64_t>{} : projectChain(c, ref.project);
    for (size_t i = chain.size(); i-- > 0;) {
        const std::int64_t project = chain[i];
        const std::int64_t above = i > 0 ? chain[i - 1] : 0;
        for (VersionRow &row : versionsOf(c, project)) {
            if (row.label.isEmpty() || row.date < created)
                continue;
            ItemRef owner{above, project, QString(), row.version};
            if (above != 0) {
                auto q = c.query("SELECT name FROM entries WHERE project = ? AND item = ?");
                q->bind(1, above).bind(2, project);
                owner.name = q->step() ? q->text(0) : QString();
            } else {
                owner = rootRef();
                owner.pinned = row.version;
            }
            out.push_back({std::move(row), owner});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const HistoryEntry &a, const HistoryEntry &b) {
        if (a.row.date != b.row.date)
            return a.row.date > b.row.date;
        return a.row.sequence > b.row.sequence;
    });
    return out;
}

int versionFromSpec(Connection &c, const ItemRef &ref, const QString &spec)
{
    bool isNumber = false;
    const int number = spec.toInt(&isNumber);
    if (isNumber) {
        if (number < 1 || number > latestVersion(c, ref.item))
            fail(ESS_BAD_VERSION, QStringLiteral("Version %1 of %2 does not exist").arg(spec, ref.name));
        return number;
    }
    QString label = spec;
    if (label.startsWith(u'L') || label.startsWith(u'l'))
        label = label.mid(1);
    for (const HistoryEntry &h : historyOf(c, ItemRef{ref.project, ref.item, ref.name, 0})) {
        if (h.row.label.compare(label, Qt::CaseInsensitive) != 0)
            continue;
        if (h.row.item == ref.item)
            return h.row.version;
        // A label on a project above: the version current at that moment.
        int best = 1;
        for (const VersionRow &own : versionsOf(c, ref.item)) {
            if (own.date <= h.row.date) {
                best = own.version;
                break;
            }
        }
        return best;
    }
    fail(ESS_BAD_VERSION, QStringLiteral("Label \"%1\" does not exist on %2").arg(label, ref.name));
}

} // namespace qgt::ss
