/*
 * Plays scripted reads and writes against a ThreadedStreamBuffer on a single thread and compares
 * the final positions, size, sleep counts and, for some cases, raw buffer words with a table. A
 * RingCase supplies the steps, Harness::Run carries them out, and the parameterised test checks
 * the result through the access struct. Payload bytes come from one running pattern, so a block
 * read from the wrong offset shows up as a mismatch. The wait callbacks do the other side's work
 * in the middle of a blocked call, which is why they reach the harness through a static pointer.
 * Separate tests at the end cover stream lifetime, caller-owned memory and playback of a
 * recording.
 */
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Reaches the private positions: the table checks where each side ended up, and starts streams
// just below the 32-bit wrap of the positions without writing 4 GiB first.
struct ThreadedStreamBufferTestAccess
{
    static uint32_t WriteOffset(const ThreadedStreamBuffer& s) { return s.m_Writer.offset; }
    static uint32_t WriteBase(const ThreadedStreamBuffer& s) { return s.m_Writer.base; }
    static uint32_t ReadOffset(const ThreadedStreamBuffer& s) { return s.m_Reader.offset; }
    static uint32_t ReadBase(const ThreadedStreamBuffer& s) { return s.m_Reader.base; }
    static uint32_t Size(const ThreadedStreamBuffer& s) { return s.m_Size; }
    // Call this before the first read or write. It moves the bases and leaves the offsets alone,
    // so both sides still start at buffer offset 0.
    static void StartAt(ThreadedStreamBuffer& s, uint32_t position)
    {
        s.m_Writer.base = s.m_Reader.base = position;
        // The published positions have to move with the bases. Left at 0, they would make the
        // distance between the two sides wrong by the whole start position.
        s.m_ReadPositionPublished.store(position);
        s.m_WritePositionPublished.store(position);
    }
};

namespace
{
using Stream = ThreadedStreamBuffer;
using Access = ThreadedStreamBufferTestAccess;

// Byte i of the payload both sides agree on.
uint8_t PatternByte(uint64_t i)
{
    // 7 * 256 is a multiple of 256, so the first term alone would repeat every 256 bytes. The
    // second term shifts each 256-byte page by 13: byte 0 is 1 and byte 256 is 14. Data displaced
    // by exactly one page is therefore still noticed.
    return uint8_t(i * 7u + (i >> 8) * 13u + 1u);
}

enum class Op
{
    Write, // a block of `bytes` at `alignment`
    Read,  // the next written block, checked
    SubmitWrites,
    SubmitReads,
    WriteData,       // `bytes` through WriteData with `alignment`, chunk 4096
    ReadData,        // the next WriteData payload into a buffer, checked
    SkipData,        // the next WriteData payload with a null destination
    ReadBeforeWrite, // read a block of `bytes` that the writer only writes once the reader sleeps
    WriteIntoFull,   // write a block of `bytes`; the reader frees one block only once the writer sleeps
};

// The defaults let steps such as {Op::Read} stand alone. Read steps take their size and alignment
// from the matching earlier write, not from here.
struct Step
{
    Op op;
    uint32_t bytes = 0;
    uint32_t alignment = 4;
};

struct Expected
{
    uint32_t writeOffset;
    // Grows by the ring size on each wrap, so 4096 means one wrap and 8192 two. It stays 0 for a
    // growable stream, which extends its buffer instead.
    uint32_t writeBase; // relative to the start position
    uint32_t readOffset;
    uint32_t readBase;
    // For growable streams this follows the growth rule: a 4-byte write gives one step of 8192,
    // while a 20000-byte write into an empty stream gives exactly 20000.
    uint32_t size;
    int readerSleeps;
    int writerSleeps;
    // Left empty, no words are checked. With 16-byte alignment, 10000 bytes lay out as the size
    // word at 0, chunks at 16, 4128 and 8240, and a marker straight after each chunk, at 4112,
    // 8224 and 10048.
    std::vector<std::pair<uint32_t, uint32_t>> words; // {offset, value} in the buffer
};

struct RingCase
{
    const char* name;
    Stream::Mode mode;
    uint32_t size;
    uint32_t startPosition;
    std::vector<Step> steps;
    Expected expected;
};

// Plays both sides of a stream on one thread. The wait callbacks stand in for the other thread:
// a sleeping reader gets its data written, a sleeping writer gets a block read, and the publish
// that follows wakes the sleeper, so the sleeping paths run without a second thread.
class Harness
{
public:
    explicit Harness(const RingCase& c)
    {
        s_Active = this;
        // EXPECT is used because googletest's fatal assertions return from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(m_Stream.Create(c.mode, c.size));
        Access::StartAt(m_Stream, c.startPosition);
        m_Stream.SetReaderWaitCallback(&ReaderWaits);
        m_Stream.SetWriterWaitCallback(&WriterWaits);
    }
    // Clears the shared pointer, so two harnesses must not be alive at the same time.
    ~Harness() { s_Active = nullptr; }

    void Run(const Step& step)
    {
        switch (step.op)
        {
        case Op::Write:
            WriteBlock(step.bytes, step.alignment);
            // Queued after the write, so the queue order is the order of the blocks in the stream.
            m_Pending.push_back({false, step.bytes, step.alignment});
            break;
        case Op::Read:
            ReadNext(true);
            break;
        case Op::SubmitWrites:
            m_Stream.SubmitWrites();
            break;
        case Op::SubmitReads:
            m_Stream.SubmitReads();
            break;
        case Op::WriteData:
        {
            std::vector<uint8_t> data(step.bytes);
            for (uint8_t& byte : data)
                byte = PatternByte(m_Written++);
            // The chunk size is left to the default argument. For 0 bytes the vector is empty and
            // only the size word is expected in the stream. The table's WriteData cases have no
            // SubmitWrites step and expect no reader sleep, so WriteData has to publish its own
            // bytes.
            m_Stream.WriteData(data.data(), step.bytes, step.alignment);
            m_Pending.push_back({true, step.bytes, step.alignment});
            break;
        }
        case Op::ReadData:
            // Same call as for Read: the queued entry, not the op, decides whether the stream is
            // read as a block or as a WriteData payload.
            ReadNext(true);
            break;
        case Op::SkipData:
            ReadNext(false);
            break;
        case Op::ReadBeforeWrite:
            // Needs a non-zero size, because 0 means that nothing is deferred, and an empty queue,
            // because the reader takes the next block in the stream. The block never enters
            // m_Pending.
            m_DeferredWrite = step.bytes;
            ReadBlock(step.bytes, 4);
            // Only ReaderWaits clears this field, so a value left over shows that the read
            // returned without sleeping.
            EXPECT_EQ(m_DeferredWrite, 0u) << "the reader did not wait for the block";
            break;
        case Op::WriteIntoFull:
            // Set before the write because WriterWaits runs inside GetWritePointer. The new block
            // is queued only afterwards, so the callback reads an older one, which must already be
            // written and submitted.
            m_ReadWhenWriterSleeps = true;
            WriteBlock(step.bytes, step.alignment);
            m_Pending.push_back({false, step.bytes, step.alignment});
            EXPECT_FALSE(m_ReadWhenWriterSleeps) << "the writer did not wait for space";
            break;
        }
    }

    Stream& GetStream() { return m_Stream; }
    int readerSleeps = 0;
    int readerWakes = 0;
    int writerSleeps = 0;
    int writerWakes = 0;

private:
    // The reader has to ask for the same size and alignment as the writer. After a 4-byte block, a
    // 16-aligned block starts at 16, but a read at alignment 4 would look at offset 4.
    struct Pending
    {
        bool data;
        uint32_t bytes;
        uint32_t alignment;
    };

    void WriteBlock(uint32_t bytes, uint32_t alignment)
    {
        // m_Written advances only after this returns, so reads made by WriterWaits during the call
        // do not disturb the pattern.
        uint8_t* block = static_cast<uint8_t*>(m_Stream.GetWritePointer(bytes, alignment));
        for (uint32_t i = 0; i < bytes; ++i)
            block[i] = PatternByte(m_Written++);
    }

    void ReadBlock(uint32_t bytes, uint32_t alignment)
    {
        const uint8_t* block = static_cast<const uint8_t*>(m_Stream.GetReadPointer(bytes, alignment));
        for (uint32_t i = 0; i < bytes; ++i)
            ASSERT_EQ(block[i], PatternByte(m_Read + i))
                << "byte " << i << " of a " << bytes << "-byte block";
        // Reached only if all bytes matched. A failed ASSERT returns from this helper alone, and
        // the test loop has to notice it.
        m_Read += bytes;
    }

    void ReadNext(bool copy)
    {
        ASSERT_FALSE(m_Pending.empty());
        const Pending next = m_Pending.front();
        m_Pending.pop_front();
        if (!next.data)
        {
            ReadBlock(next.bytes, next.alignment);
            return;
        }
        if (!copy)
        {
            // No bytes to compare here, but m_Read still advances so that later blocks are checked
            // against the right part of the pattern.
            m_Stream.ReadData(nullptr, next.bytes, next.alignment);
            m_Read += next.bytes;
            return;
        }
        // The fill value makes bytes that ReadData leaves untouched likely to differ from the
        // pattern.
        std::vector<uint8_t> data(next.bytes, 0xEE);
        m_Stream.ReadData(data.data(), next.bytes, next.alignment);
        for (uint32_t i = 0; i < next.bytes; ++i)
            ASSERT_EQ(data[i], PatternByte(m_Read + i))
                << "byte " << i << " of a " << next.bytes << "-byte payload";
        m_Read += next.bytes;
    }

    // Called with a non-zero argument when the reader is about to sleep and with 0 once it has
    // woken. If nothing is deferred, the callback publishes nothing, and no other thread exists to
    // wake the reader.
    static void ReaderWaits(int blocking)
    {
        Harness& h = *s_Active;
        if (!blocking)
        {
            ++h.readerWakes;
            return;
        }
        ++h.readerSleeps;
        if (h.m_DeferredWrite)
        {
            h.WriteBlock(h.m_DeferredWrite, 4);
            h.m_DeferredWrite = 0;
            // Writing alone is not enough: the reader sees the block only once the write position
            // is published.
            h.m_Stream.SubmitWrites();
        }
    }

    static void WriterWaits(int blocking)
    {
        Harness& h = *s_Active;
        if (!blocking)
        {
            ++h.writerWakes;
            return;
        }
        ++h.writerSleeps;
        if (h.m_ReadWhenWriterSleeps)
        {
            // Cleared first, so one WriteIntoFull step frees exactly one block however often the
            // writer sleeps.
            h.m_ReadWhenWriterSleeps = false;
            h.ReadNext(true);
            h.m_Stream.SubmitReads();
        }
    }

    // The callbacks receive only an int, so this is their only way to the harness.
    static inline Harness* s_Active = nullptr;

    Stream m_Stream;
    std::deque<Pending> m_Pending;
    // Both counters count payload bytes only. Padding, size words, markers and the gap skipped at
    // a wrap are left out, so they differ from stream positions.
    uint64_t m_Written = 0;
    uint64_t m_Read = 0;
    uint32_t m_DeferredWrite = 0;
    bool m_ReadWhenWriterSleeps = false;
};

constexpr uint32_t kBelowWrap = 0xFFFFF004u; // 4,092 bytes below 2^32
constexpr uint32_t kJustBelowWrap = 0xFFFFFFFCu;
constexpr Stream::Mode kRing = Stream::kModeThreaded;
constexpr Stream::Mode kGrowable = Stream::kModeGrowable;

// Appends copies in order; repeating the four-step lap 6 times gives 24 steps.
std::vector<Step> Repeat(std::vector<Step> steps, int times)
{
    std::vector<Step> all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), steps.begin(), steps.end());
    return all;
}

// Any op other than ReadBeforeWrite ends the sequence with a plain 12-byte write. With
// ReadBeforeWrite the reader reaches the wrap first.
std::vector<Step> FillThenWrap(Op last)
{
    // 4,088 bytes written and read, then a 12-byte block that fits only at offset 0.
    return {{Op::Write, 2044},
            {Op::Write, 2044},
            {Op::SubmitWrites},
            {Op::Read},
            {Op::Read},
            {Op::SubmitReads},
            {last == Op::ReadBeforeWrite ? Op::ReadBeforeWrite : Op::Write, 12}};
}

std::vector<Step> Then(std::vector<Step> steps, std::vector<Step> more)
{
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// Expected values are positional: write offset and base, read offset and base, size, reader
// sleeps, writer sleeps, words. Six 1500-byte blocks in a 4096-byte ring end at 1500, 3000, then
// 1500 again because 4500 does not fit, and so on: two wraps, base 8192, offset 3000. In the last
// case the 64-aligned start after 20004 is 20032, and 10000 more bytes give 30032 for both offset
// and size.
const RingCase kRingCases[] = {
    {"TwelveBytesInLastEightWrapOnBothSides",
     kRing,
     4096,
     0,
     Then(FillThenWrap(Op::Write), {{Op::SubmitWrites}, {Op::Read}}),
     {12, 4096, 12, 4096, 4096, 0, 0, {}}},
    {"WrapAcrossThe32BitPositionWrap",
     kRing,
     4096,
     kBelowWrap,
     Then(FillThenWrap(Op::Write), {{Op::SubmitWrites}, {Op::Read}}),
     {12, 4096, 12, 4096, 4096, 0, 0, {}}},
    // The reader wraps while the writer's published position is still 8 bytes short of the end:
    // the distance is negative and the reader must wait, not read the stale bytes at offset 0.
    {"ReaderWrappedAheadOfWriterWaits",
     kRing,
     4096,
     kJustBelowWrap,
     FillThenWrap(Op::ReadBeforeWrite),
     {12, 4096, 12, 4096, 4096, 1, 0, {}}},
    {"EmptyRingReaderSleepsUntilWritesSubmitted",
     kRing,
     4096,
     0,
     {{Op::ReadBeforeWrite, 64}},
     {64, 0, 64, 0, 4096, 1, 0, {}}},
    {"FullRingWriterSleepsUntilReadsSubmitted",
     kRing,
     4096,
     0,
     {{Op::Write, 2048},
      {Op::Write, 2048},
      {Op::SubmitWrites},
      {Op::WriteIntoFull, 4},
      {Op::SubmitWrites},
      {Op::Read},
      {Op::Read},
      {Op::SubmitReads}},
     {4, 4096, 4, 4096, 4096, 0, 1, {}}},
    {"AlignedBlockStartsOnItsBoundary",
     kRing,
     4096,
     0,
     {{Op::Write, 4}, {Op::Write, 16, 16}, {Op::SubmitWrites}, {Op::Read}, {Op::Read}},
     {32, 0, 32, 0, 4096, 0, 0, {}}},
    {"PositionsKeepTrackOverManyLaps",
     kRing,
     4096,
     kBelowWrap,
     Repeat({{Op::Write, 1500}, {Op::SubmitWrites}, {Op::Read}, {Op::SubmitReads}}, 6),
     {3000, 8192, 3000, 8192, 4096, 0, 0, {}}},
    // Size word, 4096 + marker, 4096 + marker, 1808 + marker.
    {"WriteDataInChunks",
     kRing,
     16384,
     0,
     {{Op::WriteData, 10000}, {Op::ReadData}},
     {10016, 0, 10016, 0, 16384, 0, 0, {{0, 10000}, {4100, 1234}, {8200, 1234}, {10012, 1234}}}},
    {"ReadDataWithoutDestinationConsumesTheSameBytes",
     kRing,
     16384,
     0,
     {{Op::WriteData, 10000}, {Op::SkipData}},
     {10016, 0, 10016, 0, 16384, 0, 0, {}}},
    {"WriteDataAlignsEveryChunk",
     kRing,
     16384,
     0,
     {{Op::WriteData, 10000, 16}, {Op::ReadData}},
     {10052, 0, 10052, 0, 16384, 0, 0, {{0, 10000}, {4112, 1234}, {8224, 1234}, {10048, 1234}}}},
    {"WriteDataOfNothingIsTheSizeWord",
     kRing,
     4096,
     0,
     {{Op::WriteData, 0}, {Op::ReadData}},
     {4, 0, 4, 0, 4096, 0, 0, {{0, 0}}}},
    {"WriteDataAcrossThePositionWrap",
     kRing,
     16384,
     kJustBelowWrap,
     {{Op::WriteData, 10000}, {Op::ReadData}},
     {10016, 0, 10016, 0, 16384, 0, 0, {}}},
    {"GrowableGrowsByTheStepOnASmallWrite", kGrowable, 0, 0, {{Op::Write, 4}}, {4, 0, 0, 0, 8192, 0, 0, {}}},
    {"GrowableGrowsByTheBlockOnALargeWrite",
     kGrowable,
     0,
     0,
     {{Op::Write, 20000}},
     {20000, 0, 0, 0, 20000, 0, 0, {}}},
    {"GrowableKeepsItsBytesWhenItGrows",
     kGrowable,
     0,
     0,
     {{Op::Write, 4},
      {Op::Write, 8192},
      {Op::Write, 20},
      {Op::SubmitWrites},
      {Op::Read},
      {Op::Read},
      {Op::Read}},
     {8216, 0, 8216, 0, 16384, 0, 0, {}}},
    // An alignment that pushes the start past the end still gets room for the whole block.
    {"GrowableCoversAnAlignedStartPastItsEnd",
     kGrowable,
     0,
     0,
     {{Op::Write, 20004}, {Op::Write, 10000, 64}, {Op::SubmitWrites}, {Op::Read}, {Op::Read}},
     {30032, 0, 30032, 0, 30032, 0, 0, {}}},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// RingCase. Without it, failures would print the raw bytes of the struct.
void PrintTo(const RingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ThreadedStreamBufferRingTest : public ::testing::TestWithParam<RingCase>
{
};

TEST_P(ThreadedStreamBufferRingTest, BothSidesEndWhereExpected)
{
    const RingCase& c = GetParam();
    Harness harness(c);
    for (const Step& step : c.steps)
    {
        harness.Run(step);
        // A fatal failure in a helper does not stop this loop. Going on would compare later blocks
        // with counters that no longer match the stream.
        if (HasFatalFailure())
            return;
    }

    const Stream& stream = harness.GetStream();
    const Expected& e = c.expected;
    EXPECT_EQ(Access::WriteOffset(stream), e.writeOffset);
    // The sum wraps at 32 bits just as the stream's base does: 0xFFFFF004 + 8192 becomes 0x1004.
    EXPECT_EQ(Access::WriteBase(stream), uint32_t(c.startPosition + e.writeBase));
    EXPECT_EQ(Access::ReadOffset(stream), e.readOffset);
    EXPECT_EQ(Access::ReadBase(stream), uint32_t(c.startPosition + e.readBase));
    EXPECT_EQ(Access::Size(stream), e.size);
    // A growable stream reports the bytes written, the other modes the size of the buffer.
    EXPECT_EQ(stream.GetCurrentSize(), c.mode == kGrowable ? e.writeOffset : e.size);
    EXPECT_EQ(harness.readerSleeps, e.readerSleeps);
    // Each sleep must be paired with one wake call.
    EXPECT_EQ(harness.readerWakes, e.readerSleeps);
    EXPECT_EQ(harness.writerSleeps, e.writerSleeps);
    EXPECT_EQ(harness.writerWakes, e.writerSleeps);
    // Stall times depend on the machine, so only their sign is checked.
    EXPECT_GE(stream.GetReaderStallTime(), 0.0);
    EXPECT_GE(stream.GetWriterStallTime(), 0.0);
    for (const auto& [offset, value] : e.words)
    {
        uint32_t word;
        // Reading does not clear the buffer, so the size word and markers are still there after
        // the payload has been consumed.
        std::memcpy(&word, static_cast<const char*>(stream.GetBuffer()) + offset, sizeof(word));
        EXPECT_EQ(word, value) << "word at " << offset;
    }
}

// googletest accepts only letters, digits and underscores in these names and needs them to be
// unique, which limits what RingCase::name may hold.
INSTANTIATE_TEST_SUITE_P(Cases, ThreadedStreamBufferRingTest, ::testing::ValuesIn(kRingCases),
                         [](const ::testing::TestParamInfo<RingCase>& info)
                         { return std::string(info.param.name); });

// Run on a fresh stream and again after Destroy, so both states are held to the same values.
void ExpectDefaults(const Stream& stream)
{
    EXPECT_EQ(stream.GetMode(), Stream::kModeFixed);
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    EXPECT_EQ(stream.GetCurrentSize(), 0u);
    EXPECT_EQ(stream.GetGrowthStep(), 8192u);
    EXPECT_EQ(stream.GetSpinCount(), 10000u);
    EXPECT_EQ(stream.GetReaderStallTime(), 0.0);
    EXPECT_EQ(stream.GetWriterStallTime(), 0.0);
}

TEST(ThreadedStreamBufferTest, DestroyReturnsToTheDefaultsAndTheStreamCanBeCreatedAgain)
{
    Stream stream;
    ExpectDefaults(stream);

    ASSERT_TRUE(stream.Create(Stream::kModeThreaded, 4096, kMemGfxThread));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stream.GetBuffer()) % 64, 0u);
    EXPECT_EQ(stream.GetCurrentSize(), 4096u);
    EXPECT_EQ(stream.GetMaxBlockSize(), 2048u);
    // Values other than the defaults, so that the check after Destroy proves they were reset to
    // 10000 and 8192.
    stream.SetSpinCount(3);
    stream.SetGrowthStep(100);
    stream.Destroy();
    ExpectDefaults(stream);

    ASSERT_TRUE(stream.Create(Stream::kModeGrowable, 0));
    stream.WriteValueType<uint64_t>(0x1122334455667788ull);
    EXPECT_EQ(stream.GetCurrentSize(), 8u);
    // Rewinds the stream without destroying it: the reported size drops from 8 to 0.
    stream.ResetPositions();
    EXPECT_EQ(stream.GetCurrentSize(), 0u);
    stream.Destroy();
    ExpectDefaults(stream);

    // Semaphores without a buffer are released as well.
    ASSERT_TRUE(stream.Create(Stream::kModeThreaded, 0));
    stream.Destroy();
    ExpectDefaults(stream);
}

TEST(ThreadedStreamBufferTest, FixedBufferIsReadInFullWithoutWaitingAndStaysTheCallers)
{
    uint32_t words[16];
    for (uint32_t i = 0; i < 16; ++i)
        words[i] = 100 + i;

    Stream stream;
    stream.InitFixed(words, sizeof(words));
    // A fixed stream has nobody to wait for; a read that waited would assert.
    stream.SetSpinCount(0);
    EXPECT_EQ(stream.GetCurrentSize(), sizeof(words));
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(stream.ReadValueType<uint32_t>(), 100 + i);
    stream.Destroy();
    ExpectDefaults(stream);
    // Destroy must neither free nor overwrite memory that the caller passed in.
    EXPECT_EQ(words[15], 115u);

    // Playback streams are pointed at one recording after another.
    stream.InitFixed(words + 8, 32);
    // No Destroy in between. The second call has to replace the first, so the next read gives 100
    // from words[0], not 108 from words[8].
    stream.InitFixed(words, 16);
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), 100u);
}

TEST(ThreadedStreamBufferTest, RecordingPlaysBackThroughAFixedStream)
{
    Stream recording;
    ASSERT_TRUE(recording.Create(Stream::kModeGrowable, 0));
    std::vector<uint8_t> bulk(5000);
    for (size_t i = 0; i < bulk.size(); ++i)
        bulk[i] = PatternByte(i);
    recording.WriteValueType<int32_t>(10032);
    // The alignment leaves gaps: the int and the size word end at 8, so the first chunk starts at
    // 16.
    recording.WriteData(bulk.data(), uint32_t(bulk.size()), 16, 4096);
    recording.WriteValueType<const void*>(&bulk);

    Stream playback;
    // The size is the number of bytes written, so playback ends there and not at the end of the
    // grown buffer. No SubmitWrites is needed, as playback takes its end from this size.
    playback.InitFixed(recording.GetBuffer(), recording.GetCurrentSize());
    EXPECT_EQ(playback.ReadValueType<int32_t>(), 10032);
    std::vector<uint8_t> copy(bulk.size());
    // Alignment and chunk size must repeat those of the write, since they decide where padding and
    // markers lie. Reading the pointer back afterwards shows that the payload was consumed to its
    // exact end.
    playback.ReadData(copy.data(), uint32_t(copy.size()), 16, 4096);
    EXPECT_EQ(copy, bulk);
    EXPECT_EQ(playback.ReadValueType<const void*>(), &bulk);
}
} // namespace
