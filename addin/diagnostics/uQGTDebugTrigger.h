// A menu item that throws, for checking the whole path of a failure in a
// menu handler: IDE event loop, the application's exception event, the
// exception handler, the map file and the debug log. Only the add-in library
// built for the tests (VssD3Diag.so) holds this unit; loading it fills the
// handler's debug hooks. Even there the item appears only when the
// environment variable QGT_DIAG_TRIGGER is "1" while the handler starts.
//
// The item "Raise Test Exception" (QGTMnuRaiseTestException) joins the main
// form's menu bar; its handler runs from the event loop, as a click does,
// and throws std::runtime_error from RaiseTestException.
#pragma once

namespace qgt::diag {

void InstallDebugTrigger(); // when asked for by the environment
void RemoveDebugTrigger();  // before the library's code goes away
[[noreturn]] void RaiseTestException();

} // namespace qgt::diag
