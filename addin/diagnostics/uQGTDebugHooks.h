// Where a build of the add-in made for the tests plugs in its debug trigger
// (uQGTDebugTrigger). The exception handler calls the hooks when it starts
// and stops; the product libraries never fill them, so users' libraries hold
// no test menu item at all.
#pragma once

namespace qgt::diag {

struct TDebugHooks {
    void (*install)() = nullptr; // after the handler has started
    void (*remove)() = nullptr;  // before the handler stops
};

TDebugHooks &DebugHooks(); // one per library; empty unless a test build filled it

} // namespace qgt::diag
