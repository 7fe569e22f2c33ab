// The listing SS writes, applied by the viewer, must line up any two files.
// Runs the real line difference and listing writer in process over many
// random pairs and checks the alignment the viewer ends up with.
#include "diffview/DiffAlignmentCheck.h"
#include "diffview/uDiffListing.h"

#include "DiffListing.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const std::string &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

class DiffAlignment : public ::testing::TestWithParam<bool> {};

TEST_P(DiffAlignment, ListingAppliedByTheViewerAlignsRandomFilePairs)
{
    const bool ignoreWhiteSpace = GetParam();
    QTemporaryDir dir;
    const QString leftPath = dir.filePath(QStringLiteral("left.pas"));
    const QString rightPath = dir.filePath(QStringLiteral("right.pas"));
    const QString listingPath = dir.filePath(QStringLiteral("Diff.txt"));
    int differing = 0;
    for (int round = 0; round < 2000; ++round) {
        const diffcheck::TextPair pair = diffcheck::randomPair(1000u + unsigned(round), round);
        writeFile(leftPath, pair.left);
        writeFile(rightPath, pair.right);

        qgt::ssdiff::TextLines l = qgt::ssdiff::TextLines::fromFile(leftPath.toStdString());
        qgt::ssdiff::TextLines r = qgt::ssdiff::TextLines::fromFile(rightPath.toStdString());
        const auto hunks = qgt::ssdiff::diffLines(l.lines(), r.lines(), {ignoreWhiteSpace});
        qgt::ssdiff::writeTextFile(
            listingPath.toStdString(),
            qgt::ssdiff::formatListing({leftPath.toStdString(), rightPath.toStdString(), &l, &r, &hunks},
                                       qgt::ssdiff::ListingFormat::SourceSafe));

        TDiffSideList left, right;
        int count = 0;
        int errors = 0;
        LoadNumberedRows(leftPath, left);
        LoadNumberedRows(rightPath, right);
        ApplyDifferenceListing(listingPath, left, right, TDiffMarkers::Default(), count,
                               [&errors](std::exception_ptr) { ++errors; });
        ASSERT_EQ(errors, 0);
        ASSERT_EQ(diffcheck::alignmentFault(left, right, pair.left, pair.right, ignoreWhiteSpace), "")
            << "round " << round << "\n--- left\n"
            << pair.left << "\n--- right\n"
            << pair.right;
        int marked = 0;
        for (int i = 0; i < left.Count(); ++i)
            marked += left.At(i).Kind != dkUnchanged;
        EXPECT_EQ(count, marked) << "one entry per row that differs, round " << round;
        differing += count > 0;
    }
    EXPECT_GT(differing, 1000) << "the generator must mostly produce differing pairs";
}

INSTANTIATE_TEST_SUITE_P(WhiteSpace, DiffAlignment, ::testing::Values(false, true),
                         [](const auto &testCase) { return testCase.param ? "Ignored" : "Counted"; });

} // namespace
