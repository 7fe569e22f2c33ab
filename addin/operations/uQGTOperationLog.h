// IQGTOperationLog: where an operation reports what happened to each file.
//
// The command that runs an operation hands it a log; the operation only
// writes to it and never makes or shows windows itself. In the product the
// log is the operation log window (TFrmExecuteLog), made by the command
// through the form factory; tests hand in a log that records the calls.
//
// A run calls BeginRun once, then AddOutcome for each file in order (with
// BringToFront after the file's follow-up work), then EndRun once. Nothing
// here throws.
#pragma once

#include <QString>

class IQGTOperationLog {
public:
    virtual ~IQGTOperationLog() = default;

    // A new run: the log is emptied and on screen.
    virtual void BeginRun() = 0;
    // One file's outcome line ("<file> - OK" or "<file> - <error>"), shown
    // at once, since the run blocks the event loop.
    virtual void AddOutcome(const QString &line, bool failed) = 0;
    // Keeps the log in front of windows that a file's follow-up (reloading
    // it in the IDE) may have raised.
    virtual void BringToFront() = 0;
    // The run is over; with failures the user is shown them before going on.
    virtual void EndRun(bool anyFailed) = 0;
};
