// The listing of a project for SS Dir, read straight from the database: one
// statement per project for its entries (and, with check-out holders, one
// for every check-out), in one snapshot, instead of an item object and
// several queries per file.
#pragma once

#include "Session.h"
#include "Tree.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qgt::ss {

struct ListedChild {
    QString name;
    int kind = 0;        // VSSITEM_PROJECT or VSSITEM_FILE
    QStringList holders; // users holding the file checked out, when asked for
};

struct ListedProject {
    QString path; // "$/A/B", "$/" for the root
    // Its sub-projects first, then its files, each group in name order;
    // deleted items are left out.
    std::vector<ListedChild> children;
};

// `project` and (with `recursive`) every sub-project below it, each before
// its own sub-projects, depth first: the order of a walk through the item
// objects. With `holders`, each file's check-out holders by date, then
// user. A damaged tree (a project inside itself or in two projects, a bad
// stored name) raises EVSSAutomationError; a file raises ESS_WRONG_KIND.
std::vector<ListedProject> listProjects(Session &s, const ItemRef &project, bool recursive, bool holders);

} // namespace qgt::ss
