// TQGTExecute: one version-control action run over a list of files (get,
// check out, check in, undo, add, remove, purge, recover, ...). The run goes
// file by file, reports each outcome to the log it was handed, never stops
// at a failed file and ends the log's run with whether any failed. The same object answers, per item,
// whether the action applies to it (Accepts); the file-list builders filter
// with that answer.
//
// TQGTExecuteAndReload: an action that changes files on disk; after each file
// the IDE reloads the files queued in ReloadList. A reload that fails shows
// its message and stays queued for the next attempt.
//
// Ownership: Files and Log are the caller's (the command that runs the
// operation makes the log and keeps it at least as long as the runs); Flags
// and ReloadList are the operation's. An operation serves one command run
// and is then freed. Errors of single files end up in the log; nothing of
// ExecuteOne's escapes Execute. Running without a log is a programming error
// (EAssertionFailed).
#pragma once

#include "operations/uQGTOperationLog.h"
#include "settings/uFlags.h"

#include <QString>
#include <exception>
#include <memory>

class TQGTItem;
class TQGTItems;

class TQGTExecute {
public:
    // Flags start from the options settings.
    TQGTExecute();
    virtual ~TQGTExecute();
    TQGTExecute(const TQGTExecute &) = delete;
    TQGTExecute &operator=(const TQGTExecute &) = delete;

    virtual void AssignFiles(TQGTItems *items);
    virtual void AfterEachFile();
    virtual TFlags &GetFlags();
    virtual void BeforeRun();
    // Runs the whole list; `flags` none = the operation's own Flags.
    virtual void Execute(const QString &comment, const TFlags *flags = nullptr);
    // The action for the file at `index`; raises on failure.
    virtual void ExecuteOne(int index, const QString &comment, const TFlags &flags) = 0;
    virtual bool Accepts(TQGTItem *item) = 0;

    // The message a user reads for a failure of one file.
    static QString ErrorMessage(std::exception_ptr error);

    TQGTItems *Files = nullptr;      // not owned
    IQGTOperationLog *Log = nullptr; // not owned; handed in before Execute
    std::unique_ptr<TFlags> Flags;
};

class TQGTExecuteAndReload : public TQGTExecute {
public:
    TQGTExecuteAndReload();
    // Reloads what is still queued, then frees the queue.
    ~TQGTExecuteAndReload() override;

    void AfterEachFile() override;

    std::unique_ptr<TQGTItems> ReloadList;

protected:
    // Walks ReloadList from the last entry to the first, reloading each and
    // dropping it; a reload that raises shows its message in an error box
    // and stays queued. A derived operation whose reload rule differs calls
    // this with its own `makeWritable` from its destructor too, because the
    // destructor here can only run this class's rule.
    void ReloadQueued(bool makeWritable) noexcept;
    // Has the IDE read one queued file again; raises when it cannot (the
    // file is gone).
    static void ReloadOne(TQGTItem &item, bool makeWritable);
    static void ReportReloadFailure(std::exception_ptr error) noexcept;
};
