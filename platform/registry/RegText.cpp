#include "RegText.h"

#include <QDir>
#include <QStringDecoder>

#include <algorithm>

namespace qgt::reg::detail {

namespace {

// Thrown inside the parser with the message only; the caller adds file and line.
struct LineError {
    QString what;
};

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

void skipBlanks(QStringView line, qsizetype &pos)
{
    while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'\t'))
        ++pos;
}

void expectLineEnd(QStringView line, qsizetype pos)
{
    skipBlanks(line, pos);
    if (pos < line.size())
        throw LineError{QStringLiteral("unexpected text \"%1\" after the value").arg(line.mid(pos))};
}

// Reads a quoted string starting at line[pos] == '"'; leaves pos after the closing quote.
QString readQuoted(QStringView line, qsizetype &pos)
{
    ++pos;
    // Most texts hold no escapes: take them in one piece.
    for (qsizetype end = pos; end < line.size() && line[end] != u'\\'; ++end) {
        if (line[end] == u'"') {
            QString plain = line.sliced(pos, end - pos).toString();
            pos = end + 1;
            return plain;
        }
    }
    QString out;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == u'"')
            return out;
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (pos >= line.size())
            break;
        const QChar e = line[pos++];
        switch (e.unicode()) {
        case '\\':
            out += u'\\';
            break;
        case '"':
            out += u'"';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
        case 'x': {
            const int high = pos < line.size() ? hexDigit(line[pos]) : -1;
            const int low = pos + 1 < line.size() ? hexDigit(line[pos + 1]) : -1;
            if (high < 0 || low < 0)
                throw LineError{QStringLiteral("\"\\x\" must be followed by two hex digits")};
            out += QChar(char16_t(high * 16 + low));
            pos += 2;
            break;
        }
        default:
            throw LineError{QStringLiteral("unknown escape \"\\%1\" in a quoted text").arg(e)};
        }
    }
    throw LineError{QStringLiteral("missing closing quote")};
}

qint32 readDword(QStringView digits)
{
    const QStringView trimmed = digits.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 8)
        throw LineError{QStringLiteral("\"dword:\" must be followed by 1 to 8 hex digits")};
    quint32 number = 0;
    for (QChar c : trimmed) {
        const int d = hexDigit(c);
        if (d < 0)
            throw LineError{QStringLiteral("\"dword:\" must be followed by 1 to 8 hex digits")};
        number = number * 16 + quint32(d);
    }
    return qint32(number);
}

QByteArray readHexList(QStringView list)
{
    QByteArray bytes;
    const QStringView trimmed = list.trimmed();
    if (trimmed.isEmpty())
        return bytes;
    for (QStringView item : trimmed.split(u',')) {
        item = item.trimmed();
        const int high = item.size() == 2 ? hexDigit(item[0]) : -1;
        const int low = item.size() == 2 ? hexDigit(item[1]) : -1;
        if (high < 0 || low < 0)
            throw LineError{QStringLiteral("\"hex:\" must be followed by bytes like 0a,ff")};
        bytes.append(char(high * 16 + low));
    }
    return bytes;
}

bool startsWithWord(QStringView text, QStringView word) { return text.startsWith(word, Qt::CaseInsensitive); }

// The line (1-based) holding the first byte that is not valid UTF-8.
int firstInvalidUtf8Line(const QByteArray &data)
{
    int lineNumber = 1;
    for (QByteArrayView rest(data); !rest.isEmpty(); ++lineNumber) {
        const qsizetype end = rest.indexOf('\n');
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder.decode(end < 0 ? rest : rest.first(end)); // decoding is lazy until converted
        if (decoder.hasError() || end < 0)
            break;
        rest = rest.sliced(end + 1);
    }
    return lineNumber;
}

// Decodes the whole text once and cuts it into lines without line ends; the
// views point into `text`.
std::vector<QStringView> splitLines(const QByteArray &data, QString &text, const QString &fileName)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    text = decoder.decode(data);
    if (decoder.hasError())
        throw RegistryError(
            parseError(fileName, firstInvalidUtf8Line(data), QStringLiteral("the text is not valid UTF-8")));
    QStringView rest(text);
    if (rest.startsWith(QChar(0xFEFF)))
        rest = rest.sliced(1); // a byte-order mark written by some editors
    std::vector<QStringView> lines;
    lines.reserve(size_t(data.count('\n')) + 1);
    for (;;) {
        const qsizetype end = rest.indexOf(u'\n');
        QStringView line = end < 0 ? rest : rest.first(end);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.size() > MaxLineLength)
            throw RegistryError(parseError(fileName, int(lines.size()) + 1,
                                           QStringLiteral("the line is longer than %1 characters").arg(MaxLineLength)));
        lines.push_back(line);
        if (end < 0)
            break;
        rest = rest.sliced(end + 1);
    }
    return lines;
}

class Parser {
public:
    explicit Parser(const std::vector<QStringView> &lines) : m_lines(lines) {}

    void run(std::vector<RegSection> &sections)
    {
        bool sawHeader = false;
        for (m_index = 0; m_index < m_lines.size(); ++m_index) {
            const QStringView line = m_lines[m_index].trimmed();
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            if (!sawHeader) {
                if (line != u"REGEDIT4" && line != u"Windows Registry Editor Version 5.00")
                    throw LineError{QStringLiteral("the first line must be \"REGEDIT4\"")};
                sawHeader = true;
                continue;
            }
            if (line.startsWith(u'[')) {
                sections.push_back(readSection(line));
                continue;
            }
            if (line.startsWith(u'"') || line.startsWith(u'@')) {
                if (sections.empty())
                    throw LineError{QStringLiteral("a value before the first [key] line")};
                sections.back().entries.push_back(readEntry(line));
                continue;
            }
            throw LineError{QStringLiteral("expected a [key] line or a \"name\"=value line")};
        }
    }

    int lineNumber() const { return int(m_index) + 1; }

private:
    RegSection readSection(QStringView line)
    {
        const qsizetype close = line.lastIndexOf(u']');
        if (close < 0)
            throw LineError{QStringLiteral("missing \"]\" at the end of the key line")};
        if (close != line.size() - 1)
            throw LineError{QStringLiteral("unexpected text after \"]\"")};
        RegSection section;
        section.line = lineNumber();
        QStringView path = line.mid(1, close - 1);
        if (path.startsWith(u'-')) {
            section.remove = true;
            path = path.mid(1);
        }
        if (path.isEmpty())
            throw LineError{QStringLiteral("empty key name")};
        section.path = path.toString();
        return section;
    }

    RegEntry readEntry(QStringView line)
    {
        RegEntry entry;
        entry.line = lineNumber();
        qsizetype pos = 0;
        if (line[0] == u'@')
            pos = 1;
        else
            entry.value.name = readQuoted(line, pos);
        skipBlanks(line, pos);
        if (pos >= line.size() || line[pos] != u'=')
            throw LineError{QStringLiteral("missing \"=\" after the value name")};
        ++pos;
        skipBlanks(line, pos);
        const QStringView data = line.mid(pos);
        if (data.startsWith(u'"')) {
            entry.value.type = ValueType::String;
            entry.value.text = readQuoted(line, pos);
            expectLineEnd(line, pos);
        } else if (data == u"-") {
            entry.remove = true;
        } else if (startsWithWord(data, u"dword:")) {
            entry.value.type = ValueType::Integer;
            entry.value.number = readDword(data.mid(6));
        } else if (startsWithWord(data, u"hex:")) {
            entry.value.type = ValueType::Binary;
            entry.value.bytes = readHexList(joinContinuations(data.mid(4)));
        } else if (startsWithWord(data, u"hex(")) {
            throw LineError{QStringLiteral("unsupported value type \"%1\"").arg(data.left(data.indexOf(u':') + 1))};
        } else {
            throw LineError{QStringLiteral("unknown value data \"%1\"").arg(data)};
        }
        return entry;
    }

    // "hex:01,02,\" continues on the next line.
    QString joinContinuations(QStringView first)
    {
        QString list = first.toString();
        while (list.endsWith(u'\\')) {
            list.chop(1);
            if (m_index + 1 >= m_lines.size())
                throw LineError{QStringLiteral("the hex list continues past the end of the file")};
            ++m_index;
            list += m_lines[m_index].trimmed();
        }
        return list;
    }

    const std::vector<QStringView> &m_lines;
    size_t m_index = 0;
};

bool needsEscape(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'\\' || c == u'"'; }

void appendEscaped(QString &out, const QString &text)
{
    out += u'"';
    if (std::none_of(text.cbegin(), text.cend(), needsEscape)) {
        out += text;
        out += u'"';
        return;
    }
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += u"\\\\";
            break;
        case '"':
            out += u"\\\"";
            break;
        case '\n':
            out += u"\\n";
            break;
        case '\r':
            out += u"\\r";
            break;
        case '\t':
            out += u"\\t";
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

void appendValue(QString &out, const HiveValue &value)
{
    if (value.name.isEmpty())
        out += u'@';
    else
        appendEscaped(out, value.name);
    out += u'=';
    switch (value.type) {
    case ValueType::String:
        appendEscaped(out, value.text);
        break;
    case ValueType::Integer:
        out += u"dword:";
        for (int shift = 28; shift >= 0; shift -= 4)
            out += QLatin1Char("0123456789abcdef"[(quint32(value.number) >> shift) & 0xf]);
        break;
    case ValueType::Binary:
    case ValueType::None:
        out += u"hex:";
        out += QString::fromLatin1(value.bytes.toHex(','));
        break;
    }
    out += u'\n';
}

} // namespace

QString parseError(const QString &fileName, int line, const QString &what)
{
    return QStringLiteral("%1, line %2: %3").arg(QDir::toNativeSeparators(fileName)).arg(line).arg(what);
}

std::vector<RegSection> parseRegText(const QByteArray &data, const QString &fileName)
{
    QString text;
    const std::vector<QStringView> lines = splitLines(data, text, fileName);
    std::vector<RegSection> sections;
    Parser parser(lines);
    try {
        parser.run(sections);
    } catch (const LineError &error) {
        throw RegistryError(parseError(fileName, parser.lineNumber(), error.what));
    }
    return sections;
}

QByteArray regTextHeader() { return QByteArrayLiteral("REGEDIT4\n\n"); }

void appendRegText(QString &out, const HiveKey &key, const QString &path)
{
    out += u'[';
    out += path;
    out += u"]\n";
    for (const HiveValue &value : key.values())
        appendValue(out, value);
    out += u'\n';
    for (const auto &child : key.children())
        appendRegText(out, *child, path + u'\\' + child->name());
}

QString quoteRegString(const QString &text)
{
    QString out;
    appendEscaped(out, text);
    return out;
}

} // namespace qgt::reg::detail
