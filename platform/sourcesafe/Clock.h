// The engine's clock. Every reading of the wall time in the engine comes
// from here: version and check-out dates, and the line before which a change
// of a working file counts as settled. Tests move the clock forward instead
// of waiting for time to pass.
#pragma once

#include <cstdint>

namespace qgt::ss::clock {

// Nanoseconds since the epoch (CLOCK_REALTIME).
std::int64_t nowNs();
// The coarse clock that local file systems stamp file times with, and the
// length of its tick.
std::int64_t coarseNowNs();
std::int64_t coarseTickNs();

inline long long nowMs() { return nowNs() / 1'000'000; }

// For tests: every reading from now on is `offsetNs` later than the wall
// time (0 puts the clock back). Not thread-safe; set it while no engine
// work runs.
void setOffsetForTesting(std::int64_t offsetNs);

} // namespace qgt::ss::clock
