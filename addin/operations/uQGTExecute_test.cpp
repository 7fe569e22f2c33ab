#include "operations/uQGTExecute.h"

#include "OperationTestSupport.h"
#include "core/uQGTException.h"
#include "sourcesafe/uQGTAssert.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "vcl/Hourglass.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using qgt::operations::test::OperationTest;
using qgt::operations::test::TRecordingLog;
using namespace qgt::vcl;

// An operation whose action for each file is a function of the test; it
// records what the framework handed it and when.
class TScriptedExecute : public TQGTExecute {
public:
    using Action = std::function<void(int index)>;
    explicit TScriptedExecute(Action action = {}) : m_action(std::move(action)) {}

    void BeforeRun() override { Events << "before"; }
    void ExecuteOne(int index, const QString &comment, const TFlags &flags) override
    {
        Events << QStringLiteral("run %1").arg(index);
        Comments << comment;
        FlagWords << flags.FlagWord();
        HourglassShown << HourglassGuard::active();
        if (m_action)
            m_action(index);
    }
    void AfterEachFile() override
    {
        Events << QStringLiteral("after, %1 rows").arg(static_cast<TRecordingLog *>(Log)->Lines.size());
    }
    bool Accepts(TQGTItem *) override { return true; }

    QStringList Events;
    QStringList Comments;
    QList<int> FlagWords;
    QList<bool> HourglassShown;

private:
    Action m_action;
};

// A reloading operation that queues every file it is given, as get does.
class TQueueingExecute : public TQGTExecuteAndReload {
public:
    void ExecuteOne(int index, const QString &, const TFlags &) override
    {
        ReloadList->AddItemCopy(Files->ItemAt(index));
    }
    bool Accepts(TQGTItem *) override { return true; }
};

class ExecuteTest : public OperationTest {};

TEST_F(ExecuteTest, AnEmptyListStartsAndEndsARunOfTheLogAndRunsNothing)
{
    auto op = std::make_unique<TScriptedExecute>();
    auto items = QGTFactory().CreateItems();
    run(*op, *items);

    EXPECT_EQ(log.Calls, (QStringList{"begin", "end"}));
    EXPECT_EQ(op->Events, QStringList{"before"});
    EXPECT_TRUE(ui.requests().empty()) << "the operation itself shows nothing";
    EXPECT_FALSE(HourglassGuard::active());
}

TEST_F(ExecuteTest, ACleanRunReportsOneOkLinePerFileBeforeTheFilesFollowUp)
{
    auto op = std::make_unique<TScriptedExecute>();
    auto items = itemsOf({"p/a.pas", "p/b.pas"});
    run(*op, *items, "my comment");

    EXPECT_EQ(logLines(*op), (QStringList{path("p/a.pas") + " - OK", path("p/b.pas") + " - OK"}));
    EXPECT_EQ(log.Calls, (QStringList{"begin", "ok", "front", "ok", "front", "end"}));
    EXPECT_TRUE(ui.requests().empty());
    // Each file's line is in the log before the next step runs.
    EXPECT_EQ(op->Events, (QStringList{"before", "run 0", "after, 1 rows", "run 1", "after, 2 rows"}));
    EXPECT_EQ(op->Comments, (QStringList{"my comment", "my comment"}));
    EXPECT_EQ(op->HourglassShown, (QList<bool>{true, true}));
    EXPECT_FALSE(HourglassGuard::active());
}

TEST_F(ExecuteTest, OneFailureAmongSeveralIsReportedAndTheRunGoesOnAndEndsWithFailures)
{
    auto op = std::make_unique<TScriptedExecute>([](int index) {
        if (index == 1)
            throw EQGTException("Writeable");
    });
    auto items = itemsOf({"p/a.pas", "p/b.pas", "p/c.pas"});
    run(*op, *items);

    EXPECT_EQ(logLines(*op),
              (QStringList{path("p/a.pas") + " - OK", path("p/b.pas") + " - Writeable", path("p/c.pas") + " - OK"}));
    EXPECT_EQ(log.Failed, (QList<bool>{false, true, false}));
    EXPECT_EQ(log.Calls.last(), "end, failures");
    EXPECT_EQ(op->Events.filter("run").size(), 3);
    EXPECT_TRUE(ui.requests().empty()) << "showing the failures is the log's business";
    EXPECT_FALSE(HourglassGuard::active());
}

TEST_F(ExecuteTest, RunningWithoutALogIsRefusedBeforeAnyFileIsTouched)
{
    auto op = std::make_unique<TScriptedExecute>();
    auto items = itemsOf({"p/a.pas"});
    op->AssignFiles(items.get());
    EXPECT_THROW(op->Execute(QString()), EAssertionFailed);
    EXPECT_TRUE(op->Events.isEmpty());
    EXPECT_FALSE(HourglassGuard::active());
}

TEST_F(ExecuteTest, TheLogShowsTheMessageOfEveryKindOfFailure)
{
    struct Case {
        std::function<void()> raise;
        QString expected;
    };
    const std::vector<Case> cases = {
        {[] { throw EQGTException("File must be saved"); }, "File must be saved"},
        {[] { throw EVSSAutomationError(ESS_NOT_CHECKED_OUT, 1, "File $/Proj/a.pas is not checked out to you"); },
         "File $/Proj/a.pas is not checked out to you"},
        {[] { throw std::runtime_error("disk full"); }, "disk full"},
        {[] { throw 42; }, "Unknown error"},
    };
    for (const Case &c : cases) {
        auto op = std::make_unique<TScriptedExecute>([&](int) { c.raise(); });
        auto items = itemsOf({"p/a.pas"});
        run(*op, *items);
        EXPECT_EQ(logLines(*op), QStringList{path("p/a.pas") + " - " + c.expected});
        EXPECT_EQ(log.Failed, QList<bool>{true});
    }
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(ExecuteTest, FlagsComeFromTheSettingsUnlessTheRunIsGivenItsOwn)
{
    TFlags stored;
    stored.UseReadOnly = 2;
    stored.SetTimeFiles = 8;
    QGTRegFactory().CreateOptionsSettings()->WriteFlags(stored);

    auto op = std::make_unique<TScriptedExecute>();
    EXPECT_EQ(op->GetFlags().FlagWord(), 2 | 8);
    op->GetFlags().CheckOutMode = 0x20000000; // as the advanced panel sets it
    auto items = itemsOf({"p/a.pas"});
    run(*op, *items);

    TFlags given;
    given.KeepCheckedOut = 0x20000;
    op->AssignFiles(items.get());
    op->Execute(QString(), &given);
    EXPECT_EQ(op->FlagWords, (QList<int>{2 | 8 | 0x20000000, 0x20000}));
}

TEST_F(ExecuteTest, AReloadThatFailsIsTriedAgainAfterTheNextFileAndWhenTheOperationIsFreed)
{
    writeFile("p/b.pas");
    auto op = std::make_unique<TQueueingExecute>();
    auto items = itemsOf({"p/a.pas", "p/b.pas"}); // a.pas is not on disk
    const QString missing = path("p/a.pas");
    ui.answer(mrOk); // the reload error box after the first file
    ui.answer(mrOk); // and after the second
    run(*op, *items);

    EXPECT_EQ(ui.messageTexts(), (QStringList{"Cannot open file " + missing, "Cannot open file " + missing}));
    EXPECT_EQ(ide.reloaded.filter("b.pas").size(), 2) << "b.pas reloaded once, with the writable step";
    EXPECT_FALSE(ide.reloaded.contains(missing));
    EXPECT_EQ(op->ReloadList->ItemCount(), 1);
    EXPECT_EQ(ui.requests().front().caption, QGTGlobals().ProductName);
    EXPECT_EQ(ui.requests().front().flags, MB_ICONSTOP);

    // The file is back by the time the operation is freed: it is reloaded then.
    writeFile("p/a.pas");
    op.reset();
    EXPECT_EQ(ide.reloaded.filter("a.pas").size(), 2);
    EXPECT_EQ(ui.messageTexts().size(), 2) << "no error box once the reload worked";
    EXPECT_FALSE(std::any_of(ui.requests().begin(), ui.requests().end(), [](const auto &r) {
        return r.kind == UiRequest::ShowModal;
    })) << "a failed reload does not count as a failed file";
}

TEST_F(ExecuteTest, AReloadThatKeepsFailingIsReportedOnceMoreWhenTheOperationIsFreed)
{
    auto op = std::make_unique<TQueueingExecute>();
    auto items = itemsOf({"p/gone.pas"});
    ui.answer(mrOk);
    ui.answer(mrOk);
    run(*op, *items);
    EXPECT_EQ(ui.messageTexts().size(), 1);
    op.reset();
    EXPECT_EQ(ui.messageTexts().size(), 2);
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(ExecuteTest, ANewRunStartsTheLogAfresh)
{
    auto op = std::make_unique<TScriptedExecute>();
    auto items = itemsOf({"p/a.pas"});
    run(*op, *items);
    run(*op, *items);
    EXPECT_EQ(log.Lines.size(), 1);
    EXPECT_EQ(log.Calls.filter("begin").size(), 2);
}

} // namespace
