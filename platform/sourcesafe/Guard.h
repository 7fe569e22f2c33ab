// Every automation call runs inside guard(): SQLite and other failures
// become automation errors with a message, so callers see one error type.
#pragma once

#include "Errors.h"
#include "SqliteDb.h"

#include <sqlite3.h>

namespace qgt::ss {

template <typename F>
auto guard(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const EVSSAutomationError &) {
        throw;
    } catch (const SqliteError &e) {
        if (e.isBusy())
            fail(ESS_GENERIC, QStringLiteral("The database is busy; another user is changing it. Please try again."));
        if ((e.code() & 0xff) == SQLITE_CANTOPEN) // a lost connection or a file that can not be opened
            fail(ESS_BAD_DATABASE, QStringLiteral("The database can not be read: %1").arg(e.reason()));
        fail(ESS_BAD_DATABASE,
             QStringLiteral("The database can not be read (%1); it may be damaged, run `ssadmin check`")
                 .arg(e.reason()));
    } catch (const std::bad_alloc &) {
        fail(ESS_GENERIC, QStringLiteral("Out of memory"));
    }
}

} // namespace qgt::ss
