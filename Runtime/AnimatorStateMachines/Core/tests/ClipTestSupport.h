#pragma once
// Compiled clips made in memory for the clip tests and the benchmark: key streams, dense frames
// from a function of time, constant values, start/stop values and the muscle-curve table. Arrays
// may be placed in exact heap blocks of their own, so that AddressSanitizer sees any read past them.

#include "Runtime/AnimatorStateMachines/Core/ClipMemory.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace ClipTest
{
// Every request a block of its own from malloc, exactly its size.
class HeapAllocator final : public mecanim::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t) override { return std::malloc(size == 0 ? 1 : size); }
    void Deallocate(void* p) override { std::free(p); }
};

struct Key
{
    uint32_t curve;
    float a, b, c, d;
};

inline uint32_t Word(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

inline void AddFrame(std::vector<uint32_t>& words, float time, const std::vector<Key>& keys)
{
    words.push_back(Word(time));
    words.push_back(uint32_t(keys.size()));
    for (const Key& k : keys)
        for (uint32_t w : {k.curve, Word(k.a), Word(k.b), Word(k.c), Word(k.d)})
            words.push_back(w);
}

// The frame that ends every well-formed stream.
inline void AddEndFrame(std::vector<uint32_t>& words)
{
    AddFrame(words, std::numeric_limits<float>::max(), {{0, 0, 0, 0, 0}});
}

// One muscle clip with its Clip, in a chained allocator; arrays either there or in exact heap blocks.
struct TestClip
{
    mecanim::memory::ChainedAllocator allocator{1 << 16};
    mecanim::ClipMuscleConstant* muscle = nullptr;
    mecanim::Clip* clip = nullptr;
    std::vector<std::unique_ptr<std::vector<uint32_t>>> ownedWords;
    std::vector<std::unique_ptr<std::vector<float>>> ownedFloats;

    TestClip()
    {
        muscle = allocator.Construct<mecanim::ClipMuscleConstant>();
        muscle->m_KeepOriginalPositionY = false;
        clip = allocator.Construct<mecanim::Clip>();
        muscle->m_Clip.Set(clip);
    }

    void SetStream(const std::vector<uint32_t>& words, uint32_t curveCount)
    {
        ownedWords.push_back(std::make_unique<std::vector<uint32_t>>(words));
        clip->m_StreamedClip.data.Adopt(ownedWords.back()->data(), uint32_t(words.size()));
        clip->m_StreamedClip.curveCount = curveCount;
    }
    void SetDenseSamples(int32_t frames, uint32_t curves, float rate, float begin, const std::vector<float>& samples)
    {
        mecanim::DenseClip& dense = clip->m_DenseClip;
        dense.m_FrameCount = frames;
        dense.m_CurveCount = curves;
        dense.m_SampleRate = rate;
        dense.m_BeginTime = begin;
        ownedFloats.push_back(std::make_unique<std::vector<float>>(samples));
        dense.m_SampleArray.Adopt(ownedFloats.back()->data(), uint32_t(samples.size()));
    }
    // frames frames of curves curves at rate from begin, value(curve, time).
    void SetDense(int32_t frames, uint32_t curves, float rate, float begin,
                  const std::function<float(uint32_t, float)>& value)
    {
        std::vector<float> samples;
        for (int32_t f = 0; f < frames; ++f)
            for (uint32_t c = 0; c < curves; ++c)
                samples.push_back(value(c, begin + float(f) / rate));
        SetDenseSamples(frames, curves, rate, begin, samples);
    }
    void SetConstant(const std::vector<float>& values)
    {
        ownedFloats.push_back(std::make_unique<std::vector<float>>(values));
        clip->m_ConstantClip.data.Adopt(ownedFloats.back()->data(), uint32_t(values.size()));
    }
    // Start and stop values, one pair per curve.
    void SetDeltas(const std::vector<std::pair<float, float>>& deltas)
    {
        muscle->m_ValueArrayDelta.Resize(deltas.size(), &allocator);
        for (size_t i = 0; i < deltas.size(); ++i)
            muscle->m_ValueArrayDelta[i] = mecanim::ValueDelta{deltas[i].first, deltas[i].second};
    }
    // Slots first .. first + count - 1 carried by curves curve .. curve + count - 1.
    void MapSlots(int first, int count, int32_t curve)
    {
        for (int i = 0; i < count; ++i)
            muscle->m_IndexArray[first + i] = curve + i;
    }
};
} // namespace ClipTest
