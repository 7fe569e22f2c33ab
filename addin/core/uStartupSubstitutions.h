// The substitutions the library's start-up code enters in the singleton
// registry. The C++Builder 3 library enters them; the Delphi 3 library
// enters none, so every base class serves with the Delphi 3 behaviour.
#pragma once

#include "uSingleton.h"

#include <vector>

struct TSubstitution {
    const TClass *derived;
    const TClass *base;
};

// The start-up list of one library variant, in the order it is entered.
std::vector<TSubstitution> StartupSubstitutions(bool b3);

// Enters `list` in order inside one guarded block: the first failure is passed
// to the exception handler with no sender, the entries after it are skipped,
// and loading goes on. Never throws.
void EnterSubstitutions(const std::vector<TSubstitution> &list) noexcept;

inline void EnterStartupSubstitutions(bool b3) noexcept { EnterSubstitutions(StartupSubstitutions(b3)); }
