/*
 * Implements the database automation object on top of one shared Session. OpenDatabase stores the
 * session. Every other call reaches it through s(), which refuses with ESS_NOT_OPEN until one
 * exists. Users, the per-user active project and the multiple-checkouts flag are plain SQL against
 * the session's connection, each call wrapped in guard. LookUpItem hands out items that hold both
 * the session and this object, so they keep both alive. sessionOf maps an interface pointer back
 * to its session, and gives null for objects this file did not build.
 */
#include "AutoDatabase.h"

#include "AutoItem.h"
#include "Guard.h"
#include "Passwords.h"
#include "Session.h"
#include "Tree.h"

#include <QDir>

namespace qgt::ss {

namespace {

class Database : public IVSSDatabase, public std::enable_shared_from_this<Database> {
public:
    // Both database interface ids are answered with this same object. Any other id gets an empty
    // pointer.
    std::shared_ptr<void> QueryInterface(const QUuid &iid) override
    {
        if (iid == IID_IVSSDatabase || iid == IID_IVSSDatabase6)
            return std::shared_ptr<IVSSDatabase>(shared_from_this());
        return {};
    }

    void OpenDatabase(const QString &iniPath, const QString &user, const QString &password) override
    {
        // m_s is assigned only once Session::open has returned.
        guard([&] { m_s = Session::open(iniPath, user, password); });
    }
    QString IniFilePath() override { return QDir::toNativeSeparators(s().location.iniPath); }
    QString DatabaseName() override { return s().location.name; }
    QString LoggedUser() override { return s().user; }
    QString ActiveProjectPath() override
    {
        return guard([&] {
            auto q = s().db->query("SELECT active_project FROM users WHERE name = ?");
            q->bind(1, s().user);
            // A user with no row gets the root "$/" as the starting value.
            QString path = q->step() ? q->text(0) : QStringLiteral("$/");
            try {
                // The project may have been destroyed meanwhile.
                const ItemRef ref = resolve(*s().db, path, false);
                if (itemKind(*s().db, ref.item) == VSSITEM_PROJECT)
                    return itemPath(*s().db, ref);
            } catch (const EVSSAutomationError &) {
            }
            return QStringLiteral("$/");
        });
    }
    void SetActiveProjectPath(const QString &path) override
    {
        guard([&] {
            // Only projects are accepted. The path written is itemPath's form of the resolved
            // reference, not the caller's spelling.
            const ItemRef ref = resolve(*s().db, path, false);
            if (itemKind(*s().db, ref.item) != VSSITEM_PROJECT)
                fail(ESS_WRONG_KIND, QStringLiteral("%1 is not a project").arg(path));
            auto q = s().db->query("UPDATE users SET active_project = ? WHERE name = ?");
            q->bind(1, itemPath(*s().db, ref)).bind(2, s().user).run();
        });
    }
    std::shared_ptr<IVSSItem> LookUpItem(const QString &path, bool includeDeleted) override
    {
        return guard([&] {
            // resolve walks every level of the path. The snapshot is committed before makeItem, so
            // building the item is outside it.
            ReadScope snapshot(*s().db); // one lock cycle for the lookups of every name
            const ItemRef ref = resolve(*s().db, path, includeDeleted);
            snapshot.commit();
            // shared_from_this needs a Database owned by a shared_ptr, which createDatabaseObject
            // provides.
            return makeItem(m_s, shared_from_this(), ref);
        });
    }

    QStringList UserNames() override
    {
        return guard([&] {
            QStringList names;
            auto q = s().db->query("SELECT name FROM users ORDER BY name COLLATE NOCASE");
            while (q->step())
                names.append(q->text(0));
            return names;
        });
    }
    void AddUser(const QString &name, const QString &password, bool readOnly) override
    {
        guard([&] {
            s().requireAdmin();
            // For example, "  bob " becomes "bob". Names must be 1 to 31 characters after
            // trimming, although the error quotes the untrimmed input.
            const QString n = name.trimmed();
            if (n.isEmpty() || n.size() > 31 || !isValidName(n))
                fail(ESS_BAD_NAME, QStringLiteral("\"%1\" is not a valid user name").arg(name));
            // The hash is computed before the write transaction starts, so the transaction covers
            // only the existence check and the insert.
            const QString hash = hashPassword(password);
            Transaction t(*s().db, Transaction::Write);
            auto exists = s().db->query("SELECT 1 FROM users WHERE name = ?");
            exists->bind(1, n);
            if (exists->step())
                fail(ESS_EXISTS, QStringLiteral("User \"%1\" already exists").arg(n));
            auto q = s().db->query("INSERT INTO users(name, pwhash, readonly) VALUES (?, ?, ?)");
            q->bind(1, n).bind(2, hash).bind(3, readOnly ? 1 : 0).run();
            t.commit();
        });
    }
    void DeleteUser(const QString &name) override
    {
        guard([&] {
            s().requireAdmin();
            // Admin is matched without regard to case, so "admin" is refused as well.
            if (name.compare(u"Admin", Qt::CaseInsensitive) == 0)
                fail(ESS_ACCESS_DENIED, QStringLiteral("The Admin user can not be deleted"));
            Transaction t(*s().db, Transaction::Write);
            auto q = s().db->query("DELETE FROM users WHERE name = ?");
            q->bind(1, name.trimmed()).run();
            // No deleted row means no such user. fail runs before commit, so nothing is committed.
            if (s().db->changes() == 0)
                fail(ESS_NOT_FOUND, QStringLiteral("User \"%1\" not found").arg(name));
            t.commit();
        });
    }
    void SetUserPassword(const QString &name, const QString &password) override
    {
        guard([&] {
            // Users may change their own password, matched to the logged user without regard to
            // case. Anyone else needs admin rights.
            if (name.compare(s().user, Qt::CaseInsensitive) != 0)
                s().requireAdmin();
            const QString hash = hashPassword(password);
            Transaction t(*s().db, Transaction::Write);
            auto q = s().db->query("UPDATE users SET pwhash = ? WHERE name = ?");
            q->bind(1, hash).bind(2, name.trimmed()).run();
            if (s().db->changes() == 0)
                fail(ESS_NOT_FOUND, QStringLiteral("User \"%1\" not found").arg(name));
            t.commit();
        });
    }
    bool AllowMultipleCheckouts() override
    {
        return guard([&] {
            auto q = s().db->query("SELECT value FROM meta WHERE key = 'multiple_checkouts'");
            // A missing row, or any value other than "1", reads as false.
            return q->step() && q->text(0) == u"1";
        });
    }
    void SetAllowMultipleCheckouts(bool allow) override
    {
        guard([&] {
            s().requireAdmin();
            // INSERT OR REPLACE creates the single meta row or overwrites it.
            auto q = s().db->query("INSERT OR REPLACE INTO meta(key, value) VALUES ('multiple_checkouts', ?)");
            q->bind(1, allow ? QStringLiteral("1") : QStringLiteral("0")).run();
        });
    }

    std::shared_ptr<Session> session() const { return m_s; }

private:
    // This is the one gate for every call that needs an opened database.
    Session &s()
    {
        if (!m_s)
            fail(ESS_NOT_OPEN, QStringLiteral("No SourceSafe database is open"));
        return *m_s;
    }

    std::shared_ptr<Session> m_s;
};

} // namespace

// make_shared is what lets QueryInterface and LookUpItem call shared_from_this.
std::shared_ptr<IVSSDatabase> createDatabaseObject() { return std::make_shared<Database>(); }

std::shared_ptr<Session> sessionOf(const std::shared_ptr<IVSSDatabase> &db)
{
    // dynamic_pointer_cast gives null for any IVSSDatabase this file did not create.
    auto ours = std::dynamic_pointer_cast<Database>(db);
    return ours ? ours->session() : nullptr;
}

} // namespace qgt::ss

std::shared_ptr<IVSSDatabase> CreateVSSDatabaseObject() { return qgt::ss::createDatabaseObject(); }
