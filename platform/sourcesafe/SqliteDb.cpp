#include "SqliteDb.h"

#include <sqlite3.h>
#include <limits>
#include <tuple>

namespace qgt::ss {

namespace {

// Long enough for a large check-in by another process to finish: writers
// hold the lock for the length of one check-in at most.
constexpr int BusyTimeoutMs = 60000;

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

} // namespace

bool SqliteError::isBusy() const { return (m_code & 0xff) == SQLITE_BUSY || (m_code & 0xff) == SQLITE_LOCKED; }

Statement &Statement::bind(int index, std::int64_t value)
{
    int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        fail(m_db, rc, "bind");
    return *this;
}

Statement &Statement::bind(int index, const QString &value)
{
    QByteArray utf8 = value.toUtf8();
    int rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail(m_db, rc, "bind");
    return *this;
}

Statement &Statement::bind(int index, const QByteArray &blob)
{
    // An empty blob stays a blob (zero length), not NULL.
    int rc =
        sqlite3_bind_blob(m_stmt, index, blob.constData() ? blob.constData() : "", int(blob.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail(m_db, rc, "bind");
    return *this;
}

Statement &Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool Statement::step()
{
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, rc, sqlite3_sql(m_stmt));
}

void Statement::run()
{
    while (step()) {
    }
}

std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

int Statement::integer(int column) const
{
    const std::int64_t value = int64(column);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw SqliteError(SQLITE_RANGE, "a stored number is out of range");
    return static_cast<int>(value);
}

QString Statement::text(int column) const
{
    auto p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
}

QByteArray Statement::blob(int column) const
{
    auto p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return p ? QByteArray(p, sqlite3_column_bytes(m_stmt, column)) : QByteArray();
}

const char *Statement::blobData(int column, std::int64_t &size) const
{
    auto p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    size = sqlite3_column_bytes(m_stmt, column);
    return p;
}

bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

Connection::Connection(const QString &path, bool create)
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

void Connection::useWriteAheadLog()
{
    auto q = query("PRAGMA journal_mode");
    if (q->step() && q->text(0).compare(u"wal", Qt::CaseInsensitive) == 0)
        return;
    q->reset();
    exec("PRAGMA journal_mode=WAL");
}

Connection::~Connection()
{
    m_cache.clear();
    for (auto &[key, stmt] : m_raw)
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

void Connection::exec(const char *sql)
{
    char *error = nullptr;
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteError(rc, message);
    }
}

Query Connection::query(const char *sql)
{
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK)
            fail(m_db, rc, sql);
        m_raw[sql] = stmt;
        it = m_cache.emplace(sql, std::make_unique<Statement>(m_db, stmt)).first;
    }
    return Query(*it->second);
}

std::int64_t Connection::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
int Connection::changes() const { return sqlite3_changes(m_db); }
void Connection::restoreBusyTimeout() { sqlite3_busy_timeout(m_db, BusyTimeoutMs); }
bool Connection::inTransaction() const { return !sqlite3_get_autocommit(m_db); }

std::optional<Connection::WalMark> Connection::walMark() const
{
    // The index lives in the shared-memory regions the VFS maps for the
    // database file; region 0 starts with two copies of the 48-byte header
    // (SQLite's documented WAL-index format). A writer updates the second
    // copy, then the first; a reader that finds both equal and initialised
    // has read one whole header, as SQLite's own readers check.
    constexpr int RegionSize = 32768;
    constexpr int Words = std::tuple_size_v<WalMark>;
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap || !file->pMethods->xShmBarrier)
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

Transaction::Transaction(Connection &c, Kind kind) : m_c(c), m_nested(c.inTransaction())
{
    if (m_nested)
        c.query("SAVEPOINT operation")->run();
    else
        c.exec(kind == Write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            if (m_nested)
                m_c.exec("ROLLBACK TO operation; RELEASE operation");
            else
                m_c.exec("ROLLBACK");
        } catch (...) {
            // The transaction is gone already (SQLite rolled it back itself).
        }
    }
}

void Transaction::commit()
{
    if (m_nested)
        m_c.query("RELEASE operation")->run();
    else
        m_c.exec("COMMIT");
    m_done = true;
}

ReadScope::ReadScope(Connection &c) : m_c(c)
{
    if (!c.inTransaction()) {
        c.query("BEGIN DEFERRED")->run();
        m_own = true;
    }
}

ReadScope::~ReadScope()
{
    if (m_own) {
        try {
            m_c.exec("ROLLBACK");
        } catch (...) {
            // Already ended by SQLite itself.
        }
    }
}

void ReadScope::commit()
{
    if (m_own) {
        m_c.query("COMMIT")->run();
        m_own = false;
    }
}

} // namespace qgt::ss
