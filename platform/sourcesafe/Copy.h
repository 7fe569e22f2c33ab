// Copying a whole database between stores (the SQLite file, a server):
// every item, name, share, version, label, content, check-out, working
// folder, user and option, keeping every number, so the copy answers every
// question as the original does.
#pragma once

#include <QString>
#include <functional>

namespace qgt::ss {

class Connection;

// Copies `from` into `to`, which must be a new database (only its root
// project and its Admin user, as mkss made it): one read snapshot of `from`,
// one write transaction on `to`, so a failed copy leaves `to` as it was.
// `progress` is told each table as it is done. Throws EVSSAutomationError.
void copyDatabase(Connection &from, Connection &to, const std::function<void(const QString &)> &progress);

} // namespace qgt::ss
