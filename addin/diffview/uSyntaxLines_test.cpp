/*
 * Checks the syntax tokeniser and painter against fixed cases, the shipped Syntax.ini, a pixel
 * test and a plain reference implementation. The fixture writes a small description into a fresh
 * temporary folder, and tokens() builds a side list from strings and renders each row as
 * "text:kind" pairs, so most expectations read as text. The random tests compare the quick
 * tokeniser with plain::tokenise on random rows, and MakePair with two separate constructions. The
 * painting test alone goes through the registry: it sets the IDE highlight values and the add-in's
 * PATH before constructing.
 */
#include "diffview/uSyntaxLines.h"

#include "core/SingletonTestSupport.h"
#include "core/uQGTGlobals.h"
#include "registry/Registry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <random>

namespace {

// A description with the Pascal comment pairs and a few words.
const char *const kTestIni = "[types]\n.pas=Std\n.PP=Std\n\n[Std]\nLineRemark=//\nBlockRemS={ (*\nBlockRemE=} *)\n\n"
                             "[StdWords]\nbegin=\nend=\nprocedure=\n";

// Each style has its own colour and font flags; tokens() passes them to the constructor that takes
// styles directly, so these tests never read the IDE settings.
const TTextStyle kComment{false, true, false, QColor(255, 0, 0)};
const TTextStyle kReserved{true, false, false, QColor(0, 128, 0)};
const TTextStyle kIdentifier{false, false, false, QColor(0, 0, 255)};

// Every test gets its own temporary folder, so a test that rewrites Syntax.ini (the random one
// does) cannot affect another.
class SyntaxLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini = dir.filePath(QStringLiteral("Syntax.ini"));
        QFile f(ini);
        // A failed ASSERT in SetUp only leaves SetUp; gtest then skips the test body. QFile closes
        // and flushes when f leaves scope, before any test reads the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTestIni);
    }

    // Tokenises `lines` ("" for a filler row when `filler` names it) and
    // describes each row as "text:kind text:kind ...".
    QStringList tokens(const QStringList &lines, const QString &fileName = QStringLiteral("u.pas"),
                       const QString &iniFile = QString())
    {
        // Cleared because one test may call tokens() several times; each call must start from an
        // empty side and replaces the previous TSyntaxLines.
        side.Clear();
        for (int i = 0; i < lines.size(); ++i) {
            // "<filler>" becomes a filler row, which has no text. Every other row takes number i +
            // 1 and is marked unchanged.
            if (lines[i] == QLatin1String("<filler>"))
                side.InsertFiller(side.Count());
            else
                side.Append(TDiffRow{i + 1, lines[i], dkUnchanged});
        }
        // An empty iniFile selects the fixture's file; a test passes another path to check a
        // missing description.
        syntax = std::make_unique<TSyntaxLines>(fileName, side, iniFile.isEmpty() ? ini : iniFile, kComment, kReserved,
                                                kIdentifier);
        QStringList rows;
        // A blank token's text is a space, so the row "a b" reads "a:0  :2 b:0", with two spaces
        // before ":2".
        for (int r = 0; r < syntax->RowCount(); ++r) {
            QStringList row;
            for (const TSyntaxToken &t : syntax->Tokens(r))
                row << syntax->TokenText(r, t) + QLatin1Char(':') + QString::number(t.Kind);
            rows << row.join(QLatin1Char(' '));
        }
        return rows;
    }

    QTemporaryDir dir;
    QString ini;
    TDiffSideList side;
    std::unique_ptr<TSyntaxLines> syntax;
};

// Kinds: 0 word, 1 comment, 2 blank, 3 symbol, 4 reserved.
TEST_F(SyntaxLinesTest, ABraceCommentEndsAtItsClosingBrace)
{
    // "{" opens block 0 and every token up to and including "}" is kind 1, blanks too. The blank
    // after "}" is back to kind 2 and "second" to 0.
    EXPECT_EQ(tokens({"{ word } second", "next"}), (QStringList{"{:1  :1 word:1  :1 }:1  :2 second:0", "next:0"}));
}

TEST_F(SyntaxLinesTest, AnOpenBlockCommentRunsOnAcrossEmptyAndFillerRows)
{
    // Filler and empty rows have no tokens and render as "", yet the open comment passes through
    // them to "still open" and closes on the last row.
    EXPECT_EQ(tokens({"x { open", "<filler>", "", "still open", "done } y"}),
              (QStringList{"x:0  :2 {:1  :1 open:1", "", "", "still:1  :1 open:1", "done:1  :1 }:1  :2 y:0"}));
}

TEST_F(SyntaxLinesTest, AnOpenerIsClosedOnlyByItsOwnCloser)
{
    // "(*" is opener 1 and "}" is closer 0, so "}" leaves the comment open; only "*)", closer 1,
    // ends it. The second case is the same with the roles swapped.
    EXPECT_EQ(tokens({"(* a } b", "c *) d"}), (QStringList{"(*:1  :1 a:1  :1 }:1  :1 b:1", "c:1  :1 *):1  :2 d:0"}));
    EXPECT_EQ(tokens({"{ a *) b", "} c"}), (QStringList{"{:1  :1 a:1  :1 *):1  :1 b:1", "}:1  :2 c:0"}));
}

TEST_F(SyntaxLinesTest, ALineCommentColoursTheRestOfItsRowOnly)
{
    // After "//" every token of the row is comment, and "{" opens nothing, so the next row starts
    // outside any comment and "begin" is reserved.
    EXPECT_EQ(tokens({"x := 1; // y { z", "begin"}),
              (QStringList{"x:0  :2 :=:3  :2 1:0 ;:3  :2 //:1  :1 y:1  :1 {:1  :1 z:1", "begin:4"}));
}

TEST_F(SyntaxLinesTest, ASymbolRunHoldingAnOpenerIsOneCommentToken)
{
    // ":={" is one symbol run cut right after "{", so the whole run counts as an opener token and
    // is comment.
    EXPECT_EQ(tokens({"a:={b}c", "d"}), (QStringList{"a:0 :={:1 b:1 }:1 c:0", "d:0"}));
    // A run is cut right after the opener; what follows starts a new run.
    EXPECT_EQ(tokens({"x(*)y*)z"}), (QStringList{"x:0 (*:1 ):1 y:1 *):1 z:0"}));
}

TEST_F(SyntaxLinesTest, ReservedWordsAreFoundInAnyCase)
{
    // Matching covers the whole token without regard to case, so "beginning" stays a plain word
    // although it starts with "begin".
    EXPECT_EQ(tokens({"BEGIN End beginning Procedure"}),
              (QStringList{"BEGIN:4  :2 End:4  :2 beginning:0  :2 Procedure:4"}));
}

TEST_F(SyntaxLinesTest, AnExtensionTheDescriptionDoesNotListGivesOnePlainTokenPerRow)
{
    // ".txt" is not in section "types", so each row is one kind-0 token spanning blanks and braces
    // alike.
    EXPECT_EQ(tokens({"begin { x", "end"}, QStringLiteral("notes.txt")), (QStringList{"begin { x:0", "end:0"}));
    EXPECT_FALSE(syntax->HasSyntax());
    // A description file that does not exist gives the same plain result as an unlisted extension.
    EXPECT_EQ(tokens({"begin"}, QStringLiteral("u.pas"), dir.filePath(QStringLiteral("missing.ini"))),
              QStringList{"begin:0"});
    // Extensions are ini keys: found without regard to case.
    EXPECT_EQ(tokens({"begin"}, QStringLiteral("U.PP")), QStringList{"begin:4"});
}

TEST(SyntaxCharacterClasses, FollowTheCodeTable)
{
    // These symbols mirror the list in the header. The negative set shows that tab and characters
    // from 127 up are word characters, not blanks or symbols.
    const QString symbols = QStringLiteral("!\"$%&'()*+,-./:;<=>?[\\]^`{|}~");
    for (QChar c : symbols)
        EXPECT_TRUE(IsSyntaxSymbol(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("aZ09#@_ \t\x7f\u00e9"))
        EXPECT_FALSE(IsSyntaxSymbol(c)) << int(c.unicode());
    EXPECT_TRUE(IsSyntaxBlank(QLatin1Char(' ')));
    EXPECT_FALSE(IsSyntaxBlank(QLatin1Char('\t')));
}

TEST(ShippedSyntaxIni, DescribesPascalAndCWithTheirWordsAndComments)
{
    struct Case {
        const char *file;
        const char *reserved;
        const char *notReserved;
        QStringList line, blockOpen, blockClose;
    } cases[] = {
        {"Main.pas", "implementation", "writeln", {"//"}, {"{", "(*"}, {"}", "*)"}},
        {"Demo.dpr", "program", "Application", {"//"}, {"{", "(*"}, {"}", "*)"}},
        {"Pkg.dpk", "resourcestring", "contains2", {"//"}, {"{", "(*"}, {"}", "*)"}},
        {"defs.inc", "threadvar", "Result", {"//"}, {"{", "(*"}, {"}", "*)"}},
        {"main.c", "volatile", "printf", {"//"}, {"/*"}, {"*/"}},
        {"unit.cpp", "reinterpret_cast", "std", {"//"}, {"/*"}, {"*/"}},
        {"unit.h", "#include", "include", {"//"}, {"/*"}, {"*/"}},
        {"unit.hpp", "__fastcall", "TForm", {"//"}, {"/*"}, {"*/"}},
    };
    // Openers and closers are compared as ordered lists because they pair by position. Each
    // reserved word is also checked in upper case.
    for (const Case &c : cases) {
        const TSyntaxDescription d =
            TSyntaxDescription::Load(QStringLiteral(QGT_SYNTAX_INI), QString::fromLatin1(c.file));
        ASSERT_TRUE(d.Known) << c.file;
        EXPECT_TRUE(d.IsReserved(QString::fromLatin1(c.reserved))) << c.file;
        EXPECT_TRUE(d.IsReserved(QString::fromLatin1(c.reserved).toUpper())) << c.file;
        EXPECT_FALSE(d.IsReserved(QString::fromLatin1(c.notReserved))) << c.file;
        EXPECT_EQ(d.LineOpeners, c.line) << c.file;
        EXPECT_EQ(d.BlockOpeners, c.blockOpen) << c.file;
        EXPECT_EQ(d.BlockClosers, c.blockClose) << c.file;
    }
    // Lower bounds only, so words added to the shipped file do not break the test.
    EXPECT_GE(TSyntaxDescription::Load(QStringLiteral(QGT_SYNTAX_INI), QStringLiteral("a.pas")).ReservedWords.size(),
              65);
    EXPECT_GE(TSyntaxDescription::Load(QStringLiteral(QGT_SYNTAX_INI), QStringLiteral("a.cpp")).ReservedWords.size(),
              70);
    EXPECT_FALSE(TSyntaxDescription::Load(QStringLiteral(QGT_SYNTAX_INI), QStringLiteral("readme.txt")).Known);
}

// Painting: each token in its style, the canvas's font and pen put back.
class SyntaxPaintTest : public FreshSingletonsTest {};

// Counts pixels whose summed absolute RGB distance from colour is under 60; for example (250,5,0)
// is 10 away from (255,0,0) and counts. The comparison gives 0 or 1, which is added to n.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            n += std::abs(p.red() - colour.red()) + std::abs(p.green() - colour.green())
                     + std::abs(p.blue() - colour.blue())
                 < 60;
        }
    return n;
}

TEST_F(SyntaxPaintTest, RowsArePaintedInTheIdeStylesAndTheCanvasIsRestored)
{
    // The IDE's colours: comments red, reserved words green, identifiers blue.
    qgt::reg::Registry r;
    // Registry values written for the three elements the two-argument constructor reads. The
    // expectations on StyleOf below tie each written value to its colour and font flag.
    ASSERT_TRUE(r.openKey(QStringLiteral("Software\\Borland\\Delphi\\3.0\\Highlight"), true));
    r.writeString(QStringLiteral("Comment"), QStringLiteral("255,16777215,I,0,0,0,0"));
    r.writeString(QStringLiteral("Reserved_word"), QStringLiteral("32768,16777215,B,0,0,0,0"));
    r.writeString(QStringLiteral("Identifier"), QStringLiteral("16711680,16777215,,0,0,0,0"));
    QTemporaryDir dir;
    // A copy of the shipped file sits in a temporary folder, and that folder goes under PATH in
    // the add-in's key. That is how the two-argument constructor finds this Syntax.ini, as the
    // HasSyntax assertion confirms.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QGT_SYNTAX_INI), dir.filePath(QStringLiteral("Syntax.ini"))));
    ASSERT_TRUE(r.openKey(QGTGlobals().RegKey, true));
    r.writeString(QStringLiteral("PATH"), dir.path());

    TDiffSideList side;
    side.Append(TDiffRow{1, QStringLiteral("begin xxxxxxxx { comment comment }"), dkUnchanged});
    const TSyntaxLines lines(QStringLiteral("u.pas"), side);
    ASSERT_TRUE(lines.HasSyntax());
    EXPECT_EQ(lines.StyleOf(tkComment).Color, QColor(255, 0, 0));
    EXPECT_TRUE(lines.StyleOf(tkComment).Italic);
    EXPECT_TRUE(lines.StyleOf(tkReserved).Bold);
    EXPECT_EQ(lines.StyleOf(tkWord).Color, QColor(0, 0, 255));

    QImage image(600, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A monospace font without antialiasing keeps glyph pixels at the style colours exactly and
    // makes advances predictable.
    QFont font(QStringLiteral("monospace"), 14);
    font.setStyleHint(QFont::TypeWriter);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    // Odd pen and brush colours make it visible whether PaintLine puts the canvas back.
    painter.setPen(QColor(1, 2, 3));
    painter.setBrush(QColor(4, 5, 6));
    const QFontMetrics metrics(font);
    lines.PaintLine(painter, QRect(0, 0, 600, 24), 0);
    EXPECT_EQ(painter.font(), font);
    EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3));
    EXPECT_EQ(painter.brush().color(), QColor(4, 5, 6));
    painter.end();

    // Areas come from the plain font's advances: "begin" alone, then up to the end of "xxxxxxxx"
    // (the blank included), and the rest for the comment.
    const int begin = metrics.horizontalAdvance(QStringLiteral("begin"));
    const int word = metrics.horizontalAdvance(QStringLiteral("begin xxxxxxxx"));
    const QRect beginArea(0, 0, begin, 24), wordArea(begin, 0, word - begin, 24), commentArea(word, 0, 600 - word, 24);
    EXPECT_GT(pixelsNear(image, beginArea, QColor(0, 128, 0)), 10);
    EXPECT_EQ(pixelsNear(image, beginArea, QColor(0, 0, 255)), 0);
    EXPECT_GT(pixelsNear(image, wordArea, QColor(0, 0, 255)), 10);
    EXPECT_GT(pixelsNear(image, commentArea, QColor(255, 0, 0)), 10);
    EXPECT_EQ(pixelsNear(image, commentArea, QColor(0, 0, 255)), 0);
}

// The rules written out the plain way, one character at a time and with
// every substring search done in full, to check the quick tokeniser against.
namespace plain {

// The reference keeps the same three character classes but builds each run one character at a
// time.
enum Class { Word, Blank, Symbol };

Class classOf(QChar c) { return IsSyntaxBlank(c) ? Blank : (IsSyntaxSymbol(c) ? Symbol : Word); }

// Returns the index of the first entry that occurs anywhere inside token, or -1. It serves both
// for cutting symbol runs and for matching whole tokens.
int find(const QStringList &list, const QString &token)
{
    for (int i = 0; i < list.size(); ++i)
        if (token.contains(list[i]))
            return i;
    return -1;
}

bool reserved(const QStringList &words, const QString &token)
{
    for (const QString &w : words)
        if (w.compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Each row as "text:kind ..." like SyntaxLinesTest::tokens.
QStringList tokenise(const QStringList &rows, const QStringList &words, const QStringList &openers,
                     const QStringList &closers, const QStringList &lineOpeners)
{
    QStringList out;
    int open = -1;
    for (const QString &text : rows) {
        std::vector<std::pair<QString, Class>> tokens;
        QString current;
        Class cls = Word;
        auto close = [&] {
            if (!current.isEmpty())
                tokens.emplace_back(current, cls);
            current.clear();
        };
        // A change of class ends the run. Within a symbol run the run is also ended as soon as it
        // contains any opener or closer; word and blank runs are never cut.
        for (QChar c : text) {
            const Class k = classOf(c);
            if (k != cls) {
                close();
                cls = k;
                current = c;
                continue;
            }
            current += c;
            if (k == Symbol && (find(openers, current) >= 0 || find(closers, current) >= 0))
                close();
        }
        close();
        bool line = false;
        QStringList row;
        for (const auto &[token, k] : tokens) {
            // Runs are all of one class, so trimming only empties blank tokens, which then match
            // no opener, closer or word.
            QString trimmed = token; // of blanks (spaces) only
            while (trimmed.startsWith(QLatin1Char(' ')))
                trimmed.remove(0, 1);
            while (trimmed.endsWith(QLatin1Char(' ')))
                trimmed.chop(1);
            int kind = k == Word ? tkWord : (k == Blank ? tkBlank : tkSymbol);
            // Inside a block only the closer with the same index as the opener ends it, and that
            // closer is still comment. open carries over to the next row, while line is reset for
            // each row.
            if (open >= 0) {
                if (k == Symbol && find(closers, trimmed) == open)
                    open = -1;
                kind = tkComment;
            } else if (line) {
                kind = tkComment;
            } else {
                if (reserved(words, trimmed))
                    kind = tkReserved;
                open = find(openers, trimmed);
                if (open >= 0)
                    kind = tkComment;
                if (find(lineOpeners, trimmed) >= 0) {
                    line = true;
                    kind = tkComment;
                }
            }
            row << token + QLatin1Char(':') + QString::number(kind);
        }
        out << row.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace plain

TEST_F(SyntaxLinesTest, TheQuickTokeniserAgreesWithThePlainRulesOnRandomRows)
{
    struct Description {
        const char *ini;
        QStringList words, openers, closers, lineOpeners;
    } descriptions[] = {
        {"[types]\n.pas=P\n[P]\nLineRemark=//\nBlockRemS={ (*\nBlockRemE=} *)\n[PWords]\nbegin=\nend=\nIf=\n",
         {"begin", "end", "If"},
         {"{", "(*"},
         {"}", "*)"},
         {"//"}},
        {"[types]\n.pas=C\n[C]\nLineRemark=// #\nBlockRemS=/* <!--\nBlockRemE=*/ -->\n[CWords]\nint=\nx:=y=\n",
         {"int", "x:=y"},
         {"/*", "<!--"},
         {"*/", "-->"},
         {"//", "#"}},
        {"[types]\n.pas=R\n[R]\nLineRemark=REM\nBlockRemS=((\nBlockRemE=))\n[RWords]\nSTRASSE=\n",
         {"STRASSE"},
         {"(("},
         {"))"},
         {"REM"}},
    };
    // Non-ASCII letters join the alphabet so that characters from 128 up are exercised too. The
    // fixed seed repeats the same rows on every run.
    const QString alphabet = QStringLiteral("ab  {}()*/<!-->#:=;RMEbegin\u00e9\u212a");
    std::mt19937 rng(7);
    for (const Description &d : descriptions) {
        // Truncate overwrites the fixture's file with each description; closing it ensures
        // tokens() reads the whole text.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(d.ini);
        f.close();
        for (int round = 0; round < 200; ++round) {
            QStringList rows;
            for (int r = 0; r < 6; ++r) {
                QString row;
                const int length = int(rng() % 24);
                for (int i = 0; i < length; ++i)
                    row += alphabet[qsizetype(rng() % alphabet.size())];
                rows << row;
            }
            // A fixed row checks every reserved word in mixed case each round. "x:=y" mixes word
            // and symbol characters, so no token of one class equals it and neither tokeniser may
            // mark it reserved.
            rows << QStringLiteral("begin END If iF beginning int x:=y STRASSE strasse");
            // On a mismatch the description and the rows, joined by '|', are printed so the case
            // can be reproduced.
            ASSERT_EQ(tokens(rows), plain::tokenise(rows, d.words, d.openers, d.closers, d.lineOpeners))
                << d.ini << "\n"
                << rows.join(QLatin1Char('|')).toStdString();
        }
    }
}

} // namespace

namespace {

// Every row's tokens, "start,length,kind" joined, for comparing two builds.
QStringList describe(const TSyntaxLines &lines)
{
    // Starts are included, so two builds must agree on offsets as well as on lengths and kinds.
    QStringList rows;
    for (int r = 0; r < lines.RowCount(); ++r) {
        QStringList row;
        for (const TSyntaxToken &t : lines.Tokens(r))
            row << QStringLiteral("%1,%2,%3").arg(t.Start).arg(t.Length).arg(int(t.Kind));
        rows << row.join(QLatin1Char(' '));
    }
    return rows;
}

// The pairs cover one section reached through two extensions, and sides with no description, where
// tokens found under one side's rules must not be reused on the other.
TEST_F(SyntaxLinesTest, BothSidesTokenisedTogetherGiveWhatEachGivesAlone)
{
    // Rows drawn from a few texts, so that many rows equal the other side's
    // row, often with a different comment open before them.
    const QStringList pieces = {QStringLiteral("begin x := 1; end"), QStringLiteral("{ open"),
                                QStringLiteral("close }"),           QStringLiteral("(* a *) b"),
                                QStringLiteral("// line { not"),     QStringLiteral("")};
    const struct {
        const char *name;
        QString leftFile, rightFile;
    } pairs[] = {{"same extension", QStringLiteral("l.pas"), QStringLiteral("r.pas")},
                 {"same section by another extension", QStringLiteral("l.pas"), QStringLiteral("r.PP")},
                 {"one side without a description", QStringLiteral("l.pas"), QStringLiteral("r.txt")},
                 {"neither side with a description", QStringLiteral("l.txt"), QStringLiteral("r.txt")}};
    std::mt19937 rng(11);
    for (const auto &pair : pairs) {
        for (int round = 0; round < 50; ++round) {
            TDiffSideList left, right;
            const int rows = int(rng() % 30);
            for (int r = 0; r < rows; ++r) {
                const QString text = pieces[qsizetype(rng() % pieces.size())];
                // Mostly the same text on both sides; sometimes another one,
                // a filler, or a row only one side has.
                switch (rng() % 6) {
                case 0:
                    left.Append(TDiffRow{r + 1, text, dkChanged});
                    right.Append(TDiffRow{r + 1, pieces[qsizetype(rng() % pieces.size())], dkChanged});
                    break;
                case 1:
                    left.Append(TDiffRow{r + 1, text, dkDeleted});
                    right.InsertFiller(right.Count());
                    break;
                case 2:
                    left.Append(TDiffRow{r + 1, text, dkUnchanged});
                    break;
                default:
                    left.Append(TDiffRow{r + 1, text, dkUnchanged});
                    right.Append(TDiffRow{r + 1, text, dkUnchanged});
                }
            }
            const auto together = TSyntaxLines::MakePair(pair.leftFile, left, pair.rightFile, right, ini, kComment,
                                                         kReserved, kIdentifier);
            const TSyntaxLines leftAlone(pair.leftFile, left, ini, kComment, kReserved, kIdentifier);
            const TSyntaxLines rightAlone(pair.rightFile, right, ini, kComment, kReserved, kIdentifier);
            ASSERT_EQ(describe(*together.first), describe(leftAlone)) << pair.name << ", round " << round;
            ASSERT_EQ(describe(*together.second), describe(rightAlone)) << pair.name << ", round " << round;
            EXPECT_EQ(together.first->HasSyntax(), leftAlone.HasSyntax());
            EXPECT_EQ(together.second->HasSyntax(), rightAlone.HasSyntax());
        }
    }
}

TEST_F(SyntaxLinesTest, ARowSharedWithTheOtherSideIsStillCommentWhereOnlyThisSideOpenedOne)
{
    // Row 0 leaves a block open only on the left. Row 1's equal text must therefore be all comment
    // on the left, while the right keeps "begin" reserved.
    TDiffSideList left, right;
    left.Append(TDiffRow{1, QStringLiteral("{ open"), dkChanged});
    right.Append(TDiffRow{1, QStringLiteral("plain"), dkChanged});
    left.Append(TDiffRow{2, QStringLiteral("begin end"), dkUnchanged});
    right.Append(TDiffRow{2, QStringLiteral("begin end"), dkUnchanged});
    const auto pair = TSyntaxLines::MakePair(QStringLiteral("l.pas"), left, QStringLiteral("r.pas"), right, ini,
                                             kComment, kReserved, kIdentifier);
    for (const TSyntaxToken &t : pair.first->Tokens(1))
        EXPECT_EQ(t.Kind, tkComment);
    EXPECT_EQ(pair.second->Tokens(1).front().Kind, tkReserved);
}

} // namespace
