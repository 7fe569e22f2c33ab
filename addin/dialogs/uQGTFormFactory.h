// TQGTFormFactory: every window of the add-in is made here, so the rest of
// the add-in never names a form class and an IDE variant can substitute
// another form by substituting the factory.
//
// Adding a dialog: declare a virtual creator here named as the form's role
// (CreateHistory, CreateOptions, ...), returning TQGTFormPtr<TFrmX>, and
// implement it with
//     return CreateForm<TFrmX>(constructor arguments...);
// (or, for the tree dialogs and the explorer, inside UnderHourglass). The
// form derives from TQGTForm and takes its owner as first constructor
// argument; CreateForm runs its LoadWindowSettings after construction and
// the returned pointer saves its settings before deleting it. Failures of
// construction reach the caller unchanged. The caller owns the result.
#pragma once

#include "core/uSingleton.h"
#include "dialogs/uQGTForm.h"
#include "vcl/Hourglass.h"

#include <vector>

class TFrmScanDebug;
class TFrmFileList;
class TFrmAdvanced;
class TQGTProject;
class IVSSDatabase;
class TFrmOtherFiles;
class TFrmAddProject;
class TFrmOpenFromVCS;
class TFrmExplorer;
class TFrmExecuteLog;
class TFrmFileDiff;
class TFrmHistory;
class TFrmHistoryDetails;
class TFrmLabel;
class IVSSItem;
class TFrmAnnotate;
struct TAnnotateLine;
class TFrmOptions;
class TFrmAbout;
class TFrmSplash;
class TFrmShare;
class TFrmShareConfirm;

class TQGTFormFactory : public TSingleton {
    QGT_SINGLETON(TQGTFormFactory, TSingleton)

public:
    // The owner of the forms the factory makes: none, a window of their own.
    static QWidget *ApplicationOwner() { return nullptr; }

    // Makes T(args...) through the two-step construction of TQGTForm.
    template <class T, class... Args>
    TQGTFormPtr<T> CreateForm(Args &&...args)
    {
        return TQGTForm::Make<T>(std::forward<Args>(args)...);
    }

    // The exception handler's waiting window, hidden (diagnostics/uFrmScanDebug).
    virtual TQGTFormPtr<TFrmScanDebug> CreateScanDebug();

    // The operation log (uFrmExecuteLog).
    // -- log creators --
    virtual TQGTFormPtr<TFrmExecuteLog> CreateExecuteLog();

    // The file-list dialogs and their advanced panels (uFrmFileList*,
    // uFrmAdvanced*); `project` is not owned and may be none.
    // -- file-list creators --
    virtual TQGTFormPtr<TFrmFileList> CreateFileListComment(TQGTProject *project);
    virtual TQGTFormPtr<TFrmFileList> CreateFileListNoComment(TQGTProject *project);
    virtual TQGTFormPtr<TFrmFileList> CreateFileListCheckIn(TQGTProject *project);
    virtual TQGTFormPtr<TFrmFileList> CreateFileListAdd(TQGTProject *project);
    // The advanced panels; `owner` is the file-list dialog they will sit in,
    // which takes them with SetAdvancedPanel.
    virtual TQGTFormPtr<TFrmAdvanced> CreateAdvancedGet(QWidget *owner);
    virtual TQGTFormPtr<TFrmAdvanced> CreateAdvancedCheckOut(QWidget *owner);
    virtual TQGTFormPtr<TFrmAdvanced> CreateAdvancedUndo(QWidget *owner);

    // The synchronize dialog (uFrmSynchronize), without a project.
    // -- synchronize creators --
    virtual TQGTFormPtr<TFrmFileList> CreateSynchronize();

    // The project tree dialogs (uFrmAddProject, uFrmOpenFromVCS,
    // uFrmOtherFiles): made under the hourglass with the tree filled from "/".
    // -- tree creators --
    virtual TQGTFormPtr<TFrmOtherFiles> CreateOtherFiles(const std::shared_ptr<IVSSDatabase> &database);
    virtual TQGTFormPtr<TFrmAddProject> CreateAddProject(const std::shared_ptr<IVSSDatabase> &database);
    virtual TQGTFormPtr<TFrmOpenFromVCS> CreateOpenFromVCS(const std::shared_ptr<IVSSDatabase> &database);
    // The project explorer (uFrmExplorer) of `database`, its tree rooted at
    // `projectPath`. The process keeps at most one: the first call makes it,
    // every call hands it the database and rebuilds its tree, and answers
    // the same window. The caller shows it modelessly and never frees it;
    // the window frees itself when closed, and the next call makes a new one.
    virtual TFrmExplorer *CreateExplorer(const std::shared_ptr<IVSSDatabase> &database, const QString &projectPath);

    // The share dialog (uFrmShare), made under the hourglass with the tree
    // filled from "/", and its confirmation (uFrmShareConfirm) asking `text`
    // with "Recurse Directories" enabled exactly when `recurseAllowed`.
    // -- share creators --
    virtual TQGTFormPtr<TFrmShare> CreateShare(const std::shared_ptr<IVSSDatabase> &database);
    virtual TQGTFormPtr<TFrmShareConfirm> CreateShareConfirm(bool recurseAllowed, const QString &text);

    // The difference viewer (diffview/uFrmFileDiff) on two files, the
    // listing SS Diff wrote for them and a caption for each side.
    // -- difference viewer creators --
    virtual TQGTFormPtr<TFrmFileDiff> CreateFileDiff(const QString &leftFile, const QString &rightFile,
                                                     const QString &listingFile, const QString &leftCaption,
                                                     const QString &rightCaption);
    // Who last changed each line of a file's version (diffview/uFrmAnnotate),
    // from the lines SS Annotate gave.
    virtual TQGTFormPtr<TFrmAnnotate> CreateAnnotate(const QString &itemPath, int version,
                                                     const std::vector<TAnnotateLine> &lines);

    // The history window, its details window (for `history`, not owned) and
    // the label dialog for `item` of `database` (uFrmHistory,
    // uFrmHistoryDetails, uFrmLabel).
    // -- history creators --
    virtual TQGTFormPtr<TFrmHistory> CreateHistory();
    virtual TQGTFormPtr<TFrmHistoryDetails> CreateHistoryDetails(TFrmHistory *history);
    virtual TQGTFormPtr<TFrmLabel> CreateLabel(const std::shared_ptr<IVSSItem> &item,
                                               const std::shared_ptr<IVSSDatabase> &database);

    // The options dialog (uFrmOptions), the About window (uFrmAbout) and the
    // splash window (uFrmSplash). The splash belongs to the host's main form
    // (none: the splash closes itself when shown) and frees itself when
    // closed; the caller keeps no pointer to it.
    // -- options and about creators --
    virtual TQGTFormPtr<TFrmOptions> CreateOptions();
    virtual TQGTFormPtr<TFrmAbout> CreateAbout();
    virtual TFrmSplash *CreateSplash();

    // Runs `make` with the hourglass cursor shown; the cursor comes back
    // however `make` ends (the tree dialogs fill their trees while being made).
    template <class Make>
    static auto UnderHourglass(Make &&make) -> decltype(make())
    {
        qgt::vcl::HourglassGuard hourglass;
        return make();
    }
};
