// Check-out records: one per file and user.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace qgt::ss {

class Connection;

struct CheckoutRow {
    std::int64_t item = 0;
    QString user;
    long long date = 0;
    QString localPath;
    QString machine;
    QString project;
    int version = 0;
    QString comment;
    bool exclusive = true;
    // The latest version merged into the working file with conflicts the
    // user has not yet resolved; 0 when no merge waits. While it is set the
    // file can not be checked in.
    int unresolvedMerge = 0;
};

std::vector<CheckoutRow> checkoutsOf(Connection &c, std::int64_t item);
std::optional<CheckoutRow> checkoutOf(Connection &c, std::int64_t item, const QString &user);
int checkoutStatus(Connection &c, std::int64_t item, const QString &user); // VSSFILE_*
void insertCheckout(Connection &c, const CheckoutRow &row);
void deleteCheckout(Connection &c, std::int64_t item, const QString &user);
void setCheckoutVersion(Connection &c, std::int64_t item, const QString &user, int version);
// Records that the merge of versions up to `version` into the user's working
// file left conflicts to resolve.
void setUnresolvedMerge(Connection &c, std::int64_t item, const QString &user, int version);
// The user has resolved the recorded merge: the check-out now counts from
// the version merged, and nothing waits any more.
void resolveMerge(Connection &c, std::int64_t item, const QString &user);

bool multipleCheckoutsAllowed(Connection &c);

} // namespace qgt::ss
