#include "FormText.h"

#include "FloatText.h"

#include <QFile>
#include <QSaveFile>

#include <cstdint>
#include <cstring>

namespace qgt::vcl {

FormTextError::FormTextError(const QString &message) : Exception(message) {}

FormTextError::~FormTextError() = default;

namespace {

// The reader's value types, numbered as in the stream.
enum ValueType : uint8_t {
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String
};

// Filer flags of an object's prefix byte (0xF0 | flags).
constexpr uint8_t ffInherited = 1;
constexpr uint8_t ffChildPos = 2;
constexpr uint8_t ffInline = 4;

constexpr int LineLength = 64;   // string pieces per line
constexpr int BytesPerLine = 32; // binary data per line

// Bounds-checked reading of the little-endian stream; every read names what
// it was reading, so a short file says where and why it ended.
class StreamReader {
public:
    explicit StreamReader(const QByteArray &data) : m_data(data) {}

    qsizetype position() const { return m_pos; }
    void seek(qsizetype position) { m_pos = position; }

    const unsigned char *take(qsizetype count, const char *what)
    {
        if (count < 0 || count > m_data.size() - m_pos)
            throw FormTextError(QStringLiteral("The form file is truncated: %1 at byte %2 needs %3 bytes, %4 left.")
                                    .arg(QLatin1String(what))
                                    .arg(m_pos)
                                    .arg(count)
                                    .arg(m_data.size() - m_pos));
        const auto *bytes = reinterpret_cast<const unsigned char *>(m_data.constData()) + m_pos;
        m_pos += count;
        return bytes;
    }

    uint8_t peekByte(const char *what)
    {
        const uint8_t value = *take(1, what);
        --m_pos;
        return value;
    }

    uint8_t byte(const char *what) { return *take(1, what); }

    uint64_t unsignedValue(int size, const char *what)
    {
        const unsigned char *bytes = take(size, what);
        uint64_t value = 0;
        for (int i = size; i-- > 0;)
            value = (value << 8) | bytes[i];
        return value;
    }

    int32_t int32(const char *what) { return int32_t(uint32_t(unsignedValue(4, what))); }

    // A length given by the stream, checked against what is left before
    // anything is allocated for it.
    qsizetype length32(qsizetype unitSize, const char *what)
    {
        const qsizetype start = m_pos;
        const int32_t count = int32(what);
        if (count < 0)
            throw FormTextError(QStringLiteral("The form file is damaged: %1 at byte %2 has the negative length %3.")
                                    .arg(QLatin1String(what))
                                    .arg(start)
                                    .arg(count));
        if (qsizetype(count) > (m_data.size() - m_pos) / unitSize)
            throw FormTextError(QStringLiteral("The form file is truncated: %1 at byte %2 claims %3 bytes, %4 left.")
                                    .arg(QLatin1String(what))
                                    .arg(start)
                                    .arg(qsizetype(count) * unitSize)
                                    .arg(m_data.size() - m_pos));
        return count;
    }

    QByteArray shortString(const char *what)
    {
        const uint8_t length = byte(what);
        return bytes(length, what);
    }

    QByteArray bytes(qsizetype count, const char *what)
    {
        const unsigned char *start = take(count, what);
        return QByteArray(reinterpret_cast<const char *>(start), count);
    }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

class Converter {
public:
    Converter(const QByteArray &binary, const FormTextLimits &limits) : m_in(binary), m_limits(limits) {}

    QByteArray run()
    {
        skipResourceHeader();
        const qsizetype signatureAt = m_in.position();
        if (std::memcmp(m_in.take(4, "the signature"), "TPF0", 4) != 0)
            throw FormTextError(
                QStringLiteral("This is not a binary form file: no \"TPF0\" signature at byte %1.").arg(signatureAt));
        convertObject();
        return m_out;
    }

private:
    // A form resource starts with 0xFF, the type RT_RCDATA (10), the
    // resource name ending in a zero byte, then 2 bytes of flags and 4 of
    // size. A file without it is taken as a bare stream.
    void skipResourceHeader()
    {
        if (m_in.peekByte("the signature") != 0xFF)
            return;
        m_in.byte("the resource header");
        if (m_in.unsignedValue(2, "the resource type") != 10)
            throw FormTextError(
                QStringLiteral("This is not a binary form file: its resource type is not 10 (RCDATA)."));
        while (m_in.byte("the resource name") != 0) {
        }
        m_in.take(6, "the resource header");
    }

    // ---- output ----

    void write(const QByteArray &text) { write(text.constData(), text.size()); }

    void write(const char *text, qsizetype size)
    {
        if (size > m_limits.maxTextSize - m_out.size())
            throw FormTextError(
                QStringLiteral("The text form would be larger than %1 bytes (at byte %2 of the form file).")
                    .arg(m_limits.maxTextSize)
                    .arg(m_in.position()));
        m_out.append(text, size);
    }

    void write(const char *text) { write(text, qsizetype(std::strlen(text))); }

    void writeIndent()
    {
        for (int i = 0; i < m_level; ++i)
            write("  ", 2);
    }

    void newLine()
    {
        write("\n", 1);
        writeIndent();
    }

    // Objects, lists and collections count towards the nesting limit; a
    // string's continuation indent only raises the level for its own lines.
    class Nested {
    public:
        Nested(Converter &converter, const char *what) : m_converter(converter)
        {
            if (++m_converter.m_depth > m_converter.m_limits.maxNesting)
                throw FormTextError(QStringLiteral("The form file nests %1 deeper than %2 levels (at byte %3).")
                                        .arg(QLatin1String(what))
                                        .arg(m_converter.m_limits.maxNesting)
                                        .arg(m_converter.m_in.position()));
            ++m_converter.m_level;
        }
        ~Nested()
        {
            --m_converter.m_depth;
            --m_converter.m_level;
        }
        Nested(const Nested &) = delete;
        Nested &operator=(const Nested &) = delete;

    private:
        Converter &m_converter;
    };

    // ---- list structure ----

    bool endOfList() { return m_in.peekByte("a list") == vaNull; }

    void readListEnd()
    {
        const qsizetype at = m_in.position();
        if (m_in.byte("the end of a list") != vaNull)
            throw FormTextError(QStringLiteral("The form file is damaged: a list does not end at byte %1.").arg(at));
    }

    // ---- objects and properties ----

    void convertObject()
    {
        convertHeader();
        {
            Nested nested(*this, "objects");
            while (!endOfList())
                convertProperty();
            readListEnd();
            while (!endOfList())
                convertObject();
            readListEnd();
        }
        writeIndent();
        write("end\n");
    }

    void convertHeader()
    {
        uint8_t flags = 0;
        QByteArray position;
        if ((m_in.peekByte("an object") & 0xF0) == 0xF0) {
            flags = m_in.byte("an object") & 0x0F;
            if (flags & ffChildPos)
                position = QByteArray::number(readInteger("the child position"));
        }
        const QByteArray className = m_in.shortString("a class name");
        m_objectName = m_in.shortString("an object name");
        writeIndent();
        if (flags & ffInherited)
            write("inherited ");
        else if (flags & ffInline)
            write("inline ");
        else
            write("object ");
        if (!m_objectName.isEmpty()) {
            write(m_objectName);
            write(": ");
        }
        write(className);
        if (flags & ffChildPos) {
            write(" [");
            write(position);
            write("]");
        }
        write("\n");
        if (m_objectName.isEmpty())
            m_objectName = className;
    }

    void convertProperty()
    {
        writeIndent();
        m_propertyName = m_in.shortString("a property name");
        write(m_propertyName);
        write(" = ");
        convertValue();
        write("\n");
    }

    int64_t readInteger(const char *what)
    {
        const qsizetype at = m_in.position();
        switch (m_in.byte(what)) {
        case vaInt8:
            return int8_t(m_in.unsignedValue(1, what));
        case vaInt16:
            return int16_t(m_in.unsignedValue(2, what));
        case vaInt32:
            return int32_t(m_in.unsignedValue(4, what));
        default:
            throw FormTextError(QStringLiteral("The form file is damaged: %1 at byte %2 is not an integer.")
                                    .arg(QLatin1String(what))
                                    .arg(at));
        }
    }

    // ---- values ----

    void convertValue()
    {
        const qsizetype at = m_in.position();
        const uint8_t type = m_in.byte("a property value");
        switch (type) {
        case vaList:
            convertList();
            break;
        case vaInt8:
        case vaInt16:
        case vaInt32:
            m_in.seek(at);
            write(QByteArray::number(readInteger("an integer")));
            break;
        case vaInt64:
            write(QByteArray::number(qint64(m_in.unsignedValue(8, "a 64-bit integer"))));
            break;
        case vaExtended:
            write(extendedToText(m_in.take(10, "a floating-point value")));
            break;
        case vaSingle:
            write(singleToText(m_in.take(4, "a single-precision value")));
            write("s");
            break;
        case vaCurrency:
            write(integerAsFloatToText(int64_t(m_in.unsignedValue(8, "a currency value"))));
            write("c");
            break;
        case vaDate:
            write(doubleToText(m_in.take(8, "a date")));
            write("d");
            break;
        case vaString:
            writeAnsiString(m_in.shortString("a string"));
            break;
        case vaLString:
            writeAnsiString(m_in.bytes(m_in.length32(1, "a long string"), "a long string"));
            break;
        case vaWString:
            writeWideString(readWideString());
            break;
        case vaUTF8String: {
            const QByteArray utf8 = m_in.bytes(m_in.length32(1, "a UTF-8 string"), "a UTF-8 string");
            writeWideString(QString::fromUtf8(utf8));
            break;
        }
        case vaIdent:
            write(m_in.shortString("an identifier"));
            break;
        case vaFalse:
            write("False");
            break;
        case vaTrue:
            write("True");
            break;
        case vaNil:
            write("nil");
            break;
        case vaNull:
            write("Null");
            break;
        case vaBinary:
            convertBinary();
            break;
        case vaSet:
            convertSet();
            break;
        case vaCollection:
            convertCollection();
            break;
        default:
            throw FormTextError(
                QStringLiteral("The form file is damaged: property %1.%2 has the unknown value type %3 at byte %4.")
                    .arg(QString::fromLatin1(m_objectName), QString::fromLatin1(m_propertyName))
                    .arg(type)
                    .arg(at));
        }
    }

    void convertList()
    {
        write("(");
        {
            Nested nested(*this, "lists");
            while (!endOfList()) {
                newLine();
                convertValue();
            }
            readListEnd();
        }
        write(")");
    }

    void convertSet()
    {
        write("[");
        for (int count = 0;; ++count) {
            const QByteArray name = m_in.shortString("a set element");
            if (name.isEmpty())
                break;
            if (count > 0)
                write(", ");
            write(name);
        }
        write("]");
    }

    void convertCollection()
    {
        write("<");
        {
            Nested nested(*this, "collections");
            while (!endOfList()) {
                newLine();
                write("item");
                const uint8_t next = m_in.peekByte("a collection item");
                if (next == vaInt8 || next == vaInt16 || next == vaInt32) {
                    write(" [");
                    convertValue();
                    write("]");
                }
                write("\n");
                const qsizetype at = m_in.position();
                if (m_in.byte("a collection item") != vaList)
                    throw FormTextError(
                        QStringLiteral("The form file is damaged: the collection item at byte %1 is not a list.")
                            .arg(at));
                ++m_level;
                while (!endOfList())
                    convertProperty();
                readListEnd();
                --m_level;
                writeIndent();
                write("end");
            }
            readListEnd();
        }
        write(">");
    }

    void convertBinary()
    {
        qsizetype count = m_in.length32(1, "binary data");
        const bool multiLine = count >= BytesPerLine;
        static const char hexDigits[] = "0123456789ABCDEF";
        write("{");
        ++m_level;
        while (count > 0) {
            if (multiLine)
                newLine();
            const qsizetype chunk = qMin<qsizetype>(count, BytesPerLine);
            const unsigned char *bytes = m_in.take(chunk, "binary data");
            char hex[BytesPerLine * 2];
            for (qsizetype i = 0; i < chunk; ++i) {
                hex[2 * i] = hexDigits[bytes[i] >> 4];
                hex[2 * i + 1] = hexDigits[bytes[i] & 0x0F];
            }
            write(hex, chunk * 2);
            count -= chunk;
        }
        --m_level;
        write("}");
    }

    QString readWideString()
    {
        const qsizetype count = m_in.length32(2, "a wide string");
        const unsigned char *bytes = m_in.take(count * 2, "a wide string");
        QString text(count, Qt::Uninitialized);
        for (qsizetype i = 0; i < count; ++i)
            text[i] = QChar(char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        return text;
    }

    // Printable runs go in quotes; control characters and the apostrophe
    // become "#nn". Strings longer than a line start on a new line and are
    // cut into " +"-joined pieces of LineLength characters.
    template <typename CharAt, typename IsPlain>
    void writeQuoted(qsizetype length, CharAt charAt, IsPlain isPlain)
    {
        if (length == 0) {
            write("''");
            return;
        }
        ++m_level;
        if (length > LineLength)
            newLine();
        qsizetype i = 0;
        qsizetype lineStart = 0;
        QByteArray piece;
        do {
            bool lineBreak = false;
            if (isPlain(charAt(i))) {
                const qsizetype start = i;
                do {
                    ++i;
                } while (i < length && isPlain(charAt(i)) && i - lineStart < LineLength);
                lineBreak = i - lineStart >= LineLength;
                piece.clear();
                for (qsizetype j = start; j < i; ++j)
                    piece.append(char(charAt(j)));
                write("'");
                write(piece);
                write("'");
            } else {
                write("#");
                write(QByteArray::number(charAt(i)));
                ++i;
                lineBreak = i - lineStart >= LineLength;
            }
            if (lineBreak && i < length) {
                write(" +");
                newLine();
                lineStart = i;
            }
        } while (i < length);
        --m_level;
    }

    // ANSI strings keep characters of 128 and up as they are.
    void writeAnsiString(const QByteArray &text)
    {
        writeQuoted(
            text.size(), [&](qsizetype i) { return unsigned(uint8_t(text[i])); },
            [](unsigned c) { return c >= ' ' && c != '\''; });
    }

    // Wide strings write everything outside printable ASCII as "#n" with the
    // character's UTF-16 code.
    void writeWideString(const QString &text)
    {
        writeQuoted(
            text.size(), [&](qsizetype i) { return unsigned(text[i].unicode()); },
            [](unsigned c) { return c >= ' ' && c != '\'' && c <= 127; });
    }

    StreamReader m_in;
    const FormTextLimits &m_limits;
    QByteArray m_out;
    int m_level = 0; // indentation
    int m_depth = 0; // nesting of objects, lists and collections
    QByteArray m_objectName;
    QByteArray m_propertyName;
};

} // namespace

QByteArray formBinaryToText(const QByteArray &binary, const FormTextLimits &limits)
{
    return Converter(binary, limits).run();
}

QByteArray formFileToText(const QString &fileName, const FormTextLimits &limits)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw FormTextError(QStringLiteral("Cannot open the form file %1: %2").arg(fileName, file.errorString()));
    if (file.size() > MaxFormFileSize)
        throw FormTextError(
            QStringLiteral("The form file %1 is larger than %2 bytes.").arg(fileName).arg(MaxFormFileSize));
    const QByteArray binary = file.read(MaxFormFileSize + 1);
    if (binary.size() > MaxFormFileSize)
        throw FormTextError(
            QStringLiteral("The form file %1 is larger than %2 bytes.").arg(fileName).arg(MaxFormFileSize));
    if (file.error() != QFileDevice::NoError)
        throw FormTextError(QStringLiteral("Cannot read the form file %1: %2").arg(fileName, file.errorString()));
    try {
        return formBinaryToText(binary, limits);
    } catch (const FormTextError &error) {
        throw FormTextError(fileName + QStringLiteral(": ") + error.message());
    }
}

void convertFormFile(const QString &inFile, const QString &outFile)
{
    const QByteArray text = formFileToText(inFile);
    QSaveFile out(outFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        throw FormTextError(QStringLiteral("Cannot write the text form %1: %2").arg(outFile, out.errorString()));
}

} // namespace qgt::vcl
