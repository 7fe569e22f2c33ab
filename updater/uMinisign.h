// Detached signatures in minisign's format, checked with libsodium. The
// publisher signs every file of an update with Debian's `minisign` tool
// (Ed25519 over the BLAKE2b-512 hash of the file, "ED"), which writes
// "<file>.minisig":
//   untrusted comment: <anything>
//   base64("ED" | key id (8) | signature (64))
//   trusted comment: <text>
//   base64(signature (64) over the signature above followed by the text)
// The trusted comment is covered by the signature; the update checker
// expects it to read "file:<name> build:<build> ide:<IDE key>", so that a
// signature cannot be moved to another file, another build or another
// IDE's update channel.
//
// Only the hashed kind is accepted, so a file is verified as it is read, a
// block at a time: its size does not matter to the memory used.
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

// A ".minisig" file is a few hundred bytes; anything beyond this is not one.
inline constexpr qint64 MaxSignatureFileSize = 4096;

// Checks `content` against the text of its ".minisig" file: the signature
// must be the prehashed kind, made by `key`, valid over the content, and
// its trusted comment valid and equal to `expectedComment`.
TSignatureResult VerifyMinisign(const QByteArray &content, const QByteArray &signatureFile,
                                const TMinisignPublicKey &key, const QString &expectedComment);

// The same for a file on disk, read a block at a time (`signaturePath` is
// its ".minisig", read up to MaxSignatureFileSize).
TSignatureResult VerifyMinisignFile(const QString &path, const QString &signaturePath, const TMinisignPublicKey &key,
                                    const QString &expectedComment);

// Checks the signature of the file at `path` and returns its trusted
// comment, whatever it says: Valid when both signatures hold. For a file
// whose expected comment is known only once the signed content has been
// read (the update description names its own build).
TSignatureResult VerifyMinisignFileComment(const QString &path, const QString &signaturePath,
                                           const TMinisignPublicKey &key);

// "file:<name> build:<build> ide:<IDE key>": the trusted comment an update's
// files carry.
QString UpdateTrustedComment(const QString &fileName, const QString &build, const QString &ideKey = {});

// The three fields of such a comment; nothing when the text has another form.
struct TUpdateComment {
    QString File;
    QString Build;
    QString IdeKey;
    static std::optional<TUpdateComment> Parse(const QString &comment);
};
