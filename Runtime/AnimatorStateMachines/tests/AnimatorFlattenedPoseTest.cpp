// An Animator without transform hierarchy: its write pass leaves the animated values over the
// avatar's default pose as a global skeleton pose, its exposed children follow that pose, and the
// pose job gives skinned meshes their bone matrices from it (identities and an error without one).

#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"

#include "PlayerData/Builder/Internal/ControllerMaking.h"
#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/AnimatorStateMachines/HierarchyPaths.h"
#include "Runtime/AnimatorStateMachines/SkeletonPoseJob.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"
#include "Runtime/ObjectModel/AnimationPoseJob.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace BindingTest;

// Index of Bone in the avatar's node list, after the root at 0, Child at 1 and Child/Mesh at 2.
const uint32_t kBone = 3;

// "Runner" (rotated a quarter turn about y, scaled by 2, at (10, 0, 0)) plays a state whose clip
// holds "Bone" at (1, 2, 3). Its avatar "Rig" has the nodes root, "Child", "Child/Mesh" and
// "Bone", with a default pose that puts "Child" at (0, 1, 0) and "Child/Mesh" at (0, 0, 1).
class FlattenedPoseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimatorTest::EnsureClassesRegistered();
        Errors().clear();
        // The avatar comes first because the player below is constructed with it.
        MakeAvatar();
        ClipSpec clipSpec{"Hold", {Bind("Bone", 1)}, 0, {1.0f, 2.0f, 3.0f}};
        AnimationClip& clip = m_Clips.Make(clipSpec);
        auto& muscle = const_cast<ClipMuscleConstant&>(*clip.GetMuscleClip());
        muscle.m_ValueArrayDelta.Resize(3, &clip.GetClipAllocator());
        for (uint32_t i = 0; i < 3; ++i)
            muscle.m_ValueArrayDelta[i] = ValueDelta{clipSpec.constants[i], clipSpec.constants[i]};
        const int32_t clipID = clip.GetInstanceID();
        JsonValue make;
        std::string error;
        ASSERT_TRUE(JsonValue::Parse(R"({"controller": {"layers": [{"name": "Base Layer", "stateMachine":
            {"default": "Pose", "states": [{"name": "Pose", "motion": "Hold"}]}}]}})",
                                     make, error))
            << error;
        // The resolver stores the same ID for whatever name it is asked, but reports success for
        // Hold alone.
        ASSERT_TRUE(MakeController(*m_Controller, make,
                                   [clipID](const std::string& name, int32_t& id) {
                                       id = clipID;
                                       return name == "Hold";
                                   },
                                   error))
            << error;
        m_Controller->AfterLoad(0);
        m_Player = std::make_unique<Player>(*m_Controller, m_Avatar);
        (*m_Player)->m_HasTransformHierarchy = false;
        Transform& runner = *m_Player->GetGameObject().QueryTransform();
        runner.SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
        runner.SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.5707964f));
        runner.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        // Child is parented before the animator is bound again, so that the binding finds it by
        // name and can move it with its node.
        m_Child = CreateGameObject("Child", 1, 0, "Transform", nullptr);
        m_Child->QueryTransform()->SetParent(&runner, kParentKeepLocal);
        // Bound again without hierarchy, with the runner's frame.
        A().Rebind();
        // Recording starts last, after the list was cleared at the top, so Errors holds what the
        // test body causes and nothing from this set-up.
        SetLogCallback(&RecordError, false);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        // The player is dropped by hand because the fixture's members outlive TearDown: otherwise
        // it would still hold the avatar and the meshes while they are destroyed.
        m_Player.reset();
        for (Object* asset : m_Assets)
            DestroySingleObject(asset);
    }
    void MakeAvatar()
    {
        m_Avatar = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Avatar->Reset();
        m_Avatar->SetName("Rig");
        AvatarConstant& constant = m_Avatar->NewConstant();
        memory::ChainedAllocator& allocator = m_Avatar->GetAllocator();
        Skeleton* skeleton = CreateSkeleton(4, 0, allocator);
        // IDs and parents run in parallel by node index. A parent stands before its children, so a
        // global pose can be worked out in one pass from the front; -1 marks the root.
        const uint32_t ids[] = {0, CRCKey("Child"), CRCKey("Child/Mesh"), CRCKey("Bone")};
        const int32_t parents[] = {-1, 0, 1, 0};
        for (uint32_t i = 0; i < 4; ++i)
        {
            skeleton->m_ID[i] = ids[i];
            skeleton->m_Node[i].m_ParentId = parents[i];
        }
        constant.m_AvatarSkeleton.Set(skeleton);
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
        // The offsets are relative to the parent node. Bone gets none here, so its position in the
        // results can be told apart as the clip's.
        pose->m_X[1].t = float4{0.0f, 1.0f, 0.0f, 0.0f};
        pose->m_X[2].t = float4{0.0f, 0.0f, 1.0f, 0.0f};
        constant.m_AvatarSkeletonPose.Set(pose);
        // The same hashes in the same order as the skeleton's nodes, so one index serves both
        // arrays.
        constant.m_SkeletonNameIDArray.Resize(4, &allocator);
        for (uint32_t i = 0; i < 4; ++i)
            constant.m_SkeletonNameIDArray[i] = ids[i];
        // Measured last, once the skeleton, its pose and the name IDs are all in place.
        m_Avatar->m_AvatarSize = m_Avatar->MeasureConstantSize();
        m_Assets.push_back(m_Avatar);
    }
    Animator& A() { return **m_Player; }
    // The world matrix the root's frame gives a point of the skeleton.
    Vector3f World(const Vector3f& local)
    {
        // For Bone's (1, 2, 3): scaling by 2 gives (2, 4, 6), the quarter turn about y gives (6,
        // 4, -2), and the runner's position moves it to (16, 4, -2).
        return m_Player->GetGameObject().QueryTransform()->TransformPoint(local);
    }
    // The job keeps raw pointers into bones and out, so both vectors must outlive its run and must
    // not be resized before it. Without mesh data the matrices are the nodes' global ones, and the
    // root index does not enter into them.
    SkeletonPoseJob* Job(std::vector<uint16_t>& bones, std::vector<Matrix4x4f>& out, SharedMeshData* data = nullptr,
                         int32_t root = 0)
    {
        out.assign(bones.size(), Matrix4x4f());
        // The job is built in a raw aligned block of temporary job memory. The tests hand it to
        // RunSkeletonPoseJob and do not touch it afterwards.
        void* block = ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(SkeletonPoseJob), 16);
        auto* job = new (block) SkeletonPoseJob();
        job->animator = &A();
        job->boneIndices = bones.data();
        job->rootIndex = root;
        job->boneCount = int32_t(bones.size());
        job->sharedMeshData = data;
        job->outMatrices = out.data();
        return job;
    }

    Clips m_Clips;
    ControllerTest::ControllerHolder m_Controller;
    Avatar* m_Avatar = nullptr;
    // Objects that TearDown destroys: the avatar, and the meshes some tests add.
    std::vector<Object*> m_Assets;
    std::unique_ptr<Player> m_Player;
    GameObject* m_Child = nullptr;
};

void ExpectNear(const Vector3f& a, const Vector3f& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m_Data[i], b.m_Data[i], 1e-4f) << what << " element " << i;
}

Vector3f PositionOf(const xform& x)
{
    return Vector3f(x.t.x, x.t.y, x.t.z);
}

Matrix4x4f TRSOf(const xform& x)
{
    Matrix4x4f m;
    m.SetTRS(PositionOf(x), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), Vector3f(x.s.x, x.s.y, x.s.z));
    return m;
}
} // namespace

TEST_F(FlattenedPoseTest, TheWritePassLeavesTheValuesOverTheDefaultPoseAsAGlobalPose)
{
    m_Player->Frame(0.1f);
    ASSERT_TRUE(A().IsInitialized());
    const SkeletonPose* pose = A().GetReadyGlobalSkeletonPose();
    ASSERT_NE(pose, nullptr) << "the write job made this frame's pose";
    ASSERT_EQ(pose->m_X.size(), 4u);
    ExpectNear(PositionOf(pose->m_X[0]), Vector3f(10.0f, 0.0f, 0.0f), "the root is the animator's frame");
    ExpectNear(PositionOf(pose->m_X[kBone]), World(Vector3f(1.0f, 2.0f, 3.0f)), "the clip's value");
    // Child at (0, 1, 0) and Child/Mesh at (0, 0, 1) below it add up to (0, 1, 1), as Child
    // neither turns nor scales.
    ExpectNear(PositionOf(pose->m_X[2]), World(Vector3f(0.0f, 1.0f, 1.0f)), "the default pose below Child");
    EXPECT_NEAR(pose->m_X[kBone].s.x, 2.0f, 1e-5f) << "the root's scale reaches its nodes";
    // With a pose ready, the general getter returns that same one instead of computing another.
    EXPECT_EQ(A().GetGlobalSkeletonPose(), pose);
    // Nothing of the hierarchy below the animator is written but its exposed children.
    ExpectNear(m_Child->QueryTransform()->GetPosition(), World(Vector3f(0.0f, 1.0f, 0.0f)),
               "Child is exposed by name and follows its node");
}

TEST_F(FlattenedPoseTest, AMainThreadRequestComputesThePoseTheWriteDidNotMake)
{
    // The last argument leaves out the write pass: the state machines and clips are evaluated, but
    // no pose is made from their values.
    m_Player->Frame(0.1f, true, false);
    ASSERT_TRUE(A().IsInitialized());
    EXPECT_EQ(A().GetReadyGlobalSkeletonPose(), nullptr) << "no write pass ran";
    const SkeletonPose* pose = A().GetGlobalSkeletonPose();
    ASSERT_NE(pose, nullptr);
    ExpectNear(PositionOf(pose->m_X[kBone]), World(Vector3f(1.0f, 2.0f, 3.0f)), "computed on request");
    EXPECT_EQ(A().GetReadyGlobalSkeletonPose(), pose) << "and kept for the frame";
}

TEST_F(FlattenedPoseTest, ThePoseJobGivesEachBoneItsNodesGlobalMatrix)
{
    m_Player->Frame(0.1f);
    const SkeletonPose& pose = *A().GetReadyGlobalSkeletonPose();
    // The output follows this list and not the skeleton's order: out[0] belongs to node 3 and
    // out[1] to node 1.
    std::vector<uint16_t> bones = {kBone, 1};
    std::vector<Matrix4x4f> out;
    mecanim::animation::RunSkeletonPoseJob(Job(bones, out), 0);
    ExpectMatrixNear(out[0], TRSOf(pose.m_X[kBone]), "Bone");
    ExpectMatrixNear(out[1], TRSOf(pose.m_X[1]), "Child");
    EXPECT_TRUE(Errors().empty());
}

// inverse root (position and rotation only) x node TRS x bind pose, computed here directly.
TEST_F(FlattenedPoseTest, WithTheMeshsDataEachMatrixIsInverseRootTimesNodeTimesBindPose)
{
    m_Player->Frame(0.1f);
    const SkeletonPose& pose = *A().GetReadyGlobalSkeletonPose();
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    m_Assets.push_back(mesh);
    Matrix4x4f bindPoses[2];
    // The two bind poses differ in turn, offset and scale, so a wrong order of multiplication or a
    // swapped pose would not go unseen.
    bindPoses[0].SetTRS(Vector3f(0.5f, 0.0f, -1.0f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f),
                        Vector3f(1.0f, 1.0f, 1.0f));
    bindPoses[1].SetTRS(Vector3f(0.0f, -2.0f, 0.0f), Quaternionf(0, 0, 0, 1), Vector3f(0.5f, 0.5f, 0.5f));
    mesh->SetBindPoses(bindPoses, 2);
    std::vector<uint16_t> bones = {kBone, 2};
    std::vector<Matrix4x4f> out;
    // Child is chosen over node 0 so that the index has an effect: Child stands at (10, 2, 0) in
    // the world and the skeleton's root at (10, 0, 0).
    const int32_t root = 1;
    mecanim::animation::RunSkeletonPoseJob(Job(bones, out, mesh->AcquireSharedMeshData(), root), 0);

    const xform& r = pose.m_X[root];
    // The inverse leaves out scale, so the runner's scale of 2 is not cancelled and stays in the
    // expected matrices.
    Matrix4x4f inverseRoot;
    inverseRoot.SetTRInverse(PositionOf(r), Quaternionf(r.q.x, r.q.y, r.q.z, r.q.w));
    for (size_t i = 0; i < bones.size(); ++i)
    {
        // Each step multiplies on the right, so the bind pose acts on a vertex first, then the
        // node, then the inverse root.
        Matrix4x4f expected = inverseRoot;
        expected *= TRSOf(pose.m_X[bones[i]]);
        expected *= bindPoses[i];
        ExpectMatrixNear(out[i], expected, i == 0 ? "Bone" : "Child/Mesh");
    }
}

TEST_F(FlattenedPoseTest, AJobWithoutAPoseGivesIdentitiesAndTheError)
{
    // Its data gone: no pose.
    A().ClearBindings();
    std::vector<uint16_t> bones = {kBone, 1};
    std::vector<Matrix4x4f> out;
    SkeletonPoseJob* job = Job(bones, out);
    // A matrix other than identity is put in beforehand, so the check passes just when the job
    // itself overwrites it.
    out[0].SetTRS(Vector3f(5, 5, 5), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    mecanim::animation::RunSkeletonPoseJob(job, 0);
    ExpectMatrixNear(out[0], Matrix4x4f::identity, "no stale matrix");
    ExpectMatrixNear(out[1], Matrix4x4f::identity, "second bone");
    // One message for the whole job, although two bones went without a pose.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "no animated pose. thread failure.");
}

// The renderer's side: bone world matrices of a mesh under the flattened animator come from the
// pose through the installed job function.
TEST_F(FlattenedPoseTest, ASkinnedMeshTwoLevelsDownReadsItsBonesFromThePose)
{
    ASSERT_NE(GetSkeletonPoseJobFunction(), nullptr) << "installed with the animation module";
    // Named Mesh and placed below Child, the object has the path Child/Mesh from the animator,
    // which is the avatar's node 2. That path gives the renderer its root index.
    GameObject* meshObject = CreateGameObject("Mesh", 1, 0, "Transform", "SkinnedMeshRenderer", nullptr);
    meshObject->QueryTransform()->SetParent(m_Child->QueryTransform(), kParentKeepLocal);
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    m_Assets.push_back(mesh);
    const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    mesh->SetBindPoses(poses, 2);
    // The renderer is given no bone transforms; these hashes are matched with the skeleton's IDs
    // instead, so bone 0 is node 3 and bone 1 is node 1.
    mesh->SetBoneNameHashes({CRCKey("Bone"), CRCKey("Child")});
    auto* renderer = meshObject->QueryComponent<SkinnedMeshRenderer>();
    renderer->SetMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    renderer->UpdateCachedMesh();
    m_Player->Frame(0.1f);

    Matrix4x4f out[2];
    ASSERT_TRUE(SkinnedMeshRenderer::GetBoneWorldMatrices(*renderer, out, 2));
    EXPECT_EQ(renderer->GetRootSkeletonIndex(), 2) << "crc32(\"Child/Mesh\")";
    const SkeletonPose& pose = *A().GetReadyGlobalSkeletonPose();
    ExpectMatrixNear(out[0], TRSOf(pose.m_X[kBone]), "Bone");
    ExpectMatrixNear(out[1], TRSOf(pose.m_X[1]), "Child");
    EXPECT_TRUE(Errors().empty());
}
