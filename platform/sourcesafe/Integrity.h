// Checks a database thoroughly: SQLite's own integrity and foreign-key
// checks, the tree, the version numbering, and every stored content (each
// chunk decompresses to its recorded size and hash, each content to its
// recorded hash). Returns the problems found, empty when sound.
#pragma once

#include <QStringList>

namespace qgt::ss {

class Connection;

QStringList checkIntegrity(Connection &c);

} // namespace qgt::ss
