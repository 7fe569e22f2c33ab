// TFrmExplorer: the project explorer, a modeless window in which the user
// browses a whole SourceSafe database: the project tree on the left, the
// files of the selected project with their check-out state on the right
// (deleted files included), a menu bar, pop-up menus and a tool bar. From it
// the user runs the file operations on the selected rows (or on every row
// when none is selected), creates, deletes and labels projects, sets working
// folders, looks at history and differences, views files and opens them in
// the IDE.
//
// A row keeps no SourceSafe item: every command finds the item again from
// the selected project's path and the row's name (a deleted one when the row
// says "Deleted"), so a row never acts on a stale object.
//
// Lifecycle: the process keeps at most one explorer (CreateExplorer of the
// form factory); the window is shown modelessly, frees itself when closed and
// clears the process-wide reference, so the next CreateExplorer makes a new
// one. Errors: reading a project shows its message; file operations report
// per file in the operation log; SourceSafe's errors from creating or
// deleting projects reach the caller (the application's error display).
//
// The form's code is in three files: uFrmExplorer.cpp (its life, placement,
// the selected project and its files), uFrmExplorerDesign.cpp (controls,
// menus, tool bar and pop-up menus) and uFrmExplorerCommands.cpp (what the
// commands do and when they are enabled). A new command takes an item in the
// design, a rule in UpdateCommands and a handler among the commands.
#pragma once

#include "dialogs/uFrmExplorerFileList.h"
#include "dialogs/uFrmTree.h"

#include <QList>
#include <functional>

class QAction;
class QActionGroup;
class QFontMetrics;
class QMenu;
class QMenuBar;
class QSplitter;
class QToolButton;
class TQGTItems;
class TStatusBar;

class TFrmExplorer : public TFrmTree {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmExplorer")
public:
    // The file operations; menu items, pop-up items and buttons carry them
    // as their tag.
    enum FileOperation : int {
        foGetLatest = 0,
        foCheckOut = 1,
        foCheckIn = 2,
        foUndoCheckOut = 3,
        foDelete = 4,
        foRecover = 5,
        foPurge = 6,
    };
    // The rows' status (rsCheckedIn ...) and columns (colName ...).
    using enum TExplorerFileList::Status;
    using enum TExplorerFileList::Column;

    TFrmExplorer(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database);
    ~TFrmExplorer() override;

    // The explorer alive now, if any (the process keeps at most one).
    static TFrmExplorer *Current();
    // Frees the explorer at once, open or closed and not yet deleted: its
    // code goes when the add-in library is unloaded.
    static void CloseExplorer();

    // "Checked In", "Checked Out to", "Checked Out" or "Deleted".
    static QString StatusText(int status) { return TExplorerFileList::StatusText(status); }
    // The status column's width before any stored one: the design's, or the
    // longest status text in `metrics` if that is wider.
    static int StatusColumnStartWidth(const QFontMetrics &metrics)
    {
        return TExplorerFileList::StatusColumnStartWidth(metrics);
    }

    // Title bar: the selected project's path and its working folder.
    void UpdateTitle();
    // Reads the selected project's files, deleted ones included.
    void FillFileList();
    // Sorts the rows by `column` (text, case-insensitive, ascending) and
    // ticks that entry of View > Sort.
    void SortBy(int column);
    // Enables the commands for the focus and the selection.
    void UpdateCommands();

    // Check In gives its rows here first when set, and checks in only the
    // rows this gives back. SSEXP sets it to merge a check-out that is
    // older than the latest version in its merge window; inside the IDE it
    // stays unset and such a check-in is refused.
    std::function<QList<int>(const QList<int> &rows)> CheckInFirst;

    // The commands of the menus, pop-up menus and buttons.
    void RunFileOperation(int operation);
    void DeleteClick();
    void DeleteProject();
    void ShowAllProjects();
    void ExploreProject();
    void CreateProject();
    void SetWorkingFolder();
    void LabelClick();
    void ShowHistoryClick();
    void ShowDifferenceClick();
    void ViewClick();
    void OpenInIdeClick();
    void RefreshClick();
    void DatabaseClick();
    // Opens the registered database `name` through the login; on success it
    // becomes the explorer's database and the tree shows its root.
    void OpenDatabase(const QString &name);
    // The File menu's items of the registered databases, made anew.
    void RebuildDatabaseItems();

    // Rows: status, SourceSafe item (none when it cannot be found), the
    // selected rows in list order.
    int RowCount() const { return lvFileList->RowCount(); }
    QString RowText(int row, int column) const { return lvFileList->RowText(row, column); }
    int RowStatus(int row) const { return lvFileList->RowStatus(row); }
    std::shared_ptr<IVSSItem> RowItem(int row);
    QList<int> SelectedRows() const { return lvFileList->SelectedRows(); }
    // The tree, resp. the file list, is the list the user works in.
    bool TreeHasFocus() const;
    bool FilesHaveFocus() const;

    void Resized(int widthChange, int heightChange) override;
    void LoadWindowSettings() override;
    void SaveWindowSettings() override;
    bool DoShowHint(QString &hintText, bool &canShow, qgt::vcl::HintInfo &info) override;

    // Components of the design.
    QMenuBar *mnuMain;
    QMenu *mnuFile;
    QAction *mnuShowAllProjects;
    QAction *mnuExploreProject;
    QAction *mnuDatabase;
    QAction *mnuCreateProject;
    QAction *mnuWorkingFolder;
    QAction *mnuLabel;
    QAction *mnuDatabaseSeparator; // the items of the databases follow it
    QAction *mnuCloseSeparator;    // and end before this one
    QAction *mnuClose;
    QMenu *mnuSourceSafe;
    QAction *mnuGetLatest;
    QAction *mnuCheckOut;
    QAction *mnuCheckIn;
    QAction *mnuUndoCheckOut;
    QAction *mnuDelete;
    QAction *mnuRecover;
    QAction *mnuPurge;
    QMenu *mnuTools;
    QAction *mnuShowHistory;
    QAction *mnuShowDifference;
    QAction *mnuOpenInIde;
    QAction *mnuView;
    QMenu *mnuViewMenu;
    QMenu *mnuSort;
    QActionGroup *SortGroup;
    QList<QAction *> mnuSortItems; // one per column
    QAction *mnuRefresh;
    QMenu *mnuHelp;
    QAction *mnuAbout;
    QList<QAction *> mnuDatabaseItems; // "&1 Name", ...

    QMenu *pmnuProjects;
    QList<QAction *> pmnuProjectItems; // every item of the project pop-up
    QMenu *pmnuFiles;
    QAction *pmnuGetLatest;
    QAction *pmnuCheckOut;
    QAction *pmnuCheckIn;
    QAction *pmnuUndoCheckOut;
    QAction *pmnuOpenInIde;
    QAction *pmnuView;
    QAction *pmnuShowDifference;
    QAction *pmnuLabel;
    QAction *pmnuDelete;
    QAction *pmnuRecover;
    QAction *pmnuPurge;

    QToolButton *btnCreateProj;
    QToolButton *btnWorkingFolder;
    QToolButton *btnLabel;
    QToolButton *btnGet;
    QToolButton *btnCheckOut;
    QToolButton *btnCheckIn;
    QToolButton *btnUndo;
    QToolButton *btnDelete;
    QToolButton *btnHistory;
    QToolButton *btnDiff;
    QToolButton *btnView;

    QSplitter *SplitterH;
    TStatusBar *sbarTitle;
    TExplorerFileList *lvFileList;

Q_SIGNALS:
    // Another database became the explorer's (File menu).
    void DatabaseChanged();

protected:
    void TreeSelectionChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;

private:
    // The title's panels: the project's path and its working folder.
    static constexpr int kTitlePathWidth = 200;
    static constexpr int kTitleFolderWidth = 300;

    // The design (uFrmExplorerDesign.cpp).
    void buildControls();
    void buildMenus();
    void buildToolBar();
    void buildPopupMenus();
    QAction *fileOperationItem(QMenu *menu, const QString &caption, int operation);
    QToolButton *toolButton(const char *name, const QString &hint, QAction *action);

    void projectSelected();
    void applyProjectsWidth(int width);
    std::shared_ptr<IVSSItem> SelectedProjectItem();
    // The SourceSafe form of a node path: "$" before it, no "/" after it
    // (except for the root "$/").
    static QString ItemPathOf(const QString &nodePath);

    // What the commands work on (uFrmExplorerCommands.cpp): every row, the
    // item of the one selected row (none unless exactly one is selected),
    // and the list of the items of `rows` that are still there.
    QList<int> AllRows() const;
    std::shared_ptr<IVSSItem> OneSelectedRowItem();
    std::unique_ptr<TQGTItems> ItemsOfRows(const QList<int> &rows);

    bool m_commandsUpdate = true;         // cleared while the file list is refilled
    QMetaObject::Connection m_focusWatch; // the application's focus changes
};
