// One humanoid's avatar passes (the pose pass, the IK pass with every goal and look-at weight at
// 1, the write into the avatar skeleton pose) against SkeletonPoseComputeGlobal of the same
// human skeleton pose: the ratio is the passes' cost in whole-pose propagations.

#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"
#include "Runtime/AnimatorStateMachines/Core/AvatarPasses.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerConstant.h"
#include "Runtime/AnimatorStateMachines/Human/HumanPoseOps.h"
#include "Runtime/AnimatorStateMachines/Human/tests/HumanTestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace mecanim;
using namespace mecanim::animation;

// Times the three humanoid passes in sequence on one figure and, separately, a global propagation
// of the same human skeleton pose, so that one time can be divided by the other. Each benchmark
// builds its own BenchHuman, whose constructor fills the pose output and a set of goals. The pose
// pass clears the IK weights, so the goals are kept aside in the struct and SetWeights puts them
// back on each iteration, between the pose pass and the IK pass. The propagation benchmark runs
// the pose pass once, before its loop, to fill the pose it reads.
struct BenchHuman
{
    // Has to stay the first member: members are initialised in declaration order, and the ones
    // below take their skeleton, pose and allocator from it.
    HumanTest::Figure figure;
    AvatarConstant* avatar = CreateDefaultAvatarConstant(figure.skeleton, figure.local, nullptr, &figure.human,
                                                         nullptr, -1, xform(), figure.allocator);
    AvatarMemory* memory = CreateAvatarMemory(avatar, figure.allocator);
    AvatarInput* input = CreateAvatarInput(avatar, figure.allocator);
    AvatarWorkspace* workspace = CreateAvatarWorkspace(avatar, figure.allocator);
    AvatarOutput* output = CreateAvatarOutput(avatar, true, figure.allocator);
    ControllerConstant controller;
    HumanPose goals;

    BenchHuman()
    {
        controller.m_LayerArray.Resize(1, &figure.allocator);
        for (uint32_t i = 0; i < HumanTest::Figure::kNodes; ++i)
            figure.skeleton->m_AxesArray[i].m_Type = 1;
        human::HumanPoseClear(*output->m_HumanPoseOutput0);
        // A repeating ramp of seven values, so neighbouring muscles differ: m = 0 gives -0.15, m =
        // 3 about 0 and m = 6 gives 0.15.
        for (int m = 0; m < kHumanMuscleCount; ++m)
            output->m_HumanPoseOutput0->m_DoFArray[m] = 0.05f * float(m % 7) - 0.15f;
        human::HumanPoseClear(goals);
        for (int k = 0; k < 4; ++k)
        {
            HumanGoal& goal = goals.m_GoalArray[k];
            const float4 t = figure.global->m_X[figure.human.m_HumanBoneIndex[human::GoalBone(k, 3)]].t;
            // Each goal lies off the bone's own position (a tenth nearer in x, 0.1 up, 0.2 along
            // z), so the solver has a real distance to cover.
            goal.m_X.t = float4{t.x * 0.9f, t.y + 0.1f, t.z + 0.2f, 0};
            // Unit length to float precision: 0.01 + 0.04 + 0 + 0.95 = 1.
            goal.m_X.q = float4{0.1f, 0.2f, 0.0f, 0.97467943f};
            goal.m_HintT = float4{t.x, t.y + 0.3f, 0.5f, 0};
        }
        goals.m_LookAtPosition = float4{0.3f, 1.6f, 1.0f, 0};
    }
    // The weights the controller's layers and a script would leave.
    void SetWeights()
    {
        HumanPose& out = *output->m_HumanPoseOutput1;
        for (int k = 0; k < 4; ++k)
        {
            HumanGoal& goal = out.m_GoalArray[k];
            goal.m_X = goals.m_GoalArray[k].m_X;
            goal.m_HintT = goals.m_GoalArray[k].m_HintT;
            goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 1.0f;
        }
        out.m_LookAtPosition = goals.m_LookAtPosition;
        out.m_LookAtWeight = float4{1, 1, 1, 1};
    }
};

void BM_HumanAvatarPasses(benchmark::State& state)
{
    BenchHuman h;
    for (auto _ : state)
    {
        HumanPosePass(h.avatar, *h.input, *h.output, *h.memory, *h.workspace, &h.controller);
        h.SetWeights();
        HumanIKPass(h.avatar, *h.output, *h.memory, *h.workspace, true, true);
        HumanToAvatarSkeletonPass(h.avatar, *h.output, *h.memory, *h.workspace);
        benchmark::DoNotOptimize(h.output->m_SkeletonPoseOutput->m_X.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HumanAvatarPasses);

void BM_HumanSkeletonPoseComputeGlobal(benchmark::State& state)
{
    BenchHuman h;
    HumanPosePass(h.avatar, *h.input, *h.output, *h.memory, *h.workspace, &h.controller);
    for (auto _ : state)
    {
        SkeletonPoseComputeGlobal(*h.figure.skeleton, *h.workspace->m_HumanSkeletonPose0,
                                  *h.workspace->m_HumanSkeletonPose1);
        benchmark::DoNotOptimize(h.workspace->m_HumanSkeletonPose1->m_X.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HumanSkeletonPoseComputeGlobal);
} // namespace
