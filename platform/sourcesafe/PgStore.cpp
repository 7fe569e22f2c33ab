// The PostgreSQL store: transactions and the writers' locks.
//
// Readers never wait: a read scope is a REPEATABLE READ snapshot, and so is
// a transaction that writes only working-file records (TxKind::Records),
// which takes no writers' lock (those rows are each user's own).
//
// Writers keep SQLite's guarantees without taking turns for the whole
// database. Every writer works at READ COMMITTED, so a statement sees
// everything committed before it, and locks what it is about to read and
// change before reading it:
//  - TxKind::Write (tree changes, administration): the database lock,
//    exclusive: no other writer at all;
//  - TxKind::Items (check-out, check-in, undo of files): the database lock
//    shared, and an exclusive lock per item (Connection::lockItem) taken
//    before the item is read. Writers of different items proceed side by
//    side; of two exclusive check-outs of one file the second waits for the
//    first, then sees it and is refused.
// Locks are transaction-wide advisory locks (released by commit, rollback,
// or the server when a client vanishes or stalls past the idle limit).
//
// Every writer bumps the one row of qgt_writes as the last statement before
// its COMMIT (one round trip with it), so the row is held only while the
// commit is flushed: its value is the database's change mark, and a writer
// that commits shows in it. A read snapshot that starts writing shared
// rows (a savepoint inside it) takes the exclusive lock and bumps the row
// at once: when anyone committed since the snapshot was taken the server
// refuses that update (a serialisation failure), reported busy, as SQLite
// refuses to upgrade a stale snapshot. A killed client's transaction is
// rolled back by the server; a commit returns once the server has flushed
// it (synchronous_commit stays on).
//
// QGT_PG_SINGLE_WRITER=1 makes every writer take the exclusive lock, as
// before writers of items went side by side (to measure the difference).
#include "PgStore.h"
#include "PgStatement.h"
#include "PgStoreModule.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_map>

namespace qgt::ss {

namespace {

// The keys of the writers' locks (any numbers): the database lock, and the
// class of the per-item locks (with the item's number, modulo 2^31: two
// items that share a lock only wait for each other).
constexpr long long DatabaseLockKey = 0x5147415445;
constexpr int ItemLockClass = 0x51474931;

void checkAddress(const QString &url);

bool singleWriterForced()
{
    const char *v = std::getenv("QGT_PG_SINGLE_WRITER");
    return v && std::strcmp(v, "1") == 0;
}

class PgStore : public StoreBackend {
public:
    PgStore(const QString &url, std::atomic<std::uint64_t> &requests) : m_conn((checkAddress(url), url), requests)
    {
        // A database being created has no qgt_writes yet; its creation is
        // the only writer.
        PgResult r(raw(),
                   m_conn.exec("SELECT to_regclass('qgt_writes') IS NOT NULL, to_regtype('citext')::oid, "
                               "to_regclass('qgt_changes') IS NOT NULL",
                               "open"),
                   "open");
        const bool one = PQntuples(r.get()) == 1;
        m_hasWriteMark = one && PQgetvalue(r.get(), 0, 0)[0] == 't';
        m_citext = one ? Oid(std::strtoul(PQgetvalue(r.get(), 0, 1), nullptr, 10)) : 0;
        m_hasChangeLog = one && PQgetvalue(r.get(), 0, 2)[0] == 't';
        // A statement that changes shared rows outside a transaction gets a
        // mark of its own after it (a reader that sees the new mark sees
        // the change).
        m_state.afterLoneWrite = [this] {
            if (m_hasWriteMark)
                run(markStatement(Lock::Exclusive).c_str());
        };
    }
    ~PgStore() override { m_cache.clear(); }

    Connection::Dialect dialect() const override { return Connection::Dialect::Postgres; }

    void exec(const char *sql) override
    {
        bool returnsId = false;
        const std::string text = translateForPostgres(sql, returnsId);
        PgResult r(raw(), m_conn.exec(text.c_str(), sql), sql);
        m_state.noteChanges(r.get());
        if (returnsId && PQntuples(r.get()) > 0)
            m_state.lastId = std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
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
        auto statement = std::make_unique<PgStatement>(m_conn, m_state, name, text, params, returnsId,
                                                       prepareAndDescribe(name, text, sql), m_citext);
        return *m_cache.emplace(sql, std::move(statement)).first->second;
    }

    std::int64_t lastInsertId() const override { return m_state.lastId; }
    int changes() const override { return m_state.changes; }
    bool inTransaction() const override { return PQtransactionStatus(raw()) != PQTRANS_IDLE; }

    void begin(Connection::TxKind kind) override
    {
        ++m_state.transactions;
        m_lock = Lock::None;
        m_items.clear();
        m_snapshot = kind == Connection::TxKind::Read || kind == Connection::TxKind::Records;
        run(m_snapshot ? "BEGIN ISOLATION LEVEL REPEATABLE READ" : "BEGIN ISOLATION LEVEL READ COMMITTED");
        if (m_snapshot)
            return;
        try {
            take(kind == Connection::TxKind::Items && !singleWriterForced() ? Lock::Shared : Lock::Exclusive);
        } catch (...) {
            abandon();
            throw;
        }
    }
    void commit() override
    {
        // A failed transaction gets a plain COMMIT, which rolls it back.
        const bool wrote = m_lock != Lock::None && m_hasWriteMark && PQtransactionStatus(raw()) == PQTRANS_INTRANS;
        const std::string sql = wrote ? markStatement(m_lock) + "; COMMIT" : "COMMIT";
        m_lock = Lock::None;
        const PgResult r(raw(), m_conn.exec(sql.c_str(), "COMMIT"), "COMMIT");
        // A transaction that failed earlier ends in a rollback, which the
        // server reports as a successful COMMIT command.
        if (std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0)
            throw SqliteError(SQLITE_ABORT, "COMMIT: the transaction failed earlier and was rolled back",
                              "the transaction failed earlier and was rolled back");
    }
    void rollback() override
    {
        m_lock = Lock::None;
        run("ROLLBACK");
    }
    void savepoint(Connection::TxKind kind) override
    {
        if (kind == Connection::TxKind::Write || (kind == Connection::TxKind::Items && m_snapshot))
            take(Lock::Exclusive);
        else if (kind == Connection::TxKind::Items)
            take(singleWriterForced() ? Lock::Exclusive : Lock::Shared);
        run("SAVEPOINT operation");
    }
    void releaseSavepoint() override { run("RELEASE SAVEPOINT operation"); }
    void rollbackToSavepoint() override { run("ROLLBACK TO SAVEPOINT operation; RELEASE SAVEPOINT operation"); }
    void lockItem(std::int64_t item) override
    {
        if (m_lock == Lock::Exclusive || m_items.count(item))
            return;
        if (m_lock != Lock::Shared)
            throw SqliteError(SQLITE_MISUSE, "an item is locked outside a writer's transaction");
        const std::string sql = "SELECT pg_advisory_xact_lock(" + std::to_string(ItemLockClass) + ", "
                                + std::to_string(item % 0x7fffffff) + ")";
        run(sql.c_str());
        m_items.insert(item);
    }
    void setBusyTimeout(int ms) override
    {
        // The busy timeout of the engine is the session's lock limit (ours
        // or the address's); a shorter one is applied as asked. 0 means
        // "no limit" to the server; not waiting at all is 1 ms.
        const int limit = ms >= BusyTimeoutMs ? m_conn.lockTimeoutMs() : std::max(ms, 1);
        const std::string sql = "SET lock_timeout = " + std::to_string(limit);
        run(sql.c_str());
    }
    // "<database>:<n>": the database's own number on the server (a
    // database made anew, or restored, under the same name gets another)
    // and the count of writers' commits.
    std::optional<QString> commitMark() override
    {
        if (!m_hasWriteMark)
            return std::nullopt;
        PgResult r(raw(),
                   m_conn.exec("SELECT (SELECT oid FROM pg_database WHERE datname = current_database()), n "
                               "FROM qgt_writes",
                               "commit mark"),
                   "commit mark");
        if (PQntuples(r.get()) != 1)
            return std::nullopt;
        return QStringLiteral("%1:%2").arg(QString::fromLatin1(PQgetvalue(r.get(), 0, 0)),
                                           QString::fromLatin1(PQgetvalue(r.get(), 0, 1)));
    }
    std::optional<std::vector<std::int64_t>> changedSince(const QString &mark) override;

private:
    enum class Lock { None, Shared, Exclusive };

    PGconn *raw() const { return m_conn.raw(); }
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
        PgResult r(raw(), m_conn.exec(sql, sql), sql);
        m_state.noteChanges(r.get());
    }
    // Takes the database lock at `wanted` unless this transaction holds it
    // at that level or above. In a snapshot the first write also checks the
    // snapshot is current (see the top of this file).
    void take(Lock wanted)
    {
        if (m_lock >= wanted)
            return;
        static const std::string shared =
            "SELECT pg_advisory_xact_lock_shared(" + std::to_string(DatabaseLockKey) + ")";
        static const std::string exclusive = "SELECT pg_advisory_xact_lock(" + std::to_string(DatabaseLockKey) + ")";
        if (wanted == Lock::Shared)
            run(shared.c_str());
        else if (m_snapshot && m_hasWriteMark)
            run((exclusive + "; " + markStatement(Lock::Exclusive)).c_str());
        else
            run(exclusive.c_str());
        m_lock = wanted;
    }
    // Bumps the mark and logs what this writer changed: the items it
    // locked, or everything (a NULL item) for the database lock.
    std::string markStatement(Lock held) const
    {
        if (!m_hasChangeLog)
            return "UPDATE qgt_writes SET n = n + 1";
        std::string items = "NULL::bigint";
        if (held == Lock::Shared && !m_items.empty()) {
            items.clear();
            for (std::int64_t item : m_items)
                items += (items.empty() ? "" : ", ") + std::to_string(item);
        }
        return "WITH m AS (UPDATE qgt_writes SET n = n + 1 RETURNING n) "
               "INSERT INTO qgt_changes(mark, item) SELECT m.n, i FROM m, unnest(ARRAY["
               + items + "]::bigint[]) AS i";
    }
    void abandon()
    {
        m_lock = Lock::None;
        try {
            PQclear(m_conn.exec("ROLLBACK", "ROLLBACK"));
        } catch (const SqliteError &) {
            // The connection is gone: so is the transaction.
        }
    }

    PgConnection m_conn;
    PgSessionState m_state;
    std::unordered_map<const char *, std::unique_ptr<PgStatement>> m_cache;
    Lock m_lock = Lock::None;       // the writers' lock this transaction holds
    std::set<std::int64_t> m_items; // the items it has locked (under Lock::Shared)
    bool m_snapshot = false;        // the transaction reads one snapshot (REPEATABLE READ)
    bool m_hasWriteMark = false;
    bool m_hasChangeLog = false;
    Oid m_citext = 0; // the type of names (0 while a database is being made)
};

// The log holds one mark per commit since it was started: when the marks
// after `mark` are not all there (a commit by a program that kept no log),
// nothing is told item by item.
std::optional<std::vector<std::int64_t>> PgStore::changedSince(const QString &mark)
{
    const auto current = commitMark();
    const qsizetype colon = mark.indexOf(u':');
    bool isNumber = false;
    const long long since = mark.mid(colon + 1).toLongLong(&isNumber);
    if (!m_hasChangeLog || !current || colon < 0 || !isNumber
        || current->left(current->indexOf(u':')) != mark.left(colon))
        return std::nullopt;
    const long long now = current->mid(current->indexOf(u':') + 1).toLongLong();
    const std::string sql = "SELECT count(DISTINCT mark), bool_or(item IS NULL), "
                            "array_to_string(array_agg(DISTINCT item) FILTER (WHERE item IS NOT NULL), ',') "
                            "FROM qgt_changes WHERE mark > "
                            + std::to_string(since) + " AND mark <= " + std::to_string(now);
    PgResult r(raw(), m_conn.exec(sql.c_str(), "changes"), "changes");
    if (PQntuples(r.get()) != 1 || std::atoll(PQgetvalue(r.get(), 0, 0)) != now - since
        || PQgetvalue(r.get(), 0, 1)[0] == 't')
        return std::nullopt;
    std::vector<std::int64_t> items;
    for (const QString &item : QString::fromLatin1(PQgetvalue(r.get(), 0, 2)).split(u',', Qt::SkipEmptyParts))
        items.push_back(item.toLongLong());
    return items;
}

std::vector<Oid> PgStore::prepareAndDescribe(const std::string &name, const std::string &text, const char *sql)
{
    m_conn.enterPipeline(sql);
    bool sent = PQsendPrepare(raw(), name.c_str(), text.c_str(), 0, nullptr);
    sent = sent && PQsendDescribePrepared(raw(), name.c_str());
    const std::vector<PGresult *> answers = m_conn.syncPipeline(sent, sql);
    std::vector<Oid> columns;
    if (answers.size() == 2) {
        for (int i = 0; i < PQnfields(answers[1]); ++i)
            columns.push_back(PQftype(answers[1], i));
    }
    for (PGresult *res : answers)
        PQclear(res);
    return columns;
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
