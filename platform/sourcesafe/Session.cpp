#include "Session.h"

#include "Clock.h"

#include "Errors.h"
#include "Passwords.h"
#include "Schema.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <memory>

namespace qgt::ss {

Session::~Session()
{
    if (!db)
        return;
    try {
        pendingRecords.flush(*db, user);
    } catch (...) {
        // A damaged database reports itself to the next call that reads it;
        // the records only spare hashing.
    }
}

std::shared_ptr<Session> Session::open(const QString &iniPath, const QString &user, const QString &password)
{
    checkPasswordLength(password);
    auto s = std::make_shared<Session>();
    s->location = locateDatabase(iniPath);
    checkDataFileHeader(s->location);
    const bool onServer = !s->location.server.isEmpty();
    try {
        if (onServer)
            s->db = Connection::openServer(s->location.server);
        else
            s->db = std::make_unique<Connection>(s->location.dataFile, false);
        const int version = schemaVersionOf(*s->db);
        if (version > SchemaVersion)
            failUnreadable(s->location.folder, QStringLiteral("it was made by a later version of SourceSafe "
                                                              "(format %1; this one reads up to %2)")
                                                   .arg(version)
                                                   .arg(SchemaVersion));
        if (version < 1)
            failUnreadable(s->location.folder, QStringLiteral("its data file holds no SourceSafe data"));
    } catch (const SqliteError &e) {
        s->db.reset();
        if (e.isBusy())
            fail(ESS_GENERIC, QStringLiteral("The database is busy; another user is changing it. Please try again."));
        if (onServer && (e.code() & 0xff) == SQLITE_CANTOPEN) // refused, unreachable, or not answering
            fail(ESS_BAD_DATABASE, QStringLiteral("The database of %1 is on a server that can not be used now: %2")
                                       .arg(QDir::toNativeSeparators(s->location.folder), e.reason()));
        if (onServer)
            failUnreadable(s->location.folder,
                           QStringLiteral("its database server can not be used (%1)").arg(e.reason()));
        failUnreadable(s->location.folder, QStringLiteral("its data file is damaged (%1)").arg(e.reason()));
    }
    try {
        logIn(s, user, password);
        // Only a database that opened, for a user who logged in, is written
        // to: switched to the write-ahead log (if SQLite's own tools left it
        // in another mode) and brought up to this program's format.
        s->db->useWriteAheadLog();
        upgradeSchema(*s->db);
        return s;
    } catch (const SqliteError &e) {
        if (e.isBusy())
            fail(ESS_GENERIC, QStringLiteral("The database is busy; another user is changing it. Please try again."));
        // A server that went away during the log-in has damaged nothing.
        if (onServer && (e.code() & 0xff) == SQLITE_CANTOPEN)
            fail(ESS_BAD_DATABASE, QStringLiteral("The database can not be read: %1").arg(e.reason()));
        failUnreadable(s->location.folder, onServer ? QStringLiteral("its database is damaged (%1)").arg(e.reason())
                                                    : QStringLiteral("its data file is damaged (%1)").arg(e.reason()));
    }
}

std::shared_ptr<Session> Session::logIn(const std::shared_ptr<Session> &s, const QString &user, const QString &password)
{
    QString hash;
    {
        auto q = s->db->query("SELECT name, pwhash, readonly FROM users WHERE name = ?");
        q->bind(1, user.trimmed());
        if (!q->step())
            fail(ESS_BAD_LOGIN, QStringLiteral("User \"%1\" not found in database %2").arg(user, s->location.name));
        s->user = q->text(0);
        hash = q->text(1);
        s->readOnly = q->integer(2) != 0;
    }
    if (!verifyPassword(hash, password))
        fail(ESS_BAD_LOGIN, QStringLiteral("Invalid password for user \"%1\"").arg(s->user));
    if (needsRehash(hash, password))
        rehash(*s->db, s->user, hash, password);
    return s;
}

void Session::rehash(Connection &db, const QString &user, const QString &oldHash, const QString &password)
{
    // A password stored with other parameters (an older database) is stored
    // anew with today's. Only when nobody is writing: a login never waits for
    // it (the next login tries again), and never fails because of it. The
    // row changes only if the stored hash is still the one verified, so a
    // password changed meanwhile is kept.
    const QString fresh = hashPassword(password);
    db.setBusyTimeout(0);
    try {
        Transaction t(db, Transaction::Write);
        auto q = db.query("UPDATE users SET pwhash = ? WHERE name = ? AND pwhash = ?");
        q->bind(1, fresh).bind(2, user).bind(3, oldHash).run();
        t.commit();
    } catch (const SqliteError &) {
        // Busy, or a read-only database file: kept as it is.
    }
    db.restoreBusyTimeout();
}

bool Session::isAdmin() const { return user.compare(u"Admin", Qt::CaseInsensitive) == 0; }

void Session::requireWrite() const
{
    if (readOnly)
        fail(ESS_ACCESS_DENIED, QStringLiteral("User \"%1\" has read-only access to this database").arg(user));
}

void Session::requireAdmin() const
{
    if (!isAdmin())
        fail(ESS_ACCESS_DENIED, QStringLiteral("Only the Admin user may administer the database"));
}

long long Session::nowMs() { return clock::nowMs(); }

} // namespace qgt::ss
