// Stored chunks (up to 1 MiB each) read through a cursor: each page holds as
// many rows as fit in a few MiB, at least a few, so a get of small files
// takes few round trips and a large file never sits whole in memory.
#include "PgStatement.h"

#include <algorithm>

namespace qgt::ss {

namespace {

constexpr int MinCursorPage = 4;
constexpr int MaxCursorPage = 1024;
constexpr std::int64_t CursorPageBytes = 4 << 20;

} // namespace

// The chunks of one content, however large: a statement over a few small
// contents at once (bounded by its caller) comes in one answer instead.
bool PgStatement::readsStoredChunks(const std::string &sql)
{
    return sql.rfind("SELECT", 0) == 0 && sql.find("JOIN chunks") != std::string::npos
           && sql.find("WHERE cc.content = ") != std::string::npos;
}

// Closing the last cursor, declaring the new one and fetching its first
// page go to the server together (libpq's pipeline): one round trip per
// content, as a plain statement takes.
void PgStatement::openCursor(const std::vector<const char *> &values)
{
    PGconn *conn = m_conn.raw();
    const bool close = m_closePending && m_state.transactions == m_cursorTransaction;
    m_closePending = false;
    const std::string cursor = m_name + "c";
    const std::string closing = "CLOSE " + cursor;
    const std::string declare = "DECLARE " + cursor + " NO SCROLL CURSOR FOR " + m_sql;
    // Nothing is known of this answer's rows yet: a few first.
    m_pageRows = MinCursorPage;
    const std::string fetch = "FETCH " + std::to_string(m_pageRows) + " FROM " + cursor;
    m_conn.enterPipeline(m_sql);
    bool sent = !close || PQsendQueryParams(conn, closing.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent
           && PQsendQueryParams(conn, declare.c_str(), int(values.size()), nullptr, values.data(), m_lengths.data(),
                                m_formats.data(), 0);
    sent = sent && PQsendQueryParams(conn, fetch.c_str(), 0, nullptr, nullptr, nullptr, nullptr, resultFormat());
    // The last answer is the fetch's rows.
    std::vector<PGresult *> answers = m_conn.syncPipeline(sent, m_sql);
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
    m_cursorTransaction = m_state.transactions;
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
    m_res = m_conn.execParams(fetch, resultFormat());
    checkResult(m_conn.raw(), m_res, m_sql);
    pageRead();
    return PQntuples(m_res) > 0;
}

} // namespace qgt::ss
