#include "ProjectListing.h"

#include "Errors.h"
#include "ProjectCheckouts.h"
#include "SqliteDb.h"

#include "SSAuto.h"

namespace qgt::ss {

namespace {

class ListingWalk {
public:
    ListingWalk(Connection &c, bool recursive, bool holders) : m_c(c), m_recursive(recursive)
    {
        if (holders)
            m_checkouts = checkoutsByItem(c);
    }

    // `project`'s place in the tree has been checked: it is in exactly one
    // project, and not inside itself.
    void project(std::int64_t project, const QString &path)
    {
        listed.push_back({path, {}});
        const size_t at = listed.size() - 1;
        const QString prefix = path.endsWith(u'/') ? path : path + u'/';
        std::vector<std::pair<std::int64_t, QString>> subprojects;
        for (const Entry &e : childEntries(m_c, project, false)) {
            ListedChild child{e.name, e.kind, {}};
            if (e.kind == VSSITEM_PROJECT) {
                subprojects.emplace_back(e.item, prefix + e.name);
            } else if (const auto found = m_checkouts.find(e.item); found != m_checkouts.end()) {
                for (const CheckoutRow &row : found->second)
                    child.holders << row.user;
            }
            listed[at].children.push_back(std::move(child));
        }
        if (!m_recursive)
            return;
        for (const auto &[item, subPath] : subprojects) {
            // Found in a project whose chain up to the root is sound, a
            // sub-project can only be damaged by being in a second project;
            // a walk through a graph could go round forever.
            parentProject(m_c, item);
            this->project(item, subPath);
        }
    }

    std::vector<ListedProject> listed;

private:
    Connection &m_c;
    bool m_recursive;
    CheckoutsByItem m_checkouts;
};

} // namespace

std::vector<ListedProject> listProjects(Session &s, const ItemRef &project, bool recursive, bool holders)
{
    ReadScope snapshot(*s.db);
    projectEntry(*s.db, project);
    projectChain(*s.db, project.item);
    ListingWalk walk(*s.db, recursive, holders);
    walk.project(project.item, itemPath(*s.db, project));
    snapshot.commit();
    return std::move(walk.listed);
}

} // namespace qgt::ss
