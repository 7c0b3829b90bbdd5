// Reading 50,000 small objects (time managers, 12 bytes each) from a serialized file through
// SerializedAssetFile::ReadObject, against the streamed read of the same bytes from memory: the
// difference is the cost of the file cache, the table lookups and the per-object set-up. ReadObject
// over the same file held in memory splits the two. The Ratios benchmark times all three in one run
// and reports them as ratios to the memory read.

#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/PlatformServices/Files/AsyncReadManager.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlayerAndLoading/Internal/MemoryBlockSource.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/PlatformServices/Files/bench/BenchScratch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kObjectCount = 50000;
// The three floats that MakeFileBytes stores for each object.
constexpr SInt32 kObjectSize = 12;
constexpr SInt32 kObjectStride = 16; // objects start at multiples of 8
// Given to the file and to both memory sources, so block size does not differ between the measured
// paths.
constexpr size_t kBlockSize = 7168;

// Header fields are big-endian whatever the host, unlike the metadata. The four bytes at the
// position must already exist.
void PutBig(std::vector<UInt8>& bytes, size_t at, UInt32 value)
{
    bytes[at] = UInt8(value >> 24);
    bytes[at + 1] = UInt8(value >> 16);
    bytes[at + 2] = UInt8(value >> 8);
    bytes[at + 3] = UInt8(value);
}
// Copies the value in host byte order, so the metadata is little-endian on a little-endian host.
// Callers name T to fix the field's width.
template <class T> void Append(std::vector<UInt8>& bytes, T value)
{
    UInt8 raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// A player build's file (format 15, little-endian, no trees) of time managers. Written here rather
// than with the player-data writer: benchmarks stay in their folder's layer.
std::vector<UInt8> MakeFileBytes()
{
    std::vector<UInt8> metadata;
    const char version[] = "5.0.2f1";
    // sizeof counts the terminating zero, which goes into the file too.
    metadata.insert(metadata.end(), version, version + sizeof(version));
    Append<SInt32>(metadata, 9);
    metadata.push_back(0); // no trees
    Append<SInt32>(metadata, 1);
    Append<SInt32>(metadata, kTimeManagerClassID);
    metadata.resize(metadata.size() + 16, 0); // type hash
    Append<SInt32>(metadata, kObjectCount);
    for (int i = 0; i < kObjectCount; ++i)
    {
        // Entries start at multiples of 4. One entry takes 8 + 4 + 4 + 4 + 2 + 2 + 1 = 25 bytes,
        // so 3 bytes of padding come before the next.
        metadata.resize((metadata.size() + 3) & ~size_t(3), 0);
        // Ids run from 1 to kObjectCount; ReadObjectAll relies on this numbering.
        Append<SInt64>(metadata, SInt64(i) + 1);
        // Relative to dataOffset, not to the start of the file.
        Append<SInt32>(metadata, i * kObjectStride);
        Append<SInt32>(metadata, kObjectSize);
        Append<SInt32>(metadata, kTimeManagerClassID);
        Append<SInt16>(metadata, kTimeManagerClassID);
        Append<SInt16>(metadata, -1);
        metadata.push_back(0);
    }
    Append<SInt32>(metadata, 0); // script type references
    Append<SInt32>(metadata, 0); // external references
    metadata.push_back(0);       // trailing text

    // The metadata follows a 20-byte header, and the sum is rounded up to a multiple of 8: 121
    // would become 128.
    const size_t dataOffset = (20 + metadata.size() + 7) & ~size_t(7);
    // The last object has no padding after it, so the data area is 50,000 * 16 - 4 = 799,996
    // bytes.
    std::vector<UInt8> bytes(dataOffset + size_t(kObjectCount) * kObjectStride - (kObjectStride - kObjectSize), 0);
    PutBig(bytes, 0, UInt32(metadata.size()));
    PutBig(bytes, 4, UInt32(bytes.size()));
    PutBig(bytes, 8, 15);
    PutBig(bytes, 12, UInt32(dataOffset));
    std::memcpy(bytes.data() + 20, metadata.data(), metadata.size());
    for (int i = 0; i < kObjectCount; ++i)
    {
        // The middle value cycles from 0.1 to 6.1, so neighbouring objects differ.
        const float values[3] = {0.02f, 0.1f + float(i % 7), 1.0f};
        std::memcpy(bytes.data() + dataOffset + size_t(i) * kObjectStride, values, sizeof(values));
    }
    return bytes;
}

// Everything the benchmarks share: the file on disk, the same bytes in memory, and a reader for
// each. The constructor sets up the file system and the read manager before opening the file, and
// the destructor takes things down the other way round.
struct BenchFile
{
    BenchFile()
    {
        path = BenchScratch::MakeFile("orvex-assetfile-bench");
        bytes = MakeFileBytes();
        CreateFileSystemRegistry();
        WriteBytesToFile(bytes.data(), bytes.size(), path);
        CreateAsyncReadManager();
        file = new SerializedAssetFile;
        // Without an open file there is nothing to measure, so the whole run ends here.
        if (!file->InitializeRead(path, nullptr, kBlockSize, 0))
        {
            std::fprintf(stderr, "the benchmark file does not open: %s\n", SerializedFileFailureName(file->GetFailure()));
            std::abort();
        }
        memory = std::make_unique<MemoryBlockSource>(bytes, kBlockSize);
        inMemory = new SerializedAssetFile;
        inMemory->InitializeReadFromSource(std::make_unique<MemoryBlockSource>(bytes, kBlockSize), nullptr, 0);
        // Looked up once, ahead of timing, so that StreamReadAll can go straight to each object's
        // bytes without a table search.
        for (const SerializedObjectEntry& entry : file->GetObjectTable())
            positions.push_back(size_t(entry.byteStart));
    }
    ~BenchFile()
    {
        // Both readers go before the read manager and the registry, and the scratch file is
        // removed last.
        file->Release();
        inMemory->Release();
        memory.reset();
        DestroyAsyncReadManager();
        DestroyFileSystemRegistry();
        std::remove(path.c_str());
    }

    std::string path;
    std::vector<UInt8> bytes;
    SerializedAssetFile* file = nullptr;
    SerializedAssetFile* inMemory = nullptr;
    std::unique_ptr<MemoryBlockSource> memory;
    std::vector<size_t> positions;
};

// Built on the first call and kept until the program exits. The benchmarks call it ahead of their
// timed loops, so building the file is not measured.
BenchFile& File()
{
    static BenchFile file;
    return file;
}

// Reads every object by id into the same manager. The returned sum uses a value from each read, so
// the work has a result the caller can hand to DoNotOptimize.
float ReadObjectAll(SerializedAssetFile& file, TimeManager& time)
{
    float sum = 0.0f;
    for (int i = 0; i < kObjectCount; ++i)
    {
        file.ReadObject(SInt64(i) + 1, 1, true, nullptr, nullptr, time);
        sum += time.GetMaximumDeltaTime();
    }
    return sum;
}

// The baseline: the same objects with position and size already known. The transfer is made anew
// for each object, so its set-up is part of the baseline cost.
float StreamReadAll(BenchFile& bench, TimeManager& time)
{
    float sum = 0.0f;
    for (size_t position : bench.positions)
    {
        StreamReadTransfer transfer(kReadWriteFromSerializedFile | kLoadByPersistentManager);
        transfer.SetupRead(*bench.memory, position, size_t(kObjectSize));
        time.TransferStreamRead(transfer);
        transfer.EndRead();
        sum += time.GetMaximumDeltaTime();
    }
    return sum;
}

// The target manager is created once outside the loop; only reads are timed. Items are objects, so
// the reported rate is objects per second.
void BM_ReadObjectFromFile(benchmark::State& state)
{
    BenchFile& bench = File();
    TimeManager time(kMemBaseObject, kCreateObjectDefault);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadObjectAll(*bench.file, time));
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

// Differs from BM_ReadObjectFromFile only in the reader used, so the gap between the two comes
// from where the blocks come from.
void BM_ReadObjectFromMemory(benchmark::State& state)
{
    BenchFile& bench = File();
    TimeManager time(kMemBaseObject, kCreateObjectDefault);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadObjectAll(*bench.inMemory, time));
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void BM_StreamReadFromMemory(benchmark::State& state)
{
    BenchFile& bench = File();
    TimeManager time(kMemBaseObject, kCreateObjectDefault);
    for (auto _ : state)
        benchmark::DoNotOptimize(StreamReadAll(bench, time));
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

// Uses the steady clock, which does not jump when the system time is adjusted.
template <class F> double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration runs the three paths back to back, so a slow spell of the machine tends to touch
// all of them. Times are summed first and divided at the end, which makes these ratios of totals,
// not averages of ratios; 1.0 would mean as fast as the memory read.
void BM_Ratios(benchmark::State& state)
{
    BenchFile& bench = File();
    TimeManager time(kMemBaseObject, kCreateObjectDefault);
    double file = 0.0, inMemory = 0.0, memory = 0.0;
    for (auto _ : state)
    {
        file += Seconds([&] { benchmark::DoNotOptimize(ReadObjectAll(*bench.file, time)); });
        inMemory += Seconds([&] { benchmark::DoNotOptimize(ReadObjectAll(*bench.inMemory, time)); });
        memory += Seconds([&] { benchmark::DoNotOptimize(StreamReadAll(bench, time)); });
    }
    state.counters["read_object_to_memory_stream"] = file / memory;
    state.counters["read_object_in_memory_to_memory_stream"] = inMemory / memory;
}

BENCHMARK(BM_ReadObjectFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadObjectFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamReadFromMemory)->Unit(benchmark::kMillisecond);
// The count is fixed at 5 because one iteration already makes 3 * 50,000 = 150,000 reads.
BENCHMARK(BM_Ratios)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
