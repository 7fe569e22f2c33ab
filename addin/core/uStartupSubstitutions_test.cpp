/*
 * Checks what start-up enters in the singleton registry for each library variant, and how
 * EnterSubstitutions reports a failing entry. A CapturedExceptions object replaces the
 * application's exception event with a recorder for its lifetime, so a test can inspect the sender
 * and message that reached it.
 */
#include "core/SingletonTestSupport.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "core/uStartupSubstitutions.h"
#include "diagnostics/uQGTExceptionHandler.h"
#include "settings/uQGTRegFactory.h"

#include "vcl/Application.h"

#include <QFile>
#include <QObject>

namespace {

// Captures what reaches the application's exception event.
class CapturedExceptions {
public:
    CapturedExceptions()
    {
        // Keeps the event found before installing the recorder, so the destructor can put it back.
        m_previous = qgt::vcl::Application::instance().onException();
        qgt::vcl::Application::instance().setOnException([this](QObject *sender, std::exception_ptr error) {
            senders.push_back(sender);
            messages << qgt::vcl::Application::messageOf(error);
        });
    }
    // Restores the event saved by the constructor.
    ~CapturedExceptions() { qgt::vcl::Application::instance().setOnException(m_previous); }

    std::vector<QObject *> senders;
    QStringList messages;

private:
    qgt::vcl::Application::ExceptionEvent m_previous;
};

using StartupTest = FreshSingletonsTest;

} // namespace

TEST_F(StartupTest, CppBuilder3LibraryEntersItsSubstitutionsInOrder)
{
    EnterStartupSubstitutions(true);
    EXPECT_EQ(SingletonRegistry().SubstitutionLines(),
              (QStringList{"TQGTFactory=TQGTB3Factory", "TQGTRegFactory=TQGTB3RegFactory",
                           "TQGTExecuteFactory=TQGTExecuteFactory", "TQGTFormFactory=TQGTFormFactory",
                           "TQGTCommandsFactory=TQGTCommandsFactory",
                           "TQGTFileListBuilderFactory=TQGTFileListBuilderFactory", "TQGTGlobals=TQGTB3Globals",
                           "TQGTExceptionHandler=TQGTExceptionHandler", "TQGTHintManager=TQGTHintManager",
                           "TLoginFormManager=TLoginFormManager", "TQGTToolBarManager=TQGTToolBarManager"}));
    // Looking up the registry factory after entry resolves TQGTRegFactory to its B3 substitute.
    EXPECT_EQ(QGTRegFactory().ClassName(), "TQGTB3RegFactory");
    // Entering creates nothing; singletons appear on first use only.
    FinalizeSingletons();
    EnterStartupSubstitutions(true);
    EXPECT_TRUE(SingletonRegistry().InstanceNames().isEmpty());
}

TEST_F(StartupTest, Delphi3LibraryEntersNone)
{
    EnterStartupSubstitutions(false);
    EXPECT_TRUE(SingletonRegistry().SubstitutionLines().isEmpty());
    // With no entries, ResolveClass returns each class as asked.
    EXPECT_EQ(QGTFactory().ClassName(), "TQGTFactory");
    EXPECT_EQ(QGTRegFactory().ClassName(), "TQGTRegFactory");
    EXPECT_EQ(QGTGlobals().ClassName(), "TQGTGlobals");
}

TEST_F(StartupTest, FailingEntryIsReportedWithoutSenderAndSkipsTheRest)
{
    CapturedExceptions captured;
    // The second pair fails InheritsFrom, and the exception leaves the loop, so the valid third
    // pair is never entered.
    EnterSubstitutions({
        {&TQGTB3Factory::StaticClass(), &TQGTFactory::StaticClass()},
        {&TQGTB3Factory::StaticClass(), &TQGTGlobals::StaticClass()}, // not a TQGTGlobals
        {&TQGTB3Globals::StaticClass(), &TQGTGlobals::StaticClass()},
    });
    EXPECT_EQ(SingletonRegistry().SubstitutionLines(), QStringList{"TQGTFactory=TQGTB3Factory"});
    ASSERT_EQ(captured.senders.size(), 1u);
    // EnterSubstitutions passes nullptr as the sender to HandleException.
    EXPECT_EQ(captured.senders[0], nullptr);
    EXPECT_EQ(
        captured.messages,
        QStringList{
            "TQGTB3Factory Tried to register asTQGTGlobals, But TQGTB3Factory does not inherit from TQGTGlobals!"});
    // The skipped TQGTB3Globals entry leaves TQGTGlobals resolving to itself.
    EXPECT_EQ(QGTGlobals().ClassName(), "TQGTGlobals");
    // The add-in's handler logged it before passing it on.
    QFile log(QGTExceptionHandler().LogPath);
    // The handler singleton was created inside EnterSubstitutions' catch block, and its LogPath
    // names the file it wrote.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    EXPECT_TRUE(log.readAll().contains("does not inherit from TQGTGlobals!"));
    // The handler restores the event it found (the capture's) when it goes;
    // let it go while the capture still exists.
    FinalizeSingletons();
}
