// Where an exception was thrown from. C++ exceptions do not carry the
// address of their throw, which the debug log needs, so modules built with
// the linker option --wrap=__cxa_throw (the add-in library and everything
// that links it statically) send every throw of their own code through
// __wrap___cxa_throw, defined here. It notes the throwing instruction's
// address against the thrown object and then throws as usual; the note is
// removed when the exception object is destroyed, so a later exception at
// the same memory never inherits it. Throws from code built without the
// option (Qt, the C++ library, the host program) have no note: they were not
// thrown by the add-in's code.
//
// Thread-safe; the table holds the notes of up to 1024 exceptions alive at
// the same time and simply stops noting beyond that.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>

namespace qgt::vcl {

// The address of the throw of the exception that `error` holds, when its
// throw was noted. Only exceptions derived from std::exception can be traced
// back to their object; others give nothing.
std::optional<std::uintptr_t> throwSiteOf(const std::exception_ptr &error);

// The same for the thrown object itself (its most-derived address).
std::optional<std::uintptr_t> throwSiteOfObject(const void *thrownObject);

} // namespace qgt::vcl
