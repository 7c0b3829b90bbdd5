/*
 * Races AddRef and Release on one object from four threads, and checks that the destructor runs
 * once, when the last reference goes.
 */
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/ThreadSharedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> g_Destroyed{0};

struct Shared : ThreadSharedObject
{
    ~Shared() override { g_Destroyed.fetch_add(1); }
    int value = 7;
};

TEST(ThreadSharedObjectThreads, ConcurrentReferencesDestroyExactlyOnce)
{
    g_Destroyed = 0;
    Shared* object = ORVEX_NEW(Shared, kMemDefault);
    ASSERT_NE(object, nullptr);

    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    // Each thread holds a reference of its own and drops it last, like a render worker would.
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // Taken before the thread starts. Taken inside it, the creator's Release below could bring
        // the count to zero first.
        object->AddRef();
        threads.emplace_back(
            [object]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    object->AddRef();
                    EXPECT_EQ(object->value, 7);
                    object->Release(kMemDefault);
                }
                object->Release(kMemDefault);
            });
    }
    // The creator's own reference goes while workers may still be running, so any thread can turn
    // out to be the last.
    object->Release(kMemDefault);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(g_Destroyed.load(), 1);
}
} // namespace
