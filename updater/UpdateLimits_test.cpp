// What a hostile or broken server can make QGTUpd fetch: never more than
// the signed description allows, nothing of a description before its
// signature holds, and nothing of any of it left behind.
#include "UpdateTestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qgt::updtest;
using namespace qgt::vcl;

namespace {

const QStringList Interactive{QStringLiteral("Delphi\\3.0"), QStringLiteral("0")};
const QStringList Quiet{QStringLiteral("Delphi\\3.0"), QStringLiteral("0"), QStringLiteral("Quiet")};

// The file is opened for appending, so its content, and any signature made over it, stay as they
// were while bytes are added at its end.
void appendTo(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(data);
}

} // namespace

using UpdateLimits = UpdateFixture;

TEST_F(UpdateLimits, AnEndlessDescriptionIsCutOffAndNothingElseIsFetched)
{
    installAddin(QStringLiteral("1.4.0.7"));
    // The program folder's QGTUpd.dat is pointed at a description under the server's endless/
    // path.
    writeDat(server->url(QStringLiteral("endless/d3/Update.ini")));
    // The quiet check at the IDE's start: nothing shown, nothing kept.
    runChecker(Quiet);
    EXPECT_TRUE(ui->requests().empty());
    EXPECT_TRUE(privateTempIsEmpty());

    ui->answer(mrOk);
    runChecker(Interactive);
    ASSERT_EQ(ui->messageTexts().size(), 1);
    EXPECT_TRUE(ui->messageTexts()[0].startsWith(
        QStringLiteral("\"Update.ini\" from the update server is larger than the update allows; its download was "
                       "stopped\rError Number:")))
        << ui->messageTexts()[0].toStdString();
    // There is one request per run, quiet and interactive, for the same description, and its
    // signature is never requested.
    EXPECT_EQ(fetched(), QStringList(2, QStringLiteral("/endless/d3/Update.ini")));
    EXPECT_TRUE(privateTempIsEmpty());
}

// The description is padded with a comment line of 100 KiB and re-signed, so its signature would
// hold. The size alone must stop it, before its .minisig is requested.
TEST_F(UpdateLimits, AnOversizedDescriptionIsRefusedBeforeItsSignatureIsFetched)
{
    publishThreeFiles();
    // Genuinely signed, but no description needs to be this large.
    appendTo(site(QStringLiteral("d3/Update.ini")), "; " + QByteArray(100 * 1024, 'x') + "\r\n");
    resign(site(QStringLiteral("d3/Update.ini")), QStringLiteral("Update.ini"), QStringLiteral("1.4.0.8"));
    ui->answer(mrOk);
    runChecker(Interactive);
    ASSERT_EQ(ui->messageTexts().size(), 1);
    EXPECT_TRUE(ui->messageTexts()[0].contains(QStringLiteral("larger than the update allows")));
    EXPECT_EQ(fetched(), QStringList{QStringLiteral("/d3/Update.ini")});
    expectNothingInstalledChanged();
}

TEST_F(UpdateLimits, AFileLargerThanItsSignedSizeIsStoppedBeforeItsSignatureAndNothingChanges)
{
    // Announced with its length, and sent without one (read until the end).
    for (const QString &prefix : {QString(), QStringLiteral("unsized/")}) {
        SCOPED_TRACE(prefix.toStdString());
        publishThreeFiles(prefix);
        appendTo(site(QStringLiteral("d3/Quill.html.z")), QByteArray(1024 * 1024, 'x'));
        // The request count is noted so each round checks only its own requests.
        const int before = int(fetched().size());
        ui->answer(mrYes);
        ui->answer(mrOk);
        runChecker(Interactive);
        ASSERT_FALSE(ui->messageTexts().isEmpty());
        EXPECT_TRUE(ui->messageTexts().last().startsWith(
            QStringLiteral("\"Quill.html.z\" from the update server is larger than the update allows")))
            << ui->messageTexts().last().toStdString();
        const QStringList asked = fetched().mid(before);
        EXPECT_TRUE(asked.contains(QStringLiteral("/") + prefix + QStringLiteral("d3/Quill.html.z")));
        // The download stops before the file's signature is ever asked for.
        EXPECT_FALSE(asked.contains(QStringLiteral("/") + prefix + QStringLiteral("d3/Quill.html.z.minisig")));
        expectNothingInstalledChanged();
        EXPECT_TRUE(privateTempIsEmpty());
    }
}

TEST_F(UpdateLimits, AFileShorterThanItsSignedSizeIsRefused)
{
    publishThreeFiles();
    QFile file(site(QStringLiteral("d3/Syntax.Ini.z")));
    const qint64 size = file.size();
    // The file is cut by one byte. If the signed size is 300, the message must read "has 299
    // bytes, not the 300 the update gives".
    ASSERT_TRUE(file.resize(size - 1));
    ui->answer(mrYes);
    ui->answer(mrOk);
    runChecker(Interactive);
    ASSERT_FALSE(ui->messageTexts().isEmpty());
    EXPECT_TRUE(ui->messageTexts().last().startsWith(
        QStringLiteral("\"Syntax.Ini.z\" from the update server has %1 bytes, not the %2 the update gives")
            .arg(size - 1)
            .arg(size)))
        << ui->messageTexts().last().toStdString();
    expectNothingInstalledChanged();
}

TEST_F(UpdateLimits, ADescriptionThatGivesNoSizeIsRefusedBeforeAnyDownload)
{
    publishThreeFiles();
    // A null value makes editIni remove the Size_1 line. The description is re-signed, so it is
    // genuine and refused for its content.
    editIni(site(QStringLiteral("d3/Update.ini")), QStringLiteral("Size_1"), QString());
    resign(site(QStringLiteral("d3/Update.ini")), QStringLiteral("Update.ini"), QStringLiteral("1.4.0.8"));
    ui->answer(mrOk);
    runChecker(Interactive);
    EXPECT_EQ(ui->messageTexts(), QStringList{QStringLiteral("The update description gives no size for "
                                                             "\"Syntax.Ini.z\" (Size_1). Nothing was downloaded.")});
    // The refusal comes after the description and its signature are fetched, and before any file
    // listed in it.
    EXPECT_EQ(fetched(), (QStringList{QStringLiteral("/d3/Update.ini"), QStringLiteral("/d3/Update.ini.minisig")}));
}

TEST_F(UpdateLimits, ASignatureLargerThanASignatureIsNotFetchedWhole)
{
    publishThreeFiles();
    // Appending 8192 newlines makes the signature file larger than a signature. The message must
    // name both the size limit and the authenticity check.
    appendTo(site(QStringLiteral("d3/Update.ini.minisig")), QByteArray(8192, '\n'));
    ui->answer(mrOk);
    runChecker(Interactive);
    ASSERT_EQ(ui->messageTexts().size(), 1);
    EXPECT_TRUE(ui->messageTexts()[0].contains(QStringLiteral("\"Update.ini.minisig\" from the update server is "
                                                              "larger than the update allows")))
        << ui->messageTexts()[0].toStdString();
    EXPECT_TRUE(ui->messageTexts()[0].contains(QStringLiteral("authenticity check")));
    expectNothingInstalledChanged();
}
