// Update signatures: the public key text, and a ".minisig" file checked
// against the downloaded content.
#include "uMinisign.h"

#include "FuzzInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Public key text, content, signature file.
    const QList<QByteArray> parts = qgt::fuzz::splitParts(data, size, 3);
    TMinisignPublicKey key;
    if (const auto parsed = TMinisignPublicKey::FromText(QString::fromUtf8(parts[0])))
        key = *parsed;
    const QString comment = UpdateTrustedComment(QStringLiteral("VssD3.so.z"), QStringLiteral("1.4.0.8"));
    const TSignatureResult result = VerifyMinisign(parts[1], parts[2], key, comment);
    if (result.Valid != result.Reason.isEmpty() || (result.Valid && result.TrustedComment != comment)) {
        std::fprintf(stderr, "inconsistent result: valid %d, reason '%s'\n", result.Valid, qPrintable(result.Reason));
        std::abort();
    }
    return 0;
}
