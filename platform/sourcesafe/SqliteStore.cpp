// The SQLite store: the database file in the database folder.
#include "SqliteStore.h"

#include <sqlite3.h>
#include <tuple>
#include <unordered_map>

namespace qgt::ss {

std::atomic<std::uint64_t> &storeRequests()
{
    static std::atomic<std::uint64_t> count{0};
    return count;
}

namespace {

[[noreturn]] void fail(sqlite3 *db, int rc, const char *what)
{
    const std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw SqliteError(rc, std::string(what) + ": " + reason, reason);
}

// qgt_fold(text): the text case-folded for every letter, as names are
// compared (SQLite's own NOCASE folds ASCII letters only).
void foldFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    const auto text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray folded = QString::fromUtf8(text ? text : "", sqlite3_value_bytes(argv[0])).toCaseFolded().toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

class SqliteStore;

// True for a statement that inserts, updates or deletes rows (not a pragma,
// a schema change or transaction control).
bool changesRows(sqlite3_stmt *stmt)
{
    if (sqlite3_stmt_readonly(stmt))
        return false;
    const QByteArray sql = QByteArray(sqlite3_sql(stmt)).trimmed().left(7).toUpper();
    for (const char *verb : {"INSERT", "UPDATE", "DELETE", "REPLACE", "WITH"})
        if (sql.startsWith(verb))
            return true;
    return false;
}

class SqliteStatement : public Statement {
public:
    SqliteStatement(SqliteStore &store, sqlite3 *db, sqlite3_stmt *stmt)
        : m_store(store), m_db(db), m_stmt(stmt), m_changesRows(changesRows(stmt))
    {
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    Statement &bind(int index, std::int64_t value) override
    {
        check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    using Statement::bind;
    Statement &bind(int index, const QString &value) override
    {
        QByteArray utf8 = value.toUtf8();
        check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement &bind(int index, const QByteArray &blob) override
    {
        // An empty blob stays a blob (zero length), not NULL.
        check(sqlite3_bind_blob(m_stmt, index, blob.constData() ? blob.constData() : "", int(blob.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement &bindNull(int index) override
    {
        sqlite3_bind_null(m_stmt, index);
        return *this;
    }
    bool step() override;
    // sqlite3_step, its errors thrown.
    bool stepHere()
    {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(m_db, rc, sqlite3_sql(m_stmt));
    }
    std::int64_t int64(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    QString text(int column) const override
    {
        auto p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    QByteArray blob(int column) const override
    {
        auto p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return p ? QByteArray(p, sqlite3_column_bytes(m_stmt, column)) : QByteArray();
    }
    const char *blobData(int column, std::int64_t &size) const override
    {
        auto p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        size = sqlite3_column_bytes(m_stmt, column);
        return p;
    }
    bool isNull(int column) const override { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    void reset() override
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail(m_db, rc, "bind");
    }

    SqliteStore &m_store;
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt;
    bool m_changesRows;
};

class SqliteStore : public StoreBackend {
public:
    SqliteStore(const QString &path, bool create)
    {
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
            sqlite3_close(m_db);
            m_db = nullptr;
            throw SqliteError(rc, message);
        }
        try {
            sqlite3_extended_result_codes(m_db, 1);
            sqlite3_create_function_v2(m_db, "qgt_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldFunction,
                                       nullptr, nullptr, nullptr);
            sqlite3_busy_timeout(m_db, BusyTimeoutMs);
            // The journal mode is set by useWriteAheadLog(): on a file in another
            // mode it is a write, not made before the file is known to be ours.
            exec("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
            // Reads of stored contents through a read-only memory map instead of a
            // read() per page: a get reads every chunk of a project. SQLite maps
            // read-only, so a stray write can not reach the file; the database is
            // always on a local disk (network file systems are refused).
            exec("PRAGMA mmap_size=1073741824;");
        } catch (...) {
            // A damaged file can fail the first statement: no destructor runs
            // for a half-made connection, so it is closed here.
            sqlite3_close(m_db);
            m_db = nullptr;
            throw;
        }
    }

    ~SqliteStore() override
    {
        m_cache.clear(); // finalises every statement before the close
        sqlite3_close(m_db);
    }

    Connection::Dialect dialect() const override { return Connection::Dialect::Sqlite; }

    void useWriteAheadLog() override
    {
        Query q(prepare("PRAGMA journal_mode"));
        if (q->step() && q->text(0).compare(u"wal", Qt::CaseInsensitive) == 0)
            return;
        q->reset();
        exec("PRAGMA journal_mode=WAL");
    }

    void exec(const char *sql) override
    {
        ++storeRequests();
        char *error = nullptr;
        int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
        if (rc != SQLITE_OK) {
            std::string message = error ? error : sqlite3_errstr(rc);
            sqlite3_free(error);
            throw SqliteError(rc, message);
        }
    }

    Statement &prepare(const char *sql) override
    {
        ++storeRequests(); // every use of a statement starts with this
        auto it = m_cache.find(sql);
        if (it == m_cache.end()) {
            sqlite3_stmt *stmt = nullptr;
            int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            if (rc != SQLITE_OK)
                fail(m_db, rc, sql);
            it = m_cache.emplace(sql, std::make_unique<SqliteStatement>(*this, m_db, stmt)).first;
        }
        return *it->second;
    }

    std::int64_t lastInsertId() const override { return sqlite3_last_insert_rowid(m_db); }
    int changes() const override { return sqlite3_changes(m_db); }
    bool inTransaction() const override { return !sqlite3_get_autocommit(m_db); }
    void begin(Connection::TxKind kind) override
    {
        // Records are written only if the database is free now: a reader
        // that remembers what it saw never waits for a writer (a record not
        // written only means hashing the file again).
        m_recordsOnly = kind == Connection::TxKind::Records;
        if (m_recordsOnly)
            sqlite3_busy_timeout(m_db, 0);
        if (kind == Connection::TxKind::Write || kind == Connection::TxKind::Items)
            Query(prepare("BEGIN IMMEDIATE"))->run();
        else
            Query(prepare("BEGIN DEFERRED"))->run();
        m_changesAtBegin = sqlite3_total_changes64(m_db);
    }
    void commit() override
    {
        // Rows changed since BEGIN: the database gets a new mark with them.
        if (sqlite3_total_changes64(m_db) != m_changesAtBegin)
            renewCommitMark();
        Query(prepare("COMMIT"))->run();
        endRecordsOnly();
    }
    void endRecordsOnly()
    {
        if (m_recordsOnly)
            sqlite3_busy_timeout(m_db, m_busyMs);
        m_recordsOnly = false;
    }
    // A statement that changes rows outside a transaction runs in one of its
    // own, so that its change renews the commit mark as well.
    bool stepAlone(SqliteStatement &statement)
    {
        begin(Connection::TxKind::Write);
        try {
            while (statement.stepHere()) {
            } // statements that change rows return none here
            commit();
        } catch (...) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); // gone already when COMMIT failed
            throw;
        }
        return false;
    }
    std::optional<QString> commitMark() override
    {
        Query q(prepare("SELECT value FROM meta WHERE key = 'commit_mark'"));
        return q->step() ? std::optional(q->text(0)) : std::nullopt;
    }
    void rollback() override
    {
        endRecordsOnly();
        exec("ROLLBACK");
    }
    void savepoint(Connection::TxKind) override { Query(prepare("SAVEPOINT operation"))->run(); }
    void releaseSavepoint() override { Query(prepare("RELEASE operation"))->run(); }
    void rollbackToSavepoint() override { exec("ROLLBACK TO operation; RELEASE operation"); }
    void setBusyTimeout(int ms) override
    {
        m_busyMs = ms;
        sqlite3_busy_timeout(m_db, m_recordsOnly ? 0 : ms);
    }

    std::optional<Connection::WalMark> walMark() const override
    {
        // The index lives in the shared-memory regions the VFS maps for the
        // database file; region 0 starts with two copies of the 48-byte header
        // (SQLite's documented WAL-index format). A writer updates the second
        // copy, then the first; a reader that finds both equal and initialised
        // has read one whole header, as SQLite's own readers check.
        using WalMark = Connection::WalMark;
        constexpr int RegionSize = 32768;
        constexpr int Words = std::tuple_size_v<WalMark>;
        sqlite3_file *file = nullptr;
        if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
            || !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap
            || !file->pMethods->xShmBarrier)
            return std::nullopt;
        void volatile *region = nullptr;
        if (file->pMethods->xShmMap(file, 0, RegionSize, 0, &region) != SQLITE_OK || !region)
            return std::nullopt;
        auto words = static_cast<const volatile std::uint32_t *>(region);
        WalMark first{}, second{};
        for (int i = 0; i < Words; ++i)
            first[size_t(i)] = words[i];
        file->pMethods->xShmBarrier(file);
        for (int i = 0; i < Words; ++i)
            second[size_t(i)] = words[Words + i];
        const bool initialised = reinterpret_cast<const unsigned char *>(first.data())[12] != 0; // isInit
        if (first != second || !initialised)
            return std::nullopt;
        return first;
    }

private:
    void renewCommitMark()
    {
        unsigned char random[16];
        sqlite3_randomness(sizeof random, random);
        const QString mark =
            QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex());
        Query q(prepare("INSERT OR REPLACE INTO meta(key, value) VALUES ('commit_mark', ?)"));
        q->bind(1, mark).run();
    }

    sqlite3 *m_db = nullptr;
    sqlite3_int64 m_changesAtBegin = 0;
    int m_busyMs = BusyTimeoutMs;
    bool m_recordsOnly = false; // in a TxKind::Records transaction (waits for no writer)
    // Keyed by the literal's address; hashed, since status looks a statement up per call.
    std::unordered_map<const char *, std::unique_ptr<SqliteStatement>> m_cache;
};

bool SqliteStatement::step()
{
    if (m_changesRows && sqlite3_get_autocommit(m_db))
        return m_store.stepAlone(*this);
    return stepHere();
}

} // namespace

std::unique_ptr<StoreBackend> openSqliteStore(const QString &path, bool create)
{
    return std::make_unique<SqliteStore>(path, create);
}

} // namespace qgt::ss
