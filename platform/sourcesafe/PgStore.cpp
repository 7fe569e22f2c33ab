// The PostgreSQL store.
//
// Writers keep SQLite's rule of one writer at a time: every write
// transaction takes one transaction-wide advisory lock first (waiting at most
// the busy timeout) and then works at READ COMMITTED, so it sees everything
// committed before it got the lock; of two exclusive check-outs of one file
// the second sees the first and is refused. Read scopes are REPEATABLE READ
// snapshots. A read scope that starts writing (a savepoint inside it) takes
// the lock and bumps the one row of qgt_writes, which every writer bumps:
// when anyone committed since the snapshot was taken the server refuses that
// update (a serialisation failure), reported busy, as SQLite refuses to
// upgrade a stale snapshot. A killed client's transaction is rolled back by
// the server; a commit returns once the server has flushed it
// (synchronous_commit stays on). Stored chunks are read through a cursor,
// a few MiB at a time, so a large file streams as it does from the file
// store. Statements that read binary columns get their results in binary
// form (no hex text to decode, half the bytes on the wire).
#include "PgStore.h"
#include "PgStoreModule.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace qgt::ss {

namespace {

// The key of the writers' lock (any number; one lock per database).
constexpr long long WriterLockKey = 0x5147415445;

constexpr Oid ByteaOid = 17;
constexpr Oid BoolOid = 16;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;
constexpr Oid TextOid = 25;
constexpr Oid VarcharOid = 1043;

bool isIntegerType(Oid type) { return type == Int8Oid || type == Int4Oid || type == Int2Oid; }

// A column of a binary result as a number: integers come in network byte
// order, booleans as one byte, text as its digits.
std::int64_t binaryInteger(const char *v, int length, Oid type)
{
    const auto *b = reinterpret_cast<const unsigned char *>(v);
    std::uint64_t n = 0;
    if (isIntegerType(type)) {
        for (int i = 0; i < length; ++i)
            n = (n << 8) | b[i];
        switch (length) {
        case 2:
            return static_cast<std::int16_t>(n);
        case 4:
            return static_cast<std::int32_t>(n);
        case 8:
            return static_cast<std::int64_t>(n);
        default:
            throw SqliteError(SQLITE_CORRUPT, "the server sent a damaged number");
        }
    }
    if (type == BoolOid)
        return length == 1 && b[0] != 0 ? 1 : 0;
    return std::strtoll(v, nullptr, 10); // libpq ends every value with a NUL
}

void checkAddress(const QString &url);

[[noreturn]] void failResult(PGconn *conn, const PGresult *res, const std::string &what)
{
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string reason = primary ? primary : PQerrorMessage(conn);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    int code = SQLITE_ERROR;
    const std::string s = state ? state : "";
    if (s == "40001" || s == "40P01" || s == "55P03" || s == "57014")
        code = SQLITE_BUSY; // serialisation failure, deadlock, lock or statement timeout
    else if (s.rfind("23", 0) == 0)
        code = SQLITE_CONSTRAINT;
    else if (PQstatus(conn) != CONNECTION_OK) {
        // Not a damaged database: say which server went away (its address
        // as libpq resolved it, which never holds the password).
        code = SQLITE_CANTOPEN;
        const std::string host = PQhost(conn) ? PQhost(conn) : "";
        const std::string port = PQport(conn) ? PQport(conn) : "";
        const std::string server = !host.empty() && host.front() == '/' ? "on socket " + host + "/.s.PGSQL." + port
                                                                        : "at " + host + ":" + port;
        reason = "the connection to the database server " + server + " was lost (" + reason + ")";
    }
    throw SqliteError(code, what + ": " + reason, reason);
}

// A result that must have succeeded; cleared when the scope ends.
class Result {
public:
    Result(PGconn *conn, PGresult *res, const std::string &what) : m_res(res)
    {
        const auto status = PQresultStatus(res);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            try {
                failResult(conn, res, what);
            } catch (...) {
                PQclear(res);
                throw;
            }
        }
    }
    ~Result() { PQclear(m_res); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    PGresult *get() const { return m_res; }

private:
    PGresult *m_res;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// bytea in the server's hex output ("\x0a1b...").
QByteArray decodeBytea(const char *text, int length)
{
    if (length < 2 || text[0] != '\\' || text[1] != 'x')
        return QByteArray(text, length); // not hex output: taken as it is
    QByteArray out((length - 2) / 2, Qt::Uninitialized);
    char *dst = out.data();
    for (int i = 2; i + 1 < length; i += 2) {
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            throw SqliteError(SQLITE_CORRUPT, "the server sent damaged binary data");
        *dst++ = static_cast<char>((hi << 4) | lo);
    }
    return out;
}

// Rows per answer of a cursor over stored chunks: at least a few, and as
// many more as fit in a few MiB (a chunk is at most 1 MiB; most source
// files are a few KiB packed), so a get of small files takes few round
// trips and a large file never sits whole in memory.
constexpr int MinCursorPage = 4;
constexpr int MaxCursorPage = 1024;
constexpr std::int64_t CursorPageBytes = 4 << 20;

class PgStore;

class PgStatement : public Statement {
public:
    // `columns`: the types of the result's columns, as the server
    // described the prepared statement.
    PgStatement(PgStore &store, std::string name, std::string sql, int params, bool returnsId, std::vector<Oid> columns,
                Oid citext)
        : m_store(store), m_name(std::move(name)), m_sql(std::move(sql)), m_returnsId(returnsId),
          m_streamed(readsStoredChunks(m_sql)), m_binary(!returnsId && wantsBinary(columns, citext)),
          m_values(size_t(params)), m_null(size_t(params), true), m_formats(size_t(params), 0),
          m_lengths(size_t(params), 0)
    {
    }
    ~PgStatement() override { clearResult(); }
    PgStatement(const PgStatement &) = delete;
    PgStatement &operator=(const PgStatement &) = delete;

    using Statement::bind;
    Statement &bind(int index, std::int64_t value) override { return set(index, std::to_string(value), 0); }
    Statement &bind(int index, const QString &value) override { return set(index, value.toStdString(), 0); }
    Statement &bind(int index, const QByteArray &blob) override { return set(index, blob.toStdString(), 1); }
    Statement &bindNull(int index) override
    {
        slot(index);
        m_null[size_t(index - 1)] = true;
        return *this;
    }
    bool step() override;
    std::int64_t int64(int column) const override
    {
        if (PQgetisnull(m_res, m_row, column))
            return 0;
        const char *v = PQgetvalue(m_res, m_row, column);
        if (m_binary)
            return binaryInteger(v, PQgetlength(m_res, m_row, column), PQftype(m_res, column));
        if (PQftype(m_res, column) == BoolOid)
            return v[0] == 't' ? 1 : 0;
        return std::strtoll(v, nullptr, 10);
    }
    QString text(int column) const override
    {
        if (PQgetisnull(m_res, m_row, column))
            return QString();
        if (m_binary && !isTextual(column))
            return QString::number(int64(column)); // as the text form spells a number
        return QString::fromUtf8(PQgetvalue(m_res, m_row, column), PQgetlength(m_res, m_row, column));
    }
    QByteArray blob(int column) const override
    {
        if (PQgetisnull(m_res, m_row, column))
            return QByteArray();
        const char *v = PQgetvalue(m_res, m_row, column);
        const int length = PQgetlength(m_res, m_row, column);
        if (m_binary)
            return isTextual(column) ? QByteArray(v, length) : text(column).toUtf8();
        return PQftype(m_res, column) == ByteaOid ? decodeBytea(v, length) : QByteArray(v, length);
    }
    const char *blobData(int column, std::int64_t &size) const override
    {
        if (m_binary && isTextual(column)) {
            // Straight from the server's answer: valid until the next step.
            size = PQgetlength(m_res, m_row, column);
            return PQgetvalue(m_res, m_row, column);
        }
        if (m_decoded.size() <= size_t(column))
            m_decoded.resize(size_t(column) + 1);
        m_decoded[size_t(column)] = blob(column);
        size = m_decoded[size_t(column)].size();
        return m_decoded[size_t(column)].constData();
    }
    bool isNull(int column) const override { return PQgetisnull(m_res, m_row, column); }
    void reset() override
    {
        clearResult();
        std::fill(m_null.begin(), m_null.end(), true);
    }

private:
    // Results come in binary form when they hold a binary column and every
    // column is of a type read here in that form; others stay text.
    static bool wantsBinary(const std::vector<Oid> &columns, Oid citext)
    {
        const auto known = [citext](Oid t) {
            return isIntegerType(t) || t == BoolOid || t == ByteaOid || t == TextOid || t == VarcharOid
                   || (citext != 0 && t == citext);
        };
        return std::any_of(columns.begin(), columns.end(), [](Oid t) { return t == ByteaOid; })
               && std::all_of(columns.begin(), columns.end(), known);
    }
    // Bytes as they are (bytea, text) rather than a number or a boolean.
    bool isTextual(int column) const
    {
        const Oid type = PQftype(m_res, column);
        return !isIntegerType(type) && type != BoolOid;
    }
    int resultFormat() const { return m_binary ? 1 : 0; }
    void slot(int index)
    {
        if (index < 1 || size_t(index) > m_values.size())
            throw SqliteError(SQLITE_RANGE, "bind: column index out of range");
    }
    Statement &set(int index, std::string value, int format)
    {
        slot(index);
        const size_t i = size_t(index - 1);
        m_values[i] = std::move(value);
        m_null[i] = false;
        m_formats[i] = format;
        m_lengths[i] = int(m_values[i].size());
        return *this;
    }
    void clearResult();
    // Rows of stored chunks (up to 1 MiB each) come through a cursor a few
    // at a time inside a transaction, so reading a large file never holds
    // all of it in memory; other statements come in one answer.
    static bool readsStoredChunks(const std::string &sql)
    {
        return sql.rfind("SELECT", 0) == 0 && sql.find("JOIN chunks") != std::string::npos;
    }
    void execute(const std::vector<const char *> &values);
    void openCursor(const std::vector<const char *> &values);
    bool fetchMore();
    void pageRead();

    PgStore &m_store;
    std::string m_name;
    std::string m_sql;
    bool m_returnsId;
    bool m_streamed;
    bool m_binary;
    bool m_cursorOpen = false;
    bool m_cursorAtEnd = false;
    bool m_closePending = false;
    std::uint64_t m_cursorTransaction = 0; // the store's transaction the cursor lives in
    std::vector<std::string> m_values;
    std::vector<bool> m_null;
    std::vector<int> m_formats;
    std::vector<int> m_lengths;
    PGresult *m_res = nullptr;
    bool m_executed = false;
    int m_row = -1;
    // Rows per page of the cursor, after the bytes of the last one.
    int m_pageRows = MinCursorPage;
    mutable std::vector<QByteArray> m_decoded;
};

class PgStore : public StoreBackend {
public:
    PgStore(const QString &url, std::atomic<std::uint64_t> &requests) : m_requests(requests)
    {
        checkAddress(url);
        const QByteArray address = url.toUtf8();
        const char *keys[] = {"dbname", "client_encoding", "application_name", nullptr};
        const char *values[] = {address.constData(), "UTF8", "Quillgate", nullptr};
        m_conn = PQconnectdbParams(keys, values, 1);
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
            std::string reason = m_conn ? PQerrorMessage(m_conn) : "out of memory";
            PQfinish(m_conn);
            m_conn = nullptr;
            while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
                reason.pop_back();
            throw SqliteError(SQLITE_CANTOPEN, "The database server can not be reached: " + reason, reason);
        }
        setBusyTimeout(BusyTimeoutMs);
        // A database being created has no qgt_writes yet; its creation is
        // the only writer.
        Result r(m_conn, PQexec(m_conn, "SELECT to_regclass('qgt_writes') IS NOT NULL, to_regtype('citext')::oid"),
                 "open");
        m_hasWriteMark = PQntuples(r.get()) == 1 && PQgetvalue(r.get(), 0, 0)[0] == 't';
        m_citext = PQntuples(r.get()) == 1 ? Oid(std::strtoul(PQgetvalue(r.get(), 0, 1), nullptr, 10)) : 0;
    }
    ~PgStore() override
    {
        m_cache.clear();
        PQfinish(m_conn);
    }

    PGconn *conn() const { return m_conn; }
    void countRequest() { ++m_requests; }
    void noteChanges(PGresult *res)
    {
        const char *n = PQcmdTuples(res);
        m_changes = n && *n ? std::atoi(n) : 0;
    }
    void noteInsertId(std::int64_t id) { m_lastId = id; }
    // Counts transactions begun, so a cursor is closed only in its own.
    std::uint64_t transactionNumber() const { return m_transactions; }
    bool inHealthyTransaction() const { return PQtransactionStatus(m_conn) == PQTRANS_INTRANS; }

    Connection::Dialect dialect() const override { return Connection::Dialect::Postgres; }

    void exec(const char *sql) override
    {
        bool returnsId = false;
        const std::string text = translateForPostgres(sql, returnsId);
        countRequest();
        Result r(m_conn, PQexec(m_conn, text.c_str()), sql);
        noteChanges(r.get());
        if (returnsId && PQntuples(r.get()) > 0)
            noteInsertId(std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10));
    }

    Statement &prepare(const char *sql) override
    {
        auto it = m_cache.find(sql);
        if (it != m_cache.end())
            return *it->second;
        bool returnsId = false;
        std::string text = translateForPostgres(sql, returnsId);
        const int params = countParameters(text);
        std::string name = "qgt" + std::to_string(m_cache.size() + 1);
        auto statement = std::make_unique<PgStatement>(*this, name, text, params, returnsId,
                                                       prepareAndDescribe(name, text, sql), m_citext);
        return *m_cache.emplace(sql, std::move(statement)).first->second;
    }

    std::int64_t lastInsertId() const override { return m_lastId; }
    int changes() const override { return m_changes; }
    bool inTransaction() const override { return PQtransactionStatus(m_conn) != PQTRANS_IDLE; }

    void begin(Connection::TxKind kind) override
    {
        ++m_transactions;
        if (kind == Connection::TxKind::Read) {
            run("BEGIN ISOLATION LEVEL REPEATABLE READ");
            return;
        }
        run("BEGIN ISOLATION LEVEL READ COMMITTED");
        try {
            takeWriterLock();
        } catch (...) {
            abandon();
            throw;
        }
    }
    void commit() override
    {
        m_writer = false;
        countRequest();
        Result r(m_conn, PQexec(m_conn, "COMMIT"), "COMMIT");
        // A transaction that failed earlier ends in a rollback, which the
        // server reports as a successful COMMIT command.
        if (std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
            throw SqliteError(SQLITE_ABORT, "COMMIT: the transaction failed earlier and was rolled back",
                              "the transaction failed earlier and was rolled back");
    }
    void rollback() override
    {
        m_writer = false;
        run("ROLLBACK");
    }
    void savepoint(Connection::TxKind kind) override
    {
        if (kind == Connection::TxKind::Write && !m_writer)
            takeWriterLock();
        run("SAVEPOINT operation");
    }
    void releaseSavepoint() override { run("RELEASE SAVEPOINT operation"); }
    void rollbackToSavepoint() override { run("ROLLBACK TO SAVEPOINT operation; RELEASE SAVEPOINT operation"); }
    void setBusyTimeout(int ms) override
    {
        // 0 means "no limit" to the server; not waiting at all is 1 ms.
        const std::string sql = "SET lock_timeout = " + std::to_string(ms > 0 ? ms : 1);
        run(sql.c_str());
    }

private:
    // Prepares the statement and asks for its result's column types in
    // one round trip.
    std::vector<Oid> prepareAndDescribe(const std::string &name, const std::string &text, const char *sql);
    static int countParameters(const std::string &text)
    {
        int highest = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '$' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))
                highest = std::max(highest, std::atoi(text.c_str() + i + 1));
        }
        return highest;
    }
    void run(const char *sql)
    {
        countRequest();
        Result r(m_conn, PQexec(m_conn, sql), sql);
        noteChanges(r.get());
    }
    void takeWriterLock()
    {
        static const std::string lock = "SELECT pg_advisory_xact_lock(" + std::to_string(WriterLockKey) + ")";
        static const std::string lockAndMark = lock + "; UPDATE qgt_writes SET n = n + 1";
        run(m_hasWriteMark ? lockAndMark.c_str() : lock.c_str());
        m_writer = true;
    }
    void abandon()
    {
        m_writer = false;
        countRequest();
        PQclear(PQexec(m_conn, "ROLLBACK"));
    }

    std::atomic<std::uint64_t> &m_requests;
    PGconn *m_conn = nullptr;
    std::unordered_map<const char *, std::unique_ptr<PgStatement>> m_cache;
    std::int64_t m_lastId = 0;
    int m_changes = 0;
    bool m_writer = false; // holds the writers' lock in this transaction
    bool m_hasWriteMark = false;
    Oid m_citext = 0; // the type of names (0 while a database is being made)
    std::uint64_t m_transactions = 0;
};

namespace {

void check(PGconn *conn, PGresult *&res, const std::string &what)
{
    const auto status = PQresultStatus(res);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    PGresult *failed = res;
    res = nullptr;
    try {
        failResult(conn, failed, what);
    } catch (...) {
        PQclear(failed);
        throw;
    }
}

// Reads every answer of a pipeline up to its sync. The first failure is
// raised (after all were read); otherwise the answers that carry a result
// come back in order.
std::vector<PGresult *> pipelineAnswers(PGconn *conn, bool sent, const std::string &what)
{
    PGresult *failed = nullptr;
    std::vector<PGresult *> answers;
    for (;;) {
        PGresult *res = PQgetResult(conn);
        if (!res) {
            if (!sent || PQstatus(conn) != CONNECTION_OK)
                break;
            continue; // the end of one query's answers
        }
        const auto status = PQresultStatus(res);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(res);
            break;
        }
        if (status == PGRES_FATAL_ERROR && !failed) {
            failed = res;
            continue;
        }
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            answers.push_back(res);
            continue;
        }
        PQclear(res);
    }
    PQexitPipelineMode(conn);
    if (failed || !sent) {
        for (PGresult *res : answers)
            PQclear(res);
        try {
            failResult(conn, failed, what);
        } catch (...) {
            PQclear(failed);
            throw;
        }
    }
    return answers;
}

} // namespace

std::vector<Oid> PgStore::prepareAndDescribe(const std::string &name, const std::string &text, const char *sql)
{
    countRequest();
    if (!PQenterPipelineMode(m_conn))
        failResult(m_conn, nullptr, sql);
    bool sent = PQsendPrepare(m_conn, name.c_str(), text.c_str(), 0, nullptr);
    sent = sent && PQsendDescribePrepared(m_conn, name.c_str());
    sent = sent && PQpipelineSync(m_conn);
    const std::vector<PGresult *> answers = pipelineAnswers(m_conn, sent, sql);
    std::vector<Oid> columns;
    if (answers.size() == 2) {
        for (int i = 0; i < PQnfields(answers[1]); ++i)
            columns.push_back(PQftype(answers[1], i));
    }
    for (PGresult *res : answers)
        PQclear(res);
    return columns;
}

void PgStatement::clearResult()
{
    if (m_res)
        PQclear(m_res);
    m_res = nullptr;
    // The cursor is closed with the next use of the statement, in the same
    // round trip; the transaction's end closes it otherwise.
    if (m_cursorOpen)
        m_closePending = true;
    m_cursorOpen = false;
    m_cursorAtEnd = false;
    m_executed = false;
    m_row = -1;
    m_decoded.clear();
}

void PgStatement::execute(const std::vector<const char *> &values)
{
    m_store.countRequest();
    m_res = PQexecPrepared(m_store.conn(), m_name.c_str(), int(values.size()), values.data(), m_lengths.data(),
                           m_formats.data(), resultFormat());
    check(m_store.conn(), m_res, m_sql);
}

// Closing the last cursor, declaring the new one and fetching its first
// page go to the server together (libpq's pipeline): one round trip per
// content, as a plain statement takes.
void PgStatement::openCursor(const std::vector<const char *> &values)
{
    PGconn *conn = m_store.conn();
    const bool close = m_closePending && m_store.transactionNumber() == m_cursorTransaction;
    m_closePending = false;
    const std::string cursor = m_name + "c";
    const std::string closing = "CLOSE " + cursor;
    const std::string declare = "DECLARE " + cursor + " NO SCROLL CURSOR FOR " + m_sql;
    // Nothing is known of this answer's rows yet: a few first.
    m_pageRows = MinCursorPage;
    const std::string fetch = "FETCH " + std::to_string(m_pageRows) + " FROM " + cursor;
    m_store.countRequest();
    if (!PQenterPipelineMode(conn))
        failResult(conn, nullptr, m_sql);
    bool sent = !close || PQsendQueryParams(conn, closing.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent
           && PQsendQueryParams(conn, declare.c_str(), int(values.size()), nullptr, values.data(), m_lengths.data(),
                                m_formats.data(), 0);
    sent = sent && PQsendQueryParams(conn, fetch.c_str(), 0, nullptr, nullptr, nullptr, nullptr, resultFormat());
    sent = sent && PQpipelineSync(conn);
    // The last answer is the fetch's rows.
    std::vector<PGresult *> answers = pipelineAnswers(conn, sent, m_sql);
    PGresult *rows = nullptr;
    for (PGresult *res : answers) {
        if (rows)
            PQclear(rows);
        rows = res;
    }
    if (!rows || PQresultStatus(rows) != PGRES_TUPLES_OK) {
        PQclear(rows);
        failResult(conn, nullptr, m_sql);
    }
    m_cursorOpen = true;
    m_cursorTransaction = m_store.transactionNumber();
    m_res = rows;
    m_row = -1;
    pageRead();
}

// Whether the cursor is at its end, and the size of the next page after
// the bytes of this one.
void PgStatement::pageRead()
{
    const int rows = PQntuples(m_res);
    m_cursorAtEnd = rows < m_pageRows;
    if (rows == 0)
        return;
    std::int64_t bytes = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < PQnfields(m_res); ++c)
            bytes += PQgetlength(m_res, r, c);
    const std::int64_t perRow = std::max<std::int64_t>(1, bytes / rows);
    m_pageRows = int(std::clamp<std::int64_t>(CursorPageBytes / perRow, MinCursorPage, MaxCursorPage));
}

bool PgStatement::fetchMore()
{
    if (m_res)
        PQclear(m_res);
    m_res = nullptr;
    m_row = -1;
    if (m_cursorAtEnd)
        return false;
    const std::string fetch = "FETCH " + std::to_string(m_pageRows) + " FROM " + m_name + "c";
    m_store.countRequest();
    m_res = PQexecParams(m_store.conn(), fetch.c_str(), 0, nullptr, nullptr, nullptr, nullptr, resultFormat());
    check(m_store.conn(), m_res, m_sql);
    pageRead();
    return PQntuples(m_res) > 0;
}

bool PgStatement::step()
{
    if (!m_executed) {
        std::vector<const char *> values(m_values.size());
        for (size_t i = 0; i < m_values.size(); ++i)
            values[i] = m_null[i] ? nullptr : m_values[i].data();
        if (m_streamed && m_store.inHealthyTransaction())
            openCursor(values);
        else
            execute(values);
        m_executed = true;
        m_row = -1;
        m_store.noteChanges(m_res);
        if (m_returnsId) {
            if (PQntuples(m_res) > 0)
                m_store.noteInsertId(std::strtoll(PQgetvalue(m_res, 0, 0), nullptr, 10));
            return false; // the engine's insert has no rows of its own
        }
    }
    if (m_returnsId || !m_res)
        return false;
    m_decoded.clear();
    ++m_row;
    if (m_row < PQntuples(m_res))
        return true;
    if (!m_cursorOpen || !fetchMore())
        return false;
    m_row = 0;
    return true;
}

void checkAddress(const QString &url)
{
    const auto refuse = [](const std::string &reason) {
        throw SqliteError(SQLITE_MISUSE, "The database server address is not usable: " + reason, reason);
    };
    if (!url.startsWith(u"postgresql://") && !url.startsWith(u"postgres://"))
        refuse("it must start with postgresql://");
    // It is written into srcsafe.ini as one line.
    if (std::any_of(url.begin(), url.end(), [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7f; }))
        refuse("it holds a control character");
    char *error = nullptr;
    const QByteArray address = url.toUtf8();
    PQconninfoOption *options = PQconninfoParse(address.constData(), &error);
    if (!options) {
        std::string reason = error ? error : "it can not be read";
        PQfreemem(error);
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        refuse(reason);
    }
    bool hasPassword = false;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
            hasPassword = true;
    }
    PQconninfoFree(options);
    if (hasPassword)
        refuse("it carries a password. A password is never written into srcsafe.ini: give it through "
               "~/.pgpass or PGPASSWORD");
}

} // namespace

} // namespace qgt::ss

// The module's entry points (PgStoreModule.h).
extern "C" __attribute__((visibility("default"))) qgt::ss::StoreBackend *
qgt_pgstore_open_v1(const QString &url, std::atomic<std::uint64_t> &requests)
{
    return new qgt::ss::PgStore(url, requests);
}

extern "C" __attribute__((visibility("default"))) void qgt_pgstore_check_address_v1(const QString &url)
{
    qgt::ss::checkAddress(url);
}
