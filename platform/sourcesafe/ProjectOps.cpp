/*
 * Carries out the project-tree operations: sub-projects, shares, delete and recover, destroy,
 * labels and the binary flag. Each public operation checks that the session may write, opens a
 * write transaction, reads the item's current entry and validates it, and commits only after its
 * changes. Project membership lives in the entries table, one row per (project, item) pair, so
 * sharing adds a row that points at an existing item and history stays with the item. Most changes
 * also append a version to the affected project through noteInProject, which is what the project's
 * history lists.
 */
#include "ProjectOps.h"

#include "BlobStore.h"
#include "Checkouts.h"
#include "Errors.h"
#include "Flags.h"
#include "History.h"

#include <algorithm>

namespace qgt::ss {

namespace {

// Gives the entry of a project that may be written to. A project marked deleted is refused, so
// nothing can be created or shared into it.
Entry requireProject(Session &s, const ItemRef &ref)
{
    s.requireWrite();
    const Entry e = projectEntry(*s.db, ref);
    if (e.deleted)
        fail(ESS_DELETED, QStringLiteral("%1 has been deleted").arg(itemPath(*s.db, ref)));
    return e;
}

// Appends a version that has only an action and a comment, with no content. Project histories such
// as "Added f.txt" or "Deleted f.txt" are built from these versions.
void noteInProject(Session &s, std::int64_t project, const QString &action, const QString &comment = {})
{
    NewVersion v;
    v.action = action;
    v.comment = comment;
    addVersion(*s.db, project, s.user, Session::nowMs(), v);
}

// Any entry with the name blocks it, including one marked deleted, whose message then ends in "
// (deleted)". Only destroying the entry frees the name.
void requireFreeName(Session &s, std::int64_t project, const QString &name)
{
    checkName(name);
    if (auto existing = findEntry(*s.db, project, name))
        fail(ESS_EXISTS, QStringLiteral("%1 already exists in %2%3")
                             .arg(existing->name, projectPath(*s.db, project),
                                  existing->deleted ? QStringLiteral(" (deleted)") : QString()));
}

// The name is checked before any insert. The new item gets its own "Created" version, and the
// parent gets an "Added <name>" note. Both carry the same comment.
std::int64_t newProject(Session &s, std::int64_t parent, const QString &name, const QString &comment)
{
    requireFreeName(s, parent, name);
    s.db->exec("INSERT INTO items(kind, latest) VALUES (0, 0)");
    const std::int64_t id = s.db->lastInsertId();
    auto e = s.db->query("INSERT INTO entries(project, name, item, folded) VALUES (?, ?, ?, ?)");
    e->bind(1, parent).bind(2, name).bind(3, id).bind(4, foldedName(name)).run();
    NewVersion created;
    created.action = QStringLiteral("Created");
    created.comment = comment;
    addVersion(*s.db, id, s.user, Session::nowMs(), created);
    noteInProject(s, parent, QStringLiteral("Added ") + name, comment);
    return id;
}

void shareOne(Session &s, std::int64_t target, const Entry &source, const QString &sourcePath, const QString &comment,
              bool recurse)
{
    // A file is shared by adding a second entry for the same item. A check-in through either
    // project therefore raises the one version count seen by both.
    if (source.kind == VSSITEM_FILE) {
        requireFreeName(s, target, source.name);
        auto e = s.db->query("INSERT INTO entries(project, name, item, folded) VALUES (?, ?, ?, ?)");
        e->bind(1, target).bind(2, source.name).bind(3, source.item).bind(4, foldedName(source.name)).run();
        noteInProject(s, target, QStringLiteral("Shared ") + sourcePath, comment);
        return;
    }
    // A project is shared as a new project whose files are shared.
    const std::int64_t copy = newProject(s, target, source.name, comment);
    // With recurse false, sub-projects are skipped, so only the files one level down are shared.
    // The copy is skipped because it is itself a child of the source when the target is the
    // source.
    for (const Entry &child : childEntries(*s.db, source.item, false)) {
        if (child.kind == VSSITEM_PROJECT && !recurse)
            continue;
        if (child.item == copy)
            continue;
        shareOne(s, copy, child, sourcePath + u'/' + child.name, comment, recurse);
    }
}

// Removes everything below and including the entry; items no other entry
// refers to lose their history.
void destroyEntry(Session &s, const Entry &e)
{
    // Children are removed first, depth first, so no entry is left pointing into a project whose
    // item has been deleted.
    if (e.kind == VSSITEM_PROJECT) {
        for (const Entry &child : childEntries(*s.db, e.item, true))
            destroyEntry(s, child);
    }
    auto del = s.db->query("DELETE FROM entries WHERE project = ? AND item = ?");
    del->bind(1, e.project).bind(2, e.item).run();
    auto left = s.db->query("SELECT COUNT(*) FROM entries WHERE item = ?");
    left->bind(1, e.item);
    left->step();
    // For example, for a file shared in $/A and $/B, destroying it in $/B deletes only $/B's
    // entry, and $/A keeps every version.
    if (left->integer(0) > 0)
        return; // still shared elsewhere: one history, kept
    // Each of the four statements binds the item id.
    for (const char *sql : {"DELETE FROM checkouts WHERE item = ?", "DELETE FROM versions WHERE item = ?",
                            "DELETE FROM working_folders WHERE project = ?", "DELETE FROM items WHERE id = ?"}) {
        auto q = s.db->query(sql);
        q->bind(1, e.item).run();
    }
}

} // namespace

ItemRef createSubproject(Session &s, const ItemRef &project, const QString &name, const QString &comment)
{
    // The target is checked before the transaction opens. The trimmed name is used both for the
    // row and for the returned reference.
    requireProject(s, project);
    Transaction t(*s.db, Transaction::Write);
    const std::int64_t id = newProject(s, project.item, name.trimmed(), comment);
    t.commit();
    return ItemRef{project.item, id, name.trimmed(), 0};
}

void shareInto(Session &s, const ItemRef &target, const ItemRef &source, const QString &comment, int flags)
{
    requireProject(s, target);
    Transaction t(*s.db, Transaction::Write);
    const Entry src = currentEntry(*s.db, source);
    if (source.isRoot())
        fail(ESS_WRONG_KIND, QStringLiteral("The root project can not be shared"));
    if (src.deleted)
        fail(ESS_DELETED, QStringLiteral("%1 has been deleted").arg(itemPath(*s.db, source)));
    // Refuses the share when the source project is the target or appears in the target's project
    // chain, because that would nest a project inside itself.
    if (src.kind == VSSITEM_PROJECT) {
        for (std::int64_t id : projectChain(*s.db, target.item)) {
            if (id == src.item)
                fail(ESS_WRONG_KIND, QStringLiteral("A project can not be shared into itself"));
        }
    }
    // The note records the source's full path, e.g. "Shared $/A/s.pas".
    shareOne(s, target.item, src, itemPath(*s.db, source), comment, recursive(flags));
    t.commit();
}

void markDeleted(Session &s, const ItemRef &ref, bool deleted)
{
    s.requireWrite();
    if (ref.isRoot())
        fail(ESS_WRONG_KIND, QStringLiteral("The root project can not be deleted"));
    Transaction t(*s.db, Transaction::Write);
    const Entry e = currentEntry(*s.db, ref);
    // Deleting something already deleted, or recovering something not deleted, changes nothing and
    // adds no note.
    if (e.deleted == deleted) {
        t.commit();
        return;
    }
    // Checkouts are checked only for a file, and only when it is being deleted.
    if (deleted && e.kind == VSSITEM_FILE && !checkoutsOf(*s.db, e.item).empty())
        fail(ESS_CHECKED_OUT_OTHER,
             QStringLiteral("%1 is checked out and can not be deleted").arg(itemPath(*s.db, ref)));
    // Only this project's entry changes, so a shared file that is deleted here stays live in the
    // other projects that share it.
    auto q = s.db->query("UPDATE entries SET deleted = ? WHERE project = ? AND item = ?");
    q->bind(1, deleted ? 1 : 0).bind(2, ref.project).bind(3, ref.item).run();
    noteInProject(s, ref.project, (deleted ? QStringLiteral("Deleted ") : QStringLiteral("Recovered ")) + e.name);
    t.commit();
}

void destroyPermanently(Session &s, const ItemRef &ref)
{
    s.requireWrite();
    if (ref.isRoot())
        fail(ESS_WRONG_KIND, QStringLiteral("The root project can not be destroyed"));
    Transaction t(*s.db, Transaction::Write);
    const Entry e = currentEntry(*s.db, ref);
    if (e.kind == VSSITEM_FILE && !checkoutsOf(*s.db, e.item).empty())
        fail(ESS_CHECKED_OUT_OTHER,
             QStringLiteral("%1 is checked out and can not be destroyed").arg(itemPath(*s.db, ref)));
    // Runs in the same transaction as the note and collectGarbage, so they are committed together.
    destroyEntry(s, e);
    noteInProject(s, ref.project, QStringLiteral("Destroyed ") + e.name);
    collectGarbage(*s.db);
    t.commit();
}

void attachLabel(Session &s, const ItemRef &ref, const QString &label, const QString &comment)
{
    s.requireWrite();
    const QString name = label.trimmed();
    const bool control =
        std::any_of(name.cbegin(), name.cend(), [](QChar ch) { return ch.unicode() < 32 || ch.unicode() == 127; });
    // A valid label is 1 to 31 characters after trimming, has no ';' (paths use it, as in
    // "f.txt;LBeta"), does not begin with '$' and has no control characters.
    if (name.isEmpty() || name.size() > 31 || name.contains(u';') || name.startsWith(u'$') || control)
        fail(ESS_BAD_NAME, QStringLiteral("\"%1\" is not a valid label").arg(printableName(label)));
    bool numeric = false;
    // A label that parses fully as an integer, such as "12", is refused. "Release 1" passes
    // because toInt fails on it.
    name.toInt(&numeric);
    if (numeric)
        fail(ESS_BAD_NAME, QStringLiteral("A label can not be a number (\"%1\")").arg(label));
    if (ref.pinned)
        fail(ESS_BAD_VERSION, QStringLiteral("Labels are attached to the latest version"));
    Transaction t(*s.db, Transaction::Write);
    const Entry e = currentEntry(*s.db, ref);
    if (e.deleted)
        fail(ESS_DELETED, QStringLiteral("%1 has been deleted").arg(itemPath(*s.db, ref)));
    NewVersion v;
    v.action = QStringLiteral("Labeled");
    v.label = name;
    v.labelComment = comment;
    v.comment = comment;
    // A file's label version copies the latest content and file time. Labeling version 1 of f.txt
    // creates version 2 with the same bytes, and "f.txt;LBeta" resolves to that version 2.
    if (e.kind == VSSITEM_FILE) {
        const VersionRow latest = versionRow(*s.db, e.item, latestVersion(*s.db, e.item));
        v.content = latest.content;
        v.fileTime = latest.fileTime;
    }
    addVersion(*s.db, e.item, s.user, Session::nowMs(), v);
    t.commit();
}

void setBinary(Session &s, const ItemRef &ref, bool binary)
{
    s.requireWrite();
    Transaction t(*s.db, Transaction::Write);
    const Entry e = currentEntry(*s.db, ref);
    if (e.kind != VSSITEM_FILE)
        fail(ESS_WRONG_KIND, QStringLiteral("Only files are binary or text"));
    // The flag is set on the item, not the entry, so it applies to every project that shares the
    // file. No version is added.
    auto q = s.db->query("UPDATE items SET binary = ? WHERE id = ?");
    q->bind(1, binary ? 1 : 0).bind(2, e.item).run();
    t.commit();
}

} // namespace qgt::ss
