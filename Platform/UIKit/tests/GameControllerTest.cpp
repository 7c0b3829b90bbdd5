// The game-controller framework fake: found only at its bundle path and by its class name, and a
// controller list that tests connect to.

#include "Platform/UIKit/GameController.h"

#include <gtest/gtest.h>

namespace
{
// The loaded bundle and the controller list belong to the process, not to a test. They are reset
// on both sides, because a framework left loaded would make the first lookup of another test
// succeed.
class GameControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { UIKit::ResetGameControllerFrameworkForTesting(); }
    void TearDown() override { UIKit::ResetGameControllerFrameworkForTesting(); }
};

const char* const kPath = "/System/Library/Frameworks/GameController.framework";
} // namespace

TEST_F(GameControllerTest, TheClassIsFoundOnlyAfterLoadingTheBundle)
{
    EXPECT_EQ(nullptr, UIKit::LookUpControllerClass("GCController"));
    EXPECT_FALSE(UIKit::LoadFrameworkBundle(nullptr));
    // A refused path must leave no trace, which is why the lookup is repeated below before the
    // real bundle is loaded.
    EXPECT_FALSE(UIKit::LoadFrameworkBundle("/System/Library/Frameworks/Other.framework"));
    EXPECT_EQ(nullptr, UIKit::LookUpControllerClass("GCController"));
    ASSERT_TRUE(UIKit::LoadFrameworkBundle(kPath));
    EXPECT_EQ(nullptr, UIKit::LookUpControllerClass("GCControllerX"));
    EXPECT_EQ(nullptr, UIKit::LookUpControllerClass(nullptr));
    // The lookup hands out the very object that tests reach directly, so a controller connected
    // there is seen through the looked-up class too.
    EXPECT_EQ(&UIKit::GameControllerClassForTesting(), UIKit::LookUpControllerClass("GCController"));
}

TEST_F(GameControllerTest, AMissingFrameworkDoesNotLoad)
{
    UIKit::SetGameControllerFrameworkInstalled(false);
    EXPECT_FALSE(UIKit::LoadFrameworkBundle(kPath));
    EXPECT_EQ(nullptr, UIKit::LookUpControllerClass("GCController"));
}

TEST_F(GameControllerTest, ControllersListInConnectionOrderAndPauseCallsTheHandler)
{
    UIKit::GameControllerClass& controllers = UIKit::GameControllerClassForTesting();
    UIKit::GameController& basic = controllers.Connect(false);
    UIKit::GameController& extended = controllers.Connect(true);
    ASSERT_EQ(2u, controllers.Controllers().size());
    EXPECT_EQ(&basic, controllers.Controllers()[0]);
    EXPECT_EQ(nullptr, basic.GetExtendedGamepad());
    EXPECT_NE(nullptr, extended.GetExtendedGamepad());

    static int s_Paused = 0;
    // The counter is static so that the handler needs no capture. A static keeps its value when
    // the test is repeated in one process, hence the explicit zero.
    s_Paused = 0;
    extended.PressPause(); // no handler: nothing
    extended.SetControllerPausedHandler([](UIKit::GameController&) { ++s_Paused; });
    extended.PressPause();
    EXPECT_EQ(1, s_Paused);

    controllers.Disconnect(basic);
    ASSERT_EQ(1u, controllers.Controllers().size());
    // Removing the first entry moves the second to index 0.
    EXPECT_EQ(&extended, controllers.Controllers()[0]);
}
