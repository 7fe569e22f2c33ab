// The tables of a SourceSafe database and their creation.
//
//  meta(key, value)            schema version, database options, the
//                              commit mark (Connection::commitMark)
//  users                       name (case-insensitive), Argon2id password
//                              hash, read-only flag, current project
//  items                       one row per file or project with its own
//                              history; a shared file is one item
//  entries                     the tree: (project, name) -> item; a file
//                              shared into n projects has n entries
//  versions                    history of an item; file versions point at
//                              their content
//  contents / content_chunks / chunks
//                              file contents as ordered lists of
//                              compressed, content-addressed chunks
//  checkouts                   one row per (file, user), with the version
//                              of a merge still to be resolved
//  working_folders             per user and project
//  got_files                   size, times, inode and hash of each working
//                              file the engine wrote or read, per user, and
//                              when that was seen, so status hashes only
//                              files that changed since
#pragma once

namespace qgt::ss {

class Connection;

// 1: first release. 2: got_files also keeps the inode and the file system
// time before which a change had settled when the record was taken
// (settled_ns), so a record is trusted only for a file already settled then.
// 3: entries keep their name case-folded for every letter (folded), which
// lookups compare.
// 4: chunks are stored with a tag naming their hash and with zstd's checksum
// (see BlobStore.h); the tables are unchanged, but a program of format 3
// would take such chunks for damage, so it must refuse the database instead.
// 5: every commit that changes anything renews meta's commit_mark (see
// Connection::commitMark); a program of format 4 would change the database
// without it, leaving derived copies that trust the mark stale.
// 6: a check-out keeps the version up to which a merge with conflicts waits
// to be resolved (unresolved_merge); a program of format 5 would check such
// a file in with its conflict blocks.
// 7: a database on a server logs the items each commit changed
// (qgt_changes, by the commit's mark; see Connection::changedSince); a
// program of format 6 would commit without logging, and readers would
// miss its changes. Nothing changes in a database file.
constexpr int SchemaVersion = 7;
constexpr long long RootItemId = 1;

// Creates every table and the root project "$/" (within the caller's
// transaction).
void createSchema(Connection &c, long long nowMs);
// Throws SqliteError / returns false when the file holds no database of ours
// or one of a later version than this program knows.
bool hasSchema(Connection &c);
// The format version the file holds: 0 when it holds no database of ours.
// Throws SqliteError when the file can not be read.
int schemaVersionOf(Connection &c);
// Brings a database of an earlier version up to SchemaVersion in one write
// transaction (a no-op when it is current; safe when another process
// upgrades it at the same time). Throws SqliteError.
void upgradeSchema(Connection &c);

} // namespace qgt::ss
