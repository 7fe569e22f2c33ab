/*
 * Syntax-colours the rows of one side of the difference viewer. TSyntaxDescription::Load reads a
 * description ini, maps the file's suffix through [types] to a language section and gathers its
 * reserved words and comment tokens, with look-up tables built from them. splitRow cuts a row into
 * runs of word, blank and symbol characters, and RowClassifier turns each run into a token kind,
 * carrying an open block comment from row to row as its opener's index. TSyntaxLines tokenises all
 * rows once when built, storing each token packed as length and kind with per-row offsets in
 * m_rowStart, and PaintLine draws each token in the IDE style of its kind. Rows must be tokenised
 * in order, since each depends on the block comment left open by the row before.
 */
#include "uSyntaxLines.h"

#include "settings/uQGTRegFactory.h"
#include "settings/uRegIDE.h"
#include "settings/uRegQGT.h"
#include "vcl/Font.h"
#include "vcl/IniFile.h"
#include "win/FileNames.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// Every character falls into exactly one of these; a run is a maximal stretch of one class.
enum class CharClass : quint8 { Word, Blank, Symbol };

// Only the ASCII codes listed are symbols; 32 is the blank, and any other code below 128, control
// codes included, is a word character.
constexpr bool isSymbolCode(char16_t u)
{
    return u == 33 || u == 34 || (u >= 36 && u <= 47) || (u >= 58 && u <= 63) || (u >= 91 && u <= 94) || u == 96
           || (u >= 123 && u <= 126);
}

// The class of every ASCII character, made at compile time.
struct AsciiClasses {
    CharClass of[128];
};

// Built at compile time so that classOf below 128 is a single array read.
constexpr AsciiClasses makeAsciiClasses()
{
    AsciiClasses table{};
    for (char16_t c = 0; c < 128; ++c)
        table.of[c] = c == 32 ? CharClass::Blank : (isSymbolCode(c) ? CharClass::Symbol : CharClass::Word);
    return table;
}

constexpr AsciiClasses kAsciiClasses = makeAsciiClasses();

inline CharClass classOf(char16_t c)
{
    // Every character from 127 up is a word character.
    return c < 128 ? kAsciiClasses.of[c] : CharClass::Word;
}

inline CharClass classOf(QChar c) { return classOf(c.unicode()); }

// The Word case falls out of the switch to the tkWord return.
TTokenKind kindOf(CharClass c)
{
    switch (c) {
    case CharClass::Blank:
        return tkBlank;
    case CharClass::Symbol:
        return tkSymbol;
    case CharClass::Word:
        break;
    }
    return tkWord;
}

// Several tokens may stand in one setting; SkipEmptyParts means no entry is ever empty, which Load
// relies on when it reads token[0].
QStringList splitAtBlanks(const QString &value) { return value.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// The index of the first entry of `list` that occurs in `token`, or -1.
int findIn(const QStringList &list, QStringView token)
{
    for (int i = 0; i < list.size(); ++i)
        if (token.contains(list[i]))
            return i;
    return -1;
}

bool containsAny(QStringView token, const QStringList &list) { return findIn(list, token) >= 0; }

// Only code 32 counts as blank here, matching IsSyntaxBlank.
QStringView trimmedBlanks(QStringView s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && IsSyntaxBlank(s[begin]))
        ++begin;
    while (end > begin && IsSyntaxBlank(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

// Case-insensitive order of two texts, as QString's: character by character
// on the case-folded characters, ASCII without a table look-up.
int foldedCompare(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        x = x < 128 ? (x >= 'A' && x <= 'Z' ? char16_t(x + 32) : x) : QChar::toCaseFolded(x);
        y = y < 128 ? (y >= 'A' && y <= 'Z' ? char16_t(y + 32) : y) : QChar::toCaseFolded(y);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// One character case-folded, ASCII without a table look-up.
char16_t folded(char16_t c) { return c < 128 ? (c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c) : QChar::toCaseFolded(c); }

// A hash of the case-folded characters, equal for texts that foldedCompare
// finds equal.
size_t foldedHash(QStringView s)
{
    size_t h = 14695981039346656037ull;
    for (QChar ch : s) {
        char16_t c = ch.unicode();
        c = c < 128 ? (c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c) : QChar::toCaseFolded(c);
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// Reserved words up to this long are looked up without the general path.
constexpr qsizetype kFastWordLength = 64;

// The 32-bit step used for the ASCII table; Load and IsReserved must hash the same folded bytes
// with it or look-ups miss.
inline quint32 fnvStep(quint32 h, char c) { return (h ^ quint8(c)) * 16777619u; }
constexpr quint32 kFnvBasis = 2166136261u;

// Keeps only the four attributes the painter applies per token.
TTextStyle styleOfFont(const qgt::vcl::Font &font)
{
    return TTextStyle{font.bold, font.italic, font.underline, font.color};
}

} // namespace

bool IsSyntaxBlank(QChar c) { return c.unicode() == 32; }

bool IsSyntaxSymbol(QChar c) { return isSymbolCode(c.unicode()); }

// A name without suffix returns an unknown description at once ("Makefile"), unless it ends in
// '.': "x." looks up the key "." and "unit.pas" the key ".pas".
TSyntaxDescription TSyntaxDescription::Load(const QString &iniFile, const QString &fileName)
{
    TSyntaxDescription d;
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty() && !fileName.endsWith(QLatin1Char('.')))
        return d;
    try {
        qgt::vcl::IniFile ini(iniFile);
        const QString name = ini.readString(QStringLiteral("types"), QLatin1Char('.') + suffix, QString());
        if (name.isEmpty())
            return d;
        d.Known = true;
        // The reserved words are the keys of the section named after the language plus "Words".
        d.ReservedWords = ini.sectionKeys(name + QStringLiteral("Words"));
        // Sorting in folded order makes two descriptions with the same keys compare equal in
        // SameRules whatever their order in the file.
        std::sort(d.ReservedWords.begin(), d.ReservedWords.end(),
                  [](const QString &a, const QString &b) { return foldedCompare(a, b) < 0; });
        d.LineOpeners = splitAtBlanks(ini.readString(name, QStringLiteral("LineRemark"), QString()));
        d.BlockOpeners = splitAtBlanks(ini.readString(name, QStringLiteral("BlockRemS"), QString()));
        d.BlockClosers = splitAtBlanks(ini.readString(name, QStringLiteral("BlockRemE"), QString()));
        // First characters of every comment token feed IsTokenStart, which lets rows without such
        // characters skip all comment searching.
        for (const QStringList *list : {&d.LineOpeners, &d.BlockOpeners, &d.BlockClosers})
            for (const QString &token : *list) {
                // Set when any comment token starts with a word character, so word runs must be
                // searched too.
                d.WordCharStarts = d.WordCharStarts || classOf(token[0]) == CharClass::Word;
                if (token[0].unicode() < 128)
                    d.AsciiStarts[token[0].unicode()] = true;
                else
                    d.OtherStarts += token[0];
            }
        // The bucket count is a power of two, at least 16 and at least twice the word count, so
        // masking the hash picks a bucket: 20 words give 64.
        size_t buckets = 16;
        while (buckets < size_t(d.ReservedWords.size()) * 2)
            buckets *= 2;
        d.WordBuckets.resize(buckets);
        for (int i = 0; i < d.ReservedWords.size(); ++i) {
            const qsizetype n = d.ReservedWords[i].size();
            // The length range lets IsReserved reject most words without hashing.
            d.ShortestWord = i == 0 ? n : std::min(d.ShortestWord, n);
            d.LongestWord = std::max(d.LongestWord, n);
            d.WordBuckets[foldedHash(d.ReservedWords[i]) & (buckets - 1)].push_back(i);
            // The folded first letter is recorded so IsReserved can reject a word by its first
            // letter alone.
            const char16_t first = folded(d.ReservedWords[i][0].unicode());
            if (first < 128)
                d.AsciiWordStarts[first] = true;
            else
                d.NonAsciiWordStart = true;
            // A reserved word holding a blank or symbol means symbol runs must be looked up as
            // well as word runs.
            for (QChar c : d.ReservedWords[i])
                d.ReservedOutsideWords = d.ReservedOutsideWords || classOf(c) != CharClass::Word;
        }
        // Without block tokens splitRow never needs to cut symbol runs.
        d.HasBlockTokens = !d.BlockOpeners.isEmpty() || !d.BlockClosers.isEmpty();
        // The ASCII table: each folded word once, as a length byte and its
        // characters; a slot holds the entry's offset + 1.
        size_t slots = 16;
        // At least four slots per word keeps the table at most a quarter full, so linear probing
        // always meets an empty slot and IsReserved's probe loop ends.
        while (slots < size_t(d.ReservedWords.size()) * 4)
            slots *= 2;
        d.AsciiSlots.assign(slots, 0);
        for (const QString &word : d.ReservedWords) {
            // IsReserved uses the table only for words up to this length, so longer ones are left
            // to the buckets.
            if (word.size() > kFastWordLength)
                continue;
            std::string key;
            quint32 h = kFnvBasis;
            for (QChar c : word) {
                const char16_t f = folded(c.unicode());
                if (f >= 128)
                    break;
                key.push_back(char(f));
                h = fnvStep(h, char(f));
            }
            if (qsizetype(key.size()) != word.size())
                continue; // its folded form is not ASCII: only the general path finds it
            // Linear probing: the loop walks on until an empty slot or an equal entry, so "Begin"
            // and "begin" both in the file are stored once.
            size_t slot = h & (slots - 1);
            bool present = false;
            while (d.AsciiSlots[slot] != 0 && !present) {
                const quint32 at = d.AsciiSlots[slot] - 1;
                // An entry is a length byte followed by the folded characters; at most 64
                // characters, the length fits the byte.
                present = quint8(d.FoldedPool[at]) == key.size() && d.FoldedPool.compare(at + 1, key.size(), key) == 0;
                slot = (slot + 1) & (slots - 1);
            }
            if (present)
                continue;
            // Offsets are stored plus one so that 0 can mark an empty slot.
            d.AsciiSlots[slot] = quint32(d.FoldedPool.size()) + 1;
            d.FoldedPool.push_back(char(key.size()));
            d.FoldedPool += key;
        }
    } catch (const std::exception &) {
        // An unreadable description file counts as a missing one: plain rows.
        return TSyntaxDescription{};
    }
    return d;
}

// Rejects by bucket presence, length range and first letter before any hashing; an all-ASCII word
// up to 64 characters is answered by the table, anything else by the bucket search.
bool TSyntaxDescription::IsReserved(QStringView word) const
{
    // WordBuckets is empty when no language was found for the file, so every word is then
    // unreserved.
    if (WordBuckets.empty() || word.size() < ShortestWord || word.size() > LongestWord || word.isEmpty())
        return false;
    const char16_t first = folded(word[0].unicode());
    if (first < 128 ? !AsciiWordStarts[first] : !NonAsciiWordStart)
        return false;
    if (word.size() <= kFastWordLength) {
        // A word of ASCII characters folds to ASCII: only the table can hold it.
        char key[kFastWordLength];
        quint32 h = kFnvBasis;
        qsizetype n = 0;
        for (; n < word.size(); ++n) {
            char16_t c = word[n].unicode();
            // A non-ASCII character leaves n short of the word's length, which sends the word to
            // the bucket search.
            if (c >= 128)
                break;
            c = c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
            key[n] = char(c);
            h = fnvStep(h, char(c));
        }
        // An ASCII word folds to ASCII, and any reserved word equal to it folds to the same
        // characters, so Load put it in the table: a miss here is final.
        if (n == word.size()) {
            const size_t mask = AsciiSlots.size() - 1;
            // Stops at the first empty slot, as the probing in Load does.
            for (size_t slot = h & mask; AsciiSlots[slot] != 0; slot = (slot + 1) & mask) {
                const char *entry = FoldedPool.data() + (AsciiSlots[slot] - 1);
                if (quint8(entry[0]) == n && std::memcmp(entry + 1, key, size_t(n)) == 0)
                    return true;
            }
            return false;
        }
    }
    // The bucket holds indices into ReservedWords; foldedCompare settles equality among words that
    // share a bucket.
    for (int i : WordBuckets[foldedHash(word) & (WordBuckets.size() - 1)])
        if (foldedCompare(ReservedWords[i], word) == 0)
            return true;
    return false;
}

// Compares the lists the tables are built from, so equal rules give equal tables and tokens.
bool TSyntaxDescription::SameRules(const TSyntaxDescription &other) const
{
    return Known == other.Known && ReservedWords == other.ReservedWords && BlockOpeners == other.BlockOpeners
           && BlockClosers == other.BlockClosers && LineOpeners == other.LineOpeners;
}

// True as soon as any character could start a comment token; false for an empty text.
bool TSyntaxDescription::MayHoldCommentToken(QStringView text) const
{
    for (QChar c : text)
        if (IsTokenStart(c))
            return true;
    return false;
}

namespace {

// A symbol run is cut as soon as it holds a block comment opener or closer.
bool holdsBlockToken(QStringView token, const TSyntaxDescription &syntax)
{
    return containsAny(token, syntax.BlockOpeners) || containsAny(token, syntax.BlockClosers);
}

// Splits one row into tokens of its characters' classes, calling
// `emit(start, length, class)` for each in order (see SplitSyntaxTokens).
// Word and blank runs simply run on; a symbol run is extended character by
// character and checked after each extension (its first character only when
// it follows a run just cut, the class then being symbol already).
template <class Emit>
inline void splitRow(QStringView text, const TSyntaxDescription &syntax, Emit &&emit)
{
    // Positions passed to `emit` are offsets into `text`; the runs cover the row without gaps, in
    // order.
    const char16_t *p = text.utf16();
    const int n = int(text.size());
    bool afterCut = false;
    int i = 0;
    while (i < n) {
        const int start = i;
        const CharClass cls = classOf(p[i++]);
        if (cls == CharClass::Word) {
            while (i < n && classOf(p[i]) == CharClass::Word)
                ++i;
            afterCut = false;
        } else if (cls == CharClass::Blank) {
            // Same test as the Blank class, which only code 32 has.
            while (i < n && p[i] == u' ')
                ++i;
            afterCut = false;
        } else if (!syntax.HasBlockTokens) {
            while (i < n && classOf(p[i]) == CharClass::Symbol)
                ++i;
        } else {
            // Only a run holding a character some comment token starts with
            // can hold a comment token.
            bool mayHold = syntax.IsTokenStart(QChar(p[start]));
            // With tokens "(*", "*)" and "{", the row "*){(" gives "*)", cut once it holds the
            // closer, then "{" alone, caught by this first-character check, then "(".
            bool cut = afterCut && mayHold && holdsBlockToken(QStringView(p + start, 1), syntax);
            while (!cut && i < n && classOf(p[i]) == CharClass::Symbol) {
                mayHold = mayHold || syntax.IsTokenStart(QChar(p[i]));
                ++i;
                cut = mayHold && holdsBlockToken(QStringView(p + start, i - start), syntax);
            }
            afterCut = cut;
        }
        emit(start, i - start, cls);
    }
}

// Classifies one row's tokens in order (see ClassifySyntaxTokens): one call
// per token, the line-comment state living as long as the classifier (one
// row), the open block comment carried in `openBlock` from row to row.
class RowClassifier {
public:
    RowClassifier(const TSyntaxDescription &syntax, int &openBlock) : m_syntax(syntax), m_openBlock(openBlock) {}

    // `token` is the token's text; a token holds characters of one class,
    // so trimming blanks leaves a blank token empty and others as they are.
    TTokenKind operator()(QStringView token, CharClass cls)
    {
        // Inside a block comment every token is comment; only a token whose first contained closer
        // sits at the opener's index ends it, so openers and closers pair by position.
        if (m_openBlock >= 0) {
            if (cls == CharClass::Symbol && m_syntax.MayHoldCommentToken(token)
                && findIn(m_syntax.BlockClosers, token) == m_openBlock)
                m_openBlock = -1;
            return tkComment;
        }
        // Everything after a line comment token to the end of the row is comment.
        if (m_lineComment)
            return tkComment;
        if (cls == CharClass::Blank)
            return tkBlank; // empty once trimmed: neither a word nor a comment token
        TTokenKind kind = kindOf(cls);
        // Symbol runs are looked up only when some reserved word holds non-word characters.
        if ((cls == CharClass::Word || m_syntax.ReservedOutsideWords) && m_syntax.IsReserved(token))
            kind = tkReserved;
        // A run of word characters holds a comment token only when one starts
        // with a word character.
        const bool mayHold = (cls != CharClass::Word || m_syntax.WordCharStarts) && m_syntax.MayHoldCommentToken(token);
        if (!mayHold)
            return kind;
        // Overwritten with -1 when the token holds no opener, which is only correct because no
        // block was open on entry.
        m_openBlock = findIn(m_syntax.BlockOpeners, token);
        if (m_openBlock >= 0)
            kind = tkComment;
        // A token can hold a line comment opener as well; the rest of the row then stays comment.
        if (findIn(m_syntax.LineOpeners, token) >= 0) {
            m_lineComment = true;
            kind = tkComment;
        }
        return kind;
    }

private:
    // Held by reference: the classifier must not outlive the description or the caller's block
    // state.
    const TSyntaxDescription &m_syntax;
    int &m_openBlock;
    bool m_lineComment = false;
};

// Recovers the class from the kind SplitSyntaxTokens gave; only tkBlank, tkSymbol and tkWord come
// from there.
CharClass classOfKind(TTokenKind kind)
{
    return kind == tkBlank ? CharClass::Blank : (kind == tkSymbol ? CharClass::Symbol : CharClass::Word);
}

// The packed form of a token in TSyntaxLines (see m_tokens).
constexpr int kKindBits = 3;
// 29 bits of length: 536870911 characters, with 3 bits left for up to 8 kinds.
constexpr qsizetype kMaxPackedLength = (qsizetype(1) << (32 - kKindBits)) - 1;

// A length of zero still pushes one entry, so an empty unknown row keeps one token.
inline void pushPacked(std::vector<quint32> &out, qsizetype length, TTokenKind kind)
{
    // Longer than any real line: such a token is stored in pieces.
    while (length > kMaxPackedLength) {
        out.push_back(quint32(kMaxPackedLength) << kKindBits | quint32(kind));
        length -= kMaxPackedLength;
    }
    out.push_back(quint32(length) << kKindBits | quint32(kind));
}

// The shift drops the kind bits, leaving the length.
inline int packedLength(quint32 token) { return int(token >> kKindBits); }

// The mask keeps the low three bits, where pushPacked put the kind.
inline TTokenKind packedKind(quint32 token) { return TTokenKind(token & ((1u << kKindBits) - 1)); }

} // namespace

// The kinds here are only the character classes; ClassifySyntaxTokens later turns them into
// comment and reserved kinds.
std::vector<TSyntaxToken> SplitSyntaxTokens(QStringView text, const TSyntaxDescription &syntax)
{
    std::vector<TSyntaxToken> tokens;
    splitRow(text, syntax, [&](int start, int length, CharClass cls) {
        tokens.push_back(TSyntaxToken{start, length, kindOf(cls)});
    });
    return tokens;
}

// Tokens are classified in row order, so comment state flows left to right; `openBlock` is read
// before and updated after the row.
void ClassifySyntaxTokens(QStringView text, std::vector<TSyntaxToken> &tokens, const TSyntaxDescription &syntax,
                          int &openBlock)
{
    RowClassifier classify(syntax, openBlock);
    for (TSyntaxToken &token : tokens)
        token.Kind = classify(trimmedBlanks(text.mid(token.Start, token.Length)), classOfKind(token.Kind));
}

// The description file sits in the product's install folder under the name Syntax.ini.
QString TSyntaxLines::DefaultSyntaxIni()
{
    return qgt::win::joinPath(QGTRegFactory().CreateProductSettings()->InstallPath(), QStringLiteral("Syntax.ini"));
}

// Reads the comment, reserved-word and identifier fonts in turn, each into the same Font before
// converting it.
void TSyntaxLines::ReadIdeStyles(TTextStyle &comment, TTextStyle &reserved, TTextStyle &identifier)
{
    const std::unique_ptr<TRegIDE> ide = QGTRegFactory().CreateIdeSettings();
    qgt::vcl::Font font;
    ide->CommentFont(font);
    comment = styleOfFont(font);
    ide->ReservedWordFont(font);
    reserved = styleOfFont(font);
    ide->IdentifierFont(font);
    identifier = styleOfFont(font);
}

// Reads the description and the IDE styles from the settings, then tokenises every row at once.
TSyntaxLines::TSyntaxLines(const QString &fileName, const TDiffSideList &side) : m_side(side)
{
    m_syntax = TSyntaxDescription::Load(DefaultSyntaxIni(), fileName);
    ReadIdeStyles(m_comment, m_reserved, m_identifier);
    build();
}

// Same as the settings constructor, with the description file and styles given instead.
TSyntaxLines::TSyntaxLines(const QString &fileName, const TDiffSideList &side, const QString &syntaxIni,
                           const TTextStyle &comment, const TTextStyle &reserved, const TTextStyle &identifier)
    : m_side(side), m_comment(comment), m_reserved(reserved), m_identifier(identifier)
{
    m_syntax = TSyntaxDescription::Load(syntaxIni, fileName);
    build();
}

// Loads the description but tokenises nothing, leaving MakePair to choose between building alone
// and building together.
TSyntaxLines::TSyntaxLines(Unbuilt, const QString &fileName, const TDiffSideList &side, const QString &syntaxIni,
                           const TTextStyle &comment, const TTextStyle &reserved, const TTextStyle &identifier)
    : m_side(side), m_comment(comment), m_reserved(reserved), m_identifier(identifier)
{
    m_syntax = TSyntaxDescription::Load(syntaxIni, fileName);
}

// Sides with the same rules share tokenisation through buildTogether; otherwise each side is built
// on its own.
std::pair<std::unique_ptr<TSyntaxLines>, std::unique_ptr<TSyntaxLines>>
TSyntaxLines::MakePair(const QString &leftFile, const TDiffSideList &left, const QString &rightFile,
                       const TDiffSideList &right, const QString &syntaxIni, const TTextStyle &comment,
                       const TTextStyle &reserved, const TTextStyle &identifier)
{
    std::unique_ptr<TSyntaxLines> l(
        new TSyntaxLines(Unbuilt{}, leftFile, left, syntaxIni, comment, reserved, identifier));
    std::unique_ptr<TSyntaxLines> r(
        new TSyntaxLines(Unbuilt{}, rightFile, right, syntaxIni, comment, reserved, identifier));
    if (l->m_syntax.SameRules(r->m_syntax)) {
        buildTogether(*l, *r);
    } else {
        l->build();
        r->build();
    }
    return {std::move(l), std::move(r)};
}

// Must run once before the first row: it pushes row 0's start offset; 16 tokens a row is a guess
// when a language is known, one when each row is a single token.
void TSyntaxLines::reserveFor(int rows)
{
    m_rowStart.reserve(size_t(rows) + 1);
    m_tokens.reserve(size_t(rows) * (m_syntax.Known ? 16 : 1));
    m_rowStart.push_back(0);
}

// Without a language the whole row is one tkWord token; returns the block comment still open after
// the row.
int TSyntaxLines::tokeniseRow(const QString &text, int openBlock)
{
    if (!m_syntax.Known) {
        pushPacked(m_tokens, text.size(), tkWord);
        return openBlock;
    }
    RowClassifier classify(m_syntax, openBlock);
    // `p` stays valid through the call because `text` is not changed; the emitted lengths index
    // into it.
    const char16_t *p = QStringView(text).utf16();
    splitRow(text, m_syntax, [&](int start, int length, CharClass cls) {
        pushPacked(m_tokens, length, classify(QStringView(p + start, length), cls));
    });
    return openBlock;
}

// Rows go strictly in order, each starting with the block state the previous one left, the first
// with -1 (none open).
void TSyntaxLines::build()
{
    const int rows = m_side.Count();
    reserveFor(rows);
    int openBlock = -1;
    for (int r = 0; r < rows; ++r) {
        openBlock = tokeniseRow(m_side.At(r).Text, openBlock);
        endRow();
    }
}

// Where a right row has the same text as its left row and the same block open before it, its
// tokens are copied instead of recomputed.
void TSyntaxLines::buildTogether(TSyntaxLines &left, TSyntaxLines &right)
{
    // Both sides follow the same rules, so a row's tokens and the comment
    // open after it depend only on its text and the comment open before it.
    const int leftRows = left.m_side.Count(), rightRows = right.m_side.Count();
    left.reserveFor(leftRows);
    right.reserveFor(rightRows);
    int leftOpen = -1, rightOpen = -1;
    // Past the shorter side's end, only the longer side is still tokenised.
    for (int r = 0; r < std::max(leftRows, rightRows); ++r) {
        if (r >= leftRows) {
            rightOpen = right.tokeniseRow(right.m_side.At(r).Text, rightOpen);
            right.endRow();
            continue;
        }
        const QString &text = left.m_side.At(r).Text;
        const int openBefore = leftOpen;
        const size_t first = left.m_tokens.size();
        leftOpen = left.tokeniseRow(text, leftOpen);
        left.endRow();
        if (r >= rightRows)
            continue;
        const QString &other = right.m_side.At(r).Text;
        // `openBefore` is saved because leftOpen already holds the state after the row.
        if (openBefore == rightOpen && other == text) {
            right.m_tokens.insert(right.m_tokens.end(), left.m_tokens.begin() + std::ptrdiff_t(first),
                                  left.m_tokens.end());
            rightOpen = leftOpen;
        } else {
            rightOpen = right.tokeniseRow(other, rightOpen);
        }
        right.endRow();
    }
}

// Starts are rebuilt by summing lengths; an over-long token appears as its stored pieces.
// Out-of-range rows give an empty list.
std::vector<TSyntaxToken> TSyntaxLines::Tokens(int row) const
{
    std::vector<TSyntaxToken> tokens;
    if (row < 0 || row >= RowCount())
        return tokens;
    int start = 0;
    for (int i = m_rowStart[size_t(row)]; i < m_rowStart[size_t(row) + 1]; ++i) {
        const quint32 token = m_tokens[size_t(i)];
        tokens.push_back(TSyntaxToken{start, packedLength(token), packedKind(token)});
        start += packedLength(token);
    }
    return tokens;
}

// The token's slice of the row text; Start and Length are as Tokens gave them.
QString TSyntaxLines::TokenText(int row, const TSyntaxToken &token) const
{
    return m_side.At(row).Text.mid(token.Start, token.Length);
}

// Words, blanks and symbols all take the identifier style.
const TTextStyle &TSyntaxLines::StyleOf(TTokenKind kind) const
{
    switch (kind) {
    case tkComment:
        return m_comment;
    case tkReserved:
        return m_reserved;
    case tkWord:
    case tkBlank:
    case tkSymbol:
        break;
    }
    return m_identifier;
}

// Draws a row's tokens end to end in their styles from the left of `rect`, and leaves the
// painter's font, pen, brush and clipping as they were.
void TSyntaxLines::PaintLine(QPainter &canvas, const QRect &rect, int row) const
{
    if (row < 0 || row >= RowCount())
        return;
    const QFont savedFont = canvas.font();
    const QPen savedPen = canvas.pen();
    const QBrush savedBrush = canvas.brush();
    const bool clipped = canvas.hasClipping();
    const QRegion savedClip = canvas.clipRegion();
    // Intersects with any clip already set, so the row never draws outside the caller's region.
    canvas.setClipRect(rect, clipped ? Qt::IntersectClip : Qt::ReplaceClip);

    const QString &text = m_side.At(row).Text;
    int left = rect.left();
    QFont font = savedFont;
    int start = 0;
    // Tokens starting past the right edge are not drawn at all.
    for (int i = m_rowStart[size_t(row)]; i < m_rowStart[size_t(row) + 1] && left <= rect.right(); ++i) {
        const TSyntaxToken token{start, packedLength(m_tokens[size_t(i)]), packedKind(m_tokens[size_t(i)])};
        start += token.Length;
        const TTextStyle &style = StyleOf(token.Kind);
        font.setBold(style.Bold);
        font.setItalic(style.Italic);
        font.setUnderline(style.Underline);
        canvas.setFont(font);
        canvas.setPen(style.Color);
        const QString piece = text.mid(token.Start, token.Length);
        // Each token is measured in its own styled font, and `left` moves by that width, so bold
        // tokens push the following ones right.
        const int width = QFontMetrics(font).horizontalAdvance(piece);
        canvas.drawText(QRect(left, rect.top(), width + 1, rect.height()),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, piece);
        left += width;
    }

    canvas.setFont(savedFont);
    canvas.setPen(savedPen);
    canvas.setBrush(savedBrush);
    // A painter that had no clipping gets clipping switched off again rather than an empty region.
    if (clipped)
        canvas.setClipRegion(savedClip);
    else
        canvas.setClipping(false);
}
