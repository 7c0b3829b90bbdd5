// An Avatar source's humanoid "make": a 24-bone figure with one three-phalanx finger per hand is
// written as a human avatar whose reference pose reads as the identity body rotation; bone tables
// the humanoid computations could not use are refused with the reason.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/AnimationData/Avatar.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimatorStateMachines/Human/HumanBody.h"
#include "Runtime/AnimatorStateMachines/Human/SkeletonPoseOps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One row of the bone table. A row's position in the table is the bone's index, which the parents,
// the dropHuman argument and the expected values in the tests all use, so inserting a row shifts
// them all.
struct FigureBone
{
    const char* name;
    // Index of an earlier row, or -1 for the root; the builder refuses a parent that does not come
    // first.
    int parent;
    // Offset from the parent, not a position in the world: the left toes end up at a height of 1 -
    // 0.05 - 0.45 - 0.42 - 0.06 = 0.02.
    float x, y, z;
    // The human bone this one stands for, spelled as the builder expects it; finger bones have
    // spaces in their names.
    const char* human;
};

// Facing +z, right side on +x, slightly leaning.
const FigureBone kFigure[] = {
    {"Hips", -1, 0, 1, 0, "Hips"},
    {"LegL", 0, -0.1f, -0.05f, 0, "LeftUpperLeg"},
    {"LegR", 0, 0.1f, -0.05f, 0, "RightUpperLeg"},
    {"KneeL", 1, 0, -0.45f, 0.01f, "LeftLowerLeg"},
    {"KneeR", 2, 0, -0.45f, 0.01f, "RightLowerLeg"},
    {"FootL", 3, 0, -0.42f, -0.02f, "LeftFoot"},
    {"FootR", 4, 0, -0.42f, -0.02f, "RightFoot"},
    {"Spine", 0, 0, 0.1f, 0.01f, "Spine"},
    {"Chest", 7, 0, 0.15f, 0.01f, "Chest"},
    {"Neck", 8, 0, 0.25f, 0, "Neck"},
    {"Head", 9, 0, 0.1f, 0.02f, "Head"},
    {"ShoulderL", 8, -0.04f, 0.2f, 0, "LeftShoulder"},
    {"ShoulderR", 8, 0.04f, 0.2f, 0, "RightShoulder"},
    {"ArmL", 11, -0.12f, 0, 0, "LeftUpperArm"},
    {"ArmR", 12, 0.12f, 0, 0, "RightUpperArm"},
    {"ForearmL", 13, -0.28f, 0, 0, "LeftLowerArm"},
    {"ForearmR", 14, 0.28f, 0, 0, "RightLowerArm"},
    {"HandL", 15, -0.25f, 0, 0, "LeftHand"},
    {"HandR", 16, 0.25f, 0, 0, "RightHand"},
    {"ToesL", 5, 0, -0.06f, 0.12f, "LeftToes"},
    {"ToesR", 6, 0, -0.06f, 0.12f, "RightToes"},
    {"EyeL", 10, -0.03f, 0.06f, 0.08f, "LeftEye"},
    {"EyeR", 10, 0.03f, 0.06f, 0.08f, "RightEye"},
    {"Jaw", 10, 0, -0.03f, 0.06f, "Jaw"},
    {"IndexL1", 17, -0.08f, 0, 0.02f, "Left Index Proximal"},
    {"IndexL2", 24, -0.04f, 0, 0, "Left Index Intermediate"},
    {"IndexL3", 25, -0.03f, 0, 0, "Left Index Distal"},
    {"IndexR1", 18, 0.08f, 0, 0.02f, "Right Index Proximal"},
    {"IndexR2", 27, 0.04f, 0, 0, "Right Index Intermediate"},
    {"IndexR3", 28, 0.03f, 0, 0, "Right Index Distal"},
};

// Writes the table as an Avatar source. The extra text goes in after the bones array, inside the
// humanoid object, so it has to begin with a comma. dropHuman is the index of a bone that stays in
// the skeleton but loses its human name; -1 matches no index and drops none.
std::string FigureSource(const std::string& extra = "", int dropHuman = -1)
{
    std::string bones;
    int index = 0;
    for (const FigureBone& bone : kFigure)
    {
        if (!bones.empty())
            bones += ",\n";
        // All bones get the same limits, in degrees, and the same length, so a test can check a
        // limit without depending on which bone it looks at.
        bones += "{\"name\": \"" + std::string(bone.name) + "\", \"parent\": " + std::to_string(bone.parent) +
                 ", \"position\": [" + std::to_string(bone.x) + ", " + std::to_string(bone.y) + ", " +
                 std::to_string(bone.z) +
                 "], \"min\": [-40, -30, -60], \"max\": [40, 30, 60], \"length\": 0.1";
        if (index != dropHuman)
            bones += ", \"human\": \"" + std::string(bone.human) + "\"";
        bones += "}";
        ++index;
    }
    return "{\"objects\": [{\"class\": \"Avatar\", \"fields\": {\"m_Name\": \"Runner Figure\"}, "
           "\"make\": {\"humanoid\": {\"bones\": [" +
           bones + "]" + extra + "}}}]}";
}

// Load is the common path of the tests: it builds a source, loads the result and hands back the
// Avatar, with the loaded file kept in the fixture.
class HumanoidMakingTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureDataBuilderClassesRegistered(); }

    // Builds the source and loads its one Avatar; null (with the reason) when the build fails.
    Avatar* Load(const std::string& source, std::string& error)
    {
        std::vector<UInt8> bytes;
        if (!BuildSerializedFileFromJson(source, "figure.json", DataBuildOptions(), bytes, error))
            return nullptr;
        // The file is held by the fixture because the returned Avatar is one of its objects and is
        // used after this function ends. Another successful Load replaces it, so an Avatar from an
        // earlier call must not be used after that.
        m_File = std::make_unique<LoadedFile>(bytes);
        // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(m_File->Ok());
        for (const auto& [path, object] : m_File->Objects())
            if (object != nullptr && object->GetClassID() == Avatar::kClassID)
            {
                // The class ID was compared just above, which is what makes the static_cast valid.
                Avatar* avatar = static_cast<Avatar*>(object);
                avatar->CheckConsistency();
                return avatar;
            }
        // A file that builds but holds no Avatar also gives null, so a null result alone does not
        // prove a refusal.
        return nullptr;
    }
    std::unique_ptr<LoadedFile> m_File;
};

TEST_F(HumanoidMakingTest, FigureLoadsAsHumanFacingItsReference)
{
    std::string error;
    Avatar* avatar = Load(FigureSource(), error);
    ASSERT_NE(avatar, nullptr) << error;
    ASSERT_TRUE(avatar->IsHuman());
    const mecanim::AvatarConstant& constant = *avatar->GetConstant();
    const mecanim::Human& human = *constant.m_Human;
    // 24 body bones and three finger bones on each hand: 24 + 2 * 3 = 30.
    ASSERT_EQ(human.m_Skeleton->m_Node.size(), 30u);
    EXPECT_EQ(human.m_HumanBoneIndex[mecanim::human::kJaw], 23);
    EXPECT_TRUE(human.m_HasLeftHand);
    // Hand slots are numbered finger * 3 + phalanx. Finger 1 is the index finger, so its distal
    // phalanx is slot 5, which holds row 26, IndexL3. On the right hand the proximal one is slot 3
    // and holds row 27.
    EXPECT_EQ(human.m_LeftHand->m_HandBoneIndex[1 * 3 + 2], 26);
    EXPECT_EQ(human.m_RightHand->m_HandBoneIndex[1 * 3 + 0], 27);
    // The figure has no bones for finger 0, and a slot without a bone holds -1.
    EXPECT_EQ(human.m_RightHand->m_HandBoneIndex[0], -1);
    ASSERT_EQ(constant.m_HumanSkeletonIndexArray.size(), 30u);
    // The human skeleton contains all the avatar's bones in the same order, so the index maps lead
    // each of these bones to itself in both directions.
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray[17], 17);
    EXPECT_EQ(constant.m_HumanSkeletonReverseIndexArray[29], 29);
    EXPECT_EQ(avatar->m_TOS.at(mecanim::CRCKey("Hips/Spine/Chest/Neck")), "Hips/Spine/Chest/Neck");
    // Skeleton nodes are identified by the hash of their full path from the root, and m_TOS turns
    // that hash back into the path. Row 9 is the neck.
    EXPECT_EQ(constant.m_AvatarSkeleton->m_ID[9], mecanim::CRCKey("Hips/Spine/Chest/Neck"));
    // The source's limits are in degrees and the stored ones in radians: 60 becomes about 1.0472.
    EXPECT_NEAR(constant.m_AvatarSkeleton->m_AxesArray[3].m_Limit.m_Max.z, 60 * 3.14159265f / 180, 1e-6f);

    // The reference pose's body rotation is the identity; its centre lies between the hips and the
    // chest.
    mecanim::memory::ChainedAllocator allocator;
    // The pose's memory comes from the allocator above, which therefore has to live as long as the
    // pose is used.
    mecanim::SkeletonPose* global = mecanim::CreateSkeletonPose(*human.m_Skeleton, allocator);
    // The stored reference pose is relative to the parents, while the root rotation is computed
    // from global transforms, so this step has to come first.
    mecanim::SkeletonPoseComputeGlobal(*human.m_Skeleton, *human.m_SkeletonPose, *global);
    const mecanim::float4 q = mecanim::human::HumanComputeRootQ(human, *global);
    // For a unit quaternion a w of 1 leaves nothing for x, y and z, so this one component is
    // enough to prove the identity.
    EXPECT_NEAR(q.w, 1.0f, 1e-6f);
    // w is the cosine of half the angle, so this bound asks for a lean of more than about half a
    // degree.
    EXPECT_LT(human.m_RootX.q.w, 0.99999f); // the figure leans, and m_RootX holds that
    // The hips are at a height of 1 and the chest at 1 + 0.1 + 0.15 = 1.25, which is where the two
    // bounds come from.
    EXPECT_GT(human.m_RootX.t.y, 1.0f);
    EXPECT_LT(human.m_RootX.t.y, 1.3f);
}

TEST_F(HumanoidMakingTest, ChestNeckAndShouldersMayBeLeftOut)
{
    std::string error;
    // The bones keep their human names in the table; leaveOut alone takes them out of the human
    // mapping.
    Avatar* avatar = Load(
        FigureSource(", \"leaveOut\": [\"Chest\", \"Neck\", \"LeftShoulder\", \"RightShoulder\"]"), error);
    ASSERT_NE(avatar, nullptr) << error;
    ASSERT_TRUE(avatar->IsHuman());
    const mecanim::Human& human = *avatar->GetConstant()->m_Human;
    EXPECT_EQ(human.m_HumanBoneIndex[mecanim::human::kChest], -1);
    EXPECT_EQ(human.m_HumanBoneIndex[mecanim::human::kRightShoulder], -1);
    // The head still maps to row 10 although the neck and chest above it are unmapped, and all 30
    // nodes stay in the skeleton: leaving out a human bone removes no bone.
    EXPECT_EQ(human.m_HumanBoneIndex[mecanim::human::kHead], 10);
    EXPECT_EQ(human.m_Skeleton->m_Node.size(), 30u);
}

TEST_F(HumanoidMakingTest, UnusableTablesAreRefused)
{
    struct Case
    {
        std::string source;
        const char* reason;
    };
    // Each table breaks one rule. Dropping row 1 takes away LeftUpperLeg, and Head is not among
    // the bones that may be left out. Then come a bone that is its own parent (index 1, parent 1),
    // two children of one bone with the same name, an unknown human name, and a quaternion of
    // length zero, which cannot be normalised. An empty bone list and a make without a humanoid
    // share one message.
    const Case cases[] = {
        {FigureSource("", 1), "lack a human bone every humanoid needs"},
        {FigureSource(", \"leaveOut\": [\"Head\"]"), "\"leaveOut\" names Chest, Neck"},
        {"{\"objects\": [{\"class\": \"Avatar\", \"make\": {\"humanoid\": {\"bones\": [{\"name\": \"a\", "
         "\"parent\": "
         "-1}, {\"name\": \"b\", \"parent\": 1}]}}}]}",
         "every other bone's parent is an earlier bone"},
        {"{\"objects\": [{\"class\": \"Avatar\", \"make\": {\"humanoid\": {\"bones\": [{\"name\": \"a\", "
         "\"parent\": "
         "-1}, {\"name\": \"b\", \"parent\": 0}, {\"name\": \"b\", \"parent\": 0}]}}}]}",
         "bone path \"a/b\" is given twice"},
        {"{\"objects\": [{\"class\": \"Avatar\", \"make\": {\"humanoid\": {\"bones\": [{\"name\": \"a\", "
         "\"parent\": "
         "-1, \"human\": \"Tail\"}]}}}]}",
         "\"human\" names one of the human bones"},
        {"{\"objects\": [{\"class\": \"Avatar\", \"make\": {\"humanoid\": {\"bones\": [{\"name\": \"a\", "
         "\"parent\": "
         "-1, \"rotation\": [0, 0, 0, 0]}]}}}]}",
         "is not a rotation"},
        {"{\"objects\": [{\"class\": \"Avatar\", \"make\": {\"humanoid\": {\"bones\": []}}}]}",
         "a humanoid \"make\""},
        {"{\"objects\": [{\"class\": \"Avatar\", \"make\": {\"shape\": 1}}]}", "a humanoid \"make\""},
    };
    for (const Case& test : cases)
    {
        // A new string for each case, so that a message left from the one before cannot satisfy
        // the search.
        std::string error;
        EXPECT_EQ(Load(test.source, error), nullptr);
        // The reason is checked as well as the null, so a table refused for a different fault does
        // not pass.
        EXPECT_NE(error.find(test.reason), std::string::npos) << error;
    }
}
} // namespace
