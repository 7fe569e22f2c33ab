// Finding a program's main window by the beginning of its title, as the
// desktop lets Windows programs do, for programs of this user only.
//
// A program whose window should be found keeps a TitledWindowServer: a local
// socket named after the title and the user, in the user's private
// temporary folder and open to the user only. Another program asks it, with
// raiseTitledWindow, to bring the window to the front. The request is one
// fixed short message; anything else a peer sends is dropped unanswered.
//
// A socket left behind by a program that crashed answers nobody; the next
// server removes it and listens in its place, so it never blocks a new start.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace qgt::win {

// The socket of the window titled `title` for the current user (a full path
// in the private temporary folder); empty when that folder is not usable.
QString titledWindowSocket(const QString &title);

// Asks the program whose window is titled `title` to restore and raise it.
// The answering program's process identifier, or 0 when nobody answered
// within `waitMs` (no such program, or a stale socket).
qint64 raiseTitledWindow(const QString &title, int waitMs);

// True when a program listens for `title` now (nothing is asked of it).
bool titledWindowListening(const QString &title, int waitMs);

class TitledWindowServer {
public:
    // `onRaise` runs on the thread of the event loop for each valid request,
    // before the answer goes back.
    TitledWindowServer(const QString &title, std::function<void()> onRaise);
    ~TitledWindowServer();
    TitledWindowServer(const TitledWindowServer &) = delete;
    TitledWindowServer &operator=(const TitledWindowServer &) = delete;

    // Listens for requests. False when another program listens for the same
    // title already (or the socket cannot be made); a stale socket is
    // replaced.
    bool listen();
    QString socketName() const;

    // The one request a peer may send, and the start of the answer
    // ("RAISED <pid>\n").
    static const QByteArray Request;
    static const QByteArray Answer;

private:
    void accept();
    void serve(QLocalSocket *peer);

    QString m_title;
    std::function<void()> m_onRaise;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace qgt::win
