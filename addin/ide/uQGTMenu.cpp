/*
 * Builds the add-in's menu under the IDE's existing top item, found by caption among the
 * application's children, and inserts two more items into the IDE's File and View menus. Build
 * runs FindTopItem, BuildItems, AddIdeMenuItems and ApplyShortcuts in that order, then starts
 * watching for the settings-changed notice so that shortcuts are applied again. Refresh sets the
 * top-level enabled states from the current project. Each sub-menu's aboutToShow handler sets its
 * captions and states just before the sub-menu appears. Clicks go through RunFileCommand, which
 * gives the shared files-command object its project, item and selection mode before calling the
 * chosen member.
 */
#include "uQGTMenu.h"

#include "core/uQGTGlobals.h"
#include "IdeInterfaces.h"
#include "ide/uQGTCommandsFactory.h"
#include "operations/uQGTCommands.h"
#include "operations/uQGTFileListBuilderFactory.h"
#include "operations/uQGTFilesCommands.h"
#include "operations/uQGTProjectCommands.h"
#include "operations/uQGTSettingsChanged.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "sourcesafe/uQGTAssert.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/Application.h"
#include "vcl/MenuItems.h"
#include "vcl/VirtualKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>

namespace {

// The IDE's items for the add-in: enabled and visible.
constexpr int IdeItemFlags = mfEnabled | mfVisible;

// The shared caption of each sub-menu's first item. The opening rules put it back whenever no
// SourceSafe file is current.
const QString CurrentFileCaption = QStringLiteral("&Current File");

// A project's file name without folder and extension ("Demo" for
// ".../Demo.bpr").
QString ProjectTitle(TQGTProject *project) { return QFileInfo(project->Name).completeBaseName(); }

} // namespace

namespace {

// Calls back when the settings-changed notice passes the application.
class TSettingsChangedWatch : public QObject {
public:
    // The filter goes on the application object only if one exists already; when there is none,
    // the callback can never fire.
    explicit TSettingsChangedWatch(std::function<void()> onChange) : m_onChange(std::move(onChange))
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->installEventFilter(this);
    }

protected:
    // Always returns false, so the notice and every other event still reach their normal handlers.
    // Only the custom event type, when it is sent to the application itself, triggers the
    // callback.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == kSettingsChangedEvent && watched == QCoreApplication::instance())
            m_onChange();
        return false;
    }

private:
    std::function<void()> m_onChange;
};

} // namespace

// ---------------------------------------------------------------------------
// TQGTMenu

TQGTMenu::TQGTMenu(TQGTActiveProjects *projects, TQGTActiveFiles *files)
    : FilesCommands(QGTCommandsFactory().CreateFilesCommands()),
      ProjectCommands(QGTCommandsFactory().CreateProjectCommands()), ActiveProjects(projects), ActiveFiles(files),
      BuilderFactory(&QGTFileListBuilderFactory())
{
}

// Defaulted here rather than in the header, because the unique_ptr members need the full command
// types, which the header only forward-declares.
TQGTMenu::~TQGTMenu() = default;

// ---------------------------------------------------------------------------
// TQGTMenuD3: building

TQGTMenuD3::~TQGTMenuD3()
{
    // The watch is dropped first, so that no settings notice can call ApplyShortcuts while the
    // items are being torn down.
    m_settingsWatch.reset();
    // The items' handlers point into this object (and into this library,
    // which the IDE may unload next): take them out of the IDE's menus.
    for (TIMenuItemIntf *item : {m_openFromItem, m_toolBarItem}) {
        // A null entry means AddIdeMenuItems found no matching IDE menu. DestroyMenuItem takes the
        // item out of the IDE's menu, and Free then releases the held interface.
        if (item) {
            item->DestroyMenuItem();
            item->Free();
        }
    }
    // Deletes only the sub-items that carry the QGT name prefix, which also covers the separators
    // named QGTMenuSSSep plus their index. The top item belongs to the IDE and is left in place.
    if (TopItem)
        for (QAction *item : qgt::vcl::subItems(TopItem))
            if (item->objectName().startsWith(u"QGT"))
                delete item;
}

// Returns false with nothing built when the IDE's item is missing. The watch is created only after
// the items exist.
bool TQGTMenuD3::Build()
{
    if (!FindTopItem())
        return false;
    BuildItems();
    AddIdeMenuItems();
    ApplyShortcuts();
    // Options changed elsewhere (the difference viewer's own options) reach
    // the shortcuts through the settings-changed notice.
    m_settingsWatch = std::make_unique<TSettingsChangedWatch>([this] { ApplyShortcuts(); });
    return true;
}

bool TQGTMenuD3::FindTopItem()
{
    // Takes the first QAction child whose text matches the configured menu name exactly. Renaming
    // it to QGTMenuSS gives the separators their QGTMenuSSSep prefix and lets the tests find the
    // item.
    const QString caption = QGTGlobals().MenuName;
    for (QObject *child : qgt::vcl::Application::instance().children()) {
        auto *item = qobject_cast<QAction *>(child);
        if (item && item->text() == caption) {
            TopItem = item;
            TopItem->setObjectName(QStringLiteral("QGTMenuSS"));
            TopItem->setEnabled(true);
            TopItem->setVisible(true);
            return true;
        }
    }
    return false;
}

QAction *TQGTMenuD3::AddItem(QAction *parent, int &position, std::function<void()> onClick, const QString &name,
                             const QString &caption)
{
    // An inserted item belongs to the menu it sits in, as a VCL item belongs
    // to its parent item.
    auto *item = new QAction(caption, qgt::vcl::subMenu(parent, true));
    // A separator's name uses the position before it is bumped. For example, the separator
    // inserted at top position 4 is named QGTMenuSSSep4.
    const bool separator = caption == u"-";
    item->setSeparator(separator);
    item->setObjectName(separator ? parent->objectName() + QStringLiteral("Sep") + QString::number(position) : name);
    item->setEnabled(true);
    item->setCheckable(false);
    // Sub-menu heads, separators, Help and the hidden Project Difference item pass no handler and
    // get no connection. The connection uses the item as its context, so it ends when the item is
    // deleted.
    if (onClick)
        QObject::connect(item, &QAction::triggered, item, [onClick = std::move(onClick)] { onClick(); });
    qgt::vcl::insertItem(parent, position, item);
    // Because the counter moves on after each insertion, the caller's value is always the next
    // free index in parent.
    ++position;
    return item;
}

QAction *TQGTMenuD3::makeSubMenuItem(QAction *parent, int &position, void (TQGTMenuD3::*opening)(), const QString &name,
                                     const QString &caption)
{
    // The sub-menu head itself has no click handler. Its opening rule runs on aboutToShow instead,
    // so captions and states are recomputed every time the sub-menu is shown.
    QAction *item = AddItem(parent, position, nullptr, name, caption);
    QObject::connect(qgt::vcl::subMenu(item, true), &QMenu::aboutToShow, item, [this, opening] { (this->*opening)(); });
    return item;
}

void TQGTMenuD3::BuildItems()
{
    QGTAssert(TopItem != nullptr, QStringLiteral("The SourceSafe menu item must be found first"), "uQGTMenu");
    using C = TQGTFilesCommands;
    // top is the insertion index into TopItem, and sub is the index into whichever sub-menu is
    // being filled. sub is reset to 0 before each new sub-menu.
    int top = 0;
    int sub = 0;
    // current(...) builds a handler that passes the current file and keeps the command's selection
    // mode. files(...) passes no file and asks for the dialog's default preselection instead.
    auto current = [this](void (C::*command)(bool)) {
        return [this, command] { RunFileCommand(command, true, false); };
    };
    auto files = [this](void (C::*command)(bool)) { return [this, command] { RunFileCommand(command, false, true); }; };

    QGTMnuGetLatest =
        makeSubMenuItem(TopItem, top, &TQGTMenuD3::OpenGetLatest, u"QGTMnuGetLatest"_qs, u"&Get Latest Version"_qs);
    sub = 0;
    QGTMnuGetCurrent =
        AddItem(QGTMnuGetLatest, sub, current(&C::GetCurrentFile), u"QGTMnuGetCurrent"_qs, CurrentFileCaption);
    QGTMnuGetDiff =
        AddItem(QGTMnuGetLatest, sub, current(&C::GetDifferentFiles), u"QGTMnuGetDiff"_qs, u"&Different Files"_qs);
    QGTMnuGetFiles = AddItem(QGTMnuGetLatest, sub, files(&C::GetAllFiles), u"QGTMnuGetFiles"_qs, u"&Files..."_qs);

    QGTMnuCheckOut = makeSubMenuItem(TopItem, top, &TQGTMenuD3::OpenCheckOut, u"QGTMnuCheckOut"_qs, u"Check &Out"_qs);
    sub = 0;
    QGTMenuCheckOutCurrent = AddItem(QGTMnuCheckOut, sub, current(&C::CheckOutCurrentFile),
                                     u"QGTMenuCheckOutCurrent"_qs, CurrentFileCaption);
    QGTMenuCheckOutFiles =
        AddItem(QGTMnuCheckOut, sub, files(&C::CheckOutAllFiles), u"QGTMenuCheckOutFiles"_qs, u"&Files..."_qs);

    QGTMnuCheckIn = makeSubMenuItem(TopItem, top, &TQGTMenuD3::OpenCheckIn, u"QGTMnuCheckIn"_qs, u"Check &In"_qs);
    sub = 0;
    QGTMenuCheckInCurrent =
        AddItem(QGTMnuCheckIn, sub, current(&C::CheckInCurrentFile), u"QGTMenuCheckInCurrent"_qs, CurrentFileCaption);
    QGTMenuCheckInFiles =
        AddItem(QGTMnuCheckIn, sub, files(&C::CheckInAllFiles), u"QGTMenuCheckInFiles"_qs, u"&Files..."_qs);

    QGTMnuUndoCheckOut =
        makeSubMenuItem(TopItem, top, &TQGTMenuD3::OpenUndoCheckOut, u"QGTMnuUndoCheckOut"_qs, u"&Undo Check Out"_qs);
    sub = 0;
    QGTMenuUndoCheckCurrent = AddItem(QGTMnuUndoCheckOut, sub, current(&C::UndoCurrentFile),
                                      u"QGTMenuUndoCheckCurrent"_qs, CurrentFileCaption);
    QGTMenuUndoCheckFiles =
        AddItem(QGTMnuUndoCheckOut, sub, files(&C::UndoAllFiles), u"QGTMenuUndoCheckFiles"_qs, u"&Files..."_qs);

    // The separators land at top positions 4, 6, 9 and 15, which gives the names QGTMenuSSSep4,
    // Sep6, Sep9 and Sep15.
    AddItem(TopItem, top, nullptr, QString(), u"-"_qs);
    // Synchronize works on the current file's context and preselects nothing.
    QGTMnuSynchronize = AddItem(
        TopItem, top, [this] { RunFileCommand(&TQGTFilesCommands::SynchronizeFiles, true, true); },
        u"QGTMnuSynchronize"_qs, u"Synchroni&ze Project..."_qs);
    AddItem(TopItem, top, nullptr, QString(), u"-"_qs);

    QGTMnuAddToControl = makeSubMenuItem(TopItem, top, &TQGTMenuD3::OpenAddToSourceSafe, u"QGTMnuAddToControl"_qs,
                                         u"&Add To SourceSafe"_qs);
    sub = 0;
    QGTMenuAddCurrent = AddItem(
        QGTMnuAddToControl, sub, [this] { AddCurrentFileClick(); }, u"QGTMenuAddCurrent"_qs, CurrentFileCaption);
    QGTMenuAddFiles = AddItem(QGTMnuAddToControl, sub, files(&C::AddAllFiles), u"QGTMenuAddFiles"_qs, u"&Files..."_qs);
    // By default the add-current item adds the current file. The item's click always goes through
    // AddCurrentFileClick, so OpenAddToSourceSafe can swap this handler for adding the project
    // without reconnecting anything.
    AddCurrentHandler = current(&C::AddCurrentFile);

    QGTMnuRemove =
        makeSubMenuItem(TopItem, top, &TQGTMenuD3::OpenRemove, u"QGTMnuRemove"_qs, u"&Remove From SourceSafe"_qs);
    sub = 0;
    QGTMnuRemoveCurrent =
        AddItem(QGTMnuRemove, sub, current(&C::RemoveCurrentFile), u"QGTMnuRemoveCurrent"_qs, CurrentFileCaption);
    QGTMnuRemoveFiles = AddItem(QGTMnuRemove, sub, files(&C::RemoveAllFiles), u"QGTMnuRemoveFiles"_qs, u"&Files..."_qs);

    AddItem(TopItem, top, nullptr, QString(), u"-"_qs);
    QGTMnuShowHistory =
        AddItem(TopItem, top, current(&C::ShowHistory), u"QGTMnuShowHistory"_qs, u"Show Histor&y..."_qs);
    QGTMnuShowDiff = AddItem(
        TopItem, top, [this] { ShowDifferencesClick(); }, u"QGTMnuShowDiff"_qs, u"Show Di&fferences..."_qs);
    QGTMnuProjectExplorer = AddItem(
        TopItem, top, [this] { ProjectCommands->ShowExplorer(CurrentProject()); }, u"QGTMnuProjectExplorer"_qs,
        u"Project E&xplorer..."_qs);
    // Has no handler and is hidden straight away. Refresh still switches its enabled state along
    // with the bound items.
    QGTMnuProjectDiff = AddItem(TopItem, top, nullptr, u"QGTMnuProjectDiff"_qs, u"Pro&ject Difference..."_qs);
    QGTMnuProjectDiff->setVisible(false);
    QGTMnuShare = AddItem(
        TopItem, top, [this] { ProjectCommands->ShareFiles(CurrentProject()); }, u"QGTMnuShare"_qs,
        u"S&hare From SourceSafe..."_qs);
    AddItem(TopItem, top, nullptr, QString(), u"-"_qs);
    // Each general command uses a fresh command object from the factory, which is freed at the end
    // of the statement that calls it.
    QGTMnuExecSourceSafe = AddItem(
        TopItem, top, [] { QGTCommandsFactory().CreateCommands()->RunSourceSafeExplorer(); },
        u"QGTMnuExecSourceSafe"_qs, u"Execute &SourceSafe"_qs);
    QGTMnuOptions = AddItem(
        TopItem, top,
        [this] {
            QGTCommandsFactory().CreateCommands()->ShowOptions();
            // Shortcuts are applied again right after the options dialog closes, since they may
            // have been changed there.
            ApplyShortcuts();
        },
        u"QGTMnuOptions"_qs, u"Op&tions..."_qs);
    // Help is a plain item with no opening rule. Its sub-items are added through sub.
    QGTMnuHelp = AddItem(TopItem, top, nullptr, u"QGTMnuHelp"_qs, u"Hel&p"_qs);
    sub = 0;
    QGTMnuHelpContents = AddItem(
        QGTMnuHelp, sub, [] { QGTCommandsFactory().CreateCommands()->ShowHelp(); }, u"QGTMnuHelpContents"_qs,
        u"&Contents..."_qs);
    QGTMnuHelpAbout = AddItem(
        QGTMnuHelp, sub, [] { QGTCommandsFactory().CreateCommands()->ShowAbout(); }, u"QGTMnuHelpAbout"_qs,
        u"A&bout..."_qs);
    QGTMnuHelpCheckUpdate = AddItem(
        QGTMnuHelp, sub, [] { QGTCommandsFactory().CreateCommands()->CheckForUpdates(false); },
        u"QGTMnuHelpCheckUpdate"_qs, u"Check &Updates..."_qs);
}

void TQGTMenuD3::AddIdeMenuItems()
{
    // Returns quietly when the IDE services or the main menu are unavailable. Both held items then
    // stay null, and the destructor skips them.
    TIToolServices *services = QGTGlobals().Services;
    if (!services)
        return;
    TInterfacePtr<TIMainMenuIntf> mainMenu(services->IdeMainMenu());
    if (!mainMenu)
        return;
    // Open From SourceSafe goes into the closed-files item's parent, at that item's index + 1,
    // directly below it.
    if (TInterfacePtr<TIMenuItemIntf> closedFiles{mainMenu->FindMenuItem(u"FileClosedFilesItem"_qs)}) {
        TInterfacePtr<TIMenuItemIntf> parent(closedFiles->ParentItem());
        if (parent)
            m_openFromItem = parent->InsertItem(closedFiles->ItemIndex() + 1, u"Open From SourceSafe..."_qs,
                                                u"QGTMnuOpenFromSS"_qs, QString(), 0, 0, 0, IdeItemFlags,
                                                [this](TIMenuItemIntf *) { OpenFromSourceSafeClick(); });
    }
    // Index 12 makes the tool-bar item the 13th entry of the View menu.
    if (TInterfacePtr<TIMenuItemIntf> views{mainMenu->FindMenuItem(u"ViewsMenu"_qs)}) {
        // The SourceSafe tool bar has no window yet: the item does nothing.
        m_toolBarItem = views->InsertItem(12, u"SourceSafe Tool Bar..."_qs, u"QGTMnuViewSSToolBar"_qs, QString(), 0, 0,
                                          0, IdeItemFlags, nullptr);
    }
}

void TQGTMenuD3::ApplyShortcuts()
{
    // A new options object is made on each call, so values written since the last call, such as
    // those saved by the options dialog, are read again.
    std::unique_ptr<TRegOptions> options = QGTRegFactory().CreateOptionsSettings();
    // Shortcut slot 0 goes to Get Latest Files, 1 to Check In Files, 2 to Check Out Files and 3 to
    // Undo Files. The null check covers calls made before BuildItems has run.
    QAction *const targets[] = {QGTMnuGetFiles, QGTMenuCheckInFiles, QGTMenuCheckOutFiles, QGTMenuUndoCheckFiles};
    for (int digit = 0; digit < 4; ++digit)
        if (targets[digit])
            targets[digit]->setShortcut(qgt::vcl::keySequenceFromShortCut(options->ReadShortCut(digit)));
}

// ---------------------------------------------------------------------------
// TQGTMenuD3: states

TQGTProject *TQGTMenuD3::CurrentProject() { return ActiveProjects ? ActiveProjects->ActiveProject() : nullptr; }

// Null when there is no active-files list or no current file.
TQGTItem *TQGTMenuD3::CurrentItem() { return ActiveFiles ? ActiveFiles->CurrentItem() : nullptr; }

bool TQGTMenuD3::ProjectIsBound()
{
    TQGTProject *project = CurrentProject();
    return project && project->IsBound();
}

// Returns the current file only when it is in SourceSafe, otherwise null, so callers need just one
// null check for both cases.
TQGTItem *TQGTMenuD3::CurrentItemInSourceSafe()
{
    TQGTItem *item = CurrentItem();
    return item && item->IsInSourceSafe() ? item : nullptr;
}

void TQGTMenuD3::Refresh()
{
    // Before FindTopItem has succeeded the item pointers are still null, so Refresh does nothing.
    if (!TopItem)
        return;
    TQGTProject *project = CurrentProject();
    const bool bound = ProjectIsBound();
    const bool hasProject = project && !project->Name.isEmpty();
    // These items need an open, bound project. With no project, or an unbound one, they are all
    // disabled.
    for (QAction *item : {QGTMnuGetLatest, QGTMnuCheckOut, QGTMnuCheckIn, QGTMnuUndoCheckOut, QGTMnuSynchronize,
                          QGTMnuRemove, QGTMnuShowHistory, QGTMnuProjectDiff, QGTMnuShare})
        item->setEnabled(bound);
    // Add To SourceSafe needs only a project with a name, bound or not.
    QGTMnuAddToControl->setEnabled(hasProject);
    QGTMnuShowDiff->setEnabled(CurrentItemInSourceSafe() != nullptr);
    // With the project .../Demo.dpr the caption becomes Synchroni&ze Demo. With no project, or one
    // without a name, it falls back to Synchroni&ze Project.
    QGTMnuSynchronize->setText(project && !project->Name.isEmpty()
                                   ? QStringLiteral("Synchroni&ze ") + ProjectTitle(project)
                                   : QStringLiteral("Synchroni&ze Project"));
}

void TQGTMenuD3::OpenFileSubMenu(QAction *currentFileItem, const QList<QAction *> &subItems,
                                 const std::function<bool(TQGTItem *)> &currentEnabled)
{
    // The first item's caption becomes & plus the file's short name in SourceSafe, such as
    // &Main.pas. When no SourceSafe file is current, it goes back to &Current File.
    TQGTItem *item = CurrentItemInSourceSafe();
    currentFileItem->setText(item ? u'&' + item->GetSsItem()->ShortName() : CurrentFileCaption);
    const bool bound = ProjectIsBound();
    // Every sub-item first follows the project's binding. The current-file item is then narrowed
    // further: it needs a SourceSafe file that also passes this sub-menu's rule, and this override
    // comes after the loop.
    for (QAction *sub : subItems)
        sub->setEnabled(bound);
    currentFileItem->setEnabled(item != nullptr && currentEnabled(item));
}

void TQGTMenuD3::OpenGetLatest()
{
    OpenFileSubMenu(QGTMnuGetCurrent, {QGTMnuGetCurrent, QGTMnuGetDiff, QGTMnuGetFiles},
                    [](TQGTItem *) { return true; });
}

void TQGTMenuD3::OpenCheckOut()
{
    // Check Out stays enabled unless the file is checked out to the current user. A check-out held
    // by someone else does not disable it.
    OpenFileSubMenu(QGTMenuCheckOutCurrent, {QGTMenuCheckOutCurrent, QGTMenuCheckOutFiles},
                    [](TQGTItem *item) { return item->GetSsItem()->CheckoutStatus() != VSSFILE_CHECKEDOUT_ME; });
}

void TQGTMenuD3::OpenCheckIn()
{
    // Check In, like Undo Check Out below it, is enabled only for a file checked out to the
    // current user.
    OpenFileSubMenu(QGTMenuCheckInCurrent, {QGTMenuCheckInCurrent, QGTMenuCheckInFiles},
                    [](TQGTItem *item) { return item->GetSsItem()->CheckoutStatus() == VSSFILE_CHECKEDOUT_ME; });
}

void TQGTMenuD3::OpenUndoCheckOut()
{
    OpenFileSubMenu(QGTMenuUndoCheckCurrent, {QGTMenuUndoCheckCurrent, QGTMenuUndoCheckFiles},
                    [](TQGTItem *item) { return item->GetSsItem()->CheckoutStatus() == VSSFILE_CHECKEDOUT_ME; });
}

void TQGTMenuD3::OpenRemove()
{
    // Remove is offered only for a file that is not marked deleted in SourceSafe.
    OpenFileSubMenu(QGTMnuRemoveCurrent, {QGTMnuRemoveCurrent, QGTMnuRemoveFiles},
                    [](TQGTItem *item) { return !item->GetSsItem()->IsMarkedDeleted(); });
}

void TQGTMenuD3::OpenAddToSourceSafe()
{
    TQGTProject *project = CurrentProject();
    TQGTItem *item = CurrentItem();
    // With no project, the item shows the generic caption and both items are disabled.
    if (!project) {
        QGTMenuAddCurrent->setText(CurrentFileCaption);
        QGTMenuAddCurrent->setEnabled(false);
        QGTMenuAddFiles->setEnabled(false);
    } else if (!project->IsBound()) {
        QGTMenuAddCurrent->setText(u'&' + ProjectTitle(project));
        AddCurrentHandler = [this] { AddProjectClick(); };
        QGTMenuAddCurrent->setEnabled(true);
        QGTMenuAddFiles->setEnabled(false);
    } else if (item) {
        QGTMenuAddCurrent->setText(u'&' + QFileInfo(item->GetLocalName()).fileName());
        AddCurrentHandler = [this] { RunFileCommand(&TQGTFilesCommands::AddCurrentFile, true, false); };
        // Enabled for a file that is outside SourceSafe, or one that is there but marked deleted.
        QGTMenuAddCurrent->setEnabled(!(item->IsInSourceSafe() && !item->GetSsItem()->IsMarkedDeleted()));
        QGTMenuAddFiles->setEnabled(true);
    }
}

// ---------------------------------------------------------------------------
// TQGTMenuD3: dispatch

void TQGTMenuD3::RunFileCommand(void (TQGTFilesCommands::*command)(bool), bool withCurrentItem, bool dialogDefault)
{
    // All items share one files-command object, so the project is set again on every call. The
    // current item and the dialog-default selection mode are set only when the caller asks for
    // them.
    FilesCommands->SetProject(CurrentProject());
    if (withCurrentItem)
        FilesCommands->SetCurrentItem(CurrentItem());
    if (dialogDefault)
        FilesCommands->SetSelectionMode(TQGTFilesCommands::smDialogDefault);
    (FilesCommands.get()->*command)(true);
}

void TQGTMenuD3::ShowDifferencesClick()
{
    // Does nothing when there is no current file. Refresh enables the item only when that file is
    // in SourceSafe.
    if (TQGTItem *item = CurrentItem())
        item->CompareWithSourceSafe();
}

void TQGTMenuD3::AddCurrentFileClick()
{
    // An empty handler makes the click do nothing.
    if (AddCurrentHandler)
        AddCurrentHandler();
}

void TQGTMenuD3::AddProjectClick()
{
    ProjectCommands->AddProjectToSourceSafe(CurrentProject());
    // Refreshes at once so that the enabled states follow the project's new binding.
    Refresh();
}

void TQGTMenuD3::OpenFromSourceSafeClick() { ProjectCommands->OpenFromSourceSafe(CurrentProject()); }
