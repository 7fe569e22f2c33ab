#include "vcl/FormText.h"

#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

using namespace qgt::vcl;

namespace {

// ---- a small writer of binary forms, byte by byte as TWriter lays them out ----

QByteArray le(uint64_t value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char(uint8_t(value >> (8 * i))));
    return bytes;
}

QByteArray shortStr(const QByteArray &text) { return char(text.size()) + text; }

QByteArray join(std::initializer_list<QByteArray> parts)
{
    QByteArray all;
    for (const QByteArray &part : parts)
        all += part;
    return all;
}

QByteArray int8(int v) { return "\x02" + le(uint64_t(v), 1); }
QByteArray int16(int v) { return "\x03" + le(uint64_t(v), 2); }
QByteArray int32(int v) { return "\x04" + le(uint64_t(v), 4); }
QByteArray int64(int64_t v) { return "\x13" + le(uint64_t(v), 8); }
QByteArray extended(uint64_t mantissa, uint16_t signAndExponent)
{
    return "\x05" + le(mantissa, 8) + le(signAndExponent, 2);
}
QByteArray single(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return "\x0F" + le(bits, 4);
}
QByteArray currency(int64_t raw) { return "\x10" + le(uint64_t(raw), 8); }
QByteArray date(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return "\x11" + le(bits, 8);
}
QByteArray str(const QByteArray &text) { return "\x06" + shortStr(text); }
QByteArray lstr(const QByteArray &text) { return "\x0C" + le(uint64_t(text.size()), 4) + text; }
QByteArray utf8(const QString &text)
{
    const QByteArray b = text.toUtf8();
    return "\x14" + le(uint64_t(b.size()), 4) + b;
}
QByteArray ident(const QByteArray &name) { return "\x07" + shortStr(name); }
QByteArray binary(const QByteArray &data) { return "\x0A" + le(uint64_t(data.size()), 4) + data; }

QByteArray wstr(const QString &text)
{
    QByteArray bytes = "\x12" + le(uint64_t(text.size()), 4);
    for (QChar c : text)
        bytes += le(c.unicode(), 2);
    return bytes;
}

QByteArray set(std::initializer_list<QByteArray> names)
{
    QByteArray bytes = "\x0B";
    for (const QByteArray &name : names)
        bytes += shortStr(name);
    return bytes + '\0';
}

QByteArray list(std::initializer_list<QByteArray> values) { return "\x01" + join(values) + '\0'; }

QByteArray collection(std::initializer_list<QByteArray> items) { return "\x0E" + join(items) + '\0'; }

// One collection item: an optional index value, then its properties.
QByteArray item(const QByteArray &properties, const QByteArray &index = {})
{
    return index + "\x01" + properties + '\0';
}

QByteArray prop(const QByteArray &name, const QByteArray &value) { return shortStr(name) + value; }

QByteArray object(const QByteArray &className, const QByteArray &name, const QByteArray &properties,
                  const QByteArray &children = {}, const QByteArray &prefix = {})
{
    return prefix + shortStr(className) + shortStr(name) + properties + '\0' + children + '\0';
}

QByteArray form(const QByteArray &root) { return "TPF0" + root; }

QByteArray oneProperty(const QByteArray &value) { return form(object("TForm1", "Form1", prop("P", value))); }

// The form resource header Delphi writes before the stream.
QByteArray resource(const QByteArray &stream, const QByteArray &name = "TFORM1")
{
    return QByteArray("\xFF\x0A\x00", 3) + name + '\0' + QByteArray("\x30\x10", 2) + le(uint64_t(stream.size()), 4)
           + stream;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The real forms of the repository's test data.
QString formsDir() { return qgt::test::testDataDir() + QStringLiteral("/forms"); }

QStringList realForms() { return QDir(formsDir()).entryList({QStringLiteral("*.dfm")}, QDir::Files, QDir::Name); }

QString conversionError(const QByteArray &binary, const FormTextLimits &limits = {})
{
    try {
        formBinaryToText(binary, limits);
    } catch (const FormTextError &error) {
        return error.message();
    }
    return QStringLiteral("(converted without error)");
}

struct ValueCase {
    const char *what;
    QByteArray value;
    QByteArray expected; // the text after "P = "
};

} // namespace

// ---- real forms ----

TEST(FormText, EveryRealFormConvertsToTheTextTheIdeWrote)
{
    const QStringList forms = realForms();
    ASSERT_FALSE(forms.isEmpty()) << "no *.dfm in " << formsDir().toStdString() << " (the test data is missing)";
    for (const QString &name : forms) {
        const QString base = formsDir() + u'/' + name.chopped(4);
        // The stored texts lack the final line break the converter writes.
        const QByteArray expected = readFile(base + QStringLiteral(".txt")) + '\n';
        EXPECT_EQ(formFileToText(base + QStringLiteral(".dfm")), expected) << name.toStdString();
    }
}

TEST(FormText, AStreamWithoutTheResourceHeaderConvertsTheSame)
{
    const QByteArray file = readFile(formsDir() + QStringLiteral("/hello_hello.dfm"));
    const qsizetype signature = file.indexOf("TPF0");
    ASSERT_GT(signature, 0);
    EXPECT_EQ(formBinaryToText(file.mid(signature)), formBinaryToText(file));
}

// ---- every value type ----

TEST(FormText, EveryValueTypeIsWrittenAsTheClassLibraryWritesIt)
{
    const QByteArray a64(64, 'a');
    const ValueCase cases[] = {
        {"8-bit integer", int8(-128), "-128"},
        {"16-bit integer", int16(-300), "-300"},
        {"32-bit integer", int32(70000), "70000"},
        {"64-bit integer", int64(5000000000LL), "5000000000"},
        {"extended float", extended(0xC000000000000000ull, 0x3FFF), "1.5"},
        {"large extended float", extended(0xE35FA931A0000000ull, 0x4030), "1E15"},
        {"single float", single(1.5f), "1.5s"},
        {"currency, written as its count of ten-thousandths", currency(15000), "15000c"},
        {"date", date(36526.5), "36526.5d"},
        {"empty string", str(""), "''"},
        {"plain string", str("Form1"), "'Form1'"},
        {"apostrophe as #39", str("Mary's"), "'Mary'#39's'"},
        {"control characters as #nn", str("a\r\nb"), "'a'#13#10'b'"},
        {"only a control character", str("\t"), "#9"},
        {"characters of 128 and up stay in ANSI strings", str("caf\xE9 \xFF"), "'caf\xE9 \xFF'"},
        {"long string type with short text", lstr("Hello"), "'Hello'"},
        {"wide string: non-ASCII as #n", wstr(QStringLiteral("caf\u00E9 \u03A9")), "'caf'#233' '#937"},
        {"wide string: apostrophe and control", wstr(QStringLiteral("a'\tb")), "'a'#39#9'b'"},
        {"empty wide string", wstr(QString()), "''"},
        {"UTF-8 string written as a wide string", utf8(QStringLiteral("d\u00E9j\u00E0")), "'d'#233'j'#224"},
        {"identifier", ident("clWindowText"), "clWindowText"},
        {"true", "\x09", "True"},
        {"false", "\x08", "False"},
        {"nil", "\x0D", "nil"},
        {"null", QByteArray(1, '\0'), "Null"},
        {"set", set({"akLeft", "akTop"}), "[akLeft, akTop]"},
        {"empty set", set({}), "[]"},
        {"list closes on the last item's line", list({str("one"), int8(2)}), "(\n    'one'\n    2)"},
        {"nested lists", list({list({int8(1)}), list({})}), "(\n    (\n      1)\n    ())"},
        {"empty list", list({}), "()"},
        {"empty binary", binary({}), "{}"},
        {"binary under 32 bytes stays on one line", binary(QByteArray::fromHex("00ff10ab")), "{00FF10AB}"},
        {"binary of 32 bytes gets its own line", binary(QByteArray(32, '\x5A')),
         "{\n    " + QByteArray(64, '5').replace("55", "5A") + "}"},
        {"binary in lines of 32 bytes", binary(QByteArray(33, '\x01')),
         "{\n    " + QByteArray(32, '\x01').toHex().toUpper() + "\n    01}"},
        {"string of 64 characters stays on the line", str(a64), "'" + a64 + "'"},
        {"string over 64 characters starts a new line and is split", str(a64 + "bc"),
         "\n    '" + a64 + "' +\n    'bc'"},
        {"long string split into several pieces", lstr(a64 + a64 + "z"),
         "\n    '" + a64 + "' +\n    '" + a64 + "' +\n    'z'"},
        {"a #nn at the line's end splits after it", str(QByteArray(63, 'a') + "'" + "bbbbbbbbbb"),
         "\n    '" + QByteArray(63, 'a') + "'#39 +\n    'bbbbbbbbbb'"},
        {"no continuation after the last piece", str(QByteArray(63, 'a') + "\r\n"),
         "\n    '" + QByteArray(63, 'a') + "'#13 +\n    #10"},
        {"strings inside a list split one level deeper", list({str(a64 + "x")}),
         "(\n    \n      '" + a64 + "' +\n      'x')"},
        {"empty collection", collection({}), "<>"},
        {"collection items", collection({item(prop("Caption", str("a"))), item(prop("Width", int16(300)))}),
         "<\n    item\n      Caption = 'a'\n    end\n    item\n      Width = 300\n    end>"},
        {"collection item with an index", collection({item(prop("Tag", int8(1)), int8(3))}),
         "<\n    item [3]\n      Tag = 1\n    end>"},
        {"collection inside a collection item",
         collection({item(prop("Sub", collection({item(prop("X", ident("y")))})))}),
         "<\n    item\n      Sub = <\n        item\n          X = y\n        end>\n    end>"},
    };
    for (const ValueCase &c : cases) {
        const QByteArray expected = "object Form1: TForm1\n  P = " + c.expected + "\nend\n";
        EXPECT_EQ(formBinaryToText(oneProperty(c.value)), expected) << c.what;
    }
}

// ---- objects ----

TEST(FormText, ObjectsNestWithTwoBlanksPerLevelAndShowTheirKind)
{
    const QByteArray children = join({
        object("TButton", "Ok", prop("Left", int8(8)) + prop("Font.Style", set({"fsBold"}))),
        object("TPanel", "Inner", prop("Top", int8(1)), object("TLabel", "Deep", prop("Caption", str("x")))),
        object("TEdit", "Base", {}, {}, QByteArray("\xF1")),
        object("TEdit", "Placed", prop("Tag", int8(5)), {}, "\xF3" + int8(2)),
        object("TFrame1", "Frame", {}, {}, QByteArray("\xF4")),
        object("TFrame2", "PlacedFrame", {}, {}, "\xF6" + int16(1000)),
        object("TTimer", "", {}),
    });
    const QByteArray expected = "inherited Form2: TForm2\n"
                                "  Caption = 'Two'\n"
                                "  object Ok: TButton\n"
                                "    Left = 8\n"
                                "    Font.Style = [fsBold]\n"
                                "  end\n"
                                "  object Inner: TPanel\n"
                                "    Top = 1\n"
                                "    object Deep: TLabel\n"
                                "      Caption = 'x'\n"
                                "    end\n"
                                "  end\n"
                                "  inherited Base: TEdit\n"
                                "  end\n"
                                "  inherited Placed: TEdit [2]\n"
                                "    Tag = 5\n"
                                "  end\n"
                                "  inline Frame: TFrame1\n"
                                "  end\n"
                                "  inline PlacedFrame: TFrame2 [1000]\n"
                                "  end\n"
                                "  object TTimer\n"
                                "  end\n"
                                "end\n";
    const QByteArray stream =
        form(object("TForm2", "Form2", prop("Caption", str("Two")), children, QByteArray("\xF1")));
    EXPECT_EQ(formBinaryToText(stream), expected);
    EXPECT_EQ(formBinaryToText(resource(stream)), expected);
}

TEST(FormText, HundredsOfNestedLevelsStillConvert)
{
    const int depth = 900;
    QByteArray objects = object("TPanel", "P", {});
    QByteArray lists = list({});
    for (int i = 1; i < depth; ++i) {
        objects = object("TPanel", "P", {}, objects);
        lists = "\x01" + lists + '\0';
    }
    const QByteArray objectText = formBinaryToText(form(objects));
    EXPECT_EQ(objectText.count("object P: TPanel\n"), depth);
    EXPECT_TRUE(objectText.contains(QByteArray(QByteArray(2 * (depth - 1), ' ') + "end\n")));
    const QByteArray listText = formBinaryToText(oneProperty(lists));
    EXPECT_EQ(listText.count('('), depth);
    EXPECT_TRUE(listText.contains(QByteArray(QByteArray(2 * depth, ' ') + "())")));
}

// ---- malformed files ----

TEST(FormText, MalformedFilesGiveAClearErrorInsteadOfText)
{
    const QByteArray hello = readFile(formsDir() + QStringLiteral("/hello_hello.dfm"));
    ASSERT_FALSE(hello.isEmpty());
    QByteArray deepObjects = object("TPanel", "P", {});
    QByteArray deepLists = list({});
    QByteArray deepCollections = collection({});
    for (int i = 0; i < 1000; ++i) {
        deepObjects = object("TPanel", "P", {}, deepObjects);
        deepLists = "\x01" + deepLists + '\0';
        deepCollections = "\x0E\x01" + shortStr("C") + deepCollections + QByteArray(3, '\0');
    }
    const struct {
        const char *what;
        QByteArray binary;
        const char *message;
    } cases[] = {
        {"empty file", {}, "truncated: the signature at byte 0"},
        {"text form instead of binary", "object Form1: TForm1\r\nend\r\n", "no \"TPF0\" signature at byte 0"},
        {"other signature", "TPF1" + object("T", "N", {}), "no \"TPF0\" signature"},
        {"resource of another type", resource(form(object("T", "N", {}))).replace(1, 1, "\x05"),
         "resource type is not 10"},
        {"resource name without its end", QByteArray("\xFF\x0A\x00TFORM", 8), "truncated: the resource name"},
        {"resource header cut short", QByteArray("\xFF\x0A\x00T\x00\x30\x10", 7), "truncated: the resource header"},
        {"resource header without stream", resource({}), "truncated: the signature"},
        {"form ends inside its properties", form(shortStr("TForm1") + shortStr("Form1") + prop("Left", int8(1))),
         "truncated: a list"},
        {"form ends inside a value", form(shortStr("TForm1") + shortStr("Form1") + prop("P", "\x04\x01\x02")),
         "truncated: an integer"},
        {"unknown value type", oneProperty("\x63"), "property Form1.P has the unknown value type 99"},
        {"Delphi 2009 double, unknown to Delphi 3", oneProperty("\x15" + le(0, 8)), "unknown value type 21"},
        {"negative long string length", oneProperty("\x0C" + le(0xFFFFFFFF, 4)), "negative length -1"},
        {"long string longer than the file", oneProperty("\x0C" + le(0x7FFFFFFF, 4) + "abc"),
         "claims 2147483647 bytes"},
        {"wide string longer than the file", oneProperty("\x12" + le(0x40000000, 4) + "ab"), "claims 2147483648 bytes"},
        {"UTF-8 string longer than the file", oneProperty("\x14" + le(0x7FFFFFF0, 4)), "a UTF-8 string"},
        {"binary data longer than the file", oneProperty("\x0A" + le(0x7FFFFFFF, 4) + "ab"), "binary data"},
        {"negative binary length", oneProperty("\x0A" + le(0x80000000, 4)), "negative length -2147483648"},
        {"set without its end",
         form(shortStr("TForm1") + shortStr("Form1")
              + prop("S", "\x0B\x02"
                          "ab\x02"
                          "cd")),
         "truncated: a set element"},
        {"list without its end", form(shortStr("TForm1") + shortStr("Form1") + prop("L", "\x01\x02\x01")), "truncated"},
        {"collection item that is not a list", oneProperty(QByteArray("\x0E\x06\x01x\x00", 5)),
         "collection item at byte"},
        {"child position that is not an integer", form(object("T", "N", {}, {}, "\xF2" + str("x"))),
         "the child position"},
        {"objects nested too deeply", form(deepObjects), "nests objects deeper than 1000 levels"},
        {"lists nested too deeply", oneProperty(deepLists), "nests lists deeper than 1000 levels"},
        {"collections nested too deeply", oneProperty(deepCollections), "nests collections deeper than 1000 levels"},
    };
    for (const auto &c : cases) {
        const QString message = conversionError(c.binary);
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << c.what << ": " << message.toStdString();
    }
}

TEST(FormText, EveryTruncationOfARealFormIsReportedNotMisread)
{
    const QByteArray hello = readFile(formsDir() + QStringLiteral("/hello_hello.dfm"));
    ASSERT_FALSE(hello.isEmpty());
    for (qsizetype size = 0; size < hello.size() - 2; ++size) {
        // The last two bytes end the root's child list and the root; every
        // shorter file lacks something the text needs.
        EXPECT_TRUE(conversionError(hello.left(size)).contains(QLatin1String("truncated"))) << "size " << size;
    }
}

TEST(FormText, TextLargerThanTheLimitIsRefused)
{
    // Deep indentation multiplies the text: each property line of a deep
    // object costs 4 bytes of file and 2 blanks per level of text.
    QByteArray properties;
    for (int i = 0; i < 200; ++i)
        properties += prop("T", int8(i));
    QByteArray nested = object("TPanel", "P", properties);
    for (int i = 0; i < 100; ++i)
        nested = object("TPanel", "P", {}, nested);
    FormTextLimits limits;
    EXPECT_GT(formBinaryToText(form(nested), limits).size(), 40000);
    limits.maxTextSize = 40000;
    EXPECT_TRUE(conversionError(form(nested), limits).contains(QLatin1String("larger than 40000 bytes")));
}

TEST(FormText, FileErrorsNameTheFile)
{
    QTemporaryDir dir;
    auto fileError = [](const QString &path) {
        try {
            formFileToText(path);
        } catch (const FormTextError &error) {
            return error.message();
        }
        return QStringLiteral("(converted without error)");
    };

    const QString missing = dir.filePath(QStringLiteral("missing.dfm"));
    EXPECT_TRUE(fileError(missing).startsWith(QStringLiteral("Cannot open the form file ") + missing))
        << fileError(missing).toStdString();

    const QString huge = dir.filePath(QStringLiteral("huge.dfm"));
    QFile hugeFile(huge);
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    ASSERT_TRUE(hugeFile.resize(MaxFormFileSize + 1)); // sparse: nothing is written
    hugeFile.close();
    EXPECT_EQ(fileError(huge),
              QStringLiteral("The form file %1 is larger than %2 bytes.").arg(huge).arg(MaxFormFileSize));

    const QString bad = dir.filePath(QStringLiteral("bad.dfm"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("TPF0\x06TForm1");
    file.close();
    EXPECT_TRUE(fileError(bad).startsWith(bad + QStringLiteral(": The form file is truncated")))
        << fileError(bad).toStdString();
}

TEST(FormText, ConvertingAFileReplacesTheTargetOnlyOnSuccess)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    convertFormFile(formsDir() + QStringLiteral("/eq_eqmain.dfm"), out);
    EXPECT_EQ(readFile(out), readFile(formsDir() + QStringLiteral("/eq_eqmain.txt")) + '\n');

    const QString bad = dir.filePath(QStringLiteral("bad.dfm"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("TPF0");
    file.close();
    EXPECT_THROW(convertFormFile(bad, out), FormTextError);
    EXPECT_EQ(readFile(out), readFile(formsDir() + QStringLiteral("/eq_eqmain.txt")) + '\n');
}

// ---- the dfm2txt program ----

namespace {

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun dfm2txt(const QStringList &arguments)
{
    QProcess process;
    process.start(qgt::test::programPath(QStringLiteral("dfm2txt")), arguments);
    ProgramRun run;
    EXPECT_TRUE(process.waitForFinished(30000));
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

TEST(Dfm2txt, WritesTheTextToStandardOutputOrToTheGivenFile)
{
    const QString in = formsDir() + QStringLiteral("/proxs_pxmain.dfm");
    const QByteArray expected = readFile(formsDir() + QStringLiteral("/proxs_pxmain.txt")) + '\n';
    const ProgramRun toStdout = dfm2txt({in});
    EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err.toStdString();
    EXPECT_EQ(toStdout.out, expected);

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("pxmain.txt"));
    const ProgramRun toFile = dfm2txt({in, out});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    EXPECT_TRUE(toFile.out.isEmpty());
    EXPECT_EQ(readFile(out), expected);
}

TEST(Dfm2txt, BadInputEndsWithAMessageAndANonZeroExit)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.dfm"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(oneProperty("\x63"));
    file.close();
    const QString out = dir.filePath(QStringLiteral("bad.txt"));

    const ProgramRun damaged = dfm2txt({bad, out});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.err.startsWith(QByteArray("dfm2txt: " + bad.toUtf8() + ": "))) << damaged.err.toStdString();
    EXPECT_TRUE(damaged.err.contains("unknown value type 99"));
    EXPECT_FALSE(QFile::exists(out));

    const ProgramRun missing = dfm2txt({dir.filePath(QStringLiteral("none.dfm"))});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("Cannot open the form file")) << missing.err.toStdString();
    EXPECT_TRUE(missing.out.isEmpty());

    const ProgramRun usage = dfm2txt({});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.startsWith("usage: dfm2txt IN [OUT]"));
}
