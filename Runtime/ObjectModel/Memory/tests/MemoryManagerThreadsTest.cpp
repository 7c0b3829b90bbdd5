/*
 * Runs label allocations on worker threads and checks which allocator serves them, with and
 * without a thread-local temporary stack, when the default label fails, and when blocks are freed
 * on a different thread. In the first three tests the worker makes the allocator calls and stores
 * the outcome, and the main thread checks it after the join. Allocators are reached through the
 * manager's test access, so the tests share its global labels and counters. A test that swaps a
 * label or installs a hook undoes that before it ends.
 */
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/Internal/MemoryManagerTestAccess.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/ObjectModel/Memory/tests/ProbeAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
BaseAllocator* DefaultHeap() { return MemoryManagerTestAccess::GetRegisteredAllocator(0); }

TEST(MemoryManagerThreadsTest, TemporaryMemoryWithoutAStackAllocatorComesFromTheDefaultLabel)
{
    ASSERT_STREQ(DefaultHeap()->GetName(), "ALLOC_DEFAULT");
    // The worker only fills these flags. The join makes its writes visible, so the expectations
    // can run on the main thread without atomics.
    bool servedByDefault = false, freedByDefault = false, threadTempAsked = false;
    std::thread worker([&] {
        const int before = DefaultHeap()->GetAllocationCount();
        void* block = LabelAllocate(200, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
        std::memset(block, 1, 200);
        // Comparing with the count taken just before assumes that no other thread allocates from
        // the default heap meanwhile.
        servedByDefault = DefaultHeap()->Contains(block) && DefaultHeap()->GetAllocationCount() == before + 1;
        threadTempAsked = MemoryManagerTestAccess::GetThreadTempAllocator()->Contains(block);
        block = LabelReallocate(block, 400, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
        servedByDefault = servedByDefault && DefaultHeap()->Contains(block);
        LabelFree(block, kMemTempAlloc);
        // The old address is only looked up here, not dereferenced. A count back at its starting
        // value also shows that the reallocation left no second block behind.
        freedByDefault = !DefaultHeap()->Contains(block) && DefaultHeap()->GetAllocationCount() == before;
    });
    worker.join();
    EXPECT_TRUE(servedByDefault);
    EXPECT_FALSE(threadTempAsked);
    EXPECT_TRUE(freedByDefault);
}

TEST(MemoryManagerThreadsTest, AnEngineThreadGetsItsOwnTemporaryStack)
{
    bool fromOwnStack = false, boundTwiceKeepsFirst = false, unboundAfterCleanup = false;
    std::thread worker([&] {
        ThreadAllocatorInitialize(0);
        BaseAllocator* threadTemp = MemoryManagerTestAccess::GetThreadTempAllocator();
        void* block = LabelAllocate(100, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
        fromOwnStack = threadTemp->IsAssigned() && threadTemp->Contains(block) && !DefaultHeap()->Contains(block);
        // The second call comes while the block is live. If it replaced the stack, the lookup on
        // the next line would no longer find the block.
        ThreadAllocatorInitialize(0);
        boundTwiceKeepsFirst = threadTemp->Contains(block);
        // The block goes back while its stack is still bound, because the clean-up on the next
        // line unbinds it.
        LabelFree(block, kMemTempAlloc);
        ThreadAllocatorCleanup();
        unboundAfterCleanup = !threadTemp->IsAssigned();
    });
    worker.join();
    EXPECT_TRUE(fromOwnStack);
    EXPECT_TRUE(boundTwiceKeepsFirst);
    EXPECT_TRUE(unboundAfterCleanup);
    EXPECT_TRUE(MemoryManagerTestAccess::IsActive()) << "a worker's clean-up leaves the manager running";
}

// The print hook captures nothing, so it reports through these globals. The string is not atomic
// and is read only after the worker has been joined.
std::atomic<int> g_Reports{0};
std::string g_LastReport;

TEST(MemoryManagerThreadsTest, AReportNeedsNoneOfTheFailingHeaps)
{
    // A thread without temporary memory, while the default label fails: the report's own
    // buffer can come from neither.
    ProbeAllocator failing;
    failing.failAllocate = true;
    // The probe is a local object, so the label must get its previous allocator back before this
    // test returns.
    BaseAllocator* previous = MemoryManagerTestAccess::ExchangeLabelAllocator(kMemDefault, &failing);
    g_Reports = 0;
    SetMemoryPrintHook([](const char* text) {
        ++g_Reports;
        g_LastReport = text;
    });
    SetMemoryLogHook([](const char*, int, const char*, int, int, int) {});
    // A non-null start value means that the later null check passes only if the worker really
    // stored the result of the failed call.
    void* result = reinterpret_cast<void*>(1);
    // File name and line are fixed literals here, unlike in the other tests, so that the report
    // text can be matched exactly.
    std::thread worker([&] { result = LabelAllocate(64, 16, kMemTempAlloc, 0, "Worker.cpp", 12); });
    worker.join();
    SetMemoryPrintHook(nullptr);
    SetMemoryLogHook(nullptr);
    MemoryManagerTestAccess::ExchangeLabelAllocator(kMemDefault, previous);

    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(g_Reports.load(), 1);
    // The request was made with the temporary label, yet the report names Default, because that is
    // the label the request had been passed on to.
    EXPECT_NE(g_LastReport.find("Trying to allocate: 64B with 16 alignment. MemoryLabel: Default\n"), std::string::npos)
        << g_LastReport;
    EXPECT_NE(g_LastReport.find("Allocation happend at: Line:12 in Worker.cpp\n"), std::string::npos);
    // The report's buffer was asked from the failing heap with bit 0 set, then the spare was used.
    EXPECT_EQ(failing.requests, 2);
}

TEST(MemoryManagerThreadsTest, BlocksAllocatedAndFreedAcrossThreadsAreAccountedFor)
{
    // Four threads with 500 blocks each make 2000 blocks, which is 125 per label and thread.
    constexpr int kThreads = 4;
    constexpr int kBlocksPerThread = 500;
    const MemLabelIdentifier labels[] = {kMemDefault, kMemNewDelete, kMemTexture, kMemString};
    BaseAllocator* defaultHeap = DefaultHeap();
    const int defaultBefore = defaultHeap->GetAllocationCount();
    const size_t bytesBefore = defaultHeap->GetAllocatedBytes();

    // Each thread allocates its share and frees the share of its neighbour.
    std::vector<std::vector<void*>> blocks(kThreads);
    // Counts the threads that have finished allocating and serves as the barrier between the two
    // phases.
    std::atomic<int> allocated{0};
    std::atomic<bool> wrongOwner{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kBlocksPerThread; ++i)
            {
                const MemLabelIdentifier label = labels[i % 4];
                // Sizes run from 16 to 255 bytes. For i = 7 and t = 2, (259 + 2) % 240 is 21,
                // which gives 37 bytes.
                const size_t size = 16 + size_t((i * 37 + t) % 240);
                void* block = LabelAllocate(size, 16, label, 0, __FILE__, __LINE__);
                std::memset(block, t, size);
                if (!AllocatorForLabel(label)->Contains(block))
                    wrongOwner = true;
                // The outer vector has its full size before the threads start and each worker
                // appends only to its own entry, so no lock is needed.
                blocks[t].push_back(block);
            }
            // No thread may read its neighbour's vector while that is still growing. Waiting until
            // all four have counted themselves in guarantees that every list is complete.
            allocated.fetch_add(1);
            while (allocated.load() < kThreads)
                std::this_thread::yield();
            // The shares form a ring: thread 0 frees those of thread 1, and thread 3 wraps around
            // to those of thread 0. Each block is thus freed exactly once, and with the label it
            // was allocated with, since both loops pick the label from i.
            const int other = (t + 1) % kThreads;
            for (int i = 0; i < kBlocksPerThread; ++i)
                LabelFree(blocks[other][i], labels[i % 4]);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_FALSE(wrongOwner.load());
    EXPECT_EQ(defaultHeap->GetAllocationCount(), defaultBefore);
    EXPECT_EQ(defaultHeap->GetAllocatedBytes(), bytesBefore);
    EXPECT_GE(defaultHeap->GetPeakAllocatedBytes(), bytesBefore);
}
} // namespace
