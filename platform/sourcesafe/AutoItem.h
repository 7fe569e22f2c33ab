// The automation objects: IVSSItem and the collections, check-outs and
// versions it hands out. Each holds the session (keeping the database open)
// and a reference; every property is read from the database when asked.
#pragma once

#include "Session.h"
#include "Tree.h"
#include "SSAuto.h"

namespace qgt::ss {

std::shared_ptr<IVSSItem> makeItem(std::shared_ptr<Session> s, std::shared_ptr<IVSSDatabase> db, const ItemRef &ref);

} // namespace qgt::ss
