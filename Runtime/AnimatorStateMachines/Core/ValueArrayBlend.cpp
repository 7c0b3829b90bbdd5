/*
 * Mixes value sets into an output set, slot by slot under a mask: a weighted blend of many inputs,
 * the stacking of a layer on an earlier result, and the differences used for additive values.
 * Positions, scales and floats are combined linearly, and quaternions by sign-aligned sums or by
 * multiplication. Ints are picked whole or left alone, and bools are not written. A blend keeps
 * partial sums in the output between groups of inputs, while layering relies on a mask that
 * carries from call to call which output slots are still unwritten. Arrays of one kind must agree
 * in size, because nothing here checks it.
 */
#include "Runtime/AnimatorStateMachines/Core/ValueArrayBlend.h"

#include "Runtime/AnimationData/Mecanim/SimdMath.h"

#include <cstring>

namespace mecanim
{
namespace
{
using BlobVectors = BlobArray<float4> ValueArray::*;

// All-ones lanes where the four mask bytes at entries are set.
inline __m128 LaneMask(const bool* entries)
{
    // Four bytes are read at once, so the caller must have four entries left. The memcpy allows
    // any alignment.
    int32_t bytes;
    std::memcpy(&bytes, entries, sizeof bytes);
    const __m128i zero = _mm_setzero_si128();
    // Widening with zeros makes each byte a non-negative 32-bit number, as the signed compare
    // needs. Bytes 1, 0, 1, 1 give lanes on, off, on, on, which _mm_movemask_ps reports as 1 + 4 +
    // 8 = 13.
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    return _mm_castsi128_ps(_mm_cmpgt_epi32(wide, zero));
}

// Works bit by bit, so each lane must be all ones or all zeros; anything between would mix the
// bits of both values.
inline __m128 Select(__m128 lanes, __m128 on, __m128 off)
{
    return _mm_or_ps(_mm_and_ps(lanes, on), _mm_andnot_ps(lanes, off));
}

// Inputs are taken in groups whose arrays are resolved once: a store through a float pointer may
// alias an offset's bytes, so resolving in the slot loop would reload every offset per slot. A
// group after the first continues from the partial sums it finds in out.
constexpr uint32_t kGroup = 8;

// For 19 inputs the groups start at 0, 8 and 16 and hold 8, 8 and 3. The pointers are borrowed, so
// the inputs must not be resized or freed while a group is in use. Elements at or past count stay
// unset.
template <class T> struct InputGroup
{
    const T* values[kGroup];
    __m128 weights[kGroup];
    // The same weights again as plain floats, for the loops that finish slots one at a time.
    float scalarWeights[kGroup];
    uint32_t count;
    bool first;
    bool last;

    InputGroup(BlobArray<T> ValueArray::*kind, const ValueArray* const* inputs, const float* allWeights,
               uint32_t total, uint32_t start)
    {
        // The subtraction cannot wrap, because the blend loops stop after the last group and start
        // therefore never passes total.
        count = total - start < kGroup ? total - start : kGroup;
        first = start == 0;
        // With no inputs, 0 + 8 >= 0 makes the first group also the last, so the blend still makes
        // one pass and writes the defaults or zeros.
        last = start + kGroup >= total;
        for (uint32_t j = 0; j < count; ++j)
        {
            values[j] = (inputs[start + j]->*kind).data();
            weights[j] = _mm_set1_ps(allWeights[start + j]);
            scalarWeights[j] = allWeights[start + j];
        }
    }
};

void BlendLinearVectors(BlobVectors kind, const BlobArray<bool>& mask, const ValueArray* defaults,
                        ValueArray* out, const ValueArray* const* inputs, const float* weights,
                        uint32_t count, bool useDefaults, float rest)
{
    // Inputs of 4 and 8 at weights 0.5 and 0.25, with a default of 2 at rest 0.25, give 2 + 2 +
    // 0.5 = 4.5. With more than eight inputs, out holds partial sums after the first group, so it
    // must not also be the defaults or an input of a later group.
    float4* target = (out->*kind).data();
    const bool* on = mask.data();
    const uint32_t slots = (out->*kind).size();
    const float4* fallback = useDefaults ? (defaults->*kind).data() : nullptr;
    const __m128 restWeight = _mm_set1_ps(rest);
    // The end test sits at the bottom so that a blend with zero inputs still gets its one pass.
    for (uint32_t start = 0;; start += kGroup)
    {
        const InputGroup<float4> group(kind, inputs, weights, count, start);
        for (uint32_t i = 0; i < slots; ++i)
        {
            if (!on[i])
                continue;
            // The first group ignores the old contents of out; later groups resume from the sum
            // the previous one stored.
            __m128 acc = group.first ? _mm_setzero_ps() : math::load(target[i]);
            for (uint32_t j = 0; j < group.count; ++j)
                acc = _mm_add_ps(acc, _mm_mul_ps(group.weights[j], math::load(group.values[j][i])));
            // The defaults join once, with the last group. Adding them in each group would count
            // them several times.
            if (group.last && fallback != nullptr)
                acc = _mm_add_ps(acc, _mm_mul_ps(restWeight, math::load(fallback[i])));
            math::store(target[i], acc);
        }
        if (group.last)
            break;
    }
}

// Four quaternion slots at once, their components in one register each. The arithmetic is that
// of the one-slot routines term for term, so both give the same bits.
struct QuatLanes
{
    // Lane k of all four registers belongs to slot q[k], so x holds the x components of four
    // slots, and so on.
    __m128 x, y, z, w;

    static QuatLanes Load(const float4* q)
    {
        QuatLanes l{math::load(q[0]), math::load(q[1]), math::load(q[2]), math::load(q[3])};
        _MM_TRANSPOSE4_PS(l.x, l.y, l.z, l.w);
        return l;
    }
    // Bit k of lanes decides whether q[k] is written: 13 writes slots 0, 2 and 3 and leaves slot 1
    // as it was.
    void Store(float4* q, int lanes) const
    {
        // The transpose macro overwrites its arguments, so it works on copies and leaves the sums
        // intact.
        __m128 a = x, b = y, c = z, d = w;
        _MM_TRANSPOSE4_PS(a, b, c, d);
        const __m128 rows[4] = {a, b, c, d};
        for (int k = 0; k < 4; ++k)
        {
            if (lanes & (1 << k))
                math::store(q[k], rows[k]);
        }
    }
    __m128 Dot(const QuatLanes& o) const
    {
        // The pairing of x with z and y with w matters: float addition is not associative, and
        // another order could change the last bits and split the results of lanes and single
        // slots.
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, o.x), _mm_mul_ps(z, o.z)),
                          _mm_add_ps(_mm_mul_ps(y, o.y), _mm_mul_ps(w, o.w)));
    }
    // A quaternion and its negative are the same rotation, yet summing them would cancel. Where
    // the dot product with the running sum is negative, t * q is added with its sign flipped: a
    // sum of w 0.5 plus w -1 at weight 0.5 gives 1, not 0. The result can depend on the order of
    // inputs.
    void SignAlignedAdd(const QuatLanes& q, __m128 t)
    {
        // Taken once before any component changes, since all four must be flipped by the same
        // decision.
        const __m128 sign = _mm_and_ps(Dot(q), math::signMaskAll());
        x = _mm_add_ps(x, _mm_xor_ps(_mm_mul_ps(t, q.x), sign));
        y = _mm_add_ps(y, _mm_xor_ps(_mm_mul_ps(t, q.y), sign));
        z = _mm_add_ps(z, _mm_xor_ps(_mm_mul_ps(t, q.z), sign));
        w = _mm_add_ps(w, _mm_xor_ps(_mm_mul_ps(t, q.w), sign));
    }
    void Normalize()
    {
        const __m128 d = Dot(*this);
        const __m128 r = math::rsqrt(d);
        // A lane whose sum has zero length cannot be normalized. It becomes the identity (0, 0, 0,
        // 1), whatever the reciprocal root returned there.
        const __m128 zero = _mm_cmpeq_ps(d, _mm_setzero_ps());
        x = _mm_andnot_ps(zero, _mm_mul_ps(x, r));
        y = _mm_andnot_ps(zero, _mm_mul_ps(y, r));
        z = _mm_andnot_ps(zero, _mm_mul_ps(z, r));
        w = Select(zero, _mm_set1_ps(1.0f), _mm_mul_ps(w, r));
    }
};

void BlendQuaternions(const BlobArray<bool>& mask, const ValueArray* defaults, ValueArray* out,
                      const ValueArray* const* inputs, const float* weights, uint32_t count, bool useDefaults,
                      float rest)
{
    // Whole fours go through QuatLanes and the remaining 0 to 3 slots through the one-slot
    // routines, so 10 slots make two fours and two singles. No load reaches past the last slot.
    float4* target = out->m_QuaternionValues.data();
    const bool* on = mask.data();
    const uint32_t slots = out->m_QuaternionValues.size();
    const float4* fallback = useDefaults ? defaults->m_QuaternionValues.data() : nullptr;
    const __m128 restWeight = _mm_set1_ps(rest);
    for (uint32_t start = 0;; start += kGroup)
    {
        const InputGroup<float4> group(&ValueArray::m_QuaternionValues, inputs, weights, count, start);
        uint32_t i = 0;
        for (; i + 4 <= slots; i += 4)
        {
            const int lanes = _mm_movemask_ps(LaneMask(on + i));
            if (lanes == 0)
                continue;
            const __m128 zero = _mm_setzero_ps();
            // Lanes that are off are summed as well; Store drops them at the end, so a four may
            // mix on and off.
            QuatLanes acc = group.first ? QuatLanes{zero, zero, zero, zero} : QuatLanes::Load(target + i);
            for (uint32_t j = 0; j < group.count; ++j)
                acc.SignAlignedAdd(QuatLanes::Load(group.values[j] + i), group.weights[j]);
            // Normalizing waits for the last group and for the defaults. Rescaling a partial sum
            // would change its weight against what is still to be added.
            if (group.last)
            {
                if (fallback != nullptr)
                    acc.SignAlignedAdd(QuatLanes::Load(fallback + i), restWeight);
                acc.Normalize();
            }
            acc.Store(target + i, lanes);
        }
        for (; i < slots; ++i)
        {
            if (!on[i])
                continue;
            __m128 acc = group.first ? _mm_setzero_ps() : math::load(target[i]);
            for (uint32_t j = 0; j < group.count; ++j)
                acc = math::signAlignedAdd(acc, math::load(group.values[j][i]), group.scalarWeights[j]);
            if (group.last)
            {
                if (fallback != nullptr)
                    acc = math::signAlignedAdd(acc, math::load(fallback[i]), rest);
                acc = math::normalize(acc);
            }
            math::store(target[i], acc);
        }
        if (group.last)
            break;
    }
}

// Four floats a lane each, then the tail one by one with the same arithmetic.
void BlendFloats(const BlobArray<bool>& mask, const ValueArray* defaults, ValueArray* out,
                 const ValueArray* const* inputs, const float* weights, uint32_t count, bool useDefaults,
                 float rest)
{
    float* target = out->m_FloatValues.data();
    const bool* on = mask.data();
    const uint32_t slots = out->m_FloatValues.size();
    const float* fallback = useDefaults ? defaults->m_FloatValues.data() : nullptr;
    const __m128 restWeight = _mm_set1_ps(rest);
    for (uint32_t start = 0;; start += kGroup)
    {
        const InputGroup<float> group(&ValueArray::m_FloatValues, inputs, weights, count, start);
        const bool addDefaults = group.last && fallback != nullptr;
        uint32_t i = 0;
        for (; i + 4 <= slots; i += 4)
        {
            const __m128 lanes = LaneMask(on + i);
            if (_mm_movemask_ps(lanes) == 0)
                continue;
            // Serves twice: as the partial sum for later groups, and as the value put back into
            // lanes that are off.
            const __m128 old = _mm_loadu_ps(target + i);
            __m128 acc = group.first ? _mm_setzero_ps() : old;
            for (uint32_t j = 0; j < group.count; ++j)
                acc = _mm_add_ps(acc, _mm_mul_ps(group.weights[j], _mm_loadu_ps(group.values[j] + i)));
            if (addDefaults)
                acc = _mm_add_ps(acc, _mm_mul_ps(restWeight, _mm_loadu_ps(fallback + i)));
            // The store writes all four floats, so the lanes that are off must get their old value
            // back.
            _mm_storeu_ps(target + i, Select(lanes, acc, old));
        }
        for (; i < slots; ++i)
        {
            if (!on[i])
                continue;
            float acc = group.first ? 0.0f : target[i];
            for (uint32_t j = 0; j < group.count; ++j)
                acc = acc + group.scalarWeights[j] * group.values[j][i];
            if (addDefaults)
                acc = acc + rest * fallback[i];
            target[i] = acc;
        }
        if (group.last)
            break;
    }
}

// Layer rules of one linear vector kind (positions, scales).
void LayerLinearVectors(BlobVectors kind, const BlobArray<bool>& layerMask,
                        BlobArray<bool> ValueArrayMask::*untouchedKind, const ValueArray* defaults,
                        const ValueArray* layer, float weight, bool additive, ValueArray* out,
                        ValueArrayMask* untouched)
{
    // The layer's size bounds the loop, so both masks, the defaults and out need at least that
    // many slots.
    const uint32_t slots = (layer->*kind).size();
    BlobArray<bool>& fresh = untouched->*untouchedKind;
    const __m128 w = _mm_set1_ps(weight);
    for (uint32_t i = 0; i < slots; ++i)
    {
        if (!layerMask[i])
            continue;
        // A slot no layer has written yet starts from the defaults, because out may hold anything
        // there. Later layers build on out.
        const __m128 base = math::load(fresh[i] ? (defaults->*kind)[i] : (out->*kind)[i]);
        const __m128 x = math::load((layer->*kind)[i]);
        __m128 result;
        // With base 2, layer value 4 and weight 0.5, additive gives 2 + 2 = 4 and override gives 2
        // + 0.5 * 2 = 3. An override at weight 1 or more stores the layer value exactly, without
        // rounding or extrapolation.
        if (additive)
            result = _mm_add_ps(base, _mm_mul_ps(w, x));
        else if (weight < 1.0f)
            result = _mm_add_ps(base, _mm_mul_ps(w, _mm_sub_ps(x, base)));
        else
            result = x;
        math::store((out->*kind)[i], result);
        // Cleared at any weight, even 0, since out now holds a valid base for the next layer.
        fresh[i] = false;
    }
}
} // namespace

// Weights are used as given and never scaled down: a total above 1 makes linear values overshoot.
// The mask needs entries for all of out's slots of the four blended kinds and ints. Slots that are
// off keep their old value.
void ValueArrayBlend(const ValueArray* defaults, ValueArray* out, const ValueArray* const* inputs,
                     const float* weights, uint32_t count, const ValueArrayMask* mask)
{
    float total = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
        total += weights[k];
    // The defaults fill only a shortfall: weights 0.5 and 0.25 leave rest at 0.25. At a total of 1
    // or more they are not read, so a zero or negative rest has no effect.
    const bool useDefaults = defaults != nullptr && total < 1.0f;
    const float rest = 1.0f - total;

    BlendLinearVectors(&ValueArray::m_PositionValues, mask->m_PositionValues, defaults, out, inputs, weights,
                       count, useDefaults, rest);
    BlendQuaternions(mask->m_QuaternionValues, defaults, out, inputs, weights, count, useDefaults, rest);
    BlendLinearVectors(&ValueArray::m_ScaleValues, mask->m_ScaleValues, defaults, out, inputs, weights, count,
                       useDefaults, rest);
    BlendFloats(mask->m_FloatValues, defaults, out, inputs, weights, count, useDefaults, rest);

    // Ints have no fallback to the defaults; without inputs they keep their value, and there is no
    // weights[0] to read below.
    if (count == 0)
        return;
    uint32_t best = 0;
    float bestWeight = weights[0];
    for (uint32_t k = 1; k < count; ++k)
    {
        // The strict comparison lets the earliest input win a tie: weights 0.4, 0.4, 0.2 pick
        // input 0. Ints are taken from that one input, since a weighted mix of them could give a
        // value no input holds.
        if (weights[k] > bestWeight)
        {
            best = k;
            bestWeight = weights[k];
        }
    }
    const uint32_t slots = out->m_IntValues.size();
    for (uint32_t i = 0; i < slots; ++i)
    {
        if (mask->m_IntValues[i])
            out->m_IntValues[i] = inputs[best]->m_IntValues[i];
    }
}

// Meant to be called once per layer, bottom to top, with the same out and untouched mask. Slots
// the layer mask leaves off keep both their value and their untouched state, so the defaults are
// read only for slots still marked.
void ValueArrayBlendLayer(const ValueArray* defaults, const ValueArray* layer,
                          const ValueArrayMask* layerMask, float weight, bool additive, ValueArray* out,
                          ValueArrayMask* untouched)
{
    LayerLinearVectors(&ValueArray::m_PositionValues, layerMask->m_PositionValues,
                       &ValueArrayMask::m_PositionValues, defaults, layer, weight, additive, out, untouched);

    const uint32_t quaternions = layer->m_QuaternionValues.size();
    for (uint32_t i = 0; i < quaternions; ++i)
    {
        if (!layerMask->m_QuaternionValues[i])
            continue;
        const __m128 base = math::load(untouched->m_QuaternionValues[i] ? defaults->m_QuaternionValues[i]
                                                                        : out->m_QuaternionValues[i]);
        const __m128 x = math::load(layer->m_QuaternionValues[i]);
        __m128 result;
        // The delta multiplies from the right, matching ValueArraySub, which forms
        // conjugate(reference) * value: for a unit reference, reference * delta gives the value
        // back.
        if (additive)
            result = math::quatMul(base, math::weighted(x, weight));
        else if (weight < 1.0f)
            result = math::nlerp(base, x, weight);
        else
            result = x;
        math::store(out->m_QuaternionValues[i], result);
        untouched->m_QuaternionValues[i] = false;
    }

    LayerLinearVectors(&ValueArray::m_ScaleValues, layerMask->m_ScaleValues, &ValueArrayMask::m_ScaleValues,
                       defaults, layer, weight, additive, out, untouched);

    const uint32_t floats = layer->m_FloatValues.size();
    for (uint32_t i = 0; i < floats; ++i)
    {
        if (!layerMask->m_FloatValues[i])
            continue;
        const float base = untouched->m_FloatValues[i] ? defaults->m_FloatValues[i] : out->m_FloatValues[i];
        const float x = layer->m_FloatValues[i];
        // Same rules as for vectors, but the override is written as two products. It is equal on
        // paper yet can round differently from base + weight * (x - base).
        if (additive)
            out->m_FloatValues[i] = weight * x + base;
        else if (weight < 1.0f)
            out->m_FloatValues[i] = weight * x + (1.0f - weight) * base;
        else
            out->m_FloatValues[i] = x;
        untouched->m_FloatValues[i] = false;
    }

    const uint32_t ints = layer->m_IntValues.size();
    for (uint32_t i = 0; i < ints; ++i)
    {
        if (!layerMask->m_IntValues[i])
            continue;
        // Ints cannot be mixed, so the layer wins only above one half; exactly 0.5 keeps the base.
        // The additive flag plays no part. A losing layer still writes the defaults into an
        // untouched slot, so that clearing the mark below leaves a valid value.
        if (weight > 0.5f)
            out->m_IntValues[i] = layer->m_IntValues[i];
        else if (untouched->m_IntValues[i])
            out->m_IntValues[i] = defaults->m_IntValues[i];
        untouched->m_IntValues[i] = false;
    }
}

// Turns values in place into deltas from the reference, the form that additive layering expects. A
// position of 5 against a reference of 3 becomes 2. Ints and slots that are off keep their full
// value.
void ValueArraySub(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask)
{
    for (BlobVectors kind : {&ValueArray::m_PositionValues, &ValueArray::m_ScaleValues})
    {
        const BlobArray<bool>& on =
            kind == &ValueArray::m_PositionValues ? mask->m_PositionValues : mask->m_ScaleValues;
        const uint32_t slots = (values->*kind).size();
        for (uint32_t i = 0; i < slots; ++i)
        {
            if (on[i])
                math::store((values->*kind)[i],
                            _mm_sub_ps(math::load((values->*kind)[i]), math::load((reference->*kind)[i])));
        }
    }
    const uint32_t quaternions = values->m_QuaternionValues.size();
    for (uint32_t i = 0; i < quaternions; ++i)
    {
        if (!mask->m_QuaternionValues[i])
            continue;
        // The conjugate inverts a rotation only for a unit quaternion, so the reference is
        // expected to be normalized.
        const __m128 q = math::quatMul(math::quatConj(math::load(reference->m_QuaternionValues[i])),
                                       math::load(values->m_QuaternionValues[i]));
        math::store(values->m_QuaternionValues[i], math::normalize(q));
    }
    const uint32_t floats = values->m_FloatValues.size();
    for (uint32_t i = 0; i < floats; ++i)
    {
        if (mask->m_FloatValues[i])
            values->m_FloatValues[i] = values->m_FloatValues[i] - reference->m_FloatValues[i];
    }
}

// Adds weight * (a - b) to what out already holds: out 1, a 5, b 3 and weight 0.5 give 1 + 0.5 * 2
// = 2. Where a and b are equal, linear values do not change. Ints are left alone.
void ValueArrayAddDelta(const ValueArray* a, const ValueArray* b, ValueArray* out, float weight,
                        const ValueArrayMask* mask)
{
    const __m128 w = _mm_set1_ps(weight);
    for (BlobVectors kind : {&ValueArray::m_PositionValues, &ValueArray::m_ScaleValues})
    {
        const BlobArray<bool>& on =
            kind == &ValueArray::m_PositionValues ? mask->m_PositionValues : mask->m_ScaleValues;
        const uint32_t slots = (out->*kind).size();
        for (uint32_t i = 0; i < slots; ++i)
        {
            if (!on[i])
                continue;
            const __m128 delta = _mm_sub_ps(math::load((a->*kind)[i]), math::load((b->*kind)[i]));
            math::store((out->*kind)[i], _mm_add_ps(math::load((out->*kind)[i]), _mm_mul_ps(w, delta)));
        }
    }
    const uint32_t quaternions = out->m_QuaternionValues.size();
    for (uint32_t i = 0; i < quaternions; ++i)
    {
        if (!mask->m_QuaternionValues[i])
            continue;
        // The rotation that leads from b to a, with b as the unit reference, in the same order as
        // in ValueArraySub.
        const __m128 d = math::quatMul(math::quatConj(math::load(b->m_QuaternionValues[i])),
                                       math::load(a->m_QuaternionValues[i]));
        const __m128 q = math::quatMul(math::load(out->m_QuaternionValues[i]), math::weighted(d, weight));
        // Normalizing keeps rounding errors from building up in out when deltas are added
        // repeatedly.
        math::store(out->m_QuaternionValues[i], math::normalize(q));
    }
    const uint32_t floats = out->m_FloatValues.size();
    for (uint32_t i = 0; i < floats; ++i)
    {
        if (mask->m_FloatValues[i])
            out->m_FloatValues[i] =
                out->m_FloatValues[i] + weight * (a->m_FloatValues[i] - b->m_FloatValues[i]);
    }
}
} // namespace mecanim
