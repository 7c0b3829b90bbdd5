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
    int32_t bytes;
    std::memcpy(&bytes, entries, sizeof bytes);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    return _mm_castsi128_ps(_mm_cmpgt_epi32(wide, zero));
}

inline __m128 Select(__m128 lanes, __m128 on, __m128 off) { return _mm_or_ps(_mm_and_ps(lanes, on), _mm_andnot_ps(lanes, off)); }

void BlendLinearVectors(BlobVectors kind, const BlobArray<bool>& mask, const ValueArray* defaults, ValueArray* out,
                        const ValueArray* const* inputs, const float* weights, uint32_t count, bool useDefaults, float rest)
{
    float4* target = (out->*kind).data();
    const uint32_t slots = (out->*kind).size();
    const float4* fallback = useDefaults ? (defaults->*kind).data() : nullptr;
    const __m128 restWeight = _mm_set1_ps(rest);
    for (uint32_t i = 0; i < slots; ++i)
    {
        if (!mask[i])
            continue;
        __m128 acc = _mm_setzero_ps();
        for (uint32_t k = 0; k < count; ++k)
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(weights[k]), math::load((inputs[k]->*kind).data()[i])));
        if (fallback != nullptr)
            acc = _mm_add_ps(acc, _mm_mul_ps(restWeight, math::load(fallback[i])));
        math::store(target[i], acc);
    }
}

void BlendQuaternions(const BlobArray<bool>& mask, const ValueArray* defaults, ValueArray* out, const ValueArray* const* inputs,
                      const float* weights, uint32_t count, bool useDefaults, float rest)
{
    float4* target = out->m_QuaternionValues.data();
    const uint32_t slots = out->m_QuaternionValues.size();
    const float4* fallback = useDefaults ? defaults->m_QuaternionValues.data() : nullptr;
    for (uint32_t i = 0; i < slots; ++i)
    {
        if (!mask[i])
            continue;
        __m128 acc = _mm_setzero_ps();
        for (uint32_t k = 0; k < count; ++k)
            acc = math::signAlignedAdd(acc, math::load(inputs[k]->m_QuaternionValues.data()[i]), weights[k]);
        if (fallback != nullptr)
            acc = math::signAlignedAdd(acc, math::load(fallback[i]), rest);
        math::store(target[i], math::normalize(acc));
    }
}

// Four floats a lane each, then the tail one by one with the same arithmetic.
void BlendFloats(const BlobArray<bool>& mask, const ValueArray* defaults, ValueArray* out, const ValueArray* const* inputs,
                 const float* weights, uint32_t count, bool useDefaults, float rest)
{
    float* target = out->m_FloatValues.data();
    const bool* on = mask.data();
    const uint32_t slots = out->m_FloatValues.size();
    const float* fallback = useDefaults ? defaults->m_FloatValues.data() : nullptr;
    const __m128 restWeight = _mm_set1_ps(rest);
    uint32_t i = 0;
    for (; i + 4 <= slots; i += 4)
    {
        const __m128 lanes = LaneMask(on + i);
        if (_mm_movemask_ps(lanes) == 0)
            continue;
        __m128 acc = _mm_setzero_ps();
        for (uint32_t k = 0; k < count; ++k)
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(weights[k]), _mm_loadu_ps(inputs[k]->m_FloatValues.data() + i)));
        if (fallback != nullptr)
            acc = _mm_add_ps(acc, _mm_mul_ps(restWeight, _mm_loadu_ps(fallback + i)));
        _mm_storeu_ps(target + i, Select(lanes, acc, _mm_loadu_ps(target + i)));
    }
    for (; i < slots; ++i)
    {
        if (!on[i])
            continue;
        float acc = 0.0f;
        for (uint32_t k = 0; k < count; ++k)
            acc = acc + weights[k] * inputs[k]->m_FloatValues[i];
        if (fallback != nullptr)
            acc = acc + rest * fallback[i];
        target[i] = acc;
    }
}

// Layer rules of one linear vector kind (positions, scales).
void LayerLinearVectors(BlobVectors kind, const BlobArray<bool>& layerMask, BlobArray<bool> ValueArrayMask::*untouchedKind,
                        const ValueArray* defaults, const ValueArray* layer, float weight, bool additive, ValueArray* out,
                        ValueArrayMask* untouched)
{
    const uint32_t slots = (layer->*kind).size();
    BlobArray<bool>& fresh = untouched->*untouchedKind;
    const __m128 w = _mm_set1_ps(weight);
    for (uint32_t i = 0; i < slots; ++i)
    {
        if (!layerMask[i])
            continue;
        const __m128 base = math::load(fresh[i] ? (defaults->*kind)[i] : (out->*kind)[i]);
        const __m128 x = math::load((layer->*kind)[i]);
        __m128 result;
        if (additive)
            result = _mm_add_ps(base, _mm_mul_ps(w, x));
        else if (weight < 1.0f)
            result = _mm_add_ps(base, _mm_mul_ps(w, _mm_sub_ps(x, base)));
        else
            result = x;
        math::store((out->*kind)[i], result);
        fresh[i] = false;
    }
}
} // namespace

void ValueArrayBlend(const ValueArray* defaults, ValueArray* out, const ValueArray* const* inputs, const float* weights,
                     uint32_t count, const ValueArrayMask* mask)
{
    float total = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
        total += weights[k];
    const bool useDefaults = defaults != nullptr && total < 1.0f;
    const float rest = 1.0f - total;

    BlendLinearVectors(&ValueArray::m_PositionValues, mask->m_PositionValues, defaults, out, inputs, weights, count, useDefaults, rest);
    BlendQuaternions(mask->m_QuaternionValues, defaults, out, inputs, weights, count, useDefaults, rest);
    BlendLinearVectors(&ValueArray::m_ScaleValues, mask->m_ScaleValues, defaults, out, inputs, weights, count, useDefaults, rest);
    BlendFloats(mask->m_FloatValues, defaults, out, inputs, weights, count, useDefaults, rest);

    if (count == 0)
        return;
    uint32_t best = 0;
    float bestWeight = weights[0];
    for (uint32_t k = 1; k < count; ++k)
    {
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

void ValueArrayBlendLayer(const ValueArray* defaults, const ValueArray* layer, const ValueArrayMask* layerMask, float weight,
                          bool additive, ValueArray* out, ValueArrayMask* untouched)
{
    LayerLinearVectors(&ValueArray::m_PositionValues, layerMask->m_PositionValues, &ValueArrayMask::m_PositionValues, defaults,
                       layer, weight, additive, out, untouched);

    const uint32_t quaternions = layer->m_QuaternionValues.size();
    for (uint32_t i = 0; i < quaternions; ++i)
    {
        if (!layerMask->m_QuaternionValues[i])
            continue;
        const __m128 base =
            math::load(untouched->m_QuaternionValues[i] ? defaults->m_QuaternionValues[i] : out->m_QuaternionValues[i]);
        const __m128 x = math::load(layer->m_QuaternionValues[i]);
        __m128 result;
        if (additive)
            result = math::quatMul(base, math::weighted(x, weight));
        else if (weight < 1.0f)
            result = math::nlerp(base, x, weight);
        else
            result = x;
        math::store(out->m_QuaternionValues[i], result);
        untouched->m_QuaternionValues[i] = false;
    }

    LayerLinearVectors(&ValueArray::m_ScaleValues, layerMask->m_ScaleValues, &ValueArrayMask::m_ScaleValues, defaults, layer,
                       weight, additive, out, untouched);

    const uint32_t floats = layer->m_FloatValues.size();
    for (uint32_t i = 0; i < floats; ++i)
    {
        if (!layerMask->m_FloatValues[i])
            continue;
        const float base = untouched->m_FloatValues[i] ? defaults->m_FloatValues[i] : out->m_FloatValues[i];
        const float x = layer->m_FloatValues[i];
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
        if (weight > 0.5f)
            out->m_IntValues[i] = layer->m_IntValues[i];
        else if (untouched->m_IntValues[i])
            out->m_IntValues[i] = defaults->m_IntValues[i];
        untouched->m_IntValues[i] = false;
    }
}

void ValueArraySub(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask)
{
    for (BlobVectors kind : {&ValueArray::m_PositionValues, &ValueArray::m_ScaleValues})
    {
        const BlobArray<bool>& on = kind == &ValueArray::m_PositionValues ? mask->m_PositionValues : mask->m_ScaleValues;
        const uint32_t slots = (values->*kind).size();
        for (uint32_t i = 0; i < slots; ++i)
        {
            if (on[i])
                math::store((values->*kind)[i], _mm_sub_ps(math::load((values->*kind)[i]), math::load((reference->*kind)[i])));
        }
    }
    const uint32_t quaternions = values->m_QuaternionValues.size();
    for (uint32_t i = 0; i < quaternions; ++i)
    {
        if (!mask->m_QuaternionValues[i])
            continue;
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

void ValueArrayAddDelta(const ValueArray* a, const ValueArray* b, ValueArray* out, float weight, const ValueArrayMask* mask)
{
    const __m128 w = _mm_set1_ps(weight);
    for (BlobVectors kind : {&ValueArray::m_PositionValues, &ValueArray::m_ScaleValues})
    {
        const BlobArray<bool>& on = kind == &ValueArray::m_PositionValues ? mask->m_PositionValues : mask->m_ScaleValues;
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
        const __m128 d = math::quatMul(math::quatConj(math::load(b->m_QuaternionValues[i])), math::load(a->m_QuaternionValues[i]));
        const __m128 q = math::quatMul(math::load(out->m_QuaternionValues[i]), math::weighted(d, weight));
        math::store(out->m_QuaternionValues[i], math::normalize(q));
    }
    const uint32_t floats = out->m_FloatValues.size();
    for (uint32_t i = 0; i < floats; ++i)
    {
        if (mask->m_FloatValues[i])
            out->m_FloatValues[i] = out->m_FloatValues[i] + weight * (a->m_FloatValues[i] - b->m_FloatValues[i]);
    }
}
} // namespace mecanim
