// The explorer's commands: when each is enabled, and what it does with the
// selected project, the selected rows (or every row) and the databases.
#include "uFrmExplorer.h"

#include "core/uQGTException.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "dialogs/uFrmExecuteLog.h"
#include "dialogs/uFrmHistory.h"
#include "dialogs/uFrmLabel.h"
#include "dialogs/uQGTFormFactory.h"
#include "IdeInterfaces.h"
#include "operations/uQGTExecute.h"
#include "operations/uQGTExecuteFactory.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegVSS.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTLogin.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/Hourglass.h"
#include "vcl/Ui.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Asks a question in a message box titled with the product name. It returns true only for Yes; any
// other answer gives false.
bool askYesNo(const QString &question)
{
    return qgt::vcl::messageBox(question, QGTGlobals().ProductName, qgt::vcl::MB_YESNO | qgt::vcl::MB_ICONQUESTION)
           == qgt::vcl::mrYes;
}

// Turns a file-operation code into a new operation object from the execute factory. A code other
// than the seven listed gives null, and RunFileOperation then does nothing.
std::unique_ptr<TQGTExecute> MakeOperation(int operation)
{
    TQGTExecuteFactory &factory = QGTExecuteFactory();
    switch (operation) {
    case TFrmExplorer::foGetLatest:
        return factory.MakeGet();
    case TFrmExplorer::foCheckOut:
        return factory.MakeCheckOut();
    case TFrmExplorer::foCheckIn:
        return factory.MakeCheckIn();
    case TFrmExplorer::foUndoCheckOut:
        return factory.MakeUndoCheckOut();
    case TFrmExplorer::foDelete:
        return factory.MakeRemoveFile();
    case TFrmExplorer::foRecover:
        return factory.MakeRecover();
    case TFrmExplorer::foPurge:
        return factory.MakePurge();
    default:
        return nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// What the commands work on

QList<int> TFrmExplorer::AllRows() const
{
    // Lists the row indexes from 0 to RowCount()-1 in order. Three rows give {0, 1, 2}; no rows
    // give an empty list.
    QList<int> rows;
    for (int row = 0; row < RowCount(); ++row)
        rows << row;
    return rows;
}

// Gives the item of the selected row only when exactly one row is selected. None or several give
// null, so Label and Show Difference on files do nothing for a multiple selection.
std::shared_ptr<IVSSItem> TFrmExplorer::OneSelectedRowItem()
{
    const QList<int> rows = SelectedRows();
    return rows.size() == 1 ? RowItem(rows.first()) : nullptr;
}

// Wraps each row's item in a new item bound to the current database and adds it to a fresh list.
// Rows without an item are skipped, so the list can be shorter than the rows given.
std::unique_ptr<TQGTItems> TFrmExplorer::ItemsOfRows(const QList<int> &rows)
{
    std::unique_ptr<TQGTItems> list = QGTFactory().CreateItems();
    for (int row : rows)
        if (std::shared_ptr<IVSSItem> item = RowItem(row))
            list->TakeItem(QGTFactory().CreateItemFromItems(item, Database()));
    return list;
}

// ---------------------------------------------------------------------------
// Command states

void TFrmExplorer::UpdateCommands()
{
    // While m_commandsUpdate is false, every enabled state is left as it is.
    if (!m_commandsUpdate)
        return;
    // Project commands need the tree to have the focus and a node to be selected. File commands
    // need the file list to have the focus and at least one row to be selected. oneRow narrows
    // that to exactly one row.
    const bool projectCommands = TreeHasFocus() && SelectedNode() != nullptr;
    const QList<int> selected = SelectedRows();
    const bool fileCommands = FilesHaveFocus() && !selected.isEmpty();
    const bool oneRow = fileCommands && selected.size() == 1;
    // A target may be a menu action or a tool button, so the lambda enables whichever it is. A
    // target of neither kind is skipped.
    auto enable = [](std::initializer_list<QObject *> targets, bool on) {
        for (QObject *target : targets) {
            if (auto *action = qobject_cast<QAction *>(target))
                action->setEnabled(on);
            else if (auto *widget = qobject_cast<QWidget *>(target))
                widget->setEnabled(on);
        }
    };

    enable({mnuCreateProject, mnuWorkingFolder, btnCreateProj, btnWorkingFolder}, projectCommands);
    for (QAction *item : std::as_const(pmnuProjectItems))
        item->setEnabled(projectCommands);
    enable({mnuRecover, mnuPurge, mnuView, mnuOpenInIde, btnView}, fileCommands);
    for (QAction *item : pmnuFiles->actions())
        item->setEnabled(fileCommands);
    // Show Difference compares a single file, so it needs exactly one selected row.
    enable({mnuShowDifference, pmnuShowDifference, btnDiff}, oneRow);

    // With one row, that row's status decides. A row checked out by the user enables Check In and
    // Undo Check Out, but not Check Out. A deleted row enables Recover and disables Delete.
    if (oneRow) {
        const int status = RowStatus(selected.first());
        enable({mnuGetLatest, btnGet}, true);
        enable({mnuCheckOut, pmnuCheckOut, btnCheckOut}, status != rsCheckedOutMe);
        enable({mnuCheckIn, pmnuCheckIn, btnCheckIn, mnuUndoCheckOut, pmnuUndoCheckOut, btnUndo},
               status == rsCheckedOutMe);
        enable({mnuRecover, pmnuRecover}, status == rsDeleted);
        enable({mnuDelete, pmnuDelete, btnDelete}, status != rsDeleted);
    } else {
        // With no rows or several rows, no status is checked and the operations stay enabled. With
        // no selection, RunFileOperation works on every row.
        enable({mnuGetLatest, mnuCheckOut, mnuCheckIn, mnuUndoCheckOut, btnGet, btnCheckOut, btnCheckIn, btnUndo},
               true);
        enable({mnuRecover, pmnuRecover}, fileCommands);
        // Delete also stays enabled when the tree has the focus, because DeleteClick then deletes
        // the selected project.
        enable({mnuDelete, btnDelete}, true);
    }
    // Label has two possible targets, matching LabelClick: a single row, or the selected project.
    enable({mnuLabel, pmnuLabel, btnLabel}, selected.size() == 1 || projectCommands);
}

// ---------------------------------------------------------------------------
// File operations

void TFrmExplorer::RunFileOperation(int operation)
{
    // The hourglass lasts until the method returns, on every path out.
    qgt::vcl::HourglassGuard hourglass;
    // Delete and Purge ask first. Any answer but Yes ends here with nothing changed.
    if (operation == foDelete && !askYesNo(QStringLiteral("Are you sure you want to delete the selected files?")))
        return;
    if (operation == foPurge
        && !askYesNo(QStringLiteral("This will permanently delete the file. Are you sure you want to continue?")))
        return;
    std::unique_ptr<TQGTExecute> run = MakeOperation(operation);
    if (!run)
        return;
    // The selected rows, or every row when none is selected.
    const QList<int> selected = SelectedRows();
    // With rows 2 and 5 selected, only those two run; with no selection, every row runs.
    QList<int> rows = selected.isEmpty() ? AllRows() : selected;
    // CheckInFirst is an optional hook that may narrow the rows before a check-in. If it leaves
    // none, the list is refilled and nothing is checked in.
    if (operation == foCheckIn && CheckInFirst) {
        rows = CheckInFirst(rows);
        if (rows.isEmpty()) {
            FillFileList();
            return;
        }
    }
    std::unique_ptr<TQGTItems> list = ItemsOfRows(rows);
    // The operation writes to this log form. The form lives until the method ends, after the
    // operation has been released.
    TQGTFormPtr<TFrmExecuteLog> log = TQGTFormFactory::_Instance().CreateExecuteLog();
    run->Log = log.get();
    run->AssignFiles(list.get());
    run->Execute(QString());
    // The operation and the item list are released before the file list is refilled from the
    // database.
    run.reset();
    list.reset();
    FillFileList();
}

// Delete acts on the files when the file list has the focus and rows are selected. Otherwise it
// acts on the selected project.
void TFrmExplorer::DeleteClick()
{
    if (FilesHaveFocus() && !SelectedRows().isEmpty())
        RunFileOperation(foDelete);
    else
        DeleteProject();
}

// ---------------------------------------------------------------------------
// Projects

void TFrmExplorer::DeleteProject()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node || !Database())
        return;
    if (!askYesNo(QStringLiteral("Are you sure you want to delete the selected project?")))
        return;
    // The project is looked up by the node's path and marked deleted. Then its parent is refreshed
    // so the node goes away; a top-level node has no parent, so nothing is refreshed.
    Database()->LookUpItem(NodePath(node))->MarkDeleted(true);
    if (QTreeWidgetItem *parent = node->parent())
        RefreshNode(parent);
}

void TFrmExplorer::ShowAllProjects() { ShowTree(QStringLiteral("/")); }

void TFrmExplorer::ExploreProject()
{
    // The path offered is the first top-level node's project path, or the root when the tree is
    // empty. Cancelling, or an answer that is blank after trimming, leaves the tree as it is.
    QTreeWidgetItem *root = tvProjects->topLevelItemCount() > 0 ? tvProjects->topLevelItem(0) : nullptr;
    QString path = root ? ItemPathOf(NodePath(root)) : QStringLiteral("$/");
    if (!qgt::vcl::inputQuery(QStringLiteral("Explore Project"),
                              QStringLiteral("Enter the name of the project to explore:"), path))
        return;
    path = path.trimmed();
    if (!path.isEmpty())
        ShowTree(path);
}

void TFrmExplorer::CreateProject()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node || !Database())
        return;
    QString name;
    if (!qgt::vcl::inputQuery(QStringLiteral("Create Project"), QStringLiteral("Enter project name:"), name))
        return;
    // The new project is made under the selected node's project, and the node is refreshed so the
    // child appears.
    Database()->LookUpItem(NodePath(node))->CreateSubproject(name, QString());
    RefreshNode(node);
}

void TFrmExplorer::SetWorkingFolder()
{
    std::shared_ptr<IVSSItem> project = SelectedProjectItem();
    if (!project)
        return;
    // The chooser opens at the project's current working folder. An empty result means nothing was
    // chosen.
    const QString folder = qgt::vcl::selectFolder(QStringLiteral("Set Working Folder"), project->WorkingFilePath());
    if (folder.isEmpty())
        return;
    // The chooser may name a folder that is not there yet; it is made.
    if (!QDir().mkpath(folder))
        throw EQGTException(QStringLiteral("Cannot create the folder ") + folder);
    // The folder is stored only once it exists. If it cannot be made, the exception is thrown
    // before anything is changed.
    project->SetWorkingFilePath(folder);
    UpdateTitle();
}

void TFrmExplorer::LabelClick()
{
    // The target follows the focus: the selected project when the tree has the focus, otherwise
    // the single selected row. No target means no dialog.
    std::shared_ptr<IVSSItem> target = TreeHasFocus() ? SelectedProjectItem() : OneSelectedRowItem();
    if (!target)
        return;
    TQGTFormPtr<TFrmLabel> dialog = TQGTFormFactory::_Instance().CreateLabel(target, Database());
    dialog->ShowModal();
}

// ---------------------------------------------------------------------------
// Looking at files

void TFrmExplorer::ShowHistoryClick()
{
    std::shared_ptr<IVSSItem> projectItem = SelectedProjectItem();
    if (!projectItem)
        return;
    qgt::vcl::HourglassGuard hourglass;
    std::unique_ptr<TQGTProject> project = QGTFactory().CreateProjectFromItems(projectItem, Database());
    // The history covers every row of the list, not only the selected ones. With no rows, a
    // message is shown instead.
    std::unique_ptr<TQGTItems> files = ItemsOfRows(AllRows());
    if (files->ItemCount() == 0) {
        qgt::vcl::messageBox(QStringLiteral("Nothing was found for this command!"), QGTGlobals().ProductName,
                             qgt::vcl::MB_ICONEXCLAMATION);
        return;
    }
    // The first selected row's file is the one shown first.
    std::unique_ptr<TQGTItems> current = ItemsOfRows(SelectedRows().mid(0, 1));
    TQGTFormPtr<TFrmHistory> history = TQGTFormFactory::_Instance().CreateHistory();
    history->setWindowTitle(QStringLiteral("Show History"));
    history->SetFiles(files.get(), project.get());
    history->SelectFile(current.get());
    history->ShowModal();
}

void TFrmExplorer::ShowDifferenceClick()
{
    // Only a single selected row is compared with its version in the database.
    if (std::shared_ptr<IVSSItem> item = OneSelectedRowItem())
        QGTFactory().CreateItemFromItems(item, Database())->CompareWithSourceSafe();
}

void TFrmExplorer::ViewClick()
{
    // Each selected row's file is shown in turn. A double-click on the list also lands here.
    for (int row : SelectedRows())
        if (std::shared_ptr<IVSSItem> item = RowItem(row))
            QGTFactory().CreateItemFromItems(item, Database())->ViewSourceSafeVersion();
}

void TFrmExplorer::OpenInIdeClick()
{
    // Services is null when the explorer runs outside an IDE.
    TIToolServices *services = QGTGlobals().Services;
    if (!services) {
        // SourceSafe's Explorer runs without an IDE; hiding its only window
        // would leave the program running with nothing on the screen.
        qgt::vcl::messageBox(
            QStringLiteral("There is no IDE to open the files in: this explorer was not started from an IDE."),
            QGTGlobals().ProductName, qgt::vcl::MB_ICONEXCLAMATION);
        return;
    }
    std::unique_ptr<TQGTItems> list = ItemsOfRows(SelectedRows());
    if (list->ItemCount() == 0)
        return;
    {
        // The block releases the log form and the get operation before any editor opens. The get
        // runs first so that the local copies exist.
        TQGTFormPtr<TFrmExecuteLog> log = TQGTFormFactory::_Instance().CreateExecuteLog();
        std::unique_ptr<TQGTExecute> get = QGTExecuteFactory().MakeGet();
        get->Log = log.get();
        get->AssignFiles(list.get());
        get->GetFlags().ReplaceFiles = VSSFLAG_REPSKIP; // a writable local copy is the user's work
        get->Execute(QString(), &get->GetFlags());
    }
    // Only names that are files on disk after the get are opened. For example, a file the get
    // could not write is skipped.
    for (int index = 0; index < list->ItemCount(); ++index) {
        const QString file = list->ItemAt(index)->GetLocalName();
        if (QFileInfo(file).isFile())
            services->OpenFileInEditor(file);
    }
    // The explorer hides once the files are handed to the IDE.
    hide();
}

void TFrmExplorer::RefreshClick()
{
    // Refresh follows the focus: the selected tree node, or the file list.
    if (TreeHasFocus())
        RefreshNode(SelectedNode());
    else
        FillFileList();
}

// ---------------------------------------------------------------------------
// Databases

void TFrmExplorer::DatabaseClick()
{
    // The database from before the dialog is kept so that DatabaseChanged is sent only when the
    // choice changed. The File menu's database items are rebuilt either way.
    const std::shared_ptr<IVSSDatabase> before = Database();
    btnDataBaseClick();
    RebuildDatabaseItems();
    if (Database() != before)
        Q_EMIT DatabaseChanged();
}

void TFrmExplorer::OpenDatabase(const QString &name)
{
    // The name gives an ini path from the settings, and a login opens it. A null result from the
    // login leaves the current database in place.
    const QString iniPath = QGTRegFactory().CreateSourceSafeSettings()->DatabaseIniPath(name);
    std::unique_ptr<TQGTLogin> login = QGTFactory().CreateLogin();
    std::shared_ptr<IVSSDatabase> database = login->Login(iniPath);
    if (!database)
        return;
    // On success the tree starts again at the root, and DatabaseChanged is sent every time, even
    // for the same database.
    SetDatabase(database);
    ShowTree(QStringLiteral("/"));
    Q_EMIT DatabaseChanged();
}
