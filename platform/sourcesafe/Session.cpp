#include "Session.h"

#include "Errors.h"
#include "Passwords.h"
#include "Schema.h"

#include <QDateTime>
#include <QDir>

namespace qgt::ss {

std::shared_ptr<Session> Session::open(const QString &iniPath, const QString &user, const QString &password)
{
    checkPasswordLength(password);
    auto s = std::make_shared<Session>();
    s->location = locateDatabase(iniPath);
    try {
        s->db = std::make_unique<Connection>(s->location.dataFile, false);
        if (!hasSchema(*s->db))
            fail(ESS_BAD_DATABASE, QStringLiteral("%1 is not a SourceSafe database of a known version")
                                       .arg(QDir::toNativeSeparators(s->location.dataFile)));
        upgradeSchema(*s->db);
    } catch (const SqliteError &e) {
        fail(ESS_BAD_DATABASE, QStringLiteral("The SourceSafe database %1 can not be opened: %2")
                                   .arg(QDir::toNativeSeparators(s->location.iniPath), QString::fromUtf8(e.what())));
    }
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
    return s;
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

long long Session::nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace qgt::ss
