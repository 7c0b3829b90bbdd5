// Writing and reading 10,000 mixed values (bytes, ints, floats, 3-bit fields, single bits) through
// the bit stream, against copying the same bytes with memcpy.

#include "Platform/NetworkingKit/BitStream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kValues = 10000;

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
            stream.Read(a);
            stream.Read(b);
            stream.Read(c);
            stream.ReadBits(d, 3);
            stream.ReadBit(e);
            sum += a + uint64_t(b) + uint64_t(c) + d + e;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.GetNumberOfBytesUsed()));
}
BENCHMARK(BM_BitStreamWriteRead);

void BM_MemcpySameBytes(benchmark::State& state)
{
    NetKit::BitStream reference;
    WriteMixed(reference);
    const size_t bytes = reference.GetNumberOfBytesUsed();
    std::vector<uint8_t> source(reference.GetData(), reference.GetData() + bytes), middle(bytes), target(bytes);
    for (auto _ : state)
    {
        // One copy in, one copy out, as the stream writes and reads.
        std::memcpy(middle.data(), source.data(), bytes);
        benchmark::ClobberMemory();
        std::memcpy(target.data(), middle.data(), bytes);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpySameBytes);
} // namespace
