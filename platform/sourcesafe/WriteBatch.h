// Many changing operations of one command in few commits.
//
// Every changing operation is a transaction of its own, and every commit
// waits for the disk (synchronous=FULL): a command that gets or checks in
// thousands of files spends most of its time in those waits. A batch opens
// one write transaction around many operations; each operation then runs in
// a savepoint of it, so one that fails undoes only itself and the others go
// on. The batch commits when it has grown large or old (so other users are
// not kept from writing for long) and when the command ends.
//
// Crash guarantee, as for single operations: local files are replaced by
// rename before the commit that records them, so a killed command leaves
// every file either old or new and the database as of the last commit
// (which the next run completes). What must not happen before the database
// holds a change waits for the commit (whenCommitted): a file added in a
// batch becomes read-only only then.
//
// Errors: a commit that fails raises EVSSAutomationError; so does noting an
// operation after SQLite rolled the whole batch back by itself (a full disk,
// an I/O error), as the operations since the last commit were lost then.
#pragma once

#include "Session.h"

#include <QElapsedTimer>
#include <functional>

namespace qgt::ss {

class WriteBatch {
public:
    // Commits after this many operations or this much time, whichever first.
    static constexpr int MaxOperations = 5000;
    static constexpr qint64 MaxMilliseconds = 1000;

    // Begins the first transaction (waits for other writers as every write
    // does) and becomes the session's batch while it lives.
    // `kind`: what its transactions change (Connection::TxKind); each
    // operation's own transaction may ask for more.
    explicit WriteBatch(Session &s, Connection::TxKind kind = Connection::TxKind::Write);
    // Rolls back what was not committed.
    ~WriteBatch();
    WriteBatch(const WriteBatch &) = delete;
    WriteBatch &operator=(const WriteBatch &) = delete;

    // Called after each operation that succeeded: `committed` runs once the
    // operation's changes are committed (at once, or with the batch later).
    void operationDone(std::function<void()> committed = {});
    // Runs `committed` once what was done so far is committed, without
    // counting an operation: for an operation's own part that must wait for
    // the commit. Dropped with the changes when they are rolled back.
    void whenCommitted(std::function<void()> committed);
    // Commits everything so far; the batch goes on with a new transaction
    // unless `last`.
    void commit(bool last = false);

private:
    void begin();
    void requireOpen();
    static void stopHereForTests();

    Session &m_s;
    Connection::TxKind m_kind;
    WriteBatch *m_previous = nullptr; // the session's batch before this one
    bool m_open = false;
    int m_operations = 0;
    QElapsedTimer m_age;
    std::vector<std::function<void()>> m_pending;
};

} // namespace qgt::ss
