// The game's run on the built sample data: the player boots the sample in a child of the test,
// loads "MainScene", the game manager starts a returning player's intro run on the placed track, a
// player swipes around the obstacles, and 600 frames of a 60th of a second later the runner has run:
// the distance counts, the score is above 0, the speed lies between the start and maximum speeds,
// the runner covered ground, and nothing was logged as an error or an exception.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/TrackPilotTestSupport.h"

#include "Game/Run/Tweakables.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
std::string VectorText(const Vector3f& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Six hundred fixed frames from StartIntroRun, as a returning player once the sections are placed
// (a first player's boot places none: the hub's Play takes such a player to the tutorial, and an
// intro run started then would run on no track at all). The track's pilot swipes around what
// stands in the runner's lanes and into the turns; the runner goes forward along its heading.
std::string SixHundredFramesFromTheIntroRun()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    // The level anew for the returning player: its game manager reads the player's tutorial setting
    // as it wakes.
    if (!returning.Begin(problems) || !LoadLevelAndStart("MainScene", problems))
        return problems;
    const RunObjects run = FindRunObjects(problems);
    if (!problems.empty())
        return problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (sections == nullptr)
        return "no sections manager\n";
    if (!WaitForTheTrack(*sections, problems))
        return problems;
    const Vector3f startPosition = PositionOf(*run.player);
    run.game->StartIntroRun();
    const TrackPilot::Pilot pilot;
    for (int frames = 0; frames < 600;)
    {
        const int stepped = TrackPilot::PlayFrame(pilot, run, *sections, problems);
        if (stepped == 0)
            return problems;
        frames += stepped;
        if (!run.game->IsRunnerAlive())
            return problems + "the runner died after " + std::to_string(frames) + " frames at " +
                   std::to_string(run.game->m_fDistancePerRun) + " m, at " + VectorText(PositionOf(*run.player)) + "\n";
    }

    if (!run.game->IsRunnerMode() || !run.game->IsRunnerAlive())
        problems += "after 600 frames the runner is not running alive\n";
    const float distance = run.game->m_fDistancePerRun;
    if (!(distance > 0.0f))
        problems += "the run's distance is " + std::to_string(distance) + "\n";
    const int distanceStat = run.stats->GetIntStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME);
    if (distanceStat != static_cast<int>(distance))
        problems += "the distance statistic is " + std::to_string(distanceStat) + ", the run's distance " +
                    std::to_string(distance) + "\n";
    const int score = run.stats->GetIntStat(INTSTAT_POINTS_SCORED, STATPERIOD_CURRENT_GAME);
    if (score <= 0)
        problems += "the score is " + std::to_string(score) + "\n";
    const float speed = run.game->m_fCurrentRunnerSpeed;
    const float startSpeed = cTweakables::GetRunnerStartSpeed();
    const float maximumSpeed = cTweakables::GetMaximumSpeed();
    if (!(speed > startSpeed && speed <= maximumSpeed))
        problems += "the speed is " + std::to_string(speed) + ", not above the start speed " + std::to_string(startSpeed) +
                    " and at most the maximum " + std::to_string(maximumSpeed) + "\n";

    // On the track the runner has covered ground: most of the run's distance as the crow flies
    // (a turn or two cut a corner), on the ground's plane.
    const Vector3f position = PositionOf(*run.player);
    const float dx = position.x - startPosition.x;
    const float dz = position.z - startPosition.z;
    const float covered = std::sqrt(dx * dx + dz * dz);
    if (!(covered > distance * 0.5f))
        problems += "the runner covered " + std::to_string(covered) + " m from " + VectorText(startPosition) + " to " +
                    VectorText(position) + " in a run of " + std::to_string(distance) + " m\n";
    if (std::fabs(position.y - startPosition.y) > 3.0f)
        problems += "the runner left the ground's plane: " + VectorText(startPosition) + " to " + VectorText(position) + "\n";
    return problems;
}

[[maybe_unused]] const bool kMainSceneRunBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneRunGLTest.SixHundredFramesFromTheIntroRunCountDistanceScoreAndSpeed", &SixHundredFramesFromTheIntroRun},
});

class MainSceneRunGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneRunGLTest, SixHundredFramesFromTheIntroRunCountDistanceScoreAndSpeed)
{
    ExpectTheRunHeld(&SixHundredFramesFromTheIntroRun);
}
} // namespace
