// The UI library's containers: the indexed set against a reference list, the object pool's reuse
// and its refusal of a double release, the list pools and the change-detecting setters.

#include "ScriptApi/UiLibrary/UI/IndexedSet.h"
#include "ScriptApi/UiLibrary/UI/ListPools.h"
#include "ScriptApi/UiLibrary/UI/ObjectPool.h"
#include "ScriptApi/UiLibrary/UI/SetPropertyUtility.h"
#include "ScriptApi/UiLibrary/UI/TracedContainers.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::UI::ObjectPool;
using OrvexEngine::UI::SetPropertyUtility;
using OrvexEngine::UI::Collections::IndexedSet;
using RecordingScripts::LogCapture;

struct SetItem : Managed::ObjectHeader
{
    static void RegisterManagedClass() { Managed::ClassBuilder<SetItem>("Tests.dll", "Tests", "SetItem").Done(); }
};

SetItem* NewItem()
{
    return static_cast<SetItem*>(Managed::ObjectNew(Managed::ClassOf<SetItem>()));
}

// Reads the set through its indexer from 0 up, so a comparison with the result checks the order of
// the elements and not just which ones are present.
std::vector<SetItem*> Contents(const IndexedSet<SetItem>& set)
{
    std::vector<SetItem*> out;
    for (int32_t i = 0; i < set.get_Count(); ++i)
        out.push_back(set.get_Item(i));
    return out;
}

// Every element is at the index the set reports for it.
void ExpectConsistent(const IndexedSet<SetItem>& set)
{
    // The round trip from index to item to index fails when a removal or a sort moves an element
    // but leaves its old index behind.
    for (int32_t i = 0; i < set.get_Count(); ++i)
        EXPECT_EQ(set.IndexOf(set.get_Item(i)), i);
}

// One operation on a set that already holds a, b, c and d at indices 0 to 3, with the order it
// must leave. An expected list of {0, 3, 2} means a, d, c.
struct SetCase
{
    const char* name;
    std::function<void(IndexedSet<SetItem>&, SetItem* const*)> act;
    std::vector<int> expected; // indices into a, b, c, d
};

class IndexedSetTest : public ::testing::TestWithParam<SetCase>
{
};

// Runs the case's action on the filled set, then checks three things that can go wrong apart from
// each other: the element order, the index reported for each element, and membership.
TEST_P(IndexedSetTest, MatchesTheReferenceList)
{
    RegisterScriptApiClasses();
    SetItem* items[4] = {NewItem(), NewItem(), NewItem(), NewItem()};
    IndexedSet<SetItem> set;
    for (SetItem* item : items)
        set.Add(item);
    GetParam().act(set, items);
    std::vector<SetItem*> expected;
    for (int index : GetParam().expected)
        expected.push_back(items[index]);
    EXPECT_EQ(Contents(set), expected);
    ExpectConsistent(set);
    for (SetItem* item : items)
    {
        // All four items are asked about, the removed ones too, so an entry that outlives its
        // element in the lookup shows up here.
        const bool present = std::find(expected.begin(), expected.end(), item) != expected.end();
        EXPECT_EQ(set.Contains(item), present);
    }
}

// In the first case b leaves index 1 of a, b, c, d. The last element d takes its place and the
// count drops to 3, which gives a, d, c without shifting c.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexedSetTest,
    ::testing::Values(
        SetCase{"RemoveMovesTheLastIntoTheGap", [](auto& s, SetItem* const* i) { EXPECT_TRUE(s.Remove(i[1])); },
                {0, 3, 2}},
        SetCase{"RemoveThenRemoveTheLast",
                [](auto& s, SetItem* const* i) {
                    s.Remove(i[1]);
                    // After the first removal the order is a, d, c, so c is now the last element
                    // and goes without another one moving. d must still report index 1, the gap it
                    // was moved into.
                    s.Remove(i[2]);
                    EXPECT_EQ(s.IndexOf(i[3]), 1);
                },
                {0, 3}},
        SetCase{"RemoveAllTestsTheMovedElement",
                [](auto& s, SetItem* const* i) {
                    // Removing a at index 0 brings d there, and d matches too. Index 0 has to be
                    // tested again before the walk goes on: a, b, c, d becomes d, b, c and then c,
                    // b. Advancing after the first removal would leave d in the set.
                    s.RemoveAll([&](SetItem* x) { return x == i[0] || x == i[3]; });
                },
                {2, 1}},
        SetCase{"ASecondAddChangesNothing",
                [](auto& s, SetItem* const* i) {
                    s.Add(i[2]);
                    EXPECT_EQ(s.get_Count(), 4);
                },
                {0, 1, 2, 3}},
        SetCase{"AnAbsentItem",
                [](auto& s, SetItem*const*) {
                    // This fifth item never enters the set, so each query has to report a miss,
                    // and the failed removal must leave the four others in place.
                    SetItem* absent = NewItem();
                    EXPECT_EQ(s.IndexOf(absent), -1);
                    EXPECT_FALSE(s.Contains(absent));
                    EXPECT_FALSE(s.Remove(absent));
                },
                {0, 1, 2, 3}},
        SetCase{"RemoveAtTheLastIndex", [](auto& s, SetItem* const*) { s.RemoveAt(3); }, {0, 1, 2}},
        SetCase{"SortRemapsEveryIndex",
                [](auto& s, SetItem* const* i) {
                    // Ranks d, c, b, a as 0 to 3, so the sort reverses the set and every element
                    // changes its index. The difference of two ranks serves as the comparison
                    // result.
                    auto rank = [&](SetItem* x) { return x == i[3] ? 0 : x == i[2] ? 1 : x == i[1] ? 2 : 3; };
                    s.Sort([&](SetItem* x, SetItem* y) { return rank(x) - rank(y); });
                },
                {3, 2, 1, 0}},
        SetCase{"ClearEmpties", [](auto& s, SetItem* const*) { s.Clear(); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Assigning through the indexer has to drop b from the lookup as well as enter e at index 1. The
// removal of e at the end shows that the new entry can be found and taken out like one made by
// Add.
TEST(IndexedSet, IndexerSetReplacesTheElementAndItsIndex)
{
    RegisterScriptApiClasses();
    SetItem* a = NewItem();
    SetItem* b = NewItem();
    SetItem* e = NewItem();
    IndexedSet<SetItem> set;
    set.Add(a);
    set.Add(b);
    set.set_Item(1, e);
    EXPECT_FALSE(set.Contains(b));
    EXPECT_EQ(set.IndexOf(e), 1);
    EXPECT_TRUE(set.Remove(e));
    EXPECT_EQ(set.get_Count(), 1);
}

TEST(IndexedSet, InsertRaisesItsTextAtAnyIndex)
{
    RegisterScriptApiClasses();
    IndexedSet<SetItem> set;
    set.Add(NewItem());
    // With one element in the set, 0 is an occupied index, 1 is the position just past the end and
    // 5 is out of range. All three must raise the same text, not a range error for some of them.
    for (int32_t index : {0, 1, 5})
    {
        try
        {
            set.Insert(index, NewItem());
            ADD_FAILURE() << "no exception";
        }
        catch (const Managed::ManagedException& e)
        {
            EXPECT_NE(Managed::StringToUTF8(e.Get()->m_Message).find("Random Insertion is semantically invalid, since this structure does "
                                                 "not guarantee ordering."),
                      std::string::npos);
        }
    }
    // The refused insertions must not have added anything before they raised.
    EXPECT_EQ(set.get_Count(), 1);
}

// Items whose hashes collide in sevens: lookups and removals go through long probe runs.
struct CollidingItem : Managed::ObjectHeader
{
    int32_t m_Key;
    // Keys 0 to 599 give only the hashes 0 to 6, so each hash is shared by 85 or 86 items.
    int32_t GetHashCode() const { return m_Key % 7; }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<CollidingItem>("Tests.dll", "Tests", "CollidingItem")
            .Method<&CollidingItem::GetHashCode>("GetHashCode", Managed::kMethodPublic | Managed::kMethodVirtual)
            .Done();
    }
};

// Runs the set beside a plain vector that follows the same rule, moving the last element into the
// gap, and expects the same order after 200 removals.
TEST(IndexedSet, StaysRightThroughGrowthAndRemovalsInCollidingRuns)
{
    RegisterScriptApiClasses();
    // Held by a traced list so that the collector keeps them while the set refers to them.
    OrvexEngine::UI::TracedVector<CollidingItem*> items;
    for (int32_t key = 0; key < 600; ++key)
    {
        auto* item = static_cast<CollidingItem*>(Managed::ObjectNew(Managed::ClassOf<CollidingItem>()));
        // The key has to be in place before the item is added to the set, because the hash is
        // computed from it.
        item->m_Key = key;
        items.push_back(item);
    }
    IndexedSet<CollidingItem> set;
    std::vector<CollidingItem*> reference;
    for (CollidingItem* item : items)
    {
        set.Add(item);
        reference.push_back(item);
    }
    // Removes every third item in a scattered order; the reference moves its last into the gap.
    for (int32_t step = 0; step < 600; ++step)
    {
        // 389 and 600 have no common factor, so the steps visit every index exactly once: 0, 389,
        // 178, 567, 356 and so on. The largest product, 599 * 389 = 233011, fits in 32 bits.
        CollidingItem* item = items[size_t((step * 389) % 600)];
        if (item->m_Key % 3 != 0)
            continue;
        auto at = std::find(reference.begin(), reference.end(), item);
        // Stops the test here, as the iterator is dereferenced next.
        ASSERT_NE(at, reference.end());
        *at = reference.back();
        reference.pop_back();
        EXPECT_TRUE(set.Remove(item));
        // The second removal has to miss although many items with the same hash are still in the
        // set.
        EXPECT_FALSE(set.Remove(item));
    }
    // The loop below indexes the reference by the set's count, so a mismatch must end the test.
    // 400 items are left, those whose key is not a multiple of 3.
    ASSERT_EQ(set.get_Count(), int32_t(reference.size()));
    for (int32_t i = 0; i < set.get_Count(); ++i)
    {
        EXPECT_EQ(set.get_Item(i), reference[size_t(i)]);
        EXPECT_EQ(set.IndexOf(reference[size_t(i)]), i);
    }
    for (CollidingItem* item : items)
        EXPECT_EQ(set.Contains(item), item->m_Key % 3 != 0) << item->m_Key;
    // Sorts by descending key. The keys lie between 0 and 599, so the subtraction cannot overflow,
    // and they are distinct, so neighbours must differ strictly afterwards.
    set.Sort([](CollidingItem* x, CollidingItem* y) { return y->m_Key - x->m_Key; });
    for (int32_t i = 0; i < set.get_Count(); ++i)
    {
        EXPECT_EQ(set.IndexOf(set.get_Item(i)), i);
        if (i > 0)
            EXPECT_GT(set.get_Item(i - 1)->m_Key, set.get_Item(i)->m_Key);
    }
}

using ItemList = Managed::List<SetItem*>;

TEST(ObjectPool, ReusesTheReleasedObjectWithoutCreating)
{
    RegisterScriptApiClasses();
    ObjectPool<ItemList> pool;
    ItemList* first = pool.Get();
    EXPECT_EQ(pool.get_countAll(), 1);
    EXPECT_EQ(pool.get_countActive(), 1);
    pool.Release(first);
    EXPECT_EQ(pool.get_countInactive(), 1);
    EXPECT_EQ(pool.Get(), first);
    EXPECT_EQ(pool.get_countAll(), 1);
    // The pool's only object is in use again at this point, so this call has to create another and
    // raise the total to 2.
    ItemList* second = pool.Get();
    EXPECT_NE(second, first);
    EXPECT_EQ(pool.get_countAll(), 2);
}

// The pool's actions below capture nothing and reach the record through this variable. The test
// clears it first.
std::vector<std::string> s_PoolCalls;

TEST(ObjectPool, CallsItsActionsOnGetAndRelease)
{
    RegisterScriptApiClasses();
    s_PoolCalls.clear();
    ObjectPool<ItemList> pool([](ItemList*) { s_PoolCalls.push_back("get"); },
                              [](ItemList*) { s_PoolCalls.push_back("release"); });
    // The inner Get runs first. The Get that follows reuses the released list and must still run
    // the get action.
    pool.Release(pool.Get());
    pool.Get();
    EXPECT_EQ(s_PoolCalls, (std::vector<std::string>{"get", "release", "get"}));
}

// Pushing the object again would hand one list to the next two users.
TEST(ObjectPool, ADoubleReleaseIsLoggedOnceAndNotPushedAgain)
{
    RegisterScriptApiClasses();
    RegisterDebugInternalCalls();
    LogCapture log;
    ObjectPool<ItemList> pool;
    ItemList* list = pool.Get();
    pool.Release(list);
    pool.Release(list);
    const std::vector<std::string> errors = LogCapture::Messages(kLogTypeError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Internal error. Trying to destroy object that is already released to pool."),
              std::string::npos);
    // Two releases of one list leave a single entry. The first Get below takes it, so the second
    // has to produce a different list.
    EXPECT_EQ(pool.get_countInactive(), 1);
    ItemList* one = pool.Get();
    ItemList* two = pool.Get();
    EXPECT_NE(one, two);
}

TEST(ListPools, AReleasedListComesBackEmpty)
{
    RegisterScriptApiClasses();
    using OrvexEngine::UI::ComponentListPool;
    auto* list = ComponentListPool::Get();
    // A null component is enough to give the list a size of 1. ListAdd takes the address of the
    // element.
    OrvexEngine::Component* none = nullptr;
    Managed::ListAdd(list, &none);
    ComponentListPool::Release(list);
    auto* again = ComponentListPool::Get();
    // Getting the same list back matters for the next check: its size of 0 then comes from being
    // emptied, not from being new.
    EXPECT_EQ(again, list);
    EXPECT_EQ(again->m_Size, 0);
    ComponentListPool::Release(again);
    auto* canvases = OrvexEngine::UI::CanvasListPool::Get();
    EXPECT_EQ(canvases->m_Size, 0);
    OrvexEngine::UI::CanvasListPool::Release(canvases);
}

// Has no equality operator, so the setter has to detect a change in it without one.
struct Block
{
    float fade;
    int32_t colour;
};

TEST(SetPropertyUtility, StructStoresOnlyAChange)
{
    int32_t stored = 3;
    EXPECT_FALSE(SetPropertyUtility::SetStruct(stored, 3));
    EXPECT_TRUE(SetPropertyUtility::SetStruct(stored, 4));
    EXPECT_EQ(stored, 4);
    Block block{0.1f, 7};
    EXPECT_FALSE(SetPropertyUtility::SetStruct(block, Block{0.1f, 7}));
    EXPECT_TRUE(SetPropertyUtility::SetStruct(block, Block{0.2f, 7})); // only the fade differs
    EXPECT_EQ(block.fade, 0.2f);
}

TEST(SetPropertyUtility, ClassComparesReferences)
{
    RegisterScriptApiClasses();
    SetItem* stored = nullptr;
    // The type is spelled out where nullptr is passed, since it cannot be deduced from that
    // argument. Null over null counts as no change, while null over an item does.
    EXPECT_FALSE(SetPropertyUtility::SetClass<SetItem>(stored, nullptr));
    SetItem* item = NewItem();
    EXPECT_TRUE(SetPropertyUtility::SetClass(stored, item));
    EXPECT_FALSE(SetPropertyUtility::SetClass(stored, item));
    EXPECT_TRUE(SetPropertyUtility::SetClass<SetItem>(stored, nullptr));
    EXPECT_EQ(stored, nullptr);
}
} // namespace
