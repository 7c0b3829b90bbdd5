/*
 * Tests how an Avatar keeps, converts and repairs its mecanim constant when it is stored, loaded
 * and checked. Most tests build a source avatar in memory, corrupt or age one part of it, push it
 * through WriteAvatar and a plain or converting read, then inspect the avatar that comes back. The
 * checks for bad human and root-motion data depend on CheckConsistency and compare the logged
 * errors with an exact expected list. Those errors go through one static list, so the fixtures
 * clear it and install the log callback before each test and remove the callback afterwards. In
 * the helpers, linked parts have to be in place before the constant's size is measured.
 */
#include "Runtime/AnimationData/Avatar.h"
#include "Runtime/AnimationData/tests/AnimationClipTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/PlatformServices/Log.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Owns one produced Avatar for the length of a test and destroys it at scope end, also when an
// ASSERT leaves the test early. Copying is deleted because two holders of one pointer would
// destroy the same object twice.
class AvatarHolder
{
public:
    AvatarHolder()
    {
        // Produce gets only a class ID, so the classes are registered before it is called. Each
        // holder repeats this call, so it has to tolerate being run many times.
        ClipTest::EnsureClassesRegistered();
        m_Avatar = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    ~AvatarHolder() { DestroySingleObject(m_Avatar); }
    AvatarHolder(const AvatarHolder&) = delete;
    AvatarHolder& operator=(const AvatarHolder&) = delete;
    Avatar* operator->() const { return m_Avatar; }
    Avatar& operator*() const { return *m_Avatar; }

private:
    Avatar* m_Avatar;
};

std::vector<uint8_t> WriteAvatar(Avatar& avatar, bool swapped = false)
{
    return ClipTest::WriteObjectStream(avatar, 0, swapped);
}

// Returns how many bytes the read consumed. Tests compare that with bytes.size() to prove that the
// reader and the writer agree on the layout to the last byte.
size_t ReadAvatar(Avatar& avatar, const std::vector<uint8_t>& bytes, bool swapped = false)
{
    return ClipTest::ReadObjectStream(avatar, bytes, swapped);
}

// A converting read of bytes written now, as if the stored constant had the given version.
void SafeReadAvatarAsVersion(Avatar& avatar, Avatar& source, int version)
{
    const std::vector<uint8_t> bytes = WriteAvatar(source);
    TypeTree tree;
    // The type tree is taken from the same object that produced the bytes, so it describes their
    // layout exactly. Only the version number is altered below.
    TypeTreeTransfer treeTransfer(tree, 0, &source, sizeof(Avatar));
    source.TransferTypeTree(treeTransfer);
    // Changing the version of the m_Avatar nodes leaves the bytes as they are. The converting read
    // then sees current data labelled as old, which is what triggers its upgrade steps.
    for (size_t i = 0; i < tree.NodeCount(); ++i)
        if (std::string(tree.GetString(tree.NodeAt(i).m_NameStrOffset)) == "m_Avatar")
            const_cast<TypeTreeNode&>(tree.NodeAt(i)).m_Version = SInt16(version);
    std::vector<uint8_t> copy(bytes);
    // The block is one byte longer than the data, so it is never empty. The cacher is given the
    // data length and the block size as two separate numbers for this reason.
    copy.resize(bytes.size() + 1);
    uint8_t* block = copy.data();
    // The cacher takes an array of block pointers, and here that array is the single local
    // pointer. Both block and copy must therefore outlive the transfer.
    MemoryCacherReadBlocks cacher(&block, bytes.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    avatar.TransferSafeRead(transfer);
    transfer.EndReadObject();
}

// Three avatar nodes with IDs 10, 11, 12, parents -1, 0, 1, one axes record, a translated pose.
void FillGenericConstant(Avatar& avatar, int32_t rootMotionBone)
{
    mecanim::AvatarConstant& constant = avatar.NewConstant();
    mecanim::Skeleton* skeleton = mecanim::CreateSkeleton(3, 1, avatar.GetAllocator());
    for (uint32_t i = 0; i < 3; ++i)
    {
        skeleton->m_ID[i] = 10 + i;
        // Gives parents -1, 0, 1: node 0 is the root and each parent comes before its child, the
        // order the load checks ask for.
        skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
    }
    skeleton->m_AxesArray[0].m_Length = 2;
    constant.m_AvatarSkeleton.Set(skeleton);
    // The pose is sized from the skeleton, so the skeleton has to exist first. The translation on
    // node 2 and the axes length above are marker values that tests look for after a copy or a
    // read.
    mecanim::SkeletonPose* pose = mecanim::CreateSkeletonPose(*skeleton, avatar.GetAllocator());
    pose->m_X[2].t.y = 5;
    constant.m_AvatarSkeletonPose.Set(pose);
    // Only the bone index is set; the root-motion skeleton, its pose and its index array stay
    // unset. The upgrade tests rely on that, since whatever they find there must have come from
    // the read.
    constant.m_RootMotionBoneIndex = rootMotionBone;
    // Measured last, because parts linked after this call would not be counted in the stored size.
    avatar.m_AvatarSize = avatar.MeasureConstantSize();
}

// With version 1 and a valid root-motion bone, the read is expected to fill the root-motion
// skeleton, pose and index array from the avatar's own, as the source has none of them.
TEST(AvatarUpgradeTest, VersionOneCopiesTheSkeletonForTheRootMotionBone)
{
    AvatarHolder source;
    FillGenericConstant(*source, 2);
    AvatarHolder avatar;
    SafeReadAvatarAsVersion(*avatar, *source, 1);
    const mecanim::AvatarConstant* constant = avatar->GetConstant();
    ASSERT_NE(constant, nullptr);
    ASSERT_FALSE(constant->m_RootMotionSkeleton.IsNull());
    const mecanim::Skeleton& copy = *constant->m_RootMotionSkeleton;
    ASSERT_EQ(copy.m_Node.size(), 3u);
    EXPECT_EQ(copy.m_ID[2], 12u);
    EXPECT_EQ(copy.m_Node[2].m_ParentId, 1);
    ASSERT_EQ(copy.m_AxesArray.size(), 1u);
    EXPECT_FLOAT_EQ(copy.m_AxesArray[0].m_Length, 2.0f);
    ASSERT_FALSE(constant->m_RootMotionSkeletonPose.IsNull());
    EXPECT_FLOAT_EQ(constant->m_RootMotionSkeletonPose->m_X[2].t.y, 5.0f);
    ASSERT_EQ(constant->m_RootMotionSkeletonIndexArray.size(), 3u);
    // The copy has the same nodes in the same order as the avatar skeleton, so node i maps to i.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(constant->m_RootMotionSkeletonIndexArray[i], i);
}

// Each half breaks one condition of the upgrade tested above: first version 1 without a bone (-1),
// then bone 2 with version 3. In both the root-motion parts must stay empty.
TEST(AvatarUpgradeTest, NoRootMotionBoneOrVersionThreeIsReadAsStored)
{
    AvatarHolder none;
    FillGenericConstant(*none, -1);
    AvatarHolder fromOne;
    SafeReadAvatarAsVersion(*fromOne, *none, 1);
    ASSERT_NE(fromOne->GetConstant(), nullptr);
    // The source never linked this skeleton, yet it is dereferenced here: an unset link is
    // expected to read back as an empty skeleton and not as null.
    EXPECT_TRUE(fromOne->GetConstant()->m_RootMotionSkeleton->m_Node.empty());
    EXPECT_TRUE(fromOne->GetConstant()->m_RootMotionSkeletonIndexArray.empty());

    AvatarHolder withBone;
    FillGenericConstant(*withBone, 2);
    AvatarHolder fromThree;
    SafeReadAvatarAsVersion(*fromThree, *withBone, 3);
    ASSERT_NE(fromThree->GetConstant(), nullptr);
    EXPECT_EQ(fromThree->GetConstant()->m_RootMotionBoneIndex, 2);
    EXPECT_TRUE(fromThree->GetConstant()->m_RootMotionSkeleton->m_Node.empty());
    EXPECT_TRUE(fromThree->GetConstant()->m_RootMotionSkeletonIndexArray.empty());
}

// The two arrays are inverse maps. stored[h] is the avatar node of human node h, and expected[a]
// is the human node of avatar node a, with -1 meaning no counterpart on either side.
struct ReverseIndexCase
{
    std::vector<int32_t> stored;
    std::vector<int32_t> expected;
};

class AvatarReverseIndexTest : public ::testing::TestWithParam<ReverseIndexCase>
{
};

// A human of three nodes over four avatar nodes; a short stored index or an index past the avatar
// skeleton must not be read or written out of bounds.
TEST_P(AvatarReverseIndexTest, VersionTwoBuildsTheReverseWithinBounds)
{
    AvatarHolder source;
    mecanim::AvatarConstant& constant = source->NewConstant();
    mecanim::memory::ChainedAllocator& allocator = source->GetAllocator();
    constant.m_AvatarSkeleton.Set(mecanim::CreateSkeleton(4, 0, allocator));
    mecanim::Human* human = allocator.Construct<mecanim::Human>();
    human->m_Skeleton.Set(mecanim::CreateSkeleton(3, 0, allocator));
    constant.m_Human.Set(human);
    // The length comes from the case and not from the three human nodes, so an index array with
    // only two entries can be stored.
    ASSERT_TRUE(constant.m_HumanSkeletonIndexArray.Resize(GetParam().stored.size(), &allocator));
    for (size_t i = 0; i < GetParam().stored.size(); ++i)
        constant.m_HumanSkeletonIndexArray[i] = GetParam().stored[i];
    source->m_AvatarSize = source->MeasureConstantSize();

    AvatarHolder avatar;
    SafeReadAvatarAsVersion(*avatar, *source, 2);
    ASSERT_NE(avatar->GetConstant(), nullptr);
    const mecanim::BlobArray<int32_t>& reverse = avatar->GetConstant()->m_HumanSkeletonReverseIndexArray;
    // The reverse array has one entry per avatar node, so its length is 4 even when fewer human
    // nodes are mapped.
    ASSERT_EQ(reverse.size(), GetParam().expected.size());
    for (size_t j = 0; j < reverse.size(); ++j)
        EXPECT_EQ(reverse[j], GetParam().expected[j]) << "entry " << j;
    EXPECT_TRUE(avatar->IsHuman());
}

// In the first case human node 0 maps to avatar node 1 and human node 2 to avatar node 2, so
// reverse[1] is 0, reverse[2] is 2 and the rest are -1. In the second, 9 lies past the four avatar
// nodes and is dropped, and human node 2 has no entry at all, which leaves only reverse[1] set.
INSTANTIATE_TEST_SUITE_P(StoredIndices, AvatarReverseIndexTest,
                         ::testing::Values(ReverseIndexCase{{1, -1, 2}, {-1, 0, 2, -1}},
                                           ReverseIndexCase{{1, 9}, {-1, 0, -1, -1}}));

// The human index array is left empty on purpose, so CheckConsistency has to rebuild it by
// matching node IDs. Human ID 6 is found at avatar node 2, and 99 matches nothing and gives -1.
TEST(AvatarRepairTest, HumanIndexIsRebuiltByIdAndGenericStaysUnchanged)
{
    AvatarHolder avatar;
    mecanim::AvatarConstant& constant = avatar->NewConstant();
    mecanim::memory::ChainedAllocator& allocator = avatar->GetAllocator();
    mecanim::Skeleton* skeleton = mecanim::CreateSkeleton(3, 0, allocator);
    const uint32_t avatarIds[3] = {4, 5, 6};
    for (int i = 0; i < 3; ++i)
        skeleton->m_ID[i] = avatarIds[i];
    constant.m_AvatarSkeleton.Set(skeleton);
    mecanim::Human* human = allocator.Construct<mecanim::Human>();
    mecanim::Skeleton* humanSkeleton = mecanim::CreateSkeleton(2, 0, allocator);
    humanSkeleton->m_ID[0] = 6;
    humanSkeleton->m_ID[1] = 99;
    human->m_Skeleton.Set(humanSkeleton);
    constant.m_Human.Set(human);
    avatar->CheckConsistency();
    // The reference taken before the check is still used here, so the test also depends on the
    // constant being repaired in place.
    ASSERT_EQ(constant.m_HumanSkeletonIndexArray.size(), 2u);
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray[0], 2);
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray[1], -1);

    // Without a human there is nothing to map, so the check must leave the index array empty.
    AvatarHolder generic;
    FillGenericConstant(*generic, -1);
    generic->CheckConsistency();
    EXPECT_FALSE(generic->IsHuman());
    EXPECT_TRUE(generic->GetConstant()->m_HumanSkeletonIndexArray.empty());
}

// The parameter says whether the stream is written and read with swapped byte order.
class AvatarStoredFormTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(AvatarStoredFormTest, RoundTripKeepsConstantAndPaths)
{
    const bool swapped = GetParam();
    AvatarHolder source;
    FillGenericConstant(*source, 1);
    source->m_TOS[0] = "";
    source->m_TOS[mecanim::CRCKey("Hips")] = "Hips";
    const std::vector<uint8_t> bytes = WriteAvatar(*source, swapped);
    AvatarHolder back;
    EXPECT_EQ(ReadAvatar(*back, bytes, swapped), bytes.size());
    ASSERT_NE(back->GetConstant(), nullptr);
    EXPECT_EQ(back->m_AvatarSize, source->m_AvatarSize);
    EXPECT_EQ(back->GetConstant()->m_RootMotionBoneIndex, 1);
    EXPECT_EQ(back->GetConstant()->m_AvatarSkeleton->m_ID[1], 11u);
    EXPECT_FLOAT_EQ(back->GetConstant()->m_AvatarSkeletonPose->m_X[2].t.y, 5.0f);
    ASSERT_EQ(back->m_TOS.size(), 2u);
    // Indexing m_TOS with an absent key would add an entry, which is why the count is asserted
    // first.
    EXPECT_EQ(back->m_TOS[mecanim::CRCKey("Hips")], "Hips");
    EXPECT_FALSE(back->IsHuman());
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, AvatarStoredFormTest, ::testing::Bool());

// A plain TEST, so it runs once in the unswapped order and not once for each value of the
// ByteOrders suite.
TEST(AvatarStoredFormTest, RepeatedPathIdKeepsTheFirstPath)
{
    AvatarHolder source;
    source->m_TOS[5] = "a";
    source->m_TOS[6] = "b";
    std::vector<uint8_t> bytes = WriteAvatar(*source);
    // The last entry: ID, length 1, "b" padded to 4.
    const uint32_t repeated = 5;
    // The last entry takes 12 bytes: 4 for the ID, 4 for the length and 4 for the padded text.
    // Overwriting the first four turns ID 6 into 5, so the stream holds 5 with "a" and then 5 with
    // "b". This relies on entries being written in ascending ID order.
    std::memcpy(&bytes[bytes.size() - 12], &repeated, 4);
    AvatarHolder back;
    // An entry from before the read must not survive it. With the repeated ID also collapsed,
    // exactly one entry is left.
    back->m_TOS[77] = "left over";
    EXPECT_EQ(ReadAvatar(*back, bytes), bytes.size());
    ASSERT_EQ(back->m_TOS.size(), 1u);
    EXPECT_EQ(back->m_TOS[5], "a");
}

TEST(AvatarStoredFormTest, AvatarWithoutConstantWritesADefaultOne)
{
    AvatarHolder source;
    EXPECT_EQ(source->GetConstant(), nullptr);
    EXPECT_FALSE(source->IsHuman());
    // There is no constant to measure, so this arbitrary size shows that the stored number is
    // carried through as it is.
    source->m_AvatarSize = 1234;
    const std::vector<uint8_t> bytes = WriteAvatar(*source);
    AvatarHolder back;
    EXPECT_EQ(ReadAvatar(*back, bytes), bytes.size());
    EXPECT_EQ(back->m_AvatarSize, 1234u);
    // Reading always leaves a constant behind, even if the source had none: a default one with
    // bone -1 and a linked but empty skeleton.
    ASSERT_NE(back->GetConstant(), nullptr);
    EXPECT_EQ(back->GetConstant()->m_RootMotionBoneIndex, -1);
    EXPECT_FALSE(back->GetConstant()->m_AvatarSkeleton.IsNull());
    EXPECT_TRUE(back->GetConstant()->m_AvatarSkeleton->m_Node.empty());
}

// The log callback is a plain function without a context argument, so the messages are gathered in
// a static list. It outlives each test and has to be cleared before the next one uses it.
std::vector<std::string>& AvatarErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

void RecordAvatarError(const std::string& message, const std::string&, int)
{
    AvatarErrors().push_back(message);
}

// A sound stored human: 24 nodes in a chain, one per body bone, the same skeleton for the avatar,
// a left hand on the last three nodes; the change corrupts one raw field before it is written.
void FillHumanConstant(Avatar& avatar, const std::function<void(mecanim::AvatarConstant&, mecanim::Human&)>& change)
{
    mecanim::AvatarConstant& constant = avatar.NewConstant();
    mecanim::memory::ChainedAllocator& allocator = avatar.GetAllocator();
    const uint32_t count = mecanim::kHumanBoneCount;
    // Avatar and human get separate skeletons with equal content, so a case can damage one and
    // leave the other sound. Which of the two is damaged decides whether the avatar turns generic
    // or loses its constant.
    mecanim::Skeleton* skeletons[2] = {mecanim::CreateSkeleton(count, 1, allocator),
                                       mecanim::CreateSkeleton(count, 1, allocator)};
    for (mecanim::Skeleton* skeleton : skeletons)
        for (uint32_t i = 0; i < count; ++i)
        {
            // Both skeletons carry the same IDs, so the index array built below from matching IDs
            // maps each human node i to avatar node i.
            skeleton->m_ID[i] = 500 + i;
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            // Even nodes use axes record 0, the only one there is, and odd nodes have none. Both
            // forms must pass the check.
            skeleton->m_Node[i].m_AxesId = i % 2 == 0 ? 0 : -1;
        }
    constant.m_AvatarSkeleton.Set(skeletons[0]);
    constant.m_AvatarSkeletonPose.Set(mecanim::CreateSkeletonPose(*skeletons[0], allocator));
    mecanim::Human* human = allocator.Construct<mecanim::Human>();
    human->m_Skeleton.Set(skeletons[1]);
    human->m_SkeletonPose.Set(mecanim::CreateSkeletonPose(*skeletons[1], allocator));
    for (int b = 0; b < mecanim::kHumanBoneCount; ++b)
        human->m_HumanBoneIndex[b] = b;
    mecanim::Hand* hand = allocator.Construct<mecanim::Hand>();
    // Sets hand entries 0 to 2 to nodes 21, 22 and 23, the last valid indices in a skeleton of 24.
    for (int p = 0; p < 3; ++p)
        hand->m_HandBoneIndex[p] = 21 + p;
    human->m_LeftHand.Set(hand);
    human->m_HasLeftHand = true;
    constant.m_Human.Set(human);
    ASSERT_TRUE(mecanim::SkeletonBuildIndexArray(*skeletons[1], *skeletons[0], constant.m_HumanSkeletonIndexArray,
                                                 allocator));
    // Runs once everything is linked and the index array is built, so no later step overwrites the
    // damage, and before measuring, so the size matches what is written.
    change(constant, *human);
    avatar.m_AvatarSize = avatar.MeasureConstantSize();
}

// The flags describe three outcomes: everything kept, the human dropped but the skeleton kept, or
// the whole constant replaced by a default. A case that loses its skeleton also loses its human.
struct RefusalCase
{
    // Becomes the last part of the test name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    std::function<void(mecanim::AvatarConstant&, mecanim::Human&)> change;
    bool keepsHuman;
    bool keepsSkeleton;
};

class AvatarRefusalTest : public ::testing::TestWithParam<RefusalCase>
{
protected:
    void SetUp() override
    {
        AvatarErrors().clear();
        SetLogCallback(&RecordAvatarError, false);
    }
    // Without this the callback would stay installed and go on collecting messages from tests that
    // run later.
    void TearDown() override { SetLogCallback(nullptr, false); }
};

TEST_P(AvatarRefusalTest, StoredHumanIsCheckedOnLoad)
{
    AvatarHolder source;
    source->SetName("Runner");
    FillHumanConstant(*source, GetParam().change);
    AvatarHolder avatar;
    // The messages quote the avatar's name, so the reading avatar is given the one that the
    // expected texts contain.
    avatar->SetName("Runner");
    const std::vector<uint8_t> bytes = WriteAvatar(*source);
    // A corrupt constant must still be consumed in full. Errors from this read and from the check
    // below land in the same list, so the test does not fix which of the two steps reports a
    // fault.
    EXPECT_EQ(ReadAvatar(*avatar, bytes), bytes.size());
    avatar->CheckConsistency();
    ASSERT_NE(avatar->GetConstant(), nullptr);
    EXPECT_EQ(avatar->IsHuman(), GetParam().keepsHuman);
    const mecanim::OffsetPtr<mecanim::Skeleton>& skeleton = avatar->GetConstant()->m_AvatarSkeleton;
    // A null skeleton link counts as zero nodes, so a default constant passes with or without a
    // linked skeleton.
    EXPECT_EQ(skeleton.IsNull() ? 0u : skeleton->m_Node.size(), GetParam().keepsSkeleton ? 24u : 0u);
    std::vector<std::string> expected;
    // The lost skeleton is tested first because it outranks the human: such a case reports the
    // corrupt constant alone, although its human is gone too.
    if (!GetParam().keepsSkeleton)
        expected.push_back("Avatar 'Runner': the stored avatar constant (" + std::to_string(source->m_AvatarSize) +
                           " bytes) is corrupt or could not be allocated; the avatar keeps a default constant");
    else if (!GetParam().keepsHuman)
        expected.push_back("Avatar 'Runner': its human description lacks a bone the humanoid computations need or "
                           "indexes outside its skeleton; the avatar is used as a generic avatar");
    // Compares the whole list, so a sound avatar must log nothing and a refused one must log
    // exactly one message.
    EXPECT_EQ(AvatarErrors(), expected);
    // A second check finds nothing more to refuse.
    avatar->CheckConsistency();
    // The list is not cleared in between, so an unchanged count means the first check left the
    // constant in a state that passes.
    EXPECT_EQ(AvatarErrors().size(), expected.size());
}

// Damage to the human part makes the avatar generic, while damage to the avatar's own skeleton or
// pose, in the last two cases, costs it the whole constant.
INSTANTIATE_TEST_SUITE_P(
    Humans, AvatarRefusalTest,
    ::testing::Values(
        RefusalCase{"Sound", [](mecanim::AvatarConstant&, mecanim::Human&) {}, true, true},
        RefusalCase{"WithoutChestNeckOrShoulders",
                    [](mecanim::AvatarConstant&, mecanim::Human& human) {
                        // These nine body bones are optional: with -1 in all of them the human is
                        // still accepted without a message. The next case clears bone 1, which is
                        // required, and loses the human.
                        for (int b : {8, 9, 11, 12, 19, 20, 21, 22, 23})
                            human.m_HumanBoneIndex[b] = -1;
                    },
                    true, true},
        RefusalCase{"LacksLeftUpperLeg",
                    [](mecanim::AvatarConstant&, mecanim::Human& human) { human.m_HumanBoneIndex[1] = -1; }, false,
                    true},
        RefusalCase{"ParentAfterChild",
                    [](mecanim::AvatarConstant&, mecanim::Human& human) {
                        // Node 3 would need its parent 5 before that one is computed. Only the
                        // human's skeleton is touched, so the avatar survives as generic.
                        human.m_Skeleton->m_Node[3].m_ParentId = 5;
                    },
                    false, true},
        RefusalCase{"ShortPose",
                    [](mecanim::AvatarConstant&, mecanim::Human& human) {
                        // Points the array at its own data with a smaller count, leaving 20
                        // transforms for 24 nodes.
                        human.m_SkeletonPose->m_X.Adopt(human.m_SkeletonPose->m_X.data(), 20);
                    },
                    false, true},
        RefusalCase{"BoneOutsideTheSkeleton",
                    [](mecanim::AvatarConstant&, mecanim::Human& human) { human.m_HumanBoneIndex[23] = 24; }, false,
                    true},
        RefusalCase{"AxesOutsideTheArray",
                    [](mecanim::AvatarConstant&, mecanim::Human& human) {
                        // The skeleton has one axes record, so 1 is the first index past the end.
                        human.m_Skeleton->m_Node[4].m_AxesId = 1;
                    },
                    false, true},
        RefusalCase{"HandOutsideTheSkeleton",
                    [](mecanim::AvatarConstant&, mecanim::Human& human) {
                        // Entry 14 is not one of the three the helper fills, so the check has to
                        // look beyond the first fingers of the hand.
                        human.m_LeftHand->m_HandBoneIndex[14] = 30;
                    },
                    false, true},
        RefusalCase{"HumanIndexOutsideTheAvatar",
                    [](mecanim::AvatarConstant& constant, mecanim::Human&) {
                        // The avatar's nodes run from 0 to 23, so 24 is one past the last.
                        constant.m_HumanSkeletonIndexArray[3] = 24;
                    },
                    false, true},
        // A claimed hand stored without its link reads back as a hand whose bones are all absent.
        RefusalCase{"ClaimedHandWithoutLink",
                    [](mecanim::AvatarConstant&, mecanim::Human& human) {
                        human.m_RightHand.Set(nullptr);
                        human.m_HasRightHand = true;
                    },
                    true, true},
        RefusalCase{"AvatarSkeletonParentAfterChild",
                    [](mecanim::AvatarConstant& constant, mecanim::Human&) {
                        // A node that is its own parent is refused too: a parent index must be
                        // strictly smaller than the child's.
                        constant.m_AvatarSkeleton->m_Node[2].m_ParentId = 2;
                    },
                    false, false},
        RefusalCase{"AvatarPoseShort",
                    [](mecanim::AvatarConstant& constant, mecanim::Human&) {
                        constant.m_AvatarSkeletonPose->m_X.Adopt(constant.m_AvatarSkeletonPose->m_X.data(), 3);
                    },
                    false, false}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A user linked to an avatar is told once when that avatar has loaded and once when it is
// destroyed. The probe counts both in the same counter.
TEST(AvatarUsersTest, UsersHearAfterLoadAndBeforeDestruction)
{
    AvatarHolder avatar;
    ClipTest::EnsureClassesRegistered();
    auto* user = static_cast<ControllerProbe*>(
        Object::Produce(ControllerProbe::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    UserList::AddUser(avatar->GetUserList(), user->GetUserList());
    avatar->AfterLoad(0);
    EXPECT_EQ(user->m_AvatarChanges, 1);
    // Held by a raw pointer and not by an AvatarHolder, because the test destroys it itself and
    // then looks at the counter.
    auto* doomed = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    UserList::AddUser(doomed->GetUserList(), user->GetUserList());
    DestroySingleObject(doomed);
    EXPECT_EQ(user->m_AvatarChanges, 2);
    // The user goes while the first avatar still exists, as the holder is destroyed only at scope
    // end.
    DestroySingleObject(user);
}
} // namespace

namespace
{
// A generic avatar of two nodes, "Hips" its root-motion bone, with one fault made in it.
struct RootMotionCase
{
    const char* name;
    std::function<void(mecanim::AvatarConstant&)> change;
    // True means that the index stays as it was and nothing is logged, which also covers a stored
    // -1. False expects the index to become -1 with one message.
    bool keepsBone;
};

class AvatarRootMotionCheckTest : public ::testing::TestWithParam<RootMotionCase>
{
protected:
    void SetUp() override
    {
        AvatarErrors().clear();
        SetLogCallback(&RecordAvatarError, false);
    }
    void TearDown() override { SetLogCallback(nullptr, false); }
};

// Runs the check directly on a constant built in memory, without writing or reading it. The
// root-motion skeleton is separate from the avatar's, so a case can damage it alone.
TEST_P(AvatarRootMotionCheckTest, AStoredRootMotionBoneIsCheckedOnLoad)
{
    AvatarHolder avatar;
    avatar->SetName("Runner");
    mecanim::AvatarConstant& constant = avatar->NewConstant();
    mecanim::memory::ChainedAllocator& allocator = avatar->GetAllocator();
    mecanim::Skeleton* skeletons[2] = {mecanim::CreateSkeleton(2, 0, allocator),
                                       mecanim::CreateSkeleton(2, 0, allocator)};
    for (mecanim::Skeleton* skeleton : skeletons)
        for (uint32_t i = 0; i < 2; ++i)
        {
            skeleton->m_ID[i] = i == 0 ? 0u : mecanim::CRCKey("Hips");
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        }
    constant.m_AvatarSkeleton.Set(skeletons[0]);
    constant.m_AvatarSkeletonPose.Set(mecanim::CreateSkeletonPose(*skeletons[0], allocator));
    constant.m_RootMotionBoneIndex = 1;
    constant.m_RootMotionSkeleton.Set(skeletons[1]);
    constant.m_RootMotionSkeletonPose.Set(mecanim::CreateSkeletonPose(*skeletons[1], allocator));
    ASSERT_TRUE(mecanim::SkeletonBuildIndexArray(*skeletons[1], *skeletons[0], constant.m_RootMotionSkeletonIndexArray,
                                                 allocator));
    GetParam().change(constant);
    // Copied after the change and before the check, because a refusal overwrites the index with -1
    // while the message quotes the old value.
    const int32_t stored = constant.m_RootMotionBoneIndex;

    avatar->CheckConsistency();
    ASSERT_NE(avatar->GetConstant(), nullptr);
    EXPECT_EQ(avatar->GetConstant()->m_RootMotionBoneIndex, GetParam().keepsBone ? stored : -1);
    std::vector<std::string> expected;
    if (!GetParam().keepsBone)
        expected.push_back("Avatar 'Runner': its root-motion bone " + std::to_string(stored) +
                           " lies outside its root-motion skeleton, or that skeleton indexes outside the "
                           "avatar's; the avatar is used without a root-motion bone");
    EXPECT_EQ(AvatarErrors(), expected);
    // A second check finds nothing more to refuse.
    avatar->CheckConsistency();
    EXPECT_EQ(AvatarErrors().size(), expected.size());
}

// With two nodes the valid bones are 0 and 1, so 5 is refused. Of the negative values only -1
// means no bone; -4 is refused. In the last case avatar index 2 is one past the last node.
INSTANTIATE_TEST_SUITE_P(
    RootMotion, AvatarRootMotionCheckTest,
    ::testing::Values(
        RootMotionCase{"Sound", [](mecanim::AvatarConstant&) {}, true},
        RootMotionCase{"NoBone", [](mecanim::AvatarConstant& c) { c.m_RootMotionBoneIndex = -1; }, true},
        RootMotionCase{"BonePastTheSkeleton", [](mecanim::AvatarConstant& c) { c.m_RootMotionBoneIndex = 5; }, false},
        RootMotionCase{"NegativeBone", [](mecanim::AvatarConstant& c) { c.m_RootMotionBoneIndex = -4; }, false},
        RootMotionCase{"NoRootMotionSkeleton",
                       [](mecanim::AvatarConstant& c) { c.m_RootMotionSkeleton.Set(nullptr); }, false},
        RootMotionCase{"ParentAfterChild",
                       [](mecanim::AvatarConstant& c) { c.m_RootMotionSkeleton->m_Node[1].m_ParentId = 1; }, false},
        RootMotionCase{"ShortPose",
                       [](mecanim::AvatarConstant& c) {
                           // Leaves one transform for two nodes, so the pose no longer covers the
                           // root-motion bone 1.
                           c.m_RootMotionSkeletonPose->m_X.Adopt(c.m_RootMotionSkeletonPose->m_X.data(), 1);
                       },
                       false},
        RootMotionCase{"IndexOutsideTheAvatar",
                       [](mecanim::AvatarConstant& c) { c.m_RootMotionSkeletonIndexArray[1] = 2; }, false}),
    [](const ::testing::TestParamInfo<RootMotionCase>& info) { return std::string(info.param.name); });
} // namespace
