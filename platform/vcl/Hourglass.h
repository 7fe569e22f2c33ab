// Shows the hourglass (wait) cursor for the lifetime of the guard and
// restores the previous cursor however the scope ends. Guards nest.
#pragma once

namespace qgt::vcl {

class HourglassGuard {
public:
    HourglassGuard();
    ~HourglassGuard();
    HourglassGuard(const HourglassGuard &) = delete;
    HourglassGuard &operator=(const HourglassGuard &) = delete;

    // True while at least one guard is alive (for tests and assertions).
    static bool active();

private:
    bool m_applied = false;
};

} // namespace qgt::vcl
