#include "Schema.h"

#include "SqliteDb.h"

namespace qgt::ss {

void createSchema(Connection &c, long long nowMs)
{
    c.exec(R"SQL(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE users(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  pwhash TEXT NOT NULL,
  readonly INTEGER NOT NULL DEFAULT 0,
  active_project TEXT NOT NULL DEFAULT '$/');
CREATE TABLE items(
  id INTEGER PRIMARY KEY,
  kind INTEGER NOT NULL,              -- 0 project, 1 file
  binary INTEGER NOT NULL DEFAULT 0,
  latest INTEGER NOT NULL DEFAULT 1); -- highest version number
CREATE TABLE entries(
  project INTEGER NOT NULL REFERENCES items(id),
  name TEXT NOT NULL COLLATE NOCASE,
  item INTEGER NOT NULL REFERENCES items(id),
  deleted INTEGER NOT NULL DEFAULT 0,
  folded TEXT NOT NULL DEFAULT '',    -- the name case-folded for every letter: what lookups compare
  PRIMARY KEY(project, name));
CREATE INDEX entries_item ON entries(item);
CREATE INDEX entries_folded ON entries(project, folded);
CREATE TABLE chunks(
  id INTEGER PRIMARY KEY,
  hash BLOB NOT NULL UNIQUE,          -- BLAKE2b-256 of the plain chunk
  size INTEGER NOT NULL,              -- plain size
  data BLOB NOT NULL);                -- zstd frame
CREATE TABLE contents(
  id INTEGER PRIMARY KEY,
  hash BLOB NOT NULL UNIQUE,          -- BLAKE2b-256 of the whole file
  size INTEGER NOT NULL,
  binary INTEGER NOT NULL);           -- holds a NUL byte
CREATE TABLE content_chunks(
  content INTEGER NOT NULL REFERENCES contents(id),
  seq INTEGER NOT NULL,
  chunk INTEGER NOT NULL REFERENCES chunks(id),
  PRIMARY KEY(content, seq));
CREATE INDEX content_chunks_chunk ON content_chunks(chunk);
CREATE TABLE versions(
  item INTEGER NOT NULL REFERENCES items(id),
  version INTEGER NOT NULL,
  user TEXT NOT NULL,
  date INTEGER NOT NULL,              -- ms since the epoch, UTC
  action TEXT NOT NULL,
  comment TEXT NOT NULL DEFAULT '',
  label TEXT NOT NULL DEFAULT '',
  label_comment TEXT NOT NULL DEFAULT '',
  content INTEGER REFERENCES contents(id), -- files only
  file_time INTEGER,                  -- modification time of the checked-in file, ms
  PRIMARY KEY(item, version));
CREATE INDEX versions_content ON versions(content);
CREATE TABLE checkouts(
  item INTEGER NOT NULL REFERENCES items(id),
  user TEXT NOT NULL COLLATE NOCASE,
  date INTEGER NOT NULL,
  local_path TEXT NOT NULL,
  machine TEXT NOT NULL,
  project TEXT NOT NULL,
  version INTEGER NOT NULL,
  comment TEXT NOT NULL DEFAULT '',
  exclusive INTEGER NOT NULL,
  PRIMARY KEY(item, user));
CREATE TABLE working_folders(
  user TEXT NOT NULL COLLATE NOCASE,
  project INTEGER NOT NULL REFERENCES items(id),
  path TEXT NOT NULL,
  PRIMARY KEY(user, project));
CREATE TABLE got_files(
  user TEXT NOT NULL COLLATE NOCASE,
  local_path TEXT NOT NULL,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  ctime_ns INTEGER NOT NULL,
  hash BLOB NOT NULL,
  inode INTEGER NOT NULL DEFAULT -1,
  settled_ns INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(user, local_path)) WITHOUT ROWID;
)SQL");
    auto q = c.query("INSERT INTO meta(key, value) VALUES (?, ?)");
    q->bind(1, QStringLiteral("schema")).bind(2, QString::number(SchemaVersion)).run();
    q->reset();
    q->bind(1, QStringLiteral("multiple_checkouts")).bind(2, QStringLiteral("0")).run();
    c.exec("INSERT INTO items(id, kind, latest) VALUES (1, 0, 1)");
    auto v = c.query("INSERT INTO versions(item, version, user, date, action) VALUES (1, 1, 'Admin', ?, 'Created')");
    v->bind(1, static_cast<std::int64_t>(nowMs)).run();
}

namespace {

// 0 when the file has no schema version of ours.
int storedVersion(Connection &c)
{
    auto q = c.query("SELECT value FROM meta WHERE key = 'schema'");
    return q->step() ? q->text(0).toInt() : 0;
}

void upgradeTo2(Connection &c)
{
    // Records of version 1 know no inode (-1 matches no file) and no time
    // taken (0 makes them unsettled): each file is hashed once more and
    // remembered in full.
    c.exec("ALTER TABLE got_files ADD COLUMN inode INTEGER NOT NULL DEFAULT -1;"
           "ALTER TABLE got_files ADD COLUMN settled_ns INTEGER NOT NULL DEFAULT 0;");
}

void upgradeTo3(Connection &c)
{
    // SQLite's NOCASE folds ASCII letters only; names are now compared in
    // their case-folded form, kept beside them. Names of an older database
    // that now collide stay as they are (lookups prefer the exact spelling;
    // ssadmin check reports the pairs).
    bool hasColumn = false;
    {
        auto q = c.query("SELECT 1 FROM pragma_table_info('entries') WHERE name = 'folded'");
        hasColumn = q->step();
    }
    if (!hasColumn)
        c.exec("ALTER TABLE entries ADD COLUMN folded TEXT NOT NULL DEFAULT ''");
    c.exec("UPDATE entries SET folded = qgt_fold(name);"
           "CREATE INDEX IF NOT EXISTS entries_folded ON entries(project, folded);");
}

} // namespace

bool hasSchema(Connection &c)
{
    const int version = storedVersion(c);
    return version >= 1 && version <= SchemaVersion;
}

int schemaVersionOf(Connection &c)
{
    auto tables = c.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'meta'");
    if (!tables->step())
        return 0;
    return storedVersion(c);
}

void upgradeSchema(Connection &c)
{
    if (storedVersion(c) == SchemaVersion)
        return;
    Transaction t(c, Transaction::Write);
    const int version = storedVersion(c); // again, under the write lock
    if (version == 1)
        upgradeTo2(c);
    if (version >= 1 && version <= 2)
        upgradeTo3(c);
    if (version < SchemaVersion) {
        auto q = c.query("UPDATE meta SET value = ? WHERE key = 'schema'");
        q->bind(1, QString::number(SchemaVersion)).run();
    }
    t.commit();
}

} // namespace qgt::ss
