#include "BlobStore.h"

#include "Errors.h"
#include "FileIo.h"
#include "SqliteDb.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>
#include <memory>
#include <vector>
#include <zstd.h>

namespace qgt::ss {

namespace {

constexpr int HashBytes = 32;
constexpr int CompressionLevel = 3;

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// An open file descriptor closed however the scope ends.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

int openForReading(const QString &path)
{
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(ESS_FILE_MISSING, QStringLiteral("File %1 can not be read: %2")
                                   .arg(native(path), QString::fromLocal8Bit(std::strerror(errno))));
    return fd;
}

// libsodium picks its fastest BLAKE2b for this processor in sodium_init(),
// which must run before the first hash; it is safe on any thread.
void initHashing()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        fail(ESS_GENERIC, QStringLiteral("The cryptographic library could not be initialised"));
}

QByteArray hashOf(const char *data, std::int64_t size)
{
    initHashing();
    QByteArray out(HashBytes, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(out.data()), HashBytes,
                       reinterpret_cast<const unsigned char *>(data), static_cast<unsigned long long>(size), nullptr,
                       0);
    return out;
}

// The skippable frame before a chunk's content frame, holding the chunk's
// hash (RFC 8878, 3.1.2): its magic number, the size of what it holds.
constexpr std::uint32_t TagMagic = 0x184D2A50;
constexpr int TagBytes = 8 + HashBytes;

void putLittleEndian(char *out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t littleEndianAt(const char *in)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(in[i]);
    return value;
}

// What a chunk is stored as (see ChunkCheck): its tag, then one zstd frame
// of `data` carrying the checksum of its content.
QByteArray pack(const char *data, std::int64_t size, const QByteArray &hash)
{
    // One compression context per thread for every chunk (an add packs
    // thousands).
    thread_local std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
    if (!context)
        fail(ESS_GENERIC, QStringLiteral("Out of memory"));
    ZSTD_CCtx_reset(context.get(), ZSTD_reset_session_and_parameters);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, CompressionLevel);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
    const auto bound = static_cast<qsizetype>(ZSTD_compressBound(static_cast<size_t>(size)));
    QByteArray packed(TagBytes + bound, Qt::Uninitialized);
    putLittleEndian(packed.data(), TagMagic);
    putLittleEndian(packed.data() + 4, HashBytes);
    std::memcpy(packed.data() + 8, hash.constData(), HashBytes);
    const size_t n = ZSTD_compress2(context.get(), packed.data() + TagBytes, static_cast<size_t>(bound), data,
                                    static_cast<size_t>(size));
    if (ZSTD_isError(n))
        fail(ESS_GENERIC, QStringLiteral("Compression failed: %1").arg(QString::fromLatin1(ZSTD_getErrorName(n))));
    packed.truncate(TagBytes + static_cast<qsizetype>(n));
    return packed;
}

std::int64_t idByHash(Connection &c, const char *sql, const QByteArray &hash)
{
    auto q = c.query(sql);
    q->bind(1, hash);
    if (!q->step())
        throw SqliteError(SQLITE_CORRUPT, "a stored row vanished while it was being shared");
    return q->int64(0);
}

std::int64_t storeChunk(Connection &c, const char *data, std::int64_t size)
{
    const QByteArray hash = hashOf(data, size);
    {
        auto q = c.query("SELECT id FROM chunks WHERE hash = ?");
        q->bind(1, hash);
        if (q->step())
            return q->int64(0);
    }
    // Writers of different items may store the same chunk at the same
    // time: the second one's insert is ignored, and it takes the first's.
    const QByteArray packed = pack(data, size, hash);
    auto q = c.query("INSERT OR IGNORE INTO chunks(hash, size, data) VALUES (?, ?, ?)");
    q->bind(1, hash).bind(2, size).bind(3, packed).run();
    if (c.changes() == 1)
        return c.lastInsertId();
    return idByHash(c, "SELECT id FROM chunks WHERE hash = ?", hash);
}

// A chunk's worth of room to read into, not cleared first: every read
// fills what it is used for, and clearing a megabyte per file cost more
// than hashing a small file.
std::unique_ptr<char[]> readBuffer() { return std::make_unique_for_overwrite<char[]>(ChunkSize); }

} // namespace

StoredContent storeFile(Connection &c, const QString &path)
{
    initHashing();
    Fd fd(openForReading(path));
    const auto buffer = readBuffer();
    std::vector<std::int64_t> chunkIds;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, HashBytes);
    StoredContent result;
    for (;;) {
        std::int64_t n = readFully(fd.get(), buffer.get(), ChunkSize, path);
        if (n == 0 && !chunkIds.empty())
            break;
        crypto_generichash_update(&state, reinterpret_cast<unsigned char *>(buffer.get()),
                                  static_cast<unsigned long long>(n));
        result.size += n;
        if (!result.binary && std::memchr(buffer.get(), 0, static_cast<size_t>(n)))
            result.binary = true;
        chunkIds.push_back(storeChunk(c, buffer.get(), n));
        if (n < ChunkSize)
            break;
    }
    result.hash = QByteArray(HashBytes, Qt::Uninitialized);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(result.hash.data()), HashBytes);
    {
        auto q = c.query("SELECT id FROM contents WHERE hash = ?");
        q->bind(1, result.hash);
        if (q->step()) {
            result.id = q->int64(0);
            return result;
        }
    }
    auto ins = c.query("INSERT OR IGNORE INTO contents(hash, size, binary) VALUES (?, ?, ?)");
    ins->bind(1, result.hash).bind(2, result.size).bind(3, result.binary ? 1 : 0).run();
    if (c.changes() != 1) {
        // Another writer stored the same content meanwhile: with its chunks.
        result.id = idByHash(c, "SELECT id FROM contents WHERE hash = ?", result.hash);
        return result;
    }
    result.id = c.lastInsertId();
    auto link = c.query("INSERT INTO content_chunks(content, seq, chunk) VALUES (?, ?, ?)");
    for (size_t i = 0; i < chunkIds.size(); ++i) {
        link->bind(1, result.id).bind(2, static_cast<std::int64_t>(i)).bind(3, chunkIds[i]).run();
        link->reset();
    }
    return result;
}

namespace {

// A stored chunk taken apart: its zstd frame, and the hash its tag holds
// (null for a chunk stored without one, by an older version).
struct StoredChunk {
    const char *frame = nullptr;
    std::int64_t frameSize = 0;
    const char *taggedHash = nullptr;
};

StoredChunk splitStored(const char *packed, std::int64_t packedSize)
{
    StoredChunk chunk{packed ? packed : "", packed ? packedSize : 0, nullptr};
    if (chunk.frameSize >= TagBytes && littleEndianAt(chunk.frame) == TagMagic
        && littleEndianAt(chunk.frame + 4) == HashBytes) {
        chunk.taggedHash = chunk.frame + 8;
        chunk.frame += TagBytes;
        chunk.frameSize -= TagBytes;
    }
    return chunk;
}

// True when the frame holds a checksum of its content, which the
// decompression verifies: bit 2 of the frame header descriptor, the byte
// after the four-byte magic number (RFC 8878, 3.1.1.1.1).
bool carriesChecksum(const StoredChunk &chunk)
{
    return chunk.frameSize > 4 && littleEndianAt(chunk.frame) == ZSTD_MAGICNUMBER && (chunk.frame[4] & 0x04) != 0;
}

// Checks one stored chunk's recorded size against its frame; false when
// they disagree (a frame that does not match its row is never unpacked).
bool frameHolds(std::int64_t size, const StoredChunk &chunk)
{
    if (size < 0 || size > ChunkSize || chunk.frameSize < 0)
        return false;
    return ZSTD_getFrameContentSize(chunk.frame, size_t(chunk.frameSize)) == static_cast<unsigned long long>(size);
}

// Decompresses a chunk that frameHolds() accepted into `plain` (room for
// `size` bytes); false when the frame is damaged, its checksum included.
bool decompressInto(char *plain, std::int64_t size, const StoredChunk &chunk)
{
    // One decompression context per thread for every chunk (a get unpacks
    // thousands).
    thread_local std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), &ZSTD_freeDCtx);
    if (!context)
        fail(ESS_GENERIC, QStringLiteral("Out of memory"));
    const size_t n = ZSTD_decompressDCtx(context.get(), plain, static_cast<size_t>(size), chunk.frame,
                                         static_cast<size_t>(chunk.frameSize));
    return !ZSTD_isError(n) && static_cast<std::int64_t>(n) == size;
}

// Unpacks `chunk` into `plain` (room for `size` bytes, which frameHolds()
// accepted) and checks it as `check` says against the chunk's recorded
// `hash`; false when it is damaged.
bool unpackChecked(char *plain, std::int64_t size, const StoredChunk &chunk, const QByteArray &hash, ChunkCheck check)
{
    if (chunk.taggedHash && std::memcmp(chunk.taggedHash, hash.constData(), HashBytes) != 0)
        return false; // another chunk's data, or a damaged tag
    if (!decompressInto(plain, size, chunk))
        return false;
    if (check == ChunkCheck::Quick && chunk.taggedHash && carriesChecksum(chunk))
        return true; // the decompression verified the content
    initHashing();
    return hashOf(plain, size) == hash;
}

} // namespace

bool unpackChunk(std::int64_t size, const char *packed, std::int64_t packedSize, const QByteArray &hash,
                 std::vector<char> &plain, ChunkCheck check)
{
    const StoredChunk chunk = splitStored(packed, packedSize);
    if (hash.size() != HashBytes || !frameHolds(size, chunk))
        return false;
    plain.resize(static_cast<size_t>(size));
    return unpackChecked(plain.data(), size, chunk, hash, check);
}

namespace {

[[noreturn]] void failDamaged(const VersionLabel &label)
{
    fail(ESS_BAD_DATABASE,
         QStringLiteral("The stored content of %1 is damaged; run `ssadmin check`").arg(label ? label() : QString()));
}

} // namespace

void writeContent(Connection &c, std::int64_t id, int fd, const QString &path, const VersionLabel &label)
{
    initHashing();
    std::int64_t wantedSize = 0;
    QByteArray wantedHash;
    {
        auto q = c.query("SELECT size, hash, typeof(size) FROM contents WHERE id = ?");
        q->bind(1, id);
        if (!q->step() || q->text(2) != u"integer")
            failDamaged(label);
        wantedSize = q->int64(0);
        wantedHash = q->blob(1);
    }
    auto q = c.query("SELECT k.size, k.data, k.hash, cc.seq FROM content_chunks cc JOIN chunks k ON k.id = cc.chunk "
                     "WHERE cc.content = ? ORDER BY cc.seq");
    q->bind(1, id);
    std::vector<char> plain;
    // A content of one chunk (most source files) is its chunk, just checked,
    // so its hash must be the chunk's: only longer ones are hashed as a whole.
    const bool oneChunk = wantedSize <= ChunkSize;
    crypto_generichash_state whole;
    crypto_generichash_init(&whole, nullptr, 0, HashBytes);
    QByteArray firstHash;
    std::int64_t total = 0;
    std::int64_t expectedSeq = 0;
    while (q->step()) {
        std::int64_t packedSize = 0;
        const char *packed = q->blobData(1, packedSize);
        const QByteArray hash = q->blob(2);
        if (q->int64(3) != expectedSeq++
            || !unpackChunk(q->int64(0), packed, packedSize, hash, plain, ChunkCheck::Quick))
            failDamaged(label);
        const auto size = static_cast<std::int64_t>(plain.size());
        if (total > wantedSize - size)
            failDamaged(label); // more data than the content records
        if (expectedSeq == 1)
            firstHash = hash;
        if (!oneChunk)
            crypto_generichash_update(&whole, reinterpret_cast<const unsigned char *>(plain.data()),
                                      static_cast<unsigned long long>(size));
        total += size;
        writeAll(fd, plain.data(), size, path);
    }
    if (expectedSeq == 0 || total != wantedSize || (oneChunk && expectedSeq != 1))
        failDamaged(label);
    if (oneChunk) {
        if (firstHash != wantedHash)
            failDamaged(label);
        return;
    }
    QByteArray wholeHash(HashBytes, Qt::Uninitialized);
    crypto_generichash_final(&whole, reinterpret_cast<unsigned char *>(wholeHash.data()), HashBytes);
    if (wholeHash != wantedHash)
        failDamaged(label);
}

namespace {

// Takes the one chunk of a content of `wantedSize` bytes from the row at
// columns `first`.. (its size, data and hash) into `out`, after checking it
// can be that content: its recorded size, its hash's length and that its
// frame declares that size. False when it can not.
bool takeOnlyChunk(Statement &q, std::int64_t wantedSize, int first, PackedContent &out)
{
    std::int64_t packedSize = 0;
    const char *packed = q.blobData(first + 1, packedSize);
    out.chunkHash = q.blob(first + 2);
    if (q.int64(first) != wantedSize || out.chunkHash.size() != HashBytes
        || !frameHolds(wantedSize, splitStored(packed, packedSize)))
        return false;
    out.size = wantedSize;
    out.packed = QByteArray(packed, static_cast<qsizetype>(packedSize));
    return true;
}

} // namespace

bool readSmallContent(Connection &c, std::int64_t id, PackedContent &out, const VersionLabel &label)
{
    std::int64_t wantedSize = 0;
    {
        auto q = c.query("SELECT size, hash, typeof(size) FROM contents WHERE id = ?");
        q->bind(1, id);
        if (!q->step() || q->text(2) != u"integer")
            failDamaged(label);
        wantedSize = q->int64(0);
        if (wantedSize > ChunkSize)
            return false;
        out.wholeHash = q->blob(1);
    }
    auto q = c.query("SELECT k.size, k.data, k.hash, cc.seq FROM content_chunks cc JOIN chunks k ON k.id = cc.chunk "
                     "WHERE cc.content = ? ORDER BY cc.seq");
    q->bind(1, id);
    // Exactly one chunk, numbered 0, of the content's recorded size.
    if (!q->step() || q->int64(3) != 0)
        failDamaged(label);
    if (!takeOnlyChunk(*q, wantedSize, 0, out))
        failDamaged(label);
    if (q->step())
        failDamaged(label);
    return true;
}

bool unpackSmallContent(const PackedContent &content, QByteArray &plain)
{
    const StoredChunk chunk = splitStored(content.packed.constData(), content.packed.size());
    if (content.chunkHash.size() != HashBytes || content.wholeHash != content.chunkHash
        || !frameHolds(content.size, chunk))
        return false;
    // Not zero-filled first: every byte is decompressed into it.
    plain = QByteArray(static_cast<qsizetype>(content.size), Qt::Uninitialized);
    return unpackChecked(plain.data(), content.size, chunk, content.chunkHash, ChunkCheck::Quick);
}

namespace {

// The batch statement: its text is made once, so its address (the key of
// the prepared statement) stays the same.
const char *smallContentsStatement()
{
    static const std::string sql = [] {
        std::string ids;
        for (size_t i = 1; i <= SmallContentBatch; ++i)
            ids += (i > 1 ? ", ?" : "?") + std::to_string(i);
        // At most two chunks of each (a second says it is not small after
        // all), and none of a content recorded larger than one chunk: the
        // answer stays within a few chunks per content.
        return "SELECT c.id, c.size, c.hash, typeof(c.size), k.size, k.data, k.hash, cc.seq FROM contents c "
               "JOIN content_chunks cc ON cc.content = c.id AND cc.seq < 2 JOIN chunks k ON k.id = cc.chunk "
               "WHERE c.size <= "
               + std::to_string(ChunkSize) + " AND c.id IN (" + ids + ") ORDER BY c.id, cc.seq";
    }();
    return sql.c_str();
}

} // namespace

void readSmallContents(Connection &c, const std::vector<std::int64_t> &ids,
                       std::unordered_map<std::int64_t, PackedContent> &out)
{
    if (ids.size() > SmallContentBatch)
        fail(ESS_GENERIC, QStringLiteral("Too many contents for one read"));
    auto q = c.query(smallContentsStatement());
    for (size_t i = 0; i < SmallContentBatch; ++i) {
        if (i < ids.size() && ids[i] != 0)
            q->bind(int(i + 1), ids[i]);
        else
            q->bindNull(int(i + 1));
    }
    std::int64_t last = 0;
    bool lastGood = false;
    while (q->step()) {
        const std::int64_t id = q->int64(0);
        if (id == last) {
            // A second chunk: not a small content after all (or damaged).
            if (lastGood)
                out.erase(id);
            lastGood = false;
            continue;
        }
        last = id;
        lastGood = false;
        const std::int64_t wantedSize = q->int64(1);
        if (q->text(3) != u"integer" || wantedSize > ChunkSize || q->int64(7) != 0)
            continue;
        PackedContent content;
        content.wholeHash = q->blob(2);
        if (!takeOnlyChunk(*q, wantedSize, 4, content))
            continue;
        out[id] = std::move(content);
        lastGood = true;
    }
}

QByteArray hashFile(const QString &path)
{
    initHashing();
    Fd fd(openForReading(path));
    const auto buffer = readBuffer();
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, HashBytes);
    for (;;) {
        std::int64_t n = readFully(fd.get(), buffer.get(), ChunkSize, path);
        crypto_generichash_update(&state, reinterpret_cast<unsigned char *>(buffer.get()),
                                  static_cast<unsigned long long>(n));
        if (n < ChunkSize)
            break;
    }
    QByteArray out(HashBytes, Qt::Uninitialized);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char *>(out.data()), HashBytes);
    return out;
}

QByteArray contentHash(Connection &c, std::int64_t id)
{
    auto q = c.query("SELECT hash FROM contents WHERE id = ?");
    q->bind(1, id);
    return q->step() ? q->blob(0) : QByteArray();
}

void collectGarbage(Connection &c)
{
    c.exec("DELETE FROM content_chunks WHERE content NOT IN (SELECT content FROM versions WHERE content IS NOT NULL);"
           "DELETE FROM contents WHERE id NOT IN (SELECT content FROM versions WHERE content IS NOT NULL);"
           "DELETE FROM chunks WHERE id NOT IN (SELECT chunk FROM content_chunks);");
}

} // namespace qgt::ss
