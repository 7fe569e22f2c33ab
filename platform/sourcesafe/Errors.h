// How the engine reports refusals: one automation error per case, with a
// stable code, a non-zero help context (0 is reserved for the writable-copy
// refusal, which callers recognise by it) and a message a user understands.
#pragma once

#include "SSAuto.h"

namespace qgt::ss {

[[noreturn]] void fail(std::uint32_t code, const QString &message);
// The one error with help context 0: a writable local copy was not replaced.
[[noreturn]] void failWritableCopy(const QString &localPath);

} // namespace qgt::ss
