/*
 * Lists the check-outs of the files below a project. checkoutsByItem reads every check-out row
 * with one query and groups the rows by item id. CheckoutWalk then goes through each project's
 * entries, going into sub-projects when recursive, and pairs each file with its rows under the
 * path it was reached by. checkoutsInProject runs all of this inside one read snapshot, so the
 * entries and the check-outs come from the same state of the database.
 */
#include "ProjectCheckouts.h"

#include "Errors.h"
#include "SqliteDb.h"

#include "SSAuto.h"

namespace qgt::ss {

namespace {

class CheckoutWalk {
public:
    // The map is built once, before the walk, so each file needs a hash lookup rather than a
    // query.
    CheckoutWalk(Connection &c, bool recursive) : m_c(c), m_recursive(recursive), m_byItem(checkoutsByItem(c)) {}

    void project(std::int64_t project, const QString &path)
    {
        // Refuses a project in a damaged tree (inside itself, or in two
        // projects), so the walk never goes round forever.
        projectChain(m_c, project);
        // The root path "$/" already ends in '/', so "a.txt" becomes "$/a.txt" and not "$//a.txt".
        const QString prefix = path.endsWith(u'/') ? path : path + u'/';
        // childEntries lists sub-projects before files, each in name order.
        for (const Entry &e : childEntries(m_c, project, false)) {
            if (e.kind == VSSITEM_PROJECT) {
                if (m_recursive)
                    this->project(e.item, prefix + e.name);
                continue;
            }
            const auto found = m_byItem.find(e.item);
            // A file with no check-out adds nothing.
            if (found == m_byItem.end())
                continue;
            for (const CheckoutRow &row : found->second)
                listed.push_back({prefix + e.name, row});
        }
    }

    std::vector<ListedCheckout> listed;

private:
    Connection &m_c;
    bool m_recursive;
    CheckoutsByItem m_byItem;
};

} // namespace

CheckoutsByItem checkoutsByItem(Connection &c)
{
    CheckoutsByItem byItem;
    // Rows are appended in the order they are read, so this ORDER BY leaves each item's vector
    // sorted by date, then user.
    auto q = c.query("SELECT item, user, date, local_path, version FROM checkouts ORDER BY item, date, user");
    while (q->step()) {
        CheckoutRow row;
        row.item = q->int64(0);
        row.user = q->text(1);
        row.date = q->int64(2);
        row.localPath = q->text(3);
        row.version = q->integer(4);
        byItem[row.item].push_back(std::move(row));
    }
    return byItem;
}

std::vector<ListedCheckout> checkoutsInProject(Session &s, const ItemRef &project, bool recursive)
{
    ReadScope snapshot(*s.db);
    projectEntry(*s.db, project);
    CheckoutWalk walk(*s.db, recursive);
    walk.project(project.item, itemPath(*s.db, project));
    snapshot.commit();
    return std::move(walk.listed);
}

} // namespace qgt::ss
