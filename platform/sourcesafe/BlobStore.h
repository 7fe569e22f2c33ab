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
// size, its checksum (ChunkCheck::Quick below), the order of the chunks and
// the whole content's size, and for a content of several chunks its BLAKE2b
// hash. A damaged content raises ESS_BAD_DATABASE ("The stored
// content of <label> is damaged; run `ssadmin check`") before the caller can
// take what was written as good; `path` names the file in write errors.
void writeContent(Connection &c, std::int64_t id, int fd, const QString &path, const VersionLabel &label);

// How a chunk read back is checked. A chunk is stored as a tag (a zstd
// skippable frame holding the chunk's BLAKE2b hash) and one zstd frame of
// its content carrying zstd's checksum of it (a 32-bit XXH64). Reading for
// use (a get, a difference) compares the tag with the hash recorded for the
// chunk, so one chunk's data never passes for another's, and lets the
// decompression verify the checksum, which with the recorded sizes and
// zstd's own checks of its frame finds damage on the disk at a small
// fraction of the cost of BLAKE2b. Chunks stored without tag and checksum
// (by older versions) are always checked against their BLAKE2b hash, as is
// every chunk when the whole database is checked.
enum class ChunkCheck { Quick, Full };

// Unpacks one stored chunk into `plain` and checks it against its recorded
// size and as `check` says. False when the chunk is damaged (nothing is
// allocated for a recorded size above ChunkSize).
bool unpackChunk(std::int64_t size, const char *packed, std::int64_t packedSize, const QByteArray &hash,
                 std::vector<char> &plain, ChunkCheck check);

// A content of one chunk (at most ChunkSize bytes: every source file of
// ordinary size) as stored, not unpacked yet. A get of many files unpacks,
// checks and writes them on threads of their own while the next ones are
// read: unpacking is most of the work of reading.
struct PackedContent {
    QByteArray packed;     // the chunk's zstd frame
    std::int64_t size = 0; // the recorded size, which the frame declares too
    QByteArray chunkHash;  // as recorded for the chunk
    QByteArray wholeHash;  // as recorded for the content
};

// Reads content `id` into `out` when it is one chunk, checking its rows and
// that the frame declares the recorded size (damage found raises
// ESS_BAD_DATABASE as writeContent does). False, with nothing read, when the
// content has more chunks: those are streamed by writeContent.
bool readSmallContent(Connection &c, std::int64_t id, PackedContent &out, const VersionLabel &label);
// Unpacks what readSmallContent read into `plain` and checks it
// (ChunkCheck::Quick); false when it is damaged. Uses no connection: safe on
// any thread.
bool unpackSmallContent(const PackedContent &content, QByteArray &plain);
// Reads many contents of one chunk in one statement: as readSmallContent,
// for up to SmallContentBatch ids at once (ids of 0 are skipped). A content
// that passes every check readSmallContent makes is put into `out` under its
// id; any other (more than one chunk, missing or damaged rows) is left out,
// for the caller to read alone, which reports the damage it finds.
constexpr size_t SmallContentBatch = 32;
void readSmallContents(Connection &c, const std::vector<std::int64_t> &ids,
                       std::unordered_map<std::int64_t, PackedContent> &out);

// Hash of a local file, computed the way contents are hashed.
QByteArray hashFile(const QString &path);

QByteArray contentHash(Connection &c, std::int64_t id);

// Removes contents no version refers to and chunks no content refers to
// (inside the caller's write transaction).
void collectGarbage(Connection &c);

} // namespace qgt::ss
