// TQGTCommands: the general commands of the add-in's menu that concern the
// product itself rather than files or projects. The others of this group
// (options, help, about, SourceSafe Explorer) join with their windows.
//
// Errors: a program that cannot be started raises EQGTException.
#pragma once

class TQGTCommands {
public:
    TQGTCommands() = default;
    virtual ~TQGTCommands() = default;
    TQGTCommands(const TQGTCommands &) = delete;
    TQGTCommands &operator=(const TQGTCommands &) = delete;

    // Starts the update checker QGTUpd of the install folder ("PATH") with
    // the IDE key, this process's identifier and, when `quiet` (the
    // automatic check at start-up), "Quiet"; does not wait for it. After a
    // quiet start today is stored as the last check.
    virtual void CheckForUpdates(bool quiet);
};
