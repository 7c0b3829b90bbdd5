// The port-name table built by whichever of several threads asks first.

#include "Runtime/AnimationData/Mecanim/CurveIDs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Eight threads ask for the table at the same moment, and each keeps what it saw in its own vector
// element. No two threads write the same element, so the vectors need no lock, and the joins make
// the results visible to the checks.
TEST(MecanimNameIDThreads, EightFirstCallersSeeOneCompleteTable)
{
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<uint32_t> gravity(kThreads), last(kThreads);
    std::vector<const mecanim::NameIDEntry*> tables(kThreads);
    std::vector<int> incomplete(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                ready.fetch_add(1);
                // Nobody goes on until all eight have counted themselves, so the first calls
                // overlap instead of following one another.
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                tables[size_t(t)] = mecanim::InitMecanimNameIDs();
                // Scanned inside the thread, straight after the call: once all threads are joined,
                // a table handed out half filled would look complete.
                for (int i = 0; i < mecanim::kMecanimNameIDCount; ++i)
                    if (tables[size_t(t)][i].m_Name == nullptr || tables[size_t(t)][i].m_ID == 0)
                        ++incomplete[size_t(t)];
                gravity[size_t(t)] = mecanim::GetMecanimNameID(mecanim::kGravityWeightNameIndex);
                last[size_t(t)] = mecanim::GetMecanimNameID(102);
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(tables[size_t(t)], tables[0]);
        EXPECT_EQ(incomplete[size_t(t)], 0) << t;
        EXPECT_EQ(gravity[size_t(t)], mecanim::CRCKey("GravityWeight"));
        EXPECT_EQ(last[size_t(t)], mecanim::CRCKey("DynamicCurve"));
    }
}
} // namespace
