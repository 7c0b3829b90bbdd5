// The game's run on the built sample data: the player boots the sample in a child of the test,
// loads "MainScene", the game manager starts the intro run from the hub, and 600 frames of a 60th
// of a second later the runner has run: the distance counts, the score is above 0, the speed lies
// between the start and maximum speeds, and nothing was logged as an error or an exception.

#include "Classes/tests/BuiltRunTestSupport.h"

#include "Game/Run/Tweakables.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string VectorText(const Vector3f& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Six hundred fixed frames from StartIntroRun. Without a section yet the track's path leaves the
// runner's position and heading as they are (only the distance counts); on a track the runner
// goes forward along +z, as straight as the first section.
std::string SixHundredFramesFromTheIntroRun()
{
    using namespace BuiltRun;
    std::string problems;
    const RunObjects run = FindRunObjects(problems);
    if (!problems.empty())
        return problems;
    const Vector3f startPosition = PositionOf(*run.player);
    const Vector3f startHeading = EulerAnglesOf(*run.player);
    run.game->StartIntroRun();
    if (!StepFrames(600, problems))
        return problems;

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

    const Vector3f position = PositionOf(*run.player);
    const Vector3f heading = EulerAnglesOf(*run.player);
    const bool onTrack = run.game->m_SectionsManager && run.game->m_SectionsManager->m_MainSection.Get() != nullptr;
    if (heading.x != startHeading.x || heading.y != startHeading.y || heading.z != startHeading.z)
        problems += "the heading turned from " + VectorText(startHeading) + " to " + VectorText(heading) + "\n";
    if (position.x != startPosition.x)
        problems += "the runner left its lane's x: " + VectorText(startPosition) + " to " + VectorText(position) + "\n";
    if (onTrack ? !(position.z > startPosition.z) : position.z != startPosition.z)
        problems += std::string(onTrack ? "on the track the runner did not go forward: " : "without a section the runner moved: ") +
                    VectorText(startPosition) + " to " + VectorText(position) + "\n";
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
