// The "S&ourceSafe" menu of the real add-in library in the real IDE host:
// its tree, its enabled states as projects and files change, the opening
// rules of its sub-menus and the shortcuts from the options.
#include "MenuTestSupport.h"

#include "HostModule.h"
#include "MainWindow.h"
#include "VersionControl.h"
#include "registry/Registry.h"
#include "vcl/MenuItems.h"
#include "vcl/VirtualKeys.h"

#include <QMenu>
#include <QMenuBar>

using namespace qgt::ide;

namespace qgt::menu::test {
namespace {

// Adds lookups by object name to the fixture. tree lists a parent's sub-items as name=caption,
// enabled fails the test when the item is missing, and caption returns <missing> instead of
// failing.
class MenuTest : public AddinInIdeTest {
protected:
    // "name=caption" of the sub-items of `parent`, in order.
    QStringList tree(const QString &parent)
    {
        QStringList out;
        for (QAction *sub : qgt::vcl::subItems(item(parent)))
            out << sub->objectName() + u'=' + sub->text();
        return out;
    }

    bool enabled(const QString &name)
    {
        QAction *found = item(name);
        // A missing item is reported as a failure, and the helper still returns false, so the
        // caller's check fails as well.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found && found->isEnabled();
    }

    QString caption(const QString &name)
    {
        QAction *found = item(name);
        return found ? found->text() : u"<missing>"_qs;
    }
};

// The expected top-level order after Build and the first Refresh with no project. Separator names
// carry their insertion index (4, 6, 9, 15), and the hidden Project Difference item is listed like
// the others.
const QStringList TopItems = {
    u"QGTMnuGetLatest=&Get Latest Version"_qs,
    u"QGTMnuCheckOut=Check &Out"_qs,
    u"QGTMnuCheckIn=Check &In"_qs,
    u"QGTMnuUndoCheckOut=&Undo Check Out"_qs,
    u"QGTMenuSSSep4=-"_qs,
    u"QGTMnuSynchronize=Synchroni&ze Project"_qs, // refreshed: no project
    u"QGTMenuSSSep6=-"_qs,
    u"QGTMnuAddToControl=&Add To SourceSafe"_qs,
    u"QGTMnuRemove=&Remove From SourceSafe"_qs,
    u"QGTMenuSSSep9=-"_qs,
    u"QGTMnuShowHistory=Show Histor&y..."_qs,
    u"QGTMnuShowDiff=Show Di&fferences..."_qs,
    u"QGTMnuProjectExplorer=Project E&xplorer..."_qs,
    u"QGTMnuProjectDiff=Pro&ject Difference..."_qs,
    u"QGTMnuShare=S&hare From SourceSafe..."_qs,
    u"QGTMenuSSSep15=-"_qs,
    u"QGTMnuExecSourceSafe=Execute &SourceSafe"_qs,
    u"QGTMnuOptions=Op&tions..."_qs,
    u"QGTMnuHelp=Hel&p"_qs,
};

// Items that need a bound project.
const QStringList BoundItems = {
    u"QGTMnuGetLatest"_qs,    u"QGTMnuCheckOut"_qs,    u"QGTMnuCheckIn"_qs,
    u"QGTMnuUndoCheckOut"_qs, u"QGTMnuSynchronize"_qs, u"QGTMnuRemove"_qs,
    u"QGTMnuShowHistory"_qs,  u"QGTMnuProjectDiff"_qs, u"QGTMnuShare"_qs,
};
// Items that Refresh never touches, so they stay enabled whatever the project.
const QStringList AlwaysEnabled = {
    u"QGTMnuProjectExplorer"_qs,
    u"QGTMnuExecSourceSafe"_qs,
    u"QGTMnuOptions"_qs,
    u"QGTMnuHelp"_qs,
};

TEST_F(MenuTest, TheMenuIsBuiltWithEveryItemInItsPlace)
{
    startIde(Personality::delphi3());
    ASSERT_NE(item(u"QGTMenuSS"_qs), nullptr) << "the IDE's version-control item, renamed";
    EXPECT_EQ(tree(u"QGTMenuSS"_qs), TopItems);
    EXPECT_EQ(tree(u"QGTMnuGetLatest"_qs),
              (QStringList{u"QGTMnuGetCurrent=&Current File"_qs, u"QGTMnuGetDiff=&Different Files"_qs,
                           u"QGTMnuGetFiles=&Files..."_qs}));
    EXPECT_EQ(tree(u"QGTMnuCheckOut"_qs),
              (QStringList{u"QGTMenuCheckOutCurrent=&Current File"_qs, u"QGTMenuCheckOutFiles=&Files..."_qs}));
    EXPECT_EQ(tree(u"QGTMnuCheckIn"_qs),
              (QStringList{u"QGTMenuCheckInCurrent=&Current File"_qs, u"QGTMenuCheckInFiles=&Files..."_qs}));
    EXPECT_EQ(tree(u"QGTMnuUndoCheckOut"_qs),
              (QStringList{u"QGTMenuUndoCheckCurrent=&Current File"_qs, u"QGTMenuUndoCheckFiles=&Files..."_qs}));
    EXPECT_EQ(tree(u"QGTMnuAddToControl"_qs),
              (QStringList{u"QGTMenuAddCurrent=&Current File"_qs, u"QGTMenuAddFiles=&Files..."_qs}));
    EXPECT_EQ(tree(u"QGTMnuRemove"_qs),
              (QStringList{u"QGTMnuRemoveCurrent=&Current File"_qs, u"QGTMnuRemoveFiles=&Files..."_qs}));
    EXPECT_EQ(tree(u"QGTMnuHelp"_qs),
              (QStringList{u"QGTMnuHelpContents=&Contents..."_qs, u"QGTMnuHelpAbout=A&bout..."_qs,
                           u"QGTMnuHelpCheckUpdate=Check &Updates..."_qs}));
    // Project Difference is built but hidden, while the renamed top item is enabled and visible.
    EXPECT_FALSE(item(u"QGTMnuProjectDiff"_qs)->isVisible());
    EXPECT_TRUE(item(u"QGTMenuSS"_qs)->isEnabled());

    // The IDE's own menus: right after the closed-files item, and 13th in View.
    QAction *closedFiles = item(u"FileClosedFilesItem"_qs);
    // Open From SourceSafe must share the closed-files item's parent and sit one index after it.
    // The tool-bar item must sit at index 12 of ViewsMenu.
    ASSERT_NE(closedFiles, nullptr);
    QAction *openFrom = item(u"QGTMnuOpenFromSS"_qs);
    ASSERT_NE(openFrom, nullptr);
    EXPECT_EQ(openFrom->text(), u"Open From SourceSafe...");
    EXPECT_EQ(qgt::vcl::parentItem(openFrom), qgt::vcl::parentItem(closedFiles));
    EXPECT_EQ(qgt::vcl::itemIndex(openFrom), qgt::vcl::itemIndex(closedFiles) + 1);
    QAction *toolBar = item(u"QGTMnuViewSSToolBar"_qs);
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(toolBar->text(), u"SourceSafe Tool Bar...");
    EXPECT_EQ(qgt::vcl::parentItem(toolBar), item(u"ViewsMenu"_qs));
    EXPECT_EQ(qgt::vcl::itemIndex(toolBar), 12);
}

TEST_F(MenuTest, EnabledStatesFollowTheProjectAndItsBinding)
{
    startIde(Personality::delphi3());
    // No project open.
    for (const QString &name : BoundItems)
        EXPECT_FALSE(enabled(name)) << "no project: " << name.toStdString();
    EXPECT_FALSE(enabled(u"QGTMnuAddToControl"_qs));
    EXPECT_FALSE(enabled(u"QGTMnuShowDiff"_qs));
    for (const QString &name : AlwaysEnabled)
        EXPECT_TRUE(enabled(name)) << name.toStdString();

    // A project that is not in SourceSafe: only adding it makes sense.
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    poll();
    // An unbound project turns on Add To SourceSafe only, and the Synchronize caption takes the
    // project title Demo.
    for (const QString &name : BoundItems)
        EXPECT_FALSE(enabled(name)) << "unbound: " << name.toStdString();
    EXPECT_TRUE(enabled(u"QGTMnuAddToControl"_qs));
    EXPECT_EQ(caption(u"QGTMnuSynchronize"_qs), u"Synchroni&ze Demo");
    openSubMenu(u"QGTMnuAddToControl"_qs);
    // For an unbound project, the add-current item becomes the add-project item and the files item
    // stays disabled.
    EXPECT_EQ(caption(u"QGTMenuAddCurrent"_qs), u"&Demo") << "the add-project item";
    EXPECT_TRUE(enabled(u"QGTMenuAddCurrent"_qs));
    EXPECT_FALSE(enabled(u"QGTMenuAddFiles"_qs));

    // Closing the project puts everything back.
    ASSERT_TRUE(host->closeProject());
    poll();
    // With the project closed, the add sub-menu's first item shows &Current File again and is
    // disabled.
    EXPECT_FALSE(enabled(u"QGTMnuAddToControl"_qs));
    EXPECT_EQ(caption(u"QGTMnuSynchronize"_qs), u"Synchroni&ze Project");
    openSubMenu(u"QGTMnuAddToControl"_qs);
    EXPECT_EQ(caption(u"QGTMenuAddCurrent"_qs), u"&Current File");
    EXPECT_FALSE(enabled(u"QGTMenuAddCurrent"_qs));
}

TEST_F(MenuTest, ABoundCBuilderProjectEnablesTheSourceSafeItemsAndNamesItsSynchronize)
{
    // Creates $/Demo and binds the .bpr project to it before the IDE starts, so the project is
    // bound as soon as it opens.
    admin()->LookUpItem(u"$/"_qs)->CreateSubproject(u"Demo"_qs, QString());
    bind(work(u"Demo.bpr"_qs), u"$/Demo"_qs);
    startIde(Personality::cbuilder3());
    ASSERT_TRUE(host->openProject(work(u"Demo.bpr"_qs)));
    poll();
    for (const QString &name : BoundItems) {
        // Project Difference is hidden, and a hidden item is never enabled for Qt, so it is
        // skipped here.
        if (name == u"QGTMnuProjectDiff")
            continue; // hidden, so never enabled for Qt
        EXPECT_TRUE(enabled(name)) << "bound: " << name.toStdString();
    }
    EXPECT_TRUE(enabled(u"QGTMnuAddToControl"_qs));
    EXPECT_EQ(caption(u"QGTMnuSynchronize"_qs), u"Synchroni&ze Demo");
    // No file is open, so there is no current SourceSafe file and Show Differences stays disabled.
    EXPECT_FALSE(enabled(u"QGTMnuShowDiff"_qs)) << "no current file";
}

TEST_F(MenuTest, CurrentFileItemsFollowTheFilesCheckOutState)
{
    // Puts Main.pas into $/Demo, sets the working folder and binds Demo.dpr to it. It also adds a
    // second user, bob, who can hold a check-out.
    addToDatabase(u"$/Demo"_qs, work(u"Main.pas"_qs));
    admin()->LookUpItem(u"$/Demo"_qs)->SetWorkingFilePath(work(QString()));
    bind(work(u"Demo.dpr"_qs), u"$/Demo"_qs);
    admin()->AddUser(u"bob"_qs, QString(), false);
    startIde(Personality::delphi3());
    ASSERT_TRUE(host->openProject(work(u"Demo.dpr"_qs)));
    ASSERT_NE(host->openFile(work(u"Main.pas"_qs)), nullptr);
    poll();
    EXPECT_TRUE(enabled(u"QGTMnuShowDiff"_qs));

    struct Case {
        const char *who; // who holds the check-out: "", "bob" or "Admin"
        bool checkOut, checkIn, undo;
    };
    // Each row checks out Main.pas as the named user, or leaves it free. The rows expect Check Out
    // to be enabled unless Admin holds the file, and Check In and Undo to be enabled only when
    // Admin holds it.
    const Case cases[] = {
        {"", true, false, false},
        {"bob", true, false, false},
        {"Admin", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        const QString holder = QString::fromLatin1(c.who);
        if (!holder.isEmpty()) {
            auto db = CreateVSSDatabaseObject();
            db->OpenDatabase(iniPath, holder, QString());
            // The check-out is made as that user through a separate database connection, into
            // elsewhere/Main.pas.
            db->LookUpItem(u"$/Demo/Main.pas"_qs)->CheckOutFile(QString(), dir.filePath(u"elsewhere/Main.pas"_qs), 0);
        }
        // Each sub-menu is opened so that its opening rule runs; the states are only current after
        // that.
        for (const char *parent :
             {"QGTMnuGetLatest", "QGTMnuCheckOut", "QGTMnuCheckIn", "QGTMnuUndoCheckOut", "QGTMnuRemove"})
            openSubMenu(QString::fromLatin1(parent));
        EXPECT_EQ(caption(u"QGTMenuCheckInCurrent"_qs), u"&Main.pas");
        EXPECT_TRUE(enabled(u"QGTMnuGetCurrent"_qs));
        EXPECT_EQ(enabled(u"QGTMenuCheckOutCurrent"_qs), c.checkOut);
        EXPECT_EQ(enabled(u"QGTMenuCheckInCurrent"_qs), c.checkIn);
        EXPECT_EQ(enabled(u"QGTMenuUndoCheckCurrent"_qs), c.undo);
        EXPECT_TRUE(enabled(u"QGTMnuRemoveCurrent"_qs));
        EXPECT_TRUE(enabled(u"QGTMenuCheckInFiles"_qs));
        // The check-out is undone so that the next row starts with the file free.
        if (!holder.isEmpty()) {
            auto db = CreateVSSDatabaseObject();
            db->OpenDatabase(iniPath, holder, QString());
            db->LookUpItem(u"$/Demo/Main.pas"_qs)->UndoCheckOutFile(dir.filePath(u"elsewhere/Main.pas"_qs), 0);
        }
    }

    // A file in SourceSafe cannot be added again; one outside can.
    openSubMenu(u"QGTMnuAddToControl"_qs);
    EXPECT_EQ(caption(u"QGTMenuAddCurrent"_qs), u"&Main.pas");
    // Main.pas is in SourceSafe and not marked deleted, so it cannot be added again. The files
    // item stays enabled for the bound project.
    EXPECT_FALSE(enabled(u"QGTMenuAddCurrent"_qs));
    EXPECT_TRUE(enabled(u"QGTMenuAddFiles"_qs));
    // Util.pas is not in the database, so it can be added. The Check In item falls back to
    // &Current File and is disabled.
    ASSERT_NE(host->openFile(work(u"Util.pas"_qs)), nullptr);
    poll();
    openSubMenu(u"QGTMnuAddToControl"_qs);
    EXPECT_EQ(caption(u"QGTMenuAddCurrent"_qs), u"&Util.pas");
    EXPECT_TRUE(enabled(u"QGTMenuAddCurrent"_qs));
    openSubMenu(u"QGTMnuCheckIn"_qs);
    EXPECT_EQ(caption(u"QGTMenuCheckInCurrent"_qs), u"&Current File");
    EXPECT_FALSE(enabled(u"QGTMenuCheckInCurrent"_qs));
}

TEST_F(MenuTest, ShortcutsFromTheOptionsSitOnTheFilesItems)
{
    {
        // Writes ShortCut2 as Ctrl+K and ShortCut0 as 0 before startup. Slot 2 maps to Check Out
        // Files and slot 0 to Get Latest Files.
        qgt::reg::Registry reg(qgt::reg::Hive::CurrentUser);
        ASSERT_TRUE(reg.openKey(u"Software\\Tessaline\\Quillgate\\Delphi\\3.0\\Options"_qs, true));
        reg.writeInteger(u"ShortCut2"_qs, qgt::vcl::scCtrl | 'K');
        reg.writeInteger(u"ShortCut0"_qs, 0);
    }
    startIde(Personality::delphi3());
    EXPECT_EQ(item(u"QGTMenuCheckOutFiles"_qs)->shortcut().toString(), u"Ctrl+K");
    // A stored 0 gives an empty shortcut, and slot 1 was never written, so Check In Files has none
    // either.
    EXPECT_TRUE(item(u"QGTMnuGetFiles"_qs)->shortcut().isEmpty()) << "0 means none";
    EXPECT_TRUE(item(u"QGTMenuCheckInFiles"_qs)->shortcut().isEmpty());
}

TEST_F(MenuTest, ClosingTheIdeTakesTheAddInsItemsOutOfItsMenus)
{
    startIde(Personality::delphi3());
    ASSERT_NE(item(u"QGTMnuOpenFromSS"_qs), nullptr);
    // Releasing the version-control interface must leave neither of the add-in's items in the
    // IDE's own menus, as the menu's destructor removes them.
    host->versionControl()->release();
    EXPECT_EQ(item(u"QGTMnuOpenFromSS"_qs), nullptr);
    EXPECT_EQ(item(u"QGTMnuViewSSToolBar"_qs), nullptr);
}

} // namespace
} // namespace qgt::menu::test
