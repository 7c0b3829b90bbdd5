// Writing and reading 10,000 mixed values (bytes, ints, floats, 3-bit fields, single bits) through
// the bit stream, against copying the same bytes with memcpy.

#include "Platform/NetworkingKit/BitStream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Counts single values, not rounds: the loops step by 5 because each round handles five values,
// which makes 2,000 rounds.
constexpr int kValues = 10000;

// A round takes 8 + 32 + 32 + 3 + 1 = 76 bits, or 9.5 bytes, so every second round starts in the
// middle of a byte and its wider values are written unaligned. All rounds together fill 19,000
// bytes.
void WriteMixed(NetKit::BitStream& stream)
{
    for (int i = 0; i < kValues; i += 5)
    {
        stream.Write<uint8_t>(uint8_t(i));
        stream.Write<int32_t>(i * 7);
        stream.Write<float>(float(i) * 0.5f);
        stream.WriteBits(uint64_t(i & 7), 3);
        stream.WriteBit((i & 1) != 0);
    }
}

void BM_BitStreamWriteRead(benchmark::State& state)
{
    NetKit::BitStream stream;
    for (auto _ : state)
    {
        // Empties the stream and rewinds reading; without it each iteration would append to the
        // last and the byte count after the loop would cover them all.
        stream.Reset();
        WriteMixed(stream);
        uint64_t sum = 0;
        for (int i = 0; i < kValues; i += 5)
        {
            uint8_t a = 0;
            int32_t b = 0;
            float c = 0;
            uint64_t d = 0;
            bool e = false;
            // Reads must follow the order and widths of WriteMixed, since the stream stores no
            // field boundaries.
            stream.Read(a);
            stream.Read(b);
            stream.Read(c);
            stream.ReadBits(d, 3);
            stream.ReadBit(e);
            sum += a + uint64_t(b) + uint64_t(c) + d + e;
        }
        // The sum depends on each value read, so keeping it alive stops the compiler from dropping
        // the reads.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.GetNumberOfBytesUsed()));
}
BENCHMARK(BM_BitStreamWriteRead);

void BM_MemcpySameBytes(benchmark::State& state)
{
    NetKit::BitStream reference;
    WriteMixed(reference);
    // The size comes from the mixed stream itself, so both benchmarks report throughput over the
    // same 19,000 bytes.
    const size_t bytes = reference.GetNumberOfBytesUsed();
    std::vector<uint8_t> source(reference.GetData(), reference.GetData() + bytes), middle(bytes), target(bytes);
    for (auto _ : state)
    {
        // One copy in, one copy out, as the stream writes and reads.
        std::memcpy(middle.data(), source.data(), bytes);
        // A compiler barrier between the copies, so that the first is really carried out before
        // the second.
        benchmark::ClobberMemory();
        std::memcpy(target.data(), middle.data(), bytes);
        benchmark::DoNotOptimize(target.data());
    }
    // Bytes count once per iteration although they are copied twice, matching the stream
    // benchmark, which writes and reads them but also counts them once.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpySameBytes);

// The same values copied one by one with memcpy into a byte buffer and back (what a byte-aligned
// serializer without bit fields costs).
void BM_MemcpyPerValue(benchmark::State& state)
{
    // Roomy enough: 2,000 rounds of 11 bytes use 22,000 of the 40,000.
    std::vector<uint8_t> buffer(size_t(kValues) * 4);
    for (auto _ : state)
    {
        size_t at = 0;
        for (int i = 0; i < kValues; i += 5)
        {
            const uint8_t a = uint8_t(i);
            const int32_t b = i * 7;
            const float c = float(i) * 0.5f;
            // The 3-bit field and the flag take a whole byte each here, so a round needs 11 bytes
            // instead of 9.5.
            const uint8_t d = uint8_t(i & 7), e = uint8_t(i & 1);
            std::memcpy(&buffer[at], &a, 1);
            std::memcpy(&buffer[at + 1], &b, 4);
            std::memcpy(&buffer[at + 5], &c, 4);
            std::memcpy(&buffer[at + 9], &d, 1);
            std::memcpy(&buffer[at + 10], &e, 1);
            at += 11;
        }
        // Makes the compiler treat the buffer as changed, so the values are loaded again rather
        // than carried over from the writing loop.
        benchmark::ClobberMemory();
        uint64_t sum = 0;
        at = 0;
        for (int i = 0; i < kValues; i += 5)
        {
            uint8_t a, d, e;
            int32_t b;
            float c;
            std::memcpy(&a, &buffer[at], 1);
            std::memcpy(&b, &buffer[at + 1], 4);
            std::memcpy(&c, &buffer[at + 5], 4);
            std::memcpy(&d, &buffer[at + 9], 1);
            std::memcpy(&e, &buffer[at + 10], 1);
            sum += a + uint64_t(b) + uint64_t(c) + d + e;
            at += 11;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MemcpyPerValue);
} // namespace
