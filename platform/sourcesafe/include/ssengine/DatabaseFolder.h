// A database on disk: a folder holding "srcsafe.ini" and a "data" folder with
// the SQLite file. The ini names the data folder ("Data_Path") as
// SourceSafe's does, so a database can be identified by its ini path alone.
// A team's database on a PostgreSQL server has an ini naming the server
// instead ("Server = postgresql://host[:port]/dbname"); the ini never holds
// a password (libpq finds one in ~/.pgpass or PGPASSWORD).
//
// Errors: EVSSAutomationError (ESS_BAD_DATABASE) with a message naming the
// path, for a missing or unreadable ini, an ini without a data path, a data
// file that is missing or not ours, and a database on a network file system
// (SQLite's WAL needs every user on one host; over NFS/SMB/sshfs it would
// corrupt silently, so it is refused).
#pragma once

#include <QString>

namespace qgt::ss {

struct DatabaseLocation {
    QString iniPath;  // as found on disk (the file name may differ in case from the one asked for)
    QString folder;   // folder of the ini
    QString dataFile; // the SQLite file (empty for a server's database)
    QString server;   // the server's address, when the database is on one
    QString name;     // the folder's name, shown as the database name
};

// Resolves an ini path (or a folder holding one) to the database's files.
DatabaseLocation locateDatabase(const QString &iniPathOrFolder);

// Creates a new database in `folder` (which must not exist or be empty) with
// user "Admin" and the given password, atomically: it is built in a
// temporary folder beside it and renamed into place, so a failure leaves
// nothing behind. The folders get mode 2770 and the files 0660 (shared by
// the group, closed to everyone else) whatever the umask. Returns the
// location.
DatabaseLocation createDatabase(const QString &folder, const QString &adminPassword);

// Creates a database on the PostgreSQL server at `serverUrl` (a database that
// holds no SourceSafe data yet) and a folder whose srcsafe.ini names it, with
// the same rules for the folder as above.
DatabaseLocation createServerDatabase(const QString &folder, const QString &serverUrl, const QString &adminPassword);

// Refuses, before SQLite may touch it, a data file that is not an intact
// SQLite file in write-ahead-log mode (cut short, damaged header, not a
// database). Throws ESS_BAD_DATABASE through failUnreadable.
void checkDataFileHeader(const DatabaseLocation &loc);

// Throws ESS_BAD_DATABASE "<folder> does not hold a readable SourceSafe
// database: <reason>".
[[noreturn]] void failUnreadable(const QString &folder, const QString &reason);

// Throws ESS_BAD_DATABASE when `path` lies on a network file system.
void refuseNetworkFileSystem(const QString &path);

} // namespace qgt::ss
