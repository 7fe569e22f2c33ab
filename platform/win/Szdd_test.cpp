#include "win/Szdd.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qgt::win;

namespace {

QByteArray sample(const std::string &kind)
{
    if (kind == "empty")
        return {};
    if (kind == "one byte")
        return "x";
    if (kind == "blanks")
        return QByteArray(5000, ' ');
    if (kind == "text") {
        QByteArray text;
        for (int i = 0; i < 3000; ++i)
            text += "procedure TForm" + QByteArray::number(i % 37) + ".Button1Click(Sender: TObject);\r\n";
        return text;
    }
    // Random bytes: nothing to match, every item a literal.
    QByteArray noise(70000, '\0');
    QRandomGenerator generator(17);
    for (char &c : noise)
        c = char(generator.bounded(256));
    return noise;
}

// Runs msexpand on stdin, returns stdout.
QByteArray msexpand(const QByteArray &compressed)
{
    QProcess process;
    process.start(QStringLiteral("msexpand"), {});
    EXPECT_TRUE(process.waitForStarted(10000)) << "msexpand (Debian package mscompress) is needed";
    process.write(compressed);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return process.readAllStandardOutput();
}

} // namespace

class SzddRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(SzddRoundTrip, OurCompressionExpandsToTheOriginalWithUsAndWithMsexpand)
{
    const QByteArray original = sample(GetParam());
    const QByteArray compressed = compressSzdd(original);
    ASSERT_TRUE(isSzdd(compressed));
    EXPECT_EQ(expandSzdd(compressed), original);
    EXPECT_EQ(msexpand(compressed), original);
}

// mscompress 2.x writes a stray literal for inputs shorter than two bytes,
// so only real-sized samples go that direction.
class MscompressOutput : public ::testing::TestWithParam<std::string> {};

TEST_P(MscompressOutput, ExpandsToTheOriginal)
{
    const QByteArray original = sample(GetParam());
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("unit.pas"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(original);
    file.close();
    ASSERT_EQ(QProcess::execute(QStringLiteral("mscompress"), {plain}), 0);
    QFile compressed(plain + QLatin1Char('_'));
    ASSERT_TRUE(compressed.open(QIODevice::ReadOnly));
    EXPECT_EQ(expandSzdd(compressed.readAll()), original);
}

INSTANTIATE_TEST_SUITE_P(Samples, SzddRoundTrip, ::testing::Values("empty", "one byte", "blanks", "text", "noise"),
                         [](const auto &info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(Samples, MscompressOutput, ::testing::Values("blanks", "text", "noise"));

TEST(Szdd, RepetitiveTextShrinks)
{
    const QByteArray text = sample("text");
    EXPECT_LT(compressSzdd(text).size(), text.size() / 4);
}

TEST(Szdd, TruncatedOrMislabelledDataIsRefused)
{
    const QByteArray compressed = compressSzdd(sample("text"));
    EXPECT_THROW(expandSzdd(compressed.left(compressed.size() / 2)), SzddError);
    EXPECT_THROW(expandSzdd("plain text, no header"), SzddError);
}

TEST(Szdd, ExpandingAFileWithoutTheSignatureCopiesIt)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("readme.txt"));
    const QString target = dir.filePath(QStringLiteral("out.txt"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not compressed");
    file.close();
    expandFile(source, target);
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("not compressed"));
}
