/*
 * Verifies minisign detached signatures with libsodium and builds or splits the trusted comments
 * an update's files carry. Each check hashes the content with BLAKE2b-512. VerifyHash then checks
 * the signature against that hash and the global signature against the signature plus the trusted
 * comment, and WithExpectedComment compares the comment when one is expected. The file variant
 * reads the ".minisig" under a size cap first, then streams the file in 64 KiB blocks. libsodium
 * is initialised once, through SodiumReady, before any hash or check.
 */
#include "uMinisign.h"

#include <QFile>
#include <QList>

#include <sodium.h>

namespace {

// Public keys carry "Ed"; signatures must carry "ED", so VerifyHash refuses the unhashed kind.
constexpr char AlgorithmEd[2] = {'E', 'd'};            // keys; legacy (unhashed) signatures
constexpr char AlgorithmPrehashed[2] = {'E', 'D'};     // signatures over the BLAKE2b-512 hash
constexpr int SignatureSize = crypto_sign_BYTES;       // 64
constexpr int HashSize = crypto_generichash_BYTES_MAX; // 64
constexpr qint64 ReadBlock = 64 * 1024;

using THash = std::array<unsigned char, HashSize>;

TSignatureResult Invalid(const QString &reason) { return {false, reason, {}}; }

bool SodiumReady()
{
    // A function-local static: sodium_init runs once, on first use, and its result is kept for
    // every later call.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Strict base64: minisign writes standard base64 with padding on one line.
std::optional<QByteArray> DecodeBase64(const QByteArray &text)
{
    // trimmed drops a CR or blanks around the line; any other character outside base64 then makes
    // decoding fail instead of being skipped.
    auto result = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

THash HashOf(const QByteArray &content)
{
    THash hash;
    // Unkeyed BLAKE2b with a 64-byte output, the hash that signatures of the "ED" kind are made
    // over.
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char *>(content.constData()),
                       size_t(content.size()), nullptr, 0);
    return hash;
}

// The hash of a file, read a block at a time; nothing when it cannot be read.
std::optional<THash> HashOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, HashSize);
    QByteArray block(ReadBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), ReadBlock);
        // A read error gives nothing rather than a hash of part of the file.
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(block.constData()),
                                  static_cast<unsigned long long>(read));
    }
    THash hash;
    crypto_generichash_final(&state, hash.data(), hash.size());
    return hash;
}

// Checks both signatures of a ".minisig" text over a file's hash; the
// result carries the trusted comment when they hold.
TSignatureResult VerifyHash(const THash &hash, const QByteArray &signatureFile, const TMinisignPublicKey &key)
{
    if (!SodiumReady())
        return Invalid(QStringLiteral("the signature library could not be started"));
    // ReadSignatureFile reads one byte beyond the limit, so an oversized file arrives here with
    // 4097 bytes and is refused.
    if (signatureFile.size() > MaxSignatureFileSize)
        return Invalid(QStringLiteral("the signature file is malformed (too large)"));
    QList<QByteArray> lines = signatureFile.split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed(); // CR of a file that went through a Windows tool
    // Fewer than four lines, or comments out of place, mean it is not a signature text; the
    // untrusted comment's wording and any lines after the fourth are ignored.
    if (lines.size() < 4 || !lines[0].startsWith("untrusted comment:") || !lines[2].startsWith("trusted comment: "))
        return Invalid(QStringLiteral("the signature file is malformed"));
    const auto signature = DecodeBase64(lines[1]);
    // The decoded signature must be 74 bytes: 2 for the algorithm, 8 for the key id, 64 for the
    // signature.
    if (!signature || signature->size() != 2 + 8 + SignatureSize)
        return Invalid(QStringLiteral("the signature file is malformed"));
    if (!signature->startsWith(QByteArray(AlgorithmPrehashed, 2)))
        return Invalid(QStringLiteral("the signature is not of the hashed kind"));
    // Bytes 2 to 9 must equal the key's id, so a signature by another key is reported apart from a
    // bad one.
    if (QByteArray(signature->constData() + 2, 8) != QByteArray(reinterpret_cast<const char *>(key.KeyId.data()), 8))
        return Invalid(QStringLiteral("the signature was made with another key"));

    // The signature proper starts at offset 10 and is verified over the 64-byte hash, not over the
    // content.
    const auto *sig = reinterpret_cast<const unsigned char *>(signature->constData()) + 10;
    if (crypto_sign_verify_detached(sig, hash.data(), hash.size(), key.Key.data()) != 0)
        return Invalid(QStringLiteral("the signature does not match the file's content"));

    // sizeof a string literal counts its terminating NUL, so this skips exactly the 17 characters
    // of the prefix.
    const QByteArray comment = lines[2].mid(int(sizeof "trusted comment: ") - 1);
    const auto globalSignature = DecodeBase64(lines[3]);
    if (!globalSignature || globalSignature->size() != SignatureSize)
        return Invalid(QStringLiteral("the signature file is malformed"));
    // The global signature covers the 64 signature bytes followed by the comment's raw bytes, so
    // altering either breaks it.
    const QByteArray signedComment = QByteArray(reinterpret_cast<const char *>(sig), SignatureSize) + comment;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(globalSignature->constData()),
                                    reinterpret_cast<const unsigned char *>(signedComment.constData()),
                                    size_t(signedComment.size()), key.Key.data())
        != 0)
        return Invalid(QStringLiteral("the signature's trusted comment has been altered"));
    return {true, {}, QString::fromUtf8(comment)};
}

TSignatureResult WithExpectedComment(TSignatureResult result, const QString &expectedComment)
{
    // Only a valid result is changed; an invalid one keeps its own reason. The comment found stays
    // in the result for the message.
    if (result.Valid && result.TrustedComment != expectedComment)
        return {
            false,
            QStringLiteral("the signature is for \"%1\", not for \"%2\"").arg(result.TrustedComment, expectedComment),
            result.TrustedComment};
    return result;
}

// The ".minisig" file, or why it cannot be had; never more than one byte
// beyond the limit is read.
std::optional<QByteArray> ReadSignatureFile(const QString &signaturePath)
{
    QFile signature(signaturePath);
    if (!signature.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reading the limit plus one lets VerifyHash tell a file at the limit from a larger one
    // without reading all of it.
    return signature.read(MaxSignatureFileSize + 1);
}

} // namespace

std::optional<TMinisignPublicKey> TMinisignPublicKey::FromText(const QString &text)
{
    // The key line is the last non-empty line (a ".pub" file has a comment first).
    QList<QByteArray> lines = text.toUtf8().split('\n');
    // Trailing blank lines, such as the one after the final newline, are dropped first.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return std::nullopt;
    const auto raw = DecodeBase64(lines.last());
    // 42 bytes: "Ed", 8 bytes of key id, 32 bytes of key.
    if (!raw || raw->size() != 2 + 8 + 32 || !raw->startsWith(QByteArray(AlgorithmEd, 2)))
        return std::nullopt;
    TMinisignPublicKey key;
    std::copy_n(reinterpret_cast<const unsigned char *>(raw->constData()) + 2, 8, key.KeyId.begin());
    std::copy_n(reinterpret_cast<const unsigned char *>(raw->constData()) + 10, 32, key.Key.begin());
    return key;
}

TSignatureResult VerifyMinisign(const QByteArray &content, const QByteArray &signatureFile,
                                const TMinisignPublicKey &key, const QString &expectedComment)
{
    if (!SodiumReady())
        return Invalid(QStringLiteral("the signature library could not be started"));
    // SodiumReady is checked here because HashOf calls libsodium before VerifyHash would check it.
    return WithExpectedComment(VerifyHash(HashOf(content), signatureFile, key), expectedComment);
}

TSignatureResult VerifyMinisignFileComment(const QString &path, const QString &signaturePath,
                                           const TMinisignPublicKey &key)
{
    if (!SodiumReady())
        return Invalid(QStringLiteral("the signature library could not be started"));
    // The signature is read before the file is hashed, so a missing signature is reported without
    // reading the whole file.
    const std::optional<QByteArray> signature = ReadSignatureFile(signaturePath);
    if (!signature)
        return Invalid(QStringLiteral("its signature is missing"));
    const std::optional<THash> hash = HashOfFile(path);
    if (!hash)
        return Invalid(QStringLiteral("the file cannot be read"));
    return VerifyHash(*hash, *signature, key);
}

TSignatureResult VerifyMinisignFile(const QString &path, const QString &signaturePath, const TMinisignPublicKey &key,
                                    const QString &expectedComment)
{
    return WithExpectedComment(VerifyMinisignFileComment(path, signaturePath, key), expectedComment);
}

QString UpdateTrustedComment(const QString &fileName, const QString &build, const QString &ideKey)
{
    return QStringLiteral("file:") + fileName + QStringLiteral(" build:") + build + QStringLiteral(" ide:") + ideKey;
}

std::optional<TUpdateComment> TUpdateComment::Parse(const QString &comment)
{
    // Read from the right: a build and an IDE key hold no blanks, a file
    // name may.
    const qsizetype ide = comment.lastIndexOf(QStringLiteral(" ide:"));
    // The build marker is searched backward from the ide marker, so only one before it counts; -1
    // when either is missing.
    const qsizetype build = ide < 0 ? -1 : comment.lastIndexOf(QStringLiteral(" build:"), ide);
    // A missing marker gives -1, below 5; the prefix "file:" fills positions 0 to 4.
    if (!comment.startsWith(QStringLiteral("file:")) || build < 5)
        return std::nullopt;
    // For "file:a b build:7 ide:K": build is 8 and ide is 16, giving File "a b", Build mid(15, 1)
    // = "7" and IdeKey mid(21) = "K".
    TUpdateComment fields{comment.mid(5, build - 5), comment.mid(build + 7, ide - build - 7), comment.mid(ide + 5)};
    // Build may be empty, but a blank in the build or IDE key means the text has another form.
    if (fields.File.isEmpty() || fields.IdeKey.isEmpty() || fields.Build.contains(u' ') || fields.IdeKey.contains(u' '))
        return std::nullopt;
    return fields;
}
