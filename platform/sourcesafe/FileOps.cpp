#include "FileOps.h"

#include "BlobStore.h"
#include "CheckoutMerge.h"
#include "Checkouts.h"
#include "Errors.h"
#include "Flags.h"
#include "History.h"
#include "LocalFiles.h"
#include "WorkingFolders.h"
#include "WriteBatch.h"
#include "win/Environment.h"

#include <QDir>
#include <QFileInfo>

namespace qgt::ss {

namespace {

QString native(const QString &p) { return QDir::toNativeSeparators(p); }

Entry requireFile(Session &s, const ItemRef &ref)
{
    const Entry e = currentEntry(*s.db, ref);
    if (e.kind != VSSITEM_FILE)
        fail(ESS_WRONG_KIND, QStringLiteral("%1 is a project, not a file").arg(itemPath(*s.db, ref)));
    return e;
}

Entry requireChangeableFile(Session &s, const ItemRef &ref)
{
    s.requireWrite();
    const Entry e = requireFile(s, ref);
    if (e.deleted)
        fail(ESS_DELETED, QStringLiteral("%1 has been deleted").arg(itemPath(*s.db, ref)));
    if (ref.pinned)
        fail(ESS_BAD_VERSION, QStringLiteral("An old version of %1 can not be changed").arg(itemPath(*s.db, ref)));
    return e;
}

QString localOrWorking(Session &s, const ItemRef &ref, const QString &localPath)
{
    QString path = localPath.trimmed();
    if (path.isEmpty())
        path = workingFilePath(*s.db, s.user, ref);
    if (path.isEmpty())
        fail(ESS_FILE_MISSING, QStringLiteral("No working folder is set for %1").arg(itemPath(*s.db, ref)));
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

long long fileTimeFor(const VersionRow &v, int flags)
{
    switch (timeOption(flags)) {
    case VSSFLAG_TIMEMOD:
        return v.fileTime ? v.fileTime : v.date;
    case VSSFLAG_TIMEUPD:
        return v.date;
    default:
        return 0; // now
    }
}

// The comparison option decides whether an existing local copy already is
// version `v` (then a get leaves it alone): by time stamp, or by content
// (checksum and full comparison both compare the whole content's hash).
bool alreadyUpToDate(Session &s, const VersionRow &v, const QString &path, const LocalState &local, int flags)
{
    switch (compareOption(flags)) {
    case VSSFLAG_CMPFAIL:
        return false;
    case VSSFLAG_CMPTIME: {
        const long long wanted = fileTimeFor(v, flags);
        return wanted > 0 && local.mtimeNs / 1000000 == wanted;
    }
    default:
        return localHash(*s.db, s.user, path) == contentHash(*s.db, v.content);
    }
}

// "$/P/a.txt version 3", for the message about a damaged stored version.
VersionLabel labelOf(Session &s, const ItemRef &ref, int version)
{
    return [&s, ref, version] {
        QString name;
        try {
            name = itemPath(*s.db, ref);
        } catch (const std::exception &) {
            name = ref.name; // the tree is damaged too: the name is all we have
        }
        return QStringLiteral("%1 version %2").arg(name).arg(version);
    };
}

// Writes version `v` to `path` unless a writable copy is in the way. Returns
// false when the copy was skipped.
bool getVersionTo(Session &s, const ItemRef &ref, const VersionRow &v, const QString &path, int flags, bool readOnly)
{
    const LocalState local = statLocal(path);
    if (local.exists && local.writable) {
        const int rep = replaceOption(flags);
        if (rep == VSSFLAG_REPSKIP)
            return false;
        if (rep != VSSFLAG_REPREPLACE)
            failWritableCopy(path);
    }
    if (local.exists && alreadyUpToDate(s, v, path, local, flags)) {
        removeStaleTemporary(path);
        setReadOnly(path, readOnly);
        rememberFile(*s.db, s.user, path, contentHash(*s.db, v.content));
        return true;
    }
    writeWorkingFile(*s.db, v.content, path, readOnly, fileTimeFor(v, flags), labelOf(s, ref, v.version));
    rememberFile(*s.db, s.user, path, contentHash(*s.db, v.content));
    return true;
}

// A file that could not be got, and why.
struct FetchFailure {
    QString path;
    QString message;
    bool writableCopy = false;
};

// Gets every file of the project (and, recursively, of its sub-projects):
// a file that fails is noted and the others are still got.
void fetchProject(Session &s, const ItemRef &ref, const QString &folder, int flags, std::vector<FetchFailure> &failed)
{
    projectChain(*s.db, ref.item); // refuses a project in a damaged tree (a cycle, several parents)
    for (const Entry &e : childEntries(*s.db, ref.item, false)) {
        ItemRef child{ref.item, e.item, e.name, 0};
        const QString path = QDir(folder).filePath(e.name);
        if (e.kind == VSSITEM_FILE) {
            try {
                const VersionRow v = versionRow(*s.db, e.item, latestVersion(*s.db, e.item));
                getVersionTo(s, child, v, path, flags, wantsReadOnly(flags));
            } catch (const EVSSAutomationError &err) {
                failed.push_back({path, err.message(), err.helpContext() == VSS_HELP_WRITABLE_COPY});
            }
        } else if (recursive(flags)) {
            try {
                fetchProject(s, child, path, flags, failed);
            } catch (const EVSSAutomationError &err) {
                failed.push_back({path, err.message(), false}); // a damaged sub-tree: its siblings go on
            }
        }
    }
}

// Ends a get of a project in which some files failed: with the writable-copy
// error when that was the only reason (callers recognise it), else with
// every failure named.
[[noreturn]] void failFetch(const std::vector<FetchFailure> &failed)
{
    QStringList paths, lines;
    bool onlyWritable = true;
    for (const FetchFailure &f : failed) {
        paths.append(f.path);
        lines.append(QStringLiteral("%1: %2").arg(native(f.path), f.message));
        onlyWritable = onlyWritable && f.writableCopy;
    }
    if (onlyWritable)
        failWritableCopy(paths.join(QStringLiteral(", ")));
    fail(ESS_GENERIC,
         QStringLiteral("%1 of the files could not be got:\n%2").arg(failed.size()).arg(lines.join(u'\n')));
}

} // namespace

void fetchFile(Session &s, const ItemRef &ref, QString &localPath, int flags)
{
    const Entry e = currentEntry(*s.db, ref);
    const QString path = localOrWorking(s, ref, localPath);
    localPath = QDir::toNativeSeparators(path);
    // One snapshot keeps the versions read and the status remembered
    // consistent, and makes the whole get one commit; it writes only the
    // user's records, so on a server it never waits for writers.
    Transaction t(*s.db, Transaction::Records);
    if (e.kind == VSSITEM_PROJECT) {
        std::vector<FetchFailure> failed;
        if (!QDir().mkpath(path))
            fail(ESS_IO, QStringLiteral("The folder %1 can not be created").arg(native(path)));
        fetchProject(s, ref, path, flags, failed);
        t.commit(); // what the files that were got are remembered
        if (!failed.empty())
            failFetch(failed);
        return;
    }
    const int version = ref.pinned ? ref.pinned : latestVersion(*s.db, ref.item);
    const VersionRow v = versionRow(*s.db, ref.item, version);
    // A file I have checked out stays writable after a get.
    const bool mine = checkoutOf(*s.db, ref.item, s.user).has_value() && !ref.pinned;
    getVersionTo(s, ref, v, path, flags, mine ? false : wantsReadOnly(flags));
    t.commit();
}

void checkOutFile(Session &s, const ItemRef &ref, const QString &comment, const QString &localPath, int flags)
{
    requireChangeableFile(s, ref);
    const QString path = localOrWorking(s, ref, localPath);
    Transaction t(*s.db, Transaction::Items);
    s.db->lockItem(ref.item); // before reading its check-outs and versions
    const QString itemName = itemPath(*s.db, ref);
    const bool multiple = multipleCheckoutsAllowed(*s.db);
    const bool exclusive = !multiple || exclusiveOption(flags) == VSSFLAG_CHKEXCLUSIVEYES;
    for (const CheckoutRow &other : checkoutsOf(*s.db, ref.item)) {
        if (other.user.compare(s.user, Qt::CaseInsensitive) == 0)
            fail(ESS_ALREADY_CHECKED_OUT, QStringLiteral("You currently have file %1 checked out").arg(itemName));
        if (!multiple || other.exclusive || exclusive)
            fail(ESS_CHECKED_OUT_OTHER, QStringLiteral("File %1 is checked out by %2").arg(itemName, other.user));
    }
    const int version = latestVersion(*s.db, ref.item);
    if (!(flags & VSSFLAG_GETNO)) {
        const VersionRow v = versionRow(*s.db, ref.item, version);
        getVersionTo(s, ref, v, path, flags, false);
    }
    setReadOnly(path, false);
    insertCheckout(*s.db, CheckoutRow{ref.item, s.user, Session::nowMs(), path, qgt::win::machineName(),
                                      projectPath(*s.db, ref.project), version, comment, exclusive});
    t.commit();
}

void checkInFile(Session &s, const ItemRef &ref, const QString &comment, const QString &localPath, int flags)
{
    requireChangeableFile(s, ref);
    Transaction t(*s.db, Transaction::Items);
    s.db->lockItem(ref.item); // before reading its check-outs and versions
    const QString itemName = itemPath(*s.db, ref);
    const auto mine = checkoutOf(*s.db, ref.item, s.user);
    if (!mine)
        fail(ESS_NOT_CHECKED_OUT, QStringLiteral("File %1 is not checked out to you").arg(itemName));
    const QString path =
        localPath.trimmed().isEmpty() ? mine->localPath : QDir::cleanPath(QFileInfo(localPath).absoluteFilePath());
    if (mine->unresolvedMerge)
        fail(ESS_GENERIC, unresolvedMergeMessage(itemName, mine->unresolvedMerge, path));
    const LocalState local = statLocal(path);
    if (!local.exists)
        fail(ESS_FILE_MISSING, QStringLiteral("File %1 not found").arg(native(path)));
    const int latest = latestVersion(*s.db, ref.item);
    if (mine->version != latest)
        fail(ESS_GENERIC, QStringLiteral("%1 has changed since you checked it out (version %2 is the latest); "
                                         "it has to be merged first (SS Merge %1)")
                              .arg(itemName)
                              .arg(latest));
    const VersionRow previous = versionRow(*s.db, ref.item, latest);
    const QByteArray oldHash = contentHash(*s.db, previous.content);
    const bool unchanged = localHash(*s.db, s.user, path) == oldHash;
    const bool keep = keepOption(flags) == VSSFLAG_KEEPYES;
    if (unchanged && updateOption(flags) != VSSFLAG_UPDUPDATE) {
        // Nothing to record: the check-out is given up (or kept).
        if (!keep)
            deleteCheckout(*s.db, ref.item, s.user);
    } else {
        const StoredContent stored = storeFile(*s.db, path);
        NewVersion v;
        v.action = QStringLiteral("Checked in ") + projectPath(*s.db, ref.project);
        v.comment = comment;
        v.content = stored.id;
        v.fileTime = local.mtimeNs / 1000000;
        const int number = addVersion(*s.db, ref.item, s.user, Session::nowMs(), v);
        if (keep)
            setCheckoutVersion(*s.db, ref.item, s.user, number);
        else
            deleteCheckout(*s.db, ref.item, s.user);
    }
    if (!keep)
        setReadOnly(path, readOnlyOption(flags) != VSSFLAG_USERRONO);
    // Remembered after the attribute change, which moves the file's ctime.
    rememberFile(*s.db, s.user, path, localHash(*s.db, s.user, path));
    t.commit();
}

void undoCheckOutFile(Session &s, const ItemRef &ref, const QString &localPath, int flags)
{
    requireChangeableFile(s, ref);
    Transaction t(*s.db, Transaction::Items);
    s.db->lockItem(ref.item); // before reading its check-outs and versions
    const auto mine = checkoutOf(*s.db, ref.item, s.user);
    if (!mine)
        fail(ESS_NOT_CHECKED_OUT, QStringLiteral("File %1 is not checked out to you").arg(itemPath(*s.db, ref)));
    const QString path =
        localPath.trimmed().isEmpty() ? mine->localPath : QDir::cleanPath(QFileInfo(localPath).absoluteFilePath());
    deleteCheckout(*s.db, ref.item, s.user);
    switch (deleteOption(flags)) {
    case VSSFLAG_DELNO:
        setReadOnly(path, readOnlyOption(flags) != VSSFLAG_USERRONO);
        break;
    case VSSFLAG_DELYES:
        removeLocalFile(path);
        break;
    default: { // replace with the version checked in
        const VersionRow v = versionRow(*s.db, ref.item, latestVersion(*s.db, ref.item));
        writeWorkingFile(*s.db, v.content, path, readOnlyOption(flags) != VSSFLAG_USERRONO, fileTimeFor(v, flags),
                         labelOf(s, ref, v.version));
        rememberFile(*s.db, s.user, path, contentHash(*s.db, v.content));
        break;
    }
    }
    t.commit();
}

namespace {

// The stored hash of the version a file item stands for, read together with
// the checks of requireFile in one statement (status asks this of every
// file). Raises requireFile's errors for a project or a destroyed item.
QByteArray storedHashOfFile(Session &s, const ItemRef &ref)
{
    if (!ref.isRoot()) {
        auto q = s.db->query("SELECT i.kind, c.hash FROM entries e JOIN items i ON i.id = e.item "
                             "LEFT JOIN versions v ON v.item = i.id "
                             "AND v.version = CASE WHEN ?3 > 0 THEN ?3 ELSE i.latest END "
                             "LEFT JOIN contents c ON c.id = v.content WHERE e.project = ?1 AND e.item = ?2");
        q->bind(1, ref.project).bind(2, ref.item).bind(3, ref.pinned);
        if (q->step() && q->integer(0) == VSSITEM_FILE)
            return q->blob(1);
    }
    requireFile(s, ref);
    return {}; // not reached: requireFile raised
}

} // namespace

namespace {

// The answer from the session's status cache alone, when it has everything
// needed (the path is given, and the file's stat still matches a settled
// record). Always stats the file.
std::optional<bool> cachedDiffers(Session &s, const ItemRef &ref, const QString &localPath)
{
    const QString trimmed = localPath.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt; // the working folder is read from the database
    const QByteArray *stored = s.statusCache.storedHash(ref.project, ref.item, ref.pinned);
    if (!stored)
        return std::nullopt;
    const QString path = QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
    const LocalState now = statLocal(path);
    if (!now.exists)
        return true;
    const std::optional<GotRecord> *record = s.statusCache.gotRecord(path);
    if (!record || !*record || !recordHolds(**record, now))
        return std::nullopt;
    return stored->isEmpty() || *stored != (*record)->hash;
}

} // namespace

bool differsFromWorkingFile(Session &s, const ItemRef &ref, const QString &localPath)
{
    // Status asks this for every file of a project: answered from the
    // session's cache while nothing was committed, else read in one snapshot.
    const bool cacheable = s.statusCache.usable(*s.db);
    if (cacheable) {
        if (const auto answer = cachedDiffers(s, ref, localPath))
            return *answer;
    }
    QByteArray stored;
    QString path;
    std::optional<GotRecord> record;
    {
        ReadScope snapshot(*s.db);
        stored = storedHashOfFile(s, ref);
        path = localOrWorking(s, ref, localPath);
        record = gotRecord(*s.db, s.user, path);
        snapshot.commit();
    }
    if (cacheable) {
        s.statusCache.putStoredHash(ref.project, ref.item, ref.pinned, stored);
        s.statusCache.putGotRecord(path, record);
    }
    // Hashing (and remembering the hash) happens outside the snapshot: a
    // large file does not hold the database's read lock while it is read.
    const LocalState now = statLocal(path);
    if (!now.exists)
        return true; // a missing file differs
    if (record && recordHolds(*record, now))
        return stored.isEmpty() || stored != record->hash; // so does one whose version has no content
    const GotRecord fresh = hashAndQueue(*s.db, s.pendingRecords, s.user, path, now);
    if (cacheable && s.statusCache.usable(*s.db)) // asked again: a flush may have emptied it
        s.statusCache.putGotRecord(path, fresh);
    return stored.isEmpty() || stored != fresh.hash;
}

namespace {

// A read-only working file tells its user that the database holds it, so an
// added file becomes read-only only once its add is committed: an add killed
// before (or a batch rolled back) leaves the file's mode as it was. In a
// batch that is the batch's commit; inside a transaction of some other
// caller, whose commit is not ours to see, it is at once.
// Killed between the commit and the change of mode, the file stays writable
// although the database holds it. That is the safe side: nothing is lost,
// and the file is taken as any writable copy (a get refuses to replace it
// unless told to, and sets the mode when it does). A mode that can not be
// set after the commit leaves the file the same way: the add itself is done.
void makeReadOnlyOnceCommitted(Session &s, const QString &path)
{
    auto makeReadOnly = [path] {
        try {
            setReadOnly(path, true);
        } catch (const EVSSAutomationError &) {
            // Stays writable, as above.
        }
    };
    if (s.batch && s.db->inTransaction())
        s.batch->whenCommitted(makeReadOnly);
    else
        makeReadOnly();
}

} // namespace

ItemRef addWorkingFile(Session &s, const ItemRef &project, const QString &localPath, const QString &comment, int flags)
{
    s.requireWrite();
    const Entry p = currentEntry(*s.db, project);
    if (p.kind != VSSITEM_PROJECT)
        fail(ESS_WRONG_KIND, QStringLiteral("Files can only be added to a project"));
    const QString path = QDir::cleanPath(QFileInfo(localPath).absoluteFilePath());
    const LocalState local = statLocal(path);
    if (!local.exists)
        fail(ESS_FILE_MISSING, QStringLiteral("File %1 not found").arg(native(path)));
    const QString name = QFileInfo(path).fileName();
    checkName(name);
    Transaction t(*s.db, Transaction::Write);
    if (auto existing = findEntry(*s.db, project.item, name)) {
        if (existing->deleted)
            fail(ESS_EXISTS, QStringLiteral("%1 has been deleted from %2; recover or destroy it first")
                                 .arg(existing->name, projectPath(*s.db, project.item)));
        fail(ESS_EXISTS,
             QStringLiteral("%1 already exists in %2").arg(existing->name, projectPath(*s.db, project.item)));
    }
    const StoredContent stored = storeFile(*s.db, path);
    const int bin = binaryOption(flags);
    const bool binary = bin == VSSFLAG_BINBINARY || (bin != VSSFLAG_BINTEXT && stored.binary);
    auto ins = s.db->query("INSERT INTO items(kind, binary, latest) VALUES (1, ?, 0)");
    ins->bind(1, binary ? 1 : 0).run();
    const std::int64_t item = s.db->lastInsertId();
    auto e = s.db->query("INSERT INTO entries(project, name, item, folded) VALUES (?, ?, ?, ?)");
    e->bind(1, project.item).bind(2, name).bind(3, item).bind(4, foldedName(name)).run();
    const long long now = Session::nowMs();
    NewVersion created;
    created.action = QStringLiteral("Created");
    created.comment = comment;
    created.content = stored.id;
    created.fileTime = local.mtimeNs / 1000000;
    addVersion(*s.db, item, s.user, now, created);
    NewVersion added;
    added.action = QStringLiteral("Added ") + name;
    added.comment = comment;
    addVersion(*s.db, project.item, s.user, now, added);
    const bool keep = keepOption(flags) == VSSFLAG_KEEPYES;
    const bool readOnly = !keep && readOnlyOption(flags) != VSSFLAG_USERRONO;
    if (!keep && !readOnly)
        setReadOnly(path, false);
    rememberFile(*s.db, s.user, path, stored.hash);
    if (keep)
        insertCheckout(*s.db, CheckoutRow{item, s.user, now, path, qgt::win::machineName(),
                                          projectPath(*s.db, project.item), 1, comment, true});
    t.commit();
    if (readOnly)
        makeReadOnlyOnceCommitted(s, path);
    return ItemRef{project.item, item, name, 0};
}

} // namespace qgt::ss
