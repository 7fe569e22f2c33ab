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
};

std::vector<CheckoutRow> checkoutsOf(Connection &c, std::int64_t item);
std::optional<CheckoutRow> checkoutOf(Connection &c, std::int64_t item, const QString &user);
int checkoutStatus(Connection &c, std::int64_t item, const QString &user); // VSSFILE_*
void insertCheckout(Connection &c, const CheckoutRow &row);
void deleteCheckout(Connection &c, std::int64_t item, const QString &user);
void setCheckoutVersion(Connection &c, std::int64_t item, const QString &user, int version);

bool multipleCheckoutsAllowed(Connection &c);

} // namespace qgt::ss
