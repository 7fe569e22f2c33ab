// The largest single allocation a piece of code makes, for the tests that
// keep a parser from reserving what a damaged or hostile file claims.
// Measured through the address sanitizer's allocation hooks, so only in a
// sanitizer build (the dev preset); elsewhere it is not available.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace qgt::test {

// True when this build can measure allocations.
bool canMeasureAllocations();

// The size in bytes of the largest block allocated while `work` ran (0 when
// none); nothing when this build cannot measure. Not for concurrent use.
std::optional<size_t> largestAllocationDuring(const std::function<void()> &work);

} // namespace qgt::test

// Skips the current test when the build cannot measure allocations.
#define QGT_SKIP_WITHOUT_ALLOCATION_HOOKS()                                                           \
    do {                                                                                              \
        if (!qgt::test::canMeasureAllocations())                                                      \
            GTEST_SKIP() << "allocation sizes are measured only in the sanitizer build (preset dev)"; \
    } while (false)
