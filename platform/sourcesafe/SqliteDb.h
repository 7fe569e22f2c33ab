// A small RAII layer over SQLite's C API, just what the engine needs:
// a connection with the settings every database user must share, prepared
// statements cached per connection, and transactions that roll back unless
// committed.
//
// Settings (applied on every open; the WAL journal once the file is known to
// be a database of ours, see useWriteAheadLog): WAL journal, so readers never block the
// writer and the writer never blocks readers; synchronous=FULL, so a
// reported check-in survives a power loss; busy_timeout, so concurrent
// writers (the IDE, SS, another user) wait for each other instead of failing;
// foreign keys on. Writers use BEGIN IMMEDIATE: they take the write lock
// first, so two writers never deadlock upgrading read locks.
//
// One connection per database object (an opened IVSSDatabase); never used
// across fork() and never shared between threads.
//
// Errors: SqliteError (message names the failing statement's error).
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace qgt::ss {

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string &message, const std::string &reason = {})
        : std::runtime_error(message), m_code(code), m_reason(reason.empty() ? message : reason)
    {
    }
    int code() const { return m_code; }
    bool isBusy() const;
    // SQLite's own words for the failure, without the statement.
    QString reason() const { return QString::fromStdString(m_reason); }

private:
    int m_code;
    std::string m_reason;
};

class Statement {
public:
    Statement(sqlite3 *db, sqlite3_stmt *stmt) : m_db(db), m_stmt(stmt) {}
    // Binding (1-based, as SQLite).
    Statement &bind(int index, std::int64_t value);
    Statement &bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement &bind(int index, const QString &value);
    Statement &bind(int index, const QByteArray &blob);
    Statement &bindNull(int index);
    // Steps once: true while a row is available.
    bool step();
    void run(); // steps to completion, for statements without rows
    std::int64_t int64(int column) const;
    // An int column; throws SqliteError (SQLITE_RANGE) when the stored
    // number does not fit, as only a damaged database can hold.
    int integer(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    // A blob without copying it: valid until the next step or reset.
    const char *blobData(int column, std::int64_t &size) const;
    bool isNull(int column) const;
    void reset(); // clears bindings too

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt;
};

// A use of a cached statement: resets it when the scope ends.
class Query {
public:
    explicit Query(Statement &s) : m_s(s) {}
    ~Query() { m_s.reset(); }
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;
    Statement *operator->() { return &m_s; }
    Statement &operator*() { return m_s; }

private:
    Statement &m_s;
};

class Connection {
public:
    // Opens (create = also creates the file) and applies the settings above.
    Connection(const QString &path, bool create);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Switches the file to the write-ahead log (the mode every user of a
    // database shares) unless it is in it already.
    void useWriteAheadLog();
    void exec(const char *sql);   // one or more statements, no results
    Query query(const char *sql); // cached prepared statement
    std::int64_t lastInsertId() const;
    int changes() const;
    bool inTransaction() const;
    sqlite3 *handle() const { return m_db; }
    // Back to waiting for other writers as every open connection does.
    void restoreBusyTimeout();

    // The header of the write-ahead log's index as every connection to the
    // database shares it in memory: it changes with every commit, by any
    // process, and with every restart of the log. Reading it takes no lock
    // and no system call, so comparing it tells cheaply whether anything was
    // committed since. Empty when it can not be read consistently now (no
    // shared index, or a writer is updating it): the caller assumes a change.
    using WalMark = std::array<std::uint32_t, 12>;
    std::optional<WalMark> walMark() const;

private:
    sqlite3 *m_db = nullptr;
    // Keyed by the literal's address; hashed, since status looks a statement up per call.
    std::unordered_map<const char *, std::unique_ptr<Statement>> m_cache;
    std::unordered_map<const char *, sqlite3_stmt *> m_raw;
};

// BEGIN IMMEDIATE (write) or BEGIN DEFERRED (read snapshot); rolls back in the
// destructor unless commit() was called. Inside a transaction that is open
// already (a batch of operations, see WriteBatch) it is a savepoint instead:
// commit() keeps its changes in the enclosing transaction, and leaving the
// scope without commit() undoes exactly its own changes.
class Transaction {
public:
    enum Kind { Read, Write };
    Transaction(Connection &c, Kind kind);
    ~Transaction();
    void commit();

private:
    Connection &m_c;
    bool m_nested = false;
    bool m_done = false;
};

// The reads of one call in one snapshot: a single lock cycle on the database
// (each statement outside a transaction takes and drops SQLite's locks, which
// dominates a call made of a few indexed lookups), and answers that agree
// with each other. Joins the caller's transaction when one is open. commit()
// ends it keeping anything written inside (a write upgrades the snapshot, or
// fails busy when another writer got in first); leaving the scope without
// commit() rolls back.
class ReadScope {
public:
    explicit ReadScope(Connection &c);
    ~ReadScope();
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;
    void commit();

private:
    Connection &m_c;
    bool m_own = false; // began the transaction (and so ends it)
};

} // namespace qgt::ss
