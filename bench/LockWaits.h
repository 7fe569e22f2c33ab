// The lock waits a PostgreSQL server logged (log_lock_waits): every wait
// that outlasted deadlock_timeout gets a line when it ends,
//   "process 123 acquired ExclusiveLock on advisory lock [16384,81,1195463749,1] after 12.345 ms"
// ("failed to acquire" when it ended in an error), after a "still waiting"
// line at deadlock_timeout. Waits shorter than deadlock_timeout leave no
// line and are not counted.
#pragma once

#include <QByteArray>
#include <QString>
#include <map>

namespace qgt::bench {

struct LockWaitKind {
    int waits = 0;
    double seconds = 0;
};

struct LockWaits {
    int waits = 0;      // waits that ended (acquired or failed)
    double seconds = 0; // their time, summed over every waiting session
    int unfinished = 0; // "still waiting" with no end in the text (e.g. ended by lock_timeout)
    // By what was waited for: "database lock" (an advisory lock of one
    // 64-bit key, the writers' lock of the whole database), "item locks"
    // (advisory locks of two 32-bit keys), "rows" (a row another
    // transaction changed: its transaction or the tuple), "tables" (a
    // table's lock), "table growth" (adding pages to a table), "other".
    std::map<QString, LockWaitKind> byKind;
};

// The waits in `log`, a piece of the server's log.
LockWaits lockWaitsInLog(const QByteArray &log);

// "3.210 s in 120 waits (database lock 0.000 s / 0, item locks 0.120 s / 8, rows 3.090 s / 112)"
QString describe(const LockWaits &w);

} // namespace qgt::bench
