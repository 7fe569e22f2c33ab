/*
 * Tests the share dialog and its confirmation window on a sample database from TreeDialogTest:
 * captions and labels, how paths are shown, which drags are refused, drops and shares with their
 * questions and flags, failures, auto-scroll, and the confirmation's layout and answers. Each
 * dialog or message is answered through the test UI hook, whose queued handlers are handed the
 * request and the dialog asked; kUseDialogResult keeps the result that a handler's button click
 * set. ReportedErrors captures what reaches the application's exception event within one scope.
 * One test runs the SS command-line program to check that a share is seen through both projects.
 */
#include "dialogs/uFrmShare.h"

#include "TreeDialogTestSupport.h"
#include "core/uQGTGlobals.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmShareConfirm.h"
#include "dialogs/uQGTFormFactory.h"
#include "operations/uQGTProjectCommands.h"
#include "sourcesafe/uQGTProjects.h"
#include "vcl/Application.h"
#include "vcl/Ui.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using qgt::tree::test::TreeDialogTest;
using qgt::vcl::UiAnswer;
using qgt::vcl::UiRequest;

// What the confirmation window showed when it was asked.
struct Confirmation {
    // The question's label text when the confirmation was shown.
    QString text;
    // Whether "Recurse Directories" could be ticked.
    bool recurseEnabled = false;
};

// What reaches the application's exception event, the way an error escaping
// a handler reaches the user; the previous event comes back afterwards.
class ReportedErrors {
public:
    // The previous handler is saved before it is replaced, so the destructor can put it back.
    ReportedErrors() : m_previous(qgt::vcl::Application::instance().onException())
    {
        // Sender and error are pushed together, so senders[i] belongs to errors[i]; the lambda
        // captures this, so the object must outlive every event it catches.
        qgt::vcl::Application::instance().setOnException([this](QObject *sender, std::exception_ptr error) {
            senders.push_back(sender);
            errors.push_back(error);
        });
    }
    ~ReportedErrors() { qgt::vcl::Application::instance().setOnException(m_previous); }

    std::vector<QObject *> senders;
    std::vector<std::exception_ptr> errors;

private:
    qgt::vcl::Application::ExceptionEvent m_previous;
};

class ShareTest : public TreeDialogTest {
protected:
    void SetUp() override
    {
        TreeDialogTest::SetUp();
        makeSampleTree();
        // Adds a third file to $/Alpha so that the multi-file tests have three files to choose
        // from.
        addFile(db, QStringLiteral("$/Alpha"), QStringLiteral("c.pas"), "unit c;");
        // The bound project logs in with the session the dialog came from.
        QGTGlobals().LastUser = QStringLiteral("Admin");
        QGTGlobals().LastPassword.clear();
        // Working folder w/Beta is bound to $/Beta, so the dialog's With line starts as $/Beta.
        project = boundProject(QStringLiteral("w/Beta"), QStringLiteral("$/Beta"));
        ASSERT_TRUE(project->IsBound());
    }

    // Node paths here have no leading dollar: "/Alpha" selects $/Alpha.
    TQGTFormPtr<TFrmShare> makeDialog(const QString &selected = QStringLiteral("/Alpha"))
    {
        auto form = TQGTFormFactory::_Instance().CreateShare(db);
        form->SetProject(project.get());
        form->SelectNode(form->FindNode(selected));
        return form;
    }

    static void selectFiles(TFrmShare &form, const QStringList &names)
    {
        // The old selection is cleared first, so the list holds exactly the names given.
        form.lbFileList->clearSelection();
        for (const QString &name : names) {
            const int row = int(form.lbFileList->RowTexts().indexOf(name));
            // A name missing from the list fails the test and leaves this helper before anything
            // is selected for it.
            ASSERT_GE(row, 0) << name.toStdString();
            form.lbFileList->item(row)->setSelected(true);
        }
    }

    // Answers the next confirmation: records it, ticks "Recurse Directories"
    // when asked to (and allowed), and presses Yes or No.
    void answerConfirmation(bool yes, bool tickRecurse = false)
    {
        ui.answerWith([this, yes, tickRecurse](const UiRequest &request) {
            UiAnswer answer;
            auto *confirm = qobject_cast<TFrmShareConfirm *>(request.dialog);
            // Any other dialog fails the test and gets a default answer instead of being clicked.
            EXPECT_NE(confirm, nullptr) << "expected the share confirmation, got " << request.text.toStdString();
            if (!confirm)
                return answer;
            confirmations.push_back({confirm->lblMsg->text(), confirm->ChkBoxRecurse->isEnabled()});
            // A disabled box is left alone, as a user could not tick it either.
            if (tickRecurse && confirm->ChkBoxRecurse->isEnabled())
                confirm->ChkBoxRecurse->setChecked(true);
            (yes ? confirm->BtnYes : confirm->BtnNo)->click();
            answer.result = UiAnswer::kUseDialogResult;
            return answer;
        });
    }

    bool exists(const QString &path)
    {
        try {
            // A missing item makes the lookup throw EVSSAutomationError; any other exception
            // passes out of the helper.
            db->LookUpItem(path);
            return true;
        } catch (const EVSSAutomationError &) {
            return false;
        }
    }

    // The centre of a node in the tree's viewport (the form must be shown).
    static QPoint pointOf(TFrmShare &form, const QString &path)
    {
        QTreeWidgetItem *node = form.FindNode(path);
        // Scrolling first keeps the node inside the viewport, so its rectangle's centre is a point
        // a drag can hit.
        form.tvProjects->scrollToItem(node);
        return form.tvProjects->visualItemRect(node).center();
    }

    std::unique_ptr<TQGTProject> project;
    std::vector<Confirmation> confirmations;
};

TEST_F(ShareTest, TheDialogHasItsCaptionButtonsAndHints)
{
    auto form = makeDialog();
    EXPECT_EQ(form->windowTitle(), "Share Items");
    EXPECT_EQ(form->btnShare->text(), "&Share");
    EXPECT_TRUE(form->btnShare->isDefault());
    EXPECT_EQ(form->btnShare->toolTip(), "Share the selected file or project");
    EXPECT_EQ(form->btnView->text(), "&View");
    EXPECT_EQ(form->btnView->toolTip(), "View the selected file");
    EXPECT_EQ(form->btnCancel->text(), "Cancel");
    EXPECT_EQ(form->lblShare->text(), "Share:");
    EXPECT_EQ(form->lblWith->text(), "With:");
    EXPECT_EQ(form->lblShareSpec->toolTip(), "Name of file or project that will be shared");
    EXPECT_EQ(form->lblWithSpec->toolTip(), "Name of project that the selected file will be shared into");
    EXPECT_EQ(form->lblShareSpec->width(), 320);
    EXPECT_EQ(form->lblWithSpec->width(), 320);
    EXPECT_TRUE(form->btnDataBase->isHidden());
    EXPECT_EQ(form->lbFileList->selectionMode(), QAbstractItemView::ExtendedSelection);
    form->btnCancel->click();
    // Cancel closes the dialog with mrCancel.
    EXPECT_EQ(form->result(), qgt::vcl::mrCancel);
}

TEST_F(ShareTest, TheWithLineShowsTheBoundPathWithItsDollarAndTheShareLinePathsWithout)
{
    auto form = makeDialog();
    EXPECT_EQ(form->lblWithSpec->text(), "$/Beta");
    // A project on the Share line has a trailing slash and no dollar; one selected file is
    // appended to it, two or more become a count.
    EXPECT_EQ(form->lblShareSpec->text(), "/Alpha/");
    EXPECT_FALSE(form->btnView->isEnabled());

    selectFiles(*form, {"a.pas"});
    EXPECT_EQ(form->lblShareSpec->text(), "/Alpha/a.pas");
    // View needs exactly one selected file.
    EXPECT_TRUE(form->btnView->isEnabled()) << "one file can be viewed";

    selectFiles(*form, {"a.pas", "c.pas"});
    EXPECT_EQ(form->lblShareSpec->text(), "2 Files from /Alpha/");
    EXPECT_FALSE(form->btnView->isEnabled());
    EXPECT_EQ(form->lblWithSpec->text(), "$/Beta");
}

TEST_F(ShareTest, ALongPathIsShortenedToTheLabel)
{
    makeProject(db, QStringLiteral("$/Alpha/AVeryLongProjectNameThatTakesUpRoom"));
    makeProject(db, QStringLiteral("$/Alpha/AVeryLongProjectNameThatTakesUpRoom/AndAnotherLongProjectName"));
    auto form = makeDialog(QStringLiteral("/Alpha/AVeryLongProjectNameThatTakesUpRoom/AndAnotherLongProjectName"));
    const QString shown = form->lblShareSpec->text();
    // The path is cut from the front to "/.../" and keeps its last name, fitting the 320 px label.
    EXPECT_TRUE(shown.startsWith("/.../")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("AndAnotherLongProjectName")) << shown.toStdString();
    EXPECT_LE(form->lblShareSpec->fontMetrics().horizontalAdvance(shown), 320);
}

TEST_F(ShareTest, DraggingAProjectOntoItselfOrFilesOntoTheirOwnProjectIsRefused)
{
    auto form = makeDialog();
    showForm(*form);
    auto projectDrag = form->CreateShareObject(false);
    ASSERT_TRUE(projectDrag);
    EXPECT_EQ(projectDrag->SourcePath, "/Alpha/");
    EXPECT_TRUE(projectDrag->Names.isEmpty());
    // Passing true asks for a file drag; with no file selected there is none.
    EXPECT_FALSE(form->CreateShareObject(true)) << "no file selected: nothing to drag from the list";

    selectFiles(*form, {"a.pas", "c.pas"});
    auto filesDrag = form->CreateShareObject(true);
    ASSERT_TRUE(filesDrag);
    EXPECT_EQ(filesDrag->Names, (QStringList{"a.pas", "c.pas"}));

    QMimeData foreign;
    // Data of the right MIME type that was not made by CreateShareObject is still refused.
    foreign.setData(TShareObject::MimeType, "/Alpha/");
    const QPoint alpha = pointOf(*form, "/Alpha");
    const QPoint beta = pointOf(*form, "/Beta");
    EXPECT_FALSE(form->DragOverTree(alpha, projectDrag.get()));
    EXPECT_FALSE(form->DragOverTree(alpha, filesDrag.get()));
    EXPECT_FALSE(form->DragOverTree(beta, &foreign)) << "only our own drag object is accepted";
    EXPECT_FALSE(form->AcceptsDrop(nullptr, projectDrag.get()));

    form->DropOnTree(alpha, projectDrag.get());
    form->DropOnTree(alpha, filesDrag.get());
    form->DropOnTree(beta, &foreign);
    // Each refused drop returns before any question is asked, so the UI saw no request and nothing
    // was shared.
    EXPECT_TRUE(ui.requests().empty()) << "a refused drop asks nothing";
    EXPECT_FALSE(exists("$/Alpha/Alpha"));
    EXPECT_FALSE(exists("$/Beta/a.pas"));

    // A drag over an accepted target updates the With line to the target's path and the Share line
    // to what is dragged.
    EXPECT_TRUE(form->DragOverTree(beta, filesDrag.get()));
    EXPECT_EQ(form->lblWithSpec->text(), "/Beta/");
    EXPECT_EQ(form->lblShareSpec->text(), "2 Files from /Alpha/");
    EXPECT_TRUE(form->DragOverTree(beta, projectDrag.get()));
    EXPECT_EQ(form->lblShareSpec->text(), "/Alpha/");
}

TEST_F(ShareTest, DroppingAProjectOnAnotherAsksThenSharesSelectsAndReloadsIt)
{
    auto form = makeDialog();
    showForm(*form);
    auto drag = form->CreateShareObject(false);
    answerConfirmation(true);
    form->DropOnTree(pointOf(*form, "/Gamma"), drag.get());

    ASSERT_EQ(confirmations.size(), 1u);
    // A dropped target is shown as a tree path with a trailing slash.
    EXPECT_EQ(confirmations[0].text, "Do you want to share /Alpha/ with /Gamma/ ?");
    EXPECT_TRUE(exists("$/Gamma/Alpha/a.pas"));
    EXPECT_EQ(form->NodePath(form->SelectedNode()), "/Gamma/");
    EXPECT_TRUE(childTexts(form->SelectedNode()).contains("Alpha")) << "the target shows the new project";
}

TEST_F(ShareTest, DroppingOneFileNamesItInTheQuestion)
{
    auto form = makeDialog();
    showForm(*form);
    selectFiles(*form, {"b.pas"});
    auto drag = form->CreateShareObject(true);
    answerConfirmation(true);
    form->DropOnTree(pointOf(*form, "/Gamma/Deep"), drag.get());
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0].text, "Do you want to share /Alpha/b.pas with /Gamma/Deep/ ?");
    EXPECT_TRUE(exists("$/Gamma/Deep/b.pas"));
}

TEST_F(ShareTest, AProjectShareAsksWithRecurseEnabledAndTakesSubProjectsOnlyWhenTicked)
{
    struct Case {
        bool tick;
        int flags;
        bool subProjectShared;
    };
    // Ticking gives VSSFLAG_RECURSYES and takes Sub along; not ticking gives VSSFLAG_RECURSNO and
    // leaves it out. Each case shares into its own target, so the cases stay apart.
    for (const Case &c : {Case{true, VSSFLAG_RECURSYES, true}, Case{false, VSSFLAG_RECURSNO, false}}) {
        SCOPED_TRACE(c.tick ? "ticked" : "not ticked");
        const QString target = c.tick ? QStringLiteral("$/Beta") : QStringLiteral("$/Gamma");
        auto form = makeDialog();
        confirmations.clear();
        answerConfirmation(true, c.tick);
        EXPECT_TRUE(form->ShareProject("/Alpha/", target));
        ASSERT_EQ(confirmations.size(), 1u);
        EXPECT_TRUE(confirmations[0].recurseEnabled);
        // The question shows the target just as it was passed, here with its dollar.
        EXPECT_EQ(confirmations[0].text, "Do you want to share /Alpha/ with " + target + " ?");
        EXPECT_EQ(form->ShareFlags(), c.flags);
        EXPECT_TRUE(exists(target + "/Alpha/a.pas"));
        EXPECT_EQ(exists(target + "/Alpha/Sub"), c.subProjectShared);
    }
}

TEST_F(ShareTest, AFileShareAsksWithRecurseDisabledAndSharesOneLevel)
{
    auto form = makeDialog();
    // Recurse is asked for but the box is disabled for files, so it stays unticked and the flags
    // are VSSFLAG_RECURSNO.
    answerConfirmation(true, true);
    EXPECT_TRUE(form->ShareFileList("/Alpha/", {"a.pas"}, "$/Beta"));
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_FALSE(confirmations[0].recurseEnabled);
    EXPECT_EQ(confirmations[0].text, "Do you want to share /Alpha/a.pas with $/Beta ?");
    EXPECT_EQ(form->ShareFlags(), VSSFLAG_RECURSNO);
    EXPECT_TRUE(exists("$/Beta/a.pas"));
}

TEST_F(ShareTest, ThreeFilesGiveTheCountAndNoNames)
{
    auto form = makeDialog();
    answerConfirmation(true);
    EXPECT_TRUE(form->ShareFileList("/Alpha/", {"a.pas", "b.pas", "c.pas"}, "$/Beta"));
    ASSERT_EQ(confirmations.size(), 1u);
    // From three files on, the question gives only the count.
    EXPECT_EQ(confirmations[0].text, "Do you want to share the 3 selected files with $/Beta ?");
    for (const char *name : {"a.pas", "b.pas", "c.pas"}) {
        EXPECT_FALSE(confirmations[0].text.contains(QString::fromLatin1(name)));
        EXPECT_TRUE(exists("$/Beta/" + QString::fromLatin1(name))) << name;
    }
}

TEST_F(ShareTest, AnsweringNoToTheQuestionSharesNothing)
{
    auto form = makeDialog();
    // Each share call asks once, so each needs its own queued answer.
    answerConfirmation(false);
    EXPECT_FALSE(form->ShareFileList("/Alpha/", {"a.pas", "b.pas"}, "$/Beta"));
    answerConfirmation(false);
    EXPECT_FALSE(form->ShareProject("/Alpha/", "$/Beta"));
    EXPECT_FALSE(exists("$/Beta/a.pas"));
    EXPECT_FALSE(exists("$/Beta/Alpha"));
}

TEST_F(ShareTest, WhenTheSecondOfThreeFailsNoStopsAndYesGoesOnWithTheThird)
{
    // b.pas is already in the target, so sharing it there fails.
    for (const int answer : {int(qgt::vcl::mrNo), int(qgt::vcl::mrYes)}) {
        SCOPED_TRACE(answer == qgt::vcl::mrYes ? "Yes" : "No");
        const QString target = answer == qgt::vcl::mrYes ? QStringLiteral("$/Gamma") : QStringLiteral("$/Beta");
        addFile(db, target, QStringLiteral("b.pas"), "another b");
        auto form = makeDialog();
        answerConfirmation(true);
        QString question;
        int flags = 0;
        // The second queued handler answers the error question that follows b.pas's failure, with
        // the case's answer.
        ui.answerWith([&](const UiRequest &request) {
            question = request.text;
            flags = request.flags;
            UiAnswer reply;
            reply.result = answer;
            return reply;
        });

        const bool result = form->ShareFileList("/Alpha/", {"a.pas", "b.pas", "c.pas"}, target);

        // No stops before c.pas and makes the call return false; Yes goes on with c.pas and
        // returns true.
        EXPECT_EQ(result, answer == qgt::vcl::mrYes);
        // The failed paths are spelled with their dollar and without a trailing slash.
        EXPECT_TRUE(question.startsWith("Error Sharing $/Alpha/b.pas with " + target + " ")) << question.toStdString();
        EXPECT_TRUE(question.endsWith("\rContinue?")) << question.toStdString();
        EXPECT_EQ(flags, qgt::vcl::MB_YESNO | qgt::vcl::MB_ICONQUESTION);
        EXPECT_TRUE(exists(target + "/a.pas"));
        EXPECT_EQ(exists(target + "/c.pas"), answer == qgt::vcl::mrYes);
        // Both queued answers were used: one question and one error prompt.
        EXPECT_EQ(ui.pendingAnswers(), 0u);
    }
}

TEST_F(ShareTest, AFailedProjectShareAsksAndReportsTheAnswer)
{
    auto form = makeDialog();
    answerConfirmation(true, true);
    // Answers the error prompt raised when the project cannot be shared into its own sub-project.
    ui.answer(qgt::vcl::mrNo);
    EXPECT_FALSE(form->ShareProject("/Alpha/", "/Alpha/Sub/")) << "a project cannot go into itself";
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_TRUE(ui.messageTexts()[0].startsWith("Error Sharing $/Alpha with $/Alpha/Sub "));
}

TEST_F(ShareTest, AMissingSourceFilePassesTheLookupErrorOn)
{
    auto form = makeDialog();
    answerConfirmation(true);
    // A missing source file is not asked about; its lookup error leaves ShareFileList.
    EXPECT_THROW(form->ShareFileList("/Alpha/", {"gone.pas"}, "$/Beta"), EVSSAutomationError);
}

TEST_F(ShareTest, TheShareButtonSharesTheSelectionIntoTheBoundProject)
{
    auto form = makeDialog();
    form->tvProjects->expandAll();
    selectFiles(*form, {"a.pas"});
    answerConfirmation(true);
    form->btnShare->click();
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0].text, "Do you want to share /Alpha/a.pas with $/Beta ?");
    EXPECT_TRUE(exists("$/Beta/a.pas"));
    // A result of 0 means the Share button does not close the dialog.
    EXPECT_EQ(form->result(), 0) << "the dialog stays open";

    form->SelectNode(form->FindNode("/Gamma"));
    answerConfirmation(true);
    form->btnShare->click();
    EXPECT_TRUE(exists("$/Beta/Gamma"));
    // The bound project's node is reloaded after the share, so it lists the new child.
    EXPECT_TRUE(childTexts(loadedNode(*form, "/Beta/")).contains("Gamma"))
        << "the bound project shows what was shared into it";
}

TEST_F(ShareTest, TheShareButtonReportsABoundProjectThatWentAwayAfterTheDialogOpened)
{
    struct Case {
        const char *name;
        QString bound;
        bool destroy;   // destroyed, or only deleted (recoverable)
        // Example: "$/Beta".mid(2) is "Beta", so the working folder is w/Beta.
        bool asksFirst; // a deleted project still tells its path, so the question comes first
        std::uint32_t code;
    };
    for (const Case &c : {Case{"destroyed", "$/Beta", true, false, ESS_ITEM_DESTROYED},
                          Case{"deleted", "$/Gamma", false, true, ESS_NOT_FOUND}}) {
        SCOPED_TRACE(c.name);
        project = boundProject("w/" + c.bound.mid(2), c.bound);
        ASSERT_TRUE(project->IsBound());
        auto form = makeDialog();
        selectFiles(*form, {"a.pas"});
        ASSERT_EQ(form->lblWithSpec->text(), c.bound);
        // Destroying removes the bound project, and the first lookup fails with ESS_ITEM_DESTROYED
        // before any question; a project marked deleted still gives its path, so the question
        // comes first and the share then fails with ESS_NOT_FOUND.
        if (c.destroy)
            db->LookUpItem(c.bound)->DestroyPermanently();
        else
            db->LookUpItem(c.bound)->MarkDeleted(true);
        confirmations.clear();
        if (c.asksFirst)
            answerConfirmation(true);
        ReportedErrors reported;

        form->btnShare->click();

        ASSERT_EQ(reported.errors.size(), 1u) << "the failed lookup reaches the user";
        // The error is reported with the form as its sender instead of escaping the click.
        EXPECT_EQ(reported.senders[0], form.get());
        try {
            std::rethrow_exception(reported.errors[0]);
        } catch (const EVSSAutomationError &e) {
            EXPECT_EQ(e.code(), c.code) << e.message().toStdString();
        } catch (...) {
            ADD_FAILURE() << "not SourceSafe's error";
        }
        // When the question is asked, exactly one confirmation is recorded and every queued answer
        // is used.
        EXPECT_EQ(confirmations.size(), c.asksFirst ? 1u : 0u);
        EXPECT_EQ(ui.pendingAnswers(), 0u);
        EXPECT_EQ(form->result(), 0) << "the dialog stays open";
    }
}

TEST_F(ShareTest, AfterAShareACheckInThroughOneProjectIsSeenThroughTheOther)
{
    auto form = makeDialog();
    selectFiles(*form, {"a.pas"});
    answerConfirmation(true);
    form->btnShare->click();
    ASSERT_TRUE(exists("$/Beta/a.pas"));

    auto ss = [this](const QStringList &args) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // SSUSER and SSPWD log the command line in as Admin with an empty password, the same
        // session the dialog uses.
        env.insert("SSUSER", "Admin");
        env.insert("SSPWD", "");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(path(QString()));
        // With standard input on the null device, any prompt reads end of input instead of waiting
        // for a user.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(qgt::test::programPath("SS"), QStringList(args) << "-I-");
        // Waits at most 60000 ms, one minute, for each command.
        EXPECT_TRUE(process.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 0) << "SS " << args.join(' ').toStdString() << ": " << out.toStdString();
        return out;
    };
    const QString betaFolder = path("ss-beta");
    const QString alphaFolder = path("ss-alpha");
    ASSERT_TRUE(QDir().mkpath(betaFolder) && QDir().mkpath(alphaFolder));
    // The file is checked out through $/Beta into its own folder, changed, and checked in with the
    // comment "Through Beta".
    ss({"Checkout", "$/Beta/a.pas", "-GL" + betaFolder});
    {
        QFile file(betaFolder + "/a.pas");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("unit a; { changed through Beta }");
    }
    ss({"Checkin", "$/Beta/a.pas", "-GL" + betaFolder, "-CThrough Beta"});
    // Fetching through $/Alpha into a second folder shows whether the shared file carries the
    // change.
    ss({"Get", "$/Alpha/a.pas", "-GL" + alphaFolder});

    QFile got(alphaFolder + "/a.pas");
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), QByteArray("unit a; { changed through Beta }"));
    EXPECT_TRUE(ss({"History", "$/Alpha/a.pas"}).contains("Through Beta"));
}

TEST_F(ShareTest, TheTreeScrollsOneLineNearItsTopAndBottomEdges)
{
    struct Case {
        int y;
        int step;
    };
    // For a 200 px viewport: y 0 to 14 scrolls up one line, 15 to 180 does nothing, and 181
    // scrolls down one line.
    for (const Case &c : {Case{0, -1}, Case{14, -1}, Case{15, 0}, Case{100, 0}, Case{180, 0}, Case{181, 1}})
        EXPECT_EQ(TFrmShare::AutoScrollStep(c.y, 200), c.step) << "y = " << c.y;

    for (int i = 0; i < 30; ++i)
        makeProject(db, QStringLiteral("$/Many%1").arg(i, 2, 10, QLatin1Char('0')));
    auto form = makeDialog(QStringLiteral("/"));
    showForm(*form);
    QScrollBar *bar = form->tvProjects->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 2 * bar->singleStep()) << "the tree needs more rows than it shows";
    // Starting halfway leaves room to scroll in both directions.
    const int start = bar->maximum() / 2;
    bar->setValue(start);
    auto drag = form->CreateShareObject(false);
    // Five pixels above the bottom edge lies in the lower band, so one drag-over moves the bar one
    // single step down.
    form->DragOverTree(QPoint(20, form->tvProjects->viewport()->height() - 5), drag.get());
    EXPECT_EQ(bar->value(), start + bar->singleStep());
    form->DragOverTree(QPoint(20, 50), drag.get());
    EXPECT_EQ(bar->value(), start + bar->singleStep()) << "away from the edges nothing scrolls";
    // Three pixels from the top lies in the upper band, which moves the bar back to its start.
    form->DragOverTree(QPoint(20, 3), drag.get());
    EXPECT_EQ(bar->value(), start);
}

TEST_F(ShareTest, TheConfirmationFitsItsQuestion)
{
    struct Case {
        const char *name;
        QString text;
    };
    // Project names may hold spaces, so a long question wraps between words.
    const QString longText = "Do you want to share /" + QString("Long Project Name ").repeated(12) + "/ with $/Beta ?";
    for (const Case &c : {Case{"short", "Do you want to share /A/ with /B/ ?"}, Case{"long", longText}}) {
        SCOPED_TRACE(c.name);
        auto confirm = TQGTFormFactory::_Instance().CreateShareConfirm(true, c.text);
        EXPECT_EQ(confirm->windowTitle(), "Source Safe");
        EXPECT_EQ(confirm->lblMsg->text(), c.text);
        // The expected width repeats the dialog's rule: the text's advance plus 5, capped at 500.
        const int expected = std::min(confirm->lblMsg->fontMetrics().horizontalAdvance(c.text) + 5, 500);
        EXPECT_EQ(confirm->lblMsg->width(), expected);
        EXPECT_EQ(confirm->width(), expected + 100);
        EXPECT_EQ(confirm->BtnYes->x(), confirm->width() / 2 - confirm->BtnYes->width() - 7);
        EXPECT_EQ(confirm->BtnNo->x(), confirm->BtnYes->x() + confirm->BtnYes->width() + 5);
        // With a tall question, the buttons and check box move down, so the label's bottom stays
        // at or above the buttons and the box stays inside the window.
        EXPECT_LE(confirm->lblMsg->geometry().bottom(), confirm->BtnYes->y())
            << "the question stays clear of the buttons";
        EXPECT_LE(confirm->BtnYes->geometry().bottom(), confirm->ChkBoxRecurse->y());
        EXPECT_LE(confirm->ChkBoxRecurse->geometry().bottom(), confirm->height());
        EXPECT_TRUE(confirm->BtnYes->isDefault());
        EXPECT_EQ(confirm->ChkBoxRecurse->text(), "Recurse Directories");
        EXPECT_EQ(confirm->ChkBoxRecurse->toolTip(), "Share this project and all sub projects");
        EXPECT_FALSE(confirm->ChkBoxRecurse->isChecked());
    }
}

TEST_F(ShareTest, TheConfirmationAnswersWithItsButtonsAndTheBox)
{
    auto confirm = TQGTFormFactory::_Instance().CreateShareConfirm(true, "Share?");
    ui.answerWith([&](const UiRequest &) {
        // The box is ticked before Yes is pressed, so ShowConfirm must report both.
        confirm->ChkBoxRecurse->setChecked(true);
        confirm->BtnYes->click();
        UiAnswer answer;
        answer.result = UiAnswer::kUseDialogResult;
        return answer;
    });
    bool recurse = false;
    EXPECT_EQ(confirm->ShowConfirm(recurse), qgt::vcl::mrYes);
    EXPECT_TRUE(recurse);

    auto refused = TQGTFormFactory::_Instance().CreateShareConfirm(false, "Share?");
    EXPECT_FALSE(refused->ChkBoxRecurse->isEnabled());
    ui.answerWith([&](const UiRequest &) {
        // Rejecting stands for Escape or the close box and answers No.
        refused->reject(); // the close box or Escape
        UiAnswer answer;
        answer.result = UiAnswer::kUseDialogResult;
        return answer;
    });
    // recurse starts true, so the false afterwards shows ShowConfirm overwrote it from the box.
    recurse = true;
    EXPECT_EQ(refused->ShowConfirm(recurse), qgt::vcl::mrNo);
    EXPECT_FALSE(recurse);
}

TEST_F(ShareTest, TheShareCommandOpensTheDialogForTheProject)
{
    TQGTProjectCommands commands;
    QString dialogClass;
    QString withText;
    ui.answerWith([&](const UiRequest &request) {
        // The handler records which dialog class was opened and its With line, then cancels it.
        dialogClass = QString::fromLatin1(request.dialog->metaObject()->className());
        withText = request.dialog->findChild<QLabel *>("lblWithSpec")->text();
        UiAnswer answer;
        answer.result = qgt::vcl::mrCancel;
        return answer;
    });
    commands.ShareFiles(project.get());
    EXPECT_EQ(dialogClass, "TFrmShare");
    EXPECT_EQ(withText, "$/Beta");

    // With no project, no dialog opens, so the request count stays at one.
    commands.ShareFiles(nullptr);
    EXPECT_EQ(ui.requests().size(), 1u) << "no project: no dialog";
}

} // namespace
