// What each store implements behind Connection (SqliteDb.h): the SQLite file
// (SqliteStore.cpp) and the PostgreSQL server (PgStore.cpp).
#pragma once

#include "SqliteDb.h"

#include <atomic>

namespace qgt::ss {

class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    virtual Connection::Dialect dialect() const = 0;
    virtual void exec(const char *sql) = 0;
    // The statement for this literal, prepared once per connection (the
    // literal's address is the key).
    virtual Statement &prepare(const char *sql) = 0;
    virtual std::int64_t lastInsertId() const = 0;
    virtual int changes() const = 0;
    virtual bool inTransaction() const = 0;
    virtual void begin(Connection::TxKind kind) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void savepoint(Connection::TxKind kind) = 0;
    virtual void releaseSavepoint() = 0;
    virtual void rollbackToSavepoint() = 0;
    virtual void lockItem(std::int64_t) {} // writers take turns for the whole database
    virtual void setBusyTimeout(int ms) = 0;
    virtual void useWriteAheadLog() {}
    virtual std::optional<Connection::WalMark> walMark() const { return std::nullopt; }
    virtual std::optional<QString> commitMark() { return std::nullopt; }
    virtual std::optional<std::vector<std::int64_t>> changedSince(const QString &) { return std::nullopt; }
};

// Requests the stores of this program have made so far: statements run on
// an SQLite file, round trips to a server. Tests read it to show that an
// operation's cost does not grow with the number of files.
// (The server store's module is given this counter when it opens a
// connection.)
std::atomic<std::uint64_t> &storeRequests();

// The default wait for another writer: long enough for a large check-in by
// another process to finish (writers hold the lock for one batch at most).
constexpr int BusyTimeoutMs = 60000;

} // namespace qgt::ss
