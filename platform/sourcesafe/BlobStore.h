// File contents in the database.
//
// A content is the whole file as an ordered list of chunks of at most
// ChunkSize bytes. Each chunk is stored once, zstd-compressed and addressed
// by its BLAKE2b hash; the content is addressed by the hash of the whole
// file. So an unchanged file checked in again, a file added twice or shared
// costs nothing, and a changed file costs only its changed chunks when the
// change keeps the other chunks' offsets (appends, same-size edits).
//
// Why whole versions instead of deltas: every version reads back with one
// pass over its own chunks (no chain of deltas to replay, no version whose
// loss breaks later ones), a killed writer can never leave a half delta
// chain, and de-duplication keeps the typical source file (far smaller than
// one chunk, compressed 3-5x by zstd) cheap enough. zstd rather than zlib:
// it compresses source text as well at several times the speed both ways,
// which is what Get and check-in wait for.
//
// Files are streamed chunk by chunk: no file is ever held whole in memory.
// Errors: EVSSAutomationError (ESS_FILE_MISSING, ESS_IO), SqliteError.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace qgt::ss {

class Connection;

constexpr std::int64_t ChunkSize = 1 << 20;

struct StoredContent {
    std::int64_t id = 0;
    QByteArray hash; // BLAKE2b-256 of the whole file
    std::int64_t size = 0;
    bool binary = false; // the file holds a NUL byte
};

// Stores the file at `path`; must run inside the caller's write transaction.
StoredContent storeFile(Connection &c, const QString &path);

// Names the version being read, for the message when its stored content
// turns out damaged ("$/P/a.txt version 3"); called only then.
using VersionLabel = std::function<QString()>;

// Writes content `id` to the open file descriptor `fd`, checking every chunk
// on the way: its recorded size (never above ChunkSize, so a damaged size
// can not make a huge allocation), that it decompresses to exactly that
// size, its BLAKE2b hash, the order of the chunks and the whole content's
// size and hash. A damaged content raises ESS_BAD_DATABASE ("The stored
// content of <label> is damaged; run `ssadmin check`") before the caller can
// take what was written as good; `path` names the file in write errors.
void writeContent(Connection &c, std::int64_t id, int fd, const QString &path, const VersionLabel &label);

// Unpacks one stored chunk into `plain` and checks it against its recorded
// size and hash. False when the chunk is damaged (nothing is allocated for
// a recorded size above ChunkSize).
bool unpackChunk(std::int64_t size, const char *packed, std::int64_t packedSize, const QByteArray &hash,
                 std::vector<char> &plain);

// A content of one chunk (at most ChunkSize bytes: every source file of
// ordinary size) read and decompressed, its hash not checked yet. A get of
// many files checks and writes them on a thread of its own while the next
// ones are read: the hash is about half the work of unpacking.
struct UncheckedContent {
    QByteArray plain;
    QByteArray chunkHash; // as recorded for the chunk
    QByteArray wholeHash; // as recorded for the content
};

// Reads content `id` into `out` when it is one chunk, with every check of
// writeContent except the hash (damage found raises ESS_BAD_DATABASE as
// there). False, with nothing read, when the content has more chunks: those
// are streamed by writeContent.
bool readSmallContent(Connection &c, std::int64_t id, UncheckedContent &out, const VersionLabel &label);
// Reads many contents of one chunk in one statement: as readSmallContent,
// for up to SmallContentBatch ids at once (ids of 0 are skipped). A content
// that passes every check readSmallContent makes is put into `out` under its
// id; any other (more than one chunk, missing or damaged rows) is left out,
// for the caller to read alone, which reports the damage it finds.
constexpr size_t SmallContentBatch = 32;
void readSmallContents(Connection &c, const std::vector<std::int64_t> &ids,
                       std::unordered_map<std::int64_t, UncheckedContent> &out);
// The hash check that readSmallContent leaves out; true when the content is
// intact. Uses no connection: safe on any thread.
bool contentIntact(const UncheckedContent &content);

// Hash of a local file, computed the way contents are hashed.
QByteArray hashFile(const QString &path);

QByteArray contentHash(Connection &c, std::int64_t id);

// Removes contents no version refers to and chunks no content refers to
// (inside the caller's write transaction).
void collectGarbage(Connection &c);

} // namespace qgt::ss
