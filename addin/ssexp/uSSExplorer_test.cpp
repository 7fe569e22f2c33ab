#include "uSSExplorer.h"

#include "TestSupport.h"
#include "core/uQGTGlobals.h"
#include "dialogs/uFrmExplorer.h"
#include "sourcesafe/ModelTestSupport.h"
#include "ssengine/DatabaseFolder.h"
#include "vcl/Ui.h"
#include "win/TitledWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class SSExplorerProgram : public qgt::model::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        m_savedTmp = qgetenv("TMPDIR");
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        QDir().mkpath(path("tmp"));
        qputenv("TMPDIR", QFile::encodeName(path("tmp")));
        qputenv("SSUSER", "Admin");
        qputenv("SSPWD", "");
    }

    void TearDown() override
    {
        if (m_hadTmp)
            qputenv("TMPDIR", m_savedTmp);
        else
            qunsetenv("TMPDIR");
        ModelTest::TearDown();
    }

    static QString same(const QString &file) { return QFileInfo(file).absoluteFilePath(); }

private:
    QByteArray m_savedTmp;
    bool m_hadTmp = false;
};

TEST_F(SSExplorerProgram, ADatabaseIsNamedByItsRegisteredNameItsFolderOrItsIniFile)
{
    const QString second = createDatabase(QStringLiteral("Second"));
    EXPECT_EQ(same(DatabaseIniPathOf(QStringLiteral("second"))), same(second)) << "any letter case";
    EXPECT_EQ(same(DatabaseIniPathOf(QFileInfo(second).absolutePath())), same(second));
    EXPECT_EQ(same(DatabaseIniPathOf(second)), same(second));
    EXPECT_EQ(DatabaseIniPathOf(QStringLiteral("Nowhere")), QString());
}

TEST_F(SSExplorerProgram, TheTitleNamesTheDatabaseByItsRegisteredNameElseItsFolder)
{
    EXPECT_EQ(ExplorerWindowTitle(*openAsAdmin()), QStringLiteral("Visual SourceSafe Explorer - Main"));
    const auto location = qgt::ss::createDatabase(path(QStringLiteral("loose/Unlisted")), QString());
    auto unlisted = openAsAdmin(location.iniPath);
    EXPECT_EQ(ExplorerWindowTitle(*unlisted),
              QStringLiteral("Visual SourceSafe Explorer - ") + unlisted->DatabaseName());
}

TEST_F(SSExplorerProgram, ItShowsTheNamedDatabasesRootUnderItsTitleAndEndsWhenClosed)
{
    const QString second = createDatabase(QStringLiteral("Second"));
    makeProject(openAsAdmin(second), QStringLiteral("$/OnlyInSecond"));
    QString title, root;
    QStringList projects;
    bool answered = false;
    // Once the window is up, the test looks at it and closes it as a user
    // would; a window that never comes ends the run instead of hanging it.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        TFrmExplorer *window = TFrmExplorer::Current();
        if (!window || !window->isVisible())
            return;
        look.stop();
        title = window->windowTitle();
        QTreeWidgetItem *top = window->tvProjects->topLevelItem(0);
        root = top->text(0);
        for (int i = 0; i < top->childCount(); ++i)
            projects << top->child(i)->text(0);
        answered = qgt::win::titledWindowListening(QGTGlobals().ExplorerTitle, 1000);
        window->close();
    });
    look.start(0);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    giveUp.start(60000);
    EXPECT_EQ(RunSSExplorer({QStringLiteral("SSEXP"), QStringLiteral("Second")}), 0);
    EXPECT_EQ(title, "Visual SourceSafe Explorer - Second");
    EXPECT_EQ(root, "/");
    EXPECT_EQ(projects, QStringList{"OnlyInSecond"});
    EXPECT_TRUE(answered);
    EXPECT_EQ(TFrmExplorer::Current(), nullptr);
}

TEST_F(SSExplorerProgram, OpenInIdeWithNoIdeSaysSoAndTheWindowStaysUntilTheUserClosesIt)
{
    QGTGlobals().Services = nullptr; // nothing but an IDE that loads the add-in sets them
    addFile(openAsAdmin(), QStringLiteral("$/"), QStringLiteral("readme.txt"), "read me");
    qgt::test::RecordingResponder ui;
    ui.answer(qgt::vcl::mrOk);
    bool tried = false, shownAfter = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        TFrmExplorer *window = TFrmExplorer::Current();
        if (!window || !window->isVisible() || window->RowCount() == 0)
            return;
        look.stop();
        window->lvFileList->topLevelItem(0)->setSelected(true);
        window->lvFileList->setFocus();
        window->UpdateCommands();
        tried = window->mnuOpenInIde->isEnabled();
        window->mnuOpenInIde->trigger();
        shownAfter = window->isVisible();
        window->close();
    });
    look.start(0);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    giveUp.start(60000);
    EXPECT_EQ(RunSSExplorer({QStringLiteral("SSEXP")}), 0);
    EXPECT_TRUE(tried);
    EXPECT_EQ(ui.messageTexts(),
              QStringList{"There is no IDE to open the files in: this explorer was not started from an IDE."});
    EXPECT_TRUE(shownAfter) << "a hidden window would leave the program running with nothing on screen";
}

TEST_F(SSExplorerProgram, AWrongCommandLineIsRefused)
{
    EXPECT_EQ(RunSSExplorer({QStringLiteral("SSEXP"), QStringLiteral("Nowhere")}), 2);
    EXPECT_EQ(RunSSExplorer({QStringLiteral("SSEXP"), QStringLiteral("a"), QStringLiteral("b")}), 2);
    EXPECT_EQ(TFrmExplorer::Current(), nullptr);
}

} // namespace
