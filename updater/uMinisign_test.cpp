/*
 * Checks the minisign verifier against signatures made by the minisign command-line tool with the
 * test publisher keys. It covers a good signature, each refused kind with the words of its reason,
 * public key parsing, a multi-megabyte file verified from disk in agreement with minisign -V, and
 * the trusted comment that names an update file's name, build and IDE. The sign helper writes the
 * content to a temporary file, signs it and returns the .minisig text, so every signature is made
 * fresh on each run.
 */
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
    // The directory and its files are removed when the helper returns, so the signature is read
    // into memory before that.
    QTemporaryDir dir;
    // The name matches the file named in Comment; minisign signs the bytes, not the name.
    const QString file = dir.filePath(QStringLiteral("VssD3.so.z"));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    QProcess minisign;
    // -S signs, -s names the secret key file, -m the file and -t the trusted comment; `extra` is
    // appended, such as -l for the legacy kind in the failure cases.
    minisign.start(QStringLiteral("minisign"),
                   QStringList{QStringLiteral("-S"), QStringLiteral("-s"), key.secretKeyFile, QStringLiteral("-m"),
                               file, QStringLiteral("-t"), comment}
                       + extra);
    // Thirty seconds, so a hung tool fails the test instead of blocking it.
    EXPECT_TRUE(minisign.waitForFinished(30000));
    // On failure, minisign's error output goes into the test message.
    EXPECT_EQ(minisign.exitCode(), 0) << minisign.readAllStandardError().toStdString();
    // minisign writes its signature beside the file, named after it with ".minisig" added.
    QFile signature(file + QStringLiteral(".minisig"));
    EXPECT_TRUE(signature.open(QIODevice::ReadOnly));
    return signature.readAll();
}

// Dereferences without a check; PublicKeysAreReadFromThePubFileOrItsKeyLine tests the parse
// itself.
TMinisignPublicKey mainKey() { return *TMinisignPublicKey::FromText(PublisherKey::main().publicKeyText); }

const QString Comment = QStringLiteral("file:VssD3.so.z build:1.4.0.8");

} // namespace

TEST(Minisign, ASignatureMadeByMinisignVerifies)
{
    const QByteArray content = "the new library";
    // The expected comment equals the signed one, so the result also hands it back as
    // TrustedComment.
    const TSignatureResult result = VerifyMinisign(content, sign(content, Comment), mainKey(), Comment);
    EXPECT_TRUE(result.Valid) << result.Reason.toStdString();
    EXPECT_EQ(result.TrustedComment, Comment);
}

TEST(Minisign, EachWayOfFailingIsRefusedWithItsReason)
{
    const QByteArray content = "the new library";
    const QByteArray good = sign(content, Comment);
    // Editing the comment after signing leaves the signature over the content intact but breaks
    // the global signature, which covers the signature and the comment together; the expected
    // value is set to the edited text so that only this check can refuse.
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
    // Each case is checked on its own; the reason must contain the case's words, and the case name
    // is printed when it does not.
    for (const auto &c : cases) {
        const TSignatureResult result = VerifyMinisign(c.content, c.signature, mainKey(), c.expected);
        EXPECT_FALSE(result.Valid) << c.what;
        EXPECT_TRUE(result.Reason.contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << result.Reason.toStdString();
    }
}

// FromText accepts the whole .pub text or its second line alone, the base64 key line; empty text
// and a line that is not a whole key give no value.
TEST(Minisign, PublicKeysAreReadFromThePubFileOrItsKeyLine)
{
    const QString text = PublisherKey::main().publicKeyText;
    ASSERT_TRUE(TMinisignPublicKey::FromText(text).has_value());
    EXPECT_TRUE(TMinisignPublicKey::FromText(text.split(u'\n')[1]).has_value());
    EXPECT_FALSE(TMinisignPublicKey::FromText(QString()).has_value());
    EXPECT_FALSE(TMinisignPublicKey::FromText(QStringLiteral("RWQ=")).has_value());
}

TEST(Minisign, AFileOfManyBlocksIsVerifiedAsItIsReadAndMinisignAgrees)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Big.bin.z"));
    // Three MiB and 17 bytes, so the file spans many blocks and the last one is partial; the
    // pattern is computed, so every run uses the same bytes.
    QByteArray content(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 131) ^ (i >> 9));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Built by UpdateTrustedComment, in the form an update file's signature carries.
    const QString comment =
        UpdateTrustedComment(QStringLiteral("Big.bin.z"), QStringLiteral("1.4.0.8"), QStringLiteral("Delphi\\3.0"));
    QProcess minisign;
    minisign.start(QStringLiteral("minisign"),
                   {QStringLiteral("-S"), QStringLiteral("-s"), PublisherKey::main().secretKeyFile,
                    QStringLiteral("-m"), path, QStringLiteral("-t"), comment});
    ASSERT_TRUE(minisign.waitForFinished(30000));
    ASSERT_EQ(minisign.exitCode(), 0);
    const QString signature = path + QStringLiteral(".minisig");
    const QString publicKey = dir.filePath(QStringLiteral("publisher.pub"));
    {
        QFile pub(publicKey);
        ASSERT_TRUE(pub.open(QIODevice::WriteOnly));
        pub.write(PublisherKey::main().publicKeyText.toUtf8());
    }
    // The independent verifier's word on the file as it is now.
    const auto minisignAccepts = [&] {
        QProcess verify;
        // -q keeps minisign quiet; only the exit code counts.
        verify.start(QStringLiteral("minisign"), {QStringLiteral("-V"), QStringLiteral("-p"), publicKey,
                                                  QStringLiteral("-m"), path, QStringLiteral("-q")});
        EXPECT_TRUE(verify.waitForFinished(30000));
        return verify.exitCode() == 0;
    };
    TSignatureResult result = VerifyMinisignFile(path, signature, mainKey(), comment);
    EXPECT_TRUE(result.Valid) << result.Reason.toStdString();
    EXPECT_TRUE(minisignAccepts());

    // The last block changed: only a hash of the whole file notices.
    content[content.size() - 2] = char(content[content.size() - 2] ^ 1);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Flipping the lowest bit of the next-to-last byte changes only the final partial block; the
    // same signature must now fail both here and in minisign.
    result = VerifyMinisignFile(path, signature, mainKey(), comment);
    EXPECT_FALSE(result.Valid);
    EXPECT_TRUE(result.Reason.contains(QStringLiteral("does not match")));
    EXPECT_FALSE(minisignAccepts());
}

TEST(Minisign, TheCommentOfAnUpdateFileNamesFileBuildAndIde)
{
    // The fields come in the order file, build, ide, each after its prefix and separated by single
    // spaces.
    EXPECT_EQ(UpdateTrustedComment(QStringLiteral("VssB3.so.z"), QStringLiteral("1.4.0.8"),
                                   QStringLiteral("C++Builder\\3.0")),
              QStringLiteral("file:VssB3.so.z build:1.4.0.8 ide:C++Builder\\3.0"));
    // Spaces inside the file name are kept.
    const auto parsed = TUpdateComment::Parse(QStringLiteral("file:Read me.txt build:1.4.0.8 ide:Delphi\\3.0"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->File, QStringLiteral("Read me.txt"));
    EXPECT_EQ(parsed->Build, QStringLiteral("1.4.0.8"));
    EXPECT_EQ(parsed->IdeKey, QStringLiteral("Delphi\\3.0"));
    // Refused: no ide field, no "file:" prefix, an empty file name, an empty IDE key, and a build
    // with a space in it.
    for (const char *other : {"file:Update.ini build:1.4.0.8", "Update.ini build:1 ide:Delphi\\3.0",
                              "file: build:1 ide:Delphi\\3.0", "file:x build:1 ide:", "file:x build:1 2 ide:D"})
        EXPECT_FALSE(TUpdateComment::Parse(QString::fromUtf8(other)).has_value()) << other;
}
