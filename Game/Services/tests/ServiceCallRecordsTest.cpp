// The game's records of its service calls are kept only where a test turns them on: this program's
// tests read them, so they are on here from the start; off (the player's setting) nothing is kept.

#include "Game/Services/ServiceCallRecords.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Services/PromptCallLog.h"
#include "Game/VirtualGoods/KestroProfile.h"
#include "Platform/Analytics/Countly.h"
#include "Platform/Analytics/Flurry.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/SocialNetworkKit/FB.h"

#include <gtest/gtest.h>

namespace
{
// Before any test runs: every test of this program may read the records.
const bool s_ServiceCallsRecordedForTests = (SetServiceCallsRecorded(true), true);

TEST(ServiceCallRecordsTest, NothingIsKeptWhileTheRecordsAreOff)
{
    ASSERT_TRUE(s_ServiceCallsRecordedForTests);
    ASSERT_TRUE(AreServiceCallsRecorded());
    PromptCallLog().clear();
    SetServiceCallsRecorded(false);
    RecordPromptCall("RateMe IncrementRuns");
    EXPECT_TRUE(PromptCallLog().empty());
    SetServiceCallsRecorded(true);
    RecordPromptCall("RateMe IncrementRuns");
    EXPECT_EQ(PromptCallLog(), (std::vector<std::string>{"RateMe IncrementRuns"}));
    PromptCallLog().clear();
}

// The run's log, the store profile's calls and the platform kits' lists follow the same switch:
// off, as the player has it, a call adds nothing to any of them.
TEST(ServiceCallRecordsTest, TheRunsAndTheKitsRecordsFollowTheSameSwitch)
{
    ASSERT_TRUE(AreServiceCallsRecorded());
    const auto call = [] {
        RunCallLogAdd("cEasyMenu.UpdateBar 0 0.50");
        RunCallLogAdd(std::string("cEasyMenu.UpdateBar 0 0.51"));
        KestroKit::Profile::KestroProfile::Logout(nullptr);
        AnalyticsClients::Flurry::logEvent("Run", {}, false);
        AnalyticsClients::Countly::recordEvent("Run", {}, 1, 0.0);
        Facebook::FB::Logout();
        GameKit::GetGameKitService().ShowAchievementsScreen();
    };
    const auto entries = [] {
        return std::vector<size_t>{RunCallLog().size(), KestroKit::Profile::KestroProfile::Calls().size(),
                                   AnalyticsClients::Flurry::Calls().size(), AnalyticsClients::Countly::Calls().size(),
                                   Facebook::FB::TakeCallLog().size(), GameKit::GetGameKitService().TakeRequestLog().size()};
    };
    const auto clear = [] {
        RunCallLog().clear();
        KestroKit::Profile::KestroProfile::Calls().clear();
        AnalyticsClients::Flurry::ClearCalls();
        AnalyticsClients::Countly::ClearCalls();
    };
    entries();
    clear();
    SetServiceCallsRecorded(false);
    call();
    const std::vector<size_t> off = entries();
    SetServiceCallsRecorded(true);
    call();
    const std::vector<size_t> on = entries();
    clear();
    // run log, profile, Flurry, Countly, social kit, Game Center kit
    EXPECT_EQ(off, (std::vector<size_t>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(on, (std::vector<size_t>{2, 1, 1, 1, 1, 1}));
}
} // namespace
