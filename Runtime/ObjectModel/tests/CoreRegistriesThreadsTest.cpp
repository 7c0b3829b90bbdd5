#include "Runtime/ObjectModel/ConstantString.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Handles of one counted text are copied and released on several threads at once; the count must
// come back to the one handle that stayed.
TEST(ConstantStringThreadsTest, ConcurrentCopiesAndReleasesKeepTheCount)
{
    ConstantString shared("shared across worker threads", kMemString);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&shared]
            {
                std::vector<ConstantString> copies(64);
                for (int round = 0; round < 200; ++round)
                {
                    for (ConstantString& copy : copies)
                        copy.Assign(shared);
                    for (ConstantString& copy : copies)
                        copy.Reset();
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared.GetRefCount(), 1u);
    EXPECT_STREQ(shared.c_str(), "shared across worker threads");
}
} // namespace
