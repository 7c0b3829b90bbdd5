/*
 * Four threads draw 40000 IDs from one shared device, and the merged, sorted list must hold no
 * repeat and start at 11 or higher.
 */
#include "Runtime/GraphicsDevice/GfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

TEST(GfxDeviceTextureIDThreadsTest, IDsFromFourThreadsAreDistinct)
{
    GfxDevice device;
    constexpr int kThreads = 4, kPerThread = 10000;
    // Sized before any thread starts, so each thread fills only its own element and no lock is
    // needed.
    std::vector<std::vector<TextureID>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&device, &ids, t] {
            ids[t].reserve(kPerThread);
            for (int i = 0; i < kPerThread; ++i)
                ids[t].push_back(device.CreateTextureID());
        });
    for (auto& thread : threads)
        thread.join();
    std::vector<TextureID> all;
    for (const auto& list : ids)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    // adjacent_find compares neighbours only, so it depends on the sort.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), size_t(kThreads * kPerThread));
    EXPECT_GE(all.front(), 11u);
}
