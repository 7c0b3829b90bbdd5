// The kit's level progress in memory: lookups through the world tree (and before the kit is
// initialised), a level's states and counts for each call from each state, scores by id, and the
// written-down calls.

#include "Game/VirtualGoods/tests/StoreKitScriptTestSupport.h"

#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace KestroKit
{
using LevelUp::KestroLevelUp;
using LevelUp::Level;
using LevelUp::LevelState;
using LevelUp::World;
using Strings = std::vector<std::string>;

// The kit's progress and its list of calls are static, so they would carry over from test to test.
// The fixture resets them on both sides: each test begins with an uninitialised kit and an empty
// list, and leaves nothing to other suites.
class KestroLevelUpTest : public StoreKitScriptTest
{
protected:
    void SetUp() override
    {
        StoreKitScriptTest::SetUp();
        KestroLevelUp::ResetForTesting();
    }
    void TearDown() override
    {
        KestroLevelUp::ResetForTesting();
        StoreKitScriptTest::TearDown();
    }
    static Managed::StringObject* S(const char* text) { return Managed::StringNew(text); }
};

TEST_F(KestroLevelUpTest, LevelsAreFoundThroughTheWorldTree)
{
    // Before Initialize a lookup raises. This differs from the lookup of an unknown id further
    // down, which quietly gives null once the kit has its tree.
    const StoreKitScriptTests::RaisedError early = StoreKitScriptTests::CatchRaised([] { KestroLevelUp::GetLevel(S("mainLevel")); });
    EXPECT_EQ(early.m_Class, "InvalidOperationException");

    {
        World* world = World::New(S("mainWorld"));
        World* inner = World::New(S("bonusWorld"));
        // The level goes into the inner world before that world joins the outer one. A lookup of
        // bonusLevel therefore has to descend two steps, and the expected call list begins with
        // this line.
        inner->AddInnerWorld(Level::New(S("bonusLevel")));
        world->AddInnerWorld(Level::New(S("mainLevel")));
        world->AddInnerWorld(inner);
        KestroLevelUp::Initialize(world);
    }
    // Held by the kit alone.
    Managed::GarbageCollect();
    // Finding the level after the collection shows that the kit keeps the whole tree alive, nested
    // worlds included, since the local pointers ended with the block above.
    ASSERT_NE(KestroLevelUp::GetLevel(S("bonusLevel")), nullptr);
    EXPECT_EQ(KestroLevelUp::GetLevel(S("bonusLevel"))->ID(), "bonusLevel");
    EXPECT_EQ(KestroLevelUp::GetLevel(S("mainLevel"))->ID(), "mainLevel");
    EXPECT_EQ(KestroLevelUp::GetLevel(S("bonusWorld")), nullptr); // a world, not a level
    EXPECT_EQ(KestroLevelUp::GetWorld(S("bonusWorld"))->ID(), "bonusWorld");
    EXPECT_EQ(KestroLevelUp::GetLevel(S("sideLevel")), nullptr);
    // The calls appear in the order they were made, parent before child. Lookups leave no entry,
    // not even the early one that raised.
    EXPECT_EQ(KestroLevelUp::Calls(), (Strings{"AddInnerWorld bonusWorld bonusLevel", "AddInnerWorld mainWorld mainLevel",
                                               "AddInnerWorld mainWorld bonusWorld", "Initialize mainWorld"}));
}

TEST_F(KestroLevelUpTest, EachCallFromEachState)
{
    // How to reach each state from a new level.
    const std::vector<std::pair<LevelState, std::vector<std::string>>> reach = {
        {LevelUp::Idle, {}},
        {LevelUp::Running, {"start"}},
        {LevelUp::Paused, {"start", "pause"}},
        {LevelUp::Ended, {"start", "end"}},
        {LevelUp::Completed, {"complete"}},
    };
    // The five columns follow the order of the reach table, and the loop below uses one index for
    // both. A state added or moved in one place must be changed in the other too.
    struct Row
    {
        const char* call;
        LevelState after[5]; // from Idle, Running, Paused, Ended, Completed
        int played[5];       // plays the call added
        int completed[5];    // completions the call added
    };
    // Some results are easy to miss. Start from Paused counts as a new play, while start from
    // Running adds none. Both forms of end work only from Running and Paused, so "end completed"
    // from Ended adds no completion. "complete" adds one every time, even from Completed, but
    // never a play. "uncomplete" turns Completed into Ended and leaves the completion count as it
    // was.
    const Row rows[] = {
        {"start", {LevelUp::Running, LevelUp::Running, LevelUp::Running, LevelUp::Running, LevelUp::Running}, {1, 0, 1, 1, 1}, {0, 0, 0, 0, 0}},
        {"pause", {LevelUp::Idle, LevelUp::Paused, LevelUp::Paused, LevelUp::Ended, LevelUp::Completed}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"end", {LevelUp::Idle, LevelUp::Ended, LevelUp::Ended, LevelUp::Ended, LevelUp::Completed}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"end completed", {LevelUp::Idle, LevelUp::Completed, LevelUp::Completed, LevelUp::Ended, LevelUp::Completed},
         {0, 0, 0, 0, 0}, {0, 1, 1, 0, 0}},
        {"complete", {LevelUp::Completed, LevelUp::Completed, LevelUp::Completed, LevelUp::Completed, LevelUp::Completed},
         {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}},
        {"uncomplete", {LevelUp::Idle, LevelUp::Running, LevelUp::Paused, LevelUp::Ended, LevelUp::Ended}, {0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0}},
    };
    // Turns a call's name into the call. A name not listed falls through to SetCompleted, with
    // true for "complete" and false for anything else, so a misspelt row would act as
    // "uncomplete".
    auto apply = [](Level* level, const std::string& call) {
        if (call == "start")
            level->Start();
        else if (call == "pause")
            level->Pause();
        else if (call == "end" || call == "end completed")
            level->End(call == "end completed");
        else
            level->SetCompleted(call == "complete");
    };
    for (const Row& row : rows)
        for (size_t from = 0; from < reach.size(); ++from)
        {
            // A new level for each of the 30 pairs, so no counts or states come over from the pair
            // before.
            Level* level = Level::New(S("mainLevel"));
            for (const std::string& step : reach[from].second)
                apply(level, step);
            // Stops the test if the preparing steps did not lead to the intended state, as the
            // comparisons below would then mean nothing.
            ASSERT_EQ(level->get_State(), reach[from].first);
            // Read after the preparing steps because these count as well: reaching Paused adds a
            // play and reaching Completed adds a completion. Only the differences belong to the
            // call under test.
            const int played = level->m_TimesPlayed;
            const int completed = level->m_TimesCompleted;
            apply(level, row.call);
            EXPECT_EQ(level->get_State(), row.after[from]) << row.call << " from " << from;
            EXPECT_EQ(level->m_TimesPlayed - played, row.played[from]) << row.call << " from " << from;
            EXPECT_EQ(level->m_TimesCompleted - completed, row.completed[from]) << row.call << " from " << from;
        }
    // Start tells whether it started.
    Level* level = Level::New(S("mainLevel"));
    EXPECT_TRUE(level->Start());
    EXPECT_FALSE(level->Start());
}

TEST_F(KestroLevelUpTest, ScoresAddByIdAndAnUnknownIdIsRefused)
{
    Level* level = Level::New(S("mainLevel"));
    level->AddScore(LevelUp::Score::New(S("mainScore")));
    // Kept in a local so that its value can be read directly after it has been raised through the
    // level by id.
    auto* gems = LevelUp::VirtualItemScore::New(S("gemsScore"), S("currency_gems"));
    level->AddScore(gems);
    level->IncScore(S("gemsScore"), 3.0);
    level->IncScore(S("gemsScore"), 2.5);
    level->IncScore(S("mainScore"), 100.0);
    // 3.0 + 2.5. These values are exact in binary floating point, so a plain equality check is
    // enough.
    EXPECT_EQ(gems->m_Value, 5.5);
    EXPECT_EQ(level->GetScore(S("mainScore"))->m_Value, 100.0);
    const StoreKitScriptTests::RaisedError unknown = StoreKitScriptTests::CatchRaised([&] { level->IncScore(S("timeScore"), 1.0); });
    EXPECT_EQ(unknown.m_Class, "ArgumentException");
    EXPECT_EQ(unknown.m_Message, "World mainLevel has no score timeScore.");
    // The refused IncScore on timeScore is in the list too, so a call is written down even when it
    // goes on to raise. Whole amounts are written without a decimal part.
    EXPECT_EQ(KestroLevelUp::Calls(), (Strings{"AddScore mainLevel mainScore", "AddScore mainLevel gemsScore",
                                               "IncScore mainLevel gemsScore 3", "IncScore mainLevel gemsScore 2.5",
                                               "IncScore mainLevel mainScore 100", "IncScore mainLevel timeScore 1"}));
}
} // namespace KestroKit
