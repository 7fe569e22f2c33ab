// The IDE host's script commands, group by group in the order of the table
// in SCRIPT.md; ScriptRunner::commands() puts them together. Each group is
// a unit of its own (projectCommands in ScriptProjectCommands.cpp, ...).
#pragma once

#include "Script.h"

#include <vector>

namespace qgt::ide {

// Projects, files and windows: open-project ... remove.
std::vector<ScriptRunner::Command> projectCommands();
// The current editor's menus and keys: menu, popup, type, key.
std::vector<ScriptRunner::Command> editorCommands();
// Answers for message boxes and actions for modal dialogs: answer, dialog-...
std::vector<ScriptRunner::Command> dialogCommands();
// What the IDE shows: print-..., status-..., screenshot.
std::vector<ScriptRunner::Command> inspectionCommands();
// The run itself: poll, wait, echo.
std::vector<ScriptRunner::Command> runCommands();

} // namespace qgt::ide
