#include "Runtime/PlayerAndLoading/PersistentManager.h"

#include "Runtime/PlayerAndLoading/tests/PersistentManagerTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using PersistentManagerThreadsTest = PersistentManagerFixture;

TEST_F(PersistentManagerThreadsTest, TwoThreadsMappingTheSameIdentifiersAgreeOnEveryID)
{
    PersistentManager& pm = GetPersistentManager();
    constexpr int kCount = 400;
    std::vector<int32_t> seen[2];
    auto map = [&pm](std::vector<int32_t>& out)
    {
        for (int i = 0; i < kCount; ++i)
            out.push_back(pm.GetInstanceIDFromPathAndFileID(i % 2 == 0 ? "Even/File" : "odd/file", i));
    };
    std::thread other(map, std::ref(seen[1]));
    map(seen[0]);
    other.join();

    EXPECT_EQ(seen[0], seen[1]);
    const std::set<int32_t> distinct(seen[0].begin(), seen[0].end());
    EXPECT_EQ(distinct.size(), size_t(kCount));
    for (int32_t id : distinct)
        EXPECT_TRUE(id > 0 && id % 2 == 0);
    EXPECT_EQ(*distinct.rbegin(), 2 * kCount);
}

TEST_F(PersistentManagerThreadsTest, TwoThreadsLoadingFromOneFileEachGetTheirObjects)
{
    std::vector<ProbeRecord> records;
    for (int64_t pathID = 1; pathID <= 40; ++pathID)
        records.push_back({pathID, int32_t(pathID * 3), 0, 0});
    WriteProbeFile("shared.assets", records);
    PersistentManager& pm = GetPersistentManager();

    std::vector<int32_t> values[2];
    std::vector<int32_t> ids[2];
    auto load = [&pm](int parity, std::vector<int32_t>& outValues, std::vector<int32_t>& outIDs)
    {
        for (int64_t pathID = 1 + parity; pathID <= 40; pathID += 2)
        {
            Object* object = pm.LoadObjectForPPtr(pm.GetInstanceIDFromPathAndFileID("shared.assets", pathID));
            outIDs.push_back(object != nullptr ? object->GetInstanceID() : 0);
            outValues.push_back(object != nullptr ? static_cast<StoredProbe*>(object)->m_Value : -1);
        }
    };
    std::thread other(load, 1, std::ref(values[1]), std::ref(ids[1]));
    load(0, values[0], ids[0]);
    other.join();

    for (int parity = 0; parity < 2; ++parity)
        for (size_t i = 0; i < values[parity].size(); ++i)
        {
            const int64_t pathID = 1 + parity + 2 * int64_t(i);
            EXPECT_EQ(values[parity][i], int32_t(pathID * 3)) << pathID;
            EXPECT_EQ(ids[parity][i], pm.GetInstanceIDFromPathAndFileID("shared.assets", pathID));
            m_Kept.push_back(ids[parity][i]);
        }
}
} // namespace
