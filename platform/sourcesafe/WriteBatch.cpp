#include "WriteBatch.h"

#include "Errors.h"
#include "Guard.h"

#include <csignal>
#include <utility>

namespace qgt::ss {

WriteBatch::WriteBatch(Session &s, Connection::TxKind kind) : m_s(s), m_kind(kind)
{
    begin();
    // Only once begun: a constructor that throws leaves no batch behind.
    m_previous = std::exchange(m_s.batch, this);
}

WriteBatch::~WriteBatch()
{
    m_s.batch = m_previous;
    if (m_open && m_s.db->inTransaction()) {
        try {
            m_s.db->rollback();
        } catch (...) {
            // SQLite ended it itself.
        }
    }
}

void WriteBatch::begin()
{
    guard([&] { m_s.db->begin(m_kind); });
    m_open = true;
    m_operations = 0;
    m_age.start();
}

void WriteBatch::requireOpen()
{
    if (m_open && !m_s.db->inTransaction()) {
        // What was done since the last commit is lost, and so are its lines.
        // The operations after this one go into a batch of their own again.
        m_pending.clear();
        m_open = false;
        begin();
        fail(ESS_GENERIC, QStringLiteral("The database gave up the changes of this command since its last commit "
                                         "(a full disk or a write error); run the command again"));
    }
}

// QGT_TEST_STOP_AFTER_OPERATIONS=n stops the process (SIGSTOP) after the
// n-th operation of its batch, before that is committed: a client frozen
// half-way through a write, at a point the team tests can rely on.
void WriteBatch::stopHereForTests()
{
    static const int stopAfter = qEnvironmentVariableIntValue("QGT_TEST_STOP_AFTER_OPERATIONS");
    static int done = 0; // by every batch of the process
    if (stopAfter > 0 && ++done == stopAfter)
        ::raise(SIGSTOP);
}

void WriteBatch::operationDone(std::function<void()> committed)
{
    requireOpen();
    if (committed)
        m_pending.push_back(std::move(committed));
    ++m_operations;
    stopHereForTests();
    if (m_operations >= MaxOperations || m_age.elapsed() >= MaxMilliseconds)
        commit();
}

void WriteBatch::whenCommitted(std::function<void()> committed)
{
    requireOpen();
    m_pending.push_back(std::move(committed));
}

void WriteBatch::commit(bool last)
{
    requireOpen();
    if (!m_open)
        return;
    guard([&] { m_s.db->commit(); });
    m_open = false;
    const auto done = std::move(m_pending);
    m_pending.clear();
    for (const auto &f : done)
        f();
    if (!last)
        begin();
}

} // namespace qgt::ss
