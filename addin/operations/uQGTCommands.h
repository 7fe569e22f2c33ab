// TQGTCommands: the general commands of the add-in's menu that concern the
// product itself rather than files or projects.
//
// Errors: a program that cannot be started raises EQGTException, except the
// manual's viewer and SourceSafe's Explorer, whose failures are not reported; failures of the windows
// reach the caller unchanged.
#pragma once

#include <QString>

class TQGTCommands {
public:
    TQGTCommands() = default;
    virtual ~TQGTCommands() = default;
    TQGTCommands(const TQGTCommands &) = delete;
    TQGTCommands &operator=(const TQGTCommands &) = delete;

    // Shows the options dialog modally and frees it; then, whatever the
    // user chose, posts the settings-changed notice, so that every holder of
    // a copy of a setting reads it again.
    virtual void ShowOptions();
    // Shows the About window modally and frees it.
    virtual void ShowAbout();
    // Starts the update checker QGTUpd of the install folder ("PATH") with
    // the IDE key, this process's identifier and, when `quiet` (the
    // automatic check at start-up), "Quiet"; does not wait for it. After a
    // quiet start today is stored as the last check.
    virtual void CheckForUpdates(bool quiet);
    // Opens the manual, Quill.html beside the add-in (the install folder,
    // "PATH"), with the desktop's default viewer.
    virtual void ShowHelp();
    // Brings SourceSafe's Explorer (SSEXP) of this user to the front, or,
    // when none answers, starts it from SourceSafe's program folder and
    // waits until it is ready (at most the idle wait). A start failure is
    // not reported.
    virtual void RunSourceSafeExplorer();

    // The manual's full name.
    static QString ManualFile();
};
