// The game's run on the built sample data: the player boots the sample in a child of the test,
// loads "MainScene", the game manager starts a returning player's intro run on the placed track, a
// player swipes around the obstacles, and 600 frames of a 60th of a second later the runner has run:
// the distance counts, the score is above 0, the speed lies between the start and maximum speeds,
// the runner covered ground, and nothing was logged as an error or an exception. Swiped into each
// lane in turn, the runner stays well inside the run camera's view and clear of the drone button.
// Its footsteps raise dust at its hip until it disintegrates.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/TrackPilotTestSupport.h"

#include "Game/Run/CharacterAnimationEvents.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/Runner.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/ParticleSystems/ParticleSystem.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
std::string VectorText(const Vector3f& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// "MainScene" loaded anew for `returning` (its game manager reads the player's tutorial setting as
// it wakes), its run objects found and its first sections placed; false, with the reason, otherwise.
bool LoadTheLevelWithItsTrack(BuiltRun::ReturningPlayer& returning, BuiltRun::RunObjects& run,
                              cSectionsManager*& sections, std::string& problems)
{
    using namespace BuiltRun;
    if (!returning.Begin(problems) || !LoadLevelAndStart("MainScene", problems))
        return false;
    run = FindRunObjects(problems);
    if (!problems.empty())
        return false;
    sections = run.game->m_SectionsManager.Get();
    if (sections == nullptr)
    {
        problems += "no sections manager\n";
        return false;
    }
    return WaitForTheTrack(*sections, problems);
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
    RunObjects run;
    cSectionsManager* sections = nullptr;
    if (!LoadTheLevelWithItsTrack(returning, run, sections, problems))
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

// Where the run camera shows the runner (its middle, a unit above the holder's feet) in each lane:
// well inside the screen and clear of the HUD's drone button. Lanes lie 2 units apart; the rig's lane
// shift follows the runner, so an outer lane is not half off the screen.
void TheRunnerOnScreenIn(const char* lane, std::string& problems)
{
    GameObject* holder = FindBootGameObject("Runner Holder");
    GameObject* cameraObject = FindBootGameObject("Main Camera");
    Camera* camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
    GameObject* uiCameraObject = FindBootGameObject("UI Camera");
    Camera* uiCamera = uiCameraObject != nullptr ? uiCameraObject->QueryComponent<Camera>() : nullptr;
    GameObject* droneSlot = FindBootGameObject("Button_UseDrone_Slot");
    RectTransform* droneRect = droneSlot != nullptr ? CastToRectTransform(droneSlot->QueryTransform()) : nullptr;
    if (holder == nullptr || camera == nullptr || uiCamera == nullptr || droneRect == nullptr)
    {
        problems += "no runner holder, run camera, UI camera or drone button slot\n";
        return;
    }
    const Vector3f runner = BuiltRun::PositionOf(*holder) + Vector3f(0.0f, 1.0f, 0.0f);
    const Vector3f viewport = camera->WorldToViewportPoint(runner);
    std::string found;
    if (!(viewport.z > 0.0f && viewport.x > 0.15f && viewport.x < 0.85f && viewport.y > 0.05f && viewport.y < 0.9f))
        found += std::string("in the ") + lane + " lane the runner is at " + VectorText(viewport) +
                 " of the run camera's view, not well inside it\n";
    const Vector3f onScreen = camera->WorldToScreenPoint(runner);
    const Rectf local = droneRect->GetRect();
    const Vector3f low = uiCamera->WorldToScreenPoint(droneRect->TransformPoint(Vector3f(local.x, local.y, 0.0f)));
    const Vector3f high = uiCamera->WorldToScreenPoint(
        droneRect->TransformPoint(Vector3f(local.x + local.width, local.y + local.height, 0.0f)));
    if (onScreen.x >= std::min(low.x, high.x) && onScreen.x <= std::max(low.x, high.x) &&
        onScreen.y >= std::min(low.y, high.y) && onScreen.y <= std::max(low.y, high.y))
        found += std::string("in the ") + lane + " lane the drone button covers the runner at " + VectorText(onScreen) + "\n";
    problems += found;
}

std::string TheRunnerStaysOnScreenInEveryLane()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    cSectionsManager* sections = nullptr;
    if (!LoadTheLevelWithItsTrack(returning, run, sections, problems))
        return problems;
    run.game->StartIntroRun();
    if (!StepUntil(120, problems, [&] { return run.game->IsRunnerAliveAndRunnerMode(); }))
        return problems + "the intro run did not start\n";
    TheRunnerOnScreenIn("middle", problems);
    struct Step
    {
        float dx;
        eLane lane;
        const char* name;
    };
    for (const Step& step : {Step{-300.0f, LANE_LEFT, "left"}, Step{300.0f, LANE_MIDDLE, "middle"},
                             Step{300.0f, LANE_RIGHT, "right"}})
    {
        if (!Swipe(step.dx, 0.0f, problems))
            return problems;
        // Once the switch is over, the camera's shift (which follows the switch) is over too.
        if (!StepUntil(60, problems, [&] {
                return run.controller->m_CurrentLane == step.lane && run.controller->m_TargetLane == step.lane;
            }))
            return problems + std::string("the runner did not reach the ") + step.name + " lane\n";
        if (!StepFrames(2, problems))
            return problems;
        if (!run.game->IsRunnerAlive())
            return problems + std::string("the runner died on its way to the ") + step.name + " lane\n";
        TheRunnerOnScreenIn(step.name, problems);
    }
    return problems;
}

// The sample runner's footsteps: the run clip's "Footstep" events reach the model's effect list,
// which puts the dust at the hip and bursts it, a few times a second; a disintegrated runner
// raises no more (the effect list is switched off), and the dust of its last step dies away.
std::string TheRunnersFootstepsRaiseDustUntilItDisintegrates()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    cSectionsManager* sections = nullptr;
    if (!LoadTheLevelWithItsTrack(returning, run, sections, problems))
        return problems;
    cRunner* model = run.controller->m_cRunnerScript.Get();
    if (model == nullptr)
        return "no runner model\n";
    run.game->StartIntroRun();
    if (!StepUntil(120, problems, [&] { return run.game->IsRunnerAliveAndRunnerMode(); }))
        return problems + "the intro run did not start\n";
    cCharacterAnimationEvents* effects = model->m_FootstepEffects.Get();
    if (effects == nullptr || !effects->get_enabled() || !effects->m_bEnabled || effects->m_CharAnimInst == nullptr ||
        effects->m_CharAnimInst->m_Size != 1)
        return problems + "the runner's model has no footstep effect list switched on\n";
    cCharacterAnimInstance* footstep =
        *static_cast<cCharacterAnimInstance**>(Managed::ListElementAddress(effects->m_CharAnimInst, 0));
    cCharacterAnimInstanceVariation* dust =
        footstep->m_Variations != nullptr && footstep->m_Variations->m_Size == 1
            ? *static_cast<cCharacterAnimInstanceVariation**>(Managed::ListElementAddress(footstep->m_Variations, 0))
            : nullptr;
    auto* particles = dust != nullptr && dust->m_FX ? reinterpret_cast<::ParticleSystem*>(dust->m_FX.Get()->m_CachedPtr) : nullptr;
    if (particles == nullptr || !dust->m_Bone)
        return problems + "the footstep effect has no dust or no bone\n";
    // Bursts: the frames the dust's particle count rose.
    size_t last = particles->GetParticleCount();
    const auto bursts = [&](int frames, int& count, float& farthest) {
        for (int i = 0; i < frames; ++i)
        {
            if (!StepFrames(1, problems))
                return false;
            const size_t now = particles->GetParticleCount();
            if (now > last)
            {
                ++count;
                const OrvexEngine::Vector3 at = dust->m_Trans->get_position();
                const OrvexEngine::Vector3 hip = dust->m_Bone->get_position();
                farthest = std::max(farthest, std::hypot(at.x - hip.x, at.z - hip.z));
            }
            last = now;
        }
        return true;
    };
    int running = 0;
    float farthest = 0.0f;
    if (!bursts(120, running, farthest))
        return problems;
    if (!run.game->IsRunnerAliveAndRunnerMode())
        return problems + "the runner died within two seconds of the start\n";
    if (running < 4)
        problems += "two seconds of running raised " + std::to_string(running) + " bursts of footstep dust\n";
    // The burst is put at the hip as it plays; the hip runs on 0.5 m a frame.
    if (farthest > 1.0f)
        problems += "the dust burst " + std::to_string(farthest) + " m from the runner's hip\n";

    run.controller->Disintegrate();
    if (effects->m_bEnabled)
        problems += "the disintegration left the footstep effects on\n";
    int after = 0;
    if (!bursts(60, after, farthest))
        return problems;
    if (after != 0)
        problems += "a disintegrated runner raised " + std::to_string(after) + " bursts of footstep dust\n";
    if (particles->GetParticleCount() != 0)
        problems += "a second after the disintegration " + std::to_string(particles->GetParticleCount()) +
                    " dust particles remain\n";
    return problems;
}

[[maybe_unused]] const bool kMainSceneRunBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneRunGLTest.TheRunnersFootstepsRaiseDustUntilItDisintegrates", &TheRunnersFootstepsRaiseDustUntilItDisintegrates},
    {"MainSceneRunGLTest.SixHundredFramesFromTheIntroRunCountDistanceScoreAndSpeed", &SixHundredFramesFromTheIntroRun},
    {"MainSceneRunGLTest.TheRunnerStaysOnScreenInEveryLaneClearOfTheDroneButton", &TheRunnerStaysOnScreenInEveryLane},
});

class MainSceneRunGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneRunGLTest, SixHundredFramesFromTheIntroRunCountDistanceScoreAndSpeed)
{
    ExpectTheRunHeld(&SixHundredFramesFromTheIntroRun);
}

TEST_F(MainSceneRunGLTest, TheRunnersFootstepsRaiseDustUntilItDisintegrates)
{
    ExpectTheRunHeld(&TheRunnersFootstepsRaiseDustUntilItDisintegrates);
}

TEST_F(MainSceneRunGLTest, TheRunnerStaysOnScreenInEveryLaneClearOfTheDroneButton)
{
    ExpectTheRunHeld(&TheRunnerStaysOnScreenInEveryLane);
}
} // namespace
