// TQGTViewCommands: what the user asks to look at rather than to change: a
// local file or a SourceSafe version in a viewer, and comparisons (a version
// against the local file or the editor's unsaved text, or two versions) in
// the built-in difference viewer or the external difference program of the
// options.
//
// Temporary files: every copy, converted form and difference listing goes
// into the user's private temporary folder (mode 0700, owned by the user),
// named after the file ("Unit1.pas", then "Unit1-<n>.pas" with n below
// TempRandomRange while that name is taken) and created exclusively when the
// name is handed out, so nothing planted there can redirect a write. They
// are deleted when the object goes, whatever happened meanwhile, except the
// copies given to a program outside the add-in: such a program may read its
// file long after its launcher has returned, so those move to the view
// copies (TQGTViewCopies) and stay, read-only, until the add-in unloads.
//
// Programs are started without a shell, each file name one argument, and
// waited for only until they have started: a viewer that stays open never
// holds the IDE. Made by the commands factory for one use; the caller frees
// it. Failures (programs that cannot be started, SourceSafe errors,
// unreadable forms) raise exceptions to the caller.
#pragma once

#include "sourcesafe/uQGTItems.h"

#include <QString>
#include <QStringList>

#include <functional>

class TQGTViewCommands : public IQGTViewCommands {
public:
    TQGTViewCommands();
    ~TQGTViewCommands() override;
    TQGTViewCommands(const TQGTViewCommands &) = delete;
    TQGTViewCommands &operator=(const TQGTViewCommands &) = delete;

    // The item's SourceSafe version in the viewer for its kind.
    void ViewItem(TQGTItem &item) override;
    // A local file: a type library (or a file SourceSafe keeps as binary)
    // with the desktop's application for its type, anything else (forms as
    // text) in the text viewer of the options.
    void ViewFile(const QString &fileName, bool binary) override;
    // Two SourceSafe items or versions, the first on the left.
    void CompareItems(TQGTItem &first, TQGTItem &second) override;
    // The item's SourceSafe version (left) against the local file, or the
    // editor's text when the file is open in the IDE (right).
    void CompareWithLocal(TQGTItem &item) override;

    // A new temporary file named after `fileName`'s name part, created empty
    // and exclusively, remembered for deletion.
    QString MakeTempName(const QString &fileName);
    // The item's version written to a new temporary file; its name.
    QString FetchToTemp(TQGTItem &item);
    // The file to show for `fileName`: a form's text in a temporary file
    // (clears `binary`), a type library as it is (sets `binary`), anything
    // else as it is.
    QString PrepareFile(const QString &fileName, bool &binary);
    // The editor's text of `fileName` in a temporary file when the IDE has
    // it open in an editor that can be read, else the file itself.
    QString CurrentEditorText(const QString &fileName);
    // Compares two files as described above the class.
    void Compare(const QString &leftCaption, const QString &rightCaption, const QString &leftFile,
                 const QString &rightFile, bool binary);

    QStringList TempFiles; // made and still owned: none given to a program
    QString TextViewer;    // "AsciiViewer"
    QString DiffViewer;    // "DifferenceViewer"; empty: the built-in viewer
    QString SSExePath;     // SourceSafe's command-line program
    bool IgnoreSpaces = false;

private:
    // Starts the program named by `commandLine` (a program and, perhaps,
    // arguments of its own) with `files` as further arguments; the pid.
    qint64 startViewer(const QString &commandLine, const QStringList &files);
    // Runs `start` with `files` to give to a program outside the add-in; the
    // temporary files among them have moved to the view copies first (kept,
    // read-only, until the add-in unloads) and are given by their new paths.
    // When the program cannot start, they go with this object after all.
    void HandOut(const QStringList &files, const std::function<void(const QStringList &)> &start);
};
