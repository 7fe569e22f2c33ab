// User passwords: stored only as Argon2id hashes (libsodium's pwhash_str,
// interactive limits: slow enough to make guessing expensive, quick enough
// for a login). Passwords longer than MaxPasswordLength are refused with
// DISP_E_OVERFLOW, as SourceSafe does.
#pragma once

#include <QString>

namespace qgt::ss {

constexpr int MaxPasswordLength = 31;

void checkPasswordLength(const QString &password); // throws DISP_E_OVERFLOW
QString hashPassword(const QString &password);
bool verifyPassword(const QString &hash, const QString &password);

} // namespace qgt::ss
