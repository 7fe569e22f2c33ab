// User passwords: stored only as Argon2id hashes in libsodium's string form,
// which carries the parameters each hash was made with, so hashes made with
// other parameters (older databases) still verify. An account without a
// password stores NoPasswordHash instead and costs no hashing at all.
// Passwords longer than MaxPasswordLength are refused with DISP_E_OVERFLOW,
// as SourceSafe does.
#pragma once

#include <QString>

namespace qgt::ss {

constexpr int MaxPasswordLength = 31;
// Stored for an empty password: not a hash string, so it never verifies as
// one, and an empty or damaged field never lets anybody in.
constexpr char16_t NoPasswordHash[] = u"none";

void checkPasswordLength(const QString &password); // throws DISP_E_OVERFLOW
// The stored form of `password`: NoPasswordHash when empty, else a hash with
// today's parameters.
QString hashPassword(const QString &password);
bool verifyPassword(const QString &hash, const QString &password);
// True when `hash` (already verified against `password`) is not in today's
// stored form: other Argon2id parameters, or a hash of an empty password.
bool needsRehash(const QString &hash, const QString &password);

} // namespace qgt::ss
