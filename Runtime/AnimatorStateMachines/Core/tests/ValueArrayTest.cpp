// Value sets made from constants, found by ID, copied and masked.

#include "Runtime/AnimatorStateMachines/Core/ValueArray.h"
#include "Runtime/AnimatorStateMachines/Core/tests/CoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace mecanim;
using CoreTest::F4;
using CoreTest::MakeConstant;

// Compares each lane exactly, with no tolerance. That works here because the expected numbers are
// either defaults or values copied unchanged, never results of arithmetic. A failing lane does not
// stop the others from being reported.
void ExpectFloat4(const float4& v, float x, float y, float z, float w)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.w, w);
}

// Every allocation goes through the labelled heap, so the leak checker sees a destroy that
// forgets an array.
class ValueArrayTest : public ::testing::Test
{
protected:
    // Whatever a test creates with this allocator has to be destroyed with it as well. Each test
    // gets a new fixture, so nothing carries over between tests.
    memory::MecanimAllocator m_Allocator{kMemAnimation};
};

// One row of the count table: the type codes given to the constant, in order, and the number of
// slots each kind should then have. Triggers are counted under bools.
struct KindCountCase
{
    const char* name;
    std::vector<uint32_t> types;
    uint32_t bools, ints, floats, positions, quaternions, scales;
};

class ValueArrayCountsTest : public ValueArrayTest, public ::testing::WithParamInterface<KindCountCase>
{
};

// Builds a value set and a mask from the same constant and compares their array sizes kind by
// kind. The two agree on every kind but bools, where the mask has none however many the constant
// declares.
TEST_P(ValueArrayCountsTest, CountsEachKindAndMasksCarryNoBools)
{
    const KindCountCase& c = GetParam();
    ValueArrayConstant* constant = MakeConstant(c.types, m_Allocator);
    ValueArray* values = CreateValueArray(constant, m_Allocator);
    ValueArrayMask* mask = CreateValueArrayMask(constant, m_Allocator);
    // Fatal checks, because the lines below dereference both pointers.
    ASSERT_NE(values, nullptr);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(values->m_BoolValues.size(), c.bools);
    EXPECT_EQ(values->m_IntValues.size(), c.ints);
    EXPECT_EQ(values->m_FloatValues.size(), c.floats);
    EXPECT_EQ(values->m_PositionValues.size(), c.positions);
    EXPECT_EQ(values->m_QuaternionValues.size(), c.quaternions);
    EXPECT_EQ(values->m_ScaleValues.size(), c.scales);
    // These expect zero and not c.bools: even for the row with three bools, the mask's bool array
    // has no size and no storage.
    EXPECT_EQ(mask->m_BoolValues.size(), 0u);
    EXPECT_EQ(mask->m_BoolValues.data(), nullptr);
    EXPECT_EQ(mask->m_IntValues.size(), c.ints);
    EXPECT_EQ(mask->m_FloatValues.size(), c.floats);
    EXPECT_EQ(mask->m_PositionValues.size(), c.positions);
    EXPECT_EQ(mask->m_QuaternionValues.size(), c.quaternions);
    EXPECT_EQ(mask->m_ScaleValues.size(), c.scales);
    // An empty kind has a null array.
    EXPECT_EQ(values->m_IntValues.data() == nullptr, c.ints == 0);
    // Compares two truth values, so it checks both directions: no scales must give a null pointer,
    // and one or more scales must give a real one.
    EXPECT_EQ(values->m_ScaleValues.data() == nullptr, c.scales == 0);
    // A new mask has its entries off. For a row with no floats the loop body does not run and the
    // check passes trivially.
    for (bool on : mask->m_FloatValues)
        EXPECT_FALSE(on);
    for (bool on : mask->m_QuaternionValues)
        EXPECT_FALSE(on);
    for (bool b : values->m_BoolValues)
        EXPECT_FALSE(b);
    DestroyValueArrayMask(mask, m_Allocator);
    DestroyValueArray(values, m_Allocator);
    DestroyValueArrayConstant(constant, m_Allocator);
}

// The third row shows that codes 2, 5 and kLastType take no slot, leaving just the one float.
// OneOfEach lists the kinds in a mixed order to show that counting does not depend on it. The
// lambda turns the row's name into the test's suffix, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ValueArrayCountsTest,
    ::testing::Values(
        KindCountCase{"TriggerAndBoolShareBools", {kTriggerType, kBoolType}, 2, 0, 0, 0, 0, 0},
        KindCountCase{"TwoBoolsAndATrigger", {kBoolType, kTriggerType, kBoolType}, 3, 0, 0, 0, 0, 0},
        KindCountCase{"CodesWithoutSlots", {2, 5, kLastType, kFloatType}, 0, 0, 1, 0, 0, 0},
        KindCountCase{"OneOfEach",
                      {kScaleType, kQuaternionType, kPositionType, kFloatType, kIntType, kBoolType},
                      1,
                      1,
                      1,
                      1,
                      1,
                      1},
        KindCountCase{"Empty", {}, 0, 0, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<KindCountCase>& info) { return std::string(info.param.name); });

// The defaults are not all zero: a quaternion starts as the identity and a scale as one. A zeroed
// block alone would therefore fail this test.
TEST_F(ValueArrayTest, NewSlotsHoldTheirKindsDefaults)
{
    ValueArrayConstant* constant =
        MakeConstant({kIntType, kFloatType, kPositionType, kQuaternionType, kScaleType}, m_Allocator);
    ValueArray* values = CreateValueArray(constant, m_Allocator);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->m_IntValues[0], 0);
    EXPECT_EQ(values->m_FloatValues[0], 0.0f);
    ExpectFloat4(values->m_PositionValues[0], 0, 0, 0, 0);
    ExpectFloat4(values->m_QuaternionValues[0], 0, 0, 0, 1);
    // The fourth lane of a scale is one too, unlike that of a position, which is zero.
    ExpectFloat4(values->m_ScaleValues[0], 1, 1, 1, 1);
    // A remainder of zero means the array starts on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values->m_QuaternionValues.data()) % 16, 0u);
    DestroyValueArray(values, m_Allocator);
    DestroyValueArrayConstant(constant, m_Allocator);
}

// The short form of the builder repeats one type count times. Entry i gets m_Index i, its slot
// within that kind's array, while both ID fields stay zero for the caller to fill in.
TEST_F(ValueArrayTest, CreatedConstantGivesOneKindInSlotOrder)
{
    ValueArrayConstant* constant = CreateValueArrayConstant(kQuaternionType, 3, m_Allocator);
    ASSERT_NE(constant, nullptr);
    ASSERT_EQ(constant->m_ValueArray.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(constant->m_ValueArray[i].m_ID, 0u);
        EXPECT_EQ(constant->m_ValueArray[i].m_TypeID, 0u);
        EXPECT_EQ(constant->m_ValueArray[i].m_Type, uint32_t(kQuaternionType));
        EXPECT_EQ(constant->m_ValueArray[i].m_Index, i);
    }
    DestroyValueArrayConstant(constant, m_Allocator);

    // A count of zero is not a failure: the record exists with an empty, null array, and it still
    // has to be destroyed.
    ValueArrayConstant* empty = CreateValueArrayConstant(kFloatType, 0, m_Allocator);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_ValueArray.size(), 0u);
    EXPECT_EQ(empty->m_ValueArray.data(), nullptr);
    DestroyValueArrayConstant(empty, m_Allocator);
    // The three destroy functions accept null and do nothing, which lets a teardown run over
    // members that were never filled.
    DestroyValueArrayConstant(nullptr, m_Allocator);
    DestroyValueArray(nullptr, m_Allocator);
    DestroyValueArrayMask(nullptr, m_Allocator);
}

// The count may be smaller than the source. Here two of three entries are taken, so the bool with
// ID 9 is left behind.
TEST_F(ValueArrayTest, CloneCopiesTheFirstEntriesOnly)
{
    ValueArrayConstant* source = MakeConstant({kFloatType, kIntType, kBoolType}, m_Allocator, {7, 8, 9});
    // A distinct value set by hand, so that the check on the clone proves this field is copied
    // along with the ID and the type.
    source->m_ValueArray[1].m_TypeID = 42;
    ValueArrayConstant* clone = CloneValueArrayConstant(source, 2, m_Allocator);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->m_ValueArray.size(), 2u);
    // Different storage means that source and clone are independent and each needs its own
    // destroy.
    EXPECT_NE(clone->m_ValueArray.data(), source->m_ValueArray.data());
    EXPECT_EQ(clone->m_ValueArray[0].m_ID, 7u);
    EXPECT_EQ(clone->m_ValueArray[1].m_ID, 8u);
    EXPECT_EQ(clone->m_ValueArray[1].m_TypeID, 42u);
    EXPECT_EQ(clone->m_ValueArray[1].m_Type, uint32_t(kIntType));

    // Cloning no entries behaves like creating none: a valid record with a null array.
    ValueArrayConstant* none = CloneValueArrayConstant(source, 0, m_Allocator);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_ValueArray.size(), 0u);
    EXPECT_EQ(none->m_ValueArray.data(), nullptr);
    DestroyValueArrayConstant(none, m_Allocator);
    DestroyValueArrayConstant(clone, m_Allocator);
    DestroyValueArrayConstant(source, m_Allocator);
}

// The ID 22 appears at entries 1 and 2 and the lower one is the answer. The result is a position
// in the constant's entry list, not a slot within a kind: the bool found at entry 1 is the first
// of its kind.
TEST_F(ValueArrayTest, FindValueIndexAnswersTheFirstMatchOrNone)
{
    ValueArrayConstant* constant = MakeConstant({kFloatType, kBoolType, kIntType}, m_Allocator, {11, 22, 22});
    ValueArrayConstant* empty = CreateValueArrayConstant(kFloatType, 0, m_Allocator);
    EXPECT_EQ(FindValueIndex(constant, 11), 0u);
    EXPECT_EQ(FindValueIndex(constant, 22), 1u);
    EXPECT_EQ(FindValueIndex(constant, 33), kValueIndexNone);
    // An empty constant matches nothing, not even the ID 0 that freshly created entries carry.
    EXPECT_EQ(FindValueIndex(empty, 0), kValueIndexNone);
    EXPECT_EQ(FindValueIndex(nullptr, 11), kValueIndexNone);
    // The marker is the largest unsigned value, so code that keeps the result in a signed 32-bit
    // integer sees -1.
    EXPECT_EQ(kValueIndexNone, uint32_t(-1));
    DestroyValueArrayConstant(empty, m_Allocator);
    DestroyValueArrayConstant(constant, m_Allocator);
}

// For each kind the copy runs over the smaller of the two sizes. With three source floats and five
// destination floats, three are written and the last two keep their old value.
TEST_F(ValueArrayTest, CopyTakesTheCommonPrefixOfEachKind)
{
    ValueArrayConstant* small = MakeConstant({kFloatType, kFloatType, kFloatType, kScaleType}, m_Allocator);
    ValueArrayConstant* large =
        MakeConstant({kFloatType, kFloatType, kFloatType, kFloatType, kFloatType}, m_Allocator);
    ValueArray* source = CreateValueArray(small, m_Allocator);
    ValueArray* destination = CreateValueArray(large, m_Allocator);
    for (uint32_t i = 0; i < 3; ++i)
        source->m_FloatValues[i] = float(i + 1);
    // A start value found neither in the source nor among the defaults, so an untouched slot can
    // be told from one that was overwritten.
    for (uint32_t i = 0; i < 5; ++i)
        destination->m_FloatValues[i] = -1.0f;
    ValueArrayCopy(source, destination);
    EXPECT_EQ(destination->m_FloatValues[0], 1.0f);
    EXPECT_EQ(destination->m_FloatValues[1], 2.0f);
    EXPECT_EQ(destination->m_FloatValues[2], 3.0f);
    EXPECT_EQ(destination->m_FloatValues[3], -1.0f);
    EXPECT_EQ(destination->m_FloatValues[4], -1.0f);
    // The source has a scale and the destination has no scale array, so the common length is zero.
    EXPECT_EQ(destination->m_ScaleValues.size(), 0u); // nothing to copy into
    DestroyValueArray(destination, m_Allocator);
    DestroyValueArray(source, m_Allocator);
    DestroyValueArrayConstant(large, m_Allocator);
    DestroyValueArrayConstant(small, m_Allocator);
}

// Two constants of different layouts: the source holds a bool, a float, a quaternion and an int;
// the destination a trigger, a float, an int, a quaternion and a second float.
class ValueArrayMapTest : public ValueArrayTest
{
protected:
    // Source values differ from the defaults and from the destination's start values, so every
    // copied or skipped slot shows. Maps in these tests use entry positions, which are not slots:
    // the destination's entry 4 is a float in float slot 1.
    void SetUp() override
    {
        m_SourceConstant = MakeConstant({kBoolType, kFloatType, kQuaternionType, kIntType}, m_Allocator);
        m_DestinationConstant =
            MakeConstant({kTriggerType, kFloatType, kIntType, kQuaternionType, kFloatType}, m_Allocator);
        m_Source = CreateValueArray(m_SourceConstant, m_Allocator);
        m_Destination = CreateValueArray(m_DestinationConstant, m_Allocator);
        m_Source->m_BoolValues[0] = true;
        m_Source->m_FloatValues[0] = 2.5f;
        m_Source->m_QuaternionValues[0] = F4(0.5f, 0.5f, 0.5f, 0.5f);
        m_Source->m_IntValues[0] = 7;
        m_Destination->m_FloatValues[0] = -1.0f;
        m_Destination->m_FloatValues[1] = -2.0f;
    }
    // Runs after a failed assertion too. The value sets go first, then the constants they were
    // built from.
    void TearDown() override
    {
        DestroyValueArray(m_Destination, m_Allocator);
        DestroyValueArray(m_Source, m_Allocator);
        DestroyValueArrayConstant(m_DestinationConstant, m_Allocator);
        DestroyValueArrayConstant(m_SourceConstant, m_Allocator);
    }
    // Gather and scatter are given maps that describe the same pairs from opposite ends, so one
    // set of expectations serves both.
    void ExpectCopiedExceptTheTriggerAndTheSecondFloat()
    {
        EXPECT_FALSE(m_Destination->m_BoolValues[0]); // a bool is not a trigger
        EXPECT_EQ(m_Destination->m_FloatValues[0], 2.5f);
        EXPECT_EQ(m_Destination->m_IntValues[0], 7);
        ExpectFloat4(m_Destination->m_QuaternionValues[0], 0.5f, 0.5f, 0.5f, 0.5f);
        EXPECT_EQ(m_Destination->m_FloatValues[1], -2.0f); // no source
    }

    ValueArrayConstant* m_SourceConstant = nullptr;
    ValueArrayConstant* m_DestinationConstant = nullptr;
    ValueArray* m_Source = nullptr;
    ValueArray* m_Destination = nullptr;
};

TEST_F(ValueArrayMapTest, GatherSkipsUnmappedEntriesAndKindMismatches)
{
    // One element per destination entry, naming the source entry to read. Entry 2, an int, reads
    // source entry 3; entry 3, a quaternion, reads source entry 2. Entry 0 pairs a trigger with a
    // bool and is skipped although both live in the bool array. The -1 leaves the second float
    // alone.
    const int32_t sourceIndexOf[] = {0, 1, 3, 2, -1};
    ValueArrayCopyGather(m_SourceConstant, m_Source, m_DestinationConstant, m_Destination, sourceIndexOf);
    ExpectCopiedExceptTheTriggerAndTheSecondFloat();
}

TEST_F(ValueArrayMapTest, ScatterMirrorsGather)
{
    // One element per source entry this time, naming where it goes: the quaternion at 2 goes to
    // entry 3 and the int at 3 to entry 2. No element names destination entry 4, so its float
    // stays at -2.
    const int32_t destinationIndexOf[] = {0, 1, 3, 2};
    ValueArrayCopyScatter(m_SourceConstant, m_Source, m_DestinationConstant, m_Destination,
                          destinationIndexOf);
    ExpectCopiedExceptTheTriggerAndTheSecondFloat();

    // With each source entry unmapped nothing may be written, so the 9 set next has to survive
    // instead of becoming 2.5 again.
    const int32_t nowhere[] = {-1, -1, -1, -1};
    m_Destination->m_FloatValues[0] = 9.0f;
    ValueArrayCopyScatter(m_SourceConstant, m_Source, m_DestinationConstant, m_Destination, nowhere);
    EXPECT_EQ(m_Destination->m_FloatValues[0], 9.0f);
}

// Source and destination with two bools, two floats and two positions; the mask, made from the
// constant, has no bool entries.
class ValueArrayMaskedCopyTest : public ValueArrayTest
{
protected:
    // The destination keeps its defaults, so a zero or false found later means the slot was not
    // copied. The mask starts all off and then gets one entry on for floats and one for positions,
    // at different indices, to catch a mix-up between kinds.
    void SetUp() override
    {
        m_Constant = MakeConstant(
            {kBoolType, kBoolType, kFloatType, kFloatType, kPositionType, kPositionType, kIntType},
            m_Allocator);
        m_Source = CreateValueArray(m_Constant, m_Allocator);
        m_Destination = CreateValueArray(m_Constant, m_Allocator);
        m_Mask = CreateValueArrayMask(m_Constant, m_Allocator);
        m_Source->m_BoolValues[0] = m_Source->m_BoolValues[1] = true;
        m_Source->m_FloatValues[0] = 1.0f;
        m_Source->m_FloatValues[1] = 2.0f;
        m_Source->m_PositionValues[0] = F4(1, 1, 1, 0);
        m_Source->m_PositionValues[1] = F4(2, 2, 2, 0);
        m_Source->m_IntValues[0] = 5;
        m_Mask->m_FloatValues[1] = true;
        m_Mask->m_PositionValues[0] = true;
    }
    void TearDown() override
    {
        DestroyValueArrayMask(m_Mask, m_Allocator);
        DestroyValueArray(m_Destination, m_Allocator);
        DestroyValueArray(m_Source, m_Allocator);
        DestroyValueArrayConstant(m_Constant, m_Allocator);
    }

    ValueArrayConstant* m_Constant = nullptr;
    ValueArray* m_Source = nullptr;
    ValueArray* m_Destination = nullptr;
    ValueArrayMask* m_Mask = nullptr;
};

// The bools lie past the bool-less mask's storage (an overread the sanitizer would report); they
// count as off.
TEST_F(ValueArrayMaskedCopyTest, CopiesSlotsWhoseEntryIsOnAndBoolsCountAsOff)
{
    // The float mask is (off, on), so (1, 2) over (0, 0) gives (0, 2). The position mask is (on,
    // off) and gives the opposite pattern. The int's entry was never switched on, so its 5 stays
    // behind.
    ValueArrayMaskedCopy(m_Source, m_Destination, m_Mask);
    EXPECT_EQ(m_Destination->m_FloatValues[0], 0.0f);
    EXPECT_EQ(m_Destination->m_FloatValues[1], 2.0f);
    ExpectFloat4(m_Destination->m_PositionValues[0], 1, 1, 1, 0);
    ExpectFloat4(m_Destination->m_PositionValues[1], 0, 0, 0, 0);
    EXPECT_EQ(m_Destination->m_IntValues[0], 0);
    EXPECT_FALSE(m_Destination->m_BoolValues[0]);
    EXPECT_FALSE(m_Destination->m_BoolValues[1]);
}

TEST_F(ValueArrayMaskedCopyTest, InverseCopiesSlotsWhoseEntryIsOffBoolsIncluded)
{
    // The same mask selects the complement: the floats become (1, 0), the second position is
    // taken, and the int arrives as 5. Bools have no entries and count as off, which for the
    // inverse means that both are copied.
    ValueArrayMaskedCopyInverse(m_Source, m_Destination, m_Mask);
    EXPECT_EQ(m_Destination->m_FloatValues[0], 1.0f);
    EXPECT_EQ(m_Destination->m_FloatValues[1], 0.0f);
    ExpectFloat4(m_Destination->m_PositionValues[0], 0, 0, 0, 0);
    ExpectFloat4(m_Destination->m_PositionValues[1], 2, 2, 2, 0);
    EXPECT_EQ(m_Destination->m_IntValues[0], 5);
    EXPECT_TRUE(m_Destination->m_BoolValues[0]);
    EXPECT_TRUE(m_Destination->m_BoolValues[1]);
}

// Masks of two entries per kind hold the four combinations (destination, source) of on and off.
class ValueArrayMaskOpsTest : public ValueArrayTest
{
protected:
    // Two entries for each of the five kinds a mask can hold. Bools are left out because a mask
    // made from a constant would have no entries for them.
    void SetUp() override
    {
        m_Constant = MakeConstant({kIntType, kIntType, kFloatType, kFloatType, kPositionType, kPositionType,
                                   kQuaternionType, kQuaternionType, kScaleType, kScaleType},
                                  m_Allocator);
        m_Destination = CreateValueArrayMask(m_Constant, m_Allocator);
        m_Source = CreateValueArrayMask(m_Constant, m_Allocator);
    }
    void TearDown() override
    {
        DestroyValueArrayMask(m_Source, m_Allocator);
        DestroyValueArrayMask(m_Destination, m_Allocator);
        DestroyValueArrayConstant(m_Constant, m_Allocator);
    }
    // Returns pointers into the mask, valid while it lives, so the tests can loop over kinds. The
    // order here gives the kind number printed in a failure message: 0 is ints and 4 is scales.
    static std::vector<BlobArray<bool>*> Kinds(ValueArrayMask* mask)
    {
        return {&mask->m_IntValues, &mask->m_FloatValues, &mask->m_PositionValues, &mask->m_QuaternionValues,
                &mask->m_ScaleValues};
    }
    // Each kind's entries come out as the operation gives them for (d, s) = (on, off), (off, on)
    // after a second pass for (on, on) and (off, off).
    template <class Op> void ExpectTruthTable(Op op, bool onOn, bool onOff, bool offOn, bool offOff)
    {
        // Each row holds the destination before, the source, and the destination expected after.
        // Two entries per kind fit two rows at a time: pass 0 loads rows 0 and 1, pass 1 loads
        // rows 2 and 3.
        const bool table[4][3] = {
            {true, true, onOn}, {true, false, onOff}, {false, true, offOn}, {false, false, offOff}};
        for (int pass = 0; pass < 2; ++pass)
        {
            // The 5 has to match the number of arrays that Kinds returns.
            for (size_t k = 0; k < 5; ++k)
            {
                for (int i = 0; i < 2; ++i)
                {
                    (*Kinds(m_Destination)[k])[i] = table[pass * 2 + i][0];
                    (*Kinds(m_Source)[k])[i] = table[pass * 2 + i][1];
                }
            }
            // One call handles the whole mask, so an operation that forgot a kind would leave that
            // kind's old destination values and fail in the rows where the result should differ.
            op(m_Destination, m_Source);
            for (size_t k = 0; k < 5; ++k)
            {
                for (int i = 0; i < 2; ++i)
                    EXPECT_EQ((*Kinds(m_Destination)[k])[i], table[pass * 2 + i][2])
                        << "kind " << k << " row " << pass * 2 + i;
            }
        }
    }

    ValueArrayConstant* m_Constant = nullptr;
    ValueArrayMask* m_Destination = nullptr;
    ValueArrayMask* m_Source = nullptr;
};

TEST_F(ValueArrayMaskOpsTest, OrAndAndCopyFollowTheirTruthTablesOnEveryKind)
{
    ExpectTruthTable(ValueArrayMaskOr, true, true, true, false);
    ExpectTruthTable(ValueArrayMaskAnd, true, false, false, false);
    // For a plain copy the expected column equals the source column, whatever the destination
    // held.
    ExpectTruthTable(ValueArrayMaskCopy, true, false, true, false);
}

// Two entries are switched off after the fill so that the inversion has both states to flip. A
// second inversion must bring back exactly that pattern.
TEST_F(ValueArrayMaskOpsTest, FillSetsAndInvertTwiceRestores)
{
    ValueArrayMaskFill(m_Destination, true);
    for (BlobArray<bool>* kind : Kinds(m_Destination))
    {
        EXPECT_TRUE((*kind)[0]);
        EXPECT_TRUE((*kind)[1]);
    }
    m_Destination->m_FloatValues[1] = false;
    m_Destination->m_ScaleValues[0] = false;
    // Floats go from (on, off) to (off, on) and scales from (off, on) to (on, off), while ints,
    // all on before, become all off.
    ValueArrayMaskInvert(m_Destination);
    EXPECT_FALSE(m_Destination->m_FloatValues[0]);
    EXPECT_TRUE(m_Destination->m_FloatValues[1]);
    EXPECT_TRUE(m_Destination->m_ScaleValues[0]);
    EXPECT_FALSE(m_Destination->m_IntValues[1]);
    ValueArrayMaskInvert(m_Destination);
    EXPECT_TRUE(m_Destination->m_FloatValues[0]);
    EXPECT_FALSE(m_Destination->m_FloatValues[1]);
    EXPECT_FALSE(m_Destination->m_ScaleValues[0]);
    EXPECT_TRUE(m_Destination->m_ScaleValues[1]);
    EXPECT_TRUE(m_Destination->m_IntValues[0]);
    EXPECT_TRUE(m_Destination->m_QuaternionValues[1]);
}

// A chained allocator that fails once its block is spent: a builder that runs out returns null.
TEST(ValueArrayOutOfMemoryTest, BuildersAnswerNullWhenTheAllocatorIsFull)
{
    alignas(16) unsigned char buffer[112]; // the record and the floats, not the quaternions
    memory::InPlaceAllocator tiny(buffer, sizeof buffer);
    memory::MecanimAllocator heap(kMemAnimation);
    // Built on the ordinary heap, so that only the builder under test runs short. Its values need
    // two floats, 8 bytes, and three quaternions, 48 bytes, besides the record.
    ValueArrayConstant* constant =
        MakeConstant({kFloatType, kFloatType, kQuaternionType, kQuaternionType, kQuaternionType}, heap);
    EXPECT_EQ(CreateValueArray(constant, tiny), nullptr);
    // The same buffer can be used again because the failed build above returned nothing that still
    // lives in it. Eight bytes are too few for either of the next two builders.
    memory::InPlaceAllocator none(buffer, 8);
    EXPECT_EQ(CreateValueArrayConstant(kFloatType, 4, none), nullptr);
    EXPECT_EQ(CreateValueArrayMask(constant, none), nullptr);
    DestroyValueArrayConstant(constant, heap);
}
} // namespace
