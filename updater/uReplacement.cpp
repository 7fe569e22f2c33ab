/*
 * Carries out the staged, journaled replacement of installed files. Stage copies each new file
 * beside its target and each replaced file into its backup, recording both hashes in the in-memory
 * journal. Commit writes that journal to the folder, renames each staged file over its target,
 * stores the sequence and removes the journal. RollBack and Repair work from journal entries
 * alone, so they can finish or undo a run another process began, judging each file by its hash
 * against NewHash and OldHash. A failing step returns its message, the caller's TRetry decides
 * between trying again and giving up, and RepairReport turns an outcome into the text for the
 * user.
 */
#include "uReplacement.h"

#include "uInstallation.h"

#include "win/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Renames `from` over `to` in one step; empty when it worked.
QString RenameOver(const QString &from, const QString &to)
{
    // On POSIX, rename replaces an existing `to` atomically, so a reader sees either the old file
    // or the new one, never a mix.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return QStringLiteral("Cannot replace %1: %2").arg(to, SystemText(errno));
}

// Copies `from` to `to` (replacing it), durable and checked against `hash`.
QString CopyChecked(const QString &from, const QString &to, const QByteArray &hash)
{
    // QFile::copy refuses to overwrite, so any earlier file at `to`, such as an older backup or a
    // staged copy, is removed first.
    QFile::remove(to);
    QFile source(from);
    if (!source.copy(to))
        return QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, source.errorString());
    // A copy that cannot be made durable, or whose hash differs from `hash`, is removed, so no
    // partial file stays behind to be taken for a whole one.
    if (!SyncFile(to) || FileHash(to) != hash) {
        QFile::remove(to);
        return QStringLiteral("The copy %1 of %2 is not whole (is the disk full?)").arg(to, from);
    }
    return {};
}

// The commit's renames so far, for the test that interrupts it.
void CountRename()
{
    // Counts across every commit of the process; the variable is read once, and 0 or unset turns
    // the kill off.
    static int renames = 0;
    static const int killAfter = qEnvironmentVariableIntValue("QGT_UPDATE_TEST_KILL_AFTER_RENAME");
    // SIGKILL cannot be caught, so nothing is cleaned up, as after a power loss; the test then
    // finds the journal and the files exactly as the commit left them.
    if (killAfter > 0 && ++renames == killAfter)
        std::raise(SIGKILL);
}

} // namespace

TReplacement::TReplacement(const QString &folder, const QString &ideKey, const QString &build, qint32 sequence)
    : m_folder(folder)
{
    // Entries stay empty until Stage fills them.
    m_journal.IdeKey = ideKey;
    m_journal.Build = build;
    m_journal.Sequence = sequence;
}

QString TReplacement::BackupName(const QString &target)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    // dot > 0 keeps a name that only starts with a dot whole: ".cfg" becomes ".cfgold", while
    // "VssD3.so" becomes "VssD3old.so".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString backup = dot > 0 ? QString(name.left(dot) + QStringLiteral("old") + name.mid(dot))
                                   : QString(name + QStringLiteral("old"));
    return qgt::win::joinPath(info.path(), backup);
}

QString TReplacement::Target(const QString &name) const { return QDir(m_folder).filePath(name); }

bool TReplacement::Stage(const QList<TFile> &files, const TRetry &retry)
{
    for (const TFile &file : files) {
        // Tries each file until it stages or `retry` says false; a file is appended to the journal
        // only once it has staged, so Discard knows which staged copies to remove.
        for (QString failure; !(failure = StageOne(file)).isEmpty();) {
            if (!retry(failure)) {
                Discard();
                return false;
            }
        }
    }
    return true;
}

QString TReplacement::StageOne(const TFile &file)
{
    const QString target = Target(file.Name);
    const QFileInfo targetInfo(target);
    // A dangling symbolic link does not exist for QFileInfo but still counts as an existing
    // target.
    const bool existed = targetInfo.exists() || targetInfo.isSymLink();
    // A directory or other non-file at the target is refused with EISDIR's text.
    if (existed && !targetInfo.isFile())
        return QStringLiteral("Cannot replace %1: %2").arg(target, SystemText(EISDIR));
    TJournalEntry entry{file.Name, FileHash(file.Source), {}};
    // An empty hash is treated as a source that could not be read.
    if (entry.NewHash.isEmpty())
        return QStringLiteral("Cannot read %1").arg(file.Source);
    const QString staged = StagedName(target);
    if (const QString failure = CopyChecked(file.Source, staged, entry.NewHash); !failure.isEmpty())
        return failure;
    // The staged file takes the target's permissions, or rwxr-xr-x for a file that is new, so the
    // rename installs it ready to use.
    QFile::setPermissions(staged, existed ? QFile::permissions(target)
                                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (existed) {
        // OldHash is taken now and checked against the backup copy, so RollBack can later restore
        // only bytes that match it.
        entry.OldHash = FileHash(target);
        // The previous backup gives way to this one.
        if (const QString failure = CopyChecked(target, BackupName(target), entry.OldHash); !failure.isEmpty()) {
            // The staged copy is removed along with a failed backup, leaving this file as if it
            // had never been staged.
            QFile::remove(staged);
            return failure;
        }
    }
    m_journal.Entries.append(entry);
    return {};
}

void TReplacement::Discard()
{
    // Removes only staged copies; backups already made stay.
    for (const TJournalEntry &entry : std::as_const(m_journal.Entries))
        QFile::remove(StagedName(Target(entry.Name)));
    m_journal.Entries.clear();
}

TReplacementOutcome TReplacement::Commit(const TRetry &retry)
{
    for (;;) {
        try {
            // The journal must be on disk before the first rename, because from then on Repair
            // depends on it to finish or undo the run.
            m_journal.WriteTo(m_folder);
            break;
        } catch (const std::exception &e) {
            if (!retry(QString::fromUtf8(e.what()))) {
                Discard();
                // No rename has happened yet, so removing the staged files is a full rollback.
                return {TReplacementOutcome::TKind::RolledBack, {}, {}, m_journal.Build};
            }
        }
    }
    for (const TJournalEntry &entry : std::as_const(m_journal.Entries)) {
        const QString target = Target(entry.Name);
        for (QString failure; !(failure = RenameOver(StagedName(target), target)).isEmpty();) {
            if (!retry(failure)) {
                // Rolls back every entry, including those not yet renamed, since RollBack leaves
                // alone any target whose hash still equals its OldHash.
                const QStringList notRestored = RollBack(m_folder, m_journal.Entries);
                if (notRestored.isEmpty())
                    return {TReplacementOutcome::TKind::RolledBack, {}, {}, m_journal.Build};
                return {TReplacementOutcome::TKind::Failed, notRestored, failure, m_journal.Build};
            }
        }
        // Counted only after a rename has succeeded, so a kill after n leaves exactly n targets
        // replaced.
        CountRename();
    }
    SyncFolder(m_folder);
    // Only a completed installation raises the bar for the next one.
    TInstallation::WriteSequence(m_journal.IdeKey, m_journal.Sequence);
    // Removed only after the sequence is stored: if the process stops in between, Repair finds
    // every target at NewHash, rolls forward and stores the sequence again.
    TInstallJournal::RemoveFrom(m_folder);
    return {TReplacementOutcome::TKind::Completed, {}, {}, m_journal.Build};
}

QStringList TReplacement::RollBack(const QString &folder, const QList<TJournalEntry> &entries)
{
    QStringList notRestored;
    for (const TJournalEntry &entry : entries) {
        const QString target = QDir(folder).filePath(entry.Name);
        QFile::remove(StagedName(target));
        // A file that did not exist before the update is removed, so the old build gains no new
        // file.
        if (!entry.Existed()) {
            if (QFileInfo::exists(target) && !QFile::remove(target))
                notRestored << entry.Name;
            continue;
        }
        if (FileHash(target) == entry.OldHash)
            continue; // never replaced
        // Back from the backup, if it is still the file that was replaced.
        const QString copy = target + QStringLiteral(".qgtold");
        // The backup is copied to a temporary name and renamed over the target, so the target is
        // swapped in one step and the backup stays for a later attempt; CopyChecked refuses a
        // backup that no longer matches OldHash.
        if (!CopyChecked(BackupName(target), copy, entry.OldHash).isEmpty()) {
            notRestored << entry.Name;
            continue;
        }
        QFile::setPermissions(copy, QFile::permissions(BackupName(target)));
        if (!RenameOver(copy, target).isEmpty()) {
            QFile::remove(copy);
            notRestored << entry.Name;
        }
    }
    SyncFolder(folder);
    // The journal stays while anything is not restored: the next repair
    // tries again.
    if (notRestored.isEmpty())
        TInstallJournal::RemoveFrom(folder);
    return notRestored;
}

TReplacementOutcome TReplacement::Repair(const QString &folder, const QString &ideKey)
{
    std::optional<TInstallJournal> journal;
    try {
        // ReadFrom throws for a journal it cannot read; nothing is touched then, and its message
        // becomes the Error.
        journal = TInstallJournal::ReadFrom(folder);
    } catch (const std::exception &e) {
        return {TReplacementOutcome::TKind::Failed, {}, QString::fromUtf8(e.what()), {}};
    }
    // No journal gives a default outcome, of kind Nothing.
    if (!journal)
        return {};
    TReplacementOutcome outcome;
    outcome.Build = journal->Build;
    // A journal for another IDE's installation is left in place and no file is touched.
    if (journal->IdeKey != ideKey) {
        outcome.Kind = TReplacementOutcome::TKind::Failed;
        outcome.Error = QStringLiteral("%1 belongs to the installation for %2")
                            .arg(TInstallJournal::PathIn(folder), journal->IdeKey);
        return outcome;
    }
    // Forward when every new file is in place or staged and whole.
    QStringList toRename;
    bool forward = true;
    for (const TJournalEntry &entry : std::as_const(journal->Entries)) {
        const QString target = QDir(folder).filePath(entry.Name);
        // Targets already at NewHash need nothing; every other target must have a whole staged
        // copy.
        if (FileHash(target) == entry.NewHash)
            continue;
        forward = forward && FileHash(StagedName(target)) == entry.NewHash;
        toRename << target;
    }
    // Renames happen only after all staged copies are checked, and because && short-circuits, no
    // rename is tried once a check or a rename has failed; RollBack then undoes the renames that
    // did happen.
    for (const QString &target : std::as_const(toRename))
        forward = forward && RenameOver(StagedName(target), target).isEmpty();
    if (forward) {
        SyncFolder(folder);
        // If storing the sequence or removing the journal throws, the files are new but the
        // outcome is Failed with that message.
        try {
            TInstallation::WriteSequence(ideKey, journal->Sequence);
            TInstallJournal::RemoveFrom(folder);
            outcome.Kind = TReplacementOutcome::TKind::Completed;
        } catch (const std::exception &e) {
            outcome.Kind = TReplacementOutcome::TKind::Failed;
            outcome.Error = QString::fromUtf8(e.what());
        }
        return outcome;
    }
    outcome.NotRestored = RollBack(folder, journal->Entries);
    outcome.Kind =
        outcome.NotRestored.isEmpty() ? TReplacementOutcome::TKind::RolledBack : TReplacementOutcome::TKind::Failed;
    return outcome;
}

QString RepairReport(const TReplacementOutcome &outcome, const QString &ideKey)
{
    switch (outcome.Kind) {
    case TReplacementOutcome::TKind::Nothing:
        return {};
    case TReplacementOutcome::TKind::Completed:
        return QStringLiteral("Quillgate's interrupted update to build %1 was completed.").arg(outcome.Build);
    case TReplacementOutcome::TKind::RolledBack:
        return QStringLiteral("Quillgate's interrupted update to build %1 was undone: the previous build is in place "
                              "again.")
            .arg(outcome.Build);
    case TReplacementOutcome::TKind::Failed:
        break;
    }
    // Failed with no names comes from a journal that cannot be read, one that belongs to another
    // IDE, or a forward step that threw; Error says which.
    if (outcome.NotRestored.isEmpty())
        return QStringLiteral("The interrupted update of Quillgate can be neither completed nor undone: %1. Install "
                              "Quillgate again with Setup.")
            .arg(outcome.Error);
    return QStringLiteral("The update was not completed, and these files could not be restored: %1. The next start "
                          "of the IDE tries again (or run: QGTUpd --repair %2).")
        .arg(outcome.NotRestored.join(QStringLiteral(", ")), ideKey);
}
