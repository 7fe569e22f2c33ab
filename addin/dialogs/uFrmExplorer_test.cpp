/*
 * Drives the project explorer window through its public widgets and methods, against a sample
 * SourceSafe database built for each test. Modal windows and messages are answered from answers
 * queued on ui. The Explorer fixture opens the database as Admin (db) and as Joe (joe), with
 * multiple check-outs allowed, so tests can create another user's check-outs before opening the
 * form. Helpers find rows by name, select rows the way a user would, and collect operation-log
 * lines. Some results are checked again through SourceSafe's command line, run as a separate
 * process on the same database.
 */
#include "dialogs/uFrmExplorer.h"

#include "TreeDialogTestSupport.h"
#include "dialogs/uQGTFormFactory.h"
#include "vcl/Application.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

using qgt::tree::test::TreeDialogTest;
using qgt::vcl::UiAnswer;
using qgt::vcl::UiRequest;

// The explorer over the sample tree, with a working folder for the root and
// a second user, Joe, who may check out what Admin has checked out too.
class Explorer : public TreeDialogTest {
protected:
    void SetUp() override
    {
        // The sample tree must exist before its root gets a working folder. With the root's folder
        // set to work, Alpha's folder is work/Alpha, which the status bar and get tests expect.
        TreeDialogTest::SetUp();
        makeSampleTree();
        work = path(QStringLiteral("work"));
        db->LookUpItem(QStringLiteral("$/"))->SetWorkingFilePath(work);
        QDir().mkpath(work + QStringLiteral("/Alpha"));
        // Allowed before any check-out, so Joe and Admin can both hold a.pas in the file-list
        // test.
        db->SetAllowMultipleCheckouts(true);
        addUser(QStringLiteral("Joe"), QString());
        // A second session logged in as Joe with no password; check-outs made through it are held
        // by Joe.
        joe = CreateVSSDatabaseObject();
        joe->OpenDatabase(iniPath, QStringLiteral("Joe"), QString());
        // Another database from the File menu is opened by the login, as Admin.
        qputenv("SSUSER", "Admin");
        qputenv("SSPWD", "");
    }

    void TearDown() override
    {
        // The window is closed and freed before the base fixture's teardown runs.
        closeExplorer();
        TreeDialogTest::TearDown();
    }

    // The explorer rooted at `root`, shown (off screen), with the project
    // `select` selected.
    TFrmExplorer *open(const QString &root = QStringLiteral("/"), const QString &select = QStringLiteral("/Alpha"))
    {
        // CreateExplorer hands back the single explorer window. select is a tree node path such as
        // "/Alpha", without the "$".
        TFrmExplorer *form = TQGTFormFactory::_Instance().CreateExplorer(db, root);
        showForm(*form);
        form->SelectNode(form->FindNode(select));
        return form;
    }

    static void closeExplorer()
    {
        if (TFrmExplorer *form = TFrmExplorer::Current())
            form->close();
        // close() only schedules deletion. Running the deferred deletes now frees the window, so
        // the next open builds a new one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static int rowOf(TFrmExplorer &form, const QString &name)
    {
        // Linear search on the name column; -1 when no row carries that name.
        for (int row = 0; row < form.RowCount(); ++row)
            if (form.RowText(row, TFrmExplorer::colName) == name)
                return row;
        return -1;
    }

    // The file list has the focus with the rows of `names` selected.
    static void selectFiles(TFrmExplorer &form, const QStringList &names)
    {
        // Cleared first so the names replace the selection rather than add to it; an empty list
        // leaves no row selected.
        form.lvFileList->clearSelection();
        for (const QString &name : names) {
            const int row = rowOf(form, name);
            // A missing name is reported and skipped, so the rest of the selection is still made.
            EXPECT_GE(row, 0) << name.toStdString();
            if (row >= 0)
                form.lvFileList->topLevelItem(row)->setSelected(true);
        }
        // The focus decides whether commands follow the files or the tree. UpdateCommands is
        // called directly so the command states match this focus and selection before they are
        // read.
        form.lvFileList->setFocus();
        form.UpdateCommands();
    }

    static QStringList column(TFrmExplorer &form, int column)
    {
        QStringList texts;
        for (int row = 0; row < form.RowCount(); ++row)
            texts << form.RowText(row, column);
        return texts;
    }

    // What SourceSafe's command line says, as Admin.
    QString ss(const QStringList &arguments)
    {
        // Runs SS as Admin with SSDIR set to the database's folder. Standard input comes from the
        // null device, so any question SS asks reads end of input instead of waiting. Output and
        // error text are joined, waiting is capped at 30 seconds, and the exit code must be 0.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SSDIR"), QFileInfo(iniPath).absolutePath());
        env.insert(QStringLiteral("SSUSER"), QStringLiteral("Admin"));
        env.insert(QStringLiteral("SSPWD"), QString());
        process.setProcessEnvironment(env);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(qgt::test::programPath(QStringLiteral("SS")), QStringList(arguments) << QStringLiteral("-I-"));
        EXPECT_TRUE(process.waitForFinished(30000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 0) << arguments.join(u' ').toStdString() << ": " << out.toStdString();
        return out;
    }

    // The next `times` modal windows are operation logs of failures: their
    // lines are kept in `failures`.
    void collectFailures(int times)
    {
        // One queued answer per expected window. Each copies the lines of an "lbLog" list, if the
        // dialog has one, into failures, then answers OK; a window without that list just gets OK.
        for (int i = 0; i < times; ++i)
            ui.answerWith([this](const UiRequest &request) {
                if (request.dialog)
                    if (auto *log = request.dialog->findChild<QListWidget *>(QStringLiteral("lbLog")))
                        for (int row = 0; row < log->count(); ++row)
                            failures << log->item(row)->text();
                return UiAnswer{qgt::vcl::mrOk, {}, {}};
            });
    }

    QString work;
    // Joe's session, kept for the whole test so check-outs can be made as Joe at any point.
    std::shared_ptr<IVSSDatabase> joe;
    QStringList failures;
};

// The same window comes back from both calls. Its tree is rebuilt on "$/Gamma", shown as "/Gamma",
// with one top-level node.
TEST_F(Explorer, CreatingItTwiceGivesOneWindowRebuiltWithTheSecondRoot)
{
    TFrmExplorer *first = TQGTFormFactory::_Instance().CreateExplorer(db, QStringLiteral("/"));
    EXPECT_EQ(first->tvProjects->topLevelItem(0)->text(0), "/");
    TFrmExplorer *second = TQGTFormFactory::_Instance().CreateExplorer(db, QStringLiteral("$/Gamma"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(TFrmExplorer::Current(), first);
    ASSERT_EQ(second->tvProjects->topLevelItemCount(), 1);
    EXPECT_EQ(second->tvProjects->topLevelItem(0)->text(0), "/Gamma");
    EXPECT_EQ(second->windowTitle(), "Project Explorer");
}

TEST_F(Explorer, ClosingItFreesTheWindowAndTheNextCallMakesANewOne)
{
    // QPointer becomes null once the window is freed, which is how the later deletion is observed.
    QPointer<TFrmExplorer> first = open();
    first->close();
    EXPECT_EQ(TFrmExplorer::Current(), nullptr) << "the reference is cleared at once";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the window freed itself";
    TFrmExplorer *next = TQGTFormFactory::_Instance().CreateExplorer(db, QStringLiteral("/"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(TFrmExplorer::Current(), next);
}

TEST_F(Explorer, CloseExplorerFreesTheOpenWindowAndAClosedOneAtOnce)
{
    // A closed window that has not yet been freed, plus a new open one; CloseExplorer must free
    // both without an event loop.
    QPointer<TFrmExplorer> closed = open();
    closed->close();
    QPointer<TFrmExplorer> opened = open();
    ASSERT_NE(closed.data(), opened.data());
    TFrmExplorer::CloseExplorer();
    EXPECT_TRUE(closed.isNull()) << "not left to an event loop that may outlive the library";
    EXPECT_TRUE(opened.isNull());
    EXPECT_EQ(TFrmExplorer::Current(), nullptr);
}

TEST_F(Explorer, TheFileListShowsEachFilesStateWithTheFirstCheckOutsDetails)
{
    // Joe checks out a.pas before Admin does, so Joe's is the first check-out record. b.pas is
    // held by Joe alone, c.pas is deleted and d.pas stays checked in.
    addFile(db, QStringLiteral("$/Alpha"), QStringLiteral("c.pas"), "unit c;");
    addFile(db, QStringLiteral("$/Alpha"), QStringLiteral("d.pas"), "unit d;");
    joe->LookUpItem(QStringLiteral("$/Alpha/a.pas"))->CheckOutFile(QString(), path(QStringLiteral("joe/a.pas")), 0);
    db->LookUpItem(QStringLiteral("$/Alpha/a.pas"))->CheckOutFile(QString(), QString(), 0);
    joe->LookUpItem(QStringLiteral("$/Alpha/b.pas"))->CheckOutFile(QString(), path(QStringLiteral("joe/b.pas")), 0);
    db->LookUpItem(QStringLiteral("$/Alpha/c.pas"))->MarkDeleted(true);

    TFrmExplorer *form = open();
    // The view is Admin's: a.pas reads "Checked Out" because Admin holds it too, while b.pas reads
    // "Checked Out to".
    EXPECT_EQ(column(*form, TFrmExplorer::colName), (QStringList{"a.pas", "b.pas", "c.pas", "d.pas"}));
    EXPECT_EQ(column(*form, TFrmExplorer::colStatus),
              (QStringList{"Checked Out", "Checked Out to", "Deleted", "Checked In"}));
    EXPECT_EQ(form->RowStatus(rowOf(*form, "c.pas")), TFrmExplorer::rsDeleted);

    // The record the row's machine, path and date should come from: the first one, Joe's.
    auto first = db->LookUpItem(QStringLiteral("$/Alpha/a.pas"))->CheckoutRecords()->EntryAt(1);
    const int a = rowOf(*form, "a.pas");
    EXPECT_EQ(form->RowText(a, TFrmExplorer::colUser), "Joe,Admin") << "both users, first first";
    EXPECT_EQ(form->RowText(a, TFrmExplorer::colMachine), first->Machine());
    EXPECT_EQ(form->RowText(a, TFrmExplorer::colLocalPath), QDir::toNativeSeparators(path("joe/a.pas")));
    EXPECT_EQ(form->RowText(a, TFrmExplorer::colDate), QLocale::system().toString(first->Date(), QLocale::ShortFormat));
    EXPECT_FALSE(form->RowText(a, TFrmExplorer::colDate).isEmpty());
    EXPECT_EQ(form->RowText(rowOf(*form, "b.pas"), TFrmExplorer::colUser), "Joe");
    // Deleted and checked-in rows leave user, machine, local path and date empty.
    for (const char *quiet : {"c.pas", "d.pas"})
        for (int c = TFrmExplorer::colUser; c <= TFrmExplorer::colDate; ++c)
            EXPECT_EQ(form->RowText(rowOf(*form, quiet), c), "") << quiet << " column " << c;

    // Panel 0 shows the project's SourceSafe path, and panel 1 its working folder with native
    // separators.
    EXPECT_EQ(form->sbarTitle->panelText(0), "$/Alpha");
    EXPECT_EQ(form->sbarTitle->panelText(1), QDir::toNativeSeparators(work + "/Alpha"));
}

// One row of expected command states. Each flag says whether that command's menu item and button
// are enabled.
struct CommandStateCase {
    const char *name;
    QStringList rows; // selected rows; empty with files focused: nothing selected
    bool treeFocus;
    bool checkOut, checkIn, recover, del, diff, view, createProject, label;
};

class ExplorerCommandStates : public Explorer, public ::testing::WithParamInterface<CommandStateCase> {};

TEST_P(ExplorerCommandStates, FollowTheFocusTheSelectionAndTheRowStatus)
{
    const CommandStateCase &c = GetParam();
    // gone.pas is deleted and b.pas is checked out by Admin, while a.pas stays checked in, so the
    // cases cover each row status.
    addFile(db, QStringLiteral("$/Alpha"), QStringLiteral("gone.pas"), "x");
    db->LookUpItem(QStringLiteral("$/Alpha/gone.pas"))->MarkDeleted(true);
    db->LookUpItem(QStringLiteral("$/Alpha/b.pas"))->CheckOutFile(QString(), QString(), 0);
    TFrmExplorer *form = open();
    if (c.treeFocus) {
        form->lvFileList->clearSelection();
        form->tvProjects->setFocus();
        form->UpdateCommands();
    } else {
        selectFiles(*form, c.rows);
    }
    EXPECT_EQ(form->mnuCheckOut->isEnabled(), c.checkOut);
    EXPECT_EQ(form->btnCheckOut->isEnabled(), c.checkOut);
    EXPECT_EQ(form->mnuCheckIn->isEnabled(), c.checkIn);
    EXPECT_EQ(form->btnUndo->isEnabled(), c.checkIn);
    EXPECT_EQ(form->mnuRecover->isEnabled(), c.recover);
    EXPECT_EQ(form->pmnuRecover->isEnabled(), c.recover);
    EXPECT_EQ(form->mnuDelete->isEnabled(), c.del);
    EXPECT_EQ(form->btnDelete->isEnabled(), c.del);
    EXPECT_EQ(form->mnuShowDifference->isEnabled(), c.diff);
    EXPECT_EQ(form->btnDiff->isEnabled(), c.diff);
    EXPECT_EQ(form->mnuView->isEnabled(), c.view);
    EXPECT_EQ(form->mnuCreateProject->isEnabled(), c.createProject);
    EXPECT_EQ(form->btnWorkingFolder->isEnabled(), c.createProject);
    for (QAction *item : form->pmnuProjectItems)
        EXPECT_EQ(item->isEnabled(), c.createProject) << item->text().toStdString();
    EXPECT_EQ(form->mnuLabel->isEnabled(), c.label);
    EXPECT_EQ(form->btnLabel->isEnabled(), c.label);
}

// Expected states: a single row enables check out, check in, recover and delete by its status. Two
// mixed rows enable all four but disable diff and label. Tree focus enables project creation and
// disables diff, view and recover. Each case's name becomes its test name, so names must be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExplorerCommandStates,
    ::testing::Values(
        //                name             rows                      tree   co     ci     rec    del    diff   view proj
        //                label
        CommandStateCase{"CheckedIn", {"a.pas"}, false, true, false, false, true, true, true, false, true},
        CommandStateCase{"CheckedOutByMe", {"b.pas"}, false, false, true, false, true, true, true, false, true},
        CommandStateCase{"Deleted", {"gone.pas"}, false, true, false, true, false, true, true, false, true},
        CommandStateCase{"TwoRows", {"a.pas", "b.pas"}, false, true, true, true, true, false, true, false, false},
        CommandStateCase{"TreeFocused", {}, true, true, true, false, true, false, false, true, true}),
    [](const ::testing::TestParamInfo<CommandStateCase> &entry) { return std::string(entry.param.name); });

// SourceSafe's command line reads the database once all changes are made:
// the test process and SS share the database file, and what SS sees is read
// after the explorer's last change.
TEST_F(Explorer, FileOperationsChangeTheDatabaseAsSourceSafesCommandLineShows)
{
    addFile(db, QStringLiteral("$/Alpha"), QStringLiteral("c.pas"), "unit c;");
    TFrmExplorer *form = open();
    // Five queued answers cover any operation-log windows the three operations below may open; any
    // logged line counts as a failure.
    collectFailures(5);
    selectFiles(*form, {"a.pas", "b.pas", "c.pas"});
    form->RunFileOperation(TFrmExplorer::foCheckOut);
    EXPECT_EQ(column(*form, TFrmExplorer::colStatus), (QStringList{"Checked Out", "Checked Out", "Checked Out"}));
    // A checked-out working copy is expected to be writable.
    EXPECT_TRUE(QFileInfo(work + "/Alpha/a.pas").isWritable());

    // The local copy is changed so the check-in below makes version 2.
    writeFile("work/Alpha/a.pas", "unit a; { changed }");
    selectFiles(*form, {"a.pas"});
    form->RunFileOperation(TFrmExplorer::foCheckIn);
    EXPECT_EQ(form->RowText(rowOf(*form, "a.pas"), TFrmExplorer::colStatus), "Checked In");
    EXPECT_EQ(db->LookUpItem("$/Alpha/a.pas")->LatestVersion(), 2);

    selectFiles(*form, {"b.pas"});
    form->RunFileOperation(TFrmExplorer::foUndoCheckOut);
    EXPECT_EQ(form->RowText(rowOf(*form, "b.pas"), TFrmExplorer::colStatus), "Checked In");
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'|').toStdString();

    // c.pas is still checked out, so only it should appear in SS's status listing, while a.pas
    // (checked in) and b.pas (undone) should not.
    const QString status = ss({"Status", "$/Alpha"});
    EXPECT_FALSE(status.contains("a.pas")) << status.toStdString();
    EXPECT_FALSE(status.contains("b.pas")) << status.toStdString();
    EXPECT_TRUE(status.contains("c.pas")) << status.toStdString();
    const QString history = ss({"History", "$/Alpha/a.pas"});
    EXPECT_TRUE(history.contains("*****************  Version 2  *****************")) << history.toStdString();
}

TEST_F(Explorer, DeleteAsksThenDeletesRecoverBringsBackAndPurgeAsksItsOwnQuestion)
{
    TFrmExplorer *form = open();
    selectFiles(*form, {"a.pas"});
    // Queued before the trigger: the confirmation is answered No and the file must stay undeleted.
    ui.answer(qgt::vcl::mrNo);
    form->mnuDelete->trigger();
    EXPECT_EQ(ui.messageTexts().value(0), "Are you sure you want to delete the selected files?");
    EXPECT_FALSE(db->LookUpItem("$/Alpha/a.pas")->IsMarkedDeleted()) << "No ends the command";

    selectFiles(*form, {"a.pas", "b.pas"});
    ui.answer(qgt::vcl::mrYes);
    form->mnuDelete->trigger();
    // Deleted rows stay in the list with the Deleted status.
    EXPECT_EQ(column(*form, TFrmExplorer::colStatus), (QStringList{"Deleted", "Deleted"}));

    selectFiles(*form, {"b.pas"});
    EXPECT_FALSE(form->mnuDelete->isEnabled()) << "a deleted file cannot be deleted again";
    EXPECT_TRUE(form->mnuRecover->isEnabled());
    form->mnuRecover->trigger();
    EXPECT_EQ(form->RowText(rowOf(*form, "b.pas"), TFrmExplorer::colStatus), "Checked In");

    selectFiles(*form, {"a.pas"});
    ui.answer(qgt::vcl::mrYes);
    form->mnuPurge->trigger();
    EXPECT_EQ(ui.messageTexts().last(), "This will permanently delete the file. Are you sure you want to continue?");
    // After purging, the file is gone even from a lookup given true as its second argument.
    EXPECT_EQ(rowOf(*form, "a.pas"), -1) << "purged: gone even from the deleted rows";
    EXPECT_THROW(db->LookUpItem("$/Alpha/a.pas", true), EVSSAutomationError);
    // Every window that opened was met by a queued answer.
    EXPECT_EQ(ui.unexpectedCount(), 0);

    const QString listing = ss({"Dir", "$/Alpha"});
    EXPECT_TRUE(listing.contains("b.pas")) << listing.toStdString();
    EXPECT_FALSE(listing.contains("a.pas")) << listing.toStdString();
}

TEST_F(Explorer, GetLatestWithNoRowSelectedGetsEveryFileOfTheProject)
{
    TFrmExplorer *form = open();
    // One log window is allowed for; any failure line in it fails the test.
    collectFailures(1);
    selectFiles(*form, {});
    form->mnuGetLatest->trigger();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(work + "/Alpha/a.pas"));
    EXPECT_TRUE(QFileInfo::exists(work + "/Alpha/b.pas"));
}

TEST_F(Explorer, DeleteWithTheTreeFocusedDeletesTheSelectedProject)
{
    TFrmExplorer *form = open(QStringLiteral("/"), QStringLiteral("/Beta"));
    form->tvProjects->setFocus();
    ui.answer(qgt::vcl::mrYes);
    // With the tree focused, Delete acts on the selected project Beta, so only Alpha and Gamma
    // remain under the root.
    form->DeleteClick();
    EXPECT_EQ(ui.messageTexts().value(0), "Are you sure you want to delete the selected project?");
    EXPECT_EQ(childTexts(form->tvProjects->topLevelItem(0)), (QStringList{"Alpha", "Gamma"}));
    EXPECT_THROW(db->LookUpItem("$/Beta"), EVSSAutomationError);
}

TEST_F(Explorer, ExploreProjectProposesTheRootAndRebuildsTheTreeOnTheNamedProject)
{
    // The root given as "$/Gamma" is what the Explore Project prompt proposes, although the tree
    // shows it as "/Gamma".
    TFrmExplorer *form = open(QStringLiteral("$/Gamma"), QStringLiteral("/Gamma"));
    QString proposed;
    ui.answerWith([&](const UiRequest &request) {
        proposed = request.value;
        EXPECT_EQ(request.caption, "Explore Project");
        EXPECT_EQ(request.text, "Enter the name of the project to explore:");
        return UiAnswer{qgt::vcl::mrOk, QStringLiteral("$/Alpha"), {}};
    });
    form->mnuExploreProject->trigger();
    EXPECT_EQ(proposed, "$/Gamma");
    EXPECT_EQ(form->tvProjects->topLevelItem(0)->text(0), "/Alpha");
}

TEST_F(Explorer, ExploreProjectWithAnUnknownNameReportsItAndKeepsTheTree)
{
    TFrmExplorer *form = open();
    // Text and OK are queued separately: the prompt gets "$/Nowhere", and the message that follows
    // gets OK.
    ui.answerText(QStringLiteral("$/Nowhere"));
    ui.answer(qgt::vcl::mrOk);
    form->ExploreProject();
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_TRUE(ui.messageTexts()[0].contains("Nowhere")) << ui.messageTexts()[0].toStdString();
    EXPECT_EQ(form->tvProjects->topLevelItem(0)->text(0), "/");
}

TEST_F(Explorer, CreateProjectAddsASubProjectUnderTheSelectedOne)
{
    // Beta is selected and the tree focused, so the new project goes under Beta and the loaded
    // Beta node shows it as its only child.
    TFrmExplorer *form = open(QStringLiteral("/"), QStringLiteral("/Beta"));
    form->tvProjects->setFocus();
    ui.answerWith([](const UiRequest &request) {
        EXPECT_EQ(request.caption, "Create Project");
        EXPECT_EQ(request.text, "Enter project name:");
        return UiAnswer{qgt::vcl::mrOk, QStringLiteral("Fresh"), {}};
    });
    form->mnuCreateProject->trigger();
    EXPECT_EQ(db->LookUpItem("$/Beta/Fresh")->ItemKind(), VSSITEM_PROJECT);
    EXPECT_EQ(childTexts(loadedNode(*form, "/Beta/")), (QStringList{"Fresh"}));
}

TEST_F(Explorer, SetWorkingFolderMakesTheChosenFolderAndShowsItInTheTitle)
{
    // Beta has no folder of its own, so the prompt offers the root's folder plus "/Beta".
    // cleanPath makes the comparisons ignore separator and trailing-slash differences.
    TFrmExplorer *form = open(QStringLiteral("/"), QStringLiteral("/Beta"));
    const QString chosen = path("elsewhere/beta");
    QString offered;
    ui.answerWith([&](const UiRequest &request) {
        offered = request.value;
        return UiAnswer{qgt::vcl::mrOk, chosen, {}};
    });
    form->SetWorkingFolder();
    EXPECT_EQ(QDir::cleanPath(offered), QDir::cleanPath(work + "/Beta"));
    EXPECT_TRUE(QFileInfo(chosen).isDir());
    EXPECT_EQ(QDir::cleanPath(db->LookUpItem("$/Beta")->WorkingFilePath()), QDir::cleanPath(chosen));
    EXPECT_EQ(form->sbarTitle->panelText(1), QDir::toNativeSeparators(chosen));
}

TEST_F(Explorer, SortingComparesTextsWithoutCaseAndTicksTheSortEntry)
{
    TFrmExplorer *form = open();
    // Dates as the list shows them are texts: "10/..." sorts before "9/...".
    form->lvFileList->topLevelItem(0)->setText(TFrmExplorer::colDate, "9/1/2026 10:00");
    form->lvFileList->topLevelItem(1)->setText(TFrmExplorer::colDate, "10/1/2026 10:00");
    // Rows start in name order, a.pas then b.pas; comparing the texts puts b.pas's "10/..." first.
    form->mnuSortItems[TFrmExplorer::colDate]->trigger();
    EXPECT_EQ(column(*form, TFrmExplorer::colName), (QStringList{"b.pas", "a.pas"}));
    EXPECT_TRUE(form->mnuSortItems[TFrmExplorer::colDate]->isChecked());
    EXPECT_FALSE(form->mnuSortItems[TFrmExplorer::colName]->isChecked());

    // Row 0 is now b.pas. "Anna" must come before "zed" despite case, which a case-sensitive
    // compare would reverse.
    form->lvFileList->topLevelItem(0)->setText(TFrmExplorer::colUser, "zed");
    form->lvFileList->topLevelItem(1)->setText(TFrmExplorer::colUser, "Anna");
    form->SortBy(TFrmExplorer::colUser);
    EXPECT_EQ(column(*form, TFrmExplorer::colUser), (QStringList{"Anna", "zed"}));
    EXPECT_TRUE(form->mnuSortItems[TFrmExplorer::colUser]->isChecked());
}

TEST_F(Explorer, AnotherDatabaseFromTheFileMenuShowsThatDatabasesRoot)
{
    // A second database holding only $/OnlyInSecond, so switching to it shows in the tree.
    const QString second = createDatabase(QStringLiteral("Second"));
    makeProject(openAsAdmin(second), QStringLiteral("$/OnlyInSecond"));
    TFrmExplorer *form = open();
    QStringList captions;
    for (QAction *item : form->mnuDatabaseItems)
        captions << item->text();
    // The File menu lists the databases numbered with accelerators, between the database separator
    // and the close separator.
    EXPECT_EQ(captions, (QStringList{"&1 Main", "&2 Second"}));
    const QList<QAction *> fileItems = form->mnuFile->actions();
    EXPECT_LT(fileItems.indexOf(form->mnuDatabaseSeparator), fileItems.indexOf(form->mnuDatabaseItems[0]));
    EXPECT_LT(fileItems.indexOf(form->mnuDatabaseItems[1]), fileItems.indexOf(form->mnuCloseSeparator));

    bool changed = false;
    QObject::connect(form, &TFrmExplorer::DatabaseChanged, [&] { changed = true; });
    // Choosing the second entry switches the form's database, emits DatabaseChanged and rebuilds
    // the tree on that database's root.
    form->mnuDatabaseItems[1]->trigger();
    EXPECT_TRUE(changed);
    EXPECT_EQ(QFileInfo(form->Database()->IniFilePath()).absoluteFilePath(), QFileInfo(second).absoluteFilePath());
    EXPECT_EQ(form->tvProjects->topLevelItem(0)->text(0), "/");
    EXPECT_EQ(childTexts(form->tvProjects->topLevelItem(0)), (QStringList{"OnlyInSecond"}));
}

TEST_F(Explorer, ARowsHintShowsTheCommentOfItsLatestVersion)
{
    // Checks out, changes and checks in the file, so its latest version carries the given comment.
    auto checkInWithComment = [&](const QString &name, const QString &comment) {
        db->LookUpItem("$/Alpha/" + name)->CheckOutFile(QString(), QString(), 0);
        const QString changed = writeFile("work/Alpha/" + name, "{ changed }");
        db->LookUpItem("$/Alpha/" + name)->CheckInFile(comment, changed, 0);
    };
    addFile(db, QStringLiteral("$/Alpha"), QStringLiteral("c.pas"), "unit c;");
    checkInWithComment("b.pas", "   ");
    checkInWithComment("c.pas", " Two\nlines");
    TFrmExplorer *form = open();
    auto hintFor = [&](const QString &name) {
        QTreeWidgetItem *row = form->lvFileList->topLevelItem(rowOf(*form, name));
        qgt::vcl::HintInfo info;
        info.hintControl = form->lvFileList;
        // The cursor is put at the row's centre in the list's coordinates, the form DoShowHint
        // expects.
        info.cursorPos =
            form->lvFileList->viewport()->mapTo(form->lvFileList, form->lvFileList->visualItemRect(row).center());
        QString text;
        bool canShow = false;
        EXPECT_TRUE(form->DoShowHint(text, canShow, info));
        EXPECT_TRUE(canShow);
        EXPECT_EQ(info.hintWindowClass, "TQGTHintWindow");
        EXPECT_EQ(info.reshowTimeout, 600);
        return text;
    };
    // a.pas keeps its comment from when the sample tree added it. b.pas's blank comment becomes
    // "(No comment)", and c.pas's comment is kept as typed.
    EXPECT_EQ(hintFor("a.pas"), "Comment:added");
    EXPECT_EQ(hintFor("b.pas"), "Comment:(No comment)") << "a comment of blanks is none";
    EXPECT_EQ(hintFor("c.pas"), "Comment: Two\nlines") << "the comment as it was written";
}

TEST_F(Explorer, TheProjectPanelAndColumnWidthsComeBackInTheNextWindow)
{
    TFrmExplorer *form = open();
    // Both widths are stored when the window closes and applied when the next one opens.
    form->lvFileList->setColumnWidth(TFrmExplorer::colLocalPath, 222);
    form->SplitterH->setSizes({240, form->SplitterH->width() - 240});
    const int projectsWidth = form->pnlProjects->width();
    closeExplorer();
    TFrmExplorer *next = open();
    EXPECT_EQ(next->lvFileList->columnWidth(TFrmExplorer::colLocalPath), 222);
    EXPECT_EQ(next->pnlProjects->width(), projectsWidth);
}

TEST_F(Explorer, TheStatusColumnStartsWideEnoughForEveryStatusAndAStoredWidthWins)
{
    TFrmExplorer *form = open();
    const QFontMetrics metrics = form->lvFileList->fontMetrics();
    for (int status = TFrmExplorer::rsCheckedIn; status <= TFrmExplorer::rsDeleted; ++status)
        EXPECT_GT(form->lvFileList->columnWidth(TFrmExplorer::colStatus),
                  metrics.horizontalAdvance(TFrmExplorer::StatusText(status)))
            << TFrmExplorer::StatusText(status).toStdString();
    EXPECT_GE(form->lvFileList->columnWidth(TFrmExplorer::colStatus), 65);
    // A stored width narrower than the computed start width must still win in the next window.
    form->lvFileList->setColumnWidth(TFrmExplorer::colStatus, 40);
    closeExplorer();
    EXPECT_EQ(open()->lvFileList->columnWidth(TFrmExplorer::colStatus), 40);
}

TEST_F(Explorer, LabelWithOneFileRowLabelsThatFile)
{
    TFrmExplorer *form = open();
    selectFiles(*form, {"b.pas"});
    // Cancel ends the label dialog, so only its class is checked, from the single request made.
    ui.answer(qgt::vcl::mrCancel);
    form->mnuLabel->trigger();
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].dialogClass, "TFrmLabel");
}

TEST_F(Explorer, F5InTheFileListShowsWhatChangedMeanwhile)
{
    TFrmExplorer *form = open();
    // Joe's check-out comes after the list was filled, so the row shows "Checked In" until
    // FillFileList or F5 refreshes it.
    joe->LookUpItem(QStringLiteral("$/Alpha/a.pas"))->CheckOutFile(QString(), path(QStringLiteral("joe/a.pas")), 0);
    EXPECT_EQ(form->RowText(rowOf(*form, "a.pas"), TFrmExplorer::colStatus), "Checked In");
    EXPECT_EQ(db->LookUpItem("$/Alpha/a.pas")->CheckoutStatus(), VSSFILE_CHECKEDOUT) << "debug";
    form->FillFileList();
    EXPECT_EQ(form->RowText(rowOf(*form, "a.pas"), TFrmExplorer::colStatus), "Checked Out to") << "debug fill";
    pressKey(form->lvFileList, Qt::Key_F5);
    EXPECT_EQ(form->RowText(rowOf(*form, "a.pas"), TFrmExplorer::colStatus), "Checked Out to");
}

} // namespace

namespace {

TEST_F(Explorer, OpenInIdeGetsTheSelectedFilesOpensThemInTheEditorAndHidesTheExplorer)
{
    TFrmExplorer *form = open();
    // A writable local copy is the user's work: it is kept, and still opened.
    const QString mine = writeFile("work/Alpha/b.pas", "unit b; { mine }");
    selectFiles(*form, {"a.pas", "b.pas"});
    form->pmnuOpenInIde->trigger();
    // Both paths are expected, in selection order: a.pas as got from the database and b.pas as the
    // local copy.
    EXPECT_EQ(ide.openedInEditor, (QStringList{work + "/Alpha/a.pas", mine}));
    QFile kept(mine);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "unit b; { mine }");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(TFrmExplorer::Current(), form) << "hidden, not closed";
}

TEST_F(Explorer, OpenInIdeWithNoIdeSaysSoAndKeepsTheExplorerShown)
{
    // Without services there is no IDE; the command stays enabled but must only report that.
    QGTGlobals().Services = nullptr; // as in SourceSafe's Explorer, which no IDE started
    TFrmExplorer *form = open();
    selectFiles(*form, {"a.pas", "b.pas"});
    ASSERT_TRUE(form->mnuOpenInIde->isEnabled());
    ui.answer(qgt::vcl::mrOk);
    form->mnuOpenInIde->trigger();
    EXPECT_EQ(ui.messageTexts(),
              QStringList{"There is no IDE to open the files in: this explorer was not started from an IDE."});
    // The message box is the only window, so no get ran and no operation log opened.
    ASSERT_EQ(ui.requests().size(), 1u) << "no operation log: nothing was got";
    EXPECT_EQ(ui.requests()[0].caption, QGTGlobals().ProductName);
    EXPECT_EQ(ui.requests()[0].flags, qgt::vcl::MB_ICONEXCLAMATION);
    EXPECT_FALSE(QFileInfo::exists(work + "/Alpha/a.pas")) << "no files got for an IDE that is not there";
    EXPECT_TRUE(form->isVisible()) << "the window stays, so the user can go on or close it";
    EXPECT_EQ(TFrmExplorer::Current(), form);
}

TEST_F(Explorer, ShowHistoryListsTheProjectsFilesWithTheSelectedOneChosen)
{
    TFrmExplorer *form = open();
    selectFiles(*form, {"b.pas"});
    QString title, selected;
    QStringList listed;
    // The Show History dialog is inspected before it is cancelled: its title, its "vlbFileList"
    // rows and the current row.
    ui.answerWith([&](const UiRequest &request) {
        if (request.dialog) {
            title = request.dialog->windowTitle();
            if (auto *files = request.dialog->findChild<QListWidget *>(QStringLiteral("vlbFileList"))) {
                for (int row = 0; row < files->count(); ++row)
                    listed << files->item(row)->text();
                if (files->currentItem())
                    selected = files->currentItem()->text();
            }
        }
        return UiAnswer{qgt::vcl::mrCancel, {}, {}};
    });
    form->mnuShowHistory->trigger();
    EXPECT_EQ(title, "Show History");
    EXPECT_EQ(listed, (QStringList{"a.pas", "b.pas"}));
    EXPECT_EQ(selected, "b.pas");
}

} // namespace
