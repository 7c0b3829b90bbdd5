// The Facebook login rewards over the game's catalogue in a started store: the counter's first
// write, the first-login table, the give-out no earlier than five seconds after it was asked for
// and never during a store sync, consumables only with a first login, non-consumables only when
// lacking, one give-out for two calls, the counter in the upload's game data, and a give-out that
// ends without a database client.

#include "Game/Progression/tests/DailyProgressionTestSupport.h"
#include "Game/Social/FBLoginRewards.h"
#include "Game/Social/FacebookManager.h"
#include "Platform/SocialNetworkKit/FB.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
using QVSocial::cFBLoginReward;
using QVSocial::cFBLoginRewards;

// Each test starts on the started store of the base fixture, with no database controller in place,
// no listeners on its upload event and no gifts recorded. These are statics, so a value left by
// one test would otherwise be seen by the next.
class FBLoginRewardsTest : public DailyProgressionTest
{
protected:
    void SetUp() override
    {
        DailyProgressionTest::SetUp();
        cQVDatabaseController::s_Instance = nullptr;
        cQVDatabaseController::OnDatabaseUploadGameData.Clear();
        DailyProgressionTests::Gifts().clear();
    }
    void TearDown() override
    {
        // Cleared here as well as in SetUp, so that a later fixture finds neither this test's
        // controller nor a component of this test still listening to the upload event.
        cQVDatabaseController::s_Instance = nullptr;
        cQVDatabaseController::OnDatabaseUploadGameData.Clear();
        DailyProgressionTest::TearDown();
    }
    cFBLoginReward* Reward(const char* id, int amount, int type)
    {
        auto* reward = New<cFBLoginReward>();
        reward->m_KestroId = S(id);
        reward->m_Amount = amount;
        reward->m_RewardType = type;
        return reward;
    }
    // The sample's rewards: 100 gems (consumable) and the villains' wallpaper (non-consumable).
    cFBLoginRewards* MakeRewards(bool withDatabase = true)
    {
        // With false the static instance stays null, as SetUp left it. When one test calls this
        // repeatedly, each call puts a fresh controller in place of the last.
        if (withDatabase)
        {
            m_Database = New<cQVDatabaseController>();
            cQVDatabaseController::s_Instance = m_Database;
            m_Database->m_IsLoggedIn = true;
        }
        auto* rewards = Make<cFBLoginRewards>("Facebook Manager");
        auto* list = static_cast<Managed::Array<cFBLoginReward*>*>(Managed::ArrayNew(Managed::ClassOf<cFBLoginReward>(), 2));
        (*list)[0] = Reward("currency_gems", 100, cFBLoginReward::REWARD_CONSUMABLE);
        (*list)[1] = Reward("wallpaper_villians", 1, cFBLoginReward::REWARD_NON_CONSUMABLE);
        // The list is set before the first frame runs. After that frame the counter is stored in
        // the preferences, which the tests read straight after this call.
        rewards->m_LoginRewards = list;
        Step();
        return rewards;
    }
    bool StepUntilRewarded(cFBLoginRewards* rewards)
    {
        // The cap turns a give-out that never ends into a failed check instead of a hang. At 60
        // frames a second, 2000 frames are about 33 seconds, well beyond the five-second delay.
        // For a second give-out, GiveReward must first have left the processed state, or the loop
        // ends at once.
        for (int i = 0; i < 2000 && !rewards->HaveRewardsBeenProcessed(); ++i)
            Step();
        Step(5); // the store's queued actions
        return rewards->HaveRewardsBeenProcessed();
    }
    static int Wallpapers() { return KestroKit::StoreInventory::GetItemBalance("wallpaper_villians"); }

    cQVDatabaseController* m_Database = nullptr;
};

TEST_F(FBLoginRewardsTest, TheFirstLoginFlagFollowsTheCounterAndTheVersion)
{
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(OrvexEngine::PlayerPrefs::GetInt(S("FBLoginRewardCounter"), -1), -1);
    // Counter 1 at version 1 gives gems only with a first login. Counter 0 at version 1 gives them
    // with or without one, and version 0 gives none even with a first login.
    const struct
    {
        int count;
        bool firstLogin;
        int version;
        bool gems;
    } cases[] = {
        {1, false, 1, false}, {1, true, 1, true}, {0, false, 1, true}, {0, true, 1, true}, {0, true, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.firstLogin) + " " + std::to_string(c.version));
        DailyProgressionTests::Gifts().clear();
        cFBLoginRewards* rewards = MakeRewards();
        // The stored counter carries over from row to row: the second row's component starts from
        // the 1 that the first row left, and must have read or written the same number as the
        // preferences hold.
        EXPECT_EQ(OrvexEngine::PlayerPrefs::GetInt(S("FBLoginRewardCounter"), -1), rewards->GetRewardCount());
        rewards->SetRewardCount(c.count);
        rewards->m_RewardVersion = c.version;
        // True for every row, including the two that give no gems, so this answer does not
        // foretell what is given.
        EXPECT_TRUE(rewards->ShouldRequestRewards());
        rewards->GiveReward(c.firstLogin);
        EXPECT_TRUE(rewards->HaveRewardsBeenRequested());
        ASSERT_TRUE(StepUntilRewarded(rewards));
        EXPECT_EQ(DailyProgressionTests::Gifts(),
                  c.gems ? std::vector<std::string>{"currency_gems 100 Facebook Login Reward"} : std::vector<std::string>{});
        // The counter ends at the version whether or not gems were given: 1 in the first four rows
        // and 0 in the last.
        EXPECT_EQ(rewards->GetRewardCount(), c.version);
        EXPECT_EQ(OrvexEngine::PlayerPrefs::GetInt(S("FBLoginRewardCounter"), -1), c.version);
    }
}

TEST_F(FBLoginRewardsTest, AFirstStartWritesTheCounterZero)
{
    cFBLoginRewards* rewards = MakeRewards();
    EXPECT_EQ(rewards->GetRewardCount(), 0);
    EXPECT_EQ(OrvexEngine::PlayerPrefs::GetInt(S("FBLoginRewardCounter"), -1), 0);
}

TEST_F(FBLoginRewardsTest, TheGiveOutWaitsFiveSecondsAndTheStoreSync)
{
    cFBLoginRewards* rewards = MakeRewards();
    // Counted before the give-out, so that only requests made by the give-outs themselves enter
    // the checks below.
    const int uploads = m_Database->m_DataUploadRequests;
    rewards->GiveReward(false);
    Step(10);
    rewards->GiveReward(false); // inside the delay: no second give-out
    Step(270);                  // 4.7 s
    EXPECT_TRUE(DailyProgressionTests::Gifts().empty()) << "not before five seconds";
    m_Store->m_KestroSyncState = Quillon::META_SYNC;
    // This brings the total to 380 frames, about 6.3 seconds. The delay has run out by now, so the
    // sync alone holds the rewards back.
    Step(100);
    EXPECT_TRUE(DailyProgressionTests::Gifts().empty()) << "not while the store syncs";
    EXPECT_FALSE(rewards->HaveRewardsBeenProcessed());
    m_Store->m_KestroSyncState = Quillon::NONE;
    ASSERT_TRUE(StepUntilRewarded(rewards));
    EXPECT_EQ(DailyProgressionTests::Gifts(), (std::vector<std::string>{"currency_gems 100 Facebook Login Reward"}));
    // The wallpaper shows up in the inventory balance and not among the gifts, hence the two
    // separate checks.
    EXPECT_EQ(Wallpapers(), 1);
    EXPECT_EQ(m_Database->m_DataUploadRequests, uploads + 1);
    EXPECT_EQ(rewards->m_AwardDelayTimer, 0.0f);

    // The counter set: only the non-consumable the player lacks.
    DailyProgressionTests::Gifts().clear();
    // The first give-out raised the counter to 1 and left the wallpaper owned, so nothing remains
    // to give. The run must still finish and ask for one more upload.
    rewards->GiveReward(false);
    ASSERT_TRUE(StepUntilRewarded(rewards));
    EXPECT_TRUE(DailyProgressionTests::Gifts().empty());
    EXPECT_EQ(Wallpapers(), 1) << "owned: not given again";
    EXPECT_EQ(m_Database->m_DataUploadRequests, uploads + 2);

    Managed::DictionaryObject* gameData = Managed::DictionaryNew();
    // Raised by hand with an empty dictionary, in the place of a real upload: the rewards
    // component must have subscribed and adds its counter as a boxed 32-bit integer.
    cQVDatabaseController::OnDatabaseUploadGameData.Raise(gameData);
    Managed::ObjectHeader* value = nullptr;
    ASSERT_TRUE(Managed::DictionaryTryGetValue(gameData, "rewards", &value));
    EXPECT_EQ(Managed::UnboxAs<int32_t>(value), 1);
}

TEST_F(FBLoginRewardsTest, WithoutADatabaseClientTheGiveOutStillEnds)
{
    cFBLoginRewards* rewards = MakeRewards(false);
    rewards->GiveReward(true);
    ASSERT_TRUE(StepUntilRewarded(rewards));
    EXPECT_EQ(rewards->m_AwardDelayTimer, 0.0f);
    EXPECT_EQ(rewards->GetRewardCount(), 1);
}

TEST_F(FBLoginRewardsTest, TheFacebookManagerQueuesTheRewardsWithTheDatabasesFinding)
{
    const std::string path = ::testing::TempDir() + "fb-rewards-" + std::to_string(::getpid()) + ".settings";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("user.id = 11\naccess.token = t\n", file);
    std::fclose(file);
    // The settings are read in this call, so the file can be removed right after it but not
    // before.
    Facebook::FB::ResetForTesting(path);
    std::remove(path.c_str());
    Facebook::FB::SetLoggedInForTesting(true);
    cFacebookManager::ResetForTesting();
    auto* manager = New<cFacebookManager>();
    cFacebookManager::s_Instance = manager;
    cFBLoginRewards* rewards = MakeRewards();
    manager->ProcessLoginRewards();
    EXPECT_FALSE(manager->m_QueueGiveLoginRewards) << "no component: nothing queued";
    manager->m_FBLoginRewards = rewards;
    // With the counter at 1 the gems can come only from a first login, as in the table's first two
    // rows. Starting from 0 they would be given anyway and would prove nothing about the flag.
    manager->SetRewardCount(1);
    EXPECT_EQ(rewards->GetRewardCount(), 1);
    EXPECT_EQ(OrvexEngine::PlayerPrefs::GetInt(S("FBLoginRewardCounter"), -1), 1);
    manager->SetFirstTimeLogin(true);
    manager->ProcessLoginRewards();
    EXPECT_TRUE(manager->m_QueueGiveLoginRewards);
    // The manager's Update is called by hand before each frame. The queue flag must stay set
    // through the whole delay, since only five more frames run before the gift is checked.
    for (int i = 0; i < 2000 && manager->m_QueueGiveLoginRewards; ++i)
    {
        manager->Update();
        Step();
    }
    Step(5);
    EXPECT_FALSE(manager->m_QueueGiveLoginRewards);
    EXPECT_EQ(DailyProgressionTests::Gifts(), (std::vector<std::string>{"currency_gems 100 Facebook Login Reward"}))
        << "the database's first login reaches the give-out";
    EXPECT_FALSE(manager->m_FirstTimeLogin);
    // The fixture's TearDown does not touch the Facebook manager or the SDK, so this test puts
    // their statics back itself.
    cFacebookManager::s_Instance = nullptr;
    cFacebookManager::ResetForTesting();
    Facebook::FB::ResetForTesting("");
}
} // namespace
