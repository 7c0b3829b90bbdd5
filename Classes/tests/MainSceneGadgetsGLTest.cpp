// The run's gems on the built sample data, played as a returning player plays it: "MainScene" loads
// with the tutorial played and a fixed seed, the hub starts the intro run, and the runner keeps to
// the middle lane of the straight sections on a fixed 60th of a second. The sections lay their sets'
// rows of white gems from the third section on; running through the first five white gems adds 5
// to the run's gems (and to its white gems) and 100 times the score multiplier to the score, beside
// the distance's points; nothing is logged as an error.

#include "Classes/tests/BuiltRunTestSupport.h"

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/PoolManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Runtime/PlatformServices/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// The player's setting for the tutorial as it was before a body changed it; put back at the end.
struct MainSceneGadgetsReturningPlayer
{
    cSaveDataPlayer* player = nullptr;
    bool played = false;

    bool Begin(std::string& problems)
    {
        player = cSaveDataComponent_Player::GetInstance() ? cSaveDataComponent_Player::GetInstance()->GetSaveData() : nullptr;
        if (player == nullptr)
        {
            problems += "no player save data\n";
            return false;
        }
        played = player->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL);
        player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, true);
        return true;
    }
    // The in-run menu outlives the level: its HUD buttons go back as a reset of the game leaves
    // them, for the bodies after this one.
    ~MainSceneGadgetsReturningPlayer()
    {
        if (player != nullptr)
            player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, played);
        if (cEasyMenu* menu = cEasyMenu::GetInstance())
            menu->ResetGame();
    }
};

// The level's crate across the three lanes at z 60 is the fixture of the crash checks: off for a
// run that plays on the laid track (it goes with the level; the next body loads it anew).
bool MainSceneGadgetsClearTheCrate(std::string& problems)
{
    GameObject* crate = FindBootGameObject("Crate");
    if (crate == nullptr)
    {
        problems += "no \"Crate\" in the level\n";
        return false;
    }
    crate->Deactivate();
    return true;
}

int MainSceneGadgetsStat(const BuiltRun::RunObjects& run, eIntStats stat)
{
    return run.stats->GetIntStat(stat, STATPERIOD_CURRENT_GAME);
}

std::string FiveWhiteGemsInARowAddFiveGemsAndAHundredTimesTheMultiplier()
{
    using namespace BuiltRun;
    std::string problems;
    MainSceneGadgetsReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;
    // The same track on every run; the level loads anew for the returning player.
    SeedGlobalRandom(1);
    if (!LoadLevelAndStart("MainScene", problems))
        return problems;
    const RunObjects run = FindRunObjects(problems);
    if (!problems.empty())
        return problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (sections == nullptr)
        return "no sections manager\n";
    if (!MainSceneGadgetsClearTheCrate(problems))
        return problems;
    for (int frame = 0; frame < 600 && (sections->m_bInitialLoading || !sections->m_MainSection); ++frame)
        if (!StepFrames(1, problems))
            return problems;
    if (sections->m_bInitialLoading || !sections->m_MainSection)
        return "ten seconds after the level's start the sections are not placed\n";

    run.game->StartIntroRun();
    // Frame by frame: the gems and the score the frame added, against the points of the distance
    // it ran (each a whole number of points, truncated).
    int gems = 0;
    int whiteGems = 0;
    int gemPoints = 0;
    int gemFrames = 0;
    float multiplier = run.game->m_ScoreMultiplier;
    bool multiplierChanged = false;
    int frames = 0;
    while (gems < 5 && frames < 3600 && run.game->IsRunnerAlive())
    {
        const int gemsBefore = MainSceneGadgetsStat(run, INTSTAT_GEMS_COLLECTED);
        const int whiteBefore = MainSceneGadgetsStat(run, INTSTAT_GEMS_WHITE_COLLECTED);
        const int scoreBefore = MainSceneGadgetsStat(run, INTSTAT_POINTS_SCORED);
        const float distanceBefore = run.game->m_fDistancePerRun;
        if (!StepFrames(1, problems))
            return problems;
        ++frames;
        const int added = MainSceneGadgetsStat(run, INTSTAT_GEMS_COLLECTED) - gemsBefore;
        if (added == 0)
            continue;
        if (run.game->m_ScoreMultiplier != multiplier)
            multiplierChanged = true;
        gems += added;
        whiteGems += MainSceneGadgetsStat(run, INTSTAT_GEMS_WHITE_COLLECTED) - whiteBefore;
        const float ran = run.game->m_fDistancePerRun - distanceBefore;
        const int distancePoints = static_cast<int>(static_cast<float>(cTweakables::m_ScorePerMeter) * ran * multiplier);
        gemPoints += MainSceneGadgetsStat(run, INTSTAT_POINTS_SCORED) - scoreBefore - distancePoints;
        ++gemFrames;
    }
    if (gems < 5)
    {
        problems += "after " + std::to_string(frames) + " frames (" + std::to_string(run.game->m_fDistancePerRun) +
                    " m, the runner " + (run.game->IsRunnerAlive() ? "alive" : "dead") + ") the run collected " +
                    std::to_string(gems) + " gems\n";
        // Where the white gems lie against the runner.
        if (cPoolManager* pools = sections->m_PoolManager.Get())
        {
            Managed::List<OrvexEngine::GameObject*>* copies = (*pools->m_Gem)[0]->m_PooledObjects;
            for (int32_t i = 0; i < copies->m_Size; ++i)
            {
                OrvexEngine::GameObject* gem = static_cast<OrvexEngine::GameObject**>(Managed::ListElementAddress(copies, i))[0];
                if (gem != nullptr && gem->get_activeInHierarchy())
                {
                    const OrvexEngine::Vector3 at = gem->get_transform()->get_position();
                    problems += "  white gem at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) + ")";
                    problems += "\n";
                }
            }
        }
        const Vector3f at = PositionOf(*run.player);
        problems += "  runner at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) + ")\n";
        return problems;
    }
    if (gems != 5 || whiteGems != 5)
        problems += "the first gems added " + std::to_string(gems) + " gems, " + std::to_string(whiteGems) + " of them white\n";
    if (multiplierChanged)
        problems += "the score multiplier changed while the gems were collected\n";
    // A frame's distance points may lose one to the rounding of the distance's difference.
    const int expected = static_cast<int>(100.0f * multiplier);
    if (std::abs(gemPoints - expected) > gemFrames)
        problems += "the five white gems scored " + std::to_string(gemPoints) + ", not 100 x " + std::to_string(multiplier) +
                    " = " + std::to_string(expected) + "\n";
    return problems;
}

[[maybe_unused]] const bool kMainSceneGadgetsBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneGadgetsGLTest.FiveWhiteGemsInARowAddFiveGemsAndAHundredTimesTheMultiplier",
     &FiveWhiteGemsInARowAddFiveGemsAndAHundredTimesTheMultiplier},
});

class MainSceneGadgetsGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneGadgetsGLTest, FiveWhiteGemsInARowAddFiveGemsAndAHundredTimesTheMultiplier)
{
    ExpectTheRunHeld(&FiveWhiteGemsInARowAddFiveGemsAndAHundredTimesTheMultiplier);
}
} // namespace
