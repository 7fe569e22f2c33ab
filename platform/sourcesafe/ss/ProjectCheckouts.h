// The check-outs below a project, read straight from the database for
// SS Status: one statement per project for its entries and one for every
// check-out, in one snapshot, instead of an item object and a query per
// file (a tree of 10,000 files holds a handful of check-outs).
#pragma once

#include "Checkouts.h"
#include "Session.h"
#include "Tree.h"

#include <QString>
#include <unordered_map>
#include <vector>

namespace qgt::ss {

struct ListedCheckout {
    QString itemPath; // "$/A/b.pas", through the entry the walk found it by
    CheckoutRow row;
};

// Every check-out of the database by item, each item's by date, then user
// (the order checkoutsOf gives): one statement.
using CheckoutsByItem = std::unordered_map<std::int64_t, std::vector<CheckoutRow>>;
CheckoutsByItem checkoutsByItem(Connection &c);

// The check-outs of the files in `project` (with `recursive`, of its
// sub-projects too) in the order a walk through the item objects meets
// them: in each project its sub-projects first, depth first, then its
// files, each group in name order; a file's check-outs by date, then user.
// Deleted items are left out. A damaged tree (a project inside itself or in
// two projects, a bad stored name) raises EVSSAutomationError.
std::vector<ListedCheckout> checkoutsInProject(Session &s, const ItemRef &project, bool recursive);

} // namespace qgt::ss
