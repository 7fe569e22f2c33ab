// Detached signatures in minisign's format, checked with libsodium. The
// publisher signs every file of an update with Debian's `minisign` tool
// (Ed25519 over the BLAKE2b-512 hash of the file, "ED"), which writes
// "<file>.minisig":
//   untrusted comment: <anything>
//   base64("ED" | key id (8) | signature (64))
//   trusted comment: <text>
//   base64(signature (64) over the signature above followed by the text)
// The trusted comment is covered by the signature; the update checker
// expects it to read "file:<name> build:<build>", so that a signature
// cannot be moved to another file or to another build.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// A minisign public key: its 8-byte id and 32-byte Ed25519 key.
struct TMinisignPublicKey {
    std::array<unsigned char, 8> KeyId{};
    std::array<unsigned char, 32> Key{};

    // From the base64 line of a ".pub" file (or the whole file); nothing
    // when it is not a minisign Ed25519 public key.
    static std::optional<TMinisignPublicKey> FromText(const QString &text);
};

// The outcome of checking one file: Valid, or the reason it is not.
struct TSignatureResult {
    bool Valid = false;
    QString Reason; // empty when valid
    QString TrustedComment;
};

// Checks `content` against the text of its ".minisig" file: the signature
// must be the prehashed kind, made by `key`, valid over the content, and
// its trusted comment valid and equal to `expectedComment`.
TSignatureResult VerifyMinisign(const QByteArray &content, const QByteArray &signatureFile,
                                const TMinisignPublicKey &key, const QString &expectedComment);

// The same for a file on disk (`signaturePath` is its ".minisig").
TSignatureResult VerifyMinisignFile(const QString &path, const QString &signaturePath, const TMinisignPublicKey &key,
                                    const QString &expectedComment);

// "file:<name> build:<build>": the trusted comment an update's files carry.
QString UpdateTrustedComment(const QString &fileName, const QString &build);
