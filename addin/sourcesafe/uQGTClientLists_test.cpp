// The client's active lists: made with the client, emptied when the IDE
// closes its project.
#include "core/uQGTClient.h"

#include "ModelTestSupport.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"

#include <gtest/gtest.h>

namespace {

// Makes the client's protected list members public so the test can inspect them.
class ClientProbe : public TQGTClient {
public:
    using TQGTClient::ActiveFiles;
    using TQGTClient::ActiveProjects;
};

class ClientListsTest : public qgt::model::test::ModelTest {};

TEST_F(ClientListsTest, ClosingTheProjectForgetsTheBindingsAndTheOpenFiles)
{
    // The client is made with new and ended with Release at the end of the test rather than
    // deleted.
    auto *client = new ClientProbe;
    ASSERT_NE(client->ActiveProjects, nullptr);
    ASSERT_NE(client->ActiveFiles, nullptr);
    // The files list finds the active project through the client's own projects list, and that
    // list talks to the fixture's ide object.
    EXPECT_EQ(client->ActiveFiles->Projects, client->ActiveProjects.get());
    EXPECT_EQ(client->ActiveProjects->Services, &ide);

    ide.projectName = path("p/Project1.dpr");
    ide.editorFile = path("p/u.pas");
    // Asking for the current item binds the project and adds one entry, which the counts below
    // then follow.
    ASSERT_NE(client->ActiveFiles->CurrentItem(), nullptr);
    EXPECT_EQ(client->ActiveProjects->ProjectCount(), 1);

    client->NotifyProjectChanged(); // a project is still open: nothing changes
    EXPECT_EQ(client->ActiveProjects->ProjectCount(), 1);

    // Only an empty project name clears both lists and both Current pointers.
    ide.projectName.clear();
    client->NotifyProjectChanged();
    EXPECT_EQ(client->ActiveProjects->ProjectCount(), 0);
    EXPECT_EQ(client->ActiveProjects->Current, nullptr);
    EXPECT_EQ(client->ActiveFiles->ItemCount(), 0);
    EXPECT_EQ(client->ActiveFiles->Current, nullptr);
    client->Release();
}

} // namespace
