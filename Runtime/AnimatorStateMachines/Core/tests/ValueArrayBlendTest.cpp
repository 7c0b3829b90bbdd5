// Blending value sets: weighted sums, layers, offsets and deltas under masks.

#include "Runtime/AnimatorStateMachines/Core/ValueArrayBlend.h"
#include "Runtime/AnimatorStateMachines/Core/tests/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace mecanim;
using CoreTest::F4;
using CoreTest::MakeConstant;

// The quaternion estimate differs between processor makers in its low bits.
constexpr float kTolerance = 2e-6f;

// Compares component by component with an absolute tolerance. A quaternion and its negation count
// as different here, although they are the same rotation, so callers also pin the sign of the
// result.
void ExpectNear4(const float4& v, const float4& e, float tolerance = kTolerance)
{
    EXPECT_NEAR(v.x, e.x, tolerance);
    EXPECT_NEAR(v.y, e.y, tolerance);
    EXPECT_NEAR(v.z, e.z, tolerance);
    EXPECT_NEAR(v.w, e.w, tolerance);
}

// Uses ==, so 0 and -0 match while a NaN fails against everything, itself included. A NaN that
// leaks into a result therefore shows up.
void ExpectEq4(const float4& v, const float4& e)
{
    EXPECT_EQ(v.x, e.x);
    EXPECT_EQ(v.y, e.y);
    EXPECT_EQ(v.z, e.z);
    EXPECT_EQ(v.w, e.w);
}

// Works in double and rounds to float once at the end, which keeps the expected value more
// accurate than the float result it is compared with. The length must not be zero, as nothing
// guards the division.
float4 Normalized(float x, float y, float z, float w)
{
    const double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    return F4(float(x / n), float(y / n), float(z / n), float(w / n));
}

// Value sets of two positions, two quaternions, two scales, six floats (one four-lane group and
// a tail of two), two ints and two bools, with a mask that is on everywhere but in slot 1 of
// every vector kind and in floats 2 and 5.
class ValueArrayBlendTest : public ::testing::Test
{
protected:
    static constexpr int kSets = 4;

    void SetUp() override
    {
        // Slots are numbered per kind, in the order the types appear in this list: the first
        // kFloatType is m_FloatValues[0], the first kIntType is m_IntValues[0].
        m_Constant = MakeConstant({kPositionType, kPositionType, kQuaternionType, kQuaternionType, kScaleType,
                                   kScaleType, kFloatType, kFloatType, kFloatType, kFloatType, kFloatType,
                                   kFloatType, kIntType, kIntType, kBoolType, kBoolType},
                                  m_Allocator);
        // The loop variable is a reference to the pointer, so the new set is stored in m_Sets and
        // not in a local copy.
        for (ValueArray*& set : m_Sets)
            set = CreateValueArray(m_Constant, m_Allocator);
        m_Defaults = CreateValueArray(m_Constant, m_Allocator);
        m_Out = CreateValueArray(m_Constant, m_Allocator);
        m_Mask = CreateValueArrayMask(m_Constant, m_Allocator);
        // Must come before the lines that clear single slots, since it sets the entire mask.
        ValueArrayMaskFill(m_Mask, true);
        m_Mask->m_PositionValues[1] = m_Mask->m_QuaternionValues[1] = m_Mask->m_ScaleValues[1] = false;
        // Float 2 lies inside the group of four and float 5 in the tail, so masking is exercised
        // both within a group and on single leftover floats.
        m_Mask->m_FloatValues[2] = m_Mask->m_FloatValues[5] = false;
        // Recognisable leftovers in out, which masked-off slots keep.
        for (float4& v : m_Out->m_PositionValues)
            v = F4(-7, -7, -7, -7);
        for (float4& v : m_Out->m_QuaternionValues)
            v = F4(-7, -7, -7, -7);
        for (float4& v : m_Out->m_ScaleValues)
            v = F4(-7, -7, -7, -7);
        for (float& f : m_Out->m_FloatValues)
            f = -7;
        m_Out->m_IntValues[0] = m_Out->m_IntValues[1] = -7;
        // Only bool 1 is set. With bool 0 left false, a blend that wrote bools would show up in
        // whichever slot the source differs from out.
        m_Out->m_BoolValues[1] = true;
    }
    void TearDown() override
    {
        // The sets and masks go before the constant they were created from.
        DestroyValueArrayMask(m_Mask, m_Allocator);
        DestroyValueArray(m_Out, m_Allocator);
        DestroyValueArray(m_Defaults, m_Allocator);
        for (ValueArray* set : m_Sets)
            DestroyValueArray(set, m_Allocator);
        DestroyValueArrayConstant(m_Constant, m_Allocator);
    }
    // Every position, scale and float slot of set k holds value (and w of positions and scales too).
    void FillLinear(ValueArray* set, float value)
    {
        // Writes masked-off slots as well, and leaves quaternions, ints and bools as they were.
        // Calling it on m_Out wipes the -7 leftovers that ExpectMaskedOffSlotsAndBoolsUntouched
        // looks for.
        for (float4& v : set->m_PositionValues)
            v = F4(value, value, value, value);
        for (float4& v : set->m_ScaleValues)
            v = F4(value, value, value, value);
        for (float& f : set->m_FloatValues)
            f = value;
    }
    void ExpectLinear(float value)
    {
        // Compares exactly, so tests pick weights and values such as 0.25 and 6 whose products and
        // sums have no rounding in binary floating point. Slot 1 of the vectors and floats 2 and 5
        // are left out because the mask turns them off.
        ExpectEq4(m_Out->m_PositionValues[0], F4(value, value, value, value));
        ExpectEq4(m_Out->m_ScaleValues[0], F4(value, value, value, value));
        for (int i : {0, 1, 3, 4})
            EXPECT_EQ(m_Out->m_FloatValues[i], value) << "float " << i;
    }
    void ExpectMaskedOffSlotsAndBoolsUntouched()
    {
        // Holds only while the leftovers from SetUp are still in m_Out. A test that overwrites all
        // of m_Out has to put -7 back in these slots first, as the additive layer test does. Ints
        // are not checked here.
        ExpectEq4(m_Out->m_PositionValues[1], F4(-7, -7, -7, -7));
        ExpectEq4(m_Out->m_QuaternionValues[1], F4(-7, -7, -7, -7));
        ExpectEq4(m_Out->m_ScaleValues[1], F4(-7, -7, -7, -7));
        EXPECT_EQ(m_Out->m_FloatValues[2], -7.0f);
        EXPECT_EQ(m_Out->m_FloatValues[5], -7.0f);
        EXPECT_FALSE(m_Out->m_BoolValues[0]);
        EXPECT_TRUE(m_Out->m_BoolValues[1]);
    }

    memory::MecanimAllocator m_Allocator{kMemAnimation};
    ValueArrayConstant* m_Constant = nullptr;
    ValueArray* m_Sets[kSets] = {};
    ValueArray* m_Defaults = nullptr;
    ValueArray* m_Out = nullptr;
    ValueArrayMask* m_Mask = nullptr;
};

// The weights add up to 0.5, so the defaults get the other 0.5: 0.5 + 1.5 + 2 = 4.
TEST_F(ValueArrayBlendTest, WeightsBelowOneGiveTheRestToTheDefaults)
{
    FillLinear(m_Sets[0], 2.0f);
    FillLinear(m_Sets[1], 6.0f);
    FillLinear(m_Defaults, 4.0f);
    // Bool 0 is true in both inputs and in the defaults but false in out, so the final check
    // proves that the blend copies bools from none of them.
    for (ValueArray* set : {m_Sets[0], m_Sets[1], m_Defaults})
        set->m_BoolValues[0] = true;
    const ValueArray* inputs[] = {m_Sets[0], m_Sets[1]};
    const float weights[] = {0.25f, 0.25f};
    ValueArrayBlend(m_Defaults, m_Out, inputs, weights, 2, m_Mask);
    ExpectLinear(0.25f * 2 + 0.25f * 6 + 0.5f * 4);
    // Identity inputs and defaults stay the identity.
    ExpectNear4(m_Out->m_QuaternionValues[0], F4(0, 0, 0, 1));
    ExpectMaskedOffSlotsAndBoolsUntouched();
}

// NaN in the defaults acts as a tripwire: even 0 * NaN is NaN, so adding the defaults with a
// weight of zero would already spoil the sums. The blend has to leave that term out altogether.
TEST_F(ValueArrayBlendTest, WeightsOfOneOrMoreNeverReadTheDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FillLinear(m_Defaults, nan);
    for (float4& q : m_Defaults->m_QuaternionValues)
        q = F4(nan, nan, nan, nan);
    FillLinear(m_Sets[0], 2.0f);
    FillLinear(m_Sets[1], 6.0f);
    const ValueArray* inputs[] = {m_Sets[0], m_Sets[1]};
    const float exactlyOne[] = {0.5f, 0.5f};
    ValueArrayBlend(m_Defaults, m_Out, inputs, exactlyOne, 2, m_Mask);
    ExpectLinear(4.0f);
    ExpectNear4(m_Out->m_QuaternionValues[0], F4(0, 0, 0, 1));
    // The weights add up to 1.5 and the linear sum is not divided by that total: 1 * 2 + 0.5 * 6 =
    // 5, where a weighted average would give about 3.33.
    const float more[] = {1.0f, 0.5f};
    ValueArrayBlend(m_Defaults, m_Out, inputs, more, 2, m_Mask);
    ExpectLinear(5.0f);
    ExpectMaskedOffSlotsAndBoolsUntouched();
}

// Added as they stand, q and -q at equal weights cancel to zero. The second is flipped because its
// dot product with the sum so far is negative, and the result keeps the sign of the first input.
TEST_F(ValueArrayBlendTest, OppositeQuaternionsAreAlignedBeforeTheyAreAdded)
{
    const float4 q = Normalized(0.1f, 0.2f, 0.3f, 0.9f);
    m_Sets[0]->m_QuaternionValues[0] = q;
    m_Sets[1]->m_QuaternionValues[0] = F4(-q.x, -q.y, -q.z, -q.w);
    const ValueArray* inputs[] = {m_Sets[0], m_Sets[1]};
    const float weights[] = {0.5f, 0.5f};
    // Null defaults are accepted here; the weights add up to one, so there is no remainder to
    // fill.
    ValueArrayBlend(nullptr, m_Out, inputs, weights, 2, m_Mask);
    ExpectNear4(m_Out->m_QuaternionValues[0], q);

    // With weights below one the defaults' rotation fills the rest: half of q, half identity.
    const float quarter[] = {0.25f, 0.25f};
    // The inputs contribute 0.25q + 0.25q after alignment. The identity from the defaults then
    // joins at weight 0.5 without a flip, as its dot product with that sum is 0.5 * q.w, which is
    // positive.
    ValueArrayBlend(m_Defaults, m_Out, inputs, quarter, 2, m_Mask);
    ExpectNear4(m_Out->m_QuaternionValues[0],
                Normalized(0.5f * q.x, 0.5f * q.y, 0.5f * q.z, 0.5f * q.w + 0.5f));
    ExpectMaskedOffSlotsAndBoolsUntouched();
}

// All weights 0 and no defaults leave a zero sum, which normalises to the identity rather than NaN.
TEST_F(ValueArrayBlendTest, AZeroSumNormalisesToTheIdentity)
{
    m_Sets[0]->m_QuaternionValues[0] = Normalized(0.1f, 0.2f, 0.3f, 0.9f);
    const ValueArray* inputs[] = {m_Sets[0], m_Sets[1]};
    const float weights[] = {0.0f, 0.0f};
    ValueArrayBlend(nullptr, m_Out, inputs, weights, 2, m_Mask);
    ExpectEq4(m_Out->m_QuaternionValues[0], F4(0, 0, 0, 1));
    // Linear kinds have no normalising step, so their zero sum is written as it is and replaces
    // the -7 leftovers. Without defaults, the missing weight of 1 is not made up from anywhere.
    ExpectLinear(0.0f);
}

// An int is picked, not mixed. Inputs 1 and 2 tie at 0.5, and the lower index wins, giving 10 + 1
// = 11. Changing the comparison so that a later equal weight wins would give 12.
TEST_F(ValueArrayBlendTest, IntsComeWholeFromTheFirstInputOfTheLargestWeight)
{
    for (int k = 0; k < 3; ++k)
    {
        m_Sets[k]->m_IntValues[0] = 10 + k;
        m_Sets[k]->m_IntValues[1] = 20 + k;
    }
    const ValueArray* inputs[] = {m_Sets[0], m_Sets[1], m_Sets[2]};
    const float weights[] = {0.3f, 0.5f, 0.5f};
    // Int 1 is masked off, so it keeps the -7 from SetUp instead of taking 21 from the winning
    // input.
    m_Mask->m_IntValues[1] = false;
    ValueArrayBlend(m_Defaults, m_Out, inputs, weights, 3, m_Mask);
    EXPECT_EQ(m_Out->m_IntValues[0], 11);
    EXPECT_EQ(m_Out->m_IntValues[1], -7);

    // Now the tie is between inputs 0 and 1. The expected 10 differs from the 11 left by the call
    // before, so a call that wrote nothing would be noticed.
    const float firstWins[] = {0.5f, 0.5f, 0.2f};
    ValueArrayBlend(m_Defaults, m_Out, inputs, firstWins, 3, m_Mask);
    EXPECT_EQ(m_Out->m_IntValues[0], 10);

    // No inputs: nothing to choose from, the ints stay.
    ValueArrayBlend(m_Defaults, m_Out, inputs, weights, 0, m_Mask);
    EXPECT_EQ(m_Out->m_IntValues[0], 10);
}

// At weight one the result must equal the layer bit for bit, hence the exact comparison even for
// the quaternion. A blend that computed base + 1 * (layer - base) or normalised again could be off
// in the low bits.
TEST_F(ValueArrayBlendTest, LayerOfWeightOneWritesTheLayerExactly)
{
    ValueArray* layer = m_Sets[0];
    FillLinear(layer, 3.0f);
    layer->m_QuaternionValues[0] = F4(0.6f, 0, 0, 0.8f);
    layer->m_IntValues[0] = 9;
    layer->m_BoolValues[0] = true;
    ValueArrayMask* untouched = CreateValueArrayMask(m_Constant, m_Allocator);
    ValueArrayMaskFill(untouched, true);
    // The untouched mask is read and written: a set flag makes the slot start from m_Defaults
    // instead of m_Out, and the call clears the flag of a slot it writes.
    ValueArrayBlendLayer(m_Defaults, layer, m_Mask, 1.0f, false, m_Out, untouched);
    ExpectLinear(3.0f);
    ExpectEq4(m_Out->m_QuaternionValues[0], F4(0.6f, 0, 0, 0.8f));
    EXPECT_EQ(m_Out->m_IntValues[0], 9);
    ExpectMaskedOffSlotsAndBoolsUntouched();
    // Written slots are touched now; masked-off ones still are not.
    EXPECT_FALSE(untouched->m_PositionValues[0]);
    EXPECT_FALSE(untouched->m_QuaternionValues[0]);
    EXPECT_FALSE(untouched->m_FloatValues[4]);
    EXPECT_FALSE(untouched->m_IntValues[0]);
    EXPECT_TRUE(untouched->m_PositionValues[1]);
    EXPECT_TRUE(untouched->m_FloatValues[5]);
    DestroyValueArrayMask(untouched, m_Allocator);
}

// The base for the first layer is the default 1, giving the midpoint of 1 and 3, which is 2.
// Starting from the -7 still in out would give -2.
TEST_F(ValueArrayBlendTest, LayerOnAnUntouchedSlotStartsFromTheDefault)
{
    ValueArray* layer = m_Sets[0];
    FillLinear(layer, 3.0f);
    FillLinear(m_Defaults, 1.0f);
    const float4 q = Normalized(0.0f, 0.0f, 0.6f, 0.8f);
    // The layer's dot product with the identity default is -0.8, so it has to be negated to q
    // before mixing. The expected value is therefore built from q and not from the stored -q.
    layer->m_QuaternionValues[0] = F4(-q.x, -q.y, -q.z, -q.w); // on the far side of the default
    ValueArrayMask* untouched = CreateValueArrayMask(m_Constant, m_Allocator);
    ValueArrayMaskFill(untouched, true);
    ValueArrayBlendLayer(m_Defaults, layer, m_Mask, 0.5f, false, m_Out, untouched);
    ExpectLinear(2.0f);
    ExpectNear4(m_Out->m_QuaternionValues[0],
                Normalized(0.5f * q.x, 0.5f * q.y, 0.5f * q.z, 0.5f * q.w + 0.5f));
    EXPECT_FALSE(untouched->m_ScaleValues[0]);
    EXPECT_FALSE(untouched->m_FloatValues[0]);

    // Touched now: the next layer starts from out.
    FillLinear(layer, 4.0f);
    // The base is now the 2 written by the first layer, so the midpoint with 4 is 3. If the flags
    // had stayed set, the default 1 would be used again and the result would be 2.5.
    ValueArrayBlendLayer(m_Defaults, layer, m_Mask, 0.5f, false, m_Out, untouched);
    ExpectLinear(3.0f);
    ExpectMaskedOffSlotsAndBoolsUntouched();
    DestroyValueArrayMask(untouched, m_Allocator);
}

// Covers both possible bases at a weight of exactly 0.5, which is not enough for the layer to win,
// and then a weight just above it.
TEST_F(ValueArrayBlendTest, LayerIntsNeedMoreThanHalfTheWeight)
{
    ValueArray* layer = m_Sets[0];
    layer->m_IntValues[0] = layer->m_IntValues[1] = 9;
    m_Defaults->m_IntValues[0] = m_Defaults->m_IntValues[1] = 4;
    ValueArrayMask* untouched = CreateValueArrayMask(m_Constant, m_Allocator);
    // Only int 1 is flagged, while int 0 stays unflagged from creation. The two slots thus take
    // their base from the default and from out respectively.
    untouched->m_IntValues[1] = true;
    ValueArrayBlendLayer(m_Defaults, layer, m_Mask, 0.5f, false, m_Out, untouched);
    EXPECT_EQ(m_Out->m_IntValues[0], -7); // the base is out
    // The default is written to out even though the layer loses, and the flag is cleared with it.
    // Later layers then find a valid base in out.
    EXPECT_EQ(m_Out->m_IntValues[1], 4);  // the base is the default
    EXPECT_FALSE(untouched->m_IntValues[1]);
    // Passes additive as true to show that ints are still replaced and not summed: slot 1 becomes
    // 9, not 4 + 9.
    ValueArrayBlendLayer(m_Defaults, layer, m_Mask, 0.51f, true, m_Out, untouched);
    EXPECT_EQ(m_Out->m_IntValues[0], 9);
    EXPECT_EQ(m_Out->m_IntValues[1], 9);
    DestroyValueArrayMask(untouched, m_Allocator);
}

TEST_F(ValueArrayBlendTest, AdditiveLayerAddsTheWeightedLayerToTheBase)
{
    ValueArray* layer = m_Sets[0];
    FillLinear(layer, 3.0f);
    for (float4& v : m_Out->m_PositionValues)
        v = F4(1, 1, 1, 1);
    for (float4& v : m_Out->m_ScaleValues)
        v = F4(1, 1, 1, 1);
    for (float& f : m_Out->m_FloatValues)
        f = 1;
    // The loops above filled the masked-off slots too, so their leftovers are restored here for
    // the final check.
    m_Out->m_PositionValues[1] = m_Out->m_ScaleValues[1] = F4(-7, -7, -7, -7);
    m_Out->m_FloatValues[2] = m_Out->m_FloatValues[5] = -7;
    const float4 base = Normalized(0.0f, 0.6f, 0.0f, 0.8f);
    const float4 x = Normalized(0.6f, 0.0f, 0.0f, 0.8f);
    m_Out->m_QuaternionValues[0] = base;
    layer->m_QuaternionValues[0] = x;
    ValueArrayMask* untouched = CreateValueArrayMask(m_Constant, m_Allocator);
    // No flag is set in the fresh untouched mask, so the base is what m_Out holds: 1 + 0.5 * 3 =
    // 2.5 for the linear kinds.
    ValueArrayBlendLayer(m_Defaults, layer, m_Mask, 0.5f, true, m_Out, untouched);
    ExpectLinear(1.0f + 0.5f * 3.0f);
    // base ⊗ weighted(x, 0.5), weighted(x, 0.5) = normalise(0.3, 0, 0, 0.8)
    const float4 w = Normalized(0.3f, 0.0f, 0.0f, 0.8f);
    // The quaternion product written out with base on the left. The order matters: here z is -0.6
    // * w.x, about -0.21, and swapping the factors would turn its sign.
    const float4 expected{base.w * w.x + base.x * w.w + base.y * w.z - base.z * w.y,
                          base.w * w.y - base.x * w.z + base.y * w.w + base.z * w.x,
                          base.w * w.z + base.x * w.y - base.y * w.x + base.z * w.w,
                          base.w * w.w - base.x * w.x - base.y * w.y - base.z * w.z};
    ExpectNear4(m_Out->m_QuaternionValues[0], expected);
    ExpectMaskedOffSlotsAndBoolsUntouched();
    DestroyValueArrayMask(untouched, m_Allocator);
}

// The same set is both reference and output, so each slot's reference value must be read before
// the slot is overwritten. For a unit quaternion, conj(q) ⊗ q is the identity. Ints and bools pass
// through unchanged.
TEST_F(ValueArrayBlendTest, SubOfASetFromItselfGivesZeroOffsetsAndIdentities)
{
    ValueArray* a = m_Sets[0];
    FillLinear(a, 3.5f);
    a->m_QuaternionValues[0] = Normalized(0.1f, -0.4f, 0.3f, 0.8f);
    a->m_QuaternionValues[1] = Normalized(0.5f, 0.5f, -0.5f, 0.5f);
    a->m_IntValues[0] = 5;
    a->m_BoolValues[0] = true;
    // Turns slot 1 and floats 2 and 5 back on, so that the loops below can check every slot.
    ValueArrayMaskFill(m_Mask, true);
    ValueArraySub(a, a, m_Mask);
    for (int i = 0; i < 2; ++i)
    {
        ExpectEq4(a->m_PositionValues[i], F4(0, 0, 0, 0));
        ExpectEq4(a->m_ScaleValues[i], F4(0, 0, 0, 0));
        ExpectNear4(a->m_QuaternionValues[i], F4(0, 0, 0, 1));
    }
    for (float f : a->m_FloatValues)
        EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(a->m_IntValues[0], 5);
    EXPECT_TRUE(a->m_BoolValues[0]);
}

// The second argument is changed in place to itself minus the reference: 4 - 1 = 3.
TEST_F(ValueArrayBlendTest, SubGivesTheOffsetFromTheReference)
{
    ValueArray* reference = m_Sets[0];
    FillLinear(reference, 1.0f);
    FillLinear(m_Out, 4.0f);
    const float4 r = Normalized(0.0f, 0.0f, 0.6f, 0.8f);
    reference->m_QuaternionValues[0] = r;
    m_Out->m_QuaternionValues[0] = F4(0, 0, 0, 1);
    ValueArraySub(reference, m_Out, m_Mask);
    ExpectLinear(3.0f);
    ExpectNear4(m_Out->m_QuaternionValues[0], F4(-r.x, -r.y, -r.z, r.w)); // conj(r) ⊗ identity
    // Masked-off slots keep the 4 that FillLinear put there, not the -7 from SetUp.
    EXPECT_EQ(m_Out->m_FloatValues[2], 4.0f);
    ExpectEq4(m_Out->m_PositionValues[1], F4(4, 4, 4, 4));
}

// The delta runs from b to a and is scaled by the weight before it is added to out. For the linear
// kinds that is out + weight * (a - b).
TEST_F(ValueArrayBlendTest, AddDeltaOfWeightZeroOnlyRenormalises)
{
    ValueArray* a = m_Sets[0];
    ValueArray* b = m_Sets[1];
    FillLinear(a, 5.0f);
    FillLinear(b, 1.0f);
    FillLinear(m_Out, 2.0f);
    a->m_QuaternionValues[0] = Normalized(0.0f, 0.6f, 0.0f, 0.8f); // b is the identity: d.w = 0.8
    // Has length 5 on purpose. A weight of zero adds no rotation, but the slot is still normalised
    // to (0, 0, 0.6, 0.8), which a shortcut that skipped the work at weight zero would miss.
    m_Out->m_QuaternionValues[0] = F4(0, 0, 3, 4);
    ValueArrayAddDelta(a, b, m_Out, 0.0f, m_Mask);
    ExpectLinear(2.0f);
    ExpectNear4(m_Out->m_QuaternionValues[0], F4(0, 0, 0.6f, 0.8f));

    // Continues from the state the first call left: linear values of 2 and a unit quaternion. The
    // linear delta is 5 - 1 = 4, so the result is 2 + 2 = 4.
    ValueArrayAddDelta(a, b, m_Out, 0.5f, m_Mask);
    ExpectLinear(2.0f + 0.5f * 4.0f);
    // (0, 0, 0.6, 0.8) ⊗ weighted((0, 0.6, 0, 0.8), 0.5)
    const float4 w = Normalized(0.0f, 0.3f, 0.0f, 0.8f);
    // The product with its zero terms dropped: the left factor has only z and w, the right one
    // only y and w.
    ExpectNear4(m_Out->m_QuaternionValues[0], F4(-0.6f * w.y, 0.8f * w.y, 0.6f * w.w, 0.8f * w.w));
    EXPECT_EQ(m_Out->m_IntValues[0], -7);
}
} // namespace

// Enough slots for the four-slot paths and their tails (9 floats, 6 quaternions, 5 positions) and
// more inputs than one group of resolved inputs holds: the results must be those of the plain
// per-slot sums, in the same order.
TEST(ValueArrayBlendLanesTest, GroupsOfSlotsAndOfInputsGiveThePerSlotSums)
{
    constexpr uint32_t kInputs = 11;
    memory::MecanimAllocator allocator(kMemAnimation);
    ValueArrayConstant* constant =
        MakeConstant({kFloatType,      kFloatType,      kFloatType,      kFloatType,      kFloatType,
                      kFloatType,      kFloatType,      kFloatType,      kFloatType,      kQuaternionType,
                      kQuaternionType, kQuaternionType, kQuaternionType, kQuaternionType, kQuaternionType,
                      kPositionType,   kPositionType,   kPositionType,   kPositionType,   kPositionType},
                     allocator);
    ValueArray* inputs[kInputs];
    float weights[kInputs];
    uint32_t seed = 99;
    // A fixed seed makes each run repeat the same sequence. The unsigned multiplication wraps by
    // definition, and the shift leaves 24 bits, which a float holds exactly, so the results lie in
    // [-0.5, 0.5).
    auto next = [&seed]
    { return float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1 << 24) - 0.5f; };
    for (uint32_t k = 0; k < kInputs; ++k)
    {
        inputs[k] = CreateValueArray(constant, allocator);
        // The weights run from 0.01 to 0.11 and add up to about 0.66, leaving about 0.34 for the
        // defaults, so that term is exercised too.
        weights[k] = 0.01f * float(k + 1);
        for (float& f : inputs[k]->m_FloatValues)
            f = next();
        for (float4& p : inputs[k]->m_PositionValues)
            p = F4(next(), next(), next(), next());
        for (float4& q : inputs[k]->m_QuaternionValues)
            q = F4(next(), next(), next(), next());
        // Slot 5 (in the tail) repeats slot 1 (in the first group of four).
        inputs[k]->m_QuaternionValues[5] = inputs[k]->m_QuaternionValues[1];
    }
    ValueArray* defaults = CreateValueArray(constant, allocator);
    for (float& f : defaults->m_FloatValues)
        f = next();
    for (float4& p : defaults->m_PositionValues)
        p = F4(next(), next(), next(), next());
    // Slots 1 and 5 need equal defaults as well as equal inputs; otherwise the comparison of the
    // two at the end would not hold.
    defaults->m_QuaternionValues[1] = defaults->m_QuaternionValues[5] = Normalized(0.3f, 0.1f, -0.2f, 0.9f);
    ValueArray* out = CreateValueArray(constant, allocator);
    // Float 1 is in a group of four and float 8 is the lone tail float, so both paths have a
    // masked-off slot to preserve.
    out->m_FloatValues[1] = out->m_FloatValues[8] = -7.0f;
    out->m_QuaternionValues[2] = F4(-7, -7, -7, -7);
    ValueArrayMask* mask = CreateValueArrayMask(constant, allocator);
    ValueArrayMaskFill(mask, true);
    mask->m_FloatValues[1] = mask->m_FloatValues[8] = false;
    mask->m_QuaternionValues[2] = false;

    // C++ converts ValueArray** to const ValueArray* const*, but not to const ValueArray**, hence
    // the inner const.
    const ValueArray* const* in = inputs;
    ValueArrayBlend(defaults, out, in, weights, kInputs, mask);

    // Summed in float and in input order. The checks below are exact, and another order or
    // precision could round the remainder 1 - total differently.
    float total = 0;
    for (float w : weights)
        total += w;
    for (uint32_t i = 0; i < 9; ++i)
    {
        float expected = 0;
        // Float addition is not associative, so this follows the order the blend must keep: inputs
        // from first to last, then the defaults.
        for (uint32_t k = 0; k < kInputs; ++k)
            expected = expected + weights[k] * inputs[k]->m_FloatValues[i];
        expected = expected + (1.0f - total) * defaults->m_FloatValues[i];
        EXPECT_EQ(out->m_FloatValues[i], i == 1 || i == 8 ? -7.0f : expected) << "float " << i;
    }
    for (uint32_t i = 0; i < 5; ++i)
    {
        float e[4] = {};
        for (uint32_t k = 0; k < kInputs; ++k)
        {
            // Reads the vector as four consecutive floats, which relies on float4 storing x, y, z
            // and w next to each other in that order.
            const float* v = &inputs[k]->m_PositionValues[i].x;
            for (int c = 0; c < 4; ++c)
                e[c] = e[c] + weights[k] * v[c];
        }
        const float* d = &defaults->m_PositionValues[i].x;
        for (int c = 0; c < 4; ++c)
            e[c] = e[c] + (1.0f - total) * d[c];
        ExpectEq4(out->m_PositionValues[i], F4(e[0], e[1], e[2], e[3]));
    }
    for (uint32_t i = 0; i < 6; ++i)
    {
        if (i == 2)
        {
            ExpectEq4(out->m_QuaternionValues[i], F4(-7, -7, -7, -7));
            continue;
        }
        double acc[4] = {};
        auto add = [&acc](const float4& q, double w)
        {
            // The sign is taken against the running sum, not against the first input, so the order
            // of the calls matters. The first call sees a dot product of 0 and keeps its sign.
            const double dot = acc[0] * q.x + acc[1] * q.y + acc[2] * q.z + acc[3] * q.w;
            const double s = dot < 0 ? -w : w;
            acc[0] += s * q.x, acc[1] += s * q.y, acc[2] += s * q.z, acc[3] += s * q.w;
        };
        for (uint32_t k = 0; k < kInputs; ++k)
            add(inputs[k]->m_QuaternionValues[i], weights[k]);
        add(defaults->m_QuaternionValues[i], 1.0 - total);
        const double n = std::sqrt(acc[0] * acc[0] + acc[1] * acc[1] + acc[2] * acc[2] + acc[3] * acc[3]);
        // The tolerance is wider than the default because the reference is accumulated in double
        // from random quaternions that are not unit length, and dividing by a short sum magnifies
        // rounding.
        ExpectNear4(out->m_QuaternionValues[i],
                    F4(float(acc[0] / n), float(acc[1] / n), float(acc[2] / n), float(acc[3] / n)), 1e-5f);
    }
    // The four-slot path and the one-slot path round alike.
    ExpectEq4(out->m_QuaternionValues[5], out->m_QuaternionValues[1]);

    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(out, allocator);
    DestroyValueArray(defaults, allocator);
    for (ValueArray* set : inputs)
        DestroyValueArray(set, allocator);
    DestroyValueArrayConstant(constant, allocator);
}
