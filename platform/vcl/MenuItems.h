// Menu items as the VCL sees them, on Qt actions: an item is a QAction, its
// sub-items are the actions of the QMenu attached to it, and its parent is
// the item whose menu contains it. The IDE host and the add-ins it loads
// share these rules, so an item inserted by one is found by the other.
#pragma once

#include <QList>

class QAction;
class QMenu;

namespace qgt::vcl {

// The item whose menu holds `item`; nullptr for an item in no menu or in a
// menu bar (a top-level item).
QAction *parentItem(const QAction *item);

// Position of `item` among its parent's items; -1 when it has no parent menu.
int itemIndex(const QAction *item);

// The sub-items of `item` (empty when it has no menu).
QList<QAction *> subItems(const QAction *item);

// The menu of `item`, created (owned by the item) when it has none and
// `create` is set.
QMenu *subMenu(QAction *item, bool create);

// Inserts `item` into the menu of `parent` at `index` (appended when index is
// out of range), creating that menu when needed. Ownership is unchanged.
void insertItem(QAction *parent, int index, QAction *item);

// A click as the VCL performs it: an item with a sub-menu runs its opening
// (aboutToShow) and is triggered; a plain item is triggered, which also
// toggles a checkable one. Disabled items ignore clicks.
void clickItem(QAction *item);

} // namespace qgt::vcl
