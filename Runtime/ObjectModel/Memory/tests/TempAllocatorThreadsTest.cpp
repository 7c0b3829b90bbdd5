/*
 * Runs the per-thread stacks behind TLSAllocator and the shared ThreadsafeLinearAllocator from
 * several threads at once. The binding tests use a barrier to hold one thread's state still while
 * another thread looks at it, then let it clean up. The two stress tests fill each block with a
 * byte pattern and check it again just before the free, so two owners of one region overwrite each
 * other visibly. What the workers find there is counted in atomics and judged on the main thread
 * after the joins.
 */
#include "Runtime/ObjectModel/Memory/Internal/MemoryManagerTestAccess.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/StackAllocator.h"
#include "Runtime/ObjectModel/Memory/TLSAllocator.h"
#include "Runtime/ObjectModel/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ThreadTemp = TLSAllocator<StackAllocator>;

// Built the way the manager builds a thread's allocator: ThreadCleanup frees it with label 6.
StackAllocator* NewStackAllocator(size_t blockSize)
{
    // Memory and construction are separate steps, so a failed allocation gives null rather than a
    // constructor call at address zero. The result is owned by the binding once it is passed to
    // ThreadInitialize.
    void* memory = MallocWithLabel(sizeof(StackAllocator), 16, kMemManager, 0, __FILE__, __LINE__);
    return memory ? new (memory) StackAllocator(blockSize, "ALLOC_TEMP_THREAD") : nullptr;
}

// A thread of its own, so the main thread's binding (if the manager made one) is never touched.
void OnFreshThread(const std::function<void()>& body)
{
    std::thread thread(body);
    thread.join();
}

// Small deterministic generator, one per thread.
struct Random
{
    // Must start nonzero: shifts and XORs of zero give zero, so the sequence would stay at 0. The
    // seeds used here are an odd constant times 1 to 6, which cannot wrap to 0 in 32 bits.
    uint32_t state;
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

struct Live
{
    unsigned char* block;
    size_t size;
    unsigned char pattern;
};

// Has to be called before the block is freed, because afterwards the region may already belong to
// another thread.
bool PatternIntact(const Live& live)
{
    for (size_t i = 0; i < live.size; ++i)
        if (live.block[i] != live.pattern)
            return false;
    return true;
}

// Bit 0 of the placement word, just in front of the guard.
bool IsOverflow(const void* jobTempBlock)
{
    uint32_t placement;
    std::memcpy(&placement, static_cast<const char*>(jobTempBlock) - 8, sizeof(placement));
    return (placement & 1u) != 0;
}

// A thread that never called ThreadInitialize gets null for requests and false for ownership
// questions, which leaves the caller free to go elsewhere. ThreadCleanup with nothing bound has to
// return normally too.
TEST(TempAllocatorThreads, ThreadWithoutStackAllocatorIsNotServed)
{
    ThreadTemp threadTemp("test");
    OnFreshThread(
        [&]
        {
            EXPECT_FALSE(threadTemp.IsAssigned());
            EXPECT_EQ(threadTemp.GetCurrentAllocator(), nullptr);
            EXPECT_EQ(threadTemp.Allocate(64, 16), nullptr);
            EXPECT_EQ(threadTemp.Reallocate(nullptr, 64, 16), nullptr);
            int local = 0;
            EXPECT_FALSE(threadTemp.TryDeallocate(&local)) << "handed back to the manager";
            EXPECT_FALSE(threadTemp.Contains(&local));
            threadTemp.ThreadCleanup();
        });
}

TEST(TempAllocatorThreads, EachThreadIsServedByItsOwnStack)
{
    ThreadTemp threadTemp("test");
    // Used for two meetings. Between them the first thread keeps its stack and its 100 bytes, so
    // the second thread reads steady figures.
    std::barrier sync(2);
    void* fromFirst = nullptr;

    std::thread first(
        [&]
        {
            StackAllocator* stack = NewStackAllocator(4096);
            threadTemp.ThreadInitialize(stack);
            EXPECT_TRUE(threadTemp.IsAssigned());
            EXPECT_EQ(threadTemp.GetCurrentAllocator(), stack);
            fromFirst = threadTemp.Allocate(100, 16);
            EXPECT_TRUE(stack->Contains(fromFirst));
            EXPECT_EQ(threadTemp.GetPtrSize(fromFirst), 100u);
            sync.arrive_and_wait(); // bound and allocated
            sync.arrive_and_wait(); // the other thread has looked
            threadTemp.Deallocate(fromFirst);
            threadTemp.ThreadCleanup();
            EXPECT_FALSE(threadTemp.IsAssigned());
        });
    std::thread second(
        [&]
        {
            sync.arrive_and_wait();
            EXPECT_FALSE(threadTemp.IsAssigned()) << "a binding belongs to one thread";
            EXPECT_FALSE(threadTemp.Contains(fromFirst));
            // The byte sums cover the stacks of other threads, unlike IsAssigned and Contains,
            // which answer for the calling thread. Here they show the first thread's one live
            // block of 100 bytes, its 4096-byte stack and one header.
            EXPECT_EQ(threadTemp.GetAllocatedBytes(), 100u);
            EXPECT_EQ(threadTemp.GetTotalUsedBytes(), 4096u);
            EXPECT_EQ(threadTemp.GetOverheadBytes(), StackAllocator::kHeaderSize);
            sync.arrive_and_wait();
        });
    first.join();
    second.join();
    EXPECT_EQ(threadTemp.GetTotalUsedBytes(), 0u) << "clean-up takes the thread off the table";
}

struct LoggedEntry
{
    std::string message;
    int line = 0;
    int mode = 0;
};
std::vector<LoggedEntry> g_Logged;

void RecordLog(const char* message, int /*errorNumber*/, const char* /*file*/, int line, int mode,
               int /*instanceID*/)
{
    g_Logged.push_back({message, line, mode});
}

TEST(TempAllocatorThreads, SecondInstanceLogsAndStillWorks)
{
    ThreadTemp first("first");
    g_Logged.clear();
    // Installed only around the second construction, so the single entry expected below can come
    // only from there.
    SetMemoryLogHook(&RecordLog);
    auto second = std::make_unique<ThreadTemp>("second");
    SetMemoryLogHook(nullptr);

    ASSERT_EQ(g_Logged.size(), 1u);
    EXPECT_EQ(g_Logged[0].message,
              "Only one instance of the TLS allocator is allowed because of TLS implementation");
    EXPECT_EQ(g_Logged[0].line, 19);
    EXPECT_EQ(g_Logged[0].mode, 1);

    OnFreshThread(
        [&]
        {
            StackAllocator* stack = NewStackAllocator(4096);
            second->ThreadInitialize(stack);
            void* p = second->Allocate(64, 16);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(second->Contains(p));
            EXPECT_EQ(second->GetAllocatedBytes(), 64u);
            EXPECT_TRUE(second->TryDeallocate(p));
            second->ThreadCleanup();
        });
}

// Fills the table with kMaxThreads bound threads, then binds one more. The extra thread must get
// working memory from its own stack even though the sums leave it out.
TEST(TempAllocatorThreads, ThreadMissingFromAFullTableStillWorks)
{
    constexpr int kListed = ThreadTemp::kMaxThreads;
    constexpr size_t kEach = 32;
    ThreadTemp threadTemp("test");
    std::barrier sync(kListed + 2);
    std::atomic<int> failures{0};

    std::vector<std::thread> listed;
    for (int i = 0; i < kListed; ++i)
        listed.emplace_back(
            [&]
            {
                threadTemp.ThreadInitialize(NewStackAllocator(1024));
                void* p = threadTemp.Allocate(kEach, 16);
                sync.arrive_and_wait(); // every entry taken
                sync.arrive_and_wait(); // the extra thread is done
                threadTemp.Deallocate(p);
                threadTemp.ThreadCleanup();
            });

    std::thread extra(
        [&]
        {
            sync.arrive_and_wait();
            StackAllocator* stack = NewStackAllocator(1024);
            threadTemp.ThreadInitialize(stack);
            void* p = threadTemp.Allocate(500, 16);
            if (!p || !stack->Contains(p) || threadTemp.GetCurrentAllocator() != stack)
                failures.fetch_add(1);
            // Uncounted: the sums see only the listed threads.
            if (threadTemp.GetAllocatedBytes() != kListed * kEach)
                failures.fetch_add(1);
            threadTemp.Deallocate(p);
            threadTemp.ThreadCleanup();
            // Arrives only after its own clean-up, so the table stays full for as long as the
            // extra thread is bound.
            sync.arrive_and_wait();
        });

    sync.arrive_and_wait();
    // May run while the extra thread is bound; its 1024 bytes must not show. The listed threads
    // cannot leave before the main thread reaches the second meeting.
    EXPECT_EQ(threadTemp.GetTotalUsedBytes(), size_t(kListed) * 1024);
    sync.arrive_and_wait();
    extra.join();
    for (std::thread& thread : listed)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(threadTemp.GetAllocatedBytes(), 0u);
}

// Small blocks and few of them, so threads keep filling, switching, reusing and exhausting them
// while others free; any region handed out twice shows as a broken pattern.
TEST(TempAllocatorThreads, JobTempRegionsNeverOverlap)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 6000;
    constexpr int kHeld = 12;
    // Room for 8192 bytes in all. Four threads holding 12 blocks each, at about 200 bytes plus
    // alignment and 15, ask for roughly 12000, so the blocks run out. A single request needs at
    // most 400 + 64 + 15 = 479 bytes, so its size alone never sends it to overflow.
    ThreadsafeLinearAllocator jobTemp(4096, 2, "test");
    std::atomic<int> broken{0};
    std::atomic<int> overflowed{0};
    // Blocks handed between threads: freeing may happen anywhere.
    std::atomic<Live*> exchange[kThreads] = {};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                Random random{0x9E3779B9u * uint32_t(t + 1)};
                std::vector<Live> held;
                auto release = [&](const Live& live)
                {
                    if (!PatternIntact(live))
                        broken.fetch_add(1);
                    jobTemp.Deallocate(live.block);
                };
                for (int round = 0; round < kRounds; ++round)
                {
                    const size_t size = 1 + random.Next() % 400;
                    const int alignment = 16 << (random.Next() % 3);
                    auto* block = static_cast<unsigned char*>(jobTemp.Allocate(size, alignment));
                    if (!block)
                    {
                        broken.fetch_add(1);
                        continue;
                    }
                    if ((reinterpret_cast<uintptr_t>(block) & uintptr_t(alignment - 1)) != 0)
                        broken.fetch_add(1);
                    if (IsOverflow(block))
                        overflowed.fetch_add(1);
                    // Wraps at 256: thread 1 in round 300 gets 37 + 300 = 337, stored as 81. In
                    // the same round the four threads use different values.
                    const unsigned char pattern = static_cast<unsigned char>(t * 37 + round);
                    std::memset(block, pattern, size);
                    held.push_back({block, size, pattern});

                    if (random.Next() % 8 == 0)
                    {
                        // Give one away and free whatever another thread left there.
                        Live* given = new Live(held.back());
                        held.pop_back();
                        // The atomic swap hands each pointer to exactly one taker, and its default
                        // ordering makes the bytes written by the giver visible there. A slot not
                        // used yet yields null.
                        if (Live* taken = exchange[random.Next() % kThreads].exchange(given))
                        {
                            release(*taken);
                            delete taken;
                        }
                    }
                    if (held.size() > size_t(kHeld))
                    {
                        const size_t victim = random.Next() % held.size();
                        release(held[victim]);
                        held[victim] = held.back();
                        held.pop_back();
                    }
                }
                for (const Live& live : held)
                    release(live);
            });
    for (std::thread& thread : threads)
        thread.join();
    // After the joins each slot can still hold one block nobody took; these must be freed before
    // the byte count below can be zero.
    for (std::atomic<Live*>& slot : exchange)
        if (Live* taken = slot.exchange(nullptr))
        {
            if (!PatternIntact(*taken))
                broken.fetch_add(1);
            jobTemp.Deallocate(taken->block);
            delete taken;
        }

    EXPECT_EQ(broken.load(), 0);
    EXPECT_GT(overflowed.load(), 0) << "the run should have exhausted the blocks at times";
    EXPECT_EQ(jobTemp.GetAllocatedBytes(), 0u);
}

// Each thread's stack overflows into a shared job-temp allocator standing in for label 90.
TEST(TempAllocatorThreads, StacksOverflowingIntoJobTempStayApart)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    ThreadTemp threadTemp("test");
    ThreadsafeLinearAllocator jobTemp(8192, 4, "test job");
    // Swapped in before the threads start, and put back after the joins while jobTemp still
    // exists, so the label never points at a destroyed allocator.
    BaseAllocator* previous = MemoryManagerTestAccess::ExchangeLabelAllocator(kMemTempJobAlloc, &jobTemp);
    std::atomic<int> broken{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Up to 7 blocks of at most 300 bytes can be held at once, 2100 bytes before
                // headers, so a 1024-byte stack often has to pass requests on.
                threadTemp.ThreadInitialize(NewStackAllocator(1024));
                Random random{0x2545F491u * uint32_t(t + 3)};
                std::vector<Live> held;
                for (int round = 0; round < kRounds; ++round)
                {
                    const size_t size = 1 + random.Next() % 300;
                    auto* block = static_cast<unsigned char*>(threadTemp.Allocate(size, 16));
                    if (!block)
                    {
                        broken.fetch_add(1);
                        continue;
                    }
                    const unsigned char pattern = static_cast<unsigned char>(t * 53 + round);
                    std::memset(block, pattern, size);
                    held.push_back({block, size, pattern});
                    // Mostly last-in first-out, sometimes out of order, as temporaries are.
                    while (held.size() > 6 || (!held.empty() && random.Next() % 3 == 0))
                    {
                        // One draw in four picks a random position, the others the newest block.
                        // The loop condition keeps held nonempty, so the modulo never divides by
                        // zero.
                        const size_t victim =
                            random.Next() % 4 == 0 ? random.Next() % held.size() : held.size() - 1;
                        if (!PatternIntact(held[victim]))
                            broken.fetch_add(1);
                        threadTemp.Deallocate(held[victim].block);
                        // Erase keeps the remaining order, so the back stays the newest block for
                        // the next last-in first-out free.
                        held.erase(held.begin() + ptrdiff_t(victim));
                    }
                    if (held.empty())
                        threadTemp.FrameMaintenance(false);
                }
                // Oldest first, the reverse of stack order. It must finish before ThreadCleanup
                // gives up the stack these blocks may lie in.
                for (const Live& live : held)
                {
                    if (!PatternIntact(live))
                        broken.fetch_add(1);
                    threadTemp.Deallocate(live.block);
                }
                threadTemp.ThreadCleanup();
            });
    for (std::thread& thread : threads)
        thread.join();
    MemoryManagerTestAccess::ExchangeLabelAllocator(kMemTempJobAlloc, previous);

    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(jobTemp.GetAllocatedBytes(), 0u);
}
} // namespace
