// Counts the live objects of one model class for the leak checks that run
// when the library is unloaded.
//
// The counter is a member of the counted object, not a statement in its
// constructors: a member is built before the constructor's body runs and
// destroyed again when that body throws, so a constructor that fails leaves
// the count as it found it. Copies count as objects of their own.
#pragma once

class TQGTLiveCounter {
public:
    explicit TQGTLiveCounter(int &count) : m_count(count) { ++m_count; }
    TQGTLiveCounter(const TQGTLiveCounter &other) : m_count(other.m_count) { ++m_count; }
    TQGTLiveCounter &operator=(const TQGTLiveCounter &) { return *this; } // same class, same count
    ~TQGTLiveCounter() { --m_count; }

private:
    int &m_count; // the class's count, owned by its unit
};
