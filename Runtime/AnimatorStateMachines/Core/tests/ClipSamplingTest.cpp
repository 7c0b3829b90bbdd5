/*
 * Checks how a play time becomes a clip time and how a clip's curves are then sampled. Streamed
 * curves are compared with values worked out directly from the list of keys, dense and constant
 * ones with hand-computed numbers, and damaged or short data must be read only as far as it goes.
 * The streamed memory keeps its read position and current coefficients between calls, so rising
 * times continue from there and an earlier time starts over. Streamed, dense and constant values
 * land in one array, in that order.
 */
#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"
#include "Runtime/AnimatorStateMachines/Core/ClipSampling.h"
#include "Runtime/AnimatorStateMachines/Core/tests/ClipTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace mecanim;
using ClipTest::AddEndFrame;
using ClipTest::AddFrame;
using ClipTest::HeapAllocator;
using ClipTest::Key;
using ClipTest::TestClip;

namespace
{
struct ClipTimeCase
{
    const char* name;
    // Input time and offset count in clip lengths, as does t; clipTime is in seconds and loops is
    // a count of whole cycles.
    float time, offset;
    bool loop, reverse;
    float t, clipTime, loops;
};

class ComputeClipTimeTest : public testing::TestWithParam<ClipTimeCase>
{
};

TEST_P(ComputeClipTimeTest, WrapsClampsAndReverses)
{
    const ClipTimeCase& c = GetParam();
    // Values that no case expects, so an output left unwritten fails the test.
    float t = -99, loops = -99;
    // The clip runs from 0 to 2 s, so the clip time is twice t.
    const float clipTime = ComputeClipTime(c.time, 0.0f, 2.0f, c.offset, c.loop, c.reverse, t, loops);
    EXPECT_NEAR(t, c.t, 1e-6f);
    EXPECT_NEAR(clipTime, c.clipTime, 2e-6f);
    EXPECT_EQ(loops, c.loops);
}

// Looping wraps 1.7 + 0.5 = 2.2 to t = 0.2, 0.4 s and 2 loops, and in reverse to 1 - 0.2 = 0.8.
// Without looping the offset leaves t alone, which is held at 1, yet the loop count is still 2.
// The count is cut toward zero, so -0.25 keeps its negative fraction and counts 0 loops.
INSTANTIATE_TEST_SUITE_P(Cases, ComputeClipTimeTest,
                         testing::Values(ClipTimeCase{"LoopOffClampsIgnoringOffset", 1.7f, 0.5f, false, false, 1, 2, 2},
                                         ClipTimeCase{"LoopOnWraps", 1.7f, 0.5f, true, false, 0.2f, 0.4f, 2},
                                         ClipTimeCase{"LoopOnKeepsNegativeFraction", -0.25f, 0, true, false, -0.25f, -0.5f, -0},
                                         ClipTimeCase{"LoopOffBelowZero", -0.5f, 0, false, false, 0, 0, -0},
                                         ClipTimeCase{"ReverseLooped", 1.7f, 0.5f, true, true, 0.8f, 1.6f, 2},
                                         ClipTimeCase{"ReverseClamped", 0.25f, 0, false, true, 0.75f, 1.5f, 0}),
                         [](const testing::TestParamInfo<ClipTimeCase>& info) { return std::string(info.param.name); });

// The value a stream gives by definition: the last key of the curve at or before t.
float Reference(const std::vector<std::pair<float, Key>>& keys, uint32_t curve, float t)
{
    // Relies on the keys being in time order, so the last match is the newest. The cubic runs on
    // the time since that key, not on clip time, and a curve with no key yet reads 0.
    const Key* last = nullptr;
    float at = 0;
    for (const auto& [time, key] : keys)
        if (time <= t && key.curve == curve)
        {
            last = &key;
            at = time;
        }
    if (last == nullptr)
        return 0;
    const float u = t - at;
    return ((last->a * u + last->b) * u + last->c) * u + last->d;
}

// Seven curves (one vector step and three single ones) over 4 s, keyed at random.
struct RandomStream
{
    static constexpr uint32_t kCurves = 7;
    std::vector<uint32_t> words;
    std::vector<std::pair<float, Key>> keys;

    RandomStream()
    {
        // The fixed seed makes the same stream in every run, so a failure can be repeated.
        std::mt19937 random(96);
        std::uniform_real_distribution<float> coefficient(-2, 2);
        float time = 0;
        for (int frame = 0; frame < 60; ++frame)
        {
            std::vector<Key> frameKeys;
            // The first frame keys all the curves, so each has a value from time 0 on. Later
            // frames key about one curve in three, which leaves the others running on older keys.
            for (uint32_t c = 0; c < kCurves; ++c)
                if (frame == 0 || random() % 3 == 0)
                    frameKeys.push_back({c, coefficient(random), coefficient(random), coefficient(random), coefficient(random)});
            // Keeps a frame from being empty by keying curve 0.
            if (frameKeys.empty())
                frameKeys.push_back({0, 1, 2, 3, 4});
            AddFrame(words, time, frameKeys);
            for (const Key& k : frameKeys)
                keys.push_back({time, k});
            // Steps are 0.01 to 0.109 s, so frame times strictly increase, as Reference and the
            // stream both need.
            time += 0.01f + float(random() % 100) / 1000.0f;
        }
        AddEndFrame(words);
    }
};

TEST(StreamedClipTest, ForwardPlaybackAgreesWithFreshMemoriesAndTheDefinition)
{
    const RandomStream stream;
    TestClip clip;
    clip.SetStream(stream.words, RandomStream::kCurves);
    HeapAllocator allocator;
    StreamedClipMemory forward;
    CreateStreamedClipMemory(clip.clip->m_StreamedClip, forward, allocator);

    std::mt19937 random(7);
    std::vector<float> times(200);
    for (float& t : times)
        t = std::uniform_real_distribution<float>(0, 4.5f)(random);
    // Sorted so that the forward memory moves ahead through the stream without starting over.
    std::sort(times.begin(), times.end());
    float got[RandomStream::kCurves];
    float fresh[RandomStream::kCurves];
    for (float t : times)
    {
        SampleStreamedClip(clip.clip->m_StreamedClip, forward, t, got);
        // A new memory for each time has to read from the stream's beginning. It must match the
        // running one bit for bit, while the comparison with Reference allows for rounding.
        StreamedClipMemory once;
        CreateStreamedClipMemory(clip.clip->m_StreamedClip, once, allocator);
        SampleStreamedClip(clip.clip->m_StreamedClip, once, t, fresh);
        for (uint32_t c = 0; c < RandomStream::kCurves; ++c)
        {
            ASSERT_EQ(got[c], fresh[c]) << "t " << t << " curve " << c;
            ASSERT_FLOAT_EQ(got[c], Reference(stream.keys, c, t)) << "t " << t << " curve " << c;
            ASSERT_EQ(SampleStreamedClipCurve(clip.clip->m_StreamedClip, once, c, t), got[c]);
        }
        DestroyStreamedClipMemory(once, allocator);
    }

    // Back in time: the stream is read again from its start.
    SampleStreamedClip(clip.clip->m_StreamedClip, forward, 0.3f, got);
    for (uint32_t c = 0; c < RandomStream::kCurves; ++c)
        EXPECT_FLOAT_EQ(got[c], Reference(stream.keys, c, 0.3f));

    // The same time again does no stream work.
    const uint32_t position = forward.m_Position;
    // Changes the cached constant term of curve 0. If the second call read the stream again, the
    // extra 100 would be lost, so seeing it proves that the cache was used.
    forward.m_Caches[0].m_D += 100;
    SampleStreamedClip(clip.clip->m_StreamedClip, forward, 0.3f, got);
    EXPECT_EQ(forward.m_Position, position);
    EXPECT_FLOAT_EQ(got[0], Reference(stream.keys, 0, 0.3f) + 100);
    DestroyStreamedClipMemory(forward, allocator);
}

TEST(StreamedClipTest, ABrokenStreamIsReadOnlyInsideItsData)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> words;
        uint32_t curves;
        float expected0, expected1;
    };
    std::vector<uint32_t> whole;
    // A key is the curve followed by the four cubic coefficients. Curve 0 is therefore 1 + u and
    // curve 1 stays at 5, until the keys at 1 s switch them to 7 and 8.
    AddFrame(whole, 0, {{0, 0, 0, 1, 1}, {1, 0, 0, 0, 5}});
    AddFrame(whole, 1, {{0, 0, 0, 0, 7}, {1, 0, 0, 0, 8}});
    // No terminating frame, and the second frame cut inside its keys.
    std::vector<uint32_t> cut(whole.begin(), whole.end() - 3);
    // No terminating frame at all.
    std::vector<uint32_t> open = whole;
    // A header alone at the end.
    std::vector<uint32_t> header = whole;
    header.push_back(ClipTest::Word(1.5f));
    // A key count that would pass the end many times over.
    std::vector<uint32_t> huge = whole;
    huge.push_back(ClipTest::Word(1.5f));
    // Multiplying this count by the size of a key wraps in 32 bits, so a bounds check made that
    // way could pass by accident.
    huge.push_back(0xFFFFFFFFu);
    // Keys of curves past the count, among good ones.
    std::vector<uint32_t> stray;
    // The stray keys sit between good ones, so the reader has to skip them and carry on; stopping
    // at the first would lose curve 1's value of 5.
    AddFrame(stray, 0, {{0, 0, 0, 1, 1}, {2, 9, 9, 9, 9}, {1, 0, 0, 0, 5}, {0xFFFFFFFFu, 9, 9, 9, 9}});
    AddEndFrame(stray);
    // All cases are sampled at 2 s. A frame cut inside its keys is dropped whole, so the first
    // frame still rules and gives 1 + 2 = 3 and 5. Incomplete data after two good frames leaves 7
    // and 8 in place.
    const Case cases[] = {
        {"cut", cut, 2, 1 + 2.0f, 5},
        {"open", open, 2, 7, 8},
        {"header", header, 2, 7, 8},
        {"huge", huge, 2, 7, 8},
        {"stray", stray, 2, 1 + 2.0f, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestClip clip;
        clip.SetStream(c.words, c.curves);
        HeapAllocator allocator;
        ClipMemory* memory = CreateClipMemory(*clip.clip, c.curves, allocator);
        float values[2];
        ClipOutput output{values};
        SampleClipValues(*clip.clip, 2.0f, *memory, output);
        EXPECT_FLOAT_EQ(values[0], c.expected0);
        EXPECT_FLOAT_EQ(values[1], c.expected1);
        // The position is in bytes, four to a word.
        EXPECT_LE(memory->m_StreamedClipCache.m_Position, c.words.size() * 4);
        // Further on, the reads stay where they stopped.
        SampleClipValues(*clip.clip, 3.0f, *memory, output);
        EXPECT_LE(memory->m_StreamedClipCache.m_Position, c.words.size() * 4);
        DestroyClipMemory(memory, allocator);
    }
}

TEST(DenseClipTest, InterpolatesClampsAndExtrapolatesBeforeTheFirstFrame)
{
    // Frames at 1.0, 1.1, 1.2 of two curves.
    TestClip clip;
    // Three frames of two curves, 10 per second from 1.0 s, stored frame by frame: (0, 10), (1,
    // 20), (2, 30). At 1.05 the result is half way, 0.5 and 15. At 0.95 the first slope runs half
    // a frame backwards to -0.5 and 5, but at 0.8 the first frame is given as it is. Past the end
    // the last frame holds.
    clip.SetDenseSamples(3, 2, 10, 1.0f, {0, 10, 1, 20, 2, 30});
    const DenseClip& dense = clip.clip->m_DenseClip;
    struct Case
    {
        float time, v0, v1;
    } cases[] = {
        {1.0f, 0, 10}, {1.05f, 0.5f, 15}, {0.95f, -0.5f, 5}, {0.8f, 0, 10}, {1.2f, 2, 30}, {9.0f, 2, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        float out[2];
        SampleDenseClip(dense, c.time, out);
        EXPECT_NEAR(out[0], c.v0, 1e-4f);
        EXPECT_NEAR(out[1], c.v1, 1e-3f);
        EXPECT_EQ(SampleDenseClipCurve(dense, 1, c.time), out[1]);
    }
}

TEST(DenseClipTest, ReadsOnlyWholeFramesOfTheSampleArray)
{
    TestClip shortArray;
    // Three frames claimed, two and a half held.
    shortArray.SetDenseSamples(3, 2, 10, 0, {0, 10, 1, 20, 2});
    float out[2];
    SampleDenseClip(shortArray.clip->m_DenseClip, 5.0f, out);
    EXPECT_FLOAT_EQ(out[0], 1);
    EXPECT_FLOAT_EQ(out[1], 20);

    TestClip noFrames;
    noFrames.SetDenseSamples(0, 2, 10, 0, {4, 5});
    // Preset to 9 so that the zeros below show the output was really written.
    out[0] = out[1] = 9;
    SampleDenseClip(noFrames.clip->m_DenseClip, 0.0f, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(SampleDenseClipCurve(noFrames.clip->m_DenseClip, 0, 0.0f), 0);

    TestClip emptyArray;
    // The reverse case: four frames claimed with no samples behind them must also give zeros.
    emptyArray.SetDenseSamples(4, 3, 10, 0, {});
    float three[3] = {9, 9, 9};
    SampleDenseClip(emptyArray.clip->m_DenseClip, 0.1f, three);
    EXPECT_EQ(three[0] + three[1] + three[2], 0);
}

TEST(ClipSamplingTest, SamplesEveryPartInCurveOrderOrOneCurve)
{
    TestClip clip;
    std::vector<uint32_t> words;
    AddFrame(words, 0, {{0, 0, 0, 2, 1}});
    AddEndFrame(words);
    clip.SetStream(words, 1);
    clip.SetDenseSamples(2, 2, 1, 0, {10, 20, 11, 22});
    clip.SetConstant({7, 8});
    HeapAllocator allocator;
    ClipMemory* memory = CreateClipMemory(*clip.clip, 5, allocator);
    float values[5];
    ClipOutput output{values};
    SampleClipValues(*clip.clip, 0.5f, *memory, output);
    // The stream gives 2 * 0.5 + 1 = 2, and the dense part lies half way between (10, 20) and (11,
    // 22). A curve's index counts through all parts: 0 is streamed, 1 and 2 are dense, 3 and 4
    // constant.
    const float expected[5] = {2, 10.5f, 21, 7, 8};
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(values[i], expected[i]) << i;
        EXPECT_FLOAT_EQ(SampleClipCurve(*clip.clip, 0.5f, *memory, i), expected[i]) << i;
    }
    // An index past the last curve reads 0, and so does the largest one, which is what -1 becomes
    // when unsigned.
    EXPECT_EQ(SampleClipCurve(*clip.clip, 0.5f, *memory, 5), 0);
    EXPECT_EQ(SampleClipCurve(*clip.clip, 0.5f, *memory, 0xFFFFFFFFu), 0);
    DestroyClipMemory(memory, allocator);
}

TEST(ClipSamplingTest, AConstantCountPastTheDataCopiesTheDataThenZeros)
{
    TestClip clip;
    clip.SetConstant({3, 4});
    HeapAllocator allocator;
    // The count a clip's own index table can claim (constant optimisation), beyond its values.
    ClipMemory* memory = CreateClipMemory(*clip.clip, 5, allocator);
    // The memory keeps the claimed count of five although only two values exist, so the sampler
    // has to check the data's length as well.
    EXPECT_EQ(memory->m_ConstantCurveCount, 5u);
    // Without streamed curves no cache is allocated.
    EXPECT_EQ(memory->m_StreamedClipCache.m_Caches, nullptr);
    float values[5] = {9, 9, 9, 9, 9};
    ClipOutput output{values};
    SampleClipValues(*clip.clip, 0.0f, *memory, output);
    const float expected[5] = {3, 4, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
    DestroyClipMemory(memory, allocator);
}
} // namespace

namespace
{
TEST(ClipSamplingTest, TheSharedOutputHoldsEveryStreamedAndDenseCurveWhateverTheUsedCount)
{
    // A clip whose bindings name fewer curves than its dense part has (the constant optimisation
    // counts only the bound ones): sampling still writes all three dense values.
    TestClip clip;
    clip.SetDenseSamples(1, 3, 1, 0, {1, 2, 3});
    ControllerClipEntry entry;
    entry.m_Clip = clip.muscle;
    // Claims one curve, while the dense part holds three.
    entry.m_UsedCurveCount = 1;
    ControllerClipSet clipSet;
    clipSet.m_ClipCount = 1;
    clipSet.m_Clips = &entry;
    HeapAllocator allocator;
    animation::ClipMemorySet* set = animation::CreateClipMemorySet(clipSet, true, allocator);
    ASSERT_NE(set->m_ClipMemory[0], nullptr);
    SampleClipValues(*clip.clip, 0.0f, *set->m_ClipMemory[0], *set->m_ClipOutput);
    // The third value is past the claimed count. An output array sized by that count alone would
    // be written beyond its end here.
    EXPECT_EQ(set->m_ClipOutput->m_Values[2], 3.0f);
    clipSet.m_Clips = nullptr;
    animation::DestroyClipMemorySet(set, allocator);
}
} // namespace
