// The editor hook's menus: the SourceSafe sub-menu of the editor's popup
// menu and the status panel's own menu, each brought up to date with the
// current file's state before it opens, and the commands their items run.
#include "uEditHookComp.h"

#include "core/uQGTGlobals.h"
#include "operations/uQGTFilesCommands.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/PopupMenu.h"
#include "vcl/StatusBar.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

namespace {

// The command a menu sends to the editor control's window when one of the
// status menu's items was chosen (the menu has closed by then).
class TMenuCommandEvent : public QEvent {
public:
    explicit TMenuCommandEvent(QAction *item) : QEvent(Type()), Item(item) {}
    static QEvent::Type Type()
    {
        // Registered once, on the first call; the function-local static gives every event and the
        // type test in OnMenuCommand the same number.
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    // A guarded pointer, so if the action is deleted between posting and delivery it reads as null
    // and OnMenuCommand ignores the event.
    QPointer<QAction> Item;
};

QAction *NewItem(QObject *owner, const QString &caption, const QString &name)
{
    // The owner becomes the action's QObject parent, so the action is deleted along with it.
    auto *item = new QAction(caption, owner);
    item->setObjectName(name);
    return item;
}

QAction *NewSeparator(QObject *owner, const QString &name)
{
    // A separator still takes a slot in its menu's actions(), which matters because MenuItemClick
    // picks the command by position.
    QAction *item = NewItem(owner, QStringLiteral("-"), name);
    item->setSeparator(true);
    return item;
}

} // namespace

void TEditHookComp::BuildMenus()
{
    // The sub-menu's items belong to the popup (they stay when this
    // component goes); the status menu belongs to this component.
    QWidget *window = EditorWindow;
    // Parented to the editor's popup, so the popup deletes the sub-menu and its items, not this
    // component.
    auto *submenu = new QMenu(EditorPopup);
    const QList<QPair<const char *, const char *>> fileItems{
        {"&Get Latest Version", "QGTPMenuGet"},
        {"Check &Out", "QGTPMenuCheckOut"},
        {"Check &In", "QGTPMenuCheckIn"},
        {"&Undo Check Out", "QGTPMenuUndoCheck"},
    };
    for (const auto &[caption, name] : fileItems) {
        QAction *item = NewItem(submenu, QString::fromLatin1(caption), QString::fromLatin1(name));
        // The lambda only passes the item on; MenuItemClick works out the command from the item's
        // position in this sub-menu.
        connect(item, &QAction::triggered, this, [this, item] { MenuItemClick(item); });
        submenu->addAction(item);
    }
    // The sub-menu's own action is the entry shown in the popup; it is kept in SourceSafeSubmenu
    // so UpdateMenu can disable it as a whole and MenuItemClick can reach the sub-menu's items.
    QAction *sourceSafe = submenu->menuAction();
    sourceSafe->setText(QGTGlobals().MenuName);
    sourceSafe->setObjectName(u"QGTPMenu"_qs);
    EditorPopup->addAction(NewSeparator(EditorPopup, u"QGTPMenuSep"_qs));
    EditorPopup->addAction(sourceSafe);
    SourceSafeSubmenu = sourceSafe;

    // A popup of the editor window (for its place on screen and its style),
    // deleted with this component.
    StatusMenu = new QMenu(window);
    StatusMenu->setObjectName(u"QGTSMenu"_qs);
    const QList<QPair<const char *, const char *>> statusItems{
        {"&Get Latest Version", "QGTSMenuGet"},
        {"Check &Out", "QGTSMenuCheckOut"},
        {"Check &In", "QGTSMenuCheckIn"},
        {"&Undo Check Out", "QGTSMenuUndoCheck"},
        {nullptr, "QGTSMenuSep"},
        {"G&et Files", "QGTSMenuGetFiles"},
        {"Check Ou&t Files", "QGTSMenuCheckOutFiles"},
        {"Check I&n Files", "QGTSMenuCheckInFiles"},
        {"Un&do Check Out Files", "QGTSMenuUndoCheckFiles"},
    };
    for (const auto &[caption, name] : statusItems) {
        const QString itemName = QString::fromLatin1(name);
        // A null caption marks the separator, which keeps index 4, so the file-set items sit at
        // indexes 5 to 8 as MenuItemClick's cases expect.
        if (!caption) {
            StatusMenu->addAction(NewSeparator(StatusMenu, itemName));
            continue;
        }
        QAction *item = NewItem(StatusMenu, QString::fromLatin1(caption), itemName);
        // The chosen item reaches the editor control as a command, as the
        // menus of the IDE's windows send their commands once closed.
        connect(item, &QAction::triggered, this, [this, item] {
            // Posted rather than run at once, so the command is handled after the menu has closed;
            // OnMenuCommand turns the event back into MenuItemClick. With no editor control the
            // command runs directly.
            if (EditorControl)
                QCoreApplication::postEvent(EditorControl, new TMenuCommandEvent(item));
            else
                MenuItemClick(item);
        });
        StatusMenu->addAction(item);
    }
    connect(StatusMenu, &QMenu::aboutToHide, this, [this] {
        // Undoes the lowered bevel that PopupStatusMenu sets when the menu opens.
        if (EditorStatusBar)
            EditorStatusBar->setPanelBevel(EditorStatusBar->indexOfId(StatusPanel), TStatusBar::Bevel::Raised);
    });
}

// Indexes 0 to 3 are Get, Check Out, Check In and Undo in both menus. For efsCheckedIn, Get and
// Check Out show while Check In and Undo hide. A list longer than 4 is the status menu: its
// separator shows with the file items, and the file-set items are enabled only for a bound active
// project. A 4-item list is the sub-menu, disabled as a whole for efsNone.
void TEditHookComp::UpdateMenu(const QList<QAction *> &items, QAction *submenu)
{
    const int s = FileState();
    // Returns null past the end, so a shorter list just leaves the missing items untouched.
    auto item = [&](int i) { return i < items.size() ? items[i] : nullptr; };
    auto setVisible = [&](int i, bool visible) {
        if (QAction *a = item(i))
            a->setVisible(visible);
    };
    setVisible(0, s != efsNone);
    setVisible(1, s == efsCheckedIn || s == efsCheckedOutOther);
    setVisible(2, s == efsCheckedOutMe);
    setVisible(3, s == efsCheckedOutMe);
    if (items.size() > 4) {
        setVisible(4, s != efsNone);
        TQGTProject *project = ActiveProjects ? ActiveProjects->ActiveProject() : nullptr;
        const bool bound = project && project->IsBound();
        for (int i = 5; i < items.size(); ++i)
            items[i]->setEnabled(bound);
    } else if (submenu) {
        submenu->setEnabled(s != efsNone);
    }
}

void TEditHookComp::MenuItemClick(QAction *item)
{
    if (!item || !FilesCommands)
        return;
    QMenu *menu = nullptr;
    bool dialog = true;
    // Sub-menu items show the comment dialog only when the popup-comment option is set; status
    // menu items always show it.
    if (SourceSafeSubmenu && SourceSafeSubmenu->menu() && SourceSafeSubmenu->menu()->actions().contains(item)) {
        menu = SourceSafeSubmenu->menu();
        dialog = QGTRegFactory().CreateOptionsSettings()->ReadPopupComment();
    } else if (StatusMenu && StatusMenu->actions().contains(item)) {
        menu = StatusMenu;
    } else {
        // An item from neither menu runs nothing.
        return;
    }
    // The commands act on the project and item set here, so both are refreshed before every
    // command.
    FilesCommands->SetProject(ActiveProjects ? ActiveProjects->ActiveProject() : nullptr);
    FilesCommands->SetCurrentItem(CurrentItem());
    // The index is the item's position in its own menu; the sub-menu only has 0 to 3, and index 4,
    // the status menu's separator, falls to the default.
    switch (menu->actions().indexOf(item)) {
    case 0:
        FilesCommands->GetCurrentFile(dialog);
        break;
    case 1:
        FilesCommands->CheckOutCurrentFile(dialog);
        break;
    case 2:
        FilesCommands->CheckInCurrentFile(dialog);
        break;
    case 3:
        FilesCommands->UndoCurrentFile(dialog);
        break;
    case 5:
        FilesCommands->GetAllFiles(true);
        break;
    case 6:
        FilesCommands->CheckOutAllFiles(true);
        break;
    case 7:
        FilesCommands->CheckInAllFiles(true);
        break;
    case 8:
        FilesCommands->UndoCurrentFile(true);
        break; // the current file's, as the panel is about it
    default:
        break;
    }
}

bool TEditHookComp::OnMenuCommand(QEvent *event)
{
    // Any other event is left alone: false tells the caller it was not handled.
    if (event->type() != TMenuCommandEvent::Type())
        return false;
    QAction *item = static_cast<TMenuCommandEvent *>(event)->Item;
    // Runs only if the action still exists and still belongs to the status menu.
    if (StatusMenu && item && StatusMenu->actions().contains(item)) {
        MenuItemClick(item);
        return true;
    }
    return false;
}

// For a panel at top 700 with a 200-pixel menu on a screen starting at 0, 700 - 200 = 500 fits, so
// the menu opens at y 500. For a panel at top 150, 150 - 200 = -50 is off screen, so it opens at
// the panel's bottom.
QPoint TEditHookComp::StatusMenuPosition(const QRect &panel, const QSize &menuSize, const QRect &screen)
{
    // Never over the panel: above it when there is room, else below.
    if (panel.top() - menuSize.height() >= screen.top())
        return QPoint(panel.left(), panel.top() - menuSize.height());
    return QPoint(panel.left(), panel.top() + panel.height());
}

void TEditHookComp::PopupStatusMenu()
{
    if (!StatusMenu || !EditorStatusBar)
        return;
    const int index = EditorStatusBar->indexOfId(StatusPanel);
    // Shown pressed while the menu is open; aboutToHide raises it again.
    EditorStatusBar->setPanelBevel(index, TStatusBar::Bevel::Lowered);
    try {
        UpdateMenu(StatusMenu->actions(), nullptr);
        const QRect panel = StatusPanelRect();
        // The panel rectangle is in status bar coordinates, and popup needs global ones.
        const QRect onScreen(EditorStatusBar->mapToGlobal(panel.topLeft()), panel.size());
        const QScreen *screen =
            EditorStatusBar->screen() ? EditorStatusBar->screen() : QGuiApplication::primaryScreen();
        // With no screen the fallback rectangle starts at the origin, so the menu goes above
        // whenever the panel's top leaves room above y 0.
        const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
        // popup does not block, so the catch covers only preparing the menu; the bevel is raised
        // again there before the exception goes on.
        StatusMenu->popup(StatusMenuPosition(onScreen, StatusMenu->sizeHint(), screenRect));
    } catch (...) {
        EditorStatusBar->setPanelBevel(index, TStatusBar::Bevel::Raised);
        throw;
    }
}

void TEditHookComp::OnStatusBarMouseDown(QMouseEvent *event)
{
    const QRect panel = StatusPanelRect();
    const int x = event->position().toPoint().x();
    // Both bounds are strict, so a click right on the panel's edge opens nothing; a null rectangle
    // means there is no panel.
    if (!panel.isNull() && x > panel.left() && x < panel.left() + panel.width())
        PopupStatusMenu();
}
