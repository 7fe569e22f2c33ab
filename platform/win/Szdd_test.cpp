#include "win/Szdd.h"

#include "LargestAllocation.h"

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
                         [](const auto &testCase) {
                             std::string name = testCase.param;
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

// Found by fuzzing: a 63-byte file whose header records 1.7 GB made the
// expander reserve a gigabyte before finding the data far too short.
TEST(Szdd, AForgedRecordedLengthReservesNoMoreThanTheDataCanExpandTo)
{
    QGT_SKIP_WITHOUT_ALLOCATION_HOOKS();
    const unsigned char forged[] = {0x53, 0x5a, 0x44, 0x44, 0x88, 0xf0, 0x27, 0x33, 0x41, 0x00, 0x00, 0xbf, 0x68,
                                    0x65, 0x6c, 0x6c, 0x6f, 0x20, 0xf0, 0xf9, 0x53, 0xff, 0x5a, 0x44, 0x44, 0x20,
                                    0x77, 0x6f, 0x72, 0x6c, 0x0b, 0x64, 0x2c, 0x06, 0x2b, 0x00, 0x00, 0x00, 0xbf,
                                    0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x20, 0xf0, 0xf9, 0x53, 0xff, 0x5a, 0x44, 0x44,
                                    0x20, 0x77, 0x6f, 0x72, 0x6c, 0x0b, 0x64, 0x2c, 0x06, 0x0a, 0x0a};
    const QByteArray data(reinterpret_cast<const char *>(forged), sizeof forged);
    const auto largest = qgt::test::largestAllocationDuring([&] { EXPECT_THROW(expandSzdd(data), SzddError); });
    EXPECT_LT(*largest, size_t(64 * 1024));
}

TEST(Szdd, DataThatExpandsBeyondTheRecordedLengthIsRefused)
{
    QByteArray compressed = compressSzdd(QByteArray(100000, 'a'));
    // Record 10 bytes instead of 100000.
    compressed[10] = 10;
    compressed[11] = compressed[12] = compressed[13] = 0;
    const auto largest = qgt::test::largestAllocationDuring([&] { EXPECT_THROW(expandSzdd(compressed), SzddError); });
    EXPECT_LT(largest.value_or(0), size_t(1024));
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
