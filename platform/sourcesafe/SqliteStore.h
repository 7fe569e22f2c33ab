// The SQLite store (see SqliteDb.h for its settings).
#pragma once

#include "StoreBackend.h"

namespace qgt::ss {

std::unique_ptr<StoreBackend> openSqliteStore(const QString &path, bool create);

} // namespace qgt::ss
