/*
 * Builds a small humanoid rig in code and gives tests comparison helpers for vectors, rotations
 * and poses. Figure fills a skeleton and a local pose from a table of parents and offsets, ties
 * them to a Human with two hands, and Pose then derives the global pose that P reads. A test that
 * edits the local pose has to call Pose again before it looks at positions. The skeleton and both
 * poses come from the figure's own allocator, so their pointers last only as long as the figure.
 */
#pragma once
// A 24-bone standing figure facing +z with its right side on +x, one three-phalanx finger per
// hand (nodes 24-26 left, 27-29 right), one default axes record per node, and small helpers.

#include "Runtime/AnimatorStateMachines/Human/HumanDefinitions.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace HumanTest
{
using mecanim::float4;

inline float4 F4(float x, float y, float z, float w)
{
    return float4{x, y, z, w};
}

inline void ExpectNear4(const float4& actual, const float4& expected, float tolerance, const char* what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
}

// The same rotation whatever the quaternion's sign.
inline void ExpectSameRotation(const float4& actual, const float4& expected, float tolerance,
                               const char* what = "")
{
    // The dot product of two unit quaternions is the cosine of half the angle between them, so the
    // tolerance is not an angle: 1e-4 lets through about 0.028 radians, or 1.6 degrees.
    const float dot =
        actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    EXPECT_NEAR(dot < 0 ? -dot : dot, 1.0f, tolerance) << what;
}

inline float Distance(const float4& a, const float4& b)
{
    // w takes no part, so a point with w 0 and one with w 1 compare alike.
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// No NaN or infinity in any translation or rotation.
inline bool Finite(const mecanim::SkeletonPose& pose)
{
    for (uint32_t i = 0; i < pose.m_X.size(); ++i)
    {
        const mecanim::xform& x = pose.m_X[i];
        for (float f : {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w})
            if (!std::isfinite(f))
                return false;
    }
    return true;
}

struct Figure
{
    static constexpr uint32_t kNodes = 30;
    // Declared first, so it is built before and destroyed after the members that use its memory.
    mecanim::memory::ChainedAllocator allocator{64 * 1024};
    mecanim::Skeleton* skeleton = nullptr;
    mecanim::SkeletonPose* local = nullptr;
    mecanim::SkeletonPose* global = nullptr;
    mecanim::Human human;
    mecanim::Hand leftHand;
    mecanim::Hand rightHand;

    Figure()
    {
        using namespace mecanim::human;
        struct Bone
        {
            int32_t parent;
            float4 t;
        };
        // Offsets are relative to the parent, and a parent has a lower index than its child.
        // Without rotations they add up along the chain: the left hand lands at x = -0.04 - 0.12 -
        // 0.28 - 0.25 = -0.69 and y = 1 + 0.1 + 0.15 + 0.2 = 1.45.
        const Bone bones[kNodes] = {
            {-1, F4(0, 1, 0, 0)},              // Hips
            {0, F4(-0.1f, -0.05f, 0, 0)},      // LeftUpperLeg
            {0, F4(0.1f, -0.05f, 0, 0)},       // RightUpperLeg
            {1, F4(0, -0.45f, 0.01f, 0)},      // LeftLowerLeg
            {2, F4(0, -0.45f, 0.01f, 0)},      // RightLowerLeg
            {3, F4(0, -0.42f, -0.02f, 0)},     // LeftFoot
            {4, F4(0, -0.42f, -0.02f, 0)},     // RightFoot
            {0, F4(0, 0.1f, 0, 0)},            // Spine
            {7, F4(0, 0.15f, 0.01f, 0)},       // Chest
            {8, F4(0, 0.25f, 0, 0)},           // Neck
            {9, F4(0, 0.1f, 0.02f, 0)},        // Head
            {8, F4(-0.04f, 0.2f, 0, 0)},       // LeftShoulder
            {8, F4(0.04f, 0.2f, 0, 0)},        // RightShoulder
            {11, F4(-0.12f, 0, 0, 0)},         // LeftUpperArm
            {12, F4(0.12f, 0, 0, 0)},          // RightUpperArm
            {13, F4(-0.28f, 0, 0, 0)},         // LeftLowerArm
            {14, F4(0.28f, 0, 0, 0)},          // RightLowerArm
            {15, F4(-0.25f, 0, 0, 0)},         // LeftHand
            {16, F4(0.25f, 0, 0, 0)},          // RightHand
            {5, F4(0, -0.06f, 0.12f, 0)},      // LeftToes
            {6, F4(0, -0.06f, 0.12f, 0)},      // RightToes
            {10, F4(-0.03f, 0.06f, 0.08f, 0)}, // LeftEye
            {10, F4(0.03f, 0.06f, 0.08f, 0)},  // RightEye
            {10, F4(0, -0.03f, 0.06f, 0)},     // Jaw
            {17, F4(-0.08f, 0, 0.02f, 0)},     // left index proximal
            {24, F4(-0.04f, 0, 0, 0)},
            {25, F4(-0.03f, 0, 0, 0)},
            {18, F4(0.08f, 0, 0.02f, 0)}, // right index proximal
            {27, F4(0.04f, 0, 0, 0)},
            {28, F4(0.03f, 0, 0, 0)},
        };
        skeleton = mecanim::CreateSkeleton(kNodes, kNodes, allocator);
        local = mecanim::CreateSkeletonPose(*skeleton, allocator);
        global = mecanim::CreateSkeletonPose(*skeleton, allocator);
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            skeleton->m_Node[i].m_ParentId = bones[i].parent;
            skeleton->m_Node[i].m_AxesId = int32_t(i);
            // Ids start at 1000, so no id equals a node index here.
            skeleton->m_ID[i] = 1000 + i;
            local->m_X[i].t = bones[i].t;
        }
        human.m_Skeleton.Set(skeleton);
        human.m_SkeletonPose.Set(local);
        // Bone b sits on node b, so the rows of the table above must stay in bone order.
        for (int b = 0; b < mecanim::kHumanBoneCount; ++b)
            human.m_HumanBoneIndex[b] = b;
        for (int p = 0; p < 3; ++p)
        {
            // A finger takes three slots in a row, so finger 1 fills entries 3 to 5.
            leftHand.m_HandBoneIndex[1 * 3 + p] = 24 + p;
            rightHand.m_HandBoneIndex[1 * 3 + p] = 27 + p;
        }
        human.m_LeftHand.Set(&leftHand);
        human.m_RightHand.Set(&rightHand);
        human.m_HasLeftHand = true;
        human.m_HasRightHand = true;
        Pose();
    }
    // The raw pointers lead into this object's allocator, and a member-wise copy would share them
    // and outlive their memory.
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;

    void Pose() { mecanim::SkeletonPoseComputeGlobal(*skeleton, *local, *global); }
    void Drop(std::initializer_list<int> bones)
    {
        // Only the mapping goes; the node stays in the skeleton and still carries its children.
        for (int b : bones)
            human.m_HumanBoneIndex[b] = -1;
    }
    // Not for a bone given to Drop, whose index of -1 lies outside the pose.
    float4 P(int bone) const { return global->m_X[human.m_HumanBoneIndex[bone]].t; }
};
} // namespace HumanTest
