/*
 * Builds the IDE's main window: a menu bar of named QAction items, built with the qgt::vcl menu
 * helpers and wired to the IdeHost that owns the open project and files. Add-ins look up items by
 * object name, so findItem walks the whole menu tree through allItems in depth-first order. Items
 * without a handler stay disabled, apart from separators and the two items re-enabled by hand.
 * Closing the window goes through the host's project and file closing, so a cancelled save prompt
 * keeps the window open. The title follows the open project through updateTitle.
 */
#include "MainWindow.h"

#include "EditWindow.h"
#include "HostModule.h"
#include "IdeHost.h"
#include "ProjectManager.h"
#include "vcl/MenuItems.h"
#include "vcl/Ui.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

using namespace qgt::ide;

// The host must outlive the window, because every handler calls into it through m_host.
TAppBuilder::TAppBuilder(IdeHost &host) : m_host(host)
{
    setObjectName(QStringLiteral("AppBuilder"));
    resize(760, 120);
    buildMenus();
    // Run after the menus exist, so the first title already reflects the host's project, or just
    // the personality name when there is none.
    updateTitle();
}

// Creates a top-level menu item, a QAction that gets its sub-menu through qgt::vcl::subMenu, so
// that addItem can add children under it.
QAction *TAppBuilder::addMenu(const QString &name, const QString &caption)
{
    auto *item = new QAction(caption, this);
    item->setObjectName(name);
    qgt::vcl::subMenu(item, true);
    menuBar()->addAction(item);
    return item;
}

// Every item has the main window as its parent and is appended at the end of the menu. A caption
// of "-" makes a separator. Any other item without a handler is disabled.
QAction *TAppBuilder::addItem(QAction *menu, const QString &name, const QString &caption, std::function<void()> handler,
                              const QKeySequence &key)
{
    auto *item = new QAction(caption, this);
    item->setObjectName(name);
    if (caption == u"-")
        item->setSeparator(true);
    if (!key.isEmpty())
        item->setShortcut(key);
    if (handler)
        connect(item, &QAction::triggered, this, [handler] { handler(); });
    else if (caption != u"-")
        item->setEnabled(false); // a feature this IDE does not have
    qgt::vcl::insertItem(menu, -1, item);
    return item;
}

void TAppBuilder::buildMenus()
{
    QAction *file = addMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    addItem(file, QStringLiteral("FileNewItem"), QStringLiteral("&New..."));
    addItem(
        file, QStringLiteral("FileOpenItem"), QStringLiteral("&Open..."), [this] { openFileDialog(); },
        QKeySequence::Open);
    // Reopen has no handler, so addItem disables it. It is enabled again because its sub-menu
    // provides the function.
    QAction *reopen = addItem(file, QStringLiteral("FileClosedFilesItem"), QStringLiteral("&Reopen"));
    reopen->setEnabled(true);
    QMenu *recent = qgt::vcl::subMenu(reopen, true);
    // The sub-menu is rebuilt each time it is about to open, so it always lists the host's current
    // recent files, most recently closed first.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        recent->clear();
        for (const QString &fileName : m_host.recentFiles())
            recent->addAction(fileName, this, [this, fileName] { m_host.openFile(fileName); });
    });
    addItem(
        file, QStringLiteral("FileSaveItem"), QStringLiteral("&Save"), [this] { saveCurrent(false); },
        QKeySequence::Save);
    addItem(file, QStringLiteral("FileSaveAsItem"), QStringLiteral("Save &As..."));
    addItem(file, QStringLiteral("FileSaveAllItem"), QStringLiteral("Sav&e All"), [this] { saveCurrent(true); });
    addItem(file, QStringLiteral("FileCloseItem"), QStringLiteral("&Close"),
            [this] { m_host.closeFile(m_host.currentModule(), true); });
    // closeAllFiles runs only when closeProject succeeds, so cancelling the project close leaves
    // all other files open as well.
    addItem(file, QStringLiteral("FileCloseAllItem"), QStringLiteral("C&lose All"),
            [this] { m_host.closeProject() && m_host.closeAllFiles(true); });
    addItem(file, QStringLiteral("FileSep1"), QStringLiteral("-"));
    addItem(file, QStringLiteral("FilePrintItem"), QStringLiteral("&Print..."));
    addItem(file, QStringLiteral("FileExitItem"), QStringLiteral("E&xit"), [this] { close(); });

    QAction *edit = addMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    // Turns a TEditControl member function into a handler that acts on the current module's
    // editor, and does nothing when no module is current.
    auto withEditor = [this](void (TEditControl::*op)()) {
        return [this, op] {
            if (HostModule *m = m_host.currentModule())
                (m->editWindow()->editControl()->*op)();
        };
    };
    addItem(edit, QStringLiteral("EditUndoItem"), QStringLiteral("&Undo"), withEditor(&TEditControl::undo));
    addItem(edit, QStringLiteral("EditRedoItem"), QStringLiteral("&Redo"), withEditor(&TEditControl::redo));
    addItem(edit, QStringLiteral("EditSep1"), QStringLiteral("-"));
    addItem(edit, QStringLiteral("EditCutItem"), QStringLiteral("Cu&t"), withEditor(&TEditControl::cut));
    addItem(edit, QStringLiteral("EditCopyItem"), QStringLiteral("&Copy"), withEditor(&TEditControl::copy));
    addItem(edit, QStringLiteral("EditPasteItem"), QStringLiteral("&Paste"), withEditor(&TEditControl::paste));
    addItem(edit, QStringLiteral("EditSelectAllItem"), QStringLiteral("Se&lect All"),
            withEditor(&TEditControl::selectAll));
    addItem(edit, QStringLiteral("EditSep2"), QStringLiteral("-"));
    // The empty handler makes addItem disable the item, so it is enabled here and made checkable.
    // Toggling it passes the new state to the host.
    QAction *lock = addItem(edit, QStringLiteral("EditLockControlsItem"), QStringLiteral("Loc&k Controls"), {});
    lock->setEnabled(true);
    lock->setCheckable(true);
    connect(lock, &QAction::toggled, this, [this](bool checked) { m_host.setControlsLocked(checked); });
    // Opening the Edit menu brings its check marks up to date.
    connect(qgt::vcl::subMenu(edit, false), &QMenu::aboutToShow, this,
            [this, lock] { lock->setChecked(m_host.controlsLocked()); });

    QAction *search = addMenu(QStringLiteral("SearchMenu"), QStringLiteral("&Search"));
    addItem(search, QStringLiteral("SearchFindItem"), QStringLiteral("&Find..."));
    addItem(search, QStringLiteral("SearchReplaceItem"), QStringLiteral("R&eplace..."));

    QAction *view = addMenu(QStringLiteral("ViewsMenu"), QStringLiteral("&View"));
    addItem(view, QStringLiteral("ViewPrjMgrItem"), QStringLiteral("&Project Manager"), [this] {
        m_host.projectManager()->show();
        // Raising and activating bring the project manager to the front even when it is already
        // visible.
        m_host.projectManager()->raise();
        m_host.projectManager()->activateWindow();
    });
    addItem(view, QStringLiteral("ViewPrjSourceItem"), QStringLiteral("Project &Source"), [this] {
        // moduleOf gives nullptr when the project file has no open module, and then nothing
        // happens.
        if (HostModule *project = m_host.moduleOf(m_host.projectFile()))
            m_host.activateEditor(project);
    });
    addItem(view, QStringLiteral("ViewObjInspItem"), QStringLiteral("&Object Inspector"));
    addItem(view, QStringLiteral("ViewAlignItem"), QStringLiteral("&Alignment Palette"));
    addItem(view, QStringLiteral("ViewBrowserItem"), QStringLiteral("&Browser"));
    addItem(view, QStringLiteral("ViewBreakpointsItem"), QStringLiteral("B&reakpoints"));
    addItem(view, QStringLiteral("ViewCallStackItem"), QStringLiteral("&Call Stack"));
    addItem(view, QStringLiteral("ViewWatchItem"), QStringLiteral("&Watches"));
    addItem(view, QStringLiteral("ViewThreadsItem"), QStringLiteral("&Threads"));
    addItem(view, QStringLiteral("ViewCompListItem"), QStringLiteral("C&omponent List"));
    addItem(view, QStringLiteral("ViewWindowListItem"), QStringLiteral("&Window List..."),
            [this] { showUnitList(false); });
    addItem(view, QStringLiteral("ViewSep1"), QStringLiteral("-"));
    addItem(view, QStringLiteral("ViewToggleFormItem"), QStringLiteral("Toggle Form/&Unit"), [this] {
        if (HostModule *m = m_host.currentModule())
            m->showDesigner();
    });
    addItem(view, QStringLiteral("ViewUnitsItem"), QStringLiteral("U&nits..."), [this] { showUnitList(false); });
    addItem(view, QStringLiteral("ViewFormsItem"), QStringLiteral("&Forms..."), [this] { showUnitList(true); });
    addItem(view, QStringLiteral("ViewSep2"), QStringLiteral("-"));
    addItem(view, QStringLiteral("ViewNewEditorItem"), QStringLiteral("N&ew Edit Window"));
    addItem(view, QStringLiteral("ViewSpeedBarItem"), QStringLiteral("S&peedBar"));
    addItem(view, QStringLiteral("ViewPaletteItem"), QStringLiteral("Co&mponent Palette"));

    QAction *project = addMenu(QStringLiteral("ProjectMenu"), QStringLiteral("&Project"));
    addItem(project, QStringLiteral("ProjectAddItem"), QStringLiteral("&Add to Project..."),
            [this] { addFileDialog(); });
    addItem(project, QStringLiteral("ProjectRemoveItem"), QStringLiteral("&Remove from Project..."),
            [this] { removeFileDialog(); });
    addItem(project, QStringLiteral("ProjectSep1"), QStringLiteral("-"));
    addItem(project, QStringLiteral("ProjectCompileItem"), QStringLiteral("&Compile"));
    addItem(project, QStringLiteral("ProjectBuildItem"), QStringLiteral("&Build All"));
    addItem(project, QStringLiteral("ProjectOptionsItem"), QStringLiteral("&Options..."));

    QAction *run = addMenu(QStringLiteral("RunMenu"), QStringLiteral("&Run"));
    addItem(run, QStringLiteral("RunRunItem"), QStringLiteral("&Run"));
    addItem(run, QStringLiteral("RunParametersItem"), QStringLiteral("&Parameters..."));

    // Kept so that insertTopItem can place new top-level menus before Tools.
    m_toolsMenu = addMenu(QStringLiteral("ToolsMenu"), QStringLiteral("&Tools"));
    addItem(m_toolsMenu, QStringLiteral("ToolsOptionsItem"), QStringLiteral("&Environment Options..."));

    QAction *help = addMenu(QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    addItem(help, QStringLiteral("HelpAboutItem"), QStringLiteral("&About..."), [this] {
        qgt::vcl::messageBox(m_host.personality().name() + u"\nA small IDE hosting version-control add-ins."_qs,
                             QStringLiteral("About"), qgt::vcl::MB_OK | qgt::vcl::MB_ICONINFORMATION);
    });
}

// Lists every item in pre-order with its depth, top-level menus at 0 and their items at 1. A
// std::function is used because the lambda must call itself.
QList<QPair<QAction *, int>> TAppBuilder::allItems() const
{
    QList<QPair<QAction *, int>> result;
    std::function<void(QAction *, int)> walk = [&](QAction *item, int depth) {
        result.append({item, depth});
        for (QAction *child : qgt::vcl::subItems(item))
            walk(child, depth + 1);
    };
    for (QAction *top : menuBar()->actions())
        walk(top, 0);
    return result;
}

// Names are compared in any letter case, and the first match in menu order wins.
QAction *TAppBuilder::findItem(const QString &name) const
{
    for (const auto &[item, depth] : allItems())
        if (item->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}

// Top-level items added later land between Run and Tools.
void TAppBuilder::insertTopItem(QAction *item) { menuBar()->insertAction(m_toolsMenu, item); }

// For example, a project file named Invoice.dpr gives the personality name followed by " -
// Invoice". completeBaseName removes only the last extension.
void TAppBuilder::updateTitle()
{
    const QString project = m_host.projectFile();
    setWindowTitle(project.isEmpty() ? m_host.personality().name()
                                     : m_host.personality().name() + u" - "_qs + QFileInfo(project).completeBaseName());
}

// A cancel in either the project close or the file close ignores the event, so the window stays
// open.
void TAppBuilder::closeEvent(QCloseEvent *event)
{
    if (!m_host.closeProject() || !m_host.closeAllFiles(true)) {
        event->ignore();
        return;
    }
    event->accept();
}

void TAppBuilder::openFileDialog()
{
    // The filter is a series of "label|patterns" pairs, chosen by the host's personality.
    const QString filter = m_host.personality().kind() == Personality::Delphi3
                               ? QStringLiteral("Delphi files|*.pas;*.dpr;*.dpk|All files|*.*")
                               : QStringLiteral("C++Builder files|*.cpp;*.h;*.bpr|All files|*.*");
    for (const QString &file : qgt::vcl::openFiles(QStringLiteral("Open"), QString(), filter, true))
        m_host.openFile(file);
}

void TAppBuilder::addFileDialog()
{
    // The dialog starts in the project's folder and lists files with the personality's unit
    // extension.
    for (const QString &file :
         qgt::vcl::openFiles(QStringLiteral("Add to project"), QFileInfo(m_host.projectFile()).absolutePath(),
                             QStringLiteral("Units|*") + m_host.personality().unitExtension(), true))
        m_host.addToProject(file);
}

// Removes a unit by the name typed in. A cancelled or empty entry does nothing.
void TAppBuilder::removeFileDialog()
{
    QString unit;
    if (qgt::vcl::inputQuery(QStringLiteral("Remove From Project"), QStringLiteral("Unit file:"), unit)
        && !unit.isEmpty())
        m_host.removeFromProject(unit);
}

// Save All goes through every module in the host's order. The first failed save shows its error
// and stops, so the modules after it stay unsaved.
void TAppBuilder::saveCurrent(bool all)
{
    QList<HostModule *> targets;
    if (all)
        targets = m_host.modules();
    else if (m_host.currentModule())
        targets.append(m_host.currentModule());
    for (HostModule *module : targets) {
        QString error;
        if (!module->save(false, &error)) {
            qgt::vcl::messageBox(error, m_host.personality().name(), qgt::vcl::MB_OK | qgt::vcl::MB_ICONSTOP);
            return;
        }
    }
}

// The Forms list shows only units with a form name, and the Units list shows every unit. An empty
// list shows "(none)".
void TAppBuilder::showUnitList(bool forms)
{
    QStringList lines;
    for (const ProjectEntry &unit : m_host.projectUnits())
        if (!forms || !unit.formName.isEmpty())
            lines.append(forms ? unit.formName : unit.unitName);
    qgt::vcl::messageBox(lines.isEmpty() ? QStringLiteral("(none)") : lines.join(u'\n'),
                         forms ? QStringLiteral("View Form") : QStringLiteral("View Unit"), qgt::vcl::MB_OK);
}
