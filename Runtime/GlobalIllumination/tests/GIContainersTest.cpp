/*
 * Checks the sorted containers of the GI code and the sending of a command to an update manager
 * without a thread. The set tests append keys in arbitrary order, often with duplicates, and
 * expect order and uniqueness once the set is normalized, hashed or compared. The map and request
 * list are expected to stay in key order as they are filled. Small helpers build sets from plain
 * numbers and read them back as numbers.
 */
#include "Runtime/GlobalIllumination/GIContainers.h"
#include "Runtime/GlobalIllumination/tests/GITestSupport.h"

#include <initializer_list>
#include <vector>

namespace
{
// The sets here need no more of an element than a hash, which serves as its key.
struct Entry
{
    Hash128 hash;
};

// Returns the set as appended, unsorted and with duplicates, so that the operation under test has
// to cope with that state.
GISortedSet<Entry> MakeSet(std::initializer_list<uint64_t> keys)
{
    GISortedSet<Entry> set;
    for (uint64_t key : keys)
        set.Append(Entry{Hash128(key, 0)});
    return set;
}

// Normalizes the caller's set in place, which is why it takes a non-const reference. It reads just
// the first half of each hash, so keys that differ in the second half would look alike here.
std::vector<uint64_t> Keys(GISortedSet<Entry>& set)
{
    set.Normalize();
    std::vector<uint64_t> keys;
    for (const Entry& entry : set)
        keys.push_back(entry.hash.hashData.u64[0]);
    return keys;
}

struct SetCase
{
    const char* name;
    std::vector<uint64_t> keys;
    std::vector<uint64_t> expected;
};

class GISortedSetCases : public ::testing::TestWithParam<SetCase>
{
};
} // namespace

TEST_P(GISortedSetCases, NormalizeSortsAndKeepsOneOfEachKey)
{
    GISortedSet<Entry> set;
    for (uint64_t key : GetParam().keys)
        set.Append(Entry{Hash128(key, 0)});
    EXPECT_EQ(Keys(set), GetParam().expected);
}

// The last argument turns each case name into a test name suffix, so names must be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Sets, GISortedSetCases,
                         ::testing::Values(SetCase{"Twice", {7, 7}, {7}}, SetCase{"Unsorted", {5, 1, 3}, {1, 3, 5}},
                                           SetCase{"RunsOfEqual", {2, 9, 2, 9, 2}, {2, 9}},
                                           SetCase{"Empty", {}, {}}),
                         [](const auto& info) { return info.param.name; });

TEST(GISortedSetTest, HashesAreOrderFreeAndZeroWhenEmpty)
{
    GISortedSet<Entry> empty;
    EXPECT_FALSE(empty.GetHash().IsValid());
    GISortedSet<Entry> cleared = MakeSet({1, 2});
    // A set that held entries and was cleared must equal one that was never filled, so no old hash
    // may survive Clear.
    cleared.Clear();
    EXPECT_TRUE(cleared == empty);

    GISortedSet<Entry> a = MakeSet({1, 3, 5});
    // Same keys as the set above, in another order and with 3 twice. The hashes can match only if
    // duplicates are dropped and order is settled before hashing.
    GISortedSet<Entry> b = MakeSet({5, 1, 3, 3});
    EXPECT_TRUE(a.GetHash().IsValid());
    EXPECT_EQ(a.GetHash(), b.GetHash());
    // The second half counts in the order too.
    GISortedSet<Entry> c;
    c.Append(Entry{Hash128(1, 1)});
    GISortedSet<Entry> d;
    d.Append(Entry{Hash128(1, 2)});
    EXPECT_NE(c.GetHash(), d.GetHash());
}

TEST(GISortedSetTest, EraseAndFind)
{
    GISortedSet<Entry> set = MakeSet({4, 8, 2});
    // Kept as a copy, so it still holds the old hash after the set changes.
    const Hash128 before = set.GetHash();
    // Erasing an absent key returns false and must leave both the entries and the hash as they
    // were.
    EXPECT_FALSE(set.Erase(Hash128(3, 0)));
    EXPECT_EQ(Keys(set), (std::vector<uint64_t>{2, 4, 8}));
    EXPECT_EQ(set.GetHash(), before);
    EXPECT_NE(set.Find(Hash128(8, 0)), set.end());
    // Find compares the whole 128 bits: 8 is in the set with second half 0, so the same first half
    // with 1 is not found.
    EXPECT_EQ(set.Find(Hash128(8, 1)), set.end());
    EXPECT_TRUE(set.Erase(Hash128(2, 0)));
    EXPECT_EQ(Keys(set), (std::vector<uint64_t>{4, 8}));
    EXPECT_NE(set.GetHash(), before);
}

TEST(GISortedSetTest, DiffAddsWantedAndRemovesLive)
{
    GISortedSet<Entry> live = MakeSet({1, 3, 5});
    GISortedSet<Entry> wanted = MakeSet({4, 3});
    dynamic_array<Entry> add(kMemTempAlloc);
    dynamic_array<Entry> remove(kMemTempAlloc);
    // Key 3 is in both sets and is left alone. Key 4 is to be added, 1 and 5 removed, and the
    // result counts both lists: 1 + 2 = 3.
    EXPECT_EQ(GISortedSet<Entry>::Diff(live, wanted, add, remove), 3);
    ASSERT_EQ(add.size(), 1u);
    EXPECT_EQ(add[0].hash, Hash128(4, 0));
    ASSERT_EQ(remove.size(), 2u);
    EXPECT_EQ(remove[0].hash, Hash128(1, 0));
    EXPECT_EQ(remove[1].hash, Hash128(5, 0));

    // Emptied so that the final check sees only what the second call puts in.
    add.clear();
    remove.clear();
    GISortedSet<Entry> same = MakeSet({5, 3, 1});
    EXPECT_EQ(GISortedSet<Entry>::Diff(live, same, add, remove), 0);
    EXPECT_TRUE(add.empty() && remove.empty());
}

TEST(GIGuidMapTest, MapsAndRequestListsFollowKeyOrder)
{
    GIGuidMap<Geo::GeoGuid, int> map;
    // Each value is the rank its key should get. The first number of the key decides and the
    // second breaks ties: {1, 3}, {1, 9}, {2, 0}. Inserting them in reverse shows that insertion
    // order plays no part.
    map[Geo::GeoGuid{2, 0}] = 2;
    map[Geo::GeoGuid{1, 9}] = 1;
    map[Geo::GeoGuid{1, 3}] = 0;
    std::vector<int> order;
    for (const auto& [key, value] : map)
        order.push_back(value);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

    GIGuidRequestList requests;
    EXPECT_TRUE(requests.Insert(Geo::GeoGuid{5, 0}));
    EXPECT_TRUE(requests.Insert(Geo::GeoGuid{1, 0}));
    // Inserting a key already present returns false and adds nothing, so four calls leave three
    // entries.
    EXPECT_FALSE(requests.Insert(Geo::GeoGuid{5, 0}));
    EXPECT_TRUE(requests.Insert(Geo::GeoGuid{3, 0}));
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests.begin()[0], (Geo::GeoGuid{1, 0}));
    EXPECT_EQ(requests.begin()[2], (Geo::GeoGuid{5, 0}));
}

TEST(GICommandTest, UnthreadedWorkerRunsACommandBeforeTheSendReturns)
{
    Enlighten::UpdateManagerProperties properties;
    // With no worker thread the command has to run inside the send, so the result can be read on
    // the next line without waiting.
    properties.m_Threaded = false;
    Enlighten::MultithreadCpuUpdateManager* manager = Enlighten::MultithreadCpuUpdateManager::Create(properties);
    ASSERT_NE(manager, nullptr);
    Enlighten::RadProbeSetCore core;
    Enlighten::ConstructRadProbeSetCore(&core);
    // The fixed part carries the GUID {4, 2}, and the command below names its target by that same
    // GUID. The second GUID, {8, 8}, is the argument handed to SetEnvironment.
    const std::vector<uint8_t> fixed = GIKitProbeSetFixedPart(Geo::GeoGuid{4, 2}, 0, 8);
    std::memcpy(core.m_Fixed, fixed.data(), fixed.size());
    Enlighten::BaseProbeSet* probes = manager->AllocateProbeSet(&core, nullptr);
    ASSERT_TRUE(manager->AddProbeSet(probes));
    SendGICommand(*manager->GetWorker(),
                  Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>(
                      Geo::GeoGuid{4, 2}, Geo::GeoGuid{8, 8}, &Enlighten::BaseProbeSet::SetEnvironment));
    EXPECT_EQ(probes->GetEnvironment(), (Geo::GeoGuid{8, 8}));
    manager->ShutdownAndDestroy();
}
