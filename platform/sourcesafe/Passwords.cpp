#include "Passwords.h"

#include "Errors.h"

#include <sodium.h>

namespace qgt::ss {

namespace {

// Argon2id, 12 MiB, two passes. Every SS process logs in, and scripts run SS
// once per folder, so a login must stay cheap: these cost about 10-20 ms and
// 12 MiB, against about 0.1 s and 64 MiB for libsodium's "interactive"
// limits. What protects a stored password from guessing offline is the
// memory each guess needs (12 MiB per guess keeps a GPU or an ASIC to a small
// number of guesses at once) times the passes over it; two passes rather
// than one keep the time-memory trade-off attacks on single-pass Argon2 out,
// and 12 MiB x 2 is within the range OWASP lists for Argon2id (19 MiB x 2,
// 12 MiB x 3). Raising them later is safe: every hash carries its own
// parameters, and a login rehashes a password stored with others.
constexpr unsigned long long PasswordPasses = 2;
constexpr size_t PasswordMemoryBytes = size_t(12) << 20;

void initSodium()
{
    if (sodium_init() < 0)
        fail(ESS_GENERIC, QStringLiteral("The cryptographic library could not be initialised"));
}

} // namespace

void checkPasswordLength(const QString &password)
{
    if (password.size() > MaxPasswordLength)
        throw EVSSAutomationError(
            DISP_E_OVERFLOW, 1000 + int(DISP_E_OVERFLOW & 0xfff),
            QStringLiteral("The password is too long (at most %1 characters)").arg(MaxPasswordLength));
}

QString hashPassword(const QString &password)
{
    checkPasswordLength(password);
    if (password.isEmpty())
        return QString::fromUtf16(NoPasswordHash);
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), PasswordPasses,
                              PasswordMemoryBytes, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        fail(ESS_GENERIC, QStringLiteral("Out of memory while protecting the password"));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    if (hash == QString::fromUtf16(NoPasswordHash))
        return password.isEmpty();
    if (sodium_init() < 0)
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
           == 0;
}

bool needsRehash(const QString &hash, const QString &password)
{
    if (password.isEmpty())
        return hash != QString::fromUtf16(NoPasswordHash);
    if (hash == QString::fromUtf16(NoPasswordHash) || sodium_init() < 0)
        return true;
    const QByteArray stored = hash.toLatin1();
    return crypto_pwhash_str_needs_rehash(stored.constData(), PasswordPasses, PasswordMemoryBytes) != 0;
}

} // namespace qgt::ss
