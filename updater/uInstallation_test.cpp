// The installation QGTUpd works on: without a believable one it offers
// nothing and replaces nothing, wherever it was started.
#include "UpdateTestSupport.h"

#include "registry/Registry.h"
#include "win/VersionString.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qgt::updtest;
using namespace qgt::vcl;

namespace {

// Checker arguments: the IDE key, then "0"; the quiet run is expected below to show nothing even
// when it refuses.
const QStringList Interactive{QStringLiteral("Delphi\\3.0"), QStringLiteral("0")};
const QStringList Quiet{QStringLiteral("Delphi\\3.0"), QStringLiteral("0"), QStringLiteral("Quiet")};
// The key TInstallation::SettingsKey gives for the IDE key in these arguments.
const QString SettingsKey = QStringLiteral("Software\\Tessaline\\Quillgate\\Delphi\\3.0");

// ASSERT_TRUE inside a void helper returns from the helper only, so a failed open skips the write
// but not the rest of the calling test.
void writeSetting(const QString &name, const QString &value)
{
    qgt::reg::Registry registry(qgt::reg::Hive::CurrentUser);
    ASSERT_TRUE(registry.openKey(SettingsKey, true));
    registry.writeString(name, value);
}

// The process's current folder for the scope: where a relative path lands.
class CurrentFolder {
public:
    // The previous folder is restored on destruction, so each case of the table leaves the process
    // where it found it.
    explicit CurrentFolder(const QString &folder) : m_saved(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(m_saved); }

private:
    QString m_saved;
};

// Answers whatever comes as a user who wants the update would: Yes to the
// details, OK to every message.
void agreeToEverything(qgt::test::RecordingResponder &ui)
{
    for (int i = 0; i < 6; ++i)
        ui.answerWith([](const UiRequest &request) {
            return UiAnswer{request.kind == UiRequest::ShowModal ? mrYes : mrOk, {}, {}};
        });
}

} // namespace

using UpdateInstallation = UpdateFixture;

TEST_F(UpdateInstallation, WithoutTheSettingsKeyNothingIsOfferedAndNothingFetched)
{
    publishThreeFiles();
    // With the key gone, the quiet run must ask nothing and the interactive run must show exactly
    // one message.
    qgt::reg::Registry(qgt::reg::Hive::CurrentUser).deleteKey(SettingsKey);
    runChecker(Quiet);
    EXPECT_TRUE(ui->requests().empty());

    agreeToEverything(*ui);
    runChecker(Interactive);
    ASSERT_EQ(ui->requests().size(), 1u);
    EXPECT_EQ(ui->messageTexts(),
              QStringList{QStringLiteral("Quillgate is not installed for Delphi\\3.0 (HKEY_CURRENT_USER\\")
                          + SettingsKey + QStringLiteral(" is missing). Nothing was updated.")});
    EXPECT_EQ(ui->requests()[0].flags, MB_ICONSTOP | 0x1000);
    // Nothing fetched and no installed file changed: the refusal came before any download.
    EXPECT_TRUE(fetched().isEmpty());
    expectNothingInstalledChanged();
}

TEST_F(UpdateInstallation, APathOrLibraryThatCannotBeBelievedIsRefusedBeforeAnythingIsFetched)
{
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    // Each case breaks one condition of checkPlaces; "named" holds only the part of the message
    // that does not vary, since temporary paths do.
    const struct {
        const char *what;
        QString path;
        QString dllName;
        const char *named; // what the message names
    } cases[] = {
        {"an empty Path", QString(), installed(QStringLiteral("VssD3.so")), "\"Path\": (empty)"},
        {"a relative Path", QStringLiteral("install"), QStringLiteral("install/VssD3.so"), "\"Path\": install"},
        {"a Path that does not exist", root.filePath(QStringLiteral("gone")), installed(QStringLiteral("VssD3.so")),
         "\"Path\": "},
        {"the library outside Path", elsewhere, installed(QStringLiteral("VssD3.so")), "\"DllName\": "},
        {"a relative library", installFolder, QStringLiteral("VssD3.so"), "\"DllName\": VssD3.so"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        publishThreeFiles();
        writeSetting(QStringLiteral("Path"), c.path);
        writeSetting(QStringLiteral("DllName"), c.dllName);
        // Started from a folder of its own, as the IDE may start it: an
        // update that went ahead would write its files here.
        const QString started = root.filePath(QStringLiteral("started"));
        // The started folder is rebuilt for each case with an empty install subfolder, so the
        // relative Path "install" names an existing folder and only the whole-path check can
        // refuse it.
        QDir(started).removeRecursively();
        QDir().mkpath(started + QStringLiteral("/install"));
        CurrentFolder current(started);
        const int before = int(fetched().size());
        agreeToEverything(*ui);
        // Requests are counted before the run, so each case expects exactly one more, the refusal
        // message.
        const int asked = int(ui->requests().size());
        runChecker(Interactive);
        ASSERT_EQ(int(ui->requests().size()), asked + 1);
        const QString message = ui->messageTexts().last();
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("The installation of Quillgate for Delphi\\3.0 cannot be updated: ")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.named))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral(". Nothing was updated.")));
        EXPECT_EQ(int(fetched().size()), before);
        // The started folder must still hold only its empty install folder: nothing was written
        // relative to where the checker was started.
        EXPECT_EQ(QDir(started).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("install")});
        EXPECT_TRUE(QDir(started + QStringLiteral("/install")).isEmpty());
        expectNothingInstalledChanged();
    }
}

TEST(Installation, AUsableInstallationGivesItsFolderLibraryVersionAndSequence)
{
    qgt::test::TempRegistry registry;
    QTemporaryDir folder;
    // The library is stamped into the temporary folder itself, so Path and DllName pass
    // checkPlaces and the version read back is the stamped one.
    const QString library = restamped(fixtureLibrary(), QStringLiteral("1.4.0.7"), folder.path());
    writeSetting(QStringLiteral("Path"), folder.path());
    writeSetting(QStringLiteral("DllName"), library);
    TInstallation installation = TInstallation::Read(QStringLiteral("Delphi\\3.0"));
    EXPECT_TRUE(installation.Usable()) << installation.Problem.toStdString();
    EXPECT_EQ(installation.Path, folder.path());
    EXPECT_EQ(installation.Version, QStringLiteral("1.4.0.7"));
    // No value is stored before WriteSequence, so Sequence is unset rather than 0.
    EXPECT_FALSE(installation.Sequence.has_value());

    TInstallation::WriteSequence(QStringLiteral("Delphi\\3.0"), 12);
    installation = TInstallation::Read(QStringLiteral("Delphi\\3.0"));
    // The fresh Read sees the value WriteSequence stored.
    EXPECT_EQ(installation.Sequence, 12);
    // Another IDE's settings are another installation.
    EXPECT_FALSE(TInstallation::Read(QStringLiteral("C++Builder\\3.0")).Usable());
}
