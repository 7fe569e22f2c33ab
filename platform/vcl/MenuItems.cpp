/*
 * Applies the menu-item rules to Qt actions: an item's parent and index come from the first QMenu
 * among the objects the action is associated with, and its sub-items from the QMenu set on it.
 * insertItem goes through subMenu, so a parent without a menu gets one. clickItem emits the
 * sub-menu's aboutToShow before triggering, so anything connected to it runs before the trigger.
 */
#include "MenuItems.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace qgt::vcl {

namespace {
QMenu *menuHolding(const QAction *item)
{
    // A QMenuBar is not a QMenu, so an item held only by a menu bar has no parent here.
    for (QObject *object : item->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(object))
            return menu;
    return nullptr;
}
} // namespace

QAction *parentItem(const QAction *item)
{
    if (!item)
        return nullptr;
    QMenu *menu = menuHolding(item);
    return menu ? menu->menuAction() : nullptr;
}

int itemIndex(const QAction *item)
{
    if (!item)
        return -1;
    QMenu *menu = menuHolding(item);
    return menu ? int(menu->actions().indexOf(const_cast<QAction *>(item))) : -1;
}

QList<QAction *> subItems(const QAction *item)
{
    QMenu *menu = item ? item->menu() : nullptr;
    return menu ? menu->actions() : QList<QAction *>();
}

QMenu *subMenu(QAction *item, bool create)
{
    if (!item)
        return nullptr;
    QMenu *menu = item->menu();
    if (!menu && create) {
        menu = new QMenu(item->text());
        // A menu has no widget parent here; the item frees it.
        QPointer<QMenu> guard(menu);
        // guard becomes null if the menu is deleted first; deleting a null pointer then does
        // nothing.
        QObject::connect(item, &QObject::destroyed, [guard] { delete guard.data(); });
        item->setMenu(menu);
    }
    return menu;
}

void insertItem(QAction *parent, int index, QAction *item)
{
    QMenu *menu = subMenu(parent, true);
    if (!menu || !item)
        return;
    const QList<QAction *> items = menu->actions();
    // Example: index 5 in a menu of 3 items leaves before null, and insertAction appends.
    QAction *before = (index >= 0 && index < items.size()) ? items[index] : nullptr;
    menu->insertAction(before, item);
}

void clickItem(QAction *item)
{
    if (!item || !item->isEnabled())
        return;
    if (QMenu *menu = item->menu())
        Q_EMIT menu->aboutToShow();
    item->trigger();
}

} // namespace qgt::vcl
