/*
 * Reads one stored version of a file into memory. In one read transaction it resolves the path to
 * its item, looks up the row of the requested version, and has writeContent write that content
 * into an anonymous memory file. It then reads the bytes back and commits. MemoryFile owns the
 * descriptor from creation to destruction, so it is closed on every exit, including a throw.
 */
#include "VersionContent.h"

#include "BlobStore.h"
#include "Errors.h"
#include "History.h"
#include "Tree.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qgt::ss {

namespace {

// An anonymous in-memory file: the content is checked while written to it,
// exactly as a get writes a working file.
class MemoryFile {
public:
    // MFD_CLOEXEC keeps the descriptor out of any process this one starts. A failure throws ESS_IO
    // with the system's reason.
    MemoryFile() : m_fd(::memfd_create("qgt-version", MFD_CLOEXEC))
    {
        if (m_fd < 0)
            fail(
                ESS_IO,
                QStringLiteral("No memory for a stored version: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    ~MemoryFile() { ::close(m_fd); }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;
    int fd() const { return m_fd; }

    QByteArray readAll() const
    {
        // The end offset is the size. Seeking there does no harm, because pread reads at explicit
        // offsets and ignores the file position. A negative result from lseek gives an empty
        // array.
        const off_t size = ::lseek(m_fd, 0, SEEK_END);
        QByteArray bytes(qsizetype(std::max<off_t>(size, 0)), Qt::Uninitialized);
        qsizetype done = 0;
        // pread may return fewer bytes than asked, so the loop goes on until the array is full.
        // EINTR retries; an error or an early end throws.
        while (done < bytes.size()) {
            const ssize_t n = ::pread(m_fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail(ESS_IO, QStringLiteral("A stored version can not be read back from memory"));
            done += n;
        }
        return bytes;
    }

private:
    int m_fd;
};

} // namespace

QByteArray readVersionContent(Session &s, const QString &path, int version)
{
    Transaction t(*s.db, Transaction::Read);
    const ItemRef ref = resolve(*s.db, path, false);
    const VersionRow v = versionRow(*s.db, ref.item, version);
    MemoryFile memory;
    writeContent(*s.db, v.content, memory.fd(), path,
                 [&] { return QStringLiteral("%1 version %2").arg(path).arg(version); });
    QByteArray bytes = memory.readAll();
    t.commit();
    return bytes;
}

} // namespace qgt::ss
