/*
 * Checks how shared strings, callback lists, the module table and the module interface slots
 * behave when seen from outside. The string tests run under a fixture that registers a counting
 * allocator as a custom memory label, so its totals show when a text is shared, copied or
 * released. The callback tests register plain functions that leave their traces in file-level
 * variables. The global callback lists, the module table and the interface slots belong to the
 * whole process, so those tests rely on finding them untouched, and the module test expects to be
 * the first to run the table.
 */
#include "Runtime/ObjectModel/CallbackArray.h"
#include "Runtime/ObjectModel/ConstantString.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlayerAndLoading/Serialize/CommonStrings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Serves a custom label from the system heap and counts, so a test sees which label a block was
// freed with.
class CountingAllocator : public BaseAllocator
{
public:
    CountingAllocator() : BaseAllocator("CountingAllocator") {}
    void* Allocate(size_t size, int alignment) override
    {
        void* p = nullptr;
        // posix_memalign accepts only powers of two that are multiples of the pointer size, so
        // small requests are raised: 4 becomes 16, while 32 stays 32. A size of zero asks for one
        // byte, so the result is still a distinct block that can be tracked and freed.
        if (posix_memalign(&p, size_t(alignment < 16 ? 16 : alignment), size ? size : 1) != 0)
            return nullptr;
        ++allocations;
        m_Live.insert(p);
        return p;
    }
    void* Reallocate(void*, size_t, int) override
    {
        // ADD_FAILURE marks the test as failed but does not leave the function, so a null result
        // still has to be returned.
        ADD_FAILURE() << "no reallocation expected";
        return nullptr;
    }
    void Deallocate(void* block) override
    {
        ++frees;
        // The address leaves the set before the block is freed, because the heap may hand the same
        // address out again.
        m_Live.erase(block);
        std::free(block);
    }
    bool Contains(const void* block) const override { return m_Live.count(const_cast<void*>(block)) != 0; }
    size_t GetPtrSize(const void*) const override { return 0; }

    int allocations = 0;
    int frees = 0;

private:
    std::set<void*> m_Live;
};

class ConstantStringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // gtest builds a new fixture for each test, so the counters start at zero and the label
        // belongs to this test alone.
        m_Label = RegisterCustomAllocator(&m_Allocator);
        ASSERT_NE(m_Label, kMemInvalidAlloc);
    }
    // Handles are locals of the test bodies, so they have released their texts by now. A handle
    // that outlived this call would free through a label that is no longer registered.
    void TearDown() override { UnregisterCustomAllocator(m_Label); }

    CountingAllocator m_Allocator;
    MemLabelIdentifier m_Label = kMemInvalidAlloc;
};

TEST_F(ConstantStringTest, CommonNamesPointIntoTheBlockAndAreNeverCounted)
{
    {
        ConstantString name("m_Name", m_Label);
        EXPECT_TRUE(IsCommonString(name.c_str()));
        EXPECT_EQ(name.c_str(), FindCommonString("m_Name"));
        ConstantString first(name);
        ConstantString second;
        second.Assign(name);
        EXPECT_EQ(first.c_str(), name.c_str());
        EXPECT_EQ(second.c_str(), name.c_str());
        // A count of zero marks a text that no handle owns, even with three handles on it at this
        // point.
        EXPECT_EQ(name.GetRefCount(), 0u);

        // A separate copy of a common text finds the block's.
        std::string vector = "vector";
        // The std::string has its own buffer, so this match can only come from comparing contents,
        // not addresses.
        ConstantString fromCopy(vector.c_str(), m_Label);
        EXPECT_EQ(fromCopy.c_str(), CommonString::gLiteral_vector);
    }
    EXPECT_EQ(m_Allocator.allocations, 0);
    EXPECT_EQ(m_Allocator.frees, 0);
}

TEST_F(ConstantStringTest, ResetAndDefaultAreTheBlocksEmptyString)
{
    ConstantString handle("not a common name", m_Label);
    handle.Reset();
    EXPECT_STREQ(handle.c_str(), "");
    EXPECT_EQ(handle.c_str(), CommonString::gLiteral_Empty);
    // The handle was the only owner, so Reset returns its text at once. The frees counter would
    // stay at 0 if Reset merely repointed the handle.
    EXPECT_EQ(m_Allocator.frees, 1);
    ConstantString fresh;
    EXPECT_EQ(fresh.c_str(), CommonString::gLiteral_Empty);
    ConstantString fromNull(nullptr, m_Label);
    EXPECT_EQ(fromNull.c_str(), CommonString::gLiteral_Empty);
}

TEST_F(ConstantStringTest, CountedCopyIsSharedAndFreedWithItsLabel)
{
    {
        ConstantString first("PlayerBall", m_Label);
        EXPECT_FALSE(first.IsCommon());
        EXPECT_STREQ(first.c_str(), "PlayerBall");
        EXPECT_EQ(m_Allocator.allocations, 1);
        ConstantString second;
        second.Assign(first);
        EXPECT_EQ(second.c_str(), first.c_str());
        // Two handles share the one allocation. Resetting the second only lowers the count from 2
        // to 1, and the free comes when the first goes out of scope.
        EXPECT_EQ(first.GetRefCount(), 2u);
        second.Reset();
        EXPECT_EQ(first.GetRefCount(), 1u);
        EXPECT_EQ(m_Allocator.frees, 0);
    }
    EXPECT_EQ(m_Allocator.frees, 1);
}

TEST_F(ConstantStringTest, SelfAssignAndCreateFromOwnTextKeepTheText)
{
    ConstantString handle("Level Seven", m_Label);
    // With a count of 1, releasing the old text before taking the new reference would free the
    // very text being assigned.
    handle.Assign(handle);
    EXPECT_STREQ(handle.c_str(), "Level Seven");
    // The source pointer lies inside the handle's own block, so the new copy must be made before
    // the old block is released. This is the second allocation, and the old block is the first
    // free.
    handle.Create(handle.c_str(), m_Label);
    EXPECT_STREQ(handle.c_str(), "Level Seven");
    EXPECT_EQ(handle.GetRefCount(), 1u);
    handle.Reset();
    EXPECT_EQ(m_Allocator.allocations, 2);
    EXPECT_EQ(m_Allocator.frees, 2);
}

// 65,536 references must not carry into the label: the text stays alive while handles remain.
TEST_F(ConstantStringTest, CountPastSixteenBitsKeepsTheTextAlive)
{
    ConstantString original("a text with many owners", m_Label);
    // With the original this makes 65,537 owners, which is 65,536 + 1. A count cut to 16 bits
    // would read 1, and the next release would free the text under all the other handles.
    std::vector<ConstantString> copies(65536);
    for (ConstantString& copy : copies)
        copy.Assign(original);
    EXPECT_EQ(original.GetRefCount(), 65537u);

    copies.back().Reset();
    EXPECT_EQ(original.GetRefCount(), 65536u);
    EXPECT_EQ(m_Allocator.frees, 0);
    EXPECT_STREQ(original.c_str(), "a text with many owners");
    EXPECT_STREQ(copies.front().c_str(), "a text with many owners");

    // The last copy was already reset, so clearing releases 65,535 references: 65,536 - 65,535
    // leaves the original alone with a count of 1.
    copies.clear();
    EXPECT_EQ(original.GetRefCount(), 1u);
    EXPECT_EQ(m_Allocator.frees, 0);
    original.Reset();
    EXPECT_EQ(m_Allocator.allocations, 1);
    EXPECT_EQ(m_Allocator.frees, 1);
}

// CallbackA uses index 0 and CallbackB index 1. gOrder receives the same numbers in the order of
// the calls.
int gCalls[4];
std::vector<int> gOrder;
void CallbackA()
{
    ++gCalls[0];
    gOrder.push_back(0);
}
void CallbackB()
{
    ++gCalls[1];
    gOrder.push_back(1);
}
void Filler() {}

TEST(CallbackArrayTest, TwentyThirdRegistrationIsDropped)
{
    CallbackArray<> list;
    // The same function is registered in all 22 slots, so this also shows that duplicates are
    // accepted and each takes a slot of its own.
    for (int i = 0; i < CallbackArray<>::kMaxCallbacks; ++i)
        EXPECT_TRUE(list.Register(&Filler));
    EXPECT_FALSE(list.Register(&CallbackA));
    EXPECT_EQ(list.GetCount(), 22);
    EXPECT_FALSE(list.IsRegistered(&CallbackA));
}

TEST(CallbackArrayTest, InvokesInSlotOrderAndUnregisterClearsEverySlot)
{
    CallbackArray<> list;
    gOrder.clear();
    list.Register(&CallbackB);
    list.Register(&CallbackA);
    list.Register(&CallbackB);
    list.Invoke();
    // The slots hold B, A, B, and a function registered twice runs twice.
    EXPECT_EQ(gOrder, (std::vector<int>{1, 0, 1}));

    list.Unregister(&CallbackB);
    // Both B entries are gone and A stays in slot 1. The count is the number of occupied slots,
    // not the highest one in use.
    EXPECT_EQ(list.GetCount(), 1);
    // A freed slot is taken first.
    list.Register(&Filler);
    EXPECT_EQ(list.GetSlot(0), &Filler);
    gOrder.clear();
    list.Invoke();
    // Filler now sits in slot 0 and records nothing, so the only trace is A from slot 1.
    EXPECT_EQ(gOrder, (std::vector<int>{0}));
}

int gSum = 0;
void AddArgument(int value)
{
    gSum += value;
}

TEST(CallbackArrayTest, PassesTheListsArguments)
{
    CallbackArray<int> list;
    gSum = 0;
    list.Register(&AddArgument);
    list.Register(&AddArgument);
    list.Invoke(5);
    // Both registrations receive the 5, so the sum is 5 + 5.
    EXPECT_EQ(gSum, 10);
}

TEST(GlobalCallbacksTest, ProcessWideListsStartEmpty)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    EXPECT_EQ(&callbacks, &GlobalCallbacks::Get());
    EXPECT_EQ(callbacks.didUnloadScene.GetCount(), 0);
    EXPECT_EQ(callbacks.afterCulling.GetCount(), 0);
    callbacks.didUnloadScene.Register(&CallbackA);
    // Other tests also invoke CallbackA, so its counter is cleared just before the call that is
    // measured.
    gCalls[0] = 0;
    callbacks.didUnloadScene.Invoke();
    EXPECT_EQ(gCalls[0], 1);
    // The list outlives this test, so the callback is taken out again to leave it empty.
    callbacks.didUnloadScene.Unregister(&CallbackA);
    EXPECT_EQ(callbacks.didUnloadScene.GetCount(), 0);
}

int gModuleInitCalls = 0;
ModuleCallbackTable* gModuleInitTable = nullptr;
void CountModuleInit(ModuleCallbackTable& table)
{
    ++gModuleInitCalls;
    gModuleInitTable = &table;
}

TEST(ModuleCallbackTableTest, RunsOnceAndEveryModuleRegistersItsThreeFunctions)
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    EXPECT_EQ(&table, &GetGlobalCallbackTable());
    // Once the table has run, the counts below would mean nothing, so the test stops here instead
    // of going on.
    ASSERT_FALSE(table.done);
    table.moduleInit.Register(&CountModuleInit);

    RunModuleInitCallbacks(table);
    EXPECT_TRUE(table.done);
    EXPECT_EQ(gModuleInitCalls, 1);
    EXPECT_EQ(gModuleInitTable, &table);
    EXPECT_EQ(table.initialize.GetCount(), kStaticModuleCount);
    EXPECT_EQ(table.perModule.GetCount(), kStaticModuleCount);
    EXPECT_EQ(table.cleanup.GetCount(), kStaticModuleCount);

    // The done flag turns the second run into a no-op: the callback is not called again and the
    // lists do not double.
    RunModuleInitCallbacks(table);
    EXPECT_EQ(gModuleInitCalls, 1);
    EXPECT_EQ(table.initialize.GetCount(), kStaticModuleCount);

    // What start-up and shutdown then call.
    table.initialize.Invoke();
    table.cleanup.Invoke();
}

TEST(ModuleCallbackTableTest, ModulesRegisterInTheirFixedOrder)
{
    const char* const expected[] = {
        "UI",      "Navigation", "Animation", "Audio",          "ParticleSystem", "LegacyParticles",
        "Physics", "Physics2D",  "Terrain",   "TerrainPhysics", "TextRendering",  "SceneSettings"};
    const StaticModule* modules = GetStaticModules();
    // The loop is bounded by kStaticModuleCount, so the expected list needs an entry for each
    // module, in registration order.
    for (int i = 0; i < kStaticModuleCount; ++i)
        EXPECT_STREQ(modules[i].name, expected[i]) << i;
}

// Interface slots: null until a module stores its object, then exactly what it stored.
template <class T> void CheckSlot(T* (*get)(), void (*set)(T*), int index)
{
    // All slots share the lines of this helper, so the index in the trace is what tells which one
    // failed.
    SCOPED_TRACE(index);
    EXPECT_EQ(get(), nullptr);
    // The object is only stored and compared, never dereferenced, so raw aligned bytes will do and
    // T need not be constructed.
    alignas(16) static char storage[16];
    T* object = reinterpret_cast<T*>(storage);
    set(object);
    EXPECT_EQ(get(), object);
    set(nullptr);
    EXPECT_EQ(get(), nullptr);
}

TEST(ModuleInterfacesTest, EverySlotStartsNullAndHoldsWhatIsStored)
{
    CheckSlot(&GetAnimationStateNetworkProvider, &SetAnimationStateNetworkProvider, 0);
    CheckSlot(&GetMecanimAnimation, &SetMecanimAnimation, 1);
    CheckSlot(&GetGIModule, &SetGIModule, 2);
    CheckSlot(&GetPhysics2DModule, &SetPhysics2DModule, 3);
    CheckSlot(&GetPhysicsModule, &SetPhysicsModule, 4);
    CheckSlot(&GetTextRenderingModule, &SetTextRenderingModule, 5);
    CheckSlot(&GetPhysicsRaycastInterface, &SetPhysicsRaycastInterface, 6);
    CheckSlot(&GetTerrainManager, &SetTerrainManager, 7);
    CheckSlot(&GetTerrainPhysicsModule, &SetTerrainPhysicsModule, 8);
    CheckSlot(&GetAudioModule, &SetAudioModule, 9);
    CheckSlot(&GetUmbraModule, &SetUmbraModule, 10);
    CheckSlot(&GetParticlesModule, &SetParticlesModule, 11);
}
} // namespace
