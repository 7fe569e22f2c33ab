// Logging in for SS: which database, which user, which password.
//
// Database: $SSDIR (the folder holding srcsafe.ini, or the ini itself), else
// SourceSafe's current database from the registry
// (HKLM\Software\Microsoft\SourceSafe, "Current Database").
// User: -Y, else $SSUSER, else the login name. Password: -Y after the comma,
// else $SSPWD, else empty.
//
// A refused login ends SS with exit code 50 at once. Only when SS may ask
// (no -I- switch) and standard input is a terminal does it ask once for the
// password first; it never waits for input that cannot come.
#pragma once

#include "SsOptions.h"

#include "SSAuto.h"

#include <QTextStream>
#include <memory>

namespace qgt::ss {

// The ini path of the database SS works on; throws SsFailure(100) when none
// is configured.
QString databaseIniPath();

// Opens the database and logs in; throws SsFailure (50 or 100).
std::shared_ptr<IVSSDatabase> logIn(const SsOptions &options, QTextStream &err);

} // namespace qgt::ss
