// The server store lives in a module of its own, libqgtpgstore.so beside the
// programs, so that libpq and everything it pulls in (TLS, Kerberos, LDAP)
// is loaded only by a program that opens a database on a server: SQLite
// databases, the common case, never load it. The engine finds the module in
// the folder of the program or library it is linked into (never through a
// path from the environment or the database folder) and calls its entry
// points by these names; a module of another build fails to match them.
#pragma once

#include "StoreBackend.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <string>

namespace qgt::ss {

inline constexpr const char *PgStoreModuleName = "libqgtpgstore.so";

// Opens a connection; throws SqliteError. `requests` counts the round trips.
using PgStoreOpen = StoreBackend *(*)(const QString &url, std::atomic<std::uint64_t> &requests);
inline constexpr const char *PgStoreOpenSymbol = "qgt_pgstore_open_v1";
// Checks a server address (see checkServerAddress); throws SqliteError.
using PgStoreCheckAddress = void (*)(const QString &url);
inline constexpr const char *PgStoreCheckAddressSymbol = "qgt_pgstore_check_address_v1";

// The module's folder: the one holding the engine's own file.
QString pgStoreModuleFolder();

} // namespace qgt::ss
