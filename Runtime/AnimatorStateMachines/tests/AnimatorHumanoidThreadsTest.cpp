// A humanoid animator's write pass (pose, IK and retarget jobs, the avatar skeleton pose) touches
// only its own records: four humanoids of the test figure with IK on feet, stepped 120 frames
// while their objects move, give the same bits with no workers, with three, and run again.

#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"

#include "Runtime/AnimatorStateMachines/Human/tests/HumanTestSupport.h"
#include "Runtime/ObjectModel/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace BindingTest;

// The test figure as a humanoid Avatar (its skeleton both the avatar's and the human's).
Avatar* MakeFigureAvatar()
{
    // The figure is a local that dies with this function, so its skeleton, pose and bone indices
    // are copied into memory from the avatar's own allocator, which lives as long as the avatar.
    HumanTest::Figure figure;
    auto* avatar = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    AvatarConstant& constant = avatar->NewConstant();
    memory::ChainedAllocator& allocator = avatar->GetAllocator();
    const uint32_t count = HumanTest::Figure::kNodes;
    Skeleton* skeleton = CreateSkeleton(count, count, allocator);
    SkeletonCopy(*figure.skeleton, *skeleton);
    // Every node gets the same limits of 1.5 either way on three axes, in place of whatever the
    // figure's skeleton brought along.
    for (uint32_t i = 0; i < count; ++i)
    {
        Axes& axes = skeleton->m_AxesArray[i];
        axes.m_Type = 1;
        axes.m_Limit.m_Min = {-1.5f, -1.5f, -1.5f, 0};
        axes.m_Limit.m_Max = {1.5f, 1.5f, 1.5f, 0};
    }
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPoseCopy(*figure.local, *pose);
    Human* human = allocator.Construct<Human>();
    // Human and avatar hold the same skeleton and pose records, not copies. The index array built
    // below therefore maps the skeleton onto itself, and a change to one side shows on the other.
    human->m_Skeleton.Set(skeleton);
    human->m_SkeletonPose.Set(pose);
    for (int b = 0; b < kHumanBoneCount; ++b)
        human->m_HumanBoneIndex[b] = figure.human.m_HumanBoneIndex[b];
    human->m_FeetSpacing = 0.05f;
    constant.m_AvatarSkeleton.Set(skeleton);
    constant.m_AvatarSkeletonPose.Set(pose);
    constant.m_Human.Set(human);
    SkeletonBuildIndexArray(*skeleton, *skeleton, constant.m_HumanSkeletonIndexArray, allocator);
    // Measured last, once all records hang on the constant.
    avatar->m_AvatarSize = avatar->MeasureConstantSize();
    return avatar;
}

// Builds four fresh players on the shared controller and avatar, so that no animator state carries
// over between runs, and returns their final poses one after another in player order. A scheduler
// made here is still running on return.
std::vector<xform> RunFour(AnimatorController& controller, Avatar& avatar, int workers)
{
    std::vector<std::unique_ptr<Player>> players;
    std::vector<Animator*> animators;
    for (int i = 0; i < 4; ++i)
    {
        players.push_back(std::make_unique<Player>(controller, &avatar));
        animators.push_back(&**players.back());
        animators.back()->SetVisible(true);
    }
    // The scheduler is global: without this, the rerun meant to have no workers would still use
    // the three of the run before it.
    if (JobSchedulerExists())
        DestroyJobScheduler();
    if (workers != 0)
        CreateJobScheduler(workers);
    for (int frame = 0; frame < 120; ++frame)
    {
        // Only x depends on the player. In the last frame, 119, player 0 stands at x 1.19 and
        // player 3 at 4.76, while both have y 0.04 (119 % 9 is 2) and z -0.595.
        for (size_t i = 0; i < players.size(); ++i)
            players[i]->GetGameObject().QueryTransform()->SetPosition(
                Vector3f(0.01f * float(frame) * float(i + 1), 0.02f * float(frame % 9), -0.005f * float(frame)));
        AnimatorManager::UpdateAnimators(animators.data(), animators.size(), 1.0f / 30.0f, true, true, 1.0f / 30.0f);
    }
    std::vector<xform> out;
    for (Animator* animator : animators)
    {
        const SkeletonPose& pose = *animator->GetBindings().m_AvatarOutput->m_SkeletonPoseOutput;
        out.insert(out.end(), pose.m_X.data(), pose.m_X.data() + pose.m_X.size());
    }
    return out;
}

TEST(AnimatorHumanoidThreads, NoWorkersThreeWorkersAndARerunGiveTheSameBits)
{
    AnimatorTest::EnsureClassesRegistered();
    Clips clips;
    AnimationClip& clip = clips.Make(ClipSpec{"Walk", {Bind("Hips", 1)}, 3, {}, -1});
    ControllerTest::ControllerHolder controller;
    ControllerMaker maker(*controller);
    maker.Machines({{{"_walk", {}}}}).Layers({{0}, {0}}).Finish({&clip});
    Avatar* avatar = MakeFigureAvatar();

    const std::vector<xform> inline_ = RunFour(*controller, *avatar, 0);
    const std::vector<xform> threaded = RunFour(*controller, *avatar, 3);
    const std::vector<xform> again = RunFour(*controller, *avatar, 0);
    if (JobSchedulerExists())
        DestroyJobScheduler();
    // The players died inside RunFour, so nothing uses the avatar now. It goes before the
    // assertions, because a failed ASSERT leaves the test at once.
    DestroySingleObject(avatar);
    // The sizes must agree first, as memcmp reads inline_.size() elements from the other vectors
    // too.
    ASSERT_EQ(inline_.size(), 4u * HumanTest::Figure::kNodes);
    ASSERT_EQ(inline_.size(), threaded.size());
    ASSERT_EQ(inline_.size(), again.size());
    // A bitwise comparison is stricter than a float one: 0.0 and -0.0 already count as different.
    EXPECT_EQ(std::memcmp(inline_.data(), threaded.data(), inline_.size() * sizeof(xform)), 0);
    EXPECT_EQ(std::memcmp(inline_.data(), again.data(), inline_.size() * sizeof(xform)), 0);
    bool moved = false;
    // Compares node i of player 0 with node i of player 3, whose block starts at 3 * kNodes. Were
    // all four poses alike, mixed-up records between animators could go unnoticed above.
    for (uint32_t i = 0; i < HumanTest::Figure::kNodes; ++i)
        moved = moved || std::memcmp(&inline_[i], &inline_[3 * HumanTest::Figure::kNodes + i], sizeof(xform)) != 0;
    EXPECT_TRUE(moved) << "the animators' own frames reach their poses";
}
} // namespace
