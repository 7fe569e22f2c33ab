#include "SqliteDb.h"

#include "PgStore.h"
#include "SqliteStore.h"

#include <sqlite3.h>
#include <limits>

namespace qgt::ss {

bool SqliteError::isBusy() const { return (m_code & 0xff) == SQLITE_BUSY || (m_code & 0xff) == SQLITE_LOCKED; }

void Statement::run()
{
    while (step()) {
    }
}

int Statement::integer(int column) const
{
    const std::int64_t value = int64(column);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw SqliteError(SQLITE_RANGE, "a stored number is out of range");
    return static_cast<int>(value);
}

Connection::Connection(const QString &path, bool create) : m_b(openSqliteStore(path, create)) {}
Connection::Connection(std::unique_ptr<StoreBackend> backend) : m_b(std::move(backend)) {}
Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::openServer(const QString &url)
{
    return std::make_unique<Connection>(openPgStore(url));
}

Connection::Dialect Connection::dialect() const { return m_b->dialect(); }
void Connection::useWriteAheadLog() { m_b->useWriteAheadLog(); }
void Connection::exec(const char *sql) { m_b->exec(sql); }
Query Connection::query(const char *sql) { return Query(m_b->prepare(sql)); }
std::int64_t Connection::lastInsertId() const { return m_b->lastInsertId(); }
int Connection::changes() const { return m_b->changes(); }
bool Connection::inTransaction() const { return m_b->inTransaction(); }
void Connection::begin(TxKind kind) { m_b->begin(kind); }
void Connection::commit() { m_b->commit(); }
void Connection::rollback() { m_b->rollback(); }
void Connection::savepoint(TxKind kind) { m_b->savepoint(kind); }
void Connection::releaseSavepoint() { m_b->releaseSavepoint(); }
void Connection::rollbackToSavepoint() { m_b->rollbackToSavepoint(); }
void Connection::lockItem(std::int64_t item) { m_b->lockItem(item); }
void Connection::setBusyTimeout(int ms) { m_b->setBusyTimeout(ms); }
void Connection::restoreBusyTimeout() { m_b->setBusyTimeout(BusyTimeoutMs); }
std::optional<Connection::WalMark> Connection::walMark() const { return m_b->walMark(); }
std::optional<QString> Connection::commitMark() { return m_b->commitMark(); }
std::optional<std::vector<std::int64_t>> Connection::changedSince(const QString &mark)
{
    return m_b->changedSince(mark);
}

Transaction::Transaction(Connection &c, Kind kind) : m_c(c), m_nested(c.inTransaction())
{
    static constexpr Connection::TxKind kinds[] = {Connection::TxKind::Read, Connection::TxKind::Write,
                                                   Connection::TxKind::Items, Connection::TxKind::Records};
    const auto k = kinds[kind];
    if (m_nested)
        c.savepoint(k);
    else
        c.begin(k);
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            if (m_nested)
                m_c.rollbackToSavepoint();
            else
                m_c.rollback();
        } catch (...) {
            // The transaction is gone already (the store rolled it back itself).
        }
    }
}

void Transaction::commit()
{
    if (m_nested)
        m_c.releaseSavepoint();
    else
        m_c.commit();
    m_done = true;
}

ReadScope::ReadScope(Connection &c) : m_c(c)
{
    if (!c.inTransaction()) {
        c.begin(Connection::TxKind::Read);
        m_own = true;
    }
}

ReadScope::~ReadScope()
{
    if (m_own) {
        try {
            m_c.rollback();
        } catch (...) {
            // Already ended by the store itself.
        }
    }
}

void ReadScope::commit()
{
    if (m_own) {
        m_c.commit();
        m_own = false;
    }
}

} // namespace qgt::ss
