// Reading 50 MB of test objects from a file: the streamed read through the block cache against
// fread + memcpy of the same bytes (the limit), and the converting read with the fields asked for
// in stored order (one pass) and reversed (rescans the stored children by design). The Ratios
// benchmark times all four in one run and reports them as ratios to the streamed read.

#include "Runtime/PlatformServices/Files/AsyncReadManager.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/FileCacherRead.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeReadPlan.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlatformServices/Files/bench/BenchScratch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A floor rather than an exact size: BenchFile adds whole objects until the total reaches it, so
// the file ends up to one padded object larger.
constexpr size_t kTotalBytes = 50u * 1024u * 1024u;
constexpr size_t kBlockSize = 7168; // serialized files' block size

// A typical component: a few scalars, a name, value records and two arrays.
struct BenchObject
{
    SInt32 m_Id = 0;
    float m_Speed = 0.0f;
    bool m_Enabled = false;
    std::string m_Name;
    Vector3f m_Position{0.0f, 0.0f, 0.0f};
    Quaternionf m_Rotation{0.0f, 0.0f, 0.0f, 1.0f};
    ColorRGBAf m_Color;
    dynamic_array<Vector3f> m_Points;
    std::vector<SInt32> m_Indices;
    SInt64 m_Stamp = 0;

    static const char* GetTypeString() { return "BenchObject"; }
    // The same body writes the file, generates the stored tree and reads the data back, so the
    // call order here is the stored layout. Changing it changes all three together.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Id, "m_Id");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Enabled, "m_Enabled");
        // The bool ends at byte 9 of the object (4 + 4 + 1). The padding moves the name's length
        // up to byte 12, and the unconverted read must make the same call to find it there.
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Rotation, "m_Rotation");
        transfer.Transfer(m_Color, "m_Color");
        transfer.Transfer(m_Points, "m_Points");
        transfer.Transfer(m_Indices, "m_Indices");
        transfer.Transfer(m_Stamp, "m_Stamp");
    }
};

// The same class asking for its fields last to first.
struct ReversedBenchObject : BenchObject
{
    // Hides the base's Transfer by name; nothing is virtual, so the static type given to
    // SafeReadAll decides which order runs. It needs no Align call because the converting read
    // takes field positions from the stored tree. GetTypeString is inherited, so both classes
    // report the same type name.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Stamp, "m_Stamp");
        transfer.Transfer(m_Indices, "m_Indices");
        transfer.Transfer(m_Points, "m_Points");
        transfer.Transfer(m_Color, "m_Color");
        transfer.Transfer(m_Rotation, "m_Rotation");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Id, "m_Id");
    }
};

// The content depends on i alone, so each run builds the same objects. The array lengths vary to
// keep object sizes uneven: i = 0 gives 16 points and 32 indices, i = 15 gives 23 and 47.
// m_Rotation keeps its default.
BenchObject MakeObject(int i)
{
    BenchObject o;
    o.m_Id = i;
    o.m_Speed = float(i) * 0.25f;
    o.m_Enabled = (i & 1) != 0;
    o.m_Name = "object_" + std::to_string(i);
    o.m_Position = Vector3f(float(i), 1.0f, 2.0f);
    o.m_Color = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    for (int p = 0; p < 16 + i % 8; ++p)
        o.m_Points.push_back(Vector3f(float(p), float(i), 0.5f));
    for (int k = 0; k < 32 + i % 16; ++k)
        o.m_Indices.push_back(k * i);
    // The shift puts the value above the low 32 bits, so the field really needs its eight bytes: i
    // = 1 stores 0x200000000.
    o.m_Stamp = SInt64(i) << 33;
    return o;
}

// Takes a non-const reference because Transfer works on mutable fields for writing as well as
// reading.
std::vector<uint8_t> WriteObject(BenchObject& object)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer;
    transfer.SetupWrite(writer);
    transfer.Transfer(object, "Base");
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.FileLength());
    // The writer keeps its output in separate blocks, so byte i is found by quotient and
    // remainder. The divisor is the writer's own block size, not the kBlockSize of 7168 used for
    // reading.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// The file of objects, its object table and the stored tree; made once per process.
struct BenchFile
{
    std::string path;
    std::vector<std::pair<size_t, size_t>> objects; // position, size
    size_t size = 0;
    TypeTree tree;
    // Declared after tree, so it is destroyed before the tree it was built from.
    std::unique_ptr<TypeTreeReadPlan> plan; // worked out once, as a file does per stored type

    // The data is built in memory first. The file system registry has to exist before the file is
    // written and the read manager before anything is read; the destructor takes them down in the
    // opposite order and then removes the file.
    BenchFile()
    {
        path = BenchScratch::MakeFile("orvex-serialize-bench");
        std::vector<uint8_t> bytes;
        // The last object starts below kTotalBytes and is far smaller than 4096 bytes, so the
        // slack covers the overshoot without a reallocation.
        bytes.reserve(kTotalBytes + 4096);
        for (int i = 0; bytes.size() < kTotalBytes; ++i)
        {
            BenchObject object = MakeObject(i);
            std::vector<uint8_t> data = WriteObject(object);
            // Recorded before padding, so the reader is given the object's exact size and the zero
            // bytes after it belong to no object.
            objects.emplace_back(bytes.size(), data.size());
            bytes.insert(bytes.end(), data.begin(), data.end());
            while (bytes.size() % 4 != 0)
                bytes.push_back(0); // objects start at multiples of 4, as in serialized files
        }
        size = bytes.size();
        BenchObject prototype;
        GenerateTypeTree(prototype, tree);
        plan = std::make_unique<TypeTreeReadPlan>(tree);
        CreateFileSystemRegistry();
        WriteBytesToFile(bytes.data(), bytes.size(), path);
        CreateAsyncReadManager();
    }
    ~BenchFile()
    {
        DestroyAsyncReadManager();
        DestroyFileSystemRegistry();
        std::remove(path.c_str());
    }
};

// Built on the first call. The benchmarks call this ahead of their timing loops, which keeps the
// cost of making the file out of the measurements.
BenchFile& File()
{
    static BenchFile file;
    return file;
}

// Each pass opens a new cacher, so no blocks carry over inside the reader from the pass before,
// though the operating system may still hold the file in memory. One object receives every read,
// so its string and arrays can reuse their storage.
void StreamReadAll(BenchFile& file)
{
    FileCacherRead cacher(file.path, kBlockSize);
    BenchObject object;
    for (const auto& [position, size] : file.objects)
    {
        StreamReadTransfer transfer;
        transfer.SetupRead(cacher, position, size);
        transfer.Transfer(object, "Base");
        transfer.EndRead();
    }
    // Marks the last value read as used, so the optimiser cannot treat the result as dead.
    benchmark::DoNotOptimize(object.m_Stamp);
}

// Object sets the order in which fields are requested. With usePlan false the transfer gets a null
// plan and has to work from the tree alone.
template <class Object> void SafeReadAll(BenchFile& file, bool usePlan = true)
{
    const TypeTreeReadPlan* plan = usePlan ? file.plan.get() : nullptr;
    FileCacherRead cacher(file.path, kBlockSize);
    Object object;
    for (const auto& [position, size] : file.objects)
    {
        SafeReadTransfer transfer;
        // The flags are 0, without kSwapEndianess, because the file was written by the
        // native-order stream writer.
        transfer.SetupReadObject(cacher, file.tree.Root(), position, size, 0, kMemBaseObject, plan);
        transfer.Transfer(object, "Base");
        transfer.EndReadObject();
    }
    benchmark::DoNotOptimize(object.m_Stamp);
}

// The destination must hold at least file.size bytes. The offset advances by what fread returned,
// so a short last block is copied at its true length, and a return of 0 ends the loop.
void FreadMemcpyAll(BenchFile& file, std::vector<uint8_t>& destination)
{
    std::FILE* f = std::fopen(file.path.c_str(), "rb");
    std::vector<uint8_t> block(kBlockSize);
    size_t at = 0;
    for (size_t n; (n = std::fread(block.data(), 1, block.size(), f)) > 0; at += n)
        std::memcpy(destination.data() + at, block.data(), n);
    std::fclose(f);
    benchmark::DoNotOptimize(destination.data());
}

void BM_FreadMemcpy(benchmark::State& state)
{
    BenchFile& file = File();
    // Allocated once before the loop, so the timing covers the copying and not the allocation.
    std::vector<uint8_t> destination(file.size);
    for (auto _ : state)
        FreadMemcpyAll(file, destination);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
}

void BM_StreamRead(benchmark::State& state)
{
    BenchFile& file = File();
    for (auto _ : state)
        StreamReadAll(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
}

void BM_SafeReadStoredOrder(benchmark::State& state)
{
    BenchFile& file = File();
    for (auto _ : state)
        SafeReadAll<BenchObject>(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
}

void BM_SafeReadReversed(benchmark::State& state)
{
    BenchFile& file = File();
    for (auto _ : state)
        SafeReadAll<ReversedBenchObject>(file);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
}

// Uses the steady clock, which does not jump when the system time is adjusted.
template <class F> double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// All four in one run; counters are time ratios to the streamed read (fread + memcpy below 1).
void BM_Ratios(benchmark::State& state)
{
    BenchFile& file = File();
    std::vector<uint8_t> destination(file.size);
    double stream = 0.0, limit = 0.0, safe = 0.0, reversed = 0.0, unplanned = 0.0;
    for (auto _ : state)
    {
        // The passes alternate within each iteration, so a slow spell of the machine tends to
        // touch all of the sums rather than one.
        stream += Seconds([&] { StreamReadAll(file); });
        limit += Seconds([&] { FreadMemcpyAll(file, destination); });
        safe += Seconds([&] { SafeReadAll<BenchObject>(file); });
        reversed += Seconds([&] { SafeReadAll<ReversedBenchObject>(file); });
        // The same stored-order read without the plan; set against the planned figure, it shows
        // what the plan saves.
        unplanned += Seconds([&] { SafeReadAll<BenchObject>(file, false); });
    }
    // Each counter divides summed times and does not average per-iteration ratios. Stream passes
    // of 10 and 30 ms with safe passes of 20 and 30 ms give 50 / 40 = 1.25, where averaging 2 and
    // 1 would give 1.5.
    state.counters["fread_memcpy_to_stream"] = limit / stream;
    state.counters["safe_stored_order_to_stream"] = safe / stream;
    state.counters["safe_reversed_to_stream"] = reversed / stream;
    state.counters["safe_stored_order_without_plan_to_stream"] = unplanned / stream;
}

BENCHMARK(BM_FreadMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeReadStoredOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeReadReversed)->Unit(benchmark::kMillisecond);
// The iteration count is fixed because one iteration already reads the whole file five times.
BENCHMARK(BM_Ratios)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
