// Loading script components: the stream read of 10,000 behaviours with about twenty mixed fields
// through their cached command lists, against a memcpy of the same bytes (the limit). A warm read
// of lists whose lengths do not change must not touch the heap; the allocation counter says.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptSerializer.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/PlatformServices/BenchSupport/BenchAllocationCounter.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kSerializedBehaviours = 10000;
// All three managed classes are registered under this one image name, and the image filter set in
// BenchCommon lets it through.
constexpr const char* kImage = "ScriptSerializationBench.dll";

struct BenchVector3
{
    float x = 0, y = 0, z = 0;
};
struct BenchVector2
{
    float x = 0, y = 0;
};
// A free overload chosen by pointer type; the argument is only a tag and is never read. It keeps
// the struct itself down to its three floats, where BenchBehaviour carries a static member
// function instead.
void RegisterManagedClass(BenchVector3*)
{
    Managed::ClassBuilder<BenchVector3>(kImage, "OrvexEngine", "Vector3", nullptr,
                                        Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("x", &BenchVector3::x)
        .Field("y", &BenchVector3::y)
        .Field("z", &BenchVector3::z)
        .Done();
}
void RegisterManagedClass(BenchVector2*)
{
    Managed::ClassBuilder<BenchVector2>(kImage, "OrvexEngine", "Vector2", nullptr,
                                        Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("x", &BenchVector2::x)
        .Field("y", &BenchVector2::y)
        .Done();
}

// A typical gameplay component: numbers, vectors, a short name and a path of points.
struct BenchBehaviour : Managed::ObjectHeader
{
    // Six ints, six floats, two bools, three Vector3, one Vector2, a string and an array make 20
    // fields. A new member also needs its Field call below, or the managed class does not describe
    // it.
    int32_t m_Health = 100, m_Armor = 5, m_Level = 3, m_Score = 0, m_Team = 1, m_Lives = 3;
    float m_Speed = 4.5f, m_Jump = 2.0f, m_Gravity = 9.8f, m_Drag = 0.1f, m_Range = 30.0f, m_Cooldown = 0.25f;
    bool m_Alive = true, m_Grounded = false;
    BenchVector3 m_Position, m_Velocity, m_Scale;
    BenchVector2 m_Offset;
    // Both references start null; Data() fills them before the first write, so every serialized
    // behaviour carries a name and a path.
    Managed::StringObject* m_Name = nullptr;
    Managed::Array<BenchVector3>* m_Path = nullptr;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<BenchBehaviour>(kImage, "", "BenchBehaviour")
            .Field("m_Health", &BenchBehaviour::m_Health)
            .Field("m_Armor", &BenchBehaviour::m_Armor)
            .Field("m_Level", &BenchBehaviour::m_Level)
            .Field("m_Score", &BenchBehaviour::m_Score)
            .Field("m_Team", &BenchBehaviour::m_Team)
            .Field("m_Lives", &BenchBehaviour::m_Lives)
            .Field("m_Speed", &BenchBehaviour::m_Speed)
            .Field("m_Jump", &BenchBehaviour::m_Jump)
            .Field("m_Gravity", &BenchBehaviour::m_Gravity)
            .Field("m_Drag", &BenchBehaviour::m_Drag)
            .Field("m_Range", &BenchBehaviour::m_Range)
            .Field("m_Cooldown", &BenchBehaviour::m_Cooldown)
            .Field("m_Alive", &BenchBehaviour::m_Alive)
            .Field("m_Grounded", &BenchBehaviour::m_Grounded)
            .Field("m_Position", &BenchBehaviour::m_Position)
            .Field("m_Velocity", &BenchBehaviour::m_Velocity)
            .Field("m_Scale", &BenchBehaviour::m_Scale)
            .Field("m_Offset", &BenchBehaviour::m_Offset)
            .Field("m_Name", &BenchBehaviour::m_Name)
            .Field("m_Path", &BenchBehaviour::m_Path)
            .Done();
    }
};

// Starts the runtime on first use and returns the same record afterwards. The order inside
// matters: allocators, then the root domain, then the class lookups that need a running domain.
const CommonScriptingClasses& BenchCommon()
{
    static const CommonScriptingClasses common = [] {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        CommonScriptingClasses c;
        c.systemObject = Managed::Corlib().m_Object;
        c.multicastDelegate = Managed::Corlib().m_MulticastDelegate;
        c.vector3 = Managed::ClassOf<BenchVector3>();
        c.vector2 = Managed::ClassOf<BenchVector2>();
        // Accepts every image, so the benchmark's own classes are serialized like those of a
        // game's script assembly.
        ScriptSerializer::SetScriptImageFilter([](ScriptingImagePtr) { return true; });
        return c;
    }();
    return common;
}

struct BenchData
{
    // The collector scans this static record but not the native heap: the array keeps the
    // behaviours alive, the vector is for quick access.
    Managed::ArrayObject* roots = nullptr;
    std::vector<BenchBehaviour*> objects;
    std::vector<uint8_t> bytes;
    // Holds one entry more than there are behaviours, so the length of behaviour i is offsets[i +
    // 1] - offsets[i], for the last one too.
    std::vector<size_t> offsets; // where each behaviour's data starts
    // These point into the buffer of bytes, so bytes must not grow once they are set.
    std::vector<uint8_t*> blocks;
    MonoScriptCache* cache = nullptr;
};

BenchData& Data()
{
    // Built once, on the first benchmark that asks, and outside its timed loop. Returning the
    // record by move or in place keeps the vectors' buffers, so the pointers in blocks stay valid.
    static BenchData data = [] {
        const CommonScriptingClasses& common = BenchCommon();
        BenchData d;
        d.cache = new MonoScriptCache(); // lives for the program
        d.cache->klass = Managed::ClassOf<BenchBehaviour>();
        d.roots = Managed::ArrayNew(d.cache->klass, kSerializedBehaviours);
        for (int i = 0; i < kSerializedBehaviours; ++i)
        {
            auto* object = static_cast<BenchBehaviour*>(Managed::ObjectNewConstructed(d.cache->klass));
            // Only the score differs between behaviours. The five-letter name and the four path
            // points give every object the same list lengths.
            object->m_Score = i;
            object->m_Name = ScriptingStringNew("Enemy");
            object->m_Path = static_cast<Managed::Array<BenchVector3>*>(
                Managed::ArrayNew(Managed::ClassOf<BenchVector3>(), 4));
            *d.roots->ReferenceAt(i) = object;
            d.objects.push_back(object);
            // One writer per behaviour, as each is its own object in a file.
            BlockMemoryCacheWriter writer(kMemSerialization);
            StreamWriteTransfer transfer;
            transfer.SetupWrite(writer);
            // The write uses the same cache record and common classes as the timed reads, so both
            // directions follow one description of the fields.
            ScriptSerializer::TransferObject(transfer, object, d.cache->klass, d.cache, &common);
            // Must come before the writer's length and blocks are read below.
            transfer.CompleteWriting();
            // Taken before this behaviour's bytes are appended, so it is the start of its data.
            d.offsets.push_back(d.bytes.size());
            // Flattens the writer's blocks into one run of bytes. Byte b lies in block b /
            // kBlockSize at position b % kBlockSize, so byte kBlockSize + 3 is position 3 of block
            // 1.
            for (size_t b = 0; b < size_t(writer.FileLength()); ++b)
                d.bytes.push_back(
                    writer.GetBlocks()[b / BlockMemoryCacheWriter::kBlockSize][b % BlockMemoryCacheWriter::kBlockSize]);
        }
        // The closing entry, the end of the last behaviour's data.
        d.offsets.push_back(d.bytes.size());
        // Cuts the flat bytes into block-sized views without copying. It runs after the last
        // push_back, which could have moved the buffer. The last block may be shorter than the
        // rest; the reader gets the total size separately.
        for (size_t at = 0; at < d.bytes.size(); at += BlockMemoryCacheWriter::kBlockSize)
            d.blocks.push_back(d.bytes.data() + at);
        return d;
    }();
    return data;
}

// Each iteration reads all 10,000 behaviours back into the objects they were written from. The
// values and lengths therefore match what is already there, which is the warm case the allocation
// counter is meant to show.
void BM_StreamReadBehaviours(benchmark::State& state)
{
    BenchData& d = Data();
    const CommonScriptingClasses& common = BenchCommon();
    MemoryCacherReadBlocks cacher(d.blocks.data(), d.bytes.size(), BlockMemoryCacheWriter::kBlockSize);
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        // Sampled once per pass, not per behaviour, so the cost of counting is spread over 10,000
        // reads.
        const uint64_t before = BenchAllocationCount();
        for (int i = 0; i < kSerializedBehaviours; ++i)
        {
            // A new transfer for each behaviour, limited to that behaviour's byte range; the
            // cacher is shared by all of them.
            StreamReadTransfer transfer;
            transfer.SetupRead(cacher, d.offsets[size_t(i)], d.offsets[size_t(i) + 1] - d.offsets[size_t(i)]);
            ScriptSerializer::TransferObject(transfer, d.objects[size_t(i)], d.cache->klass, d.cache, &common);
            transfer.EndRead();
        }
        allocations += BenchAllocationCount() - before;
    }
    // One allocation per behaviour shows as 1, a single one in a whole pass as 0.0001.
    state.counters["heap allocations per transfer"] =
        double(allocations) / (double(state.iterations()) * double(kSerializedBehaviours));
    // Uses the same byte count as the memcpy benchmark, so the two throughput figures can be
    // compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes.size()));
}
BENCHMARK(BM_StreamReadBehaviours)->Unit(benchmark::kMillisecond);

// The limit: the same bytes copied once.
void BM_MemcpySameBytes(benchmark::State& state)
{
    BenchData& d = Data();
    // Allocated and zero-filled before the loop, so the timed part is the copy alone.
    std::vector<uint8_t> target(d.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), d.bytes.data(), d.bytes.size());
        // Makes the result count as used; otherwise the optimiser could drop the copy.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
// The reader alone, without the fields: what the field commands add is the difference.
void BM_StreamReaderSetupOnly(benchmark::State& state)
{
    BenchData& d = Data();
    MemoryCacherReadBlocks cacher(d.blocks.data(), d.bytes.size(), BlockMemoryCacheWriter::kBlockSize);
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = BenchAllocationCount();
        for (int i = 0; i < kSerializedBehaviours; ++i)
        {
            StreamReadTransfer transfer;
            transfer.SetupRead(cacher, d.offsets[size_t(i)], d.offsets[size_t(i) + 1] - d.offsets[size_t(i)]);
            benchmark::DoNotOptimize(transfer);
            // Moves past the whole range in place of reading fields, so EndRead finds the reader
            // at the end of the behaviour's data, as after a full read.
            transfer.GetCachedReader().Skip(d.offsets[size_t(i) + 1] - d.offsets[size_t(i)]);
            transfer.EndRead();
        }
        allocations += BenchAllocationCount() - before;
    }
    state.counters["heap allocations per transfer"] =
        double(allocations) / (double(state.iterations()) * double(kSerializedBehaviours));
}
BENCHMARK(BM_StreamReaderSetupOnly)->Unit(benchmark::kMillisecond);
} // namespace
