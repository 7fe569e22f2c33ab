// The database object (IVSSDatabase). Before OpenDatabase every call but
// OpenDatabase fails with ESS_NOT_OPEN. Opening again replaces the session;
// items obtained earlier keep the old one alive until they are released.
// One SQLite connection per opened database object.
#pragma once

#include "SSAuto.h"

namespace qgt::ss {

struct Session;

std::shared_ptr<IVSSDatabase> createDatabaseObject();
// The session behind an opened database object of this engine (for ssadmin
// and tests); null when not opened or not ours.
std::shared_ptr<Session> sessionOf(const std::shared_ptr<IVSSDatabase> &db);

} // namespace qgt::ss
