#include "UpdateTestSupport.h"
#include "uMinisign.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using qgt::updtest::PublisherKey;

namespace {

// Signs `content` with Debian's minisign; returns the ".minisig" text.
QByteArray sign(const QByteArray &content, const QString &comment, const PublisherKey &key = PublisherKey::main(),
                const QStringList &extra = {})
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("VssD3.so.z"));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    QProcess minisign;
    minisign.start(QStringLiteral("minisign"),
                   QStringList{QStringLiteral("-S"), QStringLiteral("-s"), key.secretKeyFile, QStringLiteral("-m"),
                               file, QStringLiteral("-t"), comment}
                       + extra);
    EXPECT_TRUE(minisign.waitForFinished(30000));
    EXPECT_EQ(minisign.exitCode(), 0) << minisign.readAllStandardError().toStdString();
    QFile signature(file + QStringLiteral(".minisig"));
    EXPECT_TRUE(signature.open(QIODevice::ReadOnly));
    return signature.readAll();
}

TMinisignPublicKey mainKey() { return *TMinisignPublicKey::FromText(PublisherKey::main().publicKeyText); }

const QString Comment = QStringLiteral("file:VssD3.so.z build:1.4.0.8");

} // namespace

TEST(Minisign, ASignatureMadeByMinisignVerifies)
{
    const QByteArray content = "the new library";
    const TSignatureResult result = VerifyMinisign(content, sign(content, Comment), mainKey(), Comment);
    EXPECT_TRUE(result.Valid) << result.Reason.toStdString();
    EXPECT_EQ(result.TrustedComment, Comment);
}

TEST(Minisign, EachWayOfFailingIsRefusedWithItsReason)
{
    const QByteArray content = "the new library";
    const QByteArray good = sign(content, Comment);
    QByteArray alteredComment = good;
    alteredComment.replace("build:1.4.0.8", "build:1.4.0.9");

    const struct {
        const char *what;
        QByteArray content;
        QByteArray signature;
        QString expected;
        const char *reason;
    } cases[] = {
        {"changed content", "the new library!", good, Comment, "does not match the file's content"},
        {"another file's signature", content, sign(content, QStringLiteral("file:Syntax.Ini.z build:1.4.0.8")), Comment,
         "is for \"file:Syntax.Ini.z build:1.4.0.8\""},
        {"an older build's signature", content, sign(content, QStringLiteral("file:VssD3.so.z build:1.4.0.6")), Comment,
         "is for \"file:VssD3.so.z build:1.4.0.6\""},
        {"a stranger's key", content, sign(content, Comment, PublisherKey::other()), Comment, "another key"},
        {"an edited trusted comment", content, alteredComment, QStringLiteral("file:VssD3.so.z build:1.4.0.9"),
         "trusted comment has been altered"},
        {"the legacy unhashed kind", content, sign(content, Comment, PublisherKey::main(), {QStringLiteral("-l")}),
         Comment, "not of the hashed kind"},
        {"no signature at all", content, QByteArray(), Comment, "malformed"},
        {"garbage", content, "untrusted comment: x\n!!!\ntrusted comment: y\nzz\n", Comment, "malformed"},
    };
    for (const auto &c : cases) {
        const TSignatureResult result = VerifyMinisign(c.content, c.signature, mainKey(), c.expected);
        EXPECT_FALSE(result.Valid) << c.what;
        EXPECT_TRUE(result.Reason.contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << result.Reason.toStdString();
    }
}

TEST(Minisign, PublicKeysAreReadFromThePubFileOrItsKeyLine)
{
    const QString text = PublisherKey::main().publicKeyText;
    ASSERT_TRUE(TMinisignPublicKey::FromText(text).has_value());
    EXPECT_TRUE(TMinisignPublicKey::FromText(text.split(u'\n')[1]).has_value());
    EXPECT_FALSE(TMinisignPublicKey::FromText(QString()).has_value());
    EXPECT_FALSE(TMinisignPublicKey::FromText(QStringLiteral("RWQ=")).has_value());
}
