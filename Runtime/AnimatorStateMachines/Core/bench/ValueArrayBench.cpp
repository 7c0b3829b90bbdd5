// ValueArrayBlend of four inputs against a scalar loop over the same slots and rules, and against
// copying the four inputs' bytes (the bandwidth floor).

#include "Runtime/AnimatorStateMachines/Core/ValueArrayBlend.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace mecanim;

// Makes one set of blend inputs and times three ways of going over it: ValueArrayBlend, a scalar
// loop with the same rules and a plain copy of the inputs' bytes. BlendSet owns the inputs,
// defaults, output and mask; each benchmark builds its own from the same fixed seed, so all of
// them work on equal inputs. The counts size both the value arrays and the copy, so they have to
// be changed here and not in one place only.
constexpr uint32_t kFloats = 2048;
constexpr uint32_t kPositions = 512;
constexpr uint32_t kQuaternions = 512;
constexpr uint32_t kInputs = 4;

struct BlendSet
{
    memory::MecanimAllocator allocator{kMemAnimation};
    ValueArrayConstant* constant = nullptr;
    ValueArray* inputs[kInputs] = {};
    ValueArray* defaults = nullptr;
    ValueArray* out = nullptr;
    ValueArrayMask* mask = nullptr;
    // They sum to 0.75, so the defaults take part with the remaining 0.25; a sum of 1 or more
    // would leave that step out of the measurement.
    float weights[kInputs] = {0.1f, 0.2f, 0.3f, 0.15f};

    BlendSet()
    {
        constant = CreateValueArrayConstant(kFloatType, kFloats + kPositions + kQuaternions, allocator);
        for (uint32_t i = 0; i < constant->m_ValueArray.size(); ++i)
        {
            // Entries are created as floats and then retyped by range, with m_Index counting from
            // zero within each type: entry 2047 is float 2047, entry 2048 is position 0 and entry
            // 2560 is quaternion 0.
            ValueConstant& entry = constant->m_ValueArray[i];
            entry.m_Type = i < kFloats                ? kFloatType
                           : i < kFloats + kPositions ? kPositionType
                                                      : kQuaternionType;
            entry.m_Index = i < kFloats                ? i
                            : i < kFloats + kPositions ? i - kFloats
                                                       : i - kFloats - kPositions;
        }
        uint32_t seed = 7;
        // A linear congruential step that wraps modulo 2^32. The upper 24 bits convert to float
        // exactly, and the result lies in [-0.5, 0.5).
        auto next = [&seed]
        { return float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1 << 24) - 0.5f; };
        for (ValueArray*& set : inputs)
        {
            set = CreateValueArray(constant, allocator);
            for (float& f : set->m_FloatValues)
                f = next();
            for (float4& p : set->m_PositionValues)
                p = float4{next(), next(), next(), 0};
            // Not unit length, and of mixed signs, so the sign alignment is exercised; the blend
            // normalises the sum, not its inputs.
            for (float4& q : set->m_QuaternionValues)
                q = float4{next(), next(), next(), next()};
        }
        defaults = CreateValueArray(constant, allocator);
        out = CreateValueArray(constant, allocator);
        mask = CreateValueArrayMask(constant, allocator);
        // Every slot is on, so the blends do the full work and skip nothing.
        ValueArrayMaskFill(mask, true);
    }
    ~BlendSet()
    {
        // The reverse of creation: the constant goes last because the arrays and the mask were
        // made from it.
        DestroyValueArrayMask(mask, allocator);
        DestroyValueArray(out, allocator);
        DestroyValueArray(defaults, allocator);
        for (ValueArray* set : inputs)
            DestroyValueArray(set, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }
};

// The same rules one component at a time.
void ScalarBlend(const ValueArray* defaults, ValueArray* out, const ValueArray* const* inputs,
                 const float* weights, uint32_t count, const ValueArrayMask* mask)
{
    float total = 0;
    for (uint32_t k = 0; k < count; ++k)
        total += weights[k];
    // Without defaults, or with a total of 1 or more, the sum stands as it is and is not rescaled:
    // inputs of 4 at a total of 0.75 give 3.
    const bool useDefaults = defaults != nullptr && total < 1.0f;
    const float rest = 1.0f - total;
    for (uint32_t i = 0; i < out->m_PositionValues.size(); ++i)
    {
        if (!mask->m_PositionValues[i])
            continue;
        float acc[4] = {};
        for (uint32_t k = 0; k < count; ++k)
        {
            const float* v = &inputs[k]->m_PositionValues[i].x;
            for (int c = 0; c < 4; ++c)
                acc[c] += weights[k] * v[c];
        }
        if (useDefaults)
        {
            const float* v = &defaults->m_PositionValues[i].x;
            for (int c = 0; c < 4; ++c)
                acc[c] += rest * v[c];
        }
        out->m_PositionValues[i] = float4{acc[0], acc[1], acc[2], acc[3]};
    }
    for (uint32_t i = 0; i < out->m_QuaternionValues.size(); ++i)
    {
        if (!mask->m_QuaternionValues[i])
            continue;
        float acc[4] = {};
        auto add = [&acc](const float4& q, float w)
        {
            const float* v = &q.x;
            // The dot product with the sum so far tells whether q points into the opposite half.
            // With acc = (0, 0, 0, 0.1), q = (0, 0, 0, -1) and w = 0.2, d is -0.1, s becomes -0.2
            // and the sum grows to 0.3 instead of cancelling.
            const float d = acc[0] * v[0] + acc[1] * v[1] + acc[2] * v[2] + acc[3] * v[3];
            // signbit also counts negative zero as negative. On the first call acc is zero, and d
            // is -0 when all four components are negative; q then goes in negated, which is the
            // same rotation.
            const float s = std::signbit(d) ? -w : w;
            for (int c = 0; c < 4; ++c)
                acc[c] += s * v[c];
        };
        for (uint32_t k = 0; k < count; ++k)
            add(inputs[k]->m_QuaternionValues[i], weights[k]);
        // The defaults come last and under the same sign rule, so they align with the sum of the
        // inputs.
        if (useDefaults)
            add(defaults->m_QuaternionValues[i], rest);
        const float n = acc[0] * acc[0] + acc[1] * acc[1] + acc[2] * acc[2] + acc[3] * acc[3];
        const float r = n == 0 ? 0 : 1.0f / std::sqrt(n);
        // A sum of zero length has no direction, so it becomes the identity rather than a division
        // by zero.
        out->m_QuaternionValues[i] =
            n == 0 ? float4{0, 0, 0, 1} : float4{acc[0] * r, acc[1] * r, acc[2] * r, acc[3] * r};
    }
    for (uint32_t i = 0; i < out->m_FloatValues.size(); ++i)
    {
        if (!mask->m_FloatValues[i])
            continue;
        float acc = 0;
        for (uint32_t k = 0; k < count; ++k)
            acc += weights[k] * inputs[k]->m_FloatValues[i];
        if (useDefaults)
            acc += rest * defaults->m_FloatValues[i];
        out->m_FloatValues[i] = acc;
    }
}

void BM_ValueArrayBlendFourLanes(benchmark::State& state)
{
    BlendSet set;
    for (auto _ : state)
    {
        ValueArrayBlend(set.defaults, set.out, set.inputs, set.weights, kInputs, set.mask);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ValueArrayBlendFourLanes);

void BM_ValueArrayBlendScalar(benchmark::State& state)
{
    BlendSet set;
    for (auto _ : state)
    {
        ScalarBlend(set.defaults, set.out, set.inputs, set.weights, kInputs, set.mask);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ValueArrayBlendScalar);

void BM_ValueArrayBlendMemcpyFloor(benchmark::State& state)
{
    BlendSet set;
    // 2048 floats of 4 bytes and 1024 vectors of 16 make 24576 bytes per input, so 98304 are
    // copied in each iteration.
    const size_t bytes = kFloats * sizeof(float) + (kPositions + kQuaternions) * sizeof(float4);
    std::vector<unsigned char> target(bytes);
    for (auto _ : state)
    {
        for (const ValueArray* input : set.inputs)
        {
            // Starts at the front again for each input, so the target stays the size of one value
            // set, as the blend's output does.
            unsigned char* p = target.data();
            std::memcpy(p, input->m_FloatValues.data(), kFloats * sizeof(float));
            p += kFloats * sizeof(float);
            std::memcpy(p, input->m_PositionValues.data(), kPositions * sizeof(float4));
            p += kPositions * sizeof(float4);
            std::memcpy(p, input->m_QuaternionValues.data(), kQuaternions * sizeof(float4));
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ValueArrayBlendMemcpyFloor);
} // namespace
