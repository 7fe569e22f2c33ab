// The library's start-up code: compiled once per IDE variant, with
// QGT_VARIANT_B3 set to 1 for the C++Builder 3 library and 0 for Delphi 3.
// It runs when the library is loaded, before the IDE calls the entry function.
#include "core/uStartupSubstitutions.h"

#ifndef QGT_VARIANT_B3
#error "QGT_VARIANT_B3 must be defined (0 for Delphi 3, 1 for C++Builder 3)"
#endif

namespace {

struct LibraryStartup {
    LibraryStartup() { EnterStartupSubstitutions(QGT_VARIANT_B3 != 0); }
} g_libraryStartup;

} // namespace
