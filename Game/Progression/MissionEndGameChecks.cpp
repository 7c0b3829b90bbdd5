/*
 * Turns the values of a finished run into lasting progress. PauseExit drives the chain:
 * EndGameStatsUpdate adds the current-game statistics to the all-time ones, then the mission and
 * achievement steps read the result, and the save comes last. The statistics component is the
 * state these steps share, so calling one on its own works on whatever it holds at that moment.
 * EndGameAnalytics stands outside the chain and needs the current-game values to be still in
 * place. Managers are looked up afresh in each step, and a missing one drops only the work that
 * depends on it.
 */
#include "Game/Progression/MissionEndGameChecks.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/AchievementManager.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The run values added to the all-time values at the end of a run (106); the death by smoosh,
// airdrop, spending, store-visit, run-counter and later outfits' statistics are left out.
constexpr eIntStats kEndGameSummedStats[] = {
    INTSTAT_TIME_RUN, INTSTAT_TIME_RUN_JUNGLE, INTSTAT_TIME_RUN_BASE, INTSTAT_TIME_RUN_TOWN, INTSTAT_TIME_RUN_SNOW,
    INTSTAT_POINTS_SCORED,
    INTSTAT_DISTANCE_RUN, INTSTAT_DISTANCE_RUN_JUNGLE, INTSTAT_DISTANCE_RUN_BASE, INTSTAT_DISTANCE_RUN_TOWN,
    INTSTAT_DISTANCE_RUN_SNOW, INTSTAT_DISTANCE_RUN_NO_JUMPING, INTSTAT_DISTANCE_RUN_NO_SLIDING,
    INTSTAT_DISTANCE_RUN_NO_GEMS, INTSTAT_DISTANCE_RUN_NO_GADGETS,
    INTSTAT_GEMS_COLLECTED, INTSTAT_GEMS_WITH_MAGNET,
    INTSTAT_GEMS_JUNGLE_COLLECTED, INTSTAT_GEMS_BASE_COLLECTED, INTSTAT_GEMS_TOWN_COLLECTED, INTSTAT_GEMS_SNOW_COLLECTED,
    INTSTAT_GEMS_WHITE_COLLECTED, INTSTAT_GEMS_RED_COLLECTED, INTSTAT_GEMS_BLUE_COLLECTED,
    INTSTAT_GEMS_WHITE_JUNGLE_COLLECTED, INTSTAT_GEMS_RED_JUNGLE_COLLECTED, INTSTAT_GEMS_BLUE_JUNGLE_COLLECTED,
    INTSTAT_GEMS_WHITE_BASE_COLLECTED, INTSTAT_GEMS_RED_BASE_COLLECTED, INTSTAT_GEMS_BLUE_BASE_COLLECTED,
    INTSTAT_GEMS_WHITE_TOWN_COLLECTED, INTSTAT_GEMS_RED_TOWN_COLLECTED, INTSTAT_GEMS_BLUE_TOWN_COLLECTED,
    INTSTAT_GEMS_WHITE_SNOW_COLLECTED, INTSTAT_GEMS_RED_SNOW_COLLECTED, INTSTAT_GEMS_BLUE_SNOW_COLLECTED,
    INTSTAT_AREA_COMPLETED_JUNGLE, INTSTAT_AREA_COMPLETED_BASE, INTSTAT_AREA_COMPLETED_TOWN, INTSTAT_AREA_COMPLETED_SNOW,
    INTSTAT_STARTING_AREA_JUNGLE, INTSTAT_STARTING_AREA_TOWN, INTSTAT_STARTING_AREA_SNOW,
    INTSTAT_JUMP, INTSTAT_JUMP_LEFT_LANE, INTSTAT_JUMP_MIDDLE_LANE, INTSTAT_JUMP_RIGHT_LANE,
    INTSTAT_JUMP_JUNGLE_BARRELS, INTSTAT_JUMP_JUNGLE_WOODEN_BARRIERS, INTSTAT_JUMP_BASE_LASERS,
    INTSTAT_JUMP_BASE_DANGER_BARRIERS, INTSTAT_JUMP_TOWN_ROADBLOCKS, INTSTAT_JUMP_TOWN_METAL_BARRIERS,
    INTSTAT_JUMP_SNOW_FENCES, INTSTAT_JUMP_SNOW_DANGER_BARRIERS,
    INTSTAT_SLIDE, INTSTAT_SLIDE_LEFT_LANE, INTSTAT_SLIDE_MIDDLE_LANE, INTSTAT_SLIDE_RIGHT_LANE, INTSTAT_TIME_SLIDING,
    INTSTAT_SLIDE_JUNGLE_TREES, INTSTAT_SLIDE_JUNGLE_WOODEN_BARRIER, INTSTAT_SLIDE_BASE_DOORS,
    INTSTAT_SLIDE_BASE_DANGER_BARRIERS, INTSTAT_SLIDE_TOWN_TRUCKS, INTSTAT_SLIDE_TOWN_METAL_BARRIERS,
    INTSTAT_SLIDE_SNOW_CABLECAR, INTSTAT_SLIDE_SNOW_DANGER_BARRIERS,
    INTSTAT_DODGE_BASE_LAVA_PILLARS, INTSTAT_DODGE_BASE_FALLING_ROCKS,
    INTSTAT_SHOTS_FIRED, INTSTAT_CONTINUES_USED,
    INTSTAT_BOOST_JETPACKS_USED, INTSTAT_BOOST_MAGNET_USED, INTSTAT_BOOST_CLOAK_USED, INTSTAT_BOOST_SLOMO_USED,
    INTSTAT_BOOST_MULTIPLIER_USED,
    INTSTAT_CHARACTER_USED_BRISKO, INTSTAT_CHARACTER_USED_GROOVY_BRIK, INTSTAT_CHARACTER_USED_TUXEDO_BRIK,
    INTSTAT_CHARACTER_USED_TACTICALTURTLENECK_BRIK, INTSTAT_CHARACTER_USED_RADIRIZ, INTSTAT_CHARACTER_USED_RADIRIZ_FLYING,
    INTSTAT_CHARACTER_USED_RADIRIZ_CATSUIT, INTSTAT_CHARACTER_USED_RADIRIZ_GROOVY, INTSTAT_CHARACTER_USED_RADIRIZ_SWIMSUIT,
    INTSTAT_CHARACTER_USED_DR_QUANTUM_FINGER, INTSTAT_CHARACTER_USED_VISCOUNT_VOODOO, INTSTAT_CHARACTER_USE_DUDAZEZ,
    INTSTAT_CHARACTER_USE_VERAVUR, INTSTAT_CHARACTER_USE_THE_QUEEN, INTSTAT_CHARACTER_USE_BRIK_JR,
    INTSTAT_CHARACTER_USE_REZUR,
    INTSTAT_CRATES_SMASHED, INTSTAT_CRATES_SMASHED_JUNGLE, INTSTAT_CRATES_SMASHED_BASE, INTSTAT_CRATES_SMASHED_TOWN,
    INTSTAT_CRATES_SMASHED_SNOW,
    INTSTAT_DEATHS, INTSTAT_DEATHS_BY_LASER, INTSTAT_DEATHS_BY_ACID, INTSTAT_DEATHS_BY_WATER, INTSTAT_DEATHS_BY_LAVA,
    INTSTAT_DEATHS_BY_T_JUNCTION, INTSTAT_DEATHS_BY_FALL,
    INTSTAT_BASES_DESTROYED,
};
// Stops the build when a statistic is added or lost without the number being changed too. It
// counts entries only: a statistic listed twice in place of another would pass and be added twice
// for each run.
static_assert(sizeof(kEndGameSummedStats) / sizeof(kEndGameSummedStats[0]) == 106);

// (run value of, high score offered in all three periods)
constexpr std::pair<eIntStats, eIntStats> kEndGameHighScores[] = {
    {INTSTAT_TIME_RUN, INTSTAT_HIGH_TIME_RUN},
    {INTSTAT_DISTANCE_RUN, INTSTAT_HIGH_DISTANCE_RUN},
    {INTSTAT_DISTANCE_RUN_NO_JUMPING, INTSTAT_HIGH_DISTANCE_RUN_NO_JUMPING},
    {INTSTAT_DISTANCE_RUN_NO_SLIDING, INTSTAT_HIGH_DISTANCE_RUN_NO_SLIDING},
    {INTSTAT_DISTANCE_RUN_NO_GEMS, INTSTAT_HIGH_DISTANCE_RUN_NO_GEMS},
    {INTSTAT_DISTANCE_RUN_NO_GADGETS, INTSTAT_HIGH_DISTANCE_RUN_NO_GADGETS},
    {INTSTAT_GEMS_COLLECTED, INTSTAT_HIGH_GEMS_COLLECTED},
    {INTSTAT_SHOTS_FIRED, INTSTAT_HIGH_SHOTS_FIRED},
    {INTSTAT_CONTINUES_USED, INTSTAT_HIGH_CONTINUES_USED},
    {INTSTAT_BOOST_JETPACKS_USED, INTSTAT_HIGH_BOOST_JETPACKS_USED},
    {INTSTAT_BOOST_MAGNET_USED, INTSTAT_HIGH_BOOST_MAGNET_USED},
    {INTSTAT_BOOST_CLOAK_USED, INTSTAT_HIGH_BOOST_CLOAK_USED},
    {INTSTAT_BOOST_SLOMO_USED, INTSTAT_HIGH_BOOST_SLOMO_USED},
    {INTSTAT_BOOST_MULTIPLIER_USED, INTSTAT_HIGH_BOOST_MULTIPLIER_USED},
    {INTSTAT_AREA_COMPLETED_JUNGLE, INTSTAT_HIGH_AREA_COMPLETED_JUNGLE},
    {INTSTAT_AREA_COMPLETED_BASE, INTSTAT_HIGH_AREA_COMPLETED_BASE},
    {INTSTAT_AREA_COMPLETED_TOWN, INTSTAT_HIGH_AREA_COMPLETED_TOWN},
    {INTSTAT_AREA_COMPLETED_SNOW, INTSTAT_HIGH_AREA_COMPLETED_SNOW},
    {INTSTAT_JUMP, INTSTAT_HIGH_JUMP},
    {INTSTAT_SLIDE, INTSTAT_HIGH_SLIDE},
    {INTSTAT_CRATES_SMASHED, INTSTAT_HIGH_CRATES_SMASHED},
};

// Goes through c_str(), so the managed string is made from a plain C string and ends at the first
// zero byte.
Managed::StringObject* EndGameText(const std::string& text)
{
    return Managed::StringNew(text.c_str());
}

// Null without a player component and also when the component holds no record; both callers test
// the result before using it.
cSaveDataPlayer* EndGamePlayerRecord()
{
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    return player != nullptr ? player->GetSaveData() : nullptr;
}
} // namespace

// To be called once for a run. The first step adds, so a second call with the same current-game
// values would count the run again: 500 m run would raise the all-time distance by 1000 m.
void cMissionEndGameChecks::PauseExit()
{
    EndGameStatsUpdate();
    EndGameMissionsUpdate();
    EndGameAchievementsUpdate();
    // Processed before the save, so that whatever the boxes change in the save data is written
    // with it.
    if (cMysteryBoxManager* boxes = cMysteryBoxManager::GetInstance())
        boxes->ProcessDelayedMysteryBoxes(false, 0.5f);
    // cMissionManager::OnEndGame has already saved once by now. This save also covers the
    // achievement and box steps that came after it, and the case where there is no mission manager
    // at all.
    if (cSaveDataManager* saves = cSaveDataManager::GetInstance())
        saves->SaveGame();
}

// Has to come before the mission and achievement steps, which would otherwise see all-time values
// that lack this run. The current-game values are only read here, so those steps and the analytics
// still find them.
void cMissionEndGameChecks::EndGameStatsUpdate()
{
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    if (stats == nullptr)
        return;
    // With 1200 jumps all-time and 30 in this run, the all-time value becomes 1230. Nothing marks
    // a run as already added; that is what makes this step unfit to be repeated.
    for (eIntStats stat : kEndGameSummedStats)
        stats->IncrementStat(stat, STATPERIOD_ALL_TIME, stats->GetIntStat(stat, STATPERIOD_CURRENT_GAME));
    // What is offered is the run's own value, not the sum just raised: in the example of the jumps
    // 30 is offered, not 1230, so a high score means the best within a single run.
    for (const auto& [run, high] : kEndGameHighScores)
        stats->HighScoreStatCheckAllPeriods(high, stats->GetIntStat(run, STATPERIOD_CURRENT_GAME));
    // The longest slide of the run is its own run value.
    stats->HighScoreStat(INTSTAT_HIGH_TIME_SLIDING, STATPERIOD_ALL_TIME,
                         stats->GetIntStat(INTSTAT_HIGH_TIME_SLIDING, STATPERIOD_CURRENT_GAME));
    // The sums and high scores above read the current-game period alone, so clearing this other
    // period cannot disturb them. cMissionManager clears the same period when a mission set is
    // collected.
    stats->ResetToDefault(STATPERIOD_MISSION_STATS);
}

// The order of the three calls matters. First the started-mid-game mark is taken off each mission,
// so the last pass treats them all alike. UpdateMissions then compares the final statistics, which
// catches what changed since the last half-second tick. OnEndGame closes the run for the missions
// and saves, so the outcome of that last pass is in the file.
void cMissionEndGameChecks::EndGameMissionsUpdate()
{
    cMissionManager* missions = cMissionManager::GetInstance();
    if (missions == nullptr)
        return;
    missions->TellMissionsFinished();
    missions->UpdateMissions();
    missions->OnEndGame();
}

// Progress is worked out anew from the statistics each time, and nothing here remembers what was
// already earned, so repeating the call with the same values sends the same progress. Both
// managers are required: without statistics there is nothing to judge by.
void cMissionEndGameChecks::EndGameAchievementsUpdate()
{
    cAchievementManager* achievements = cAchievementManager::GetInstance();
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    if (achievements == nullptr || stats == nullptr)
        return;
    // Gives each mark below the same last argument. Submission is asked for once, after the last
    // mark, rather than for each achievement.
    auto mark = [achievements](eAchievements achievement, float progress) {
        achievements->SetAchievementProgress(achievement, progress, false);
    };
    // Feats of a single run are judged with this one, totals with allTime. The totals include the
    // current run only because EndGameStatsUpdate has added it before.
    auto run = [stats](eIntStats stat) { return stats->GetIntStat(stat, STATPERIOD_CURRENT_GAME); };
    auto allTime = [stats](eIntStats stat) { return stats->GetIntStat(stat, STATPERIOD_ALL_TIME); };

    // Exactly one of the two is marked for each run: 99 m gives ACHIEVEMENT_OOOOH_BETTY, 100 m
    // gives ACHIEVEMENT_WARM_UP.
    mark(run(INTSTAT_DISTANCE_RUN) >= 100 ? ACHIEVEMENT_WARM_UP : ACHIEVEMENT_OOOOH_BETTY, 1.0f);
    // 10, 15, 25, 50 and 100 miles in metres.
    const float distance = static_cast<float>(allTime(INTSTAT_DISTANCE_RUN));
    // Progress is a fraction with 1 as the goal, and it is passed on without clamping. For 20000 m
    // all-time this line gives 20000 / 16093 = 1.24 and the next 20000 / 24140 = 0.83.
    mark(ACHIEVEMENT_WORK_OUT, distance / 16093.0f);
    mark(ACHIEVEMENT_GREAT_PACE, distance / 24140.0f);
    mark(ACHIEVEMENT_NO_SWEAT, distance / 40233.0f);
    mark(ACHIEVEMENT_SPRINTER, distance / 80467.0f);
    mark(ACHIEVEMENT_MARATHON_RUNNER, distance / 160934.0f);
    if (cMissionManager* missions = cMissionManager::GetInstance())
    {
        // No missions: nothing to share out (the division would give a NaN).
        const int total = missions->GetTotalNumberOfMissions();
        // Both numbers are cast before the division: 12 of 48 missions gives 0.25, where an
        // integer division would give 0.
        if (total > 0)
            mark(ACHIEVEMENT_TOP_AGENT, static_cast<float>(missions->GetTotalCompletedMissions()) / static_cast<float>(total));
    }
    // All or nothing, and for this run alone: 499999 points mark nothing, and no partial progress
    // is sent.
    if (run(INTSTAT_POINTS_SCORED) >= 500000)
        mark(ACHIEVEMENT_KUDOS, 1.0f);
    cSaveDataPlayer* player = EndGamePlayerRecord();
    // The multiplier is asked for with true here and in the analytics, while cMissionManager
    // passes false when it reads the value it is about to raise and store.
    if (player != nullptr && player->GetScoreMultiplier(true) >= 10.0f)
        mark(ACHIEVEMENT_MULTIPLYING, 1.0f);
    // Grows across runs, unlike the marks that jump straight to 1: 25 laser jumps all-time give
    // 0.5, and 50 reach the goal. The next line works the same way.
    mark(ACHIEVEMENT_JUMPING_JACKS, static_cast<float>(allTime(INTSTAT_JUMP_BASE_LASERS)) / 50.0f);
    mark(ACHIEVEMENT_LUMBERJACK, static_cast<float>(allTime(INTSTAT_SLIDE_JUNGLE_TREES)) / 50.0f);
    // For this and the next four causes one death in any run is enough. The all-time value keeps
    // the condition true afterwards, so the mark is repeated at each later run end.
    if (allTime(INTSTAT_DEATHS_BY_ACID) >= 1)
        mark(ACHIEVEMENT_OH_BURN, 1.0f);
    if (allTime(INTSTAT_DEATHS_BY_WATER) >= 1)
        mark(ACHIEVEMENT_SWIMMING_WITH_FISHES, 1.0f);
    if (allTime(INTSTAT_DEATHS_BY_LAVA) >= 1)
        mark(ACHIEVEMENT_SMOKY, 1.0f);
    if (allTime(INTSTAT_DEATHS_BY_LASER) >= 1)
        mark(ACHIEVEMENT_GOT_VAPOURIZED, 1.0f);
    if (allTime(INTSTAT_DEATHS_BY_T_JUNCTION) >= 1)
        mark(ACHIEVEMENT_BANANA_SPLIT, 1.0f);
    if (player != nullptr)
    {
        // The character equipped at this moment decides, and only one can be equipped, so at most
        // one of the three branches marks anything. VorOzaza also needs a base destroyed in this
        // run; without it the later comparisons fail too.
        const eRunner character = player->GetEquippedCharacter();
        if (character == VorOzaza && run(INTSTAT_BASES_DESTROYED) >= 1)
            mark(ACHIEVEMENT_THE_CROWN_JEWELS, 1.0f);
        else if (character == RizozeRadiriz_gold)
            mark(ACHIEVEMENT_MIDAS, 1.0f);
        else if (character == Brisko_Gold)
        {
            cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
            cSocialPlayer* me = social != nullptr ? social->GetMe() : nullptr;
            if (me != nullptr && me->GetHighscore(EndGameText("Main")) <= allTime(INTSTAT_POINTS_SCORED))
                mark(ACHIEVEMENT_GOLDFINGER, 1.0f);
        }
    }
    // The same ownership question completes the mission type MISSION_EVENT_UNLOCK_ALL_CHARACTERS
    // in cMissionManager::CheckCharacterPurchaseMissions, so a change to what counts as a main
    // character affects both.
    cCharacterManager* characters = cCharacterManager::GetInstance();
    if (characters != nullptr && characters->AreAllMainCharactersOwned())
        mark(ACHIEVEMENT_ALL_STAR_CAST, 1.0f);
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (social != nullptr && social->IsConnetedToFacebook())
        mark(ACHIEVEMENT_FRIENDLY_AGENT, 1.0f);
    // Has no condition of its own: reaching the end of a run with both managers present is enough.
    mark(ACHIEVEMENT_MISSION_BRIEFING, 1.0f);
    achievements->SubmitAchievements();
}

// Only the analytics manager is essential. Each other source has a fallback, so the event carries
// the same eight names whatever is missing: 0 for the counts, an empty agent, "NO" for the
// doubler, "OFF" for the audio and 1 for the multiplier.
void cMissionEndGameChecks::EndGameAnalytics()
{
    cAnalyticsManager* analytics = cAnalyticsManager::GetInstance();
    if (analytics == nullptr)
        return;
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    cSaveDataPlayer* player = EndGamePlayerRecord();
    cCharacterManager* characters = cCharacterManager::GetInstance();
    cGameManager* game = cGameManager::GetInstance();
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();

    // The gems are not one of the pairs: they travel as the numeric value of the event itself.
    const int gems = stats != nullptr ? stats->GetIntStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_CURRENT_GAME) : 0;
    const int continues = stats != nullptr ? stats->GetIntStat(INTSTAT_CONTINUES_USED, STATPERIOD_CURRENT_GAME) : 0;
    std::string agent;
    if (characters != nullptr && player != nullptr)
        agent = KestroKit::Internal::ToUTF8(characters->GetCharacterDisplayName(player->GetEquippedCharacter()));
    // The total includes the paid ones, so 3 used with 1 paid leaves 2 free. Both numbers come
    // from the game manager, while "Continues Used" is read from the statistics.
    const int freeContinues = game != nullptr ? game->m_ContinueUsed - game->m_PaidContinuesUsed : 0;
    // The doubler is not in the catalogue: not found reads as no balance, without an error.
    int doubler = 0;
    if (store != nullptr && KestroKit::Internal::FindItemOrNull("Gem_Cloner") != nullptr)
        doubler = store->GetItemBalance(EndGameText("Gem_Cloner"));
    const bool native = cGameCenterManager::IsConnectedToDeviceGameService();
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    const bool facebook = social != nullptr && social->IsConnetedToFacebook();
    // The case of both services has to be tested first, or a player connected to both would be
    // reported as "Native".
    const char* socialUsed = native && facebook ? "Native+FB" : native ? "Native" : facebook ? "FB" : "None";
    const std::string distance = stats != nullptr ? KestroKit::Internal::ToUTF8(stats->GetDistanceRunCategory()) : "";
    // "OFF" means that music and sound are both off, or that there is no game manager; either one
    // alone gives "ON".
    const bool audio = game != nullptr && (game->m_bMusicEnabled || game->m_bSoundEnabled);
    const float multiplier = player != nullptr ? player->GetScoreMultiplier(true) : 1.0f;

    // A flat list of name, value, name, value: eight pairs, sixteen strings. A new entry needs
    // both halves, because a single missing string would turn every later name into a value.
    const std::vector<std::string> pairs = {
        "Agent Used", agent,
        "Continues Used", Managed::FormatInt32(continues),
        "Free Continues Used", Managed::FormatInt32(freeContinues),
        "Gem Doubler", doubler > 0 ? "YES" : "NO",
        "Social Used", socialUsed,
        "Distance", distance,
        "Audio", audio ? "ON" : "OFF",
        "Multiplier", Managed::FormatSingle(multiplier),
    };
    // Sized from the list, so adding a pair above needs no change here.
    auto* args = static_cast<Managed::Array<Managed::StringObject*>*>(
        Managed::ArrayNew(Managed::Corlib().m_String, static_cast<int>(pairs.size())));
    for (size_t i = 0; i < pairs.size(); ++i)
        (*args)[static_cast<int>(i)] = EndGameText(pairs[i]);
    analytics->LogEvent(EndGameText("Results"), static_cast<double>(gems), args);
}

void cMissionEndGameChecks::RegisterManagedClass()
{
    using namespace Managed;
    // Scene data reaches these methods through the quoted names. Renaming a C++ method is harmless
    // as long as its string stays; changing the string breaks the binding without a compile error.
    ClassBuilder<cMissionEndGameChecks>(kGameAssemblyFileName, "", "cMissionEndGameChecks", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cMissionEndGameChecks::PauseExit>("PauseExit")
        .Method<&cMissionEndGameChecks::EndGameStatsUpdate>("EndGameStatsUpdate")
        .Method<&cMissionEndGameChecks::EndGameMissionsUpdate>("EndGameMissionsUpdate")
        .Method<&cMissionEndGameChecks::EndGameAchievementsUpdate>("EndGameAchievementsUpdate")
        .Method<&cMissionEndGameChecks::EndGameAnalytics>("EndGameAnalytics")
        .Done();
}
