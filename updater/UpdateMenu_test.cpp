// The add-in's "Check &Updates..." in the IDE host: the real add-in, loaded
// through its entry library, starts the update checker of its install
// folder without "Quiet" and stores no date.
#include "IdeHost.h"
#include "Personality.h"
#include "VersionControl.h"

#include "TestSupport.h"
#include "registry/Registry.h"
#include "win/FileNames.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qgt::ide;

namespace {

QString library(const char *base)
{
    return QDir(qgt::test::binDir()).filePath(qgt::win::libraryFileName(QString::fromLatin1(base)));
}

QAction *findItem(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name)
            return action;
        if (action->menu())
            if (QAction *found = findItem(action->menu(), name))
                return found;
    }
    return nullptr;
}

} // namespace

TEST(UpdateMenu, CheckUpdatesStartsTheInstalledCheckerWithTheIdeKeyAndThisProcess)
{
    qgt::test::TempRegistry registry;
    qgt::test::RecordingResponder ui; // the update tip
    QTemporaryDir install;
    const QString pipe = install.filePath(QStringLiteral("arguments"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile checker(install.filePath(QStringLiteral("QGTUpd")));
    ASSERT_TRUE(checker.open(QIODevice::WriteOnly));
    checker.write("#!/bin/sh\nprintf '%s|' \"$@\" > '" + QFile::encodeName(pipe) + "'\n");
    checker.close();
    checker.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    qgt::reg::Registry reg(qgt::reg::Hive::CurrentUser);
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Borland\\Delphi\\3.0\\Version Control"), true));
    reg.writeString(QStringLiteral("VcsManager"), library("QGTD3"));
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Tessaline\\Quillgate\\Delphi\\3.0"), true));
    reg.writeString(QStringLiteral("Path"), install.path());
    reg.writeString(QStringLiteral("DllName"), library("VssD3"));
    reg.closeKey();

    IdeHost host(Personality::fromName(QStringLiteral("delphi3")));
    ASSERT_TRUE(host.loadVersionControl()) << host.versionControl()->lastError().toStdString();
    host.versionControl()->client()->QueryVerbCount(); // builds the menu
    QAction *item = findItem(host.versionControl()->menuItem()->menu(), QStringLiteral("QGTMnuHelpCheckUpdate"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Check &Updates..."));
    item->trigger();

    QFile reader(pipe);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(reader.readAll()),
              QStringLiteral("Delphi\\3.0|") + QString::number(QCoreApplication::applicationPid()) + u'|');
    ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options"), true));
    EXPECT_FALSE(reg.valueExists(QStringLiteral("LastCheck")));
    reg.closeKey();
    host.shutdown();
}
