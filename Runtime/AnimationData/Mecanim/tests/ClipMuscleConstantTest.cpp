/*
 * Writes muscle clip constants to bytes, reads them back through a second allocator and checks
 * values and byte layout. MakeRunnerLike fills a record with recognisable values and
 * ExpectRunnerLike checks the same ones, so the two must change together. The plain stream, the
 * swapped stream and the reader driven by a type tree go through that pair. Further tests cover a
 * version 1 record, the lookup between curve names and slots, and the checksum behind name IDs.
 */
#include "Runtime/AnimationData/Mecanim/ClipMuscleConstant.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimationData/Mecanim/tests/MecanimTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using mecanim::ClipMuscleConstant;
using mecanim::memory::ChainedAllocator;

// Blob bytes of a ClipMuscleConstant up to m_IndexArray: pose, three start transforms, speed, an
// empty Clip inline and the six floats.
constexpr size_t kPoseFloats = 12 + 4 + 4 + 1 + 4 * (12 + 1 + 1 + 4 + 1) + 2 * (12 + 1 + 20 + 4) + 1 + 52;
constexpr size_t kEmptyClipBytes = 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4;

TEST(ClipMuscleConstantTest, DefaultIsWrittenWithItsClipAndBinding)
{
    ChainedAllocator allocator(4096);
    ClipMuscleConstant* muscle = allocator.Construct<ClipMuscleConstant>();
    ASSERT_NE(muscle, nullptr);
    // Write gets the allocator that holds the record, because links that are still null are given
    // their records from it during the write.
    const std::vector<uint8_t> bytes = MecanimTest::Write(*muscle, &allocator);
    ASSERT_FALSE(muscle->m_Clip.IsNull()); // the writer made the empty records
    ASSERT_FALSE(muscle->m_Clip->m_Binding.IsNull());

    // The pose takes 224 floats = 896 bytes, the start transforms 144, the speed 16, the empty
    // clip 36 and the six floats 24, so the array's count sits at byte 1116.
    const size_t indexAt = kPoseFloats * 4 + 3 * 48 + 16 + kEmptyClipBytes + 6 * 4;
    ASSERT_GE(bytes.size(), indexAt + 4 + 134 * 4 + 4 + 12);
    int32_t count = 0;
    std::memcpy(&count, &bytes[indexAt], 4);
    EXPECT_EQ(count, 134);
    // 1116 + 4 + 536 + 4 + 12 gives 1672 bytes; the ten one-byte flags take two bytes of padding
    // to reach 12.
    EXPECT_EQ(bytes.size(), indexAt + 4 + 134 * 4 + 4 + 12); // delta count, ten flags, padding

    ChainedAllocator readAllocator(4096);
    ClipMuscleConstant* back = readAllocator.Construct<ClipMuscleConstant>();
    // The reader must stop exactly at the end, so a field skipped or read twice shows up even if
    // the values happen to match.
    EXPECT_EQ(MecanimTest::Read(*back, bytes, &readAllocator), bytes.size());
    EXPECT_EQ(back->m_StopTime, 1.0f);
    EXPECT_TRUE(back->m_KeepOriginalPositionY);
    for (int32_t index : back->m_IndexArray)
        EXPECT_EQ(index, -1);
    ASSERT_FALSE(back->m_Clip.IsNull());
    EXPECT_EQ(back->m_Clip->m_DenseClip.m_SampleArray.size(), 0u);
    ASSERT_FALSE(back->m_Clip->m_Binding.IsNull());
    EXPECT_EQ(back->m_Clip->m_Binding->m_ValueArray.size(), 0u);
    EXPECT_EQ(back->m_DeltaPose.m_RootX.q.w, 1.0f);
}

// Everything is built in the caller's allocator, so the returned record is valid only while that
// allocator lives.
ClipMuscleConstant* MakeRunnerLike(ChainedAllocator& allocator)
{
    ClipMuscleConstant* muscle = allocator.Construct<ClipMuscleConstant>();
    mecanim::Clip* clip = allocator.Construct<mecanim::Clip>();
    muscle->m_Clip.Set(clip);
    clip->m_DenseClip.m_FrameCount = 3;
    clip->m_DenseClip.m_CurveCount = 2;
    clip->m_DenseClip.m_SampleRate = 30;
    // 3 frames of 2 curves need 6 samples; they rise from 0 in steps of 0.5, so the last is 2.5.
    clip->m_DenseClip.m_SampleArray.Resize(6, &allocator);
    for (uint32_t i = 0; i < 6; ++i)
        clip->m_DenseClip.m_SampleArray[i] = 0.5f * float(i);
    mecanim::ValueArrayConstant* binding = allocator.Construct<mecanim::ValueArrayConstant>();
    clip->m_Binding.Set(binding);
    binding->m_ValueArray.Resize(2, &allocator);
    binding->m_ValueArray[0].m_TypeID = mecanim::PositionXID();
    binding->m_ValueArray[1].m_TypeID = mecanim::QuaternionXID();
    muscle->m_StopTime = 0.8f;
    muscle->m_AverageSpeed = {3, 4, 0, 0};
    muscle->m_LoopTime = true;
    muscle->m_IndexArray[14] = 1;
    muscle->m_ValueArrayDelta.Resize(2, &allocator);
    muscle->m_ValueArrayDelta[1].m_Stop = 2.5f;
    return muscle;
}

void ExpectRunnerLike(const ClipMuscleConstant& back)
{
    EXPECT_FLOAT_EQ(back.m_StopTime, 0.8f);
    EXPECT_EQ(back.m_AverageSpeed.y, 4.0f);
    EXPECT_TRUE(back.m_LoopTime);
    EXPECT_EQ(back.m_IndexArray[14], 1);
    // Sizes are asserted before indexing. A failed ASSERT leaves only this helper, and the calling
    // test goes on.
    ASSERT_EQ(back.m_ValueArrayDelta.size(), 2u);
    EXPECT_EQ(back.m_ValueArrayDelta[1].m_Stop, 2.5f);
    ASSERT_FALSE(back.m_Clip.IsNull());
    ASSERT_EQ(back.m_Clip->m_DenseClip.m_SampleArray.size(), 6u);
    EXPECT_EQ(back.m_Clip->m_DenseClip.m_SampleArray[5], 2.5f);
    EXPECT_EQ(back.m_Clip->m_DenseClip.m_SampleRate, 30.0f);
    ASSERT_FALSE(back.m_Clip->m_Binding.IsNull());
    ASSERT_EQ(back.m_Clip->m_Binding->m_ValueArray.size(), 2u);
    EXPECT_EQ(back.m_Clip->m_Binding->m_ValueArray[1].m_TypeID, mecanim::QuaternionXID());
}

class MuscleRoundTripTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(MuscleRoundTripTest, StreamKeepsEveryRecord)
{
    const bool swapped = GetParam();
    ChainedAllocator allocator(4096);
    ClipMuscleConstant* muscle = MakeRunnerLike(allocator);
    const std::vector<uint8_t> bytes = MecanimTest::Write(*muscle, &allocator, swapped);
    ChainedAllocator readAllocator(4096);
    ClipMuscleConstant* back = readAllocator.Construct<ClipMuscleConstant>();
    EXPECT_EQ(MecanimTest::Read(*back, bytes, &readAllocator, swapped), bytes.size());
    ExpectRunnerLike(*back);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, MuscleRoundTripTest, ::testing::Values(false, true));

TEST(ClipMuscleConstantTest, ConvertingReadFollowsTheTypeTree)
{
    ChainedAllocator allocator(4096);
    ClipMuscleConstant* muscle = MakeRunnerLike(allocator);
    TypeTree tree;
    // The tree comes from the same type that is written, so this covers the converting path with
    // matching layouts, not with a changed one.
    MecanimTest::MakeTree(*muscle, tree);
    EXPECT_STREQ(tree.GetString(tree.NodeAt(0).m_TypeStrOffset), "ClipMuscleConstant");
    EXPECT_EQ(tree.NodeAt(0).m_Version, 2);
    const std::vector<uint8_t> bytes = MecanimTest::Write(*muscle, &allocator);
    ChainedAllocator readAllocator(4096);
    ClipMuscleConstant* back = readAllocator.Construct<ClipMuscleConstant>();
    MecanimTest::SafeRead(*back, tree, bytes, &readAllocator);
    ExpectRunnerLike(*back);
}

TEST(ClipMuscleConstantTest, VersionOneLoopBlendMeansLoopTime)
{
    ChainedAllocator allocator(4096);
    ClipMuscleConstant* muscle = allocator.Construct<ClipMuscleConstant>();
    muscle->m_LoopBlend = true;
    TypeTree tree;
    MecanimTest::MakeTree(*muscle, tree);
    // Only the version in the tree changes; the bytes are still written by the current code. That
    // is enough for the reader to treat the record as version 1 and carry m_LoopBlend over into
    // m_LoopTime.
    tree.NodeAt(0).m_Version = 1;
    const std::vector<uint8_t> bytes = MecanimTest::Write(*muscle, &allocator);
    ChainedAllocator readAllocator(4096);
    ClipMuscleConstant* back = readAllocator.Construct<ClipMuscleConstant>();
    MecanimTest::SafeRead(*back, tree, bytes, &readAllocator);
    EXPECT_TRUE(back->m_LoopTime);
}

struct CurveSlotCase
{
    const char* name;
    int slot;
};

class MuscleCurveIndexTest : public ::testing::TestWithParam<CurveSlotCase>
{
};

TEST_P(MuscleCurveIndexTest, NameIDsFindTheirSlot)
{
    const CurveSlotCase c = GetParam();
    EXPECT_EQ(mecanim::GetMuscleCurveIndex(mecanim::CRCKey(c.name)), c.slot);
    // A slot of -1 means the name is unknown, so there is no name to look up in reverse.
    if (c.slot >= 0)
    {
        EXPECT_STREQ(mecanim::GetMuscleCurveName(c.slot), c.name);
    }
}

// The cases sit at the ends and at group borders: 0 and 133 are the first and last of 134 slots,
// while 13 and 14, and 41 and 42, are neighbours from different groups.
INSTANTIATE_TEST_SUITE_P(Slots, MuscleCurveIndexTest,
                         ::testing::Values(CurveSlotCase{"MotionT.x", 0}, CurveSlotCase{"RootQ.w", 13},
                                           CurveSlotCase{"LeftFootT.x", 14}, CurveSlotCase{"RightHandQ.w", 41},
                                           CurveSlotCase{"Spine Front-Back", 42},
                                           CurveSlotCase{"LeftHand.Thumb.Spread", 95},
                                           CurveSlotCase{"RightHand.Little.3 Stretched", 133},
                                           CurveSlotCase{"NotACurve", -1}));

TEST(CurveIDTest, NameIDsAreTheCrcOfTheName)
{
    // 0xCBF43926 is the standard CRC-32 check value for this digit string.
    EXPECT_EQ(mecanim::CRCKey("123456789"), 0xCBF43926u);
    EXPECT_EQ(mecanim::PositionXID(), mecanim::CRCKey("PositionX"));
    EXPECT_NE(mecanim::QuaternionXID(), mecanim::ScaleXID());
}
} // namespace
