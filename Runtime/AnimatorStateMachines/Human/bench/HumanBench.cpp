// SkeletonPoseComputeGlobal over 60 nodes against the same chain of 4x4 matrix products, and
// HumanPoseBlend of 8 poses against a scalar loop over the same fields and rules.

#include "Runtime/AnimatorStateMachines/Human/HumanPoseOps.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using namespace mecanim;

constexpr uint32_t kNodes = 60;
constexpr uint32_t kPoses = 8;

struct Tree
{
    // Members are initialised in declaration order, so the allocator has to come before the
    // skeleton, and the skeleton before the poses created from it.
    memory::ChainedAllocator allocator{64 * 1024};
    Skeleton* skeleton = CreateSkeleton(kNodes, 0, allocator);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    std::vector<Matrix4x4f> localMatrices = std::vector<Matrix4x4f>(kNodes);
    std::vector<Matrix4x4f> globalMatrices = std::vector<Matrix4x4f>(kNodes);

    Tree()
    {
        // The fixed seed gives both benchmarks that use a Tree the same hierarchy and transforms,
        // so their times can be compared.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            // The parent is drawn from below i, as the forward passes in both benchmarks require;
            // node 1 always hangs from node 0. Testing i == 0 first avoids a modulo by zero.
            skeleton->m_Node[i].m_ParentId = i == 0 ? -1 : int32_t(random() % i);
            xform& x = local->m_X[i];
            x.t = float4{unit(random), unit(random), unit(random), 0};
            // A w of 1.5 keeps the length at 1.5 or more, so normalize never meets a quaternion
            // near zero.
            x.q = math::normalize(float4{unit(random), unit(random), unit(random), 1.5f});
            x.s = float4{1, 1, 1, 1};
            localMatrices[i].SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w),
                                    Vector3f(1, 1, 1));
        }
    }
};

void BM_SkeletonPoseComputeGlobal(benchmark::State& state)
{
    // Built outside the timed loop, so the setup does not count.
    Tree tree;
    for (auto _ : state)
    {
        SkeletonPoseComputeGlobal(*tree.skeleton, *tree.local, *tree.global);
        // DoNotOptimize lets the pointer escape and ClobberMemory makes the writes behind it count
        // as observed, so the compiler cannot drop results that nothing reads.
        benchmark::DoNotOptimize(tree.global->m_X.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SkeletonPoseComputeGlobal);

void BM_MatrixChain(benchmark::State& state)
{
    Tree tree;
    for (auto _ : state)
    {
        // The root is copied in each round, as SkeletonPoseComputeGlobal does, to keep the work
        // alike.
        tree.globalMatrices[0] = tree.localMatrices[0];
        for (uint32_t i = 1; i < kNodes; ++i)
            MultiplyMatrices4x4(&tree.globalMatrices[tree.skeleton->m_Node[i].m_ParentId],
                                &tree.localMatrices[i], &tree.globalMatrices[i]);
        benchmark::DoNotOptimize(tree.globalMatrices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MatrixChain);

struct PoseSet
{
    std::vector<HumanPose> poses = std::vector<HumanPose>(kPoses);
    const HumanPose* pointers[kPoses] = {};
    // These add up to 0.95, which leaves 0.05 for the identity fill of the rotations in
    // ScalarBlend.
    float weights[kPoses] = {0.05f, 0.1f, 0.15f, 0.1f, 0.2f, 0.1f, 0.15f, 0.1f};
    HumanPose out;

    PoseSet()
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (uint32_t k = 0; k < kPoses; ++k)
        {
            HumanPose& pose = poses[k];
            auto fill = [&](xform& x)
            {
                x.t = float4{unit(random), unit(random), unit(random), 0};
                x.q = math::normalize(float4{unit(random), unit(random), unit(random), 1.5f});
            };
            fill(pose.m_RootX);
            for (HumanGoal& goal : pose.m_GoalArray)
                fill(goal.m_X);
            for (float& m : pose.m_DoFArray)
                m = unit(random);
            for (int i = 0; i < kHandMuscleCount; ++i)
                pose.m_LeftHandPose.m_DoFArray[i] = pose.m_RightHandPose.m_DoFArray[i] = unit(random);
            // The pointers stay valid because poses has its full size from the start. A copied
            // PoseSet would still point into the original.
            pointers[k] = &pose;
        }
    }
};

void BM_HumanPoseBlend(benchmark::State& state)
{
    PoseSet set;
    for (auto _ : state)
    {
        human::HumanPoseBlend(set.out, set.pointers, set.weights, kPoses);
        benchmark::DoNotOptimize(&set.out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HumanPoseBlend);

// The same accumulation one float at a time, with a scalar normalise.
void ScalarNormalize(float4& q)
{
    const float d = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A d of zero or NaN ends in the identity quaternion instead of a division by zero.
    const float r = d > 0 ? 1.0f / std::sqrt(d) : 0.0f;
    q = d > 0 ? float4{q.x * r, q.y * r, q.z * r, q.w * r} : float4{0, 0, 0, 1};
}

// Sums into locals and writes out only after the last read, so out may be one of the inputs. In t
// and q, slots 0 to 3 are the goals and slot 4 is the root.
void ScalarBlend(HumanPose& out, const HumanPose* const* poses, const float* weights, uint32_t count)
{
    float body[kHumanMuscleCount] = {};
    float left[kHandMuscleCount] = {};
    float right[kHandMuscleCount] = {};
    float4 t[5] = {};
    float4 q[5] = {};
    float sum = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        const HumanPose& pose = *poses[k];
        const float w = weights[k];
        for (int i = 0; i < kHumanMuscleCount; ++i)
            body[i] += w * pose.m_DoFArray[i];
        for (int i = 0; i < kHandMuscleCount; ++i)
        {
            left[i] += w * pose.m_LeftHandPose.m_DoFArray[i];
            right[i] += w * pose.m_RightHandPose.m_DoFArray[i];
        }
        for (int g = 0; g < 5; ++g)
        {
            const xform& x = g < 4 ? pose.m_GoalArray[g].m_X : pose.m_RootX;
            t[g].x += w * x.t.x;
            t[g].y += w * x.t.y;
            t[g].z += w * x.t.z;
            t[g].w += w * x.t.w;
            const float dot = q[g].x * x.q.x + q[g].y * x.q.y + q[g].z * x.q.z + q[g].w * x.q.w;
            // q and -q are the same rotation, so a pose on the opposite side is negated to keep
            // the sum from cancelling. With (0, 0, 0, 0.5) so far and (0, 0, 0, -1) at weight 0.2,
            // w becomes 0.7; without the flip it would be 0.3.
            const float sw = std::signbit(dot) ? -w : w;
            q[g].x += sw * x.q.x;
            q[g].y += sw * x.q.y;
            q[g].z += sw * x.q.z;
            q[g].w += sw * x.q.w;
        }
        sum += w;
    }
    // Weights of 0.95 leave 0.05 and weights of 1.2 leave 0. A count of 0 leaves 1, which makes
    // the rotations the identity.
    const float rest = std::min(std::max(1.0f - sum, 0.0f), 1.0f);
    std::copy(body, body + kHumanMuscleCount, out.m_DoFArray.begin());
    std::copy(left, left + kHandMuscleCount, out.m_LeftHandPose.m_DoFArray.begin());
    std::copy(right, right + kHandMuscleCount, out.m_RightHandPose.m_DoFArray.begin());
    for (int g = 0; g < 5; ++g)
    {
        xform& x = g < 4 ? out.m_GoalArray[g].m_X : out.m_RootX;
        x.t = t[g];
        // Only rotations receive the missing weight. Muscles and translations stay plain weighted
        // sums, so a total below 1 pulls them towards 0.
        q[g].w += rest;
        ScalarNormalize(q[g]);
        x.q = q[g];
        x.s = float4{1, 1, 1, 1};
    }
}

void BM_ScalarPoseBlend(benchmark::State& state)
{
    PoseSet set;
    for (auto _ : state)
    {
        ScalarBlend(set.out, set.pointers, set.weights, kPoses);
        benchmark::DoNotOptimize(&set.out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScalarPoseBlend);
} // namespace
