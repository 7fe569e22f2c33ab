// Replacing the installed files of an update as one transaction, so that
// the installation is at every moment wholly the old build or, once the
// journal is written, can be made wholly the new one:
//   1. Stage: each new file is copied beside its target ("<name>.qgtnew")
//      and each file it replaces into its backup ("<name>old<ext>"), both
//      made durable and checked against their hashes. No installed file is
//      touched; giving up removes what was staged.
//   2. Commit: the journal (uInstallJournal.h) lists every replacement, then
//      the staged files are renamed over their targets, one rename each.
//      Giving up (a rename that keeps failing) rolls back.
//   3. The sequence of the update is stored ("UpdateSequence") and the
//      journal removed.
// Repair finds a journal an interrupted run left (power, a killed process)
// and rolls forward when every new file is in place or staged and intact,
// otherwise back, restoring each replaced file from its backup. A restore
// that fails is reported with the files it could not restore, and the
// journal stays, so the next repair tries again.
//
// For the tests: QGT_UPDATE_TEST_KILL_AFTER_RENAME=n makes the process kill
// itself (SIGKILL) right after the n-th rename of a commit.
#pragma once

#include "uInstallJournal.h"

#include <QString>
#include <QStringList>
#include <functional>

// What a commit or a repair did.
struct TReplacementOutcome {
    enum class TKind { Nothing, Completed, RolledBack, Failed } Kind = TKind::Nothing;
    QStringList NotRestored; // RolledBack incompletely (Failed): the files still new or missing
    QString Error;           // Failed: why
    QString Build;           // the build the replacement was to install
};

// What a repair did, for the user; empty for Nothing.
QString RepairReport(const TReplacementOutcome &outcome, const QString &ideKey);

class TReplacement {
public:
    struct TFile {
        QString Name;   // the target's name in the install folder
        QString Source; // the new content (a file of the private folder)
    };
    // Asked with the failure when a step fails: true to try again.
    using TRetry = std::function<bool(const QString &failure)>;

    TReplacement(const QString &folder, const QString &ideKey, const QString &build, qint32 sequence);

    // Step 1 for every file. False when the user gave up (nothing staged
    // remains, no installed file was touched).
    bool Stage(const QList<TFile> &files, const TRetry &retry);

    // Steps 2 and 3. Completed, RolledBack (given up, every file restored)
    // or Failed (given up, NotRestored names what could not be restored).
    TReplacementOutcome Commit(const TRetry &retry);

    // Finishes or undoes the replacement a journal in `folder` describes.
    // Nothing when there is no journal; Failed when it cannot be read, is
    // another IDE's, or files could not be restored.
    static TReplacementOutcome Repair(const QString &folder, const QString &ideKey);

    static QString StagedName(const QString &target) { return target + QStringLiteral(".qgtnew"); }
    static QString BackupName(const QString &target); // "x/VssD3.so" -> "x/VssD3old.so"

private:
    QString StageOne(const TFile &file);
    void Discard();
    static QStringList RollBack(const QString &folder, const QList<TJournalEntry> &entries);
    QString Target(const QString &name) const;

    const QString m_folder;
    TInstallJournal m_journal;
};
