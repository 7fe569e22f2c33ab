// TQGTCommands: the general commands of the add-in's menu that concern the
// product itself rather than files or projects.
//
// Errors: a program that cannot be started raises EQGTException, except the
// manual's viewer, whose failure is not reported.
#pragma once

#include <QString>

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
    // Opens the manual, Quill.html beside the add-in (the install folder,
    // "PATH"), with the desktop's default viewer.
    virtual void ShowHelp();
    // SourceSafe's Explorer does not exist here yet: says so.
    virtual void RunSourceSafeExplorer();

    // The manual's full name.
    static QString ManualFile();
};
