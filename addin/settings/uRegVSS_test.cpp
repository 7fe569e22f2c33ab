/*
 * Tests the SourceSafe section against machine-wide values: finding the current database by its
 * folder, writing the current folder, listing databases with their ini paths, and the program
 * folder taken from the integration library path. Each test starts with two databases, Common and
 * Team, in the databases key.
 */
#include "settings/SettingsTestSupport.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegVSS.h"

namespace {

using qgt::reg::Hive;

const QString ssKey = QStringLiteral("Software\\Microsoft\\SourceSafe");
const QString databasesKey = QStringLiteral("Software\\Microsoft\\SourceSafe\\Databases");

class RegVSSTest : public SettingsTest {
protected:
    // Both folders are written to the local machine hive, where the section reads its database
    // list.
    void SetUp() override
    {
        SettingsTest::SetUp();
        putString(databasesKey, "Common", "/srv/vss/common", Hive::LocalMachine);
        putString(databasesKey, "Team", "/srv/vss/Team", Hive::LocalMachine);
    }
};

} // namespace

TEST_F(RegVSSTest, NoCurrentDatabaseValuesMeansNoCurrentDatabase)
{
    // Even a database entered without a folder does not count as current.
    putString(databasesKey, "Broken", "", Hive::LocalMachine);
    EXPECT_EQ(QGTRegFactory().CreateSourceSafeSettings()->CurrentDatabaseName(), "");
}

TEST_F(RegVSSTest, CurrentDatabaseIsFoundByItsFolderIgnoringLetterCase)
{
    struct Case {
        const char *current;    // "Current Database", nullptr when absent
        const char *apiCurrent; // "API Current Database", nullptr when absent
        const char *expected;
    };
    // Matching ignores letter case, so "/srv/vss/team" finds Team at "/srv/vss/Team". When both
    // values exist, the API value wins because it is read last, with the first as its default. A
    // folder matching no database gives an empty name.
    const Case cases[] = {
        {"/srv/vss/team", nullptr, "Team"},
        {nullptr, "/srv/vss/common", "Common"},
        {"/srv/vss/team", "/srv/vss/common", "Common"}, // the automation value wins
        {"/srv/vss/elsewhere", nullptr, ""},
    };
    for (const Case &c : cases) {
        // Both current-database values are deleted and only the case's values are written, so
        // cases cannot leak into each other.
        qgt::reg::Registry machine(Hive::LocalMachine);
        ASSERT_TRUE(machine.openKey(ssKey, true));
        machine.deleteValue("Current Database");
        machine.deleteValue("API Current Database");
        if (c.current)
            machine.writeString("Current Database", c.current);
        if (c.apiCurrent)
            machine.writeString("API Current Database", c.apiCurrent);
        machine.closeKey();
        EXPECT_EQ(QGTRegFactory().CreateSourceSafeSettings()->CurrentDatabaseName(), c.expected)
            << (c.current ? c.current : "-") << " / " << (c.apiCurrent ? c.apiCurrent : "-");
    }
}

TEST_F(RegVSSTest, SettingTheCurrentDatabaseWritesItsFolderForAutomationClients)
{
    auto vss = QGTRegFactory().CreateSourceSafeSettings();
    vss->SetCurrentDatabase("Team");
    // The folder of the database's ini file is written, not the ini path itself.
    EXPECT_EQ(rawString(ssKey, "API Current Database", Hive::LocalMachine), "/srv/vss/Team");
    EXPECT_EQ(vss->CurrentDatabaseName(), "Team");
}

TEST_F(RegVSSTest, DatabaseListAndIniPaths)
{
    auto vss = QGTRegFactory().CreateSourceSafeSettings();
    QStringList names;
    vss->DatabaseNames(names);
    EXPECT_EQ(names, (QStringList{"Common", "Team"}));
    EXPECT_EQ(vss->DatabaseIniPath("Team"), "/srv/vss/Team/srcsafe.ini");
    vss->WriteDatabase("New", "/data/newdb/srcsafe.ini");
    // Only the folder is stored; DatabaseIniPath appends srcsafe.ini again when read.
    EXPECT_EQ(rawString(databasesKey, "New", Hive::LocalMachine), "/data/newdb");
    EXPECT_EQ(vss->DatabaseIniPath("New"), "/data/newdb/srcsafe.ini");
}

TEST_F(RegVSSTest, SourceSafeProgramFolderComesFromTheIntegrationLibraryPath)
{
    auto vss = QGTRegFactory().CreateSourceSafeSettings();
    EXPECT_EQ(vss->SourceSafeDir(), "");
    vss->SetSourceSafeDir("/opt/vss/bin");
    // The stored path is the folder plus the integration library's file name. SourceSafeDir strips
    // that name again, and SourceSafeExe puts the program name in the same folder.
    EXPECT_EQ(rawString(ssKey, "SCCServerPath", Hive::LocalMachine), "/opt/vss/bin/SSSCC.so");
    EXPECT_EQ(vss->SourceSafeDir(), "/opt/vss/bin");
    EXPECT_EQ(vss->SourceSafeExe(), "/opt/vss/bin/SS");
    // The key of the section is back where it belongs.
    EXPECT_EQ(vss->GetRegistry().GetKey(), databasesKey);
}
