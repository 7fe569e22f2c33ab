// TSyntaxLines: the syntax colouring of one side of the difference viewer.
// Every row is split into tokens once, when the viewer is built; each token is
// an ordinary word, a reserved word, a blank run, a symbol run or part of a
// comment, and PaintLine draws a row token by token in the IDE editor's
// styles ("Comment", "Reserved_word", "Identifier").
//
// Which words are reserved and which character sequences open and close
// comments comes from "Syntax.ini" in the add-in's install folder, chosen by
// the file's extension (section "types": ".pas=Pascal"; section "PascalWords":
// one key per reserved word; section "Pascal": "LineRemark", "BlockRemS",
// "BlockRemE", tokens separated by blanks, openers and closers pairing by
// position). A missing file, extension or section leaves the rows plain: one
// identifier-style token per row. Nothing here throws.
#pragma once

#include "uDiffRows.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QRect;

enum TTokenKind : int {
    tkWord = 0,     // a run of word characters
    tkComment = 1,  // a token inside a comment
    tkBlank = 2,    // a run of blanks
    tkSymbol = 3,   // a run of symbol characters
    tkReserved = 4, // a reserved word
};

// One token: a piece of its row's text and its kind.
struct TSyntaxToken {
    int Start = 0;
    int Length = 0;
    TTokenKind Kind = tkWord;
};

// What Syntax.ini says about one kind of file.
struct TSyntaxDescription {
    bool Known = false;        // the extension is listed in section "types"
    QStringList ReservedWords; // sorted without regard to case
    QStringList BlockOpeners;  // pairs with BlockClosers by position
    QStringList BlockClosers;
    QStringList LineOpeners;

    // Reads the description of `fileName`'s extension from `iniFile`.
    static TSyntaxDescription Load(const QString &iniFile, const QString &fileName);
    bool IsReserved(QStringView word) const;
    // Whether both describe the same words and comment tokens, so that a
    // text is tokenised alike under either.
    bool SameRules(const TSyntaxDescription &other) const;

    // Looking up every token of a long file must be quick. Load fills these
    // from the lists above:
    // - the first characters of every comment token (a text holding none of
    //   them holds no comment token, which spares most searches);
    bool IsTokenStart(QChar c) const { return c.unicode() < 128 ? AsciiStarts[c.unicode()] : OtherStarts.contains(c); }
    bool MayHoldCommentToken(QStringView text) const;
    bool AsciiStarts[128] = {};
    QString OtherStarts;
    bool WordCharStarts = false; // some comment token starts with a word character
    // - the reserved words hashed by their case-folded characters (indexes
    //   into ReservedWords; the bucket count is a power of two).
    std::vector<std::vector<int>> WordBuckets;
    // - the case-folded first characters of the reserved words (ASCII).
    bool AsciiWordStarts[128] = {};
    bool NonAsciiWordStart = false;
    qsizetype ShortestWord = 0, LongestWord = 0;
    // - the reserved words whose case-folded form is ASCII, folded, in an
    //   open-addressed table of offsets into FoldedPool (0: empty slot). A
    //   token of ASCII characters is looked up here without any allocation.
    std::string FoldedPool;
    std::vector<quint32> AsciiSlots;
    // - whether some reserved word holds a blank or symbol character (only
    //   then can a blank or symbol token be a reserved word).
    bool ReservedOutsideWords = false;
    // - whether a row's symbol run may need cutting at all.
    bool HasBlockTokens = false;
};

// A font style and a foreground colour.
struct TTextStyle {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QColor Color = Qt::black;
};

// The character classes of the tokeniser: a blank is the space character,
// a symbol one of ! " $ % & ' ( ) * + , - . / : ; < = > ? [ \ ] ^ ` { | } ~,
// every other character (letters, digits, # @ _ and codes from 127) a word
// character.
bool IsSyntaxBlank(QChar c);
bool IsSyntaxSymbol(QChar c);

// Splits one row's text into tokens of kind tkWord, tkBlank or tkSymbol. A
// symbol run is cut right after it comes to contain a block comment opener
// or closer, so that "{" in ":={" ends the run there.
std::vector<TSyntaxToken> SplitSyntaxTokens(QStringView text, const TSyntaxDescription &syntax);

// Classifies a row's tokens in order. `openBlock` is the index of the block
// comment opener still open from earlier rows (-1: none) and carries the
// state on to the next row.
void ClassifySyntaxTokens(QStringView text, std::vector<TSyntaxToken> &tokens, const TSyntaxDescription &syntax,
                          int &openBlock);

class TSyntaxLines {
public:
    // Reads Syntax.ini from the add-in's install folder and the three styles
    // from the IDE's settings, then tokenises every row of `side` (already
    // aligned). `fileName` serves only for its extension. `side` must outlive
    // this object and not change.
    TSyntaxLines(const QString &fileName, const TDiffSideList &side);
    // The same with the description file and styles given; touches neither
    // the registry nor any widget, so it may run on a worker thread.
    TSyntaxLines(const QString &fileName, const TDiffSideList &side, const QString &syntaxIni,
                 const TTextStyle &comment, const TTextStyle &reserved, const TTextStyle &identifier);

    // Tokenises the two aligned sides of the viewer together, giving what two
    // separate constructions would: a row whose text equals the other side's
    // row at the same index, with the same block comment open before it, is
    // not split again but takes the tokens already found for that row. Both
    // `left` and `right` must outlive the objects and not change.
    static std::pair<std::unique_ptr<TSyntaxLines>, std::unique_ptr<TSyntaxLines>>
    MakePair(const QString &leftFile, const TDiffSideList &left, const QString &rightFile, const TDiffSideList &right,
             const QString &syntaxIni, const TTextStyle &comment, const TTextStyle &reserved,
             const TTextStyle &identifier);

    bool HasSyntax() const { return m_syntax.Known; }
    const TSyntaxDescription &Syntax() const { return m_syntax; }
    int RowCount() const { return int(m_rowStart.size()) - 1; }
    // The tokens of row `row` (0 <= row < RowCount()).
    std::vector<TSyntaxToken> Tokens(int row) const;
    QString TokenText(int row, const TSyntaxToken &token) const;
    // The style a token of `kind` is painted in.
    const TTextStyle &StyleOf(TTokenKind kind) const;

    // Paints row `row`'s tokens from `rect`'s left edge at its top, each in
    // its style, clipped to `rect`; the canvas's font and brush colour are put
    // back afterwards.
    void PaintLine(QPainter &canvas, const QRect &rect, int row) const;

    // The path of Syntax.ini in the install folder.
    static QString DefaultSyntaxIni();
    // The styles of the IDE editor's "Comment", "Reserved_word" and
    // "Identifier" elements.
    static void ReadIdeStyles(TTextStyle &comment, TTextStyle &reserved, TTextStyle &identifier);

private:
    struct Unbuilt {};
    TSyntaxLines(Unbuilt, const QString &fileName, const TDiffSideList &side, const QString &syntaxIni,
                 const TTextStyle &comment, const TTextStyle &reserved, const TTextStyle &identifier);
    void reserveFor(int rows);
    void build();
    // Appends the tokens of one row; returns the block comment still open
    // after it (-1: none), given the one open before it.
    int tokeniseRow(const QString &text, int openBlock);
    void endRow() { m_rowStart.push_back(int(m_tokens.size())); }
    static void buildTogether(TSyntaxLines &left, TSyntaxLines &right);

    const TDiffSideList &m_side; // the rows, not owned
    TSyntaxDescription m_syntax;
    // Every row's tokens, row after row, four bytes each: the length shifted
    // left by three bits, then the kind. A token starts where the one before
    // it in its row ends (the first at 0), so no start is stored.
    std::vector<quint32> m_tokens;
    std::vector<int> m_rowStart; // row r's tokens: [m_rowStart[r], m_rowStart[r+1])
    TTextStyle m_comment, m_reserved, m_identifier;
};
