/*
 * Streams a little over 3 MiB through a ThreadedStreamBuffer whose ring holds one or two KiB, with
 * the test's own thread writing and a second thread reading. Each side steps through its own
 * Script, which yields the same sequence of blocks, and folds the bytes it handled into a running
 * checksum. The wait callbacks count sleeps and wakes in shared atomics, and those counts also
 * order the start of the two threads. Totals and checksums are compared after the reader has been
 * joined.
 */
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Stream = ThreadedStreamBuffer;

// The wait callbacks take no context: the counts are global, reset by each test.
std::atomic<int> g_ReaderSleeps{0};
std::atomic<int> g_ReaderWakes{0};
std::atomic<int> g_WriterSleeps{0};
std::atomic<int> g_WriterWakes{0};

// A nonzero argument counts as a sleep and zero as a wake; the test expects both counts to match
// at the end.
void ReaderWaits(int blocking)
{
    (blocking ? g_ReaderSleeps : g_ReaderWakes).fetch_add(1);
}

void WriterWaits(int blocking)
{
    (blocking ? g_WriterSleeps : g_WriterWakes).fetch_add(1);
}

// Yields until the other side has reported a sleep; there is no timeout.
void WaitUntilPositive(const std::atomic<int>& counter)
{
    while (counter.load() == 0)
        std::this_thread::yield();
}

// The state must not be zero, since zero maps to itself; both seeds used here are nonzero. From 1
// the three steps give 8193, 8193 and 270369.
uint32_t XorShift(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// FNV-1a with the running hash passed in, so hashing block after block equals hashing all their
// bytes joined. The result depends on the bytes and their order, not on where blocks end.
uint64_t Fnv(uint64_t hash, const void* data, size_t bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i)
        hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

enum class Kind
{
    Block,
    Value,
    Data,
};

struct Block
{
    Kind kind;
    uint32_t bytes;
    uint32_t alignment;
};

// Also the size of both scratch vectors, so the largest Data block just fits.
constexpr uint32_t kMaxData = 20000;

// Both sides draw the same blocks from the same seed, so the reader mirrors the writer exactly.
class Script
{
public:
    explicit Script(uint32_t ringSize) : m_MaxBlock(ringSize / 2) {}

    bool Done() const { return m_Payload >= kPayloadBytes; }

    Block Next()
    {
        // The low four bits choose the kind and bit 8 the alignment, so one draw settles both.
        // Data and Block take a second draw for the size, Value does not. With a ring of 1024,
        // Block sizes are multiples of 4 from 4 to 512.
        const uint32_t r = XorShift(m_State);
        Block block;
        if (r % 16 == 0)
            block = {Kind::Data, 1 + XorShift(m_State) % kMaxData, (r & 0x100) ? 16u : 4u};
        else if (r % 16 == 1)
            block = {Kind::Value, 8, 4};
        else
            block = {Kind::Block, 4 * (1 + XorShift(m_State) % (m_MaxBlock / 4)), (r & 0x100) ? 16u : 4u};
        // Counts payload without alignment padding. Done is checked before each block, so the last
        // one may overshoot: the total lies between 3145728 and 3165727 bytes.
        m_Payload += block.bytes;
        return block;
    }

private:
    static constexpr uint64_t kPayloadBytes = 3u << 20;
    uint32_t m_State = 0x9E3779B9u;
    uint32_t m_MaxBlock;
    uint64_t m_Payload = 0;
};

struct Config
{
    const char* name;
    uint32_t ringSize;
    uint32_t spinCount;
};

void PrintTo(const Config& c, std::ostream* os)
{
    *os << c.name;
}

class ThreadedStreamBufferThreadsTest : public ::testing::TestWithParam<Config>
{
protected:
    // The counters outlive a test case; a leftover sleep count would let WaitUntilPositive return
    // at once and undo the forced start order.
    void SetUp() override { g_ReaderSleeps = g_ReaderWakes = g_WriterSleeps = g_WriterWakes = 0; }
};

// The reader sleeps first (the writer holds back until it does), then the reader holds back after
// its first block until the writer has filled the ring and slept: both sides sleep and wake at
// least once whatever the timing; after that they run free.
TEST_P(ThreadedStreamBufferThreadsTest, WriterAndReaderCarryMegabytesThroughASmallRing)
{
    const Config& config = GetParam();
    Stream stream;
    ASSERT_TRUE(stream.Create(Stream::kModeThreaded, config.ringSize));
    stream.SetSpinCount(config.spinCount);
    stream.SetReaderWaitCallback(&ReaderWaits);
    stream.SetWriterWaitCallback(&WriterWaits);
    const uint32_t chunk = config.ringSize / 4;

    // Plain variables suffice for the reader's results: the main thread looks at them after the
    // join.
    uint64_t readChecksum = 14695981039346656037ull;
    uint64_t readBytes = 0;
    std::thread reader(
        [&]
        {
            std::vector<uint8_t> data(kMaxData);
            Script script(config.ringSize);
            bool first = true;
            while (!script.Done())
            {
                const Block block = script.Next();
                switch (block.kind)
                {
                case Kind::Block:
                    readChecksum =
                        Fnv(readChecksum, stream.GetReadPointer(block.bytes, block.alignment), block.bytes);
                    break;
                case Kind::Value:
                {
                    const uint64_t value = stream.ReadValueType<uint64_t>();
                    readChecksum = Fnv(readChecksum, &value, sizeof(value));
                    break;
                }
                case Kind::Data:
                    stream.ReadData(data.data(), block.bytes, block.alignment, chunk);
                    readChecksum = Fnv(readChecksum, data.data(), block.bytes);
                    break;
                }
                readBytes += block.bytes;
                if (first)
                {
                    first = false;
                    // Must come before SubmitReads: while the first block's space is not handed
                    // back, the writer is bound to run out of ring.
                    WaitUntilPositive(g_WriterSleeps);
                }
                stream.SubmitReads();
            }
        });

    WaitUntilPositive(g_ReaderSleeps);
    uint64_t writeChecksum = 14695981039346656037ull;
    uint64_t writtenBytes = 0;
    // Content has its own generator, so filling bytes does not disturb the Script sequence that
    // the reader mirrors.
    uint32_t content = 12345;
    std::vector<uint8_t> data(kMaxData);
    Script script(config.ringSize);
    while (!script.Done())
    {
        const Block block = script.Next();
        switch (block.kind)
        {
        case Kind::Block:
        {
            uint8_t* bytes = static_cast<uint8_t*>(stream.GetWritePointer(block.bytes, block.alignment));
            for (uint32_t i = 0; i < block.bytes; ++i)
                bytes[i] = uint8_t(XorShift(content));
            // Hashed before SubmitWrites, while the bytes in the ring still belong to the writer.
            writeChecksum = Fnv(writeChecksum, bytes, block.bytes);
            break;
        }
        case Kind::Value:
        {
            // The two draws may be evaluated in either order; the checksum is taken from the
            // finished value, so both orders pass.
            const uint64_t value = (uint64_t(XorShift(content)) << 32) | XorShift(content);
            stream.WriteValueType(value);
            writeChecksum = Fnv(writeChecksum, &value, sizeof(value));
            break;
        }
        case Kind::Data:
            // Up to 20,000 bytes: more than the ring, passed chunk by chunk.
            for (uint32_t i = 0; i < block.bytes; ++i)
                data[i] = uint8_t(XorShift(content));
            writeChecksum = Fnv(writeChecksum, data.data(), block.bytes);
            stream.WriteData(data.data(), block.bytes, block.alignment, chunk);
            break;
        }
        writtenBytes += block.bytes;
        stream.SubmitWrites();
    }
    reader.join();

    EXPECT_GE(writtenBytes, 3u << 20);
    EXPECT_EQ(readBytes, writtenBytes);
    EXPECT_EQ(readChecksum, writeChecksum);
    EXPECT_GE(g_ReaderSleeps.load(), 1);
    EXPECT_GE(g_WriterSleeps.load(), 1);
    EXPECT_EQ(g_ReaderWakes.load(), g_ReaderSleeps.load());
    EXPECT_EQ(g_WriterWakes.load(), g_WriterSleeps.load());
    EXPECT_GT(stream.GetReaderStallTime(), 0.0);
    EXPECT_GT(stream.GetWriterStallTime(), 0.0);
    stream.Destroy();
}

// Blocks reach 512 and 1024 bytes in these rings, and Data moves in chunks of 256 and 512.
const Config kConfigs[] = {
    {"LowSpinCount", 1024, 16},
    {"SleepAtOnce", 2048, 0},
};

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rings, ThreadedStreamBufferThreadsTest, ::testing::ValuesIn(kConfigs),
                         [](const ::testing::TestParamInfo<Config>& info)
                         { return std::string(info.param.name); });
} // namespace
