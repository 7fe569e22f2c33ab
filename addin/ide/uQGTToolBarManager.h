// TQGTToolBarManager: the place of a SourceSafe tool bar in the IDE. The add-in
// has no tool bar window yet: the manager exists as a singleton (so an IDE
// variant can substitute one) with a single operation that a tool bar will
// implement; the View menu's "SourceSafe Tool Bar..." item does nothing.
#pragma once

#include "core/uSingleton.h"

class TQGTToolBarManager : public TSingleton {
    QGT_SINGLETON(TQGTToolBarManager, TSingleton)

public:
    // Shows the tool bar. No tool bar exists: raises EQGTException saying so,
    // as calling an operation nobody implemented must not pass silently.
    virtual void ShowToolBar();
};
