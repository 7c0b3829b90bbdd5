// Root motion on a generic avatar's root-motion bone: "Runner" plays a clip that moves "Hips" (the
// avatar's root-motion bone, a child of the runner or of its turned and raised "Spine") 2 units
// along z of its parent over its second, the motion curves being the bone's own. The Animator's
// transform takes the motion and the bone keeps its world transform, so the bone moves once; an
// avatar whose bone lies off its root-motion skeleton leaves the values as the clip gave them. A
// loop-blended clip keeps the bone on the Animator too.

#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"

#include "PlayerData/Builder/Internal/ControllerMaking.h"
#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/AnimatorStateMachines/Core/ClipTransforms.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace BindingTest;

class GenericRootMotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimatorTest::EnsureClassesRegistered();
        Errors().clear();
        SetLogCallback(&RecordError, false);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        m_Player.reset();
        for (Object* asset : m_Assets)
            DestroySingleObject(asset);
    }

    // "Spine": 1 up and turned a quarter about y, so that the bone's parent space is not the root's.
    static constexpr float kSpineY = 1.0f;
    static Quaternionf SpineRotation() { return Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f); }

    // Nodes: the root (the Animator's own transform), "Spine" when `spine`, and "Hips", the
    // root-motion bone `boneIndex`; the poses hold the scene's local transforms.
    Avatar* MakeAvatar(int32_t boneIndex, bool spine)
    {
        auto* avatar = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        avatar->Reset();
        avatar->SetName("Rig");
        AvatarConstant& constant = avatar->NewConstant();
        memory::ChainedAllocator& allocator = avatar->GetAllocator();
        std::vector<uint32_t> ids = {0, CRCKey("Hips")};
        if (spine)
            ids = {0, CRCKey("Spine"), CRCKey("Spine/Hips")};
        const uint32_t count = uint32_t(ids.size());
        Skeleton* skeletons[2] = {CreateSkeleton(count, 0, allocator), CreateSkeleton(count, 0, allocator)};
        for (Skeleton* skeleton : skeletons)
            for (uint32_t i = 0; i < count; ++i)
            {
                skeleton->m_ID[i] = ids[i];
                skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            }
        SkeletonPose* poses[2] = {CreateSkeletonPose(*skeletons[0], allocator),
                                  CreateSkeletonPose(*skeletons[1], allocator)};
        if (spine)
            for (SkeletonPose* pose : poses)
            {
                const Quaternionf q = SpineRotation();
                pose->m_X[1].t = float4{0.0f, kSpineY, 0.0f, 0.0f};
                pose->m_X[1].q = float4{q.x, q.y, q.z, q.w};
            }
        constant.m_AvatarSkeleton.Set(skeletons[0]);
        constant.m_AvatarSkeletonPose.Set(poses[0]);
        constant.m_SkeletonNameIDArray.Resize(count, &allocator);
        for (uint32_t i = 0; i < count; ++i)
            constant.m_SkeletonNameIDArray[i] = ids[i];
        constant.m_RootMotionBoneIndex = boneIndex;
        constant.m_RootMotionSkeleton.Set(skeletons[1]);
        constant.m_RootMotionSkeletonPose.Set(poses[1]);
        SkeletonBuildIndexArray(*skeletons[1], *skeletons[0], constant.m_RootMotionSkeletonIndexArray, allocator);
        avatar->m_AvatarSize = avatar->MeasureConstantSize();
        m_Assets.push_back(avatar);
        return avatar;
    }

    // "Walk": "Hips" from (0, 0, 0) to (0, 0, 2) over one second, its position curves also the
    // clip's motion translation.
    void MakeRunner(int32_t boneIndex, bool spine = false, bool loopBlend = false)
    {
        AnimationClip& clip = m_Clips.Make(ClipSpec{"Walk", {Bind(spine ? "Spine/Hips" : "Hips", 1)}, 3, {}, -1});
        auto& muscle = const_cast<ClipMuscleConstant&>(*clip.GetMuscleClip());
        memory::ChainedAllocator& allocator = clip.GetClipAllocator();
        DenseClip& dense = muscle.m_Clip->m_DenseClip;
        dense.m_FrameCount = 2;
        dense.m_SampleRate = 1.0f;
        dense.m_BeginTime = 0.0f;
        const float samples[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f};
        dense.m_SampleArray.Resize(6, &allocator);
        for (uint32_t i = 0; i < 6; ++i)
            dense.m_SampleArray[i] = samples[i];
        muscle.m_ValueArrayDelta.Resize(3, &allocator);
        for (uint32_t i = 0; i < 3; ++i)
            muscle.m_ValueArrayDelta[i] = ValueDelta{samples[i], samples[3 + i]};
        for (int i = 0; i < 3; ++i)
            muscle.m_IndexArray[kMotionCurveSlot + i] = i;
        muscle.m_StartTime = 0.0f;
        muscle.m_StopTime = 1.0f;
        muscle.m_LoopTime = loopBlend;
        muscle.m_LoopBlend = loopBlend;
        const int32_t clipID = clip.GetInstanceID();
        JsonValue make;
        std::string error;
        ASSERT_TRUE(JsonValue::Parse(R"({"controller": {"layers": [{"name": "Base Layer", "stateMachine":
            {"default": "Walk", "states": [{"name": "Walk", "motion": "Walk"}]}}]}})",
                                     make, error))
            << error;
        ASSERT_TRUE(MakeController(*m_Controller, make,
                                   [clipID](const std::string& name, int32_t& id) {
                                       id = clipID;
                                       return name == "Walk";
                                   },
                                   error))
            << error;
        m_Controller->AfterLoad(0);
        m_Player = std::make_unique<Player>(*m_Controller, MakeAvatar(boneIndex, spine));
        (*m_Player)->m_ApplyRootMotion = true;
        Transform* parent = m_Player->GetGameObject().QueryTransform();
        if (spine)
        {
            m_Spine = CreateGameObject("Spine", 1, 0, "Transform", nullptr);
            m_Spine->QueryTransform()->SetParent(parent, kParentKeepLocal);
            m_Spine->QueryTransform()->SetLocalPosition(Vector3f(0.0f, kSpineY, 0.0f));
            m_Spine->QueryTransform()->SetLocalRotation(SpineRotation());
            parent = m_Spine->QueryTransform();
        }
        m_Hips = CreateGameObject("Hips", 1, 0, "Transform", nullptr);
        m_Hips->QueryTransform()->SetParent(parent, kParentKeepLocal);
        (*m_Player)->Rebind();
        ASSERT_TRUE((*m_Player)->IsInitialized());
    }
    // The clip's "Hips" z after `frames` frames of 0.1 s.
    float PlayFrames(int frames)
    {
        for (int i = 0; i < frames; ++i)
            m_Player->Frame(0.1f);
        AnimatorStateInfo info;
        EXPECT_TRUE((*m_Player)->GetAnimatorStateInfo(0, 0, info));
        return 2.0f * info.m_NormalizedTime;
    }
    float RunnerZ() const { return m_Player->GetGameObject().QueryTransform()->GetPosition().z; }
    float HipsLocalZ() const { return m_Hips->QueryTransform()->GetLocalPosition().z; }

    Clips m_Clips;
    ControllerTest::ControllerHolder m_Controller;
    std::unique_ptr<Player> m_Player;
    GameObject* m_Spine = nullptr;
    GameObject* m_Hips = nullptr;
    std::vector<Object*> m_Assets;
};

TEST_F(GenericRootMotionTest, TheAnimatorTakesTheBonesMotionAndTheBoneKeepsItsWorldTransform)
{
    MakeRunner(1);
    const float clipZ = PlayFrames(5);
    ASSERT_GT(clipZ, 0.5f) << "the clip has moved the bone";
    EXPECT_NEAR(RunnerZ(), clipZ, 1e-4f) << "the Animator's transform carries the root motion";
    EXPECT_NEAR(HipsLocalZ(), 0.0f, 1e-4f) << "the bone is not moved a second time under it";
    EXPECT_NEAR(m_Hips->QueryTransform()->GetPosition().z, clipZ, 1e-4f) << "where the clip put the bone";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GenericRootMotionTest, ABoneUnderATurnedParentKeepsItsWorldTransformAsTheAnimatorMoves)
{
    MakeRunner(2, true);
    // Where the clip puts the bone, seen from where the runner stood: 1 along the turned spine's z.
    const float clipZ = PlayFrames(5);
    ASSERT_GT(clipZ, 0.5f) << "the clip has moved the bone";
    const Vector3f expected = RotateVectorByQuat(SpineRotation(), Vector3f(0.0f, 0.0f, clipZ)) +
                              Vector3f(0.0f, kSpineY, 0.0f);
    const Vector3f runner = m_Player->GetGameObject().QueryTransform()->GetPosition();
    EXPECT_NEAR(runner.x, 0.0f, 1e-4f);
    EXPECT_NEAR(runner.z, clipZ, 1e-4f) << "the Animator's transform carries the root motion";
    const Vector3f hips = m_Hips->QueryTransform()->GetPosition();
    EXPECT_NEAR(hips.x, expected.x, 1e-4f);
    EXPECT_NEAR(hips.y, expected.y, 1e-4f);
    EXPECT_NEAR(hips.z, expected.z, 1e-4f) << "the bone is not moved a second time under the moved runner";
    EXPECT_TRUE(Errors().empty());
}

// A loop-blended clip adds (start - stop) x cycle position to the bone's values: those start and
// stop values are re-expressed under the moving root as well, or the bone drifts back under it.
TEST_F(GenericRootMotionTest, ALoopBlendedClipsStartAndStopValuesKeepTheBoneOnTheAnimator)
{
    MakeRunner(1, false, true);
    PlayFrames(5);
    EXPECT_NEAR(HipsLocalZ(), 0.0f, 1e-4f) << "the loop's start and stop lie under the root as well";
    EXPECT_NEAR(m_Hips->QueryTransform()->GetPosition().z, RunnerZ(), 1e-4f);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GenericRootMotionTest, ABoneOffTheRootMotionSkeletonLeavesTheClipsValues)
{
    MakeRunner(5);
    const float clipZ = PlayFrames(5);
    ASSERT_GT(clipZ, 0.5f);
    EXPECT_NEAR(HipsLocalZ(), clipZ, 1e-4f) << "no chain to re-express: the values stay as sampled";
}
} // namespace
