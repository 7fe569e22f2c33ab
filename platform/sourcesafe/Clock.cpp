#include "Clock.h"

#include <ctime>

namespace qgt::ss::clock {

namespace {

std::int64_t offset = 0;

std::int64_t nsOf(const struct timespec &t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

std::int64_t read(clockid_t id)
{
    struct timespec now {};
    ::clock_gettime(id, &now);
    return nsOf(now) + offset;
}

} // namespace

std::int64_t nowNs() { return read(CLOCK_REALTIME); }
std::int64_t coarseNowNs() { return read(CLOCK_REALTIME_COARSE); }

std::int64_t coarseTickNs()
{
    struct timespec tick {};
    ::clock_getres(CLOCK_REALTIME_COARSE, &tick);
    return nsOf(tick);
}

void setOffsetForTesting(std::int64_t offsetNs) { offset = offsetNs; }

} // namespace qgt::ss::clock
