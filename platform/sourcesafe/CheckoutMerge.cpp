/*
 * Merges the versions checked in since a user's check-out into the working file and records the
 * outcome on the check-out. readState reads and validates everything about the check-out and needs
 * the caller's transaction; checkoutMergeState and readMergeSources wrap it in read-only scopes
 * for display. mergeCheckout takes an items transaction and locks the item before reading state.
 * It then reads base, latest and working texts, runs the three-way line merge and replaces the
 * working file only when its bytes change. Finally it records either the new base version or an
 * unresolved merge, all before one commit.
 */
#include "CheckoutMerge.h"

#include "Checkouts.h"
#include "Errors.h"
#include "History.h"
#include "LineMerge.h"
#include "LocalFiles.h"
#include "MergedFile.h"
#include "VersionContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qgt::ss {

namespace {

// Paths in user messages use the platform's separators.
QString native(const QString &p) { return QDir::toNativeSeparators(p); }

// The state, read inside the caller's transaction after the item is locked.
CheckoutMergeState readState(Session &s, const ItemRef &ref)
{
    // The refusals run in a fixed order (kind, deleted, pinned, checked out), so the first that
    // applies is the one reported.
    const Entry e = currentEntry(*s.db, ref);
    CheckoutMergeState state;
    state.itemPath = itemPath(*s.db, ref);
    if (e.kind != VSSITEM_FILE)
        fail(ESS_WRONG_KIND, QStringLiteral("%1 is a project; only files are merged").arg(state.itemPath));
    if (e.deleted)
        fail(ESS_DELETED, QStringLiteral("%1 has been deleted").arg(state.itemPath));
    if (ref.pinned)
        fail(ESS_BAD_VERSION, QStringLiteral("An old version of %1 can not be changed").arg(state.itemPath));
    const auto mine = checkoutOf(*s.db, ref.item, s.user);
    if (!mine)
        fail(ESS_NOT_CHECKED_OUT, QStringLiteral("File %1 is not checked out to you").arg(state.itemPath));
    state.localPath = mine->localPath;
    state.baseVersion = mine->version;
    state.unresolvedMerge = mine->unresolvedMerge;
    state.latestVersion = latestVersion(*s.db, ref.item);
    auto q = s.db->query("SELECT binary FROM items WHERE id = ?");
    q->bind(1, ref.item);
    // No row for the item reads as not binary.
    state.binary = q->step() && q->integer(0) != 0;
    return state;
}

// A blank or empty argument means the check-out's own working file; any other path is made
// absolute and cleaned. For example " sub/../a.txt " from /w gives /w/a.txt.
QString workingFileOf(const CheckoutMergeState &state, const QString &localPath)
{
    const QString given = localPath.trimmed();
    return given.isEmpty() ? state.localPath : QDir::cleanPath(QFileInfo(given).absoluteFilePath());
}

[[noreturn]] void failBinary(const QString &itemPath)
{
    fail(ESS_GENERIC, QStringLiteral("%1 is a binary file; only text files can be merged").arg(itemPath));
}

QByteArray readWorkingFile(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        fail(ESS_FILE_MISSING, QStringLiteral("File %1 not found").arg(native(path)));
    if (!f.open(QIODevice::ReadOnly))
        fail(ESS_IO, QStringLiteral("Can not read %1: %2").arg(native(path), f.errorString()));
    return f.readAll();
}

// Reads the three texts of a merge that is due; refuses what can not be
// merged.
MergeSources readSources(Session &s, const CheckoutMergeState &state, const QString &path)
{
    // A pending unresolved merge is refused before any file or version is read; the message names
    // the working file actually used.
    if (state.unresolvedMerge)
        fail(ESS_GENERIC, unresolvedMergeMessage(state.itemPath, state.unresolvedMerge, path));
    if (state.binary)
        failBinary(state.itemPath);
    // The working file is read first, so a missing file fails before the stored versions are read.
    // The copied state is given the path in use.
    MergeSources sources{state, {}, {}, readWorkingFile(path)};
    sources.state.localPath = path;
    sources.base = readVersionContent(s, state.itemPath, state.baseVersion);
    sources.theirs = readVersionContent(s, state.itemPath, state.latestVersion);
    // Even a file stored as text is refused when any of the three texts, including the working
    // file, looks binary, e.g. a new version holding a NUL byte.
    for (const QByteArray *text : {&sources.base, &sources.theirs, &sources.yours})
        if (qgt::ssdiff::isBinaryText(std::string_view(text->constData(), size_t(text->size()))))
            failBinary(state.itemPath);
    return sources;
}

qgt::ssdiff::TextLines linesOf(const QByteArray &bytes)
{
    return qgt::ssdiff::TextLines(std::string(bytes.constData(), size_t(bytes.size())));
}

} // namespace

QString unresolvedMergeMessage(const QString &itemPath, int version, const QString &localPath)
{
    return QStringLiteral("The merge of version %1 of %2 into %3 left conflicts that are not marked resolved; "
                          "resolve them, then check the file in with SS Checkin -MR")
        .arg(version)
        .arg(itemPath, native(localPath));
}

CheckoutMergeState checkoutMergeState(Session &s, const ItemRef &ref)
{
    // Reads the state from one consistent snapshot without taking write locks.
    ReadScope snapshot(*s.db);
    CheckoutMergeState state = readState(s, ref);
    snapshot.commit();
    return state;
}

MergeSources readMergeSources(Session &s, const ItemRef &ref, const QString &localPath)
{
    Transaction t(*s.db, Transaction::Read);
    const CheckoutMergeState state = readState(s, ref);
    MergeSources sources = readSources(s, state, workingFileOf(state, localPath));
    t.commit();
    return sources;
}

CheckoutMergeResult mergeCheckout(Session &s, const ItemRef &ref, const QString &localPath)
{
    s.requireWrite();
    // The lock comes before readState, so no check-in can move the latest version between the read
    // and the commit.
    Transaction t(*s.db, Transaction::Items);
    s.db->lockItem(ref.item); // no check-in of the file while it is merged
    const CheckoutMergeState state = readState(s, ref);
    CheckoutMergeResult result;
    result.localPath = workingFileOf(state, localPath);
    result.baseVersion = result.mergedVersion = state.baseVersion;
    // With latest 2, base 2 and no pending merge, this returns with mergedVersion equal to
    // baseVersion. A pending merge falls through to readSources, which throws the unresolved-merge
    // message.
    if (state.latestVersion <= state.baseVersion && !state.unresolvedMerge)
        return result;
    const MergeSources sources = readSources(s, state, result.localPath);
    const auto merged = qgt::ssdiff::mergeTexts(
        linesOf(sources.base), linesOf(sources.theirs), linesOf(sources.yours),
        {"yours", "version " + std::to_string(state.baseVersion), "version " + std::to_string(state.latestVersion)});
    const QByteArray bytes(merged.bytes.data(), qsizetype(merged.bytes.size()));
    // A merge whose result equals the working file leaves the file and its timestamp untouched.
    if (bytes != sources.yours)
        replaceWithMerged(result.localPath, bytes);
    // The file has already been replaced here, but the check-out record is not yet committed.
    mergeKillPoint("renamed");
    result.mergedVersion = state.latestVersion;
    result.conflicts = int(merged.conflicts.size());
    // With conflicts the base version stays and the merged version is recorded as unresolved: base
    // 2 and latest 3 with one conflict leave version 2 with unresolvedMerge 3.
    if (result.conflicts)
        setUnresolvedMerge(*s.db, ref.item, s.user, state.latestVersion);
    else
        setCheckoutVersion(*s.db, ref.item, s.user, state.latestVersion);
    t.commit();
    return result;
}

int resolveCheckoutMerge(Session &s, const ItemRef &ref)
{
    s.requireWrite();
    Transaction t(*s.db, Transaction::Items);
    s.db->lockItem(ref.item);
    const CheckoutMergeState state = readState(s, ref);
    // Returns the version read before resolving; 0 means nothing was pending and nothing changed.
    if (state.unresolvedMerge)
        resolveMerge(*s.db, ref.item, s.user);
    t.commit();
    return state.unresolvedMerge;
}

} // namespace qgt::ss
