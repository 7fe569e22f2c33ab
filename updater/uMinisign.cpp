#include "uMinisign.h"

#include <QFile>
#include <QList>

#include <sodium.h>

namespace {

constexpr char AlgorithmEd[2] = {'E', 'd'};            // keys; legacy (unhashed) signatures
constexpr char AlgorithmPrehashed[2] = {'E', 'D'};     // signatures over the BLAKE2b-512 hash
constexpr int SignatureSize = crypto_sign_BYTES;       // 64
constexpr int HashSize = crypto_generichash_BYTES_MAX; // 64

TSignatureResult Invalid(const QString &reason) { return {false, reason, {}}; }

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Strict base64: minisign writes standard base64 with padding on one line.
std::optional<QByteArray> DecodeBase64(const QByteArray &text)
{
    auto result = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace

std::optional<TMinisignPublicKey> TMinisignPublicKey::FromText(const QString &text)
{
    // The key line is the last non-empty line (a ".pub" file has a comment first).
    QList<QByteArray> lines = text.toUtf8().split('\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return std::nullopt;
    const auto raw = DecodeBase64(lines.last());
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
    QList<QByteArray> lines = signatureFile.split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed(); // CR of a file that went through a Windows tool
    if (lines.size() < 4 || !lines[0].startsWith("untrusted comment:") || !lines[2].startsWith("trusted comment: "))
        return Invalid(QStringLiteral("the signature file is malformed"));
    const auto signature = DecodeBase64(lines[1]);
    if (!signature || signature->size() != 2 + 8 + SignatureSize)
        return Invalid(QStringLiteral("the signature file is malformed"));
    if (!signature->startsWith(QByteArray(AlgorithmPrehashed, 2)))
        return Invalid(QStringLiteral("the signature is not of the hashed kind"));
    if (QByteArray(signature->constData() + 2, 8) != QByteArray(reinterpret_cast<const char *>(key.KeyId.data()), 8))
        return Invalid(QStringLiteral("the signature was made with another key"));

    unsigned char hash[HashSize];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(content.constData()),
                       size_t(content.size()), nullptr, 0);
    const auto *sig = reinterpret_cast<const unsigned char *>(signature->constData()) + 10;
    if (crypto_sign_verify_detached(sig, hash, sizeof hash, key.Key.data()) != 0)
        return Invalid(QStringLiteral("the signature does not match the file's content"));

    const QByteArray comment = lines[2].mid(int(sizeof "trusted comment: ") - 1);
    const auto globalSignature = DecodeBase64(lines[3]);
    if (!globalSignature || globalSignature->size() != SignatureSize)
        return Invalid(QStringLiteral("the signature file is malformed"));
    const QByteArray signedComment = QByteArray(reinterpret_cast<const char *>(sig), SignatureSize) + comment;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(globalSignature->constData()),
                                    reinterpret_cast<const unsigned char *>(signedComment.constData()),
                                    size_t(signedComment.size()), key.Key.data())
        != 0)
        return Invalid(QStringLiteral("the signature's trusted comment has been altered"));
    const QString trusted = QString::fromUtf8(comment);
    if (trusted != expectedComment)
        return {false, QStringLiteral("the signature is for \"%1\", not for \"%2\"").arg(trusted, expectedComment),
                trusted};
    return {true, {}, trusted};
}

TSignatureResult VerifyMinisignFile(const QString &path, const QString &signaturePath, const TMinisignPublicKey &key,
                                    const QString &expectedComment)
{
    QFile content(path);
    if (!content.open(QIODevice::ReadOnly))
        return Invalid(QStringLiteral("the file cannot be read"));
    QFile signature(signaturePath);
    if (!signature.open(QIODevice::ReadOnly))
        return Invalid(QStringLiteral("its signature is missing"));
    // Signature files are a few hundred bytes; a large one is not a signature.
    const QByteArray signatureText = signature.read(4096);
    return VerifyMinisign(content.readAll(), signatureText, key, expectedComment);
}

QString UpdateTrustedComment(const QString &fileName, const QString &build)
{
    return QStringLiteral("file:") + fileName + QStringLiteral(" build:") + build;
}
