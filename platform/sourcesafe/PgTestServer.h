// A private PostgreSQL server for tests and benchmarks: initdb in a new
// temporary folder, listening only on a unix socket in that folder, started
// on first use and stopped when the program ends. Tests that need it skip
// with reason() where PostgreSQL's programs are not installed.
#pragma once

#include <QString>

namespace qgt::ss::test {

class PgTestServer {
public:
    // The running server, started on the first call; nullptr when it can
    // not be started (reason() says why).
    static PgTestServer *instance();
    static QString reason();

    // A new, empty database on the server; its postgresql:// address.
    QString newDatabase();
    // The address of an existing database on the server.
    QString address(const QString &database) const;

    // The server's log file (what pg_ctl -l names): a benchmark reads the
    // lock waits it asked the server to log there.
    QString logFile() const;

    // Stops (SIGSTOP) or resumes (SIGCONT) the server's main process and
    // every process it started: a server that stops answering, as a frozen
    // machine does. Returns false when the processes can not be found.
    bool freeze(bool frozen);

    ~PgTestServer();
    PgTestServer(const PgTestServer &) = delete;
    PgTestServer &operator=(const PgTestServer &) = delete;

private:
    PgTestServer() = default;
    bool start(QString &why);

    QString m_bin;
    QString m_folder;
    QString m_socketDir;
    QString m_dataDir;
    bool m_asPostgres = false;
    bool m_running = false;
    int m_databases = 0;
};

} // namespace qgt::ss::test
