// Recorded touches on the built sample's "MainScene", through the touch table only: once the intro
// run is running, a swipe left (Began, Moved 300 pixels, Ended) takes the runner to the left lane
// within the lane switch time.

#include "Classes/tests/BuiltRunTestSupport.h"

#include "Game/Run/AnimationController.h"
#include "Game/Run/Tweakables.h"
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

class MainSceneInputGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneInputGLTest, ASwipeLeftTakesTheRunnerToTheLeftLaneWithinTheSwitchTime)
{
    RunInChild(&ASwipeLeftTakesTheRunnerToTheLeftLaneWithinTheSwitchTime);
}
} // namespace
