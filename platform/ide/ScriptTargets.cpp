/*
 * Resolves the names a script uses into the IDE objects it acts on. findAction asks the main
 * window's findItem first, then searches recursively through the actions the application object
 * owns directly and their sub-items, then through the current editor's popup menu; the first match
 * wins. windowNamed checks its fixed script names before it scans top-level widgets.
 */
#include "ScriptTargets.h"

#include "EditWindow.h"
#include "FormDesigner.h"
#include "HostModule.h"
#include "IdeHost.h"
#include "MainWindow.h"
#include "ProjectManager.h"
#include "Script.h"
#include "vcl/Application.h"
#include "vcl/MenuItems.h"
#include "vcl/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

namespace qgt::ide {

// Every menu item a user can reach: the main menu (with the items add-ins
// put there), items the application object owns, and the current editor's
// popup menu.
QAction *findAction(IdeHost &host, const QString &name)
{
    // The fallback searches compare object names case-insensitively, so `menu helpaboutitem` finds
    // HelpAboutItem there.
    auto matches = [&](QAction *a) { return a->objectName().compare(name, Qt::CaseInsensitive) == 0; };
    if (QAction *item = host.mainWindow()->findItem(name))
        return item;
    std::function<QAction *(QAction *)> search = [&](QAction *item) -> QAction * {
        if (matches(item))
            return item;
        for (QAction *child : vcl::subItems(item))
            if (QAction *found = search(child))
                return found;
        return nullptr;
    };
    for (QAction *item : vcl::Application::instance().findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        if (QAction *found = search(item))
            return found;
    // The popup menu is searched only while a module is current.
    if (HostModule *module = host.currentModule())
        for (QAction *item : module->editWindow()->popupMenu()->actions())
            if (QAction *found = search(item))
                return found;
    return nullptr;
}

TEditControl *currentEditor(ScriptRunner &r)
{
    HostModule *module = r.host().currentModule();
    if (!module) {
        r.setError(u"no editor is open"_qs);
        return nullptr;
    }
    return module->editWindow()->editControl();
}

QWidget *windowNamed(ScriptRunner &r, const QString &name)
{
    IdeHost &host = r.host();
    // The fixed names are tested first, so a window whose title is "main" or "editor" can never be
    // reached by its title.
    if (name == u"main")
        return host.mainWindow();
    if (name == u"project-manager")
        return host.projectManager();
    if (name == u"editor")
        return host.currentModule() ? host.currentModule()->editWindow() : nullptr;
    if (name == u"designer")
        return host.currentModule() ? host.currentModule()->designer() : nullptr;
    if (name == u"active")
        return QApplication::activeWindow();
    // Hidden windows are skipped, and the first visible one in topLevelWidgets order whose object
    // name or title matches is returned.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->objectName() == name || w->windowTitle() == name))
            return w;
    return nullptr;
}

} // namespace qgt::ide
