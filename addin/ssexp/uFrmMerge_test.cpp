/*
 * Drives the merge window by keys, buttons and its save path, over a model of three five-line
 * texts that conflict on the second and fourth lines. SetUp builds a fresh window for each test,
 * shows it and waits until it is active, so that key clicks reach it. The save tests set OnSave to
 * record or refuse, and a RecordingResponder answers the window's input box and message box in the
 * order they are asked.
 */
#include "uFrmMerge.h"

#include "TestSupport.h"
#include "core/uQGTException.h"
#include "diffview/uFrmCustomDiff.h"
#include "vcl/Ui.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Both Theirs and Yours change rows b and d of Base, and each does it differently, so the model
// starts with two conflicts.
const QByteArray Base = "a\nb\nc\nd\ne\n";
const QByteArray Theirs = "a\nB1\nc\nD1\ne\n";
const QByteArray Yours = "a\nB2\nc\nD2\ne\n";

class MergeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 3 and 5 take the places that MergeAndCheckIn fills with the checked-out version and the
        // latest version.
        window = TQGTForm::Make<TFrmMerge>(std::make_unique<TMergeModel>(Base, Theirs, Yours, 3, 5),
                                           QStringLiteral("f.pas"), QStringList{"base", "theirs", "yours", "result"});
        window->show();
        // The key clicks in the tests go to the active window's focus widget, so nothing may run
        // before the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    TQGTFormPtr<TFrmMerge> window;
};

TEST_F(MergeWindow, KeysGoFromConflictToConflictAndDecideThem)
{
    EXPECT_EQ(window->lblConflicts->text(), "Conflicts left: 2");
    EXPECT_EQ(QApplication::focusWidget(), window->lbTheirsPane) << "the window opens on the panes";
    EXPECT_FALSE(window->btnPrevConflict->isEnabled());
    // F7 moves from conflict 0 to conflict 1, which is the last one, so Next is disabled there.
    QTest::keyClick(window.get(), Qt::Key_F7);
    EXPECT_EQ(window->Model().Current(), 1);
    EXPECT_FALSE(window->btnNextConflict->isEnabled());
    EXPECT_EQ(window->lbBasePane->ItemIndex(), window->Model().Conflicts()[1].FirstRow)
        << "the panes show the current conflict";
    QTest::keyClick(window.get(), Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(window->Model().Current(), 0);
    // Alt+Y decides conflict 0 with B2. Alt+B then decides the other one with both rows, theirs
    // first: D1 and then D2.
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::AltModifier);
    EXPECT_EQ(window->lblConflicts->text(), "Conflicts left: 1");
    QTest::keyClick(window.get(), Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(window->lblConflicts->text(), "No conflicts left");
    EXPECT_EQ(window->edResult->toPlainText(), "a\nB2\nc\nD1\nD2\ne\n");
    EXPECT_TRUE(window->btnSaveCheckIn->isEnabled());
    // Once no conflict is left, the Take buttons have nothing to act on and are disabled.
    EXPECT_FALSE(window->btnTakeTheirs->isEnabled());
}

TEST_F(MergeWindow, EditingTheResultByHandDecidesTheConflictsItRemoves)
{
    // Replacing the whole text removes both conflict blocks, and the model counts them as decided.
    window->edResult->setPlainText(QStringLiteral("a\nmine\nc\nD1\ne\n"));
    EXPECT_EQ(window->lblConflicts->text(), "No conflicts left");
    EXPECT_TRUE(window->btnSaveCheckIn->isEnabled());
    EXPECT_EQ(window->Model().Result(), "a\nmine\nc\nD1\ne\n");
}

TEST_F(MergeWindow, SaveAsksForTheCommentAndACancelledCommentSavesNothing)
{
    window->TakeTheirs();
    window->TakeTheirs();
    QStringList saved;
    window->OnSave = [&](const QByteArray &result, const QString &comment) {
        saved << QString::fromUtf8(result) << comment;
    };
    // The responder answers requests in order: first a cancelled comment, which saves nothing and
    // returns false, then a typed comment.
    qgt::test::RecordingResponder ui;
    ui.answer(qgt::vcl::mrCancel);
    EXPECT_FALSE(window->SaveAndCheckIn());
    EXPECT_TRUE(saved.isEmpty());
    ui.answerText(QStringLiteral("both of Joe's"));
    EXPECT_TRUE(window->SaveAndCheckIn());
    EXPECT_EQ(saved, (QStringList{"a\nB1\nc\nD1\ne\n", "both of Joe's"}));
    // The cancelled request and the answered request both count, and the second one is the Check
    // In input box.
    ASSERT_EQ(ui.requests().size(), 2u);
    EXPECT_EQ(ui.requests()[1].kind, qgt::vcl::UiRequest::InputQuery);
    EXPECT_EQ(ui.requests()[1].caption, "Check In");
}

TEST_F(MergeWindow, ARefusedSaveIsShownAndTheWindowStays)
{
    window->TakeYours();
    window->TakeYours();
    window->OnSave = [](const QByteArray &, const QString &) { throw EQGTException(QStringLiteral("no way")); };
    qgt::test::RecordingResponder ui;
    // The first answer fills the comment, and the second dismisses the message box that shows
    // OnSave's exception text.
    ui.answerText(QStringLiteral("c"));
    ui.answer(qgt::vcl::mrOk);
    EXPECT_FALSE(window->SaveAndCheckIn());
    EXPECT_EQ(ui.messageTexts(), QStringList{"no way"});
    EXPECT_TRUE(window->isVisible());
}

} // namespace
