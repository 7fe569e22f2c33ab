// An open database with its logged-in user: what every automation object of
// one IVSSDatabase shares (and keeps alive through a shared_ptr).
#pragma once

#include "ssengine/DatabaseFolder.h"
#include "LocalFiles.h"
#include "SqliteDb.h"
#include "StatusCache.h"

#include <memory>

namespace qgt::ss {

class WriteBatch;

struct Session {
    DatabaseLocation location;
    std::unique_ptr<Connection> db;
    QString user;                  // as stored (case preserved)
    bool readOnly = false;         // read-only users may look but not change
    StatusCache statusCache;       // status answers while the database is unchanged
    PendingRecords pendingRecords; // hashes of working files not written yet
    WriteBatch *batch = nullptr;   // the write batch open on this session, if any (it registers itself)

    Session() = default;
    ~Session(); // writes the pending records
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Opens the data file and logs `user` in. Throws ESS_BAD_DATABASE,
    // ESS_BAD_LOGIN, DISP_E_OVERFLOW.
    static std::shared_ptr<Session> open(const QString &iniPath, const QString &user, const QString &password);

    bool isAdmin() const;
    // Checks the password of `user` on the open session `s`; returns `s`.
    static std::shared_ptr<Session> logIn(const std::shared_ptr<Session> &s, const QString &user,
                                          const QString &password);
    // Stores `password` of `user` anew with today's hash parameters.
    static void rehash(Connection &db, const QString &user, const QString &oldHash, const QString &password);
    void requireWrite() const; // ESS_ACCESS_DENIED for read-only users
    void requireAdmin() const; // ESS_ACCESS_DENIED unless Admin
    static long long nowMs();
};

} // namespace qgt::ss
