#include "Passwords.h"

#include "Errors.h"

#include <sodium.h>

namespace qgt::ss {

void checkPasswordLength(const QString &password)
{
    if (password.size() > MaxPasswordLength)
        throw EVSSAutomationError(DISP_E_OVERFLOW, 1000 + int(DISP_E_OVERFLOW & 0xfff),
                                  QStringLiteral("The password is too long (at most %1 characters)")
                                      .arg(MaxPasswordLength));
}

QString hashPassword(const QString &password)
{
    checkPasswordLength(password);
    if (sodium_init() < 0)
        fail(ESS_GENERIC, QStringLiteral("The cryptographic library could not be initialised"));
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        fail(ESS_GENERIC, QStringLiteral("Out of memory while protecting the password"));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password)
{
    if (sodium_init() < 0)
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace qgt::ss
