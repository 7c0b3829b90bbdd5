// The game manager's streak closers and mission-set distance reset: each writes down its call
// and zeroes only its own distances.

#include "Game/GameClasses.h"
#include "Game/Run/GameManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"

#include <gtest/gtest.h>

// Each closer sits at the same index as the streak it ends, so both arrays must keep one order,
// which is also the order of the names expected in the call log.
TEST(GameManagerLeastFormTest, StreakClosersAndDistanceResetZeroTheirOwnDistances)
{
    RegisterGameClasses();
    auto* game = static_cast<cGameManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cGameManager>()));
    // The handle keeps the manager alive while the test holds it through raw pointers into its
    // fields.
    const Managed::GCHandle handle = Managed::GCHandleNew(game);
    cGameManager::Calls().clear();
    EXPECT_TRUE(game->m_bMusicEnabled);
    EXPECT_TRUE(game->m_bSoundEnabled);
    EXPECT_FALSE(game->IsRunnerMode());

    float* streaks[] = {&game->m_fDistancePerRunNoGadgets, &game->m_fDistancePerRunNoGems, &game->m_fDistancePerRunNoSlide,
                        &game->m_fDistancePerRunNoJump};
    float* sets[] = {&game->m_fDistancePerMissionSet, &game->m_fDistanceJunglePerMissionSet, &game->m_fDistanceBasePerMissionSet,
                     &game->m_fDistanceTownPerMissionSet, &game->m_fDistanceSnowPerMissionSet};
    for (float* distance : streaks)
        *distance = 12.5f;
    for (float* distance : sets)
        *distance = 40.0f;
    void (cGameManager::*closers[])() = {&cGameManager::GadgetUsedStats, &cGameManager::GemCollectedStats,
                                         &cGameManager::SlidStats, &cGameManager::JumpedStats};
    for (size_t i = 0; i < std::size(closers); ++i)
    {
        (game->*closers[i])();
        // Streaks up to i are closed and later ones untouched: after i = 1 the first two read 0
        // and the other two still 12.5.
        for (size_t k = 0; k < std::size(streaks); ++k)
            EXPECT_EQ(*streaks[k], k <= i ? 0.0f : 12.5f) << i << " " << k;
        // No streak closer may touch the mission set's distance, so it stays at 40 until the reset
        // below.
        EXPECT_EQ(*sets[0], 40.0f);
    }
    game->ResetMissionDistances();
    for (float* distance : sets)
        EXPECT_EQ(*distance, 0.0f);
    EXPECT_EQ(cGameManager::Calls(),
              (std::vector<std::string>{"GadgetUsedStats", "GemCollectedStats", "SlidStats", "JumpedStats", "ResetMissionDistances"}));
    // The call log is static and outlives this manager, so it is emptied for whatever runs next.
    cGameManager::Calls().clear();
    Managed::GCHandleFree(handle);
}
