// One connection to the database server, and the limits that keep a team's
// commands from hanging on it.
//
// Every wait is bounded. Connecting gives up after ConnectTimeoutS; on TCP
// the kernel's keepalives and a user timeout notice a machine that vanished.
// The server ends a statement after statement_timeout, gives up a lock wait
// after lock_timeout, and ends the session of a client that stalls inside a
// transaction after idle_in_transaction_session_timeout, so a teammate
// frozen half-way through a write holds the others up for seconds. Each of
// those can be set in the address (connect_timeout=..., keepalives...=...,
// options=-c statement_timeout=...); only what the address leaves unset
// gets the defaults below (the server's go with the connection request,
// ahead of the address's options, so the address's win). Waiting for an answer is bounded here too: a
// server that has said nothing for AnswerProbeMs is asked, on a connection
// of its own, whether it still answers at all; one that does not is given
// up at once, and no answer ever takes longer than the statement limit and
// a margin.
//
// Invariant: every request goes through send*/await*, which never block
// longer than those limits; a connection given up is shut down, so every
// later use fails at once as lost.
#pragma once

#include "SqliteDb.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace qgt::ss {

// Defaults for what the address does not set.
struct PgLimits {
    static constexpr int ConnectTimeoutS = 10;
    static constexpr int StatementTimeoutMs = 30000;
    static constexpr int LockTimeoutMs = 15000;
    static constexpr int IdleInTransactionMs = 10000;
    // A silence after which the server is asked whether it still answers.
    static constexpr int AnswerProbeMs = 6000;
    static constexpr int ProbeTimeoutS = 3;
    // Added to the statement limit for the longest wait for an answer.
    static constexpr int AnswerMarginMs = 5000;
};

[[noreturn]] void failResult(PGconn *conn, const PGresult *res, const std::string &what);

// A result that must have succeeded; cleared when the scope ends.
class PgResult {
public:
    PgResult(PGconn *conn, PGresult *res, const std::string &what);
    ~PgResult() { PQclear(m_res); }
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;
    PGresult *get() const { return m_res; }

private:
    PGresult *m_res;
};

class PgConnection {
public:
    // Connects with the limits; throws SqliteError(SQLITE_CANTOPEN) naming
    // the server when it can not be reached in time.
    PgConnection(const QString &url, std::atomic<std::uint64_t> &requests);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    PGconn *raw() const { return m_conn; }
    void countRequest() { ++m_requests; }

    // One query (several statements allowed), its last result checked.
    PGresult *exec(const char *sql, const std::string &what);
    // A prepared statement or parameterised query, its result unchecked.
    PGresult *execPrepared(const std::string &name, const std::vector<const char *> &values,
                           const std::vector<int> &lengths, const std::vector<int> &formats, int resultFormat);
    PGresult *execParams(const std::string &sql, int resultFormat);

    // Pipelines: enter, send with libpq's PQsend* calls, then sync and read
    // every answer up to the sync (the first failure is raised after all
    // were read; otherwise the answers with a result come back in order).
    void enterPipeline(const std::string &what);
    std::vector<PGresult *> syncPipeline(bool sent, const std::string &what);

    // The server as a message names it: "at host:port" or "on socket ...".
    std::string serverName() const;
    // The limit the server applies to one statement (ms; 0 = none).
    int statementTimeoutMs() const { return m_statementTimeoutMs; }
    // The session's lock limit (ms; 0 = none).
    int lockTimeoutMs() const { return m_lockTimeoutMs; }

private:
    // The next result, waiting within the limits; nullptr at the end of a
    // query's results.
    PGresult *nextResult(const std::string &what);
    PGresult *lastResult(const std::string &what);
    void flushWithin(const std::string &what);
    // Waits until the socket is ready for `events` or the limits end the wait.
    void awaitSocket(short events, const std::string &what);
    [[noreturn]] void giveUp(const std::string &what, const std::string &why);
    bool serverAnswersProbe() const;

    std::atomic<std::uint64_t> &m_requests;
    PGconn *m_conn = nullptr;
    int m_statementTimeoutMs = PgLimits::StatementTimeoutMs;
    int m_lockTimeoutMs = PgLimits::LockTimeoutMs;
};

} // namespace qgt::ss
