#include "Runtime/PlayerAndLoading/Internal/PendingObjectTable.h"

#include "Runtime/ObjectModel/Internal/InstanceIDMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>

namespace
{
// Agrees with a plain ordered map through a long run of inserts and erases, and keeps its bucket
// count within the load bounds after every step.
TEST(PersistentManagerPendingTableTest, AgreesWithAMapAndKeepsItsLoadBounds)
{
    PendingObjectTable table(kMemSerialization);
    std::map<int32_t, bool> model;
    std::mt19937 random(17);
    size_t largest = 0;
    for (int step = 0; step < 6000; ++step)
    {
        // Even IDs like the loader's, drifting so that the table grows and shrinks again.
        const bool growing = (step / 1500) % 2 == 0;
        const int32_t id = int32_t(2 * (random() % 600) + 2);
        if (growing ? random() % 4 != 0 : random() % 4 == 0)
        {
            if (model.count(id) == 0)
            {
                PendingObject& entry = table.Insert(id);
                entry.completed = (id % 4) == 0;
                model[id] = entry.completed;
            }
        }
        else
            EXPECT_EQ(table.Erase(id), model.erase(id) == 1);

        ASSERT_EQ(table.Size(), model.size());
        const size_t buckets = table.BucketCount();
        largest = std::max(largest, buckets);
        EXPECT_EQ(buckets & (buckets - 1), 0u);
        EXPECT_GE(buckets, PendingObjectTable::kMinBucketCount);
        EXPECT_LT(table.Size() * 2, buckets);
        if (buckets > PendingObjectTable::kMinBucketCount)
        {
            EXPECT_GE(table.Size() * 5, buckets) << step;
        }
    }
    EXPECT_GE(largest, 1024u);
    for (const auto& [id, completed] : model)
    {
        const PendingObject* entry = table.Find(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->completed, completed);
    }
    EXPECT_EQ(table.Find(1), nullptr);
    EXPECT_EQ(table.Find(PendingObjectTable::kEmptyKey), nullptr);
    EXPECT_EQ(table.Find(PendingObjectTable::kDeletedKey), nullptr);

    // Table order visits every entry once.
    std::set<int32_t> visited;
    for (size_t b = 0; b < table.BucketCount(); ++b)
    {
        if (const PendingObject* entry = table.BucketEntry(b))
        {
            EXPECT_TRUE(visited.insert(entry->instanceID).second);
        }
    }
    EXPECT_EQ(visited.size(), model.size());

    table.Clear();
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.BucketCount(), PendingObjectTable::kMinBucketCount);
}

TEST(PersistentManagerPendingTableTest, DoublesBeforeHalfFullAndHashesLikeTheRegistry)
{
    PendingObjectTable table(kMemSerialization);
    for (int32_t id = 2; id <= 30; id += 2)
        table.Insert(id);
    EXPECT_EQ(table.Size(), 15u);
    EXPECT_EQ(table.BucketCount(), 32u);
    table.Insert(32); // the 16th would fill half of 32
    EXPECT_EQ(table.BucketCount(), 64u);
    // The object registry's bucket function, so both tables spread the loader's IDs alike.
    const InstanceIDHash registryHash;
    for (int32_t id : {0, 1, 2, 104, -3, 0x7FFFFFFE, int32_t(0x80000000u)})
        EXPECT_EQ(PendingObjectTable::HashKey(id), uint32_t(registryHash(id))) << id;
}
} // namespace
