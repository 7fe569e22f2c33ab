#include "win/TitledWindow.h"

#include "win/Environment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using qgt::win::TitledWindowServer;

// A title of this test run only, so parallel runs never meet.
QString uniqueTitle(const char *name)
{
    return QStringLiteral("Test window %1 %2").arg(QString::fromLatin1(name)).arg(QCoreApplication::applicationPid());
}

// A server in a thread of its own with its own event loop, so that the
// blocking client calls of the test can talk to it.
class ServerThread : public QThread {
public:
    explicit ServerThread(const QString &title) : m_title(title)
    {
        start();
        m_ready.acquire();
    }
    ~ServerThread() override
    {
        quit();
        wait();
    }

    bool listening = false;
    QString socket;
    std::atomic<int> raised{0};

protected:
    void run() override
    {
        TitledWindowServer server(m_title, [this] { ++raised; });
        listening = server.listen();
        socket = server.socketName();
        m_ready.release();
        exec();
    }

private:
    QString m_title;
    QSemaphore m_ready;
};

// A socket file nobody listens on, as a program killed while listening
// leaves it.
void leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
}

TEST(TitledWindow, ARaiseRequestReachesTheListeningProgramWhichAnswersItsProcessIdentifier)
{
    const QString title = uniqueTitle("raise");
    ServerThread server(title);
    ASSERT_TRUE(server.listening);
    EXPECT_EQ(qgt::win::raiseTitledWindow(title, 5000), QCoreApplication::applicationPid());
    EXPECT_EQ(server.raised, 1);
    EXPECT_EQ(qgt::win::raiseTitledWindow(title, 5000), QCoreApplication::applicationPid());
    EXPECT_EQ(server.raised, 2);
}

TEST(TitledWindow, TheSocketIsNamedForTheUserAndOpenToTheUserOnly)
{
    const QString title = uniqueTitle("access");
    ServerThread server(title);
    ASSERT_TRUE(server.listening);
    EXPECT_EQ(server.socket, qgt::win::titledWindowSocket(title));
    EXPECT_TRUE(QFileInfo(server.socket).fileName().endsWith(u'-' + qgt::win::userName().left(24)))
        << server.socket.toStdString();
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(server.socket) & others, QFile::Permissions());
}

TEST(TitledWindow, NobodyAnswersWhenNoProgramListensOrOnlyAStaleSocketIsLeft)
{
    const QString title = uniqueTitle("stale");
    EXPECT_EQ(qgt::win::raiseTitledWindow(title, 1000), 0);
    leaveStaleSocket(qgt::win::titledWindowSocket(title));
    EXPECT_EQ(qgt::win::raiseTitledWindow(title, 1000), 0);
    EXPECT_FALSE(qgt::win::titledWindowListening(title, 1000));

    ServerThread server(title);
    EXPECT_TRUE(server.listening) << "the stale socket does not block a new server";
    EXPECT_EQ(qgt::win::raiseTitledWindow(title, 5000), QCoreApplication::applicationPid());
}

TEST(TitledWindow, ASecondServerForTheSameTitleDoesNotTakeTheNameFromALiveOne)
{
    const QString title = uniqueTitle("second");
    ServerThread first(title);
    ASSERT_TRUE(first.listening);
    ServerThread second(title);
    EXPECT_FALSE(second.listening);
    EXPECT_EQ(qgt::win::raiseTitledWindow(title, 5000), QCoreApplication::applicationPid());
    EXPECT_EQ(first.raised, 1) << "requests still reach the first";
}

TEST(TitledWindow, APeerSendingAnythingElseIsDroppedUnanswered)
{
    const QString title = uniqueTitle("garbage");
    ServerThread server(title);
    ASSERT_TRUE(server.listening);
    for (const QByteArray &message : {QByteArrayLiteral("HELLO\n"), QByteArrayLiteral("RAISEX\n"),
                                      QByteArrayLiteral("raise\n"), QByteArray(4096, 'x')}) {
        QLocalSocket peer;
        peer.connectToServer(server.socket);
        ASSERT_TRUE(peer.waitForConnected(5000));
        peer.write(message);
        ASSERT_TRUE(peer.waitForBytesWritten(5000));
        // The server closes the connection without a word.
        if (peer.state() == QLocalSocket::ConnectedState)
            peer.waitForDisconnected(5000);
        EXPECT_EQ(peer.readAll(), QByteArray()) << message.left(16).toStdString();
    }
    EXPECT_EQ(server.raised, 0);
}

} // namespace
