// What the script's commands act on, found as a user finds it: the current
// editor, a window by its script name, a menu item by its component name.
// Each answers null when there is none; currentEditor also sets the
// script's error.
#pragma once

#include <QString>

class QAction;
class QWidget;
class TEditControl;

namespace qgt::ide {

class IdeHost;
class ScriptRunner;

TEditControl *currentEditor(ScriptRunner &r);
// `main`, `project-manager`, `editor`, `designer`, `active`, or a visible
// window by object name or title.
QWidget *windowNamed(ScriptRunner &r, const QString &name);
QAction *findAction(IdeHost &host, const QString &name);

} // namespace qgt::ide
