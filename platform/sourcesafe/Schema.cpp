#include "Schema.h"

#include "SqliteDb.h"

namespace qgt::ss {

namespace {

// The same tables on a server. Names compare without letter case as
// SQLite's NOCASE does (citext under the "C" collation folds ASCII letters
// only); every text sorts by its bytes as in SQLite. Column names the server
// reserves ("user", "binary") are quoted; the engine's statements get the
// same quotes from the store. entries keeps a rowid (insertion order), as
// lookups and checks order by it; so does versions (history orders by it). qgt_writes is the row every writer bumps
// and qgt_changes the items each of those commits changed (PgStore.cpp); qgt_typeof and qgt_fold answer as SQLite's
// typeof() and the engine's fold function do.
void createServerSchema(Connection &c)
{
    c.exec(R"SQL(
CREATE EXTENSION IF NOT EXISTS citext;
CREATE TABLE meta(key TEXT COLLATE "C" PRIMARY KEY, value TEXT COLLATE "C" NOT NULL);
CREATE TABLE qgt_writes(n BIGINT NOT NULL);
INSERT INTO qgt_writes VALUES (0);
CREATE TABLE qgt_changes(mark BIGINT NOT NULL, item BIGINT);
CREATE INDEX qgt_changes_mark ON qgt_changes(mark);
CREATE TABLE users(
  id BIGSERIAL PRIMARY KEY,
  name CITEXT COLLATE "C" NOT NULL UNIQUE,
  pwhash TEXT COLLATE "C" NOT NULL,
  readonly BIGINT NOT NULL DEFAULT 0,
  active_project TEXT COLLATE "C" NOT NULL DEFAULT '$/');
CREATE TABLE items(
  id BIGSERIAL PRIMARY KEY,
  kind BIGINT NOT NULL,
  "binary" BIGINT NOT NULL DEFAULT 0,
  latest BIGINT NOT NULL DEFAULT 1);
CREATE TABLE entries(
  project BIGINT NOT NULL REFERENCES items(id),
  name CITEXT COLLATE "C" NOT NULL,
  item BIGINT NOT NULL REFERENCES items(id),
  deleted BIGINT NOT NULL DEFAULT 0,
  folded TEXT COLLATE "C" NOT NULL DEFAULT '',
  rowid BIGSERIAL NOT NULL,
  PRIMARY KEY(project, name));
CREATE INDEX entries_item ON entries(item);
CREATE INDEX entries_folded ON entries(project, folded);
CREATE TABLE chunks(
  id BIGSERIAL PRIMARY KEY,
  hash BYTEA NOT NULL UNIQUE,
  size BIGINT NOT NULL,
  data BYTEA NOT NULL);
ALTER TABLE chunks ALTER COLUMN data SET STORAGE EXTERNAL;
CREATE TABLE contents(
  id BIGSERIAL PRIMARY KEY,
  hash BYTEA NOT NULL UNIQUE,
  size BIGINT NOT NULL,
  "binary" BIGINT NOT NULL);
CREATE TABLE content_chunks(
  content BIGINT NOT NULL REFERENCES contents(id),
  seq BIGINT NOT NULL,
  chunk BIGINT NOT NULL REFERENCES chunks(id),
  PRIMARY KEY(content, seq));
CREATE INDEX content_chunks_chunk ON content_chunks(chunk);
CREATE TABLE versions(
  item BIGINT NOT NULL REFERENCES items(id),
  version BIGINT NOT NULL,
  "user" TEXT COLLATE "C" NOT NULL,
  date BIGINT NOT NULL,
  action TEXT COLLATE "C" NOT NULL,
  comment TEXT COLLATE "C" NOT NULL DEFAULT '',
  label TEXT COLLATE "C" NOT NULL DEFAULT '',
  label_comment TEXT COLLATE "C" NOT NULL DEFAULT '',
  content BIGINT REFERENCES contents(id),
  file_time BIGINT,
  rowid BIGSERIAL NOT NULL,
  PRIMARY KEY(item, version));
CREATE INDEX versions_content ON versions(content);
CREATE TABLE checkouts(
  item BIGINT NOT NULL REFERENCES items(id),
  "user" CITEXT COLLATE "C" NOT NULL,
  date BIGINT NOT NULL,
  local_path TEXT COLLATE "C" NOT NULL,
  machine TEXT COLLATE "C" NOT NULL,
  project TEXT COLLATE "C" NOT NULL,
  version BIGINT NOT NULL,
  comment TEXT COLLATE "C" NOT NULL DEFAULT '',
  exclusive BIGINT NOT NULL,
  unresolved_merge BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY(item, "user"));
CREATE TABLE working_folders(
  "user" CITEXT COLLATE "C" NOT NULL,
  project BIGINT NOT NULL REFERENCES items(id),
  path TEXT COLLATE "C" NOT NULL,
  PRIMARY KEY("user", project));
CREATE TABLE got_files(
  "user" CITEXT COLLATE "C" NOT NULL,
  local_path TEXT COLLATE "C" NOT NULL,
  size BIGINT NOT NULL,
  mtime_ns BIGINT NOT NULL,
  ctime_ns BIGINT NOT NULL,
  hash BYTEA NOT NULL,
  inode BIGINT NOT NULL DEFAULT -1,
  settled_ns BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY("user", local_path));
CREATE FUNCTION qgt_typeof(anyelement) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $1 IS NULL THEN 'null'
              WHEN pg_typeof($1) IN ('bigint'::regtype, 'integer'::regtype, 'smallint'::regtype) THEN 'integer'
              WHEN pg_typeof($1) = 'bytea'::regtype THEN 'blob'
              WHEN pg_typeof($1) IN ('double precision'::regtype, 'real'::regtype, 'numeric'::regtype) THEN 'real'
              ELSE 'text' END $$;
CREATE FUNCTION qgt_fold(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT lower($1) $$;
INSERT INTO items(kind, latest) VALUES (0, 1);
)SQL");
}

} // namespace

void createSchema(Connection &c, long long nowMs)
{
    if (c.dialect() == Connection::Dialect::Postgres) {
        createServerSchema(c);
    } else {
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
  unresolved_merge INTEGER NOT NULL DEFAULT 0, -- latest version merged with conflicts not yet resolved; 0 none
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
        c.exec("INSERT INTO items(id, kind, latest) VALUES (1, 0, 1)");
    }
    auto q = c.query("INSERT INTO meta(key, value) VALUES (?, ?)");
    q->bind(1, QStringLiteral("schema")).bind(2, QString::number(SchemaVersion)).run();
    q->reset();
    q->bind(1, QStringLiteral("multiple_checkouts")).bind(2, QStringLiteral("0")).run();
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

void upgradeTo6(Connection &c)
{
    // Check-outs of an older database have no merge waiting to be resolved.
    if (c.dialect() == Connection::Dialect::Postgres) {
        c.exec("ALTER TABLE checkouts ADD COLUMN IF NOT EXISTS unresolved_merge BIGINT NOT NULL DEFAULT 0");
        return;
    }
    bool hasColumn = false;
    {
        auto q = c.query("SELECT 1 FROM pragma_table_info('checkouts') WHERE name = 'unresolved_merge'");
        hasColumn = q->step();
    }
    if (!hasColumn)
        c.exec("ALTER TABLE checkouts ADD COLUMN unresolved_merge INTEGER NOT NULL DEFAULT 0");
}

void upgradeTo7(Connection &c)
{
    // The log starts empty: a reader that kept a mark of before asks in
    // vain and reads everything again (Connection::changedSince).
    if (c.dialect() == Connection::Dialect::Postgres)
        c.exec("CREATE TABLE IF NOT EXISTS qgt_changes(mark BIGINT NOT NULL, item BIGINT);"
               "CREATE INDEX IF NOT EXISTS qgt_changes_mark ON qgt_changes(mark);");
}

} // namespace

bool hasSchema(Connection &c)
{
    const int version = storedVersion(c);
    return version >= 1 && version <= SchemaVersion;
}

int schemaVersionOf(Connection &c)
{
    if (c.dialect() == Connection::Dialect::Postgres) {
        auto tables = c.query("SELECT 1 WHERE to_regclass('meta') IS NOT NULL");
        if (!tables->step())
            return 0;
    } else {
        auto tables = c.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'meta'");
        if (!tables->step())
            return 0;
    }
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
    if (version >= 1 && version <= 5)
        upgradeTo6(c);
    if (version >= 1 && version <= 6)
        upgradeTo7(c);
    if (version < SchemaVersion) {
        auto q = c.query("UPDATE meta SET value = ? WHERE key = 'schema'");
        q->bind(1, QString::number(SchemaVersion)).run();
    }
    t.commit();
}

} // namespace qgt::ss
