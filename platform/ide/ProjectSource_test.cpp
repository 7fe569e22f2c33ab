/*
 * Checks the Delphi and C++Builder project-text functions on fixed project texts rooted at kDir.
 * Parse results are checked field by field. The results of addUnit and removeUnit are checked by
 * parsing them again, so every edit test also relies on parse. The Delphi texts are a program
 * whose comments look like entries, a package, and a program with no uses clause. The C++Builder
 * text is a make file whose OBJFILES list continues onto the next line after a trailing backslash.
 */
#include "ProjectSource.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qgt::ide;

namespace {

// Every test passes this as projectDir. An expected path is this folder joined with the relative
// "\" path written with "/", so "..\shared\Utils.pas" gives "/work/shared/Utils.pas".
const QString kDir = QStringLiteral("/work/demo");

// A project file as Delphi 3 writes it, with a library unit (no "in"), a
// unit in a sub-folder, a data module and comments that look like entries.
const QString kProgram = QStringLiteral("program Invoice;\r\n"
                                        "\r\n"
                                        "{ uses Fake in 'Fake.pas' is only a comment }\r\n"
                                        "uses\r\n"
                                        "  Forms,\r\n"
                                        "  Main in 'Main.pas' {FrmMain},\r\n"
                                        "  (* old: Report in 'Report.pas', *)\r\n"
                                        "  DataMod in 'data\\DataMod.pas' {DM: TDataModule},\r\n"
                                        "  Utils in '..\\shared\\Utils.pas';\r\n"
                                        "\r\n"
                                        "{$R *.RES}\r\n"
                                        "\r\n"
                                        "begin\r\n"
                                        "  Application.Initialize;\r\n"
                                        "  Application.CreateForm(TFrmMain, FrmMain);\r\n"
                                        "  Application.Run;\r\n"
                                        "end.\r\n");

// Forms has no "in" and is not an entry, and the "{ ... }" and "(* ... *)" comments must not add
// Fake or Report, so three entries remain in the order they are written. "{DM: TDataModule}" gives
// the form name DM, the part before the colon. A form file is the unit's path with ".dfm".
TEST(DelphiProjectSource, ListsTheUnitsThatNameTheirFileWithTheirForms)
{
    const QVector<ProjectEntry> units = delphi::parse(kProgram, kDir);
    ASSERT_EQ(units.size(), 3);
    EXPECT_EQ(units[0].unitName, u"Main");
    EXPECT_EQ(units[0].fileName, u"/work/demo/Main.pas");
    EXPECT_EQ(units[0].formName, u"FrmMain");
    EXPECT_EQ(units[0].formFile, u"/work/demo/Main.dfm");
    EXPECT_EQ(units[1].fileName, u"/work/demo/data/DataMod.pas");
    EXPECT_EQ(units[1].formName, u"DM");
    EXPECT_EQ(units[1].formFile, u"/work/demo/data/DataMod.dfm");
    EXPECT_EQ(units[2].fileName, u"/work/shared/Utils.pas");
    EXPECT_TRUE(units[2].formName.isEmpty());
    EXPECT_TRUE(units[2].formFile.isEmpty());
}

// The requires clause names vcl30 without a file, so only the two entries of contains count. The
// second entry's "{ToolDlg}" comes right before the closing ";".
TEST(DelphiProjectSource, ReadsThePackageContainsClauseNotItsRequires)
{
    const QString package =
        QStringLiteral("package Tools;\n\n{$R *.RES}\n\nrequires\n  vcl30;\n\ncontains\n"
                       "  ToolReg in 'ToolReg.pas',\n  ToolForm in 'ToolForm.pas' {ToolDlg};\n\nend.\n");
    const QVector<ProjectEntry> units = delphi::parse(package, kDir);
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units[0].fileName, u"/work/demo/ToolReg.pas");
    EXPECT_EQ(units[1].formName, u"ToolDlg");
}

// The new entry goes after Utils and takes over the closing ";", leaving Utils with ",". Its path
// is written relative to the project with "\", after "\n" and two spaces, even though kProgram
// uses "\r\n"; the check compares that exact text. Adding the same file again, even with no form
// name, must give back the whole text unchanged.
TEST(DelphiProjectSource, AddingAUnitWritesItTheWayTheIdeDoes)
{
    const QString text =
        delphi::addUnit(kProgram, kDir, QStringLiteral("/work/demo/sub/Extra.pas"), QStringLiteral("FrmExtra"));
    EXPECT_TRUE(text.contains(u"Utils in '..\\shared\\Utils.pas',\n  Extra in 'sub\\Extra.pas' {FrmExtra};"_qs));
    const QVector<ProjectEntry> units = delphi::parse(text, kDir);
    ASSERT_EQ(units.size(), 4);
    EXPECT_EQ(units[3].fileName, u"/work/demo/sub/Extra.pas");
    EXPECT_EQ(units[3].formName, u"FrmExtra");
    EXPECT_EQ(delphi::addUnit(text, kDir, QStringLiteral("/work/demo/sub/Extra.pas"), QString()), text)
        << "a unit already there is not added twice";
}

// Each pass removes one entry: the first, the middle or the last. Parse must still find the other
// two, and Forms and the {$R *.RES} directive must stay in the text. Removing a file that is not
// listed returns kProgram unchanged.
TEST(DelphiProjectSource, RemovingEachUnitLeavesTheOthersAndAValidClause)
{
    for (const char *file : {"/work/demo/Main.pas", "/work/demo/data/DataMod.pas", "/work/shared/Utils.pas"}) {
        const QString text = delphi::removeUnit(kProgram, kDir, QString::fromLatin1(file));
        const QVector<ProjectEntry> units = delphi::parse(text, kDir);
        ASSERT_EQ(units.size(), 2) << file;
        for (const ProjectEntry &unit : units)
            EXPECT_NE(unit.fileName, QString::fromLatin1(file));
        EXPECT_TRUE(text.contains(u"Forms,"_qs)) << file;
        EXPECT_TRUE(text.contains(u"{$R *.RES}"_qs));
    }
    EXPECT_EQ(delphi::removeUnit(kProgram, kDir, QStringLiteral("/work/demo/None.pas")), kProgram);
}

// With no uses clause, parse finds nothing, and addUnit must create a clause that parse reads.
// Removing the only entry must again leave text in which parse finds no unit.
TEST(DelphiProjectSource, AProgramWithoutUsesGetsOneWhenAUnitIsAdded)
{
    const QString bare = QStringLiteral("program Tiny;\n\nbegin\nend.\n");
    EXPECT_TRUE(delphi::parse(bare, kDir).isEmpty());
    const QString text = delphi::addUnit(bare, kDir, QStringLiteral("/work/demo/A.pas"), QString());
    const QVector<ProjectEntry> units = delphi::parse(text, kDir);
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units[0].fileName, u"/work/demo/A.pas");
    EXPECT_TRUE(delphi::parse(delphi::removeUnit(text, kDir, QStringLiteral("/work/demo/A.pas")), kDir).isEmpty());
}

// OBJFILES goes on to "data\DataMod.obj" through the trailing "\". RESDEPEN begins with
// $(RESFILES), which is not a ".dfm", so only Main.dfm and data\DataMod.dfm are forms.
const QString kBpr = QStringLiteral("# ---------------------------------------------------------------------------\r\n"
                                    "VERSION = BCB.03\r\n"
                                    "# ---------------------------------------------------------------------------\r\n"
                                    "!ifndef BCB\r\nBCB = $(MAKEDIR)\\..\r\n!endif\r\n"
                                    "# ---------------------------------------------------------------------------\r\n"
                                    "PROJECT = Invoice.exe\r\n"
                                    "OBJFILES = Invoice.obj Main.obj \\\r\n"
                                    "  data\\DataMod.obj\r\n"
                                    "RESFILES = Invoice.res\r\n"
                                    "RESDEPEN = $(RESFILES) Main.dfm data\\DataMod.dfm\r\n"
                                    "LIBFILES =\r\n");

// Invoice.obj has no ".dfm" in RESDEPEN, so its formFile stays empty. Each ".obj" gives the ".cpp"
// of the same path, and a form goes to the unit whose path matches it apart from the extension.
TEST(CBuilderProjectSource, ListsObjectFilesAsUnitsAndResourceFormsAsForms)
{
    const QVector<ProjectEntry> units = cbuilder::parse(kBpr, kDir);
    ASSERT_EQ(units.size(), 3);
    EXPECT_EQ(units[0].fileName, u"/work/demo/Invoice.cpp");
    EXPECT_TRUE(units[0].formFile.isEmpty());
    EXPECT_EQ(units[1].fileName, u"/work/demo/Main.cpp");
    EXPECT_EQ(units[1].formFile, u"/work/demo/Main.dfm");
    EXPECT_EQ(units[2].fileName, u"/work/demo/data/DataMod.cpp");
    EXPECT_EQ(units[2].formFile, u"/work/demo/data/DataMod.dfm");
}

// With hasForm true, Extra must appear in both lists, and RESFILES must stay as it was. Removing
// DataMod must drop its ".obj" from the continuation line and its ".dfm", leaving no "DataMod"
// anywhere, while Extra.dfm stays. An unknown file leaves kBpr unchanged.
TEST(CBuilderProjectSource, AddAndRemoveKeepObjectAndFormListsInStep)
{
    const QString added = cbuilder::addUnit(kBpr, kDir, QStringLiteral("/work/demo/Extra.cpp"), true);
    QVector<ProjectEntry> units = cbuilder::parse(added, kDir);
    ASSERT_EQ(units.size(), 4);
    EXPECT_EQ(units[3].fileName, u"/work/demo/Extra.cpp");
    EXPECT_EQ(units[3].formFile, u"/work/demo/Extra.dfm");
    EXPECT_TRUE(added.contains(u"RESFILES = Invoice.res"_qs)) << "other variables stay";

    const QString removed = cbuilder::removeUnit(added, kDir, QStringLiteral("/work/demo/data/DataMod.cpp"));
    units = cbuilder::parse(removed, kDir);
    ASSERT_EQ(units.size(), 3);
    EXPECT_FALSE(removed.contains(u"DataMod"_qs));
    EXPECT_TRUE(removed.contains(u"Extra.dfm"_qs));
    EXPECT_EQ(cbuilder::removeUnit(kBpr, kDir, QStringLiteral("/work/demo/None.cpp")), kBpr);
}

} // namespace
