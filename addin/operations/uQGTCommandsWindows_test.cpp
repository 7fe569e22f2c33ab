// The general commands that show the add-in's own windows: Options and About
// are shown modally and freed, and Options announces changed settings
// whatever the user chose.
#include "operations/uQGTCommands.h"

#include "core/SingletonTestSupport.h"
#include "operations/uQGTSettingsChanged.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Counts the settings-changed notices that reach the application.
class NoticeCounter : public QObject {
public:
    NoticeCounter() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == kSettingsChangedEvent)
            ++count;
        return false;
    }
};

class WindowCommandsTest : public FreshSingletonsTest {
protected:
    // Answers the next modal window with `result`, remembering it.
    void answerModal(int result)
    {
        ui.answerWith([this, result](const qgt::vcl::UiRequest &request) {
            shown = request.dialog;
            return qgt::vcl::UiAnswer{result, {}, {}};
        });
    }

    qgt::test::RecordingResponder ui;
    QPointer<QDialog> shown;
};

TEST_F(WindowCommandsTest, OptionsAnnounceChangedSettingsAfterOkAndAfterCancel)
{
    NoticeCounter notices;
    for (int result : {qgt::vcl::mrCancel, qgt::vcl::mrOk}) {
        answerModal(result);
        TQGTCommands().ShowOptions();
        ASSERT_EQ(ui.requests().size(), result == qgt::vcl::mrCancel ? 1u : 2u);
        EXPECT_EQ(ui.requests().back().dialogClass, QStringLiteral("TFrmOptions"));
        EXPECT_TRUE(shown.isNull()) << "the dialog is freed";
    }
    QApplication::processEvents();
    EXPECT_EQ(notices.count, 2);
}

TEST_F(WindowCommandsTest, AboutIsShownAndFreed)
{
    NoticeCounter notices;
    answerModal(qgt::vcl::mrOk);
    TQGTCommands().ShowAbout();
    ASSERT_EQ(ui.requests().size(), 1u);
    EXPECT_EQ(ui.requests()[0].dialogClass, QStringLiteral("TFrmAbout"));
    EXPECT_EQ(ui.requests()[0].caption, QStringLiteral("About Quillgate 1.4"));
    EXPECT_TRUE(shown.isNull());
    QApplication::processEvents();
    EXPECT_EQ(notices.count, 0);
}

} // namespace
