#include "Checkouts.h"

#include "SqliteDb.h"
#include "SSAuto.h"

namespace qgt::ss {

namespace {

CheckoutRow readRow(Statement &s)
{
    CheckoutRow r;
    r.item = s.int64(0);
    r.user = s.text(1);
    r.date = s.int64(2);
    r.localPath = s.text(3);
    r.machine = s.text(4);
    r.project = s.text(5);
    r.version = s.integer(6);
    r.comment = s.text(7);
    r.exclusive = s.integer(8) != 0;
    r.unresolvedMerge = s.integer(9);
    return r;
}

#define CHECKOUT_COLUMNS "item, user, date, local_path, machine, project, version, comment, exclusive, unresolved_merge"

} // namespace

std::vector<CheckoutRow> checkoutsOf(Connection &c, std::int64_t item)
{
    auto q = c.query("SELECT " CHECKOUT_COLUMNS " FROM checkouts WHERE item = ? ORDER BY date, user");
    q->bind(1, item);
    std::vector<CheckoutRow> out;
    while (q->step())
        out.push_back(readRow(*q));
    return out;
}

std::optional<CheckoutRow> checkoutOf(Connection &c, std::int64_t item, const QString &user)
{
    auto q = c.query("SELECT " CHECKOUT_COLUMNS " FROM checkouts WHERE item = ? AND user = ?");
    q->bind(1, item).bind(2, user);
    if (!q->step())
        return std::nullopt;
    return readRow(*q);
}

int checkoutStatus(Connection &c, std::int64_t item, const QString &user)
{
    // One query: whether I hold a check-out, and whether anyone does.
    auto q = c.query(
        "SELECT COALESCE(MAX(CASE WHEN user = ? THEN 1 ELSE 0 END), 0), COUNT(*) FROM checkouts WHERE item = ?");
    q->bind(1, user).bind(2, item);
    q->step();
    if (q->integer(0))
        return VSSFILE_CHECKEDOUT_ME;
    return q->integer(1) ? VSSFILE_CHECKEDOUT : VSSFILE_NOTCHECKEDOUT;
}

void insertCheckout(Connection &c, const CheckoutRow &r)
{
    auto q = c.query("INSERT INTO checkouts(" CHECKOUT_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q->bind(1, r.item).bind(2, r.user).bind(3, static_cast<std::int64_t>(r.date)).bind(4, r.localPath);
    q->bind(5, r.machine).bind(6, r.project).bind(7, r.version).bind(8, r.comment).bind(9, r.exclusive ? 1 : 0);
    q->bind(10, r.unresolvedMerge);
    q->run();
}

void deleteCheckout(Connection &c, std::int64_t item, const QString &user)
{
    auto q = c.query("DELETE FROM checkouts WHERE item = ? AND user = ?");
    q->bind(1, item).bind(2, user).run();
}

void setCheckoutVersion(Connection &c, std::int64_t item, const QString &user, int version)
{
    auto q = c.query("UPDATE checkouts SET version = ? WHERE item = ? AND user = ?");
    q->bind(1, version).bind(2, item).bind(3, user).run();
}

void setUnresolvedMerge(Connection &c, std::int64_t item, const QString &user, int version)
{
    auto q = c.query("UPDATE checkouts SET unresolved_merge = ? WHERE item = ? AND user = ?");
    q->bind(1, version).bind(2, item).bind(3, user).run();
}

void resolveMerge(Connection &c, std::int64_t item, const QString &user)
{
    auto q = c.query("UPDATE checkouts SET version = unresolved_merge, unresolved_merge = 0 "
                     "WHERE item = ? AND user = ? AND unresolved_merge > 0");
    q->bind(1, item).bind(2, user).run();
}

bool multipleCheckoutsAllowed(Connection &c)
{
    auto q = c.query("SELECT value FROM meta WHERE key = 'multiple_checkouts'");
    return q->step() && q->text(0) == u"1";
}

} // namespace qgt::ss
