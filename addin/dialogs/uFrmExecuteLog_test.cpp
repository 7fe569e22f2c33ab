#include "dialogs/uFrmExecuteLog.h"

#include "TestSupport.h"
#include "core/SingletonTestSupport.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uQGTFormFactory.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace qgt::vcl;

class ExecuteLogTest : public FreshSingletonsTest {
protected:
    TQGTFormPtr<TFrmExecuteLog> makeLog()
    {
        auto log = TQGTFormFactory::_Instance().CreateExecuteLog();
        log->show();
        QApplication::processEvents();
        return log;
    }
    // The hint request for the list with the mouse over `row`.
    static HintInfo hintOverRow(TFrmExecuteLog &log, int row)
    {
        HintInfo info;
        info.hintControl = log.lbLog;
        info.cursorPos = log.lbLog->ItemRect(row).center();
        info.hideTimeout = 2500;
        return info;
    }
    // Row `row` drawn as the list draws it, on its own.
    static QImage drawRow(TFrmExecuteLog &log, int row)
    {
        const QRect rect(0, 0, 300, log.lbLog->ItemHeight());
        QImage image(rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        log.lbLog->DrawRow(painter, rect, row, 0);
        return image;
    }
    // Pixels of the text's ink (smoothed edges mix it with the background).
    static int redPixels(const QImage &image)
    {
        return countPixels(image, [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; });
    }
    static int darkPixels(const QImage &image)
    {
        return countPixels(image, [](QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; });
    }
    template <class Test>
    static int countPixels(const QImage &image, Test test)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += test(image.pixelColor(x, y));
        return count;
    }

    qgt::test::RecordingResponder ui;
};

TEST_F(ExecuteLogTest, TheLogIsASizeableToolWindowWithOneOwnerDrawnList)
{
    auto log = makeLog();
    EXPECT_EQ(log->windowTitle(), "Log");
    EXPECT_TRUE(log->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(log->size(), QSize(443, 113));
    EXPECT_EQ(log->lbLog->objectName(), "lbLog");
    EXPECT_FALSE(log->lbLog->CheckBoxes());
    EXPECT_TRUE(log->lbLog->HScrollBar());
    EXPECT_EQ(log->lbLog->ListStyle(), lbOwnerDrawFixed);
    EXPECT_EQ(log->lbLog->ItemHeight(), 16);
    EXPECT_EQ(log->lbLog->toolTip(), "The last operation results - Red means an error has occoured");
    EXPECT_EQ(log->lbLog->geometry(), log->rect()) << "the list fills the window";
}

TEST_F(ExecuteLogTest, ShowResultsKeepsOnlyTheFailuresWhenAskedAndShowsTheLogModally)
{
    const struct {
        const char *title;
        bool onlyFailures;
        QStringList kept;
    } cases[] = {
        {"failures only", true, {"b - Writeable", "d - Already checked out"}},
        {"every row", false, {"a - OK", "b - Writeable", "c - OK", "d - Already checked out"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        auto log = makeLog();
        log->AddLine("a - OK", TFrmExecuteLog::kSuccessRow);
        log->AddLine("b - Writeable", TFrmExecuteLog::kFailureRow);
        log->AddLine("c - OK", TFrmExecuteLog::kSuccessRow);
        log->AddLine("d - Already checked out", TFrmExecuteLog::kFailureRow);
        QStringList shown;
        ui.answerWith([&](const UiRequest &request) {
            shown = static_cast<TFrmExecuteLog *>(request.dialog)->LineTexts();
            return UiAnswer{mrOk, {}, {}};
        });
        log->ShowResults(c.onlyFailures);
        EXPECT_EQ(shown, c.kept);
        EXPECT_EQ(log->LineTexts(), c.kept);
    }
    EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST_F(ExecuteLogTest, AsAnOperationsLogARunStartsEmptyOnScreenAndOnlyFailuresComeBackModally)
{
    const struct {
        const char *title;
        bool failures;
        QStringList modal; // empty: no modal log
        bool visibleAfter;
    } cases[] = {
        {"a clean run leaves the log on screen, modeless", false, {}, true},
        {"a run with failures hides the log and shows the failures modally", true, {"b - Writeable"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        auto log = TQGTFormFactory::_Instance().CreateExecuteLog();
        log->AddLine("left from before", TFrmExecuteLog::kSuccessRow);
        IQGTOperationLog &operationLog = *log;
        operationLog.BeginRun();
        EXPECT_TRUE(log->isVisible());
        EXPECT_EQ(log->LineCount(), 0);
        operationLog.AddOutcome("a - OK", false);
        operationLog.AddOutcome("b - Writeable", true);
        EXPECT_EQ(log->LineTexts(), (QStringList{"a - OK", "b - Writeable"}));
        EXPECT_EQ(log->LineMarker(0), TFrmExecuteLog::kSuccessRow);
        EXPECT_EQ(log->LineMarker(1), TFrmExecuteLog::kFailureRow);
        QStringList modal;
        bool hiddenWhenModal = false;
        qgt::test::RecordingResponder answers;
        answers.answerWith([&](const UiRequest &request) {
            auto *shown = static_cast<TFrmExecuteLog *>(request.dialog);
            modal = shown->LineTexts();
            hiddenWhenModal = !shown->isVisible();
            return UiAnswer{mrOk, {}, {}};
        });
        operationLog.EndRun(c.failures);
        EXPECT_EQ(modal, c.modal);
        EXPECT_EQ(hiddenWhenModal, c.failures) << "the modeless log goes before it comes back modally";
        EXPECT_EQ(log->isVisible(), c.visibleAfter);
        EXPECT_EQ(answers.requests().size(), c.failures ? 1u : 0u);
    }
}

TEST_F(ExecuteLogTest, FailureRowsAreDrawnInRedOnTheWindowColourAndSuccessRowsInTheListsColour)
{
    auto log = makeLog();
    log->AddLine("unit1.pas - OK", TFrmExecuteLog::kSuccessRow);
    log->AddLine("unit2.pas - Writeable", TFrmExecuteLog::kFailureRow);
    const QColor window = log->lbLog->palette().color(QPalette::Base);
    const QImage success = drawRow(*log, 0);
    const QImage failure = drawRow(*log, 1);

    EXPECT_EQ(success.pixelColor(success.width() - 1, 0), window) << "the row is filled with the window colour";
    EXPECT_EQ(failure.pixelColor(failure.width() - 1, 0), window);
    ASSERT_LT(log->lbLog->palette().color(QPalette::Text).lightness(), 100) << "dark text on a light list";
    EXPECT_EQ(redPixels(success), 0);
    EXPECT_GT(darkPixels(success), 20);
    EXPECT_GT(redPixels(failure), 20);
    EXPECT_EQ(darkPixels(failure), 0);
    // The text starts two pixels in.
    for (int y = 0; y < failure.height(); ++y)
        EXPECT_EQ(failure.pixelColor(1, y), window) << "row " << y;
}

TEST_F(ExecuteLogTest, ARowWiderThanTheListShowsItsWholeTextOverTheRow)
{
    auto log = makeLog();
    const QString longRow = QString("/home/dev/projects/").repeated(8) + "unit1.pas - OK";
    log->AddLine("short.pas - OK", TFrmExecuteLog::kSuccessRow);
    log->AddLine(longRow, TFrmExecuteLog::kSuccessRow);

    QString text;
    bool canShow = false;
    HintInfo info = hintOverRow(*log, 1);
    ASSERT_TRUE(log->DoShowHint(text, canShow, info));
    EXPECT_TRUE(canShow);
    EXPECT_EQ(text, longRow);
    EXPECT_EQ(info.hintWindowClass, "TQGTHintWindow");
    const QRect row = log->lbLog->ItemRect(1);
    EXPECT_EQ(info.hintPos, log->lbLog->mapToGlobal(row.topLeft()) - QPoint(0, 2));
    EXPECT_EQ(info.cursorRect, row);
    EXPECT_EQ(info.reshowTimeout, info.hideTimeout);
}

TEST_F(ExecuteLogTest, ARowThatFitsOrNoRowAtAllShowsNoHint)
{
    auto log = makeLog();
    log->AddLine("short.pas - OK", TFrmExecuteLog::kSuccessRow);
    for (const QPoint &where : {log->lbLog->ItemRect(0).center(), QPoint(5, log->lbLog->height() - 3)}) {
        QString text;
        bool canShow = true;
        HintInfo info = hintOverRow(*log, 0);
        info.cursorPos = where;
        EXPECT_TRUE(log->DoShowHint(text, canShow, info));
        EXPECT_FALSE(canShow);
    }
}

TEST_F(ExecuteLogTest, ClearingEmptiesTheLogForTheNextRun)
{
    auto log = makeLog();
    log->AddLine("a - OK", TFrmExecuteLog::kSuccessRow);
    log->ClearLog();
    EXPECT_EQ(log->LineCount(), 0);
    EXPECT_EQ(log->AddLine("b - failed", TFrmExecuteLog::kFailureRow), 0);
    EXPECT_EQ(log->LineMarker(0), TFrmExecuteLog::kFailureRow);
}

} // namespace
