/*
 * Encrypts passwords for storage with libsodium's secretbox under a per-user key file, and
 * decrypts them again. ProtectPassword gets the key through keyForWriting, which creates the file
 * on first use. It seals the UTF-8 text behind a random nonce and returns the marker followed by
 * base64 of nonce and sealed bytes. RevealPassword only reads the key, never creates it, and gives
 * nullopt for anything that does not decode or authenticate; a text without the marker goes to
 * Unscramble. Every key read passes the ownership, permission and size checks in readKeyFile, and
 * KeyBytes wipes key copies in memory.
 */
#include "uStoredPasswords.h"

#include "crypt.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qgt::crypt {

namespace {

constexpr qsizetype KeySize = crypto_secretbox_KEYBYTES;
const QString KeyFileName = QStringLiteral("passwords.key");

void initSodium()
{
    // The function-local static runs sodium_init once per process. A failure is remembered and
    // thrown again on each later call.
    static const int result = sodium_init();
    if (result < 0)
        throw ProtectionError(QStringLiteral("The encryption library could not be initialised."));
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Wipes the key from memory when it goes out of scope.
struct KeyBytes {
    QByteArray bytes;
    ~KeyBytes()
    {
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
};

// Reads the key file; an absent file gives an empty key. A file that anyone
// but its owner could read or change is refused: a key others can read
// protects nothing, and one they can change lets them plant their own.
QByteArray readKeyFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW makes open fail on a symbolic link with an error other than ENOENT, so a linked
    // key file is refused with an error instead of being followed.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return QByteArray();
        throw ProtectionError(
            QStringLiteral("Can not read the password key file %1: %2").arg(path, systemError(errno)));
    }
    struct stat st {};
    QByteArray key;
    QString problem;
    // The checks run on the open descriptor, so the file checked is the one read, and they stop at
    // the first problem found.
    if (::fstat(fd, &st) != 0) {
        problem = systemError(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = QStringLiteral("it is not a regular file");
    } else if (st.st_uid != ::getuid()) {
        problem = QStringLiteral("it does not belong to you");
    } else if ((st.st_mode & 077) != 0) {
        problem = QStringLiteral("other users can read or change it; restrict it to its owner (chmod 600)");
    } else if (st.st_size != KeySize) {
        problem =
            QStringLiteral("it is damaged (it must hold exactly %1 bytes); delete it and enter your passwords again")
                .arg(KeySize);
    } else {
        key.resize(KeySize);
        qsizetype got = 0;
        // read may return fewer bytes than asked, so the loop continues until all KeySize bytes
        // are in. A return of 0 before that is an early end of file.
        while (got < KeySize) {
            const ssize_t n = ::read(fd, key.data() + got, size_t(KeySize - got));
            if (n <= 0) {
                problem = n < 0 ? systemError(errno) : QStringLiteral("it ended early");
                break;
            }
            got += n;
        }
    }
    ::close(fd);
    if (!problem.isEmpty()) {
        // A partly read key is wiped before the error leaves, since KeyBytes does not guard this
        // local.
        if (!key.isEmpty())
            sodium_memzero(key.data(), size_t(key.size()));
        throw ProtectionError(QStringLiteral("The password key file %1 can not be used: %2.").arg(path, problem));
    }
    return key;
}

void ensureDirectory(const QString &dir)
{
    // An existing folder keeps whatever permissions it has; only a folder created here is
    // restricted to its owner.
    if (QDir(dir).exists())
        return;
    if (!QDir().mkpath(dir))
        throw ProtectionError(QStringLiteral("Can not create the folder %1 for the password key.").arg(dir));
    // A folder we made for the key is the user's alone.
    ::chmod(QFile::encodeName(dir).constData(), 0700);
}

// Creates the key file without ever exposing a partial file: the key is
// written to a private temporary file and linked into place, which fails if
// another process got there first (its key is then used).
void createKeyFile(const QString &path)
{
    const QString dir = QFileInfo(path).absolutePath();
    ensureDirectory(dir);
    // The temporary name sits in the same folder as the key, so the hard link below stays on one
    // file system.
    QByteArray temp = QFile::encodeName(dir + QStringLiteral("/.passwords.key.XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        throw ProtectionError(
            QStringLiteral("Can not create the password key file %1: %2").arg(path, systemError(errno)));
    KeyBytes key;
    key.bytes.resize(KeySize);
    randombytes_buf(key.bytes.data(), size_t(KeySize));
    // The key must go out in one write of exactly KeySize bytes and be flushed with fsync before
    // it may be linked into place.
    bool written =
        ::fchmod(fd, 0600) == 0 && ::write(fd, key.bytes.constData(), size_t(KeySize)) == KeySize && ::fsync(fd) == 0;
    // errno is saved before close, which may change it, so the message names the error of the step
    // that failed.
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        throw ProtectionError(
            QStringLiteral("Can not write the password key file %1: %2").arg(path, systemError(writeError)));
    }
    // link refuses an existing target with EEXIST. That case is accepted, and the key already
    // there is used. The temporary name is removed either way.
    const int linked = ::link(temp.constData(), QFile::encodeName(path).constData());
    const int linkError = errno;
    ::unlink(temp.constData());
    if (linked != 0 && linkError != EEXIST)
        throw ProtectionError(
            QStringLiteral("Can not create the password key file %1: %2").arg(path, systemError(linkError)));
}

QByteArray keyForWriting()
{
    const QString path = PasswordKeyPath();
    // After creating, the file is read again rather than reusing the generated bytes. If another
    // process won the link, its key is the one on disk, and it goes through the same checks.
    QByteArray key = readKeyFile(path);
    if (key.isEmpty()) {
        createKeyFile(path);
        key = readKeyFile(path);
    }
    return key;
}

} // namespace

QString PasswordKeyDirectory()
{
    // QGT_KEY_DIR wins over QGT_REGISTRY_DIR, which wins over the XDG data folder. An empty
    // variable counts as unset.
    const QString keyDir = qEnvironmentVariable("QGT_KEY_DIR");
    if (!keyDir.isEmpty())
        return keyDir;
    const QString registryDir = qEnvironmentVariable("QGT_REGISTRY_DIR");
    if (!registryDir.isEmpty())
        return registryDir;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/quillgate");
}

QString PasswordKeyPath() { return PasswordKeyDirectory() + QLatin1Char('/') + KeyFileName; }

bool IsProtected(const QString &stored) { return stored.startsWith(QLatin1String(ProtectedMarker)); }

QString ProtectPassword(const QString &password)
{
    // The empty password maps to the empty text without touching the key, so it never creates a
    // key file.
    if (password.isEmpty())
        return QString();
    initSodium();
    KeyBytes key{keyForWriting()};
    const QByteArray plain = password.toUtf8();
    // Layout is the nonce, then the MAC and ciphertext written by crypto_secretbox_easy. For "pw"
    // that is 24 + 16 + 2 = 42 bytes, or 56 base64 characters after the marker.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), quint64(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.bytes.constData()));
    return QLatin1String(ProtectedMarker) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> RevealPassword(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    // Without the marker, the text's Latin-1 bytes go to Unscramble, and no key is read or
    // created.
    if (!IsProtected(stored)) {
        // Written by the old scrambler: its characters are the bytes.
        return QString::fromLatin1(Unscramble(stored.toLatin1()));
    }
    initSodium();
    // With AbortOnBase64DecodingErrors a malformed text decodes to empty, which the size check
    // below turns into nullopt; the bare marker ends the same way.
    const QByteArray sealed = QByteArray::fromBase64(stored.mid(int(std::strlen(ProtectedMarker))).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed.size() < overhead)
        return std::nullopt;
    // The key is only read here: a missing file gives an empty key and so nullopt, while an unsafe
    // file still throws.
    KeyBytes key{readKeyFile(PasswordKeyPath())};
    if (key.bytes.isEmpty())
        return std::nullopt; // the key is gone: the password can not be recovered
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray plain(sealed.size() - overhead, '\0');
    // The length passed counts MAC and ciphertext together, meaning everything after the nonce.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   quint64(sealed.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char *>(key.bytes.constData()))
        != 0)
        return std::nullopt; // altered, or sealed with another key
    const QString password = QString::fromUtf8(plain);
    // The UTF-8 buffer is wiped once converted; the returned QString still holds the text.
    sodium_memzero(plain.data(), size_t(plain.size()));
    return password;
}

} // namespace qgt::crypt
