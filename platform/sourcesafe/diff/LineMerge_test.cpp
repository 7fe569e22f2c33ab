#include "LineMerge.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

using qgt::ssdiff::isBinaryText;
using qgt::ssdiff::LineRange;
using qgt::ssdiff::MergedText;
using qgt::ssdiff::MergeLabels;
using qgt::ssdiff::MergeRegion;
using qgt::ssdiff::mergeRegions;
using qgt::ssdiff::mergeTexts;
using qgt::ssdiff::TextLines;

namespace {

const MergeLabels Labels{"yours", "version 3", "version 5"};

MergedText merge(const std::string &base, const std::string &theirs, const std::string &yours)
{
    return mergeTexts(TextLines(base), TextLines(theirs), TextLines(yours), Labels);
}

// "a b c" -> "a\nb\nc\n"
std::string text(const std::string &words)
{
    std::string out;
    size_t i = 0;
    while (i < words.size()) {
        const size_t space = words.find(' ', i);
        const size_t end = space == std::string::npos ? words.size() : space;
        out += words.substr(i, end - i) + '\n';
        i = end + 1;
    }
    return out;
}

struct MergeCase {
    const char *name;
    std::string base, theirs, yours;
    std::string merged;
    int conflicts;
};

class LineMergeKnown : public ::testing::TestWithParam<MergeCase> {};

TEST_P(LineMergeKnown, MergesAsExpected)
{
    const MergeCase &c = GetParam();
    const MergedText m = merge(c.base, c.theirs, c.yours);
    EXPECT_EQ(m.bytes, c.merged);
    EXPECT_EQ(int(m.conflicts.size()), c.conflicts);
}

const std::string Block = "<<<<<<< yours\n";
const std::string Mid = "||||||| version 3\n";
const std::string Sep = "=======\n";
const std::string End = ">>>>>>> version 5\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, LineMergeKnown,
    ::testing::Values(
        MergeCase{"ChangesFarApartBothArrive", text("a b c d e"), text("A b c d e"), text("a b c d E"),
                  text("A b c d E"), 0},
        MergeCase{"InsertionsAndDeletionsOfBothSides", text("a b c d e f g"), text("a c d e f g x"),
                  text("y a b c d f g"), text("y a c d f g x"), 0},
        MergeCase{"TheSameChangeOnBothSidesIsTakenOnce", text("a b c d"), text("a B c d"), text("a B c d"),
                  text("a B c d"), 0},
        MergeCase{"DifferentChangesOfOneLineConflict", text("a b c"), text("a T c"), text("a Y c"),
                  "a\n" + Block + "Y\n" + Mid + "b\n" + Sep + "T\n" + End + "c\n", 1},
        MergeCase{"AnInsertionTouchingTheOtherSidesChangeConflicts", text("a b c"), text("a T c"), text("a b Y c"),
                  "a\n" + Block + "b\nY\n" + Mid + "b\n" + Sep + "T\n" + End + "c\n", 1},
        MergeCase{"TwoInsertionsAtOnePlaceConflict", text("a b"), text("a T b"), text("a Y b"),
                  "a\n" + Block + "Y\n" + Mid + Sep + "T\n" + End + "b\n", 1},
        MergeCase{"ADeletionAgainstAChangeConflicts", text("a b c"), text("a c"), text("a B c"),
                  "a\n" + Block + "B\n" + Mid + "b\n" + Sep + End + "c\n", 1},
        MergeCase{"OverlappingChangesChainIntoOneConflict", text("a b c d e"), text("a T c T2 e"), text("a b Y d e"),
                  "a\n" + Block + "b\nY\nd\n" + Mid + "b\nc\nd\n" + Sep + "T\nc\nT2\n" + End + "e\n", 1},
        MergeCase{"TwoSeparateConflicts", text("a b c d e"), text("a T c T e"), text("a Y c Y e"),
                  "a\n" + Block + "Y\n" + Mid + "b\n" + Sep + "T\n" + End + "c\n" + Block + "Y\n" + Mid + "d\n" + Sep
                      + "T\n" + End + "e\n",
                  2},
        MergeCase{"UnchangedYoursGivesTheirsByteForByte", "a\r\nb\n", "a\r\nB", "a\nb\r\n", "a\r\nB", 0},
        MergeCase{"UnchangedTheirsGivesYoursByteForByte", "a\nb\n", "a\r\nb\r\n", "a\nB", "a\nB", 0},
        MergeCase{"LinesKeepTheTerminatorsOfTheirSide", "a\nb\nc\nd\n", "a\nb\nc\nD\r\n", "A\r\nb\r\nc\r\nd\r\n",
                  "A\r\nb\r\nc\r\nD\r\n", 0},
        MergeCase{"MarkersEndAsYoursLinesDo", "a\r\nb\r\n", "a\r\nT\r\n", "a\r\nY\r\n",
                  "a\r\n<<<<<<< yours\r\nY\r\n||||||| version 3\r\nb\r\n=======\r\nT\r\n>>>>>>> version 5\r\n", 1},
        MergeCase{"ALastLineWithoutTerminatorGetsOneWhenLinesFollow", text("a b c"), "a\nb\nc\nT\n", "Y\nb\nc",
                  text("Y b c T"), 0},
        MergeCase{"AConflictedSideWithoutFinalTerminatorStillEndsItsLine", "a\nb", "a\nT", "a\nY",
                  "a\n" + Block + "Y\n" + Mid + "b\n" + Sep + "T\n" + End, 1},
        MergeCase{"EmptyBaseWithDifferentContentsConflicts", "", text("T"), text("Y"),
                  Block + "Y\n" + Mid + Sep + "T\n" + End, 1},
        MergeCase{"BothEmptiedTheFile", text("a b"), "", "", "", 0}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(LineMerge, ConflictsTellTheirLinesInAllFourTexts)
{
    const MergedText m = merge(text("a b c d e f"), text("a b T d e f"), text("a Y Y2 c d e F"));
    // Yours changed b (touching theirs' change of c) and f.
    ASSERT_EQ(m.conflicts.size(), 1u);
    const auto &c = m.conflicts[0];
    EXPECT_EQ(c.base, (LineRange{1, 2}));
    EXPECT_EQ(c.theirs, (LineRange{1, 2}));
    EXPECT_EQ(c.yours, (LineRange{1, 3}));
    EXPECT_EQ(c.merged, (LineRange{1, 11})) << "four markers, three of yours, two of the base, two of theirs";
    const TextLines merged(m.bytes);
    EXPECT_EQ(merged[size_t(c.merged.start)], "<<<<<<< yours");
    EXPECT_EQ(merged[size_t(c.merged.end() - 1)], ">>>>>>> version 5");
    EXPECT_EQ(merged[size_t(c.merged.end())], "d");
    EXPECT_EQ(merged[merged.size() - 1], "F");
}

TEST(LineMerge, RegionsCoverTheThreeTextsInOrder)
{
    const TextLines base(text("a b c d e f g")), theirs(text("a B c d f g h")), yours(text("x a b c D e f g"));
    const auto regions = mergeRegions(base.lines(), theirs.lines(), yours.lines());
    using Kind = MergeRegion::Kind;
    const std::vector<MergeRegion> expected = {
        {Kind::Yours, {0, 0}, {0, 0}, {0, 1}},    {Kind::Unchanged, {0, 1}, {0, 1}, {1, 1}},
        {Kind::Theirs, {1, 1}, {1, 1}, {2, 1}},   {Kind::Unchanged, {2, 1}, {2, 1}, {3, 1}},
        {Kind::Conflict, {3, 2}, {3, 1}, {4, 2}}, {Kind::Unchanged, {5, 2}, {4, 2}, {6, 2}},
        {Kind::Theirs, {7, 0}, {6, 1}, {8, 0}},
    };
    EXPECT_EQ(regions, expected);
}

TEST(LineMerge, ANulByteMakesAFileBinary)
{
    EXPECT_FALSE(isBinaryText("plain text\r\n\xe4\xf6\xfc\n"));
    EXPECT_TRUE(isBinaryText(std::string_view("MZ\0\1", 4)));
    EXPECT_FALSE(isBinaryText(""));
}

// ---- Against git merge-file ----------------------------------------------
//
// Random base texts, and two sides made from each by random edits: lines
// inserted, deleted, replaced and moved. git merge-file --diff3 merges the
// same triple with the same marker names.

struct Triple {
    std::string base, theirs, yours;
};

struct GitMerge {
    std::string output;
    int conflicts = 0; // git's exit code: the number of conflicts
};

bool gitInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty(); }

std::string readBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

void writeBytes(const QString &path, const std::string &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes.data(), qint64(bytes.size()));
}

// git merge-file --diff3 on every triple, with our marker names. One shell
// runs them all: starting git thousands of times from this process would
// cost several times as much.
std::vector<GitMerge> gitMergeAll(const std::vector<Triple> &triples)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    for (size_t i = 0; i < triples.size(); ++i) {
        const QString folder = dir.filePath(QString::number(i));
        QDir().mkpath(folder);
        writeBytes(folder + "/base", triples[i].base);
        writeBytes(folder + "/theirs", triples[i].theirs);
        writeBytes(folder + "/yours", triples[i].yours);
    }
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    shell.start("sh", {"-c", "for d in *; do git merge-file -p --diff3 -L yours -L 'version 3' -L 'version 5' "
                             "\"$d/yours\" \"$d/base\" \"$d/theirs\" > \"$d/merged\"; echo $? > \"$d/code\"; done"});
    EXPECT_TRUE(shell.waitForFinished(-1));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    std::vector<GitMerge> out;
    for (size_t i = 0; i < triples.size(); ++i) {
        const QString folder = dir.filePath(QString::number(i));
        out.push_back({readBytes(folder + "/merged"), std::stoi(readBytes(folder + "/code"))});
        EXPECT_LE(out.back().conflicts, 127) << "git merge-file failed on triple " << i;
    }
    return out;
}

// Makes the triples. `alphabet` lines for the base ("a".."d" when small;
// numbered and all distinct when 0); lines a side inserts are new and
// distinct ("y17", "t4"), so the invariants can follow them.
class TripleMaker {
public:
    TripleMaker(unsigned seed, int alphabet) : m_rng(seed), m_alphabet(alphabet) {}

    std::vector<std::string> base()
    {
        std::vector<std::string> lines(pick(0, 40));
        for (std::string &line : lines)
            line = m_alphabet ? std::string(1, char('a' + pick(0, m_alphabet - 1))) : "b" + std::to_string(++m_made);
        return lines;
    }

    // A few random edits of `lines`; new lines are named with `prefix`.
    std::vector<std::string> edited(std::vector<std::string> lines, char prefix)
    {
        for (int edits = pick(0, 5); edits > 0; --edits) {
            const int at = pick(0, int(lines.size()));
            const int span = std::min(pick(1, 3), int(lines.size()) - at);
            switch (pick(0, 3)) {
            case 0: // insert
                for (int k = pick(1, 3); k > 0; --k)
                    lines.insert(lines.begin() + at, fresh(prefix));
                break;
            case 1: // delete
                lines.erase(lines.begin() + at, lines.begin() + at + span);
                break;
            case 2: // replace
                for (int k = 0; k < span; ++k)
                    lines[size_t(at + k)] = fresh(prefix);
                break;
            default: { // move a block elsewhere
                std::vector<std::string> block(lines.begin() + at, lines.begin() + at + span);
                lines.erase(lines.begin() + at, lines.begin() + at + span);
                const int to = pick(0, int(lines.size()));
                lines.insert(lines.begin() + to, block.begin(), block.end());
                break;
            }
            }
        }
        return lines;
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

private:
    std::string fresh(char prefix) { return prefix + std::to_string(++m_made); }

    std::mt19937 m_rng;
    int m_alphabet;
    int m_made = 0;
};

std::string joined(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &line : lines)
        out += line + '\n';
    return out;
}

// The merged text with every conflict block replaced by one of its parts
// (0 yours, 2 theirs).
std::vector<std::string> resolvedTo(const std::string &merged, int part)
{
    std::vector<std::string> out;
    const TextLines lines(merged);
    int inBlock = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line(lines[i]);
        if (line.rfind("<<<<<<< ", 0) == 0) {
            inBlock = 0;
        } else if (inBlock >= 0 && line.rfind("||||||| ", 0) == 0) {
            inBlock = 1;
        } else if (inBlock >= 0 && line == "=======") {
            inBlock = 2;
        } else if (inBlock >= 0 && line.rfind(">>>>>>> ", 0) == 0) {
            inBlock = -1;
        } else if (inBlock < 0 || inBlock == part) {
            out.push_back(line);
        }
    }
    return out;
}

// The lines of `side` starting with `prefix` (the side's own new lines), in
// order.
std::vector<std::string> ownLines(const std::vector<std::string> &side, char prefix)
{
    std::vector<std::string> out;
    std::copy_if(side.begin(), side.end(), std::back_inserter(out),
                 [prefix](const std::string &l) { return l[0] == prefix; });
    return out;
}

// On triples whose lines are all distinct there is one sensible merge, and
// ours must be git's: the same text where git merges cleanly, a conflict
// where git finds one. Both differences are then unique up to lines moved
// on one side (keep the moved lines and drop those they jumped over, or the
// reverse); where the two line differences could choose differently there,
// the merges would draw their regions differently. On these triples they
// agree every time, conflict blocks included.
TEST(LineMergeAgainstGit, DistinctLinesMergeAsGitMergesThem)
{
    if (!gitInstalled())
        GTEST_SKIP() << "git is not installed";
    TripleMaker make(20240611, 0);
    std::vector<Triple> triples(2000);
    for (Triple &triple : triples) {
        const auto base = make.base();
        triple = {joined(base), joined(make.edited(base, 't')), joined(make.edited(base, 'y'))};
    }
    const std::vector<GitMerge> git = gitMergeAll(triples);
    ASSERT_EQ(git.size(), triples.size());
    int agree = 0, sameText = 0, gitConflicts = 0;
    for (size_t i = 0; i < triples.size(); ++i) {
        const MergedText ours = merge(triples[i].base, triples[i].theirs, triples[i].yours);
        const GitMerge &reference = git[i];
        gitConflicts += reference.conflicts > 0;
        agree += reference.conflicts == 0 ? ours.conflicts.empty() && ours.bytes == reference.output
                                          : !ours.conflicts.empty();
        sameText += ours.bytes == reference.output;
    }
    const int total = int(triples.size());
    const double rate = 100.0 * agree / total;
    std::printf("distinct lines: %d triples (git found conflicts in %d), agreement with git %.2f%%, "
                "identical text (conflict blocks included) %.2f%%\n",
                total, gitConflicts, rate, 100.0 * sameText / total);
    EXPECT_GE(rate, 99.0);
    EXPECT_GT(gitConflicts, total / 10) << "the triples hardly ever conflict: the test shows little";
    EXPECT_LT(gitConflicts, total * 9 / 10) << "the triples nearly always conflict: the test shows little";
}

// With few distinct lines (many repeated ones) a difference has many
// shortest forms: which of five equal lines a side deleted, or after which
// of them it inserted, is a guess. git's difference slides such a change to
// the last place it could take; ours keeps the place its search found
// first. Both merges are correct and still often differ: mostly in where a
// conflict block begins and ends (about a sixth of the triples here); where
// one difference puts a side's change right beside the other side's and the
// other does not, one merge conflicts and the other is clean (a few in a
// hundred, both ways); rarely both are clean and place the other side's
// change on either side of a run of equal lines. So instead of equality
// these must hold for every triple:
// - no line a side inserted is lost: each comes out once, in its side's
//   order, outside conflict blocks or in its side's part of one;
// - the same edits on both sides merge to them, without a conflict;
// - a side equal to the base gives the other side;
// - the merge is symmetric: swapping the sides changes neither whether it
//   conflicts nor, when it does not, the text.
// The share of triples where git's text is the same is printed.
TEST(LineMergeAgainstGit, SmallAlphabetsKeepTheMergeInvariants)
{
    if (!gitInstalled())
        GTEST_SKIP() << "git is not installed";
    std::vector<Triple> triples(1500);
    std::vector<std::vector<std::string>> theirsLines, yoursLines;
    for (size_t round = 0; round < triples.size(); ++round) {
        TripleMaker make(unsigned(round) * 7919u + 17u, 2 + int(round % 4));
        const auto base = make.base();
        theirsLines.push_back(make.edited(base, 't'));
        yoursLines.push_back(make.edited(base, 'y'));
        triples[round] = {joined(base), joined(theirsLines.back()), joined(yoursLines.back())};
    }
    for (size_t round = 0; round < triples.size(); ++round) {
        const auto &[b, t, y] = triples[round];
        const MergedText m = merge(b, t, y);
        SCOPED_TRACE("round " + std::to_string(round) + "\nbase:\n" + b + "theirs:\n" + t + "yours:\n" + y + "merged:\n"
                     + m.bytes);
        ASSERT_EQ(ownLines(resolvedTo(m.bytes, 0), 'y'), ownLines(yoursLines[round], 'y'))
            << "a line of yours was lost, doubled or moved";
        ASSERT_EQ(ownLines(resolvedTo(m.bytes, 2), 't'), ownLines(theirsLines[round], 't'))
            << "a line of theirs was lost, doubled or moved";
        const MergedText same = merge(b, y, y);
        ASSERT_EQ(same.bytes, y);
        ASSERT_TRUE(same.conflicts.empty());
        ASSERT_EQ(merge(b, t, b).bytes, t);
        ASSERT_EQ(merge(b, b, y).bytes, y);
        const MergedText swapped = merge(b, y, t);
        ASSERT_EQ(swapped.conflicts.size(), m.conflicts.size());
        ASSERT_TRUE(!m.conflicts.empty() || swapped.bytes == m.bytes) << "a clean merge depends on the order";
    }

    const std::vector<GitMerge> git = gitMergeAll(triples);
    ASSERT_EQ(git.size(), triples.size());
    int sameText = 0, sameOutcome = 0;
    for (size_t i = 0; i < triples.size(); ++i) {
        const MergedText m = merge(triples[i].base, triples[i].theirs, triples[i].yours);
        sameText += m.bytes == git[i].output;
        sameOutcome += m.conflicts.empty() == (git[i].conflicts == 0);
    }
    const int total = int(triples.size());
    std::printf("small alphabets: %d triples, identical text to git %.2f%%, same outcome (clean or "
                "conflicting) %.2f%%\n",
                total, 100.0 * sameText / total, 100.0 * sameOutcome / total);
}

} // namespace
