// The project tree: SourceSafe paths, entries of projects, lookup.
//
// Paths: "$/" is the root; "$/A/b.pas" names b.pas in project A. Lookups
// accept "$/a", "/a" and "a" alike, case-insensitively, with an optional
// ";N" (version) or ";Lname" (label) suffix on the last name.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace qgt::ss {

class Connection;

// One name in a project. The root has no entry (project 0, item 1).
struct Entry {
    std::int64_t project = 0;
    std::int64_t item = 0;
    QString name;
    bool deleted = false;
    int kind = 0;
};

// What an item object refers to: the entry it was found through (a shared
// file has several), and the pinned version (0 = follows the latest).
struct ItemRef {
    std::int64_t project = 0;
    std::int64_t item = 0;
    QString name;
    int pinned = 0;
    bool isRoot() const { return project == 0; }
};

struct ParsedPath {
    QStringList names;   // without "$"
    QString versionSpec; // after ";", empty when none
};

ParsedPath parsePath(const QString &path); // throws ESS_BAD_NAME for an empty name inside
// The longest name a file or folder can have on the local file system.
constexpr int MaxNameBytes = 255;

// A name as stored: not empty, ".", "..", no separator, wildcard or control
// character, no blanks around it. Stored names are checked with this when
// they are read.
bool isValidName(const QString &name);
// A new name: valid, and no longer than MaxNameBytes in UTF-8 (a longer one
// could never be got as a file). Throws ESS_BAD_NAME.
void checkName(const QString &name);
// The form in which names are compared: case-folded for every letter, so
// "Äpfel.txt" and "äpfel.txt" are one name.
QString foldedName(const QString &name);
// The name with control characters shown as "?", for messages.
QString printableName(const QString &name);

std::optional<Entry> findEntry(Connection &c, std::int64_t project, const QString &name);
// The entry an item object refers to, as it is now; throws ESS_ITEM_DESTROYED when gone.
Entry currentEntry(Connection &c, const ItemRef &ref);
int itemKind(Connection &c, std::int64_t item); // throws ESS_ITEM_DESTROYED
// The entry of `ref` (see currentEntry) when it is a project; ESS_WRONG_KIND
// ("<path> is a file, not a project") when it is a file.
Entry projectEntry(Connection &c, const ItemRef &ref);
std::vector<Entry> childEntries(Connection &c, std::int64_t project, bool includeDeleted);
// 0 for the root; ESS_BAD_DATABASE for a project stored in two projects.
std::int64_t parentProject(Connection &c, std::int64_t project);
QString projectPath(Connection &c, std::int64_t project); // "$/A/B", "$/" for the root
QString itemPath(Connection &c, const ItemRef &ref);
// The path of `name` in the project at `projectPath` ("$/" + "a" = "$/a").
QString childPath(const QString &projectPath, const QString &name);
ItemRef resolve(Connection &c, const QString &path, bool includeDeleted); // ESS_NOT_FOUND
ItemRef rootRef();
// Projects from the root down to `project` (inclusive). Throws
// ESS_BAD_DATABASE for a damaged tree: a project in more than one project,
// or inside itself.
std::vector<std::int64_t> projectChain(Connection &c, std::int64_t project);

} // namespace qgt::ss
