// Stream-reading a 200-state controller constant (4 transitions and a 1D tree of 3 clips each)
// into one reserved block, against the same read with one labelled allocation per record and
// array, and against copying its bytes.

#include "Runtime/AnimatorStateMachines/Core/ControllerConstant.h"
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
using namespace mecanim;

// Builds a controller constant, serialises it once and times reading it back under two allocation
// schemes, with a plain copy of the same bytes beside them. Bytes makes the data on first use and
// does one trial read to learn how much memory the constant takes, which the one-block benchmark
// reserves before it reads. ReadConstant is the shared read path, so the two read benchmarks
// differ in the allocator they pass and in how its memory is given back. All three report
// throughput over the same byte count.
constexpr uint32_t kBenchStates = 200;

// Constructs a record, points the link at it and returns the plain pointer, so the caller can fill
// the record or link deeper ones in the same expression. The memory belongs to the allocator;
// nothing here frees it.
template <class T> T* Link(OffsetPtr<T>& link, memory::Allocator& allocator)
{
    T* record = allocator.Construct<T>();
    link.Set(record);
    return record;
}

// Each state constructs 17 objects besides its arrays: itself, 4 transitions with one condition
// each (8), one index, one leaf record, one tree, 4 nodes and the 1D data. Over 200 states that
// makes 3400, which is what the record-by-record read pays for.
void FillBenchConstant(ControllerConstant& constant, memory::Allocator& allocator)
{
    constant.m_LayerArray.Resize(1, &allocator);
    Link(constant.m_LayerArray[0], allocator)->m_SkeletonMask.Set(allocator.Construct<SkeletonMask>());
    Link(constant.m_Values, allocator)->m_ValueArray.Resize(8, &allocator);
    Link(constant.m_DefaultValues, allocator)->m_FloatValues.Resize(8, &allocator);
    constant.m_StateMachineArray.Resize(1, &allocator);
    StateMachineConstant* machine = Link(constant.m_StateMachineArray[0], allocator);
    machine->m_MotionSetCount = 1;
    machine->m_StateConstantArray.Resize(kBenchStates, &allocator);
    for (uint32_t s = 0; s < kBenchStates; ++s)
    {
        StateConstant* state = Link(machine->m_StateConstantArray[s], allocator);
        state->m_NameID = s;
        state->m_TransitionConstantArray.Resize(4, &allocator);
        for (uint32_t t = 0; t < 4; ++t)
        {
            TransitionConstant* transition = Link(state->m_TransitionConstantArray[t], allocator);
            // Wraps round, so each target is a valid index: state 199 leads to 0, 1, 2 and 3. The
            // offsets run from 1 to 4, so no state leads to itself.
            transition->m_DestinationState = (s + t + 1) % kBenchStates;
            transition->m_ConditionConstantArray.Resize(1, &allocator);
            Link(transition->m_ConditionConstantArray[0], allocator)->m_EventID = t;
        }
        // The count stands beside a bare pointer with no size of its own, and a single int is
        // constructed behind it, so the two must change together.
        state->m_BlendTreeCount = 1;
        state->m_BlendTreeConstantIndexArray.Set(allocator.Construct<int32_t>());
        LeafInfoConstant* leaves = allocator.Construct<LeafInfoConstant>();
        state->m_LeafInfoArray.Set(leaves);
        leaves->m_IDArray.Resize(3, &allocator);
        // Three clip IDs per state, laid end to end: state 2 starts at 6.
        leaves->m_IndexOffset = s * 3;
        state->m_BlendTreeConstantArray.Resize(1, &allocator);
        BlendTreeConstant* tree = Link(state->m_BlendTreeConstantArray[0], allocator);
        tree->m_NodeArray.Resize(4, &allocator);
        BlendTreeNodeConstant* root = Link(tree->m_NodeArray[0], allocator);
        root->m_ChildIndices.Resize(3, &allocator);
        Link(root->m_Blend1dData, allocator)->m_ChildThresholdArray.Resize(3, &allocator);
        for (uint32_t c = 0; c < 3; ++c)
        {
            // Node 0 is the root and its children follow it, so child c sits at node c + 1.
            root->m_ChildIndices[c] = c + 1;
            Link(tree->m_NodeArray[c + 1], allocator)->m_ClipID = c;
        }
    }
}

struct BenchBytes
{
    // The serialised stream plus one padding byte at the end.
    std::vector<uint8_t> bytes;
    // What the trial read used of its allocator, later passed to Reserve.
    size_t regionSize = 0;
};

// Reads one constant from the bytes into the allocator. The last byte is padding, so the stream
// length is size() - 1 and the vector must not be empty. The returned state count depends on the
// data read, which gives the benchmarks a result to keep alive.
size_t ReadConstant(const std::vector<uint8_t>& bytes, memory::Allocator& allocator)
{
    // Set up before the transfer, so that what the read allocates comes from the allocator under
    // test.
    BlobAllocatorScope scope(&allocator);
    ControllerConstant* constant = allocator.Construct<ControllerConstant>();
    uint8_t* block = const_cast<uint8_t*>(bytes.data());
    // The whole stream is passed as a list of one block; the second argument leaves the padding
    // byte out and the third counts it.
    MemoryCacherReadBlocks cacher(&block, bytes.size() - 1, bytes.size());
    StreamReadTransfer transfer(0);
    transfer.SetupRead(cacher, 0, bytes.size() - 1);
    transfer.Transfer(*constant, "m_Controller");
    transfer.EndRead();
    return constant->m_StateMachineArray[0]->m_StateConstantArray.size();
}

const BenchBytes& Bytes()
{
    // Built once, by the first caller. The benchmarks call this ahead of their timed loops, so the
    // build is not measured.
    static const BenchBytes bytes = [] {
        BenchBytes out;
        memory::ChainedAllocator allocator(1 << 16);
        ControllerConstant* constant = allocator.Construct<ControllerConstant>();
        FillBenchConstant(*constant, allocator);
        BlockMemoryCacheWriter writer(kMemSerialization);
        StreamWriteTransfer transfer(0);
        transfer.SetupWrite(writer);
        transfer.Transfer(*constant, "m_Controller");
        transfer.CompleteWriting();
        // Joins the writer's fixed-size blocks into one run of bytes: byte i lies in block i /
        // kBlockSize at offset i % kBlockSize.
        for (size_t i = 0; i < writer.FileLength(); ++i)
            out.bytes.push_back(
                writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize]);
        // ReadConstant takes this byte off the length again, so without it the last byte of the
        // stream would be lost.
        out.bytes.push_back(0);
        // The starting size is only an estimate; the figure kept is the used bytes after the read.
        memory::ChainedAllocator measuring(out.bytes.size() * 4 + 4096);
        ReadConstant(out.bytes, measuring);
        out.regionSize = measuring.GetUsedBytes();
        return out;
    }();
    return bytes;
}

// The per-record form: one labelled allocation each, all freed after the read.
class RecordingAllocator final : public memory::Allocator
{
public:
    void* Allocate(size_t size, size_t align) override
    {
        void* p = m_Inner.Allocate(size, align);
        m_Records.push_back(p);
        return p;
    }
    void Deallocate(void* p) override { m_Inner.Deallocate(p); }
    void FreeAll()
    {
        // Gives back raw memory and runs no destructors. The clear keeps the list's capacity, so
        // later iterations need not grow it again.
        for (void* p : m_Records)
            m_Inner.Deallocate(p);
        m_Records.clear();
    }
    size_t Count() const { return m_Records.size(); }

private:
    memory::MecanimAllocator m_Inner{kMemAnimation};
    std::vector<void*> m_Records;
};

void BM_ControllerReadIntoOneBlock(benchmark::State& state)
{
    InitializeMainThreadAllocators();
    const BenchBytes& bytes = Bytes();
    for (auto _ : state)
    {
        // Made anew in each iteration, so setting up, reserving and releasing the block are part
        // of the measured time.
        memory::ChainedAllocator allocator(4096);
        allocator.Reserve(bytes.regionSize);
        benchmark::DoNotOptimize(ReadConstant(bytes.bytes, allocator));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.bytes.size()));
}
BENCHMARK(BM_ControllerReadIntoOneBlock)->Unit(benchmark::kMicrosecond);

void BM_ControllerReadRecordByRecord(benchmark::State& state)
{
    InitializeMainThreadAllocators();
    const BenchBytes& bytes = Bytes();
    RecordingAllocator allocator;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ReadConstant(bytes.bytes, allocator));
        // Inside the loop on purpose of the comparison: freeing each allocation counts as a cost
        // of this form.
        allocator.FreeAll();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.bytes.size()));
}
BENCHMARK(BM_ControllerReadRecordByRecord)->Unit(benchmark::kMicrosecond);

void BM_ControllerBytesMemcpy(benchmark::State& state)
{
    const BenchBytes& bytes = Bytes();
    // Sized once outside the loop, which leaves only the copy to be timed.
    std::vector<uint8_t> copy(bytes.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.bytes.data(), bytes.bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.bytes.size()));
}
BENCHMARK(BM_ControllerBytesMemcpy)->Unit(benchmark::kMicrosecond);
} // namespace
