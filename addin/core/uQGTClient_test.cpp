// The version-control client against the real IDE host's tool services.
#include "core/uQGTClient.h"
#include "core/uQGTEntry.h"
#include "core/uQGTGlobals.h"
#include "core/uSingleton.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"
#include "settings/uRegTips.h"

#include "IdeHost.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace qgt::ide;

namespace {

// A client whose menu builder and lists are observed: the build succeeds once
// the "IDE menu" is there, or throws when told to.
class ObservedClient : public TQGTClient {
public:
    // menuThere stands for the IDE's version-control menu being present; BuildMenu returns it as
    // its result.
    bool menuThere = false;
    bool throwOnBuild = false;
    // These count calls to the overridden operations, so the tests see what the client did without
    // a real menu or real lists.
    int builds = 0, refreshes = 0, clears = 0;

protected:
    bool BuildMenu() override
    {
        // Every attempt is counted, the throwing ones included, before its outcome is decided.
        ++builds;
        if (throwOnBuild)
            throw std::runtime_error("menu build failed");
        return menuThere;
    }
    void RefreshMenu() override { ++refreshes; }
    void ClearActiveLists() override { ++clears; }
};

// The tip as ShowUpdateTip builds it from the default globals' ProductName and SourceSafeName.
const QString kTip =
    QStringLiteral("Tip: You can automatically update Quillgate\r by selecting SourceSafe|Help |Check Updates ");

// Each test gets its own temporary registry, a responder that records message boxes and answers
// them, and an IDE host with its tool services.
class ClientTest : public ::testing::Test {
protected:
    qgt::test::TempRegistry registry;
    qgt::test::RecordingResponder responder;
    std::unique_ptr<IdeHost> host = std::make_unique<IdeHost>(Personality::delphi3());
    TIToolServices *services = host->createToolServices();

    // The order matters: the singletons go first while the host still exists, then the services
    // are freed, then the host itself.
    ~ClientTest() override
    {
        // The IDE unloads the add-in after releasing its client: the
        // singletons go then, while the IDE (and its application) is there.
        FinalizeSingletons();
        services->Free();
        host.reset();
    }
    ObservedClient *makeClient(TIToolServices *with)
    {
        // The client's constructor reads Services from the globals, so they must be set before it
        // runs; each test then releases the client it gets.
        QGTGlobals().Services = with;
        return new ObservedClient();
    }
};

TEST_F(ClientTest, AnswersTheIdentAndMenuNameAndNoVerbsWhateverTheIndex)
{
    ObservedClient *client = makeClient(services);
    EXPECT_EQ(client->QueryIdent(), u"Tessaline.Quillgate");
    EXPECT_EQ(client->QueryMenuName(), u"S&ourceSafe");
    // Indices at and beyond the int limits show that the verb operations ignore their index.
    for (int index : {-1, 0, 1, 7, INT_MAX, INT_MIN}) {
        client->RunVerb(index);
        EXPECT_EQ(client->QueryVerbText(index), QString()) << index;
        EXPECT_EQ(client->QueryVerbState(index), 0) << index;
    }
    EXPECT_EQ(client->QueryVerbCount(), 0);
    client->Release();
}

TEST_F(ClientTest, WithoutToolServicesNothingIsBuiltAndProjectChangesAreIgnored)
{
    ObservedClient *client = makeClient(nullptr);
    client->menuThere = true;
    // With no services, QueryVerbCount and NotifyProjectChanged return at once, even though the
    // menu would build.
    EXPECT_EQ(client->QueryVerbCount(), 0);
    client->NotifyProjectChanged();
    EXPECT_EQ(client->builds, 0);
    EXPECT_EQ(client->clears, 0);
    EXPECT_EQ(client->refreshes, 0);
    EXPECT_FALSE(client->IsMenuBuilt());
    client->Release();
}

TEST_F(ClientTest, BuildsOnceTheMenuIsThereShowsTheTipOnceAndThenRefreshes)
{
    ObservedClient *client = makeClient(services);
    // Two questions while the menu is missing: each tries the build again, and neither shows a
    // tip.
    EXPECT_EQ(client->QueryVerbCount(), 0);
    EXPECT_EQ(client->QueryVerbCount(), 0);
    EXPECT_EQ(client->builds, 2) << "tries again while the IDE's menu is missing";
    EXPECT_FALSE(client->IsMenuBuilt());
    EXPECT_TRUE(responder.requests().empty()) << "no tip before a successful build";

    client->menuThere = true;
    // Queues an OK answer for the tip's message box.
    responder.answer(qgt::vcl::mrOk);
    EXPECT_EQ(client->QueryVerbCount(), 0);
    EXPECT_TRUE(client->IsMenuBuilt());
    ASSERT_EQ(responder.messageTexts(), QStringList{kTip});
    EXPECT_EQ(responder.requests()[0].caption, u"Quillgate");
    EXPECT_EQ(responder.requests()[0].flags, qgt::vcl::MB_ICONINFORMATION);
    // Showing the tip switches it off in the registry, which is what keeps it from appearing
    // again.
    EXPECT_FALSE(QGTRegFactory().CreateTipsSettings()->ReadShowUpdateTip());

    // Once built, the next question refreshes instead of building, so builds stays at 3 and
    // refreshes becomes 1.
    EXPECT_EQ(client->QueryVerbCount(), 0);
    EXPECT_EQ(client->builds, 3);
    EXPECT_EQ(client->refreshes, 1);
    EXPECT_EQ(responder.requests().size(), 1u);
    client->Release();

    // The next start (tip already shown) builds without a tip.
    ObservedClient *again = makeClient(services);
    // The new client reads the setting the previous one wrote, so its first successful build shows
    // no tip.
    again->menuThere = true;
    again->QueryVerbCount();
    EXPECT_TRUE(again->IsMenuBuilt());
    EXPECT_EQ(responder.requests().size(), 1u);
    again->Release();
}

TEST_F(ClientTest, WithTheTipSwitchedOffNoTipIsShown)
{
    // Switched off before the client exists, the tip is never shown, even on the first build.
    QGTRegFactory().CreateTipsSettings()->WriteShowUpdateTip(false);
    ObservedClient *client = makeClient(services);
    client->menuThere = true;
    client->QueryVerbCount();
    EXPECT_TRUE(client->IsMenuBuilt());
    EXPECT_TRUE(responder.messageTexts().isEmpty());
    client->Release();
}

TEST_F(ClientTest, AFailedBuildIsReportedAndRetriedOnTheNextQuestion)
{
    ObservedClient *client = makeClient(services);
    client->menuThere = true;
    client->throwOnBuild = true;
    // Every request is answered with OK, including the exception handler's report of the failed
    // build.
    responder.answerWith([](const qgt::vcl::UiRequest &) { return qgt::vcl::UiAnswer{qgt::vcl::mrOk, {}, {}}; });
    // The thrown exception is caught inside QueryVerbCount, and MenuBuilt stays false, so the next
    // question builds again.
    EXPECT_EQ(client->QueryVerbCount(), 0) << "no exception reaches the IDE";
    EXPECT_FALSE(client->IsMenuBuilt());
    client->throwOnBuild = false;
    responder.answer(qgt::vcl::mrOk); // the tip
    EXPECT_EQ(client->QueryVerbCount(), 0);
    EXPECT_TRUE(client->IsMenuBuilt());
    EXPECT_EQ(client->builds, 2);
    client->Release();
}

TEST_F(ClientTest, AProjectChangeWithAProjectOpenChangesNothingAndClosingClears)
{
    // Writes a minimal project file into a temporary folder for the host to open.
    QTemporaryDir dir;
    const QString project = dir.filePath(u"Demo.dpr"_qs);
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("program Demo;\r\nbegin\r\nend.\r\n");
    file.close();

    ObservedClient *client = makeClient(services);
    ASSERT_TRUE(host->openProject(project));
    // With a project open, the current project name is not empty, so neither a clear nor a refresh
    // happens.
    client->NotifyProjectChanged();
    EXPECT_EQ(client->clears, 0);
    EXPECT_EQ(client->refreshes, 0);
    ASSERT_TRUE(host->closeProject());
    // After the close, the empty name makes the client clear its lists once and refresh the menu
    // once.
    client->NotifyProjectChanged();
    EXPECT_EQ(client->clears, 1);
    EXPECT_EQ(client->refreshes, 1);
    client->Release();
}

TEST_F(ClientTest, AnUpdateCheckIsDueOnlyWhenCheckEveryIsSetAndEnoughDaysPassed)
{
    // Walks the due rule: a CheckEvery of 0 never checks; 1 with no LastCheck is due; right after
    // WriteLastCheck it is not due.
    std::unique_ptr<TRegOptions> options = QGTRegFactory().CreateOptionsSettings();
    EXPECT_FALSE(options->UpdateCheckDue()) << "CheckEvery 0, the default, never checks";
    options->WriteCheckEvery(1);
    EXPECT_TRUE(options->UpdateCheckDue()) << "no LastCheck (day 0): the first start checks";
    options->WriteLastCheck();
    EXPECT_FALSE(options->UpdateCheckDue()) << "checked today";
    // Either way the client starts.
    ObservedClient *client = makeClient(services);
    EXPECT_EQ(client->QueryIdent(), u"Tessaline.Quillgate");
    client->Release();
}

TEST_F(ClientTest, TheEntryStoresTheServicesAndReturnsAClient)
{
    // The entry stores the services in the globals before it makes the client.
    TIVCSClient *client = QGTENTRY(services);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(QGTGlobals().Services, services);
    EXPECT_EQ(client->QueryIdent(), u"Tessaline.Quillgate");
    client->Release();
    // With null services, the entry skips the window setup and still returns a client, whose verb
    // count is 0.
    TIVCSClient *withoutIde = QGTENTRY(nullptr);
    ASSERT_NE(withoutIde, nullptr) << "an IDE without services still gets a client";
    EXPECT_EQ(withoutIde->QueryVerbCount(), 0);
    withoutIde->Release();
}

} // namespace
