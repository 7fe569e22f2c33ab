#include "TitledWindow.h"

#include "Environment.h"
#include "PrivateTemp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QVariant>

namespace qgt::win {

namespace {

// A peer that says nothing useful is dropped after this long.
constexpr int kPeerTimeoutMs = 2000;

// Letters and digits of `text`, anything else as "_", at most `limit` long:
// a socket's path has little room.
QString fileNamePart(const QString &text, int limit)
{
    QString part;
    for (const QChar c : text.left(limit))
        part += (c.isLetterOrNumber() && c.unicode() < 128) ? c : u'_';
    return part;
}

} // namespace

const QByteArray TitledWindowServer::Request = QByteArrayLiteral("RAISE\n");
const QByteArray TitledWindowServer::Answer = QByteArrayLiteral("RAISED ");

QString titledWindowSocket(const QString &title)
{
    QString folder;
    try {
        folder = privateTempDirectory();
    } catch (const PrivateTempError &) {
        return QString();
    }
    return folder + QStringLiteral("win-") + fileNamePart(title, 32) + u'-' + fileNamePart(userName(), 24);
}

bool titledWindowListening(const QString &title, int waitMs)
{
    const QString name = titledWindowSocket(title);
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    const bool connected = socket.waitForConnected(waitMs);
    socket.abort();
    return connected;
}

qint64 raiseTitledWindow(const QString &title, int waitMs)
{
    const QString name = titledWindowSocket(title);
    if (name.isEmpty())
        return 0;
    const QDeadlineTimer deadline(waitMs);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return 0;
    socket.write(TitledWindowServer::Request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return 0;
    QByteArray reply;
    while (!reply.contains('\n') && reply.size() < 64) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        reply += socket.read(64 - reply.size());
    }
    socket.abort();
    if (!reply.startsWith(TitledWindowServer::Answer) || !reply.endsWith('\n'))
        return 0;
    bool ok = false;
    const qint64 pid = reply.mid(TitledWindowServer::Answer.size()).trimmed().toLongLong(&ok);
    return ok ? pid : 0;
}

TitledWindowServer::TitledWindowServer(const QString &title, std::function<void()> onRaise)
    : m_title(title), m_onRaise(std::move(onRaise))
{
}

TitledWindowServer::~TitledWindowServer() = default;

QString TitledWindowServer::socketName() const { return m_server ? m_server->fullServerName() : QString(); }

bool TitledWindowServer::listen()
{
    const QString name = titledWindowSocket(m_title);
    if (name.isEmpty())
        return false;
    // Two programs starting at once must not both take the name: the one
    // that holds the lock looks and listens, the other then finds it.
    QLockFile lock(name + QStringLiteral(".lock"));
    if (!lock.tryLock(5000))
        return false;
    if (titledWindowListening(m_title, 1000))
        return false;
    // Nobody answers: whatever socket is there was left by a program that
    // ended without removing it.
    QLocalServer::removeServer(name);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name))
        return false;
    m_server = std::move(server);
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { accept(); });
    return true;
}

void TitledWindowServer::accept()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] { serve(peer); });
        QTimer::singleShot(kPeerTimeoutMs, peer, [peer] { peer->abort(); });
    }
}

void TitledWindowServer::serve(QLocalSocket *peer)
{
    const QByteArray received = peer->property("received").toByteArray() + peer->read(Request.size() + 1);
    if (received.size() < Request.size() && Request.startsWith(received)) {
        peer->setProperty("received", received);
        return;
    }
    if (received != Request) {
        peer->abort();
        return;
    }
    peer->setProperty("received", QByteArray());
    if (m_onRaise)
        m_onRaise();
    peer->write(Answer + QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    peer->flush();
    peer->disconnectFromServer();
}

} // namespace qgt::win
