// The run's gems and gadgets on the built sample data, played as a returning player plays it:
// "MainScene" loads with the tutorial played and a fixed seed (the level's crash fixtures off, as the
// level has them), the hub starts the intro run and the runner runs on a fixed 60th of a second,
// swiping into the turns. The sections lay their sets' rows of white gems in the middle lane from
// the third section on: running through the first five adds 5 to the run's gems (all white) and
// 100 times the score multiplier to the score, beside the distance's points. The first magnet
// pickup the sections place is taken with swipes to its lane: the magnet runs the duration its
// store level gives and ends, its bar slid away. Nothing is logged as an error.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/TrackPilotTestSupport.h"

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/Boost.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/PoolManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/Math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

int MainSceneGadgetsStat(const BuiltRun::RunObjects& run, eIntStats stat)
{
    return run.stats->GetIntStat(stat, STATPERIOD_CURRENT_GAME);
}

// The sections laid for a returning player's run on a fixed seed and the intro run
// started; null with the reason otherwise.
cSectionsManager* MainSceneGadgetsStartTheRun(const BuiltRun::RunObjects& run, std::string& problems)
{
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (sections == nullptr)
    {
        problems += "no sections manager\n";
        return nullptr;
    }
    if (!BuiltRun::WaitForTheTrack(*sections, problems))
        return nullptr;
    run.game->StartIntroRun();
    return sections;
}

// A player's frame: the track's pilot takes the turns and the lanes, jumps and slides around what
// stands in the runner's way, and the lane of `target` (when it lies ahead) whenever that lane is
// clear. One frame, or a swipe's three: the frames stepped, 0 with the reason when the shell drove
// another number.
int MainSceneGadgetsPlay(const BuiltRun::RunObjects& run, cSectionsManager& sections, GameObject* target, std::string& problems,
                         bool avoidPickups = false)
{
    int wanted = -1;
    if (target != nullptr && target->IsActive())
    {
        // Where it lies from the runner's own place, lane offset included.
        OrvexEngine::Ref<OrvexEngine::Transform> holder = run.controller->m_RunnerHolder->get_transform();
        const Vector3f at = target->GetComponent<Transform>().GetPosition();
        const OrvexEngine::Vector3 from = holder->get_position();
        const OrvexEngine::Vector3 forward = holder->get_forward();
        const OrvexEngine::Vector3 right = holder->get_right();
        const float along = (at.x - from.x) * forward.x + (at.z - from.z) * forward.z;
        const float across = (at.x - from.x) * right.x + (at.z - from.z) * right.z;
        if (along > 2.0f && along < 40.0f)
            wanted = std::clamp(int(run.controller->m_TargetLane) + int(std::lround(across / 2.0f)), 0, 2);
    }
    TrackPilot::Pilot pilot;
    pilot.avoidPickups = avoidPickups;
    return TrackPilot::PlayFrame(pilot, run, sections, problems, wanted);
}

// A returning player's run on "MainScene", loaded anew on seed 1 (the same track every time) and
// started; null with the problems when any step fails.
cSectionsManager* MainSceneGadgetsLoadAndStart(BuiltRun::ReturningPlayer& returning, BuiltRun::RunObjects& run,
                                               std::string& problems)
{
    using namespace BuiltRun;
    if (!returning.Begin(problems))
        return nullptr;
    SeedGlobalRandom(1);
    if (!LoadLevelAndStart("MainScene", problems))
        return nullptr;
    run = FindRunObjects(problems);
    if (!problems.empty())
        return nullptr;
    return MainSceneGadgetsStartTheRun(run, problems);
}

std::string FiveWhiteGemsInARowAddFiveGemsAndAHundredTimesTheMultiplier()
{
    using namespace BuiltRun;
    std::string problems;
    BuiltRun::ReturningPlayer returning;
    RunObjects run;
    cSectionsManager* sections = MainSceneGadgetsLoadAndStart(returning, run, problems);
    if (sections == nullptr)
        return problems;
    // Frame by frame: the gems and the score the frame added, against the points of the distance
    // it ran (whole points, the fraction carried to the next frame).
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
        const float carryBefore = run.game->m_fDistancePointsCarry;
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
        // The distance's points carry their fraction from frame to frame.
        const int distancePoints = static_cast<int>(std::lround(
            carryBefore + static_cast<float>(cTweakables::m_ScorePerMeter) * ran * multiplier - run.game->m_fDistancePointsCarry));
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

// The first magnet pickup the sections place is run into: the magnet starts, runs the duration
// its store level gives on the fixed frame time and ends, its bar slid away.
std::string AMagnetPickupRunsItsDurationAndEnds()
{
    using namespace BuiltRun;
    std::string problems;
    BuiltRun::ReturningPlayer returning;
    RunObjects run;
    cSectionsManager* sections = MainSceneGadgetsLoadAndStart(returning, run, problems);
    if (sections == nullptr)
        return problems;
    cBoostsManager* boosts = run.game->m_BoostsManager;
    if (boosts == nullptr || boosts->m_Pickups == nullptr || (*boosts->m_Pickups)[BOOST_MAGNET] == nullptr)
        return "no boosts manager with a magnet pickup\n";
    GameObject* pickup = reinterpret_cast<GameObject*>((*boosts->m_Pickups)[BOOST_MAGNET]->get_gameObject().Get()->m_CachedPtr);
    int frames = 0;
    std::string placed;
    while (boosts->IsBoostActive(BOOST_MAGNET) == nullptr && frames < 3600 && run.game->IsRunnerAlive())
    {
        for (int32_t g = BOOST_MAGNET; g < BOOST_COUNT; ++g)
            if (cGenericPickup* any = (*boosts->m_Pickups)[g]; any != nullptr && any->get_gameObject()->get_activeSelf() &&
                placed.find(std::to_string(g)) == std::string::npos)
                placed += std::to_string(g) + " at " + std::to_string(run.game->m_fDistancePerRun) + " m; ";
        const int stepped = MainSceneGadgetsPlay(run, *sections, pickup, problems);
        if (stepped == 0)
            return problems;
        frames += stepped;
    }
    cBoost* magnet = boosts->IsBoostActive(BOOST_MAGNET);
    if (magnet == nullptr && !run.game->IsRunnerAlive())
    {
        // What the runner met: the sections' placed objects around it.
        const Vector3f at = PositionOf(*run.player);
        for (int32_t i = 0; sections->m_SectionOnScene != nullptr && i < sections->m_SectionOnScene->m_Length; ++i)
            if (cSection* section = (*sections->m_SectionOnScene)[i])
                for (int32_t k = 0; k < section->m_ObjectsPooled->m_Size; ++k)
                {
                    OrvexEngine::GameObject* object =
                        static_cast<OrvexEngine::GameObject**>(Managed::ListElementAddress(section->m_ObjectsPooled, k))[0];
                    if (object == nullptr || !object->get_activeInHierarchy())
                        continue;
                    const OrvexEngine::Vector3 p = object->get_transform()->get_position();
                    if (std::abs(p.z - at.z) < 6.0f)
                        problems += "  near the dead runner: " + Managed::StringToUTF8(object->get_name()) + " at (" +
                                    std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")\n";
                }
        problems += "  the runner at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) + ")\n";
    }
    if (magnet == nullptr)
        return problems + "after " + std::to_string(frames) + " frames (" + std::to_string(run.game->m_fDistancePerRun) +
               " m, the runner " + (run.game->IsRunnerAlive() ? "alive" : "dead") +
               ") no magnet runs; the pickups placed: " + placed + "\n";
    const float duration = magnet->m_fMaxTimer;
    if (!(duration > 0.0f))
        return problems + "the magnet started with a duration of " + std::to_string(duration) + "\n";
    int running = 0;
    // Past the other pickups meanwhile: one of them would replace the magnet.
    while (boosts->IsBoostActive(BOOST_MAGNET) != nullptr && running < int(duration * 60.0f) + 120 && run.game->IsRunnerAlive())
    {
        const int stepped = MainSceneGadgetsPlay(run, *sections, nullptr, problems, true);
        if (stepped == 0)
            return problems;
        running += stepped;
    }
    if (boosts->IsBoostActive(BOOST_MAGNET) != nullptr)
        return problems + "the magnet of " + std::to_string(duration) + " s still runs after " + std::to_string(running) +
               " frames (the runner " + (run.game->IsRunnerAlive() ? "alive" : "dead") + ")\n";
    // The timer counts the fixed frame time down; a swipe's three frames end together.
    if (std::abs(float(running) / 60.0f - duration) > 4.0f / 60.0f)
        problems += "the magnet of " + std::to_string(duration) + " s ran " + std::to_string(running) + " frames\n";
    if (magnet->m_bBoostActive || magnet->get_gameObject()->get_activeSelf())
        problems += "the ended magnet is still active or shown\n";
    // Its bar slides away; the bar's canvas goes off a second after the hide.
    cEasyMenu* menu = cEasyMenu::GetInstance();
    cIngameProgressBar* bar = menu != nullptr ? menu->GetBar(eProgressBar::MAGNET) : nullptr;
    if (bar == nullptr)
        return problems + "no magnet bar in the in-run menu\n";
    for (int after = 0; after < 70;)
    {
        const int stepped = MainSceneGadgetsPlay(run, *sections, nullptr, problems);
        if (stepped == 0)
            return problems;
        after += stepped;
    }
    if (bar->m_Canvas->get_enabled())
        problems += "the magnet's bar is still on 70 frames after the magnet ended\n";
    return problems;
}

[[maybe_unused]] const bool kMainSceneGadgetsBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneGadgetsGLTest.FiveWhiteGemsInARowAddFiveGemsAndAHundredTimesTheMultiplier",
     &FiveWhiteGemsInARowAddFiveGemsAndAHundredTimesTheMultiplier},
    {"MainSceneGadgetsGLTest.AMagnetPickupRunsItsDurationAndEnds", &AMagnetPickupRunsItsDurationAndEnds},
});

class MainSceneGadgetsGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneGadgetsGLTest, FiveWhiteGemsInARowAddFiveGemsAndAHundredTimesTheMultiplier)
{
    ExpectTheRunHeld(&FiveWhiteGemsInARowAddFiveGemsAndAHundredTimesTheMultiplier);
}
TEST_F(MainSceneGadgetsGLTest, AMagnetPickupRunsItsDurationAndEnds)
{
    ExpectTheRunHeld(&AMagnetPickupRunsItsDurationAndEnds);
}
} // namespace
