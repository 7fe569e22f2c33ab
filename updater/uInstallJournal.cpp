/*
 * Writes, reads and removes the install journal in a folder, and hashes and syncs files for the
 * code that stages replacements. WriteTo builds the whole text in memory and commits it through
 * QSaveFile. It syncs the file before the rename and the folder after, so a reader finds either no
 * journal or a complete one. ReadFrom parses line by line and throws on anything unexpected rather
 * than guessing. FileHash streams a file through unkeyed BLAKE2b in 64 KiB blocks and yields
 * lowercase hex, the form IsHash accepts.
 */
#include "uInstallJournal.h"

#include "uUpdateDescription.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sodium.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr qint64 ReadBlock = 64 * 1024;
// The first line of a journal must equal this exactly; ReadFrom compares the whole line.
const QByteArray Header = QByteArrayLiteral("QGTUpd journal 1");

[[noreturn]] void Fail(const QString &what) { throw std::runtime_error(what.toStdString()); }

// Opens the path only to fsync it; false when it cannot be opened or the sync fails. O_CLOEXEC
// keeps the descriptor out of any child process started meanwhile.
bool SyncDescriptor(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Accepts exactly 64 lowercase hex digits (twice crypto_generichash_BYTES), the form FileHash
// produces; uppercase is refused.
bool IsHash(const QByteArray &text)
{
    if (text.size() != 2 * crypto_generichash_BYTES)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

QString TInstallJournal::PathIn(const QString &folder) { return QDir(folder).filePath(FileName); }

bool TInstallJournal::ExistsIn(const QString &folder) { return QFile::exists(PathIn(folder)); }

void TInstallJournal::WriteTo(const QString &folder) const
{
    QByteArray text = Header + '\n';
    text += "ide " + IdeKey.toUtf8() + '\n';
    text += "build " + Build.toUtf8() + '\n';
    text += "sequence " + QByteArray::number(Sequence) + '\n';
    // An entry with no old file writes "-" as its old hash, which ReadFrom turns back into an
    // empty OldHash.
    for (const TJournalEntry &entry : Entries)
        text += "file " + entry.NewHash + ' ' + (entry.Existed() ? entry.OldHash : QByteArray("-")) + ' '
                + entry.Name.toUtf8() + '\n';
    const QString path = PathIn(folder);
    QSaveFile file(path);
    // The data is flushed and fsynced before commit renames it over the journal, and the folder is
    // synced afterwards so that the rename itself survives a crash.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()
        || ::fsync(file.handle()) != 0 || !file.commit())
        Fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (!SyncFolder(folder))
        Fail(QStringLiteral("Cannot make %1 durable").arg(path));
}

std::optional<TInstallJournal> TInstallJournal::ReadFrom(const QString &folder)
{
    const QString path = PathIn(folder);
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // A journal lists a few files; a large one is not ours.
    const QList<QByteArray> lines = file.read(1024 * 1024).split('\n');
    TInstallJournal journal;
    bool ok = !lines.isEmpty() && lines[0] == Header;
    for (qsizetype i = 1; ok && i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty())
            continue;
        const qsizetype blank = line.indexOf(' ');
        const QByteArray word = line.left(blank), rest = blank < 0 ? QByteArray() : line.mid(blank + 1);
        if (word == "ide") {
            journal.IdeKey = QString::fromUtf8(rest);
        } else if (word == "build") {
            journal.Build = QString::fromUtf8(rest);
        } else if (word == "sequence") {
            // A sequence that is not a number clears ok, which ends the loop.
            journal.Sequence = rest.toInt(&ok);
        } else if (word == "file") {
            const QList<QByteArray> fields = rest.split(' ');
            const QByteArray oldHash = fields.value(1) == "-" ? QByteArray() : fields.value(1);
            // The name is everything after the two hashes and their blanks, so it may hold blanks:
            // for "<64 hex> - a b.dll" it is rest.mid(64 + 1 + 2), which is "a b.dll".
            const QByteArray name = rest.mid(fields.value(0).size() + fields.value(1).size() + 2);
            ok = fields.size() >= 3 && IsHash(fields[0]) && (oldHash.isEmpty() || IsHash(oldHash))
                 && IsPlainFileName(QString::fromUtf8(name));
            // The entry is appended even when ok has just become false; the loop then ends and the
            // whole journal is refused below.
            journal.Entries.append({QString::fromUtf8(name), fields.value(0), oldHash});
        } else {
            ok = false;
        }
    }
    // A journal without an IDE key or without any file line is refused too; build and sequence may
    // be absent.
    if (!ok || journal.IdeKey.isEmpty() || journal.Entries.isEmpty())
        Fail(QStringLiteral("%1 is not a journal QGTUpd can read").arg(path));
    return journal;
}

void TInstallJournal::RemoveFrom(const QString &folder)
{
    const QString path = PathIn(folder);
    if (QFile::exists(path) && !QFile::remove(path))
        Fail(QStringLiteral("Cannot remove %1").arg(path));
    SyncFolder(folder);
}

QByteArray FileHash(const QString &path)
{
    QFile file(path);
    if (sodium_init() < 0 || !file.open(QIODevice::ReadOnly))
        return {};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    QByteArray block(ReadBlock, Qt::Uninitialized);
    // read returns 0 at the end of the file and a negative count on error, and an error makes the
    // whole hash empty.
    for (qint64 read; (read = file.read(block.data(), ReadBlock)) != 0;) {
        if (read < 0)
            return {};
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(block.constData()),
                                  static_cast<unsigned long long>(read));
    }
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash_final(&state, hash, sizeof hash);
    return QByteArray(reinterpret_cast<const char *>(hash), sizeof hash).toHex();
}

bool SyncFile(const QString &path) { return SyncDescriptor(path, O_RDONLY); }

bool SyncFolder(const QString &folder) { return SyncDescriptor(folder, O_RDONLY | O_DIRECTORY); }
