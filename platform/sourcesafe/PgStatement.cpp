/*
 * Runs the server store's prepared statements and reads their results through the engine's column
 * readers. Parameters are bound into 1-based slots that start as NULL. The first step sends them
 * with execPrepared, or opens a cursor for chunk reads inside a healthy transaction. Later steps
 * walk the rows and fetch further pages through the cursor. Results come in binary form only when
 * wantsBinary allows it, so every reader decodes integers, booleans and bytea from either form.
 * reset clears the result and marks every parameter NULL again.
 */
#include "PgStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qgt::ss {

namespace {

// The server's built-in type numbers, compared with what PQftype reports.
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
        // The bytes are read big-endian: an int4 sent as 00 01 00 00 gives 65536. The signed cast
        // for the width restores negatives, so FF FF as an int2 reads -1.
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

// Returns -1 for any character that is not a hex digit, which decodeBytea treats as damaged data.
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
    // "\x0a1b" has length 6 and gives (6-2)/2 = 2 bytes, 0x0a and 0x1b. An odd trailing digit
    // fails the loop's i + 1 < length test and is dropped.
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

} // namespace

void PgSessionState::noteChanges(PGresult *res)
{
    const char *n = PQcmdTuples(res);
    // PQcmdTuples is empty for commands that report no row count, and those count as 0 changes.
    changes = n && *n ? std::atoi(n) : 0;
}

void checkResult(PGconn *conn, PGresult *&res, const std::string &what)
{
    const auto status = PQresultStatus(res);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    // The caller's pointer is detached first, so it never points at a cleared result. If
    // failResult throws, the failed result is cleared before the error passes on.
    PGresult *failed = res;
    res = nullptr;
    try {
        failResult(conn, failed, what);
    } catch (...) {
        PQclear(failed);
        throw;
    }
}

PgStatement::PgStatement(PgConnection &conn, PgSessionState &state, std::string name, std::string sql, int params,
                         bool returnsId, std::vector<Oid> columns, Oid citext)
    : m_conn(conn), m_state(state), m_name(std::move(name)), m_sql(std::move(sql)), m_returnsId(returnsId),
      m_writesShared((m_sql.rfind("INSERT", 0) == 0 || m_sql.rfind("UPDATE", 0) == 0 || m_sql.rfind("DELETE", 0) == 0)
                     && m_sql.find("got_files") == std::string::npos),
      m_streamed(readsStoredChunks(m_sql)), m_binary(!returnsId && wantsBinary(columns, citext)),
      m_values(size_t(params)), m_null(size_t(params), true), m_formats(size_t(params), 0), m_lengths(size_t(params), 0)
{
}

Statement &PgStatement::bindNull(int index)
{
    slot(index);
    m_null[size_t(index - 1)] = true;
    return *this;
}

std::int64_t PgStatement::int64(int column) const
{
    // A NULL column reads as 0.
    if (PQgetisnull(m_res, m_row, column))
        return 0;
    const char *v = PQgetvalue(m_res, m_row, column);
    if (m_binary)
        return binaryInteger(v, PQgetlength(m_res, m_row, column), PQftype(m_res, column));
    // In text form a boolean is spelt 't' or 'f'.
    if (PQftype(m_res, column) == BoolOid)
        return v[0] == 't' ? 1 : 0;
    return std::strtoll(v, nullptr, 10);
}

QString PgStatement::text(int column) const
{
    if (PQgetisnull(m_res, m_row, column))
        return QString();
    // Binary integers and booleans have no text of their own, so a boolean reads "1" or "0".
    if (m_binary && !isTextual(column))
        return QString::number(int64(column)); // as the text form spells a number
    return QString::fromUtf8(PQgetvalue(m_res, m_row, column), PQgetlength(m_res, m_row, column));
}

QByteArray PgStatement::blob(int column) const
{
    if (PQgetisnull(m_res, m_row, column))
        return QByteArray();
    const char *v = PQgetvalue(m_res, m_row, column);
    const int length = PQgetlength(m_res, m_row, column);
    if (m_binary)
        return isTextual(column) ? QByteArray(v, length) : text(column).toUtf8();
    return PQftype(m_res, column) == ByteaOid ? decodeBytea(v, length) : QByteArray(v, length);
}

const char *PgStatement::blobData(int column, std::int64_t &size) const
{
    if (m_binary && isTextual(column)) {
        // Straight from the server's answer: valid until the next step.
        size = PQgetlength(m_res, m_row, column);
        return PQgetvalue(m_res, m_row, column);
    }
    // The decoded copy is kept per column so that the returned pointer stays valid until the next
    // step or reset clears m_decoded.
    if (m_decoded.size() <= size_t(column))
        m_decoded.resize(size_t(column) + 1);
    m_decoded[size_t(column)] = blob(column);
    size = m_decoded[size_t(column)].size();
    return m_decoded[size_t(column)].constData();
}

void PgStatement::reset()
{
    clearResult();
    // After a reset every parameter is NULL, so all values must be bound again.
    std::fill(m_null.begin(), m_null.end(), true);
}

bool PgStatement::wantsBinary(const std::vector<Oid> &columns, Oid citext)
{
    const auto known = [citext](Oid t) {
        return isIntegerType(t) || t == BoolOid || t == ByteaOid || t == TextOid || t == VarcharOid
               || (citext != 0 && t == citext);
    };
    // Binary form needs at least one bytea column and every column of a type the readers decode.
    // An empty column list fails any_of and so stays in text form.
    return std::any_of(columns.begin(), columns.end(), [](Oid t) { return t == ByteaOid; })
           && std::all_of(columns.begin(), columns.end(), known);
}

// Bytes as they are (bytea, text) rather than a number or a boolean.
bool PgStatement::isTextual(int column) const
{
    const Oid type = PQftype(m_res, column);
    return !isIntegerType(type) && type != BoolOid;
}

void PgStatement::slot(int index) const
{
    // Indices run from 1 to the parameter count, and 0 is out of range.
    if (index < 1 || size_t(index) > m_values.size())
        throw SqliteError(SQLITE_RANGE, "bind: column index out of range");
}

Statement &PgStatement::set(int index, std::string value, int format)
{
    slot(index);
    const size_t i = size_t(index - 1);
    m_values[i] = std::move(value);
    m_null[i] = false;
    m_formats[i] = format;
    m_lengths[i] = int(m_values[i].size());
    return *this;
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
    // Clearing these flags makes the next step execute the statement anew.
    m_cursorOpen = false;
    m_cursorAtEnd = false;
    m_executed = false;
    m_row = -1;
    m_decoded.clear();
}

void PgStatement::execute(const std::vector<const char *> &values)
{
    m_res = m_conn.execPrepared(m_name, values, m_lengths, m_formats, resultFormat());
    checkResult(m_conn.raw(), m_res, m_sql);
}

bool PgStatement::step()
{
    if (!m_executed) {
        std::vector<const char *> values(m_values.size());
        // A null pointer sends SQL NULL to libpq.
        for (size_t i = 0; i < m_values.size(); ++i)
            values[i] = m_null[i] ? nullptr : m_values[i].data();
        // Streaming is used only inside an open transaction that has not failed. Otherwise the
        // whole result is fetched at once.
        if (m_streamed && inHealthyTransaction())
            openCursor(values);
        else
            execute(values);
        m_executed = true;
        // An idle connection after the statement means it committed on its own, so its change mark
        // is written right away.
        if (m_writesShared && PQtransactionStatus(m_conn.raw()) == PQTRANS_IDLE && m_state.afterLoneWrite) {
            PGresult *own = std::exchange(m_res, nullptr); // the mark's statement clears its own result
            m_state.afterLoneWrite();
            m_res = own;
        }
        m_row = -1;
        // The mark runs through PgStore::run, which notes its own count; this call puts back the
        // count of this statement.
        m_state.noteChanges(m_res);
        if (m_returnsId) {
            if (PQntuples(m_res) > 0)
                m_state.lastId = std::strtoll(PQgetvalue(m_res, 0, 0), nullptr, 10);
            return false; // the engine's insert has no rows of its own
        }
    }
    // Later steps of an id-returning statement, and steps after a failed execution, yield no rows.
    if (m_returnsId || !m_res)
        return false;
    m_decoded.clear();
    ++m_row;
    if (m_row < PQntuples(m_res))
        return true;
    // At the end of a page the cursor supplies the next one, which starts again at row 0.
    if (!m_cursorOpen || !fetchMore())
        return false;
    m_row = 0;
    return true;
}

} // namespace qgt::ss
