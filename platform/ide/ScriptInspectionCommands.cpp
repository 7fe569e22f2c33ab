// Script commands that print or picture what the IDE shows: menus, status
// panels and their menus and hints, the editor, the project, windows.
#include "ScriptCommands.h"

#include "EditWindow.h"
#include "IdeHost.h"
#include "MainWindow.h"
#include "vcl/ScriptLines.h"
#include "ScriptTargets.h"
#include "vcl/HintDriver.h"
#include "vcl/HintWindow.h"
#include "vcl/MenuItems.h"
#include "vcl/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace qgt::ide {

namespace {

// Writes one line per item, indented two spaces per level, with its object name in brackets and
// its state flags. An item whose text is "-" counts as a separator too, and sub-items from
// vcl::subItems follow one level deeper.
void printMenu(QTextStream &out, QAction *item, int depth)
{
    const QString indent(depth * 2, u' ');
    if (item->isSeparator() || item->text() == u"-") {
        out << indent << "- [" << item->objectName() << "]\n";
    } else {
        out << indent << item->text() << " [" << item->objectName() << "]";
        if (!item->isEnabled())
            out << " (disabled)";
        if (!item->isVisible())
            out << " (hidden)";
        if (item->isCheckable())
            out << (item->isChecked() ? " (checked)" : " (unchecked)");
        out << "\n";
    }
    for (QAction *child : vcl::subItems(item))
        printMenu(out, child, depth + 1);
}

// Null when there is no current editor; callers then fail the command.
TStatusBar *currentStatusBar(ScriptRunner &r)
{
    TEditControl *edit = currentEditor(r);
    return edit ? static_cast<TEditWindow *>(edit->window())->statusBar() : nullptr;
}

// The middle of the current editor's status panel with identifier `id`, in
// status bar coordinates; false (with the error set) when there is none.
bool panelCentre(ScriptRunner &r, TStatusBar *bar, const QString &id, QPoint *centre)
{
    bool ok = false;
    // The id must read as an integer that the bar knows. A panel of zero width counts as absent,
    // so "3" fails when panel 3 is collapsed, and "abc" always fails.
    const int index = bar->indexOfId(id.toInt(&ok));
    if (!ok || index < 0 || bar->panelWidth(index) <= 0) {
        r.setError(u"the status bar has no panel "_qs + id);
        return false;
    }
    *centre = bar->panelRect(index).center();
    return true;
}

// Searches depth-first through submenus and compares object names without regard to case; the
// first match wins.
QAction *findIn(QMenu *menu, const QString &name)
{
    for (QAction *item : menu->actions()) {
        if (item->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return item;
        if (item->menu())
            if (QAction *found = findIn(item->menu(), name))
                return found;
    }
    return nullptr;
}

} // namespace

std::vector<ScriptRunner::Command> inspectionCommands()
{
    return {
        {"print-menu", "[NAME]", 0, 1,
         [](ScriptRunner &r, const QStringList &a) {
             // With a name, only that item's tree is printed; without one, every top-level item of
             // the main window's menu bar is printed.
             if (!a.isEmpty()) {
                 QAction *item = findAction(r.host(), a[0]);
                 if (!item) {
                     r.setError(u"no menu item named "_qs + a[0]);
                     return false;
                 }
                 printMenu(r.out(), item, 0);
                 return true;
             }
             for (QAction *top : r.host().mainWindow()->menuBar()->actions())
                 printMenu(r.out(), top, 0);
             return true;
         }},
        {"print-status", "", 0, 0,
         [](ScriptRunner &r, const QStringList &) {
             TEditControl *edit = currentEditor(r);
             if (!edit)
                 return false;
             TStatusBar *bar = static_cast<TEditWindow *>(edit->window())->statusBar();
             for (int i = 0; i < bar->panelCount(); ++i)
                 r.out() << "panel " << bar->panelId(i) << ": " << bar->panelText(i) << "\n";
             return true;
         }},
        {"status-menu", "PANEL [ITEM]", 1, 2,
         [](ScriptRunner &r, const QStringList &a) {
             TStatusBar *bar = currentStatusBar(r);
             QPoint centre;
             if (!bar || !panelCentre(r, bar, a[0], &centre))
                 return false;
             // A click on the panel, as the user makes it.
             const QPointF local(centre), global(bar->mapToGlobal(centre));
             QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(bar, &press);
             QCoreApplication::processEvents();
             auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
             // When no popup opened, the release is sent so the bar is not left with its button
             // held, and the command fails.
             if (!menu) {
                 QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                                     Qt::NoModifier);
                 QCoreApplication::sendEvent(bar, &release);
                 r.setError(u"no menu opened from panel "_qs + a[0]);
                 return false;
             }
             r.out() << "menu " << menu->objectName() << ":\n";
             for (QAction *item : menu->actions())
                 printMenu(r.out(), item, 1);
             // The item is looked up while the menu is still open; the whole menu has already been
             // printed before any choice.
             QAction *chosen = a.size() > 1 ? findIn(menu, a[1]) : nullptr;
             // Choosing an item closes the menu first, as it does on screen.
             menu->hide();
             if (a.size() > 1) {
                 if (!chosen || !chosen->isVisible() || !chosen->isEnabled()) {
                     r.setError(u"menu item "_qs + a[1] + (chosen ? u" cannot be chosen"_qs : u" not found"_qs));
                     return false;
                 }
                 chosen->trigger(); // the menu passes the choice on
             }
             // Runs the events that the choice set off before the next command.
             QCoreApplication::processEvents();
             return true;
         }},
        {"status-text", "TEXT|off", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             TStatusBar *bar = currentStatusBar(r);
             if (!bar)
                 return false;
             // "off" clears the simple text and brings back the panels. Any other word is shown as
             // the bar's single simple panel.
             const bool off = a[0] == u"off";
             bar->setSimpleText(off ? QString() : a[0]);
             bar->setSimplePanel(!off);
             return true;
         }},
        {"print-hint", "PANEL", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             TStatusBar *bar = currentStatusBar(r);
             QPoint centre;
             if (!bar || !panelCentre(r, bar, a[0], &centre))
                 return false;
             // The hint is raised at the panel's centre in screen coordinates and cancelled right
             // after it is printed, so it does not stay into the next command. When no hint window
             // was shown, "(none)" is printed.
             vcl::HintDriver::Install();
             const bool shown = vcl::HintDriver::ActivateHint(bar, bar->mapToGlobal(centre));
             vcl::THintWindow *window = vcl::HintDriver::ShownHintWindow();
             r.out() << "hint: " << (shown && window ? escapedScriptText(window->HintText()) : u"(none)"_qs) << "\n";
             vcl::HintDriver::CancelHint();
             return true;
         }},
        {"print-editor", "", 0, 0,
         [](ScriptRunner &r, const QStringList &) {
             TEditControl *edit = currentEditor(r);
             if (!edit)
                 return false;
             r.out() << "editor " << r.host().currentEditorFile() << ":\n" << edit->toPlainText() << "\n";
             return true;
         }},
        {"print-project", "", 0, 0,
         [](ScriptRunner &r, const QStringList &) {
             r.out() << "project " << r.host().projectFile() << "\n";
             // The " form" part is printed only for units whose formName is set.
             for (const ProjectEntry &unit : r.host().projectUnits())
                 r.out() << "unit " << unit.unitName << " " << unit.fileName
                         << (unit.formName.isEmpty() ? QString() : u" form "_qs + unit.formName) << "\n";
             return true;
         }},
        {"screenshot", "WINDOW FILE", 2, 2,
         [](ScriptRunner &r, const QStringList &a) {
             QWidget *window = windowNamed(r, a[0]);
             if (!window) {
                 r.setError(u"no window "_qs + a[0]);
                 return false;
             }
             // A hidden window is shown and events run before the grab, so the picture is taken of
             // the window as it is laid out and painted. The window stays shown afterwards.
             if (!window->isVisible())
                 window->show();
             QCoreApplication::processEvents();
             if (!window->grab().save(a[1])) {
                 r.setError(u"cannot save "_qs + a[1]);
                 return false;
             }
             r.out() << "screenshot " << a[0] << " " << a[1] << "\n";
             return true;
         }},
    };
}

} // namespace qgt::ide
