#include "PgConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace qgt::ss {

namespace {

using Clock = std::chrono::steady_clock;

std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// The server as a message names it, from what libpq resolved (never the
// password).
std::string describeServer(PGconn *conn)
{
    const std::string host = PQhost(conn) ? PQhost(conn) : "";
    const std::string port = PQport(conn) ? PQport(conn) : "";
    return !host.empty() && host.front() == '/' ? "on socket " + host + "/.s.PGSQL." + port : "at " + host + ":" + port;
}

// Defaults that go before the address, so that whatever it sets wins.
struct ConnectDefault {
    const char *key;
    const char *value;
};
constexpr ConnectDefault ConnectDefaults[] = {
    {"connect_timeout", "10"},     // PgLimits::ConnectTimeoutS
    {"keepalives", "1"},           // a vanished machine on TCP is noticed ...
    {"keepalives_idle", "5"},      // ... after 5 s of silence,
    {"keepalives_interval", "2"},  // probed every 2 s,
    {"keepalives_count", "3"},     // given up after 3 unanswered probes,
    {"tcp_user_timeout", "10000"}, // or when sent data stays unacknowledged for 10 s
};

} // namespace

[[noreturn]] void failResult(PGconn *conn, const PGresult *res, const std::string &what)
{
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string reason = trimmed(primary ? primary : PQerrorMessage(conn));
    int code = SQLITE_ERROR;
    const std::string s = state ? state : "";
    if (s == "40001" || s == "40P01" || s == "55P03" || s == "57014")
        code = SQLITE_BUSY; // serialisation failure, deadlock, lock or statement timeout
    else if (s == "25P03" || s == "57P01" || s == "57P02" || s == "57P03" || s.rfind("08", 0) == 0
             || PQstatus(conn) != CONNECTION_OK) {
        // The server ended the session (a transaction left idle too long,
        // a shutdown) or the connection broke: not a damaged database. Say
        // which server went away.
        code = SQLITE_CANTOPEN;
        reason = "the connection to the database server " + describeServer(conn) + " was lost (" + reason + ")";
    } else if (s.rfind("23", 0) == 0)
        code = SQLITE_CONSTRAINT;
    throw SqliteError(code, what + ": " + reason, reason);
}

PgResult::PgResult(PGconn *conn, PGresult *res, const std::string &what) : m_res(res)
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

namespace {

// What the address's `options` hold, if anything.
std::string addressOptions(const QByteArray &address)
{
    std::string options;
    PQconninfoOption *parsed = PQconninfoParse(address.constData(), nullptr);
    for (PQconninfoOption *o = parsed; o && o->keyword; ++o) {
        if (std::strcmp(o->keyword, "options") == 0 && o->val)
            options = o->val;
    }
    PQconninfoFree(parsed);
    return options;
}

// The value the last "name=value" in `options` gives, if any.
std::string lastSetting(const std::string &options, const std::string &name)
{
    const std::string key = name + "=";
    std::size_t at = std::string::npos;
    for (std::size_t from = 0; (from = options.find(key, from)) != std::string::npos; from += key.size()) {
        if (from == 0 || options[from - 1] == ' ' || options[from - 1] == '-')
            at = from;
    }
    if (at == std::string::npos)
        return {};
    const std::size_t begin = at + key.size();
    return options.substr(begin, options.find(' ', begin) - begin);
}

// A time setting as the server reads it (a number of ms, or with a unit);
// -1 when it is not one.
long long settingMs(const std::string &value)
{
    char *end = nullptr;
    const long long n = std::strtoll(value.c_str(), &end, 10);
    if (end == value.c_str())
        return -1;
    const std::string unit = end;
    for (const auto &[name, factor] :
         {std::pair{"", 1LL}, {"ms", 1LL}, {"s", 1000LL}, {"min", 60000LL}, {"h", 3600000LL}, {"d", 86400000LL}}) {
        if (unit == name)
            return n * factor;
    }
    return -1;
}

} // namespace

PgConnection::PgConnection(const QString &url, std::atomic<std::uint64_t> &requests) : m_requests(requests)
{
    const QByteArray address = url.toUtf8();
    // The server's limits go with the connection request (no round trip):
    // ours first, so that any the address's options set win.
    const std::string theirs = addressOptions(address);
    const std::string options = "-c statement_timeout=" + std::to_string(PgLimits::StatementTimeoutMs)
                                + " -c lock_timeout=" + std::to_string(PgLimits::LockTimeoutMs)
                                + " -c idle_in_transaction_session_timeout="
                                + std::to_string(PgLimits::IdleInTransactionMs) + (theirs.empty() ? "" : " " + theirs);
    const long long statementMs = settingMs(lastSetting(options, "statement_timeout"));
    m_statementTimeoutMs =
        statementMs >= 0 ? int(std::min<long long>(statementMs, 1LL << 30)) : PgLimits::StatementTimeoutMs;
    const long long lockMs = settingMs(lastSetting(options, "lock_timeout"));
    m_lockTimeoutMs = lockMs >= 0 ? int(std::min<long long>(lockMs, 1LL << 30)) : PgLimits::LockTimeoutMs;
    std::vector<const char *> keys;
    std::vector<const char *> values;
    for (const ConnectDefault &d : ConnectDefaults) {
        keys.push_back(d.key);
        values.push_back(d.value);
    }
    for (const auto &[key, value] : {std::pair{"dbname", address.constData()},
                                     {"options", options.c_str()},
                                     {"client_encoding", "UTF8"},
                                     {"application_name", "Quillgate"}}) {
        keys.push_back(key);
        values.push_back(value);
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        const std::string reason = trimmed(m_conn ? PQerrorMessage(m_conn) : "out of memory");
        PQfinish(m_conn);
        m_conn = nullptr;
        throw SqliteError(SQLITE_CANTOPEN, "The database server can not be reached: " + reason, reason);
    }
    // Requests are sent without blocking, so every wait goes through
    // awaitSocket and its limits.
    PQsetnonblocking(m_conn, 1);
}

PgConnection::~PgConnection() { PQfinish(m_conn); }

std::string PgConnection::serverName() const { return describeServer(m_conn); }

PGresult *PgConnection::exec(const char *sql, const std::string &what)
{
    countRequest();
    if (!PQsendQuery(m_conn, sql))
        failResult(m_conn, nullptr, what);
    flushWithin(what);
    return lastResult(what);
}

PGresult *PgConnection::execPrepared(const std::string &name, const std::vector<const char *> &values,
                                     const std::vector<int> &lengths, const std::vector<int> &formats, int resultFormat)
{
    countRequest();
    if (!PQsendQueryPrepared(m_conn, name.c_str(), int(values.size()), values.data(), lengths.data(), formats.data(),
                             resultFormat))
        failResult(m_conn, nullptr, name);
    flushWithin(name);
    return lastResult(name);
}

PGresult *PgConnection::execParams(const std::string &sql, int resultFormat)
{
    countRequest();
    if (!PQsendQueryParams(m_conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, resultFormat))
        failResult(m_conn, nullptr, sql);
    flushWithin(sql);
    return lastResult(sql);
}

void PgConnection::enterPipeline(const std::string &what)
{
    countRequest();
    if (!PQenterPipelineMode(m_conn))
        failResult(m_conn, nullptr, what);
}

std::vector<PGresult *> PgConnection::syncPipeline(bool sent, const std::string &what)
{
    sent = sent && PQpipelineSync(m_conn);
    PGresult *failed = nullptr;
    std::vector<PGresult *> answers;
    const auto clearAll = [&] {
        for (PGresult *res : answers)
            PQclear(res);
        PQclear(failed);
    };
    try {
        if (sent)
            flushWithin(what);
        for (;;) {
            PGresult *res = nextResult(what);
            if (!res) {
                if (!sent || PQstatus(m_conn) != CONNECTION_OK)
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
    } catch (...) {
        clearAll();
        throw;
    }
    PQexitPipelineMode(m_conn);
    if (failed || !sent) {
        for (PGresult *res : answers)
            PQclear(res);
        try {
            failResult(m_conn, failed, what);
        } catch (...) {
            PQclear(failed);
            throw;
        }
    }
    return answers;
}

// Every result of the query, the last returned: a failure wins over the
// results after it (libpq reports the error of a multi-statement query and
// skips the rest).
PGresult *PgConnection::lastResult(const std::string &what)
{
    PGresult *last = nullptr;
    while (PGresult *res = nextResult(what)) {
        const bool failed = last && PQresultStatus(last) == PGRES_FATAL_ERROR;
        if (failed) {
            PQclear(res);
            continue;
        }
        PQclear(last);
        last = res;
    }
    if (!last)
        failResult(m_conn, nullptr, what);
    return last;
}

PGresult *PgConnection::nextResult(const std::string &what)
{
    for (;;) {
        if (!PQconsumeInput(m_conn) || !PQisBusy(m_conn))
            return PQgetResult(m_conn); // a broken connection gives its error here
        awaitSocket(POLLIN, what);
    }
}

void PgConnection::flushWithin(const std::string &what)
{
    for (;;) {
        const int rc = PQflush(m_conn);
        if (rc == 0)
            return;
        if (rc < 0)
            failResult(m_conn, nullptr, what);
        // The server may be sending while we send: read it, or both wait.
        if (!PQconsumeInput(m_conn))
            failResult(m_conn, nullptr, what);
        awaitSocket(POLLIN | POLLOUT, what);
    }
}

// Waits for the socket. While the server is silent it is probed every
// AnswerProbeMs on a connection of its own; no wait outlasts the statement
// limit and its margin (or, with no statement limit, a server that stopped
// answering probes).
void PgConnection::awaitSocket(short events, const std::string &what)
{
    const auto started = Clock::now();
    const auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    };
    const long long limitMs = m_statementTimeoutMs > 0 ? m_statementTimeoutMs + PgLimits::AnswerMarginMs : 0;
    long long nextProbeMs = PgLimits::AnswerProbeMs;
    for (;;) {
        long long sliceMs = nextProbeMs - elapsedMs();
        if (limitMs > 0)
            sliceMs = std::min(sliceMs, limitMs - elapsedMs());
        pollfd pfd{PQsocket(m_conn), events, 0};
        const int rc = ::poll(&pfd, 1, int(std::max(0LL, sliceMs)));
        if (rc > 0 || (rc < 0 && errno != EINTR))
            return; // ready, or an error libpq reports on its next call
        if (limitMs > 0 && elapsedMs() >= limitMs)
            giveUp(what, "it gave no answer in " + std::to_string(limitMs / 1000) + " s");
        if (elapsedMs() >= nextProbeMs) {
            if (!serverAnswersProbe())
                giveUp(what, "it does not answer (nothing came back in " + std::to_string(elapsedMs() / 1000)
                                 + " s, and a new connection was not answered in "
                                 + std::to_string(PgLimits::ProbeTimeoutS) + " s)");
            nextProbeMs = elapsedMs() + PgLimits::AnswerProbeMs;
        }
    }
}

bool PgConnection::serverAnswersProbe() const
{
    // The same server and options as this connection, with a short limit.
    PQconninfoOption *options = PQconninfo(m_conn);
    if (!options)
        return true; // out of memory: keep waiting within the limits
    std::vector<const char *> keys;
    std::vector<const char *> values;
    const std::string timeout = std::to_string(PgLimits::ProbeTimeoutS);
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (o->val && *o->val && std::strcmp(o->keyword, "connect_timeout") != 0) {
            keys.push_back(o->keyword);
            values.push_back(o->val);
        }
    }
    keys.push_back("connect_timeout");
    values.push_back(timeout.c_str());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    const PGPing ping = PQpingParams(keys.data(), values.data(), 0);
    PQconninfoFree(options);
    return ping == PQPING_OK || ping == PQPING_REJECT; // REJECT: up, but refusing new connections
}

// The connection is shut down so that libpq sees it broken: every later
// request fails at once as lost, naming the server.
void PgConnection::giveUp(const std::string &what, const std::string &why)
{
    const std::string reason = "the database server " + serverName() + " is not answering: " + why;
    ::shutdown(PQsocket(m_conn), SHUT_RDWR);
    // Drains what libpq holds, so the connection reads as broken.
    PQconsumeInput(m_conn);
    throw SqliteError(SQLITE_CANTOPEN, what + ": " + reason, reason);
}

} // namespace qgt::ss
