// Free Pascal as an independent peer: its ObjectTextToBinary reads texts in
// the class library's format and writes the same bytes Delphi does, so
// texts written here by hand become binary forms the converter must turn
// back into exactly those texts. Its own binary-to-text output differs from
// the class library's and is never used. Skips when `fpc` is not installed.
#include "vcl/FormText.h"

#include "testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace qgt::vcl;

namespace {

const char TextToBinarySource[] = R"(program txt2bin;
{$mode objfpc}{$H+}
uses Classes, SysUtils;
var
  Input, Output: TFileStream;
begin
  Input := TFileStream.Create(ParamStr(1), fmOpenRead);
  Output := TFileStream.Create(ParamStr(2), fmCreate);
  try
    ObjectTextToBinary(Input, Output);
  finally
    Output.Free;
    Input.Free;
  end;
end.
)";

QByteArray readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

class FormTextPeer : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
        if (fpc.isEmpty())
            return;
        s_dir = std::make_unique<QTemporaryDir>();
        const QString source = s_dir->filePath(QStringLiteral("txt2bin.pas"));
        if (!writeFile(source, TextToBinarySource))
            return;
        QProcess compile;
        compile.setWorkingDirectory(s_dir->path());
        compile.start(fpc, {QStringLiteral("-v0"), QStringLiteral("-FE") + s_dir->path(), source});
        if (compile.waitForFinished(120000) && compile.exitCode() == 0)
            s_converter = s_dir->filePath(QStringLiteral("txt2bin"));
        else
            s_compileOutput = compile.readAll();
    }

    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override
    {
        if (s_dir == nullptr)
            GTEST_SKIP()
                << "Free Pascal (Debian package fpc) is not installed; the cross-check with its form conversion is skipped.";
        ASSERT_FALSE(s_converter.isEmpty()) << "fpc could not build the text-to-binary helper:\n"
                                            << s_compileOutput.toStdString();
    }

    // The binary stream Free Pascal makes of a form text.
    QByteArray peerBinary(const QByteArray &text)
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("form.txt"));
        const QString out = dir.filePath(QStringLiteral("form.bin"));
        EXPECT_TRUE(writeFile(in, text));
        QProcess process;
        process.start(s_converter, {in, out});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << "fpc could not read this text:\n"
                                         << text.toStdString() << process.readAll().toStdString();
        return readFile(out);
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QString s_converter;
    static QByteArray s_compileOutput;
};

std::unique_ptr<QTemporaryDir> FormTextPeer::s_dir;
QString FormTextPeer::s_converter;
QByteArray FormTextPeer::s_compileOutput;

QString formsDir() { return qgt::test::testDataDir() + QStringLiteral("/forms"); }

QByteArray repeated(const char *piece, int times) { return QByteArray(piece).repeated(times); }

struct TextCase {
    const char *what;
    QByteArray text;
    QByteArray expected = {}; // when the class library writes the text differently
};

} // namespace

TEST_F(FormTextPeer, FreePascalTurnsTheRealTextsIntoTheRealBytes)
{
    const QStringList forms = QDir(formsDir()).entryList({QStringLiteral("*.dfm")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(forms.isEmpty()) << "no *.dfm in " << formsDir().toStdString() << " (the test data is missing)";
    for (const QString &name : forms) {
        const QString base = formsDir() + u'/' + name.chopped(4);
        const QByteArray dfm = readFile(base + QStringLiteral(".dfm"));
        const QByteArray stream = dfm.mid(dfm.indexOf("TPF0"));
        EXPECT_EQ(peerBinary(readFile(base + QStringLiteral(".txt"))), stream) << name.toStdString();
    }
}

TEST_F(FormTextPeer, TextsOfEveryValueTypeComeBackUnchangedThroughFreePascal)
{
    const QByteArray a64(64, 'a');
    const TextCase cases[] = {
        {"integers of each width", "object Form1: TForm1\n  A = 0\n  B = -128\n  C = 127\n  D = -32768\n  E = 70000\n"
                                   "  F = -2147483648\n  G = 5000000000\n  H = -9223372036854775807\nend\n"},
        {"extended floats",
         "object Form1: TForm1\n  A = 1.5\n  B = 1E15\n  C = 0.1\n  D = -2.5E-7\n  E = 0.333333333333333\n"
         "  F = 1.23456789012346E15\n  G = 0.0001\n  H = 1E-5\n  I = 123456789012345\n  J = 3.14159265358979\nend\n"},
        {"strings with quotes and control characters",
         "object Form1: TForm1\n  A = ''\n  B = 'Mary'#39's'\n  C = #9'tab'#13#10\n  D = #39\n"
         "  E = 'a '#39'quoted'#39' word'\nend\n"},
        {"doubled apostrophes come back as #39", "object Form1: TForm1\n  A = 'Mary''s'\n  B = ''''\nend\n",
         "object Form1: TForm1\n  A = 'Mary'#39's'\n  B = #39\nend\n"},
        {"wide strings", "object Form1: TForm1\n  A = 'caf'#233' '#937\n  B = #8364'5'\nend\n"},
        {"long strings in pieces", "object Form1: TForm1\n  A = \n    '" + a64 + "' +\n    '" + a64 + "' +\n    '" + a64
                                       + "' +\n    '" + a64 + "' +\n    'tail'\n  B = \n    '" + QByteArray(63, 'b')
                                       + "'#39 +\n    'cc'\n  C = '" + a64 + "'\nend\n"},
        {"identifiers, booleans, nil and sets",
         "object Form1: TForm1\n  Color = clBtnFace\n  A = True\n  B = False\n  C = nil\n"
         "  Anchors = [akLeft, akTop, akRight]\n  Empty = []\nend\n"},
        {"lists",
         "object Form1: TForm1\n  Lines.Strings = (\n    'one'\n    2\n    (\n      3.5\n      ())\n    \n      '" + a64
             + "' +\n      'x')\n  Empty = ()\nend\n"},
        {"collections",
         "object Form1: TForm1\n  Items = <\n    item\n      Caption = 'a'\n      Sub = <\n        item\n"
         "          X = y\n        end>\n    end\n    item\n      Width = 300\n    end>\n  NoItems = <>\nend\n"},
        {"binary data", "object Form1: TForm1\n  A.Data = {0102FF}\n  B.Data = {}\n  C.Data = {\n    "
                            + repeated("0123456789ABCDEF", 4) + "\n    " + repeated("FEDCBA9876543210", 4)
                            + "\n    00}\n  D.Data = {\n    " + repeated("5A", 32) + "}\nend\n"},
        {"inherited, inline, child positions and unnamed objects",
         "inherited Form2: TForm2\n  object Ok: TButton\n    Left = 8\n  end\n  inherited Base: TEdit [2]\n"
         "    Text = ''\n  end\n  inline Frame: TFrame1 [300]\n    object TTimer\n    end\n  end\n"
         "  inherited Other: TEdit\n  end\nend\n"},
    };
    for (const TextCase &c : cases) {
        const QByteArray expected = c.expected.isEmpty() ? c.text : c.expected;
        EXPECT_EQ(formBinaryToText(peerBinary(c.text)).toStdString(), expected.toStdString()) << c.what;
    }
}

TEST_F(FormTextPeer, RandomFormsSurviveConversionToTextAndBackThroughFreePascal)
{
    // Strings of every length and mix of quotes and control characters,
    // integers of each width and binary data of every line shape: the text
    // written for them must read back as the very same bytes.
    std::mt19937 random(20240917);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto le = [](int64_t value, int size) {
        QByteArray bytes;
        for (int i = 0; i < size; ++i)
            bytes.append(char(uint8_t(uint64_t(value) >> (8 * i))));
        return bytes;
    };
    for (int round = 0; round < 5; ++round) {
        QByteArray properties;
        for (int i = 0; i < 40; ++i) {
            const QByteArray name = "P" + QByteArray::number(i);
            properties += char(name.size()) + name;
            switch (i % 4) {
            case 0: {
                const int length = pick(0, 300);
                QByteArray text;
                for (int j = 0; j < length; ++j) {
                    const int kind = pick(0, 9);
                    text += char(kind == 0 ? pick(1, 31) : kind == 1 ? '\'' : pick(32, 126));
                }
                properties +=
                    length <= 255 ? "\x06" + QByteArray(1, char(length)) + text : "\x0C" + le(length, 4) + text;
                break;
            }
            case 1: {
                const int width = pick(0, 3);
                const int64_t value = width == 0   ? pick(-128, 127)
                                      : width == 1 ? (pick(0, 1) ? 1 : -1) * pick(129, 32767)
                                      : width == 2 ? (pick(0, 1) ? 1 : -1) * int64_t(pick(32769, 2147483647))
                                                   : (pick(0, 1) ? 1 : -1) * (int64_t(pick(1, 1 << 30)) << 32);
                const int sizes[] = {1, 2, 4, 8};
                const char types[] = {'\x02', '\x03', '\x04', '\x13'};
                properties += types[width] + le(value, sizes[width]);
                break;
            }
            case 2: {
                const int length = pick(0, 100);
                QByteArray data;
                for (int j = 0; j < length; ++j)
                    data += char(pick(0, 255));
                properties += "\x0A" + le(length, 4) + data;
                break;
            }
            default:
                properties += "\x01\x06\x01x\x02" + QByteArray(1, char(pick(-128, 127)))
                              + "\x07\x03"
                                "abc"
                              + QByteArray(1, '\0');
            }
        }
        const QByteArray binary = "TPF0\x06TForm1\x05"
                                  "Form1"
                                  + properties + QByteArray(2, '\0');
        const QByteArray text = formBinaryToText(binary);
        EXPECT_EQ(peerBinary(text), binary) << "round " << round << ":\n" << text.toStdString();
    }
}
