// The PostgreSQL store: a team's database on a server, named in srcsafe.ini
// by a "postgresql://host[:port]/dbname" address. Credentials come from
// libpq's usual places (~/.pgpass, PGPASSWORD, peer authentication), never
// from the address: one that carries a password is refused.
//
// The store is a module of its own, loaded on first use (PgStoreModule.h):
// these throw SqliteError naming what is missing when it can not be loaded.
#pragma once

#include "StoreBackend.h"

namespace qgt::ss {

// Throws SqliteError with a message for the user when `url` is not a
// postgresql:// address libpq understands, or carries a password.
void checkServerAddress(const QString &url);

std::unique_ptr<StoreBackend> openPgStore(const QString &url);

// The engine's SQL (written in SQLite's words) as the server reads it:
// placeholders numbered, INSERT OR REPLACE as an upsert, inserts into tables
// with an id returning it, reserved column names quoted. Only ever applied to
// the engine's own statement texts; values are always bound. Part of the
// module (its tests link it).
__attribute__((visibility("default"))) std::string translateForPostgres(const char *sql, bool &returnsId);

} // namespace qgt::ss
