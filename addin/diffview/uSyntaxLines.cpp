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

namespace {

enum class CharClass { Word, Blank, Symbol };

// The class of every ASCII character, built once from the two predicates.
struct AsciiClasses {
    CharClass of[128];
    AsciiClasses()
    {
        for (char16_t c = 0; c < 128; ++c)
            of[c] = IsSyntaxBlank(QChar(c)) ? CharClass::Blank
                                            : (IsSyntaxSymbol(QChar(c)) ? CharClass::Symbol : CharClass::Word);
    }
};

CharClass classOf(QChar c)
{
    static const AsciiClasses ascii;
    // Every character from 127 up is a word character.
    return c.unicode() < 128 ? ascii.of[c.unicode()] : CharClass::Word;
}

TTokenKind kindOf(CharClass c)
{
    switch (c) {
    case CharClass::Blank: return tkBlank;
    case CharClass::Symbol: return tkSymbol;
    case CharClass::Word: break;
    }
    return tkWord;
}

QStringList splitAtBlanks(const QString &value)
{
    return value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The index of the first entry of `list` that occurs in `token`, or -1.
int findIn(const QStringList &list, QStringView token)
{
    for (int i = 0; i < list.size(); ++i)
        if (token.contains(list[i]))
            return i;
    return -1;
}

bool containsAny(QStringView token, const QStringList &list)
{
    return findIn(list, token) >= 0;
}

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
char16_t folded(char16_t c)
{
    return c < 128 ? (c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c) : QChar::toCaseFolded(c);
}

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

TTextStyle styleOfFont(const qgt::vcl::Font &font)
{
    return TTextStyle{font.bold, font.italic, font.underline, font.color};
}

} // namespace

bool IsSyntaxBlank(QChar c)
{
    return c.unicode() == 32;
}

bool IsSyntaxSymbol(QChar c)
{
    const char16_t u = c.unicode();
    return u == 33 || u == 34 || (u >= 36 && u <= 47) || (u >= 58 && u <= 63) || (u >= 91 && u <= 94) ||
           u == 96 || (u >= 123 && u <= 126);
}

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
        d.ReservedWords = ini.sectionKeys(name + QStringLiteral("Words"));
        std::sort(d.ReservedWords.begin(), d.ReservedWords.end(),
                  [](const QString &a, const QString &b) { return foldedCompare(a, b) < 0; });
        d.LineOpeners = splitAtBlanks(ini.readString(name, QStringLiteral("LineRemark"), QString()));
        d.BlockOpeners = splitAtBlanks(ini.readString(name, QStringLiteral("BlockRemS"), QString()));
        d.BlockClosers = splitAtBlanks(ini.readString(name, QStringLiteral("BlockRemE"), QString()));
        for (const QStringList *list : {&d.LineOpeners, &d.BlockOpeners, &d.BlockClosers})
            for (const QString &token : *list) {
                d.WordCharStarts = d.WordCharStarts || classOf(token[0]) == CharClass::Word;
                if (token[0].unicode() < 128)
                    d.AsciiStarts[token[0].unicode()] = true;
                else
                    d.OtherStarts += token[0];
            }
        size_t buckets = 16;
        while (buckets < size_t(d.ReservedWords.size()) * 2)
            buckets *= 2;
        d.WordBuckets.resize(buckets);
        for (int i = 0; i < d.ReservedWords.size(); ++i) {
            const qsizetype n = d.ReservedWords[i].size();
            d.ShortestWord = i == 0 ? n : std::min(d.ShortestWord, n);
            d.LongestWord = std::max(d.LongestWord, n);
            d.WordBuckets[foldedHash(d.ReservedWords[i]) & (buckets - 1)].push_back(i);
            const char16_t first = folded(d.ReservedWords[i][0].unicode());
            if (first < 128)
                d.AsciiWordStarts[first] = true;
            else
                d.NonAsciiWordStart = true;
        }
    } catch (const std::exception &) {
        // An unreadable description file counts as a missing one: plain rows.
        return TSyntaxDescription{};
    }
    return d;
}

bool TSyntaxDescription::IsReserved(QStringView word) const
{
    if (WordBuckets.empty() || word.size() < ShortestWord || word.size() > LongestWord || word.isEmpty())
        return false;
    const char16_t first = folded(word[0].unicode());
    if (first < 128 ? !AsciiWordStarts[first] : !NonAsciiWordStart)
        return false;
    for (int i : WordBuckets[foldedHash(word) & (WordBuckets.size() - 1)])
        if (foldedCompare(ReservedWords[i], word) == 0)
            return true;
    return false;
}

bool TSyntaxDescription::MayHoldCommentToken(QStringView text) const
{
    for (QChar c : text)
        if (IsTokenStart(c))
            return true;
    return false;
}

namespace {

// Appends the tokens of one row to `tokens` (see SplitSyntaxTokens).
void appendTokens(QStringView text, const TSyntaxDescription &syntax, std::vector<TSyntaxToken> &tokens)
{
    CharClass current = CharClass::Word;
    int start = 0;
    bool mayHold = false; // the current token has a character a comment token starts with
    auto close = [&](int end) {
        if (end > start)
            tokens.push_back(TSyntaxToken{start, end - start, kindOf(current)});
        start = end;
        mayHold = false;
    };
    for (int i = 0; i < int(text.size()); ++i) {
        const CharClass c = classOf(text[i]);
        if (c != current) {
            // A new token starts with this character; only a run that a
            // symbol extends is looked at for comment tokens.
            close(i);
            current = c;
            mayHold = c == CharClass::Symbol && syntax.IsTokenStart(text[i]);
        } else if (c == CharClass::Symbol) {
            mayHold = mayHold || syntax.IsTokenStart(text[i]);
            if (mayHold) {
                const QStringView token = text.mid(start, i + 1 - start);
                if (containsAny(token, syntax.BlockOpeners) || containsAny(token, syntax.BlockClosers))
                    close(i + 1);
            }
        }
    }
    close(int(text.size()));
}

// Classifies the tokens [first, last) of one row (see ClassifySyntaxTokens).
void classifyTokens(QStringView text, TSyntaxToken *first, TSyntaxToken *last, const TSyntaxDescription &syntax,
                    int &openBlock)
{
    bool lineComment = false;
    for (TSyntaxToken *t = first; t != last; ++t) {
        TSyntaxToken &token = *t;
        const QStringView word = trimmedBlanks(text.mid(token.Start, token.Length));
        // A run of word characters holds a comment token only when one starts
        // with a word character; blanks are trimmed away.
        const bool mayHold = (token.Kind != tkWord || syntax.WordCharStarts) && syntax.MayHoldCommentToken(word);
        if (openBlock >= 0) {
            if (token.Kind == tkSymbol && mayHold && findIn(syntax.BlockClosers, word) == openBlock)
                openBlock = -1;
            token.Kind = tkComment;
            continue;
        }
        if (lineComment) {
            token.Kind = tkComment;
            continue;
        }
        if (syntax.IsReserved(word))
            token.Kind = tkReserved;
        openBlock = mayHold ? findIn(syntax.BlockOpeners, word) : -1;
        if (openBlock >= 0)
            token.Kind = tkComment;
        if (mayHold && findIn(syntax.LineOpeners, word) >= 0) {
            lineComment = true;
            token.Kind = tkComment;
        }
    }
}

} // namespace

std::vector<TSyntaxToken> SplitSyntaxTokens(QStringView text, const TSyntaxDescription &syntax)
{
    std::vector<TSyntaxToken> tokens;
    appendTokens(text, syntax, tokens);
    return tokens;
}

void ClassifySyntaxTokens(QStringView text, std::vector<TSyntaxToken> &tokens, const TSyntaxDescription &syntax,
                          int &openBlock)
{
    classifyTokens(text, tokens.data(), tokens.data() + tokens.size(), syntax, openBlock);
}

QString TSyntaxLines::DefaultSyntaxIni()
{
    return qgt::win::joinPath(QGTRegFactory().CreateProductSettings()->InstallPath(), QStringLiteral("Syntax.ini"));
}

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

TSyntaxLines::TSyntaxLines(const QString &fileName, const TDiffSideList &side) : m_side(side)
{
    m_syntax = TSyntaxDescription::Load(DefaultSyntaxIni(), fileName);
    ReadIdeStyles(m_comment, m_reserved, m_identifier);
    build();
}

TSyntaxLines::TSyntaxLines(const QString &fileName, const TDiffSideList &side, const QString &syntaxIni,
                           const TTextStyle &comment, const TTextStyle &reserved, const TTextStyle &identifier)
    : m_side(side), m_comment(comment), m_reserved(reserved), m_identifier(identifier)
{
    m_syntax = TSyntaxDescription::Load(syntaxIni, fileName);
    build();
}

void TSyntaxLines::build()
{
    const int rows = m_side.Count();
    m_rowStart.reserve(size_t(rows) + 1);
    m_tokens.reserve(size_t(rows) * (m_syntax.Known ? 16 : 1));
    m_rowStart.push_back(0);
    int openBlock = -1;
    for (int r = 0; r < rows; ++r) {
        const QString &text = m_side.At(r).Text;
        if (!m_syntax.Known) {
            m_tokens.push_back(TSyntaxToken{0, int(text.size()), tkWord});
        } else {
            const size_t first = m_tokens.size();
            appendTokens(text, m_syntax, m_tokens);
            classifyTokens(text, m_tokens.data() + first, m_tokens.data() + m_tokens.size(), m_syntax, openBlock);
        }
        m_rowStart.push_back(int(m_tokens.size()));
    }
}

std::vector<TSyntaxToken> TSyntaxLines::Tokens(int row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    return {m_tokens.begin() + m_rowStart[size_t(row)], m_tokens.begin() + m_rowStart[size_t(row) + 1]};
}

QString TSyntaxLines::TokenText(int row, const TSyntaxToken &token) const
{
    return m_side.At(row).Text.mid(token.Start, token.Length);
}

const TTextStyle &TSyntaxLines::StyleOf(TTokenKind kind) const
{
    switch (kind) {
    case tkComment: return m_comment;
    case tkReserved: return m_reserved;
    case tkWord:
    case tkBlank:
    case tkSymbol: break;
    }
    return m_identifier;
}

void TSyntaxLines::PaintLine(QPainter &canvas, const QRect &rect, int row) const
{
    if (row < 0 || row >= RowCount())
        return;
    const QFont savedFont = canvas.font();
    const QPen savedPen = canvas.pen();
    const QBrush savedBrush = canvas.brush();
    const bool clipped = canvas.hasClipping();
    const QRegion savedClip = canvas.clipRegion();
    canvas.setClipRect(rect, clipped ? Qt::IntersectClip : Qt::ReplaceClip);

    const QString &text = m_side.At(row).Text;
    int left = rect.left();
    QFont font = savedFont;
    for (int i = m_rowStart[size_t(row)]; i < m_rowStart[size_t(row) + 1] && left <= rect.right(); ++i) {
        const TSyntaxToken &token = m_tokens[size_t(i)];
        const TTextStyle &style = StyleOf(token.Kind);
        font.setBold(style.Bold);
        font.setItalic(style.Italic);
        font.setUnderline(style.Underline);
        canvas.setFont(font);
        canvas.setPen(style.Color);
        const QString piece = text.mid(token.Start, token.Length);
        const int width = QFontMetrics(font).horizontalAdvance(piece);
        canvas.drawText(QRect(left, rect.top(), width + 1, rect.height()),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, piece);
        left += width;
    }

    canvas.setFont(savedFont);
    canvas.setPen(savedPen);
    canvas.setBrush(savedBrush);
    if (clipped)
        canvas.setClipRegion(savedClip);
    else
        canvas.setClipping(false);
}
