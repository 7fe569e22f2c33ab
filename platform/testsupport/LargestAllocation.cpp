#include "LargestAllocation.h"

#include <atomic>

// The sanitizer runtime's hook interface; absent (null) without a sanitizer.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *))
    __attribute__((weak));

namespace qgt::test {

namespace {

std::atomic<bool> recording{false};
std::atomic<size_t> largest{0};

void onMalloc(const volatile void *, size_t size)
{
    if (!recording.load(std::memory_order_relaxed))
        return;
    size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void onFree(const volatile void *) {}

bool installHooks()
{
    // Hooks cannot be removed once installed; they stay quiet unless recording.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr
                                  && __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    return installed;
}

} // namespace

bool canMeasureAllocations() { return installHooks(); }

std::optional<size_t> largestAllocationDuring(const std::function<void()> &work)
{
    if (!installHooks())
        return std::nullopt;
    largest = 0;
    recording = true;
    try {
        work();
    } catch (...) {
        recording = false;
        throw;
    }
    recording = false;
    return largest.load();
}

} // namespace qgt::test
