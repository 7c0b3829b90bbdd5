#include "Runtime/PlatformServices/Math/HalfFloat.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// The Metal device converts from its render thread while other code converts elsewhere: the
// shared tables must need no first-use build to race on.
TEST(HalfFloatThreadsTest, ConvertingFromManyThreadsAtOnceAgrees)
{
    std::vector<float> values;
    for (int i = 0; i < 4096; ++i)
        values.push_back(float(i - 2048) * 0.37f);
    std::vector<std::vector<uint16_t>> results(4, std::vector<uint16_t>(values.size()));
    std::vector<std::thread> threads;
    for (auto& out : results)
        threads.emplace_back(
            [&values, &out]
            { GetFloatToHalfConverter().ConvertArray(values.size(), values.data(), out.data()); });
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i], results[0]);
    EXPECT_EQ(results[0][2048], 0);
}
} // namespace
