// A session holds what plug-ins register and the handles they own; a test's
// own session starts from nothing and takes all of it away when it ends.
#include "platform/host/Session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/plugins/TableInstances.h"
#include "platform/host/script/JavaScriptCommand.h"

namespace host {
namespace {

class NothingToDo : public CommandBehaviour {
public:
    sdk::CommandStatus Execute(sdk::Command) override { return sdk::CommandStatus::Done; }
};

TEST(SessionTest, ANewSessionIsCurrentUntilItEnds) {
    Session& outer = Session::Current();
    {
        Session inner;
        EXPECT_EQ(&Session::Current(), &inner);
        EXPECT_EQ(&Commands(), &inner.commands);
        {
            Session innermost;
            EXPECT_EQ(&ViewerState(), &innermost.viewer);
        }
        EXPECT_EQ(&Session::Current(), &inner);
    }
    EXPECT_EQ(&Session::Current(), &outer);
}

TEST(SessionTest, WhatASessionRegistersGoesWithIt) {
    {
        Session session;
        Commands().Register("Only Here", std::make_shared<NothingToDo>());
        ScriptState().enabled = false;
        const sdk::Command command = Commands().Create("Only Here");
        ASSERT_NE(command, nullptr);
        Commands().Destroy(command);
    }
    Session fresh;
    EXPECT_EQ(Commands().Create("Only Here"), nullptr);
    EXPECT_TRUE(ScriptState().enabled);
}

TEST(SessionTest, EverySessionHasTheBuiltInCommands) {
    Session session;
    const sdk::Command command = Commands().Create(kJavaScriptCommandName);
    ASSERT_NE(command, nullptr);
    Commands().Destroy(command);
}

// Handles a plug-in never released are freed with the session; the leak
// checker of a sanitizer build fails this test when they are not.
TEST(SessionTest, HandlesStillHeldAreFreedWithTheSession) {
    Session session;
    const sdk::Path path = SupportTableInstance().PathFromText("/some/where.pdf");
    const sdk::Cabinet cabinet = ExtraTableInstance().CabinetNew();
    ExtraTableInstance().CabinetPutHostText(cabinet, "key", "a value long enough to be on the heap");
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(OwnedPaths().Contains(reinterpret_cast<const PathObject*>(path)));
    EXPECT_EQ(ExtraTableInstance().CabinetNumKeys(cabinet), 1);
}

}  // namespace
}  // namespace host
