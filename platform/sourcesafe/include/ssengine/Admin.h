// The logic of the programs mkss (create a database) and ssadmin (users,
// options, integrity check). Each command is a row of a table; main() only
// passes its arguments here. Exit codes: 0 ok, 50 login failed, 100 error
// (the codes SS uses too).
#pragma once

#include <QStringList>
#include <QTextStream>

namespace qgt::ss {

constexpr int ExitOk = 0;
constexpr int ExitLoginFailed = 50;
constexpr int ExitError = 100;

// Registers a database folder under HKLM "Software\Microsoft\SourceSafe\Databases".
void registerDatabase(const QString &name, const QString &folder);
// Makes it SourceSafe's current database ("Current Database", "API Current Database").
void makeCurrentDatabase(const QString &folder);

// Makes `folder` SourceSafe's program folder: "SCCServerPath" names its
// integration library (SSSCC.so), whose folder clients take as the place of
// SS and SSAPI.so.
void setSourceSafeFolder(const QString &folder);

int runMkss(const QStringList &args, QTextStream &out, QTextStream &err);
int runSsAdmin(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace qgt::ss
