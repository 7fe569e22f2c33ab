// TQGTFilesCommands: the file commands behind the menus, the editor's pop-up
// menu and the explorer. The caller says which project and which current
// file to work on; a command picks the builder and the operation, builds the
// file list filtered by the operation, and either shows it in a file-list
// dialog (which runs the operation when the user confirms) or runs the
// operation at once. Afterwards the current file's editor comes to the front.
//
// Preselection: SelectionMode says which rows a dialog ticks (0 the dialog's
// default, 1 the current file, 2 all, 3 the items of Selection); every
// command with a dialog resets it to 1 and empties Selection.
//
// Ownership: the factories are singletons; CmdProject is the caller's;
// CmdItem (a copy) and Selection are owned. Errors of single files end in
// the operation's log; an error while building the list reaches the caller.
#pragma once

#include "dialogs/uQGTForm.h"

#include <QString>
#include <memory>

class TFrmAdvanced;
class TFrmExecuteLog;
class TFrmFileList;
class TQGTExecute;
class TQGTExecuteFactory;
class TQGTFileListBuilder;
class TQGTFileListBuilderFactory;
class TQGTFormFactory;
class TQGTItem;
class TQGTItems;
class TQGTProject;

// The question before getting what is new or changed in SourceSafe: the
// project's title and the counts of new and changed files (not both 0).
QString SyncOnOpenQuestion(const QString &projectTitle, int newCount, int changedCount);
// The question before synchronizing a project that is being closed.
QString SyncOnCloseQuestion(const QString &projectTitle);

class TQGTFilesCommands {
public:
    enum : unsigned char {
        smDialogDefault = 0,
        smCurrentItem = 1,
        smAll = 2,
        smSelection = 3,
    };

    TQGTFilesCommands();
    virtual ~TQGTFilesCommands();
    TQGTFilesCommands(const TQGTFilesCommands &) = delete;
    TQGTFilesCommands &operator=(const TQGTFilesCommands &) = delete;

    virtual void SetSelectionMode(unsigned char mode);
    // Copies `items` into Selection; mode 3.
    virtual void SetSelection(TQGTItems *items);
    virtual void SetProject(TQGTProject *project);
    // Keeps a copy of `item` (none allowed).
    virtual void SetCurrentItem(TQGTItem *item);

    // The argument says whether the file-list dialog is shown first.
    virtual void GetAllFiles(bool withDialog);
    virtual void GetCurrentFile(bool withDialog);
    virtual void GetDifferentFiles(bool withDialog);
    virtual void CheckOutCurrentFile(bool withDialog);
    virtual void CheckOutAllFiles(bool withDialog);
    virtual void CheckInCurrentFile(bool withDialog);
    virtual void CheckInAllFiles(bool withDialog);
    virtual void UndoCurrentFile(bool withDialog);
    virtual void UndoAllFiles(bool withDialog);
    // Everything that keeps the project and its SourceSafe project apart,
    // in the synchronize dialog.
    virtual void SynchronizeFiles(bool withDialog);
    virtual void AddCurrentFile(bool withDialog);
    virtual void AddAllFiles(bool withDialog);
    virtual void RemoveCurrentFile(bool withDialog);
    virtual void RemoveAllFiles(bool withDialog);
    // The history window on every SourceSafe file (`all`) or the project's
    // files, with the current file selected; "Nothing was found for this
    // command!" when there is none.
    virtual void ShowHistory(bool all);

    // On opening a bound project: offers what is new or changed in
    // SourceSafe, after asking.
    virtual void SyncOnOpen();
    // On closing a bound project: offers what should go into SourceSafe,
    // after asking.
    virtual void SyncOnClose();

    unsigned char GetSelectionMode() const { return SelectionMode; }
    TQGTItems *GetSelection() const { return Selection.get(); }
    TQGTProject *GetProject() const { return CmdProject; }
    TQGTItem *GetCurrentItem() const { return CmdItem.get(); }

    // ".tlb", ".bpg" and "*_tlb.pas" files: their editor is never brought to
    // the front by a command.
    static bool IsSpecialFile(const QString &fileName);

protected:
    // Which dialog a command shows, its caption and its advanced panel.
    enum class ListKind { NoComment, Comment, CheckIn, Add, Synchronize };
    enum class PanelKind { None, Get, CheckOut, Undo };
    struct DialogKind {
        ListKind list;
        PanelKind panel;
        QString caption;
    };

    // The common run of every file command.
    void RunCommand(std::unique_ptr<TQGTFileListBuilder> builder, std::unique_ptr<TQGTExecute> operation,
                    const DialogKind &dialog, bool withDialog);
    // A fresh list from `builder` in the command's context, filtered by `operation`.
    std::unique_ptr<TQGTItems> BuildFiles(TQGTFileListBuilder &builder, TQGTExecute *operation);
    void RunWithDialog(TQGTItems *files, TQGTExecute *operation, const DialogKind &kind);
    void RunWithoutDialog(TQGTItems *files, TQGTExecute *operation);
    TQGTFormPtr<TFrmFileList> MakeDialog(const DialogKind &kind);
    // The log window `operation` reports into; the caller keeps it, on
    // screen after the runs, until the command is done.
    TQGTFormPtr<TFrmExecuteLog> HandLog(TQGTExecute *operation);
    void Preselect(TFrmFileList &dialog);
    void ResetSelection();
    void BringEditorToFront();
    // The synchronizations on opening and closing: ask `question` about a
    // non-empty list and show it with every row ticked.
    void OfferProjectSync(TQGTItems *files, TQGTExecute *operation, const QString &question);
    // The project's file name without folder and extension.
    QString ProjectTitle() const;

    TQGTFileListBuilderFactory *Builders = nullptr; // singletons, not owned
    TQGTFormFactory *Forms = nullptr;
    TQGTExecuteFactory *Operations = nullptr;
    TQGTProject *CmdProject = nullptr; // not owned
    std::unique_ptr<TQGTItem> CmdItem; // a copy, owned
    unsigned char SelectionMode = smCurrentItem;
    std::unique_ptr<TQGTItems> Selection; // owned
};
