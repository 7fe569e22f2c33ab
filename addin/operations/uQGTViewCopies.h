// TQGTViewCopies: the keeper of the copies the view commands hand to a
// program outside the add-in (the text viewer, the desktop's application for
// a type, an external difference program). Such a program may read its file
// long after its launcher has returned (xdg-open passes the file on to the
// desktop and ends at once), so a handed copy cannot go with its command: it
// moves here and stays, read-only, until the add-in unloads, which ends this
// singleton and its folder.
//
// Every process has a folder of its own, "<pid>-XXXXXX" in "QGTView" of the
// user's private temporary folder, and beside it a lock file of the same name
// plus ".lock" that the process holds locked (flock) while it lives. A crash
// leaves the folder behind but not the lock: RemoveLeftovers, run when the
// add-in starts, removes the folders whose lock it can take. That is never
// the folder of a running instance (another IDE, SSEXP), whatever became of
// process identifiers meanwhile, and nothing outside "QGTView" or not named
// like an instance's is ever touched.
//
// Errors: Folder and Keep throw EQGTException when the folder cannot be made
// or the file not moved; clearing up is quiet, as it helps nobody by failing.
#pragma once

#include "core/uSingleton.h"

#include <QString>

class TQGTViewCopies : public TSingleton {
    QGT_SINGLETON(TQGTViewCopies, TSingleton)

public:
    // This process's folder, made with its lock on first call; with a
    // trailing separator.
    QString Folder();
    // Moves `file`, a temporary file of the user's private folder, into
    // Folder() under its own name (or "<base>-<n><ext>" when that is taken),
    // read-only, as nobody is meant to change a copy; it stays until the
    // add-in unloads. Returns its new path.
    QString Keep(const QString &file);
    // Removes the folders (and locks) of instances that have ended.
    void RemoveLeftovers();

    // The folder of every instance's folder, made on first call; with a
    // trailing separator. Throws EQGTException when it cannot be made.
    static QString Root();

protected:
    // The add-in unloads: the folder goes, copies and all.
    void Done() override;

private:
    QString FolderPath; // this process's folder; empty until made
    int LockFd = -1;    // the open, locked lock file; -1 until made
};

TQGTViewCopies &QGTViewCopies();
