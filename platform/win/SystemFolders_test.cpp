#include "win/SystemFolders.h"

#include "TestSupport.h"
#include "registry/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using qgt::reg::Hive;
using qgt::reg::Registry;

QString machineValue(const char *key, const char *name)
{
    Registry registry(Hive::LocalMachine);
    if (!registry.openKeyReadOnly(QLatin1String(key)) || !registry.valueExists(QLatin1String(name)))
        return u"<missing>"_qs;
    return registry.readString(QLatin1String(name));
}

TEST(SystemFolders, AreSeededUnderTheDataFolderOnFirstUse)
{
    qgt::test::TempRegistry registry;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/quillgate"_qs;
    EXPECT_EQ(qgt::win::windowsDirectory(), data + u"/Windows"_qs);
    EXPECT_EQ(machineValue(qgt::win::WindowsVersionKey, qgt::win::WindowsDirectoryValue), data + u"/Windows"_qs);
    EXPECT_EQ(machineValue(qgt::win::CurrentVersionKey, qgt::win::ProgramFilesValue), data + u"/Program Files"_qs);
    EXPECT_TRUE(QFileInfo(data + u"/Windows"_qs).isDir());
    EXPECT_TRUE(QFileInfo(data + u"/Program Files"_qs).isDir());
    EXPECT_TRUE(Registry(Hive::LocalMachine).keyExists(QLatin1String(qgt::win::WindowsHelpKey)));
}

TEST(SystemFolders, KeepWhatIsRecorded)
{
    qgt::test::TempRegistry registry;
    {
        Registry machine(Hive::LocalMachine);
        machine.openKey(QLatin1String(qgt::win::WindowsVersionKey), true);
        machine.writeString(QLatin1String(qgt::win::WindowsDirectoryValue), registry.path() + u"/win/"_qs);
        machine.openKey(QLatin1String(qgt::win::CurrentVersionKey), true);
        machine.writeString(QLatin1String(qgt::win::ProgramFilesValue), u"/opt/programs"_qs);
    }
    EXPECT_EQ(qgt::win::windowsDirectory(), registry.path() + u"/win"_qs);
    EXPECT_EQ(machineValue(qgt::win::CurrentVersionKey, qgt::win::ProgramFilesValue), u"/opt/programs"_qs);
}

} // namespace
