// Freshness: every description carries the publisher's sequence number,
// QGTUpd keeps the highest it installed, and an older description, however
// genuinely signed, is not installed again.
#include "UpdateTestSupport.h"

#include "registry/Registry.h"
#include "win/VersionString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qgt::updtest;
using namespace qgt::vcl;
using qgt::win::fileVersionString;

namespace {

const QStringList Interactive{QStringLiteral("Delphi\\3.0"), QStringLiteral("0")};
const QStringList Quiet{QStringLiteral("Delphi\\3.0"), QStringLiteral("0"), QStringLiteral("Quiet")};
const QString Updated = QStringLiteral("Quillgate is now updated!");

// Reads UpdateSequence from the IDE's per-user key. It gives nullopt when the key or the value is
// absent, which lets tests tell "never stored" apart from any stored number.
std::optional<qint32> storedSequence()
{
    qgt::reg::Registry registry(qgt::reg::Hive::CurrentUser);
    if (!registry.openKeyReadOnly(QStringLiteral("Software\\Tessaline\\Quillgate\\Delphi\\3.0"))
        || !registry.valueExists(QStringLiteral("UpdateSequence")))
        return std::nullopt;
    return registry.readInteger(QStringLiteral("UpdateSequence"));
}

// Copies every file of one folder into another (made anew).
void copyFolder(const QString &from, const QString &to)
{
    // The destination is emptied first, so no file of a newer publication stays beside the copied
    // ones. Only plain files are copied, not subfolders.
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name));
}

} // namespace

class UpdateFreshness : public UpdateFixture {
protected:
    // Publishes `version` of the library to site/d3 (the next sequence).
    void publishBuild(const QString &version)
    {
        publish(QStringLiteral("d3"), {makeBuild(version) + QStringLiteral("/VssD3.so")});
    }
    // Queues the three answers a completed installation takes (install, the IDE is closed,
    // updated) and then runs the interactive check.
    void install()
    {
        ui->answer(mrYes);
        ui->answer(mrOk);
        ui->answer(mrOk);
        runChecker(Interactive);
    }
};

// The snapshot taken after sequence 1 is a genuinely signed, older publication. Putting it back
// after sequence 2 is installed must be refused by the sequence alone.
TEST_F(UpdateFreshness, AGenuinelySignedOlderDescriptionIsNotInstalledAgain)
{
    installAddin(QStringLiteral("1.4.0.7"));
    publishBuild(QStringLiteral("1.4.0.8")); // sequence 1
    const QString earlier = root.filePath(QStringLiteral("earlier-d3"));
    copyFolder(site(QStringLiteral("d3")), earlier);
    publishBuild(QStringLiteral("1.4.0.9")); // sequence 2
    install();
    ASSERT_EQ(ui->messageTexts().last(), Updated);
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.9"));
    EXPECT_EQ(storedSequence(), 2);

    // A server (or someone on the way) replays the earlier update.
    copyFolder(earlier, site(QStringLiteral("d3")));
    // The request count is noted so that the check on the library download looks only at the two
    // runs below.
    const int before = int(fetched().size());
    runChecker(Quiet);
    // The two messages are those of the installation above, and the quiet run must add none.
    EXPECT_EQ(ui->messageTexts().size(), 2); // nothing new
    ui->answer(mrOk);
    runChecker(Interactive);
    EXPECT_EQ(ui->messageTexts().last(),
              QStringLiteral("The update server offers build 1.4.0.8 (update 1), which is not newer than the update "
                             "installed last (update 2). It was not installed."));
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.9"));
    EXPECT_FALSE(fetched().mid(before).contains(QStringLiteral("/d3/VssD3.so.z")));
    EXPECT_EQ(storedSequence(), 2);
}

TEST_F(UpdateFreshness, APublisherGoesBackToAnOlderBuildByPublishingItUnderTheNextSequence)
{
    installAddin(QStringLiteral("1.4.0.7"));
    publishBuild(QStringLiteral("1.4.0.9"));
    install();
    ASSERT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.9"));
    publishBuild(QStringLiteral("1.4.0.8")); // sequence 2: the publisher withdraws 1.4.0.9
    install();
    EXPECT_EQ(ui->messageTexts().last(), Updated);
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.8"));
    EXPECT_EQ(storedSequence(), 2);
}

// The IDE-closing question is cancelled. No sequence may be stored then, since another test shows
// that an equal stored sequence would refuse the same description on a retry.
TEST_F(UpdateFreshness, TheSequenceIsKeptOnlyAfterACompletedInstallation)
{
    installAddin(QStringLiteral("1.4.0.7"));
    publishBuild(QStringLiteral("1.4.0.8"));
    ui->answer(mrYes);
    ui->answer(mrCancel); // the IDE is not closed after all
    runChecker(Interactive);
    EXPECT_FALSE(storedSequence().has_value());
    EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.7"));
}

TEST_F(UpdateFreshness, AnEqualSequenceForAnotherBuildOrNoSequenceIsRefused)
{
    installAddin(QStringLiteral("1.4.0.7"));
    publishBuild(QStringLiteral("1.4.0.8"));
    install();
    ASSERT_EQ(storedSequence(), 1);
    const QString ini = site(QStringLiteral("d3/Update.ini"));
    const struct {
        const char *sequence;
        const char *message;
    } cases[] = {
        {"1", "The update server offers build 1.4.0.9 (update 1), which is not newer than the update installed "
              "last (update 1). It was not installed."},
        {nullptr, "The update description has no sequence number, so it cannot be told from an older one. Nothing "
                  "was downloaded."},
        {"0", "The update description has no sequence number, so it cannot be told from an older one. Nothing was "
              "downloaded."},
        {"-3", "The update description has no sequence number, so it cannot be told from an older one. Nothing was "
               "downloaded."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sequence ? c.sequence : "none");
        publishBuild(QStringLiteral("1.4.0.9"));
        // A null QString makes editIni drop the Sequence line. Any other value replaces the number
        // the script wrote.
        editIni(ini, QStringLiteral("Sequence"), c.sequence ? QString::fromLatin1(c.sequence) : QString());
        resign(ini, QStringLiteral("Update.ini"), QStringLiteral("1.4.0.9"));
        ui->answer(mrOk);
        runChecker(Interactive);
        EXPECT_EQ(ui->messageTexts().last(), QString::fromLatin1(c.message));
        // After every refusal the library from the first installation is still in place.
        EXPECT_EQ(fileVersionString(installed(QStringLiteral("VssD3.so"))), QStringLiteral("1.4.0.8"));
    }
}

// Each run of the script raises the sequence by one (1, then 2). An explicit --sequence 40 is
// taken because it is higher, while 40 again, with 40 standing, must fail.
TEST_F(UpdateFreshness, ThePublishersScriptRaisesTheSequenceAndRefusesToLowerIt)
{
    installAddin(QStringLiteral("1.4.0.7"));
    const QString ini = site(QStringLiteral("d3/Update.ini"));
    publish(QStringLiteral("d3"), {}, {QStringLiteral("--build"), QStringLiteral("1.4.0.8")});
    EXPECT_TRUE(fileText(ini).contains(QStringLiteral("\r\nSequence=1\r\n")));
    publish(QStringLiteral("d3"), {}, {QStringLiteral("--build"), QStringLiteral("1.4.0.8")});
    EXPECT_TRUE(fileText(ini).contains(QStringLiteral("\r\nSequence=2\r\n")));
    publish(QStringLiteral("d3"), {},
            {QStringLiteral("--build"), QStringLiteral("1.4.0.8"), QStringLiteral("--sequence"), QStringLiteral("40")});
    EXPECT_TRUE(fileText(ini).contains(QStringLiteral("\r\nSequence=40\r\n")));

    // The script is started directly rather than through publish(), because that helper asserts
    // exit code 0 and a failure is expected here.
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(QGT_SOURCE_ROOT) + QStringLiteral("/tools/publish-update"),
                 {QStringLiteral("--ide"), QStringLiteral("Delphi\\3.0"), QStringLiteral("--url"),
                  server->url(QStringLiteral("d3/")), QStringLiteral("--key"), PublisherKey::main().secretKeyFile,
                  QStringLiteral("--out"), site(QStringLiteral("d3")), QStringLiteral("--build"),
                  QStringLiteral("1.4.0.8"), QStringLiteral("--sequence"), QStringLiteral("40")});
    ASSERT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), 1);
    // With merged channels, readAll holds both standard output and error, wherever the script
    // writes its message.
    EXPECT_TRUE(script.readAll().contains("the sequence 40 is not above 40"));
    EXPECT_TRUE(fileText(ini).contains(QStringLiteral("\r\nSequence=40\r\n"))); // left as it was
}
