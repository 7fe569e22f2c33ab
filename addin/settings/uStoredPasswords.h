// Safe storage of passwords in settings values.
//
// A password is stored encrypted and authenticated (libsodium's secretbox,
// XSalsa20-Poly1305) with a per-user key: 32 random bytes in the file
// "passwords.key", created on first use with permissions 0600 in
//   $QGT_KEY_DIR when set, else
//   $QGT_REGISTRY_DIR when set (the key lives beside the registry it serves), else
//   $XDG_DATA_HOME/quillgate (default ~/.local/share/quillgate).
// The stored text is "QGTP1:" + base64(nonce | ciphertext). A text without
// that marker is a value written by the old scrambler and still reads.
//
// Errors: ProtectionError when the key file cannot be created or is unsafe to
// use (readable or writable by others, not owned by the user, wrong size);
// we never fall back to storing a password weakly.
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace qgt::crypt {

class ProtectionError : public std::runtime_error {
public:
    explicit ProtectionError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Internal linkage on purpose: an inline variable would be a "unique" symbol,
// which keeps the add-in library loaded after the IDE unloads it.
constexpr char ProtectedMarker[] = "QGTP1:";

QString PasswordKeyDirectory();
QString PasswordKeyPath();

// The stored form of `password`; the empty password is stored as the empty
// text. Creates the key file when there is none. Throws ProtectionError.
QString ProtectPassword(const QString &password);

// The password held by a stored text, protected or in the old scrambled form;
// the empty text gives the empty password. A protected text that does not
// decrypt (no key file, another user's key, altered text) gives nullopt, never
// a wrong password. Throws ProtectionError for an unsafe key file.
std::optional<QString> RevealPassword(const QString &stored);

bool IsProtected(const QString &stored);

} // namespace qgt::crypt
