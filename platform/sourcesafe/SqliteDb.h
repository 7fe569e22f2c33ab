// The engine's store: a connection, prepared statements cached per
// connection (bind / step / columns), and transactions that roll back unless
// committed. Two stores implement it (StoreBackend.h): SQLite in the
// database folder (the default, one machine) and a PostgreSQL server named
// in srcsafe.ini (a team on several machines). Engine code writes its SQL
// once, in SQLite's words; the server store translates the few differences
// (placeholders, INSERT OR REPLACE, last insert id, reserved column names)
// once per statement, never with values in the text (every value is bound).
//
// SQLite settings (applied on every open; the WAL journal once the file is
// known to be a database of ours, see useWriteAheadLog): WAL journal, so
// readers never block the writer and the writer never blocks readers;
// synchronous=FULL, so a reported check-in survives a power loss;
// busy_timeout, so concurrent writers (the IDE, SS, another user) wait for
// each other instead of failing; foreign keys on. Writers use BEGIN
// IMMEDIATE: they take the write lock first, so two writers never deadlock
// upgrading read locks. The server store keeps the same rules with a
// transaction-wide lock every writer takes first (PgStore.cpp).
//
// One connection per database object (an opened IVSSDatabase); never used
// across fork() and never shared between threads.
//
// Errors: SqliteError (message names the failing statement's error; the
// server store raises the same type, busy for lock waits and serialisation
// failures).
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include <stdexcept>
#include <string>

namespace qgt::ss {

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string &message, const std::string &reason = {})
        : std::runtime_error(message), m_code(code), m_reason(reason.empty() ? message : reason)
    {
    }
    int code() const { return m_code; }
    bool isBusy() const;
    // The store's own words for the failure, without the statement.
    QString reason() const { return QString::fromStdString(m_reason); }

private:
    int m_code;
    std::string m_reason;
};

// A prepared statement of either store.
class Statement {
public:
    virtual ~Statement() = default;
    // Binding (1-based, as SQLite).
    virtual Statement &bind(int index, std::int64_t value) = 0;
    Statement &bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    virtual Statement &bind(int index, const QString &value) = 0;
    virtual Statement &bind(int index, const QByteArray &blob) = 0;
    virtual Statement &bindNull(int index) = 0;
    // Steps once: true while a row is available.
    virtual bool step() = 0;
    void run(); // steps to completion, for statements without rows
    virtual std::int64_t int64(int column) const = 0;
    // An int column; throws SqliteError (SQLITE_RANGE) when the stored
    // number does not fit, as only a damaged database can hold.
    int integer(int column) const;
    virtual QString text(int column) const = 0;
    virtual QByteArray blob(int column) const = 0;
    // A blob without copying it: valid until the next step or reset.
    virtual const char *blobData(int column, std::int64_t &size) const = 0;
    virtual bool isNull(int column) const = 0;
    virtual void reset() = 0; // clears bindings too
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

class StoreBackend;

class Connection {
public:
    enum class Dialect { Sqlite, Postgres };
    // Read: one snapshot. Write: may change anything; one such writer at a
    // time. Items: changes only the items it locks (lockItem) before reading
    // them; on a server, writers of different items go side by side (on a
    // file, as Write). Records: reads one snapshot and writes only the
    // user's working-file records; on a server it never waits for writers
    // (on a file, as Write).
    enum class TxKind { Read, Write, Items, Records };

    // Opens an SQLite file (create = also creates the file) and applies the
    // settings above.
    Connection(const QString &path, bool create);
    // Connects to a PostgreSQL server (a postgresql:// address without a
    // password; see PgStore.h).
    static std::unique_ptr<Connection> openServer(const QString &url);
    explicit Connection(std::unique_ptr<StoreBackend> backend);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    Dialect dialect() const;
    // Switches an SQLite file to the write-ahead log (the mode every user of
    // a database shares) unless it is in it already. Nothing for a server.
    void useWriteAheadLog();
    void exec(const char *sql);   // one or more statements, no results, no values
    Query query(const char *sql); // cached prepared statement
    std::int64_t lastInsertId() const;
    int changes() const;
    bool inTransaction() const;
    // Transactions as Transaction, ReadScope and WriteBatch use them.
    void begin(TxKind kind);
    void commit();
    void rollback();
    void savepoint(TxKind kind);
    void releaseSavepoint();
    void rollbackToSavepoint();
    // In an Items transaction: waits until no other writer changes `item`,
    // and keeps it so until the transaction ends. Call before reading what
    // the change depends on. Nothing to do where writers take turns.
    void lockItem(std::int64_t item);
    // How long a writer waits for another before failing busy; 0 = not at all.
    void setBusyTimeout(int ms);
    // Back to waiting for other writers as every open connection does.
    void restoreBusyTimeout();

    // The header of the write-ahead log's index as every connection to the
    // database shares it in memory: it changes with every commit, by any
    // process, and with every restart of the log. Reading it takes no lock
    // and no system call, so comparing it tells cheaply whether anything was
    // committed since. Empty when it can not be read consistently now (no
    // shared index, a writer is updating it, or a server store): the caller
    // assumes a change.
    using WalMark = std::array<std::uint32_t, 12>;
    std::optional<WalMark> walMark() const;

    // What the database was after its last commit that changed anything,
    // kept in the database itself: every such commit, by any program of
    // this format, gives it a new random value (a statement that changes
    // rows outside a transaction runs in one of its own for that). Equal
    // marks read at two times, even in two processes, mean nothing was
    // changed in between, so a program may keep what it derived from the
    // database across runs (ProjectDiff's snapshot). Read it inside the
    // transaction that reads what it stands for. On a server store it counts
    // the commits of writers (working-file records aside).
    std::optional<QString> commitMark();
    // The items changed by the commits since `mark` (a commitMark of this
    // database). Empty optional when that can not be told item by item (a
    // change of the tree or of the database as a whole among them, a mark
    // of another database or from before the log, or a file store, which
    // keeps no log): then anything may have changed.
    std::optional<std::vector<std::int64_t>> changedSince(const QString &mark);

private:
    std::unique_ptr<StoreBackend> m_b;
};

// BEGIN IMMEDIATE (write) or BEGIN DEFERRED (read snapshot); rolls back in the
// destructor unless commit() was called. Inside a transaction that is open
// already (a batch of operations, see WriteBatch) it is a savepoint instead:
// commit() keeps its changes in the enclosing transaction, and leaving the
// scope without commit() undoes exactly its own changes.
class Transaction {
public:
    enum Kind { Read, Write, Items, Records }; // as Connection::TxKind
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
