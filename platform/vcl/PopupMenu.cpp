/*
 * Runs the replaceable OnPopup handler on aboutToShow, or nothing when none is set.
 */
#include "PopupMenu.h"

TPopupMenu::TPopupMenu(QWidget *owner) : QMenu(owner)
{
    connect(this, &QMenu::aboutToShow, this, &TPopupMenu::doPopup);
}

void TPopupMenu::doPopup()
{
    if (m_onPopup)
        m_onPopup(this);
}
