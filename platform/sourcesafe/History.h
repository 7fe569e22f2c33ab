// Versions and history of items. Every change to an item is a numbered
// version of it with user, date, action text and comment: files get one per
// creation, check-in and label; projects one per creation, added, deleted,
// recovered, shared or destroyed child and label.
#pragma once

#include "Tree.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace qgt::ss {

class Connection;

struct VersionRow {
    std::int64_t item = 0;
    int version = 0;
    QString user;
    long long date = 0;
    QString action;
    QString comment;
    QString label;
    QString labelComment;
    std::int64_t content = 0; // files: the content of this version
    long long fileTime = 0;   // files: modification time of the checked-in file
    long long sequence = 0;   // insertion order across all items
};

struct NewVersion {
    QString action;
    QString comment;
    QString label;
    QString labelComment;
    std::int64_t content = 0;
    long long fileTime = 0;
};

// Appends a version to `item` (inside the caller's write transaction) and
// returns its number.
int addVersion(Connection &c, std::int64_t item, const QString &user, long long now, const NewVersion &v);

int latestVersion(Connection &c, std::int64_t item);
VersionRow versionRow(Connection &c, std::int64_t item, int version); // ESS_BAD_VERSION
std::vector<VersionRow> versionsOf(Connection &c, std::int64_t item); // newest first

// The history of an item as seen through `ref`: its own versions and the
// labels put on the projects above it, newest first. `rowItem` of each entry
// tells whose version it is.
struct HistoryEntry {
    VersionRow row;
    ItemRef owner; // the item (pinned to row.version) this entry belongs to
};
std::vector<HistoryEntry> historyOf(Connection &c, const ItemRef &ref);

// "3" -> 3; "Lname" or "name" -> the version carrying that label (on the item
// itself, or the version current when a project above it got that label).
int versionFromSpec(Connection &c, const ItemRef &ref, const QString &spec);

} // namespace qgt::ss
