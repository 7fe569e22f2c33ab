#include "operations/uQGTExecuteFactory.h"

#include "core/SingletonTestSupport.h"
#include "operations/uQGTExecuteAddFile.h"
#include "operations/uQGTExecuteCheckIn.h"
#include "operations/uQGTExecuteCheckOut.h"
#include "operations/uQGTExecuteDelete.h"
#include "operations/uQGTExecuteGet.h"
#include "operations/uQGTExecuteSynchronize.h"
#include "operations/uQGTExecuteUndoCheckOut.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using ExecuteFactoryTest = FreshSingletonsTest;

TEST_F(ExecuteFactoryTest, EachMakerGivesItsOperationAndOnlyFileChangingOnesReload)
{
    using Make = std::unique_ptr<TQGTExecute> (TQGTExecuteFactory::*)();
    using Is = std::function<bool(TQGTExecute *)>;
    const struct {
        const char *name;
        Make make;
        Is isExpected;
        bool reloads;
    } cases[] = {
        {"MakeGet", &TQGTExecuteFactory::MakeGet, [](TQGTExecute *o) { return dynamic_cast<TQGTExecuteGet *>(o); },
         true},
        {"MakeCheckOut", &TQGTExecuteFactory::MakeCheckOut,
         [](TQGTExecute *o) { return dynamic_cast<TQGTExecuteCheckOut *>(o); }, true},
        {"MakeCheckIn", &TQGTExecuteFactory::MakeCheckIn,
         [](TQGTExecute *o) { return dynamic_cast<TQGTExecuteCheckIn *>(o); }, true},
        {"MakeUndoCheckOut", &TQGTExecuteFactory::MakeUndoCheckOut,
         [](TQGTExecute *o) { return dynamic_cast<TQGTExecuteUndoCheckOut *>(o); }, true},
        {"MakeAddFile", &TQGTExecuteFactory::MakeAddFile,
         [](TQGTExecute *o) { return dynamic_cast<TQGTExecuteAddFile *>(o); }, false},
        {"MakeRemoveFile", &TQGTExecuteFactory::MakeRemoveFile,
         [](TQGTExecute *o) { return dynamic_cast<TQGTExecuteRemoveFile *>(o); }, false},
        {"MakeSynchronize", &TQGTExecuteFactory::MakeSynchronize,
         [](TQGTExecute *o) { return dynamic_cast<TQGTExecuteSynchronize *>(o); }, true},
        {"MakeSyncClose", &TQGTExecuteFactory::MakeSyncClose,
         [](TQGTExecute *o) { return dynamic_cast<TQGTExecuteSyncClose *>(o); }, false},
        {"MakePurge", &TQGTExecuteFactory::MakePurge,
         [](TQGTExecute *o) { return dynamic_cast<TQGTExecutePurge *>(o); }, false},
        {"MakeRecover", &TQGTExecuteFactory::MakeRecover,
         [](TQGTExecute *o) { return dynamic_cast<TQGTExecuteRecover *>(o); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TQGTExecute> operation = (QGTExecuteFactory().*c.make)();
        ASSERT_TRUE(operation);
        EXPECT_TRUE(c.isExpected(operation.get()));
        EXPECT_EQ(dynamic_cast<TQGTExecuteAndReload *>(operation.get()) != nullptr, c.reloads);
        EXPECT_EQ(operation->Files, nullptr);
        EXPECT_EQ(operation->Log, nullptr) << "the command that runs it hands in the log";
        EXPECT_EQ(operation->GetFlags().FlagWord(), 2) << "the stored options' defaults";
    }
}

} // namespace
