// A database server that goes away or refuses the connection is reported as
// such, naming the server: the database itself is not damaged, and sending
// the administrator to `ssadmin check` would only mislead.
#include "PgTestServer.h"
#include "SsTestFixture.h"

#include "ssengine/DatabaseFolder.h"
#include "SqliteDb.h"

#include <QFile>
#include <QProcess>
#include <QUrl>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qgt::ss::test {

namespace {

// Runs the one-file tests against a Postgres store; serverAddress() is the server address that the
// database folder names.
class LostServer : public OneFileTest {
protected:
    Store store() const override { return Store::Postgres; }
    QString serverAddress() const { return locateDatabase(dbFolder).server; }
};

// A TCP port on this machine that nobody listens on: bound, then let go.
int unusedPort()
{
    // The port field stays 0, so bind() lets the kernel pick a free loopback port and
    // getsockname() reads back which one. Closing the socket leaves that port with no listener. 0
    // means no port was found, and the test asserts against that.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

TEST_F(LostServer, AConnectionTheServerEndedIsReportedAsLostNamingTheServerNotAsDamage)
{
    // The folder of the server's socket, as the address names it.
    const QString address = serverAddress();
    const QString afterScheme = address.mid(address.indexOf(QStringLiteral("://")) + 3);
    const QString socketFolder = QUrl::fromPercentEncoding(afterScheme.left(afterScheme.indexOf(u'/')).toUtf8());
    ASSERT_TRUE(socketFolder.startsWith(u'/')) << address.toStdString();

    std::unique_ptr<Connection> other = Connection::openServer(address);
    // Ends every other backend on this database, including the fixture's own connection, but not
    // this one (pid <> pg_backend_pid()).
    other->exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                "WHERE datname = current_database() AND pid <> pg_backend_pid()");

    QString target = work(QStringLiteral("got.txt"));
    // The fetch runs over the ended connection. It must report ESS_BAD_DATABASE with a message
    // that names the socket and says the connection was lost, without calling the database
    // damaged.
    const EVSSAutomationError e = expectError([&] { file->FetchFile(target, 0); });
    EXPECT_EQ(e.code(), ESS_BAD_DATABASE);
    EXPECT_TRUE(e.message().contains(
        QStringLiteral("the connection to the database server on socket %1/.s.PGSQL.").arg(socketFolder)))
        << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("was lost"))) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains(QStringLiteral("damaged"))) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains(QStringLiteral("ssadmin check"))) << e.message().toStdString();
}

TEST_F(LostServer, SsDirAgainstAServerNobodyListensOnNamesTheServerAndTheRefusal)
{
    const int port = unusedPort();
    ASSERT_NE(port, 0);
    const QString ini = iniPath();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    const QByteArray refused = QStringLiteral("postgresql://127.0.0.1:%1/vss?user=qgt").arg(port).toUtf8();
    // Asserting first shows that replace() really changes the ini, so the SS run below connects to
    // the listener-less port and not the live server.
    ASSERT_TRUE(text.contains(serverAddress().toUtf8()));
    text.replace(serverAddress().toUtf8(), refused);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // SS finds the database and the user through these variables.
    env.insert(QStringLiteral("SSDIR"), dbFolder);
    env.insert(QStringLiteral("SSUSER"), QStringLiteral("Admin"));
    env.insert(QStringLiteral("SSPWD"), QString());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workFolder);
    p.start(qgt::test::programPath(QStringLiteral("SS")), {QStringLiteral("Dir"), QStringLiteral("$/")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    // Exit code 100 together with the host, the port and "Connection refused" shows the refusal is
    // reported as such and not as damage.
    EXPECT_EQ(p.exitCode(), 100) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("\"127.0.0.1\", port %1").arg(port))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Connection refused"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("damaged"))) << err.toStdString();
}

} // namespace

} // namespace qgt::ss::test
