/*
 * Tests the reading of an update description and the checks on the names it gives. The first and
 * last tests write a small INI-style file into a temporary folder, read it for one IDE key and
 * compare the resulting fields. The middle tests call IsPlainFileName directly and build a
 * TUpdateDescription by hand to see what CheckNames reports.
 */
#include "uUpdateDescription.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(UpdateDescription, ReadsEveryFieldForTheIdeKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Update.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // [ALL] gives the build and the Show/Run entries. The section named by the key gives Url and
    // the numbered File_n/CFile_n pairs, up to FileCount. Lines end in CRLF here.
    file.write("[ALL]\r\nBuild=1.4.0.8\r\nShowBefore=New.txt\r\nRunBefore=Pre\r\nShowAfter=Readme.txt\r\n"
               "RunAfter=Post\r\n\r\n[Delphi\\3.0]\r\nUrl=http://h/d3/\r\nFileCount=2\r\nFile_0=VssD3.so.z\r\n"
               "CFile_0=VssD3.so\r\nFile_1=Syntax.Ini.z\r\nCFile_1=Syntax.Ini\r\n"
               "[C++Builder\\3.0]\r\nUrl=http://h/b3/\r\nFileCount=1\r\n");
    file.close();
    const TUpdateDescription d = TUpdateDescription::Read(path, QStringLiteral("Delphi\\3.0"));
    EXPECT_EQ(d.Build, QStringLiteral("1.4.0.8"));
    EXPECT_EQ(d.ShowBefore, QStringLiteral("New.txt"));
    EXPECT_EQ(d.RunBefore, QStringLiteral("Pre"));
    EXPECT_EQ(d.ShowAfter, QStringLiteral("Readme.txt"));
    EXPECT_EQ(d.RunAfter, QStringLiteral("Post"));
    EXPECT_EQ(d.Url, QStringLiteral("http://h/d3/"));
    EXPECT_EQ(d.Files, (QStringList{QStringLiteral("VssD3.so.z"), QStringLiteral("Syntax.Ini.z")}));
    EXPECT_EQ(d.CFiles, (QStringList{QStringLiteral("VssD3.so"), QStringLiteral("Syntax.Ini")}));
    EXPECT_TRUE(d.CheckNames().isEmpty());
    // A key with no section of its own gives an empty file list and an empty Url.
    const TUpdateDescription other = TUpdateDescription::Read(path, QStringLiteral("Delphi\\4.0"));
    EXPECT_TRUE(other.Files.isEmpty());
    EXPECT_TRUE(other.Url.isEmpty());
}

TEST(UpdateDescription, OnlyPlainFileNamesPass)
{
    // Names with spaces or with dots that are not exactly "." or ".." pass. The empty name, "."
    // and "..", either slash, absolute paths and an embedded newline fail.
    for (const char *name : {"VssD3.so", "Quill.html", "a b.txt", "..x", "x.."})
        EXPECT_TRUE(IsPlainFileName(QString::fromUtf8(name))) << name;
    for (const char *name : {"", ".", "..", "../x", "a/b", "a\\b", "/etc/passwd", "x\ny"})
        EXPECT_FALSE(IsPlainFileName(QString::fromUtf8(name))) << name;
}

TEST(UpdateDescription, ARefusalNamesTheEntry)
{
    TUpdateDescription d;
    d.Files = {QStringLiteral("VssD3.so.z")};
    d.CFiles = {QStringLiteral("../x")};
    // The refusal quotes the bad value and names the entry with its index.
    EXPECT_TRUE(d.CheckNames().contains(QStringLiteral("\"../x\" as CFile_0"))) << d.CheckNames().toStdString();
    d.CFiles = {QStringLiteral("VssD3.so")};
    // The Run entries are checked as well: a value with a folder in it is refused.
    d.RunAfter = QStringLiteral("bin/post");
    EXPECT_TRUE(d.CheckNames().contains(QStringLiteral("RunAfter")));
}

// Found by fuzzing: a huge FileCount made the reader ask for two billion
// names, re-reading the file for each.
TEST(UpdateDescription, AFileCountBeyondTheListedFilesIsReadAsFarAsTheSectionGoesAndRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Update.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The keys file_1 and CFILE_1 still fill index 1, so key names are matched without regard to
    // case.
    file.write("[ALL]\nBuild=1.4.0.9\n[D3]\nUrl=http://h/d3/\nFileCount=2147483647\n"
               "File_0=VssD3.so.z\nCFile_0=VssD3.so\nfile_1=Quill.html.z\nCFILE_1=Quill.html\n");
    file.close();
    const TUpdateDescription d = TUpdateDescription::Read(path, QStringLiteral("D3"));
    // Reading stops shortly after the listed entries run out, so the lists hold the two real names
    // plus one or two empty ones.
    ASSERT_GE(d.Files.size(), 3);
    EXPECT_LE(d.Files.size(), 4);
    EXPECT_EQ(d.Files.mid(0, 2), (QStringList{QStringLiteral("VssD3.so.z"), QStringLiteral("Quill.html.z")}));
    EXPECT_EQ(d.CFiles.mid(0, 2), (QStringList{QStringLiteral("VssD3.so"), QStringLiteral("Quill.html")}));
    // The first missing entry is read as empty and is refused by name, File_2.
    EXPECT_EQ(d.CheckNames(), QStringLiteral("The update description names \"\" as File_2; only a file name without a "
                                             "folder is allowed. Nothing was downloaded."));
}
