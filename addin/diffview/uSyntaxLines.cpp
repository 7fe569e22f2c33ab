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

CharClass classOf(QChar c)
{
    if (IsSyntaxBlank(c))
        return CharClass::Blank;
    return IsSyntaxSymbol(c) ? CharClass::Symbol : CharClass::Word;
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
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        d.LineOpeners = splitAtBlanks(ini.readString(name, QStringLiteral("LineRemark"), QString()));
        d.BlockOpeners = splitAtBlanks(ini.readString(name, QStringLiteral("BlockRemS"), QString()));
        d.BlockClosers = splitAtBlanks(ini.readString(name, QStringLiteral("BlockRemE"), QString()));
    } catch (const std::exception &) {
        // An unreadable description file counts as a missing one: plain rows.
        return TSyntaxDescription{};
    }
    return d;
}

bool TSyntaxDescription::IsReserved(QStringView word) const
{
    const auto it = std::lower_bound(ReservedWords.begin(), ReservedWords.end(), word,
                                     [](const QString &entry, QStringView w) {
                                         return QStringView(entry).compare(w, Qt::CaseInsensitive) < 0;
                                     });
    return it != ReservedWords.end() && QStringView(*it).compare(word, Qt::CaseInsensitive) == 0;
}

namespace {

// Appends the tokens of one row to `tokens` (see SplitSyntaxTokens).
void appendTokens(QStringView text, const TSyntaxDescription &syntax, std::vector<TSyntaxToken> &tokens)
{
    CharClass current = CharClass::Word;
    int start = 0;
    auto close = [&](int end) {
        if (end > start)
            tokens.push_back(TSyntaxToken{start, end - start, kindOf(current)});
        start = end;
    };
    for (int i = 0; i < int(text.size()); ++i) {
        const CharClass c = classOf(text[i]);
        if (c != current) {
            // A new token starts with this character; only a run that a
            // symbol extends is looked at for comment tokens.
            close(i);
            current = c;
        } else if (c == CharClass::Symbol) {
            const QStringView token = text.mid(start, i + 1 - start);
            if (containsAny(token, syntax.BlockOpeners) || containsAny(token, syntax.BlockClosers))
                close(i + 1);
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
        if (openBlock >= 0) {
            if (token.Kind == tkSymbol && findIn(syntax.BlockClosers, word) == openBlock)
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
        openBlock = findIn(syntax.BlockOpeners, word);
        if (openBlock >= 0)
            token.Kind = tkComment;
        if (findIn(syntax.LineOpeners, word) >= 0) {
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

TSyntaxLines::TSyntaxLines(const QString &fileName, const TDiffSideList &side) : m_side(side)
{
    m_syntax = TSyntaxDescription::Load(DefaultSyntaxIni(), fileName);
    const std::unique_ptr<TRegIDE> ide = QGTRegFactory().CreateIdeSettings();
    qgt::vcl::Font font;
    ide->CommentFont(font);
    m_comment = styleOfFont(font);
    ide->ReservedWordFont(font);
    m_reserved = styleOfFont(font);
    ide->IdentifierFont(font);
    m_identifier = styleOfFont(font);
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
