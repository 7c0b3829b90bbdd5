// Recorded touches on the built sample's "MainScene", through the touch table only: once the intro
// run is running, a swipe left (Began, Moved 300 pixels, Ended) takes the runner to the left lane
// within the lane switch time; a swipe up plays "_jump" and lifts the box runner's mesh above its
// run height; running on into the "Collision_Hit" crate kills the runner with the hit death, and
// the run ends with the game-over music once the death time has passed. The jump and the crate run
// on one straight section the test hands the sections manager, and the hit reaches the analytics
// manager the sample's managers carry and, through the native layer, the flurry client.

#include "Classes/tests/BuiltRunTestSupport.h"

#include "Game/Run/AnimationController.h"
#include "Game/Services/AnalyticsManager.h"
#include "Platform/Analytics/Flurry.h"
#include "Game/Run/Runner.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimatorStateMachines/Animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// The native game object behind a script's reference, or null.
GameObject* MainSceneInputNative(const OrvexEngine::Ref<OrvexEngine::GameObject>& reference)
{
    return reference ? reinterpret_cast<GameObject*>(reference.Get()->m_CachedPtr) : nullptr;
}

// The run as the hub starts it: StartIntroRun, then frames until the runner is in runner mode on
// "_run" (at most five seconds). The box runner's Animator, or null with the reason.
Animator* MainSceneInputRunning(const BuiltRun::RunObjects& run, std::string& problems)
{
    run.game->StartIntroRun();
    GameObject* model = nullptr;
    Animator* animator = nullptr;
    for (int frame = 0; frame < 300; ++frame)
    {
        if (!BuiltRun::StepFrames(1, problems))
            return nullptr;
        model = MainSceneInputNative(run.controller->m_RunnerObject);
        animator = model != nullptr ? model->QueryComponent<Animator>() : nullptr;
        AnimatorStateInfo state;
        if (run.game->IsRunnerMode() && animator != nullptr && animator->GetAnimatorStateInfo(0, 0, state) &&
            uint32_t(state.m_Name) == mecanim::CRCKey("_run"))
            return animator;
    }
    problems += std::string("five seconds after StartIntroRun the runner is ") +
                (run.game->IsRunnerMode() ? "" : "not in runner mode and ") +
                (animator == nullptr ? "without an Animator" : "not on \"_run\"") + "\n";
    return nullptr;
}

// The track comes with the game world's sections; until then the run gets one straight jungle
// section starting at z = `startZ` (turned round and centred 25 further on, so that its path runs
// 50 units along +z from there): the jump's and the landing's sounds and a hit's telemetry read the
// main section's area.
bool MainSceneInputStraightSection(const BuiltRun::RunObjects& run, float startZ, std::string& problems)
{
    GameObject* object = FindBootGameObject("Sections Manager");
    if (object == nullptr || !run.game->m_SectionsManager)
    {
        problems += "no sections manager in the level\n";
        return false;
    }
    object->GetComponent<Transform>().SetPosition(Vector3f(0.0f, 0.0f, startZ + 25.0f));
    object->GetComponent<Transform>().SetRotation(EulerToQuaternion(Vector3f(0.0f, kPI, 0.0f)));
    OrvexEngine::Ref<cSection> section = run.game->m_SectionsManager->get_gameObject()->AddComponent<cSection>();
    if (!section)
    {
        problems += "no section could be added\n";
        return false;
    }
    section->m_SectionManager = run.game->m_SectionsManager;
    section->m_Type = TYPE_STRAIGHT;
    section->m_EnvironmentType = eEnvironment::JUNGLE;
    run.game->m_SectionsManager->m_MainSection = section;
    return true;
}

bool MainSceneInputInState(Animator& animator, const char* name)
{
    AnimatorStateInfo state;
    return animator.GetAnimatorStateInfo(0, 0, state) && uint32_t(state.m_Name) == mecanim::CRCKey(name);
}

std::string ASwipeLeftTakesTheRunnerToTheLeftLaneWithinTheSwitchTime()
{
    using namespace BuiltRun;
    std::string problems;
    const RunObjects run = FindRunObjects(problems);
    if (!problems.empty() || MainSceneInputRunning(run, problems) == nullptr)
        return problems;
    if (run.controller->m_CurrentLane != LANE_MIDDLE)
        return "the run does not start on the middle lane\n";
    Finger finger;
    if (!finger.Down() || !StepFrames(1, problems))
        return problems + "no touch view\n";
    finger.MoveByPixels(-300.0f, 0.0f);
    // The swipe fires in the move's frame; the switch takes the switch time from there.
    const int switchFrames = int(std::ceil(cTweakables::m_fLaneSwitchTime * 60.0f - 1e-3f));
    int frames = 0;
    while (frames <= switchFrames && run.controller->m_CurrentLane != LANE_LEFT)
    {
        if (!StepFrames(1, problems))
            return problems;
        ++frames;
        if (frames == 1)
            finger.Up();
    }
    if (run.controller->m_CurrentLane != LANE_LEFT || run.controller->m_TargetLane != LANE_LEFT)
        problems += "after " + std::to_string(frames) + " frames (the switch time is " + std::to_string(switchFrames) +
                    ") the runner is on lane " + std::to_string(int(run.controller->m_CurrentLane)) + " heading for " +
                    std::to_string(int(run.controller->m_TargetLane)) + ", not on the left lane\n";
    GameObject* holder = MainSceneInputNative(run.controller->m_RunnerHolder);
    const float left = cCharacterController::LaneTarget(LANE_LEFT).x;
    if (holder == nullptr || std::abs(holder->GetComponent<Transform>().GetLocalPosition().x - left) > 1e-4f)
        problems += "the runner's holder is not at the left lane's x " + std::to_string(left) + "\n";
    return problems;
}

std::string ASwipeUpJumpsAboveTheRunHeight()
{
    using namespace BuiltRun;
    std::string problems;
    const RunObjects run = FindRunObjects(problems);
    Animator* animator = problems.empty() && MainSceneInputStraightSection(run, 0.0f, problems)
                             ? MainSceneInputRunning(run, problems)
                             : nullptr;
    if (animator == nullptr)
        return problems;
    Transform& mesh = animator->GetGameObject().GetComponent<Transform>().GetChild(0);
    const float runHeight = mesh.GetPosition().y;
    if (!Swipe(0.0f, 300.0f, problems))
        return problems;
    bool jumped = false;
    float highest = runHeight;
    for (int frame = 0; frame < 60; ++frame)
    {
        jumped = jumped || MainSceneInputInState(*animator, "_jump");
        if (jumped)
            highest = std::max(highest, mesh.GetPosition().y);
        if (!StepFrames(1, problems))
            return problems;
    }
    if (!jumped)
        problems += "a second after the swipe up \"_jump\" was never the current state\n";
    if (!(highest > runHeight + 0.25f))
        problems += "during the jump the mesh rose from " + std::to_string(runHeight) + " to " + std::to_string(highest) + " only\n";
    if (!run.game->IsRunnerAlive())
        problems += "the runner died in the jump\n";
    return problems;
}

// On the straight section from z 20 the runner runs into the level's crate at z 60 (its crash
// fixture, turned on for this run), about two and a half seconds into the run.
std::string RunningIntoTheCrateIsAHitDeathAndTheRunEndsAfterTheDeathTime()
{
    using namespace BuiltRun;
    std::string problems;
    const RunObjects run = FindRunObjects(problems);
    Animator* animator = problems.empty() && MainSceneInputStraightSection(run, 20.0f, problems)
                             ? MainSceneInputRunning(run, problems)
                             : nullptr;
    if (animator == nullptr)
        return problems;
    if (!SetCrashFixtures(true, problems))
        return problems;
    // A hit early in a jungle run goes to the analytics manager the sample's managers carry (the
    // balancing log raises without one, and the death would not run its course).
    if (cAnalyticsManager::GetInstance() == nullptr)
        return "the sample's managers carry no analytics manager\n";
    cAnalyticsManager::LoggedEvents().clear();
    AnalyticsClients::Flurry::ClearCalls();
    int frames = 0;
    while (!run.game->m_bRunnerDead && frames < 300)
    {
        if (!StepFrames(1, problems))
            return problems;
        ++frames;
    }
    if (!run.game->m_bRunnerDead)
        return problems + "five seconds into the run the runner is still alive at z " +
               std::to_string(PositionOf(*run.player).z) + "\n";
    // The hit death's trigger is taken by the Animator in the frame of the hit; its camera stays.
    if (!run.game->m_CameraManager || run.game->m_CameraManager->m_LastCamera != static_cast<int32_t>(CAMERA_DEATH_HIT))
        problems += "the death is not the hit death (its camera is not the hit death's)\n";
    if (cAnalyticsManager::LoggedEvents().empty())
        problems += "the hit early in the jungle logged no balancing event\n";
    const float deathTime = run.controller->m_cRunnerScript->GetDeathAnimationTime(eAnimationTime::DEATH_HIT);
    if (std::abs(run.game->m_fDeadTimer - deathTime) > 1.5f / 60.0f)
        problems += "the death timer is " + std::to_string(run.game->m_fDeadTimer) + ", the hit death's time " +
                    std::to_string(deathTime) + "\n";
    int dead = 0;
    while (run.game->IsRunnerMode() && dead < 600)
    {
        if (!StepFrames(1, problems))
            return problems;
        ++dead;
    }
    const float seconds = dead / 60.0f;
    if (run.game->IsRunnerMode() || seconds < deathTime - 2.0f / 60.0f || seconds > deathTime + 2.0f / 60.0f)
        problems += "the run ended " + std::to_string(seconds) + " s after the death, the death time is " +
                    std::to_string(deathTime) + " s\n";
    // The clients hear the events from the main queue, in a later turn of the loop.
    if (!StepFrames(1, problems))
        return problems;
    bool balancingReachedFlurry = false;
    for (const AnalyticsClients::FlurryCall& call : AnalyticsClients::Flurry::Calls())
        balancingReachedFlurry = balancingReachedFlurry || call.text == "Balancing - Jungle";
    if (!balancingReachedFlurry)
        problems += "the balancing event did not reach the flurry client through the native layer\n";
    cAudioManager* audio = run.game->m_AudioManager;
    if (audio == nullptr || audio->m_LastMusic != static_cast<int32_t>(eMusic::GAME_OVER))
        problems += "the game-over music is not playing at the run's end\n";
    return problems;
}

[[maybe_unused]] const bool kMainSceneInputBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneInputGLTest.ASwipeLeftTakesTheRunnerToTheLeftLaneWithinTheSwitchTime",
     &ASwipeLeftTakesTheRunnerToTheLeftLaneWithinTheSwitchTime},
    {"MainSceneInputGLTest.ASwipeUpJumpsAboveTheRunHeight", &ASwipeUpJumpsAboveTheRunHeight},
    {"MainSceneInputGLTest.RunningIntoTheCrateIsAHitDeathAndTheRunEndsAfterTheDeathTime",
     &RunningIntoTheCrateIsAHitDeathAndTheRunEndsAfterTheDeathTime},
});

class MainSceneInputGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneInputGLTest, ASwipeLeftTakesTheRunnerToTheLeftLaneWithinTheSwitchTime)
{
    ExpectTheRunHeld(&ASwipeLeftTakesTheRunnerToTheLeftLaneWithinTheSwitchTime);
}

TEST_F(MainSceneInputGLTest, ASwipeUpJumpsAboveTheRunHeight)
{
    ExpectTheRunHeld(&ASwipeUpJumpsAboveTheRunHeight);
}

TEST_F(MainSceneInputGLTest, RunningIntoTheCrateIsAHitDeathAndTheRunEndsAfterTheDeathTime)
{
    ExpectTheRunHeld(&RunningIntoTheCrateIsAHitDeathAndTheRunEndsAfterTheDeathTime);
}
} // namespace
