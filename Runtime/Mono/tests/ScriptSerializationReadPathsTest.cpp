// The two quick read paths: a warm stream read of unchanged data allocates nothing (strings that
// already hold the stored text are kept, lists of an unchanged length are read in place), and a
// converting read of data stored with the class's own layout is done by the stream read's list.

#include "Runtime/Mono/tests/ScriptSerializationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

using namespace ScriptSerializationTest;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocators call these for every allocation (malloc and operator new alike).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#define ORVEX_CAN_COUNT_ALLOCATIONS 1
#endif

namespace
{
// Counts the heap allocations of the calling thread between Arm and Disarm.
thread_local bool t_Counting = false;
thread_local int64_t t_Allocations = 0;

#if defined(ORVEX_CAN_COUNT_ALLOCATIONS)
void CountAllocation(const volatile void*, size_t)
{
    if (t_Counting)
        ++t_Allocations;
}
void IgnoreFree(const volatile void*) {}
#endif

bool InstallAllocationCounter()
{
#if defined(ORVEX_CAN_COUNT_ALLOCATIONS)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreFree) != 0;
    return installed;
#else
    return false;
#endif
}

template <class F> int64_t AllocationsOf(F&& run)
{
    t_Allocations = 0;
    t_Counting = true;
    run();
    t_Counting = false;
    return t_Allocations;
}

// A behaviour's worth of data: numbers, a string, lists of numbers and strings.
AllKindsScript* MakeFilled(const char* text)
{
    AllKindsScript* object = New<AllKindsScript>();
    object->m_Byte = 7;
    object->m_Int = -42;
    object->m_Double = 0.5;
    object->m_Text = ScriptingStringNew(text);
    object->m_Ints = MakeArray<int32_t>({1, 2, 3});
    object->m_Floats = static_cast<List<float>*>(Managed::ListNew(ClassOf<List<float>>(), 0));
    const float f = 9.5f;
    Managed::ListAdd(object->m_Floats, &f);
    object->m_Texts = MakeArray<StringObject*>({ScriptingStringNew("first"), ScriptingStringNew(text)});
    return object;
}

struct CacheRecord
{
    explicit CacheRecord(ScriptingClassPtr klass) : record(NewCacheRecord(klass)) {}
    ~CacheRecord() { DeleteCacheRecord(record); }
    MonoScriptCache* record;
};
} // namespace

// --- Warm stream reads -------------------------------------------------------------------------------

TEST(ScriptSerializationReadPathsTest, AllocationCounterSeesAnAllocation)
{
    if (!InstallAllocationCounter())
        GTEST_SKIP() << "the allocation hooks come with the sanitizer builds";
    // The counter itself must work, or the zero below proves nothing.
    EXPECT_GE(AllocationsOf([] {
                  std::vector<int> values(100);
                  EXPECT_EQ(values.size(), 100u);
              }),
              1);
}

TEST(ScriptSerializationReadPathsTest, WarmStreamReadOfUnchangedDataMakesNoAllocation)
{
    if (!InstallAllocationCounter())
        GTEST_SKIP() << "the allocation hooks come with the sanitizer builds";
    // Texts short and long (past the standard string's inline room), non-ASCII, a surrogate pair.
    const char* texts[] = {"Enemy", "a name longer than any inline string buffer holds", "h\xC3\xA9llo",
                           "smile \xF0\x9F\x98\x80", ""};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        CacheRecord cache(ClassOf<AllKindsScript>());
        const std::vector<uint8_t> bytes = Write(MakeFilled(text), cache.record);
        AllKindsScript* back = New<AllKindsScript>();
        Read(bytes, back, false, cache.record); // cold: lists, strings and the cache are made
        StringObject* keptText = back->m_Text;
        Managed::ArrayObject* keptInts = back->m_Ints;
        // Only the transfer is counted, not the setting up of the blocks.
        ValueTypeRoundTrip::Blocks blocks(bytes);
        MemoryCacherReadBlocks cacher = blocks.Cacher();
        StreamReadTransfer transfer;
        transfer.SetupRead(cacher, 0, bytes.size());
        EXPECT_EQ(AllocationsOf([&] {
                      ScriptSerializer::TransferObject(transfer, back, back->m_Class, cache.record, &Common());
                  }),
                  0);
        EXPECT_EQ(transfer.EndRead(), bytes.size());
        // The same objects, holding the same values.
        EXPECT_EQ(back->m_Text, keptText);
        EXPECT_EQ(static_cast<Managed::ArrayObject*>(back->m_Ints), keptInts);
        EXPECT_EQ(Text(back->m_Text), text);
        ASSERT_NE(back->m_Texts, nullptr);
        EXPECT_EQ(Text((*back->m_Texts)[1]), text);
        EXPECT_EQ((*back->m_Ints)[2], 3);
        EXPECT_EQ(back->m_Floats->m_Size, 1);
    }
}

TEST(ScriptSerializationReadPathsTest, ChangedStringsAreReplacedAsBefore)
{
    struct Case
    {
        const char* held;
        const char* stored;
    };
    // Prefixes either way, one changed letter, a null field, an empty text, non-ASCII.
    const Case cases[] = {{"hell", "hello"}, {"hello", "hell"}, {"hallo", "hello"}, {nullptr, "hello"},
                          {"hello", ""},     {nullptr, ""},     {"\xC3\xA9", "e"}, {"e", "\xC3\xA9"}};
    CacheRecord cache(ClassOf<NumbersOnlyScript>());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // {m_A = 0, m_Text, m_Nested.m_A = 0}: only the text's length word differs between orders.
        NumbersOnlyScript* stored = New<NumbersOnlyScript>();
        stored->m_Text = ScriptingStringNew(c.stored);
        const std::vector<uint8_t> bytes = Write(stored, cache.record);
        std::vector<uint8_t> swappedBytes = bytes;
        std::reverse(swappedBytes.begin() + 4, swappedBytes.begin() + 8);
        for (bool swapped : {false, true})
        {
            SCOPED_TRACE(swapped ? "swapped" : "native");
            NumbersOnlyScript* back = New<NumbersOnlyScript>();
            back->m_Text = c.held != nullptr ? ScriptingStringNew(c.held) : nullptr;
            StringObject* held = back->m_Text;
            Read(swapped ? swappedBytes : bytes, back, swapped, cache.record);
            ASSERT_NE(back->m_Text, nullptr); // an empty stored text is an empty string, never null
            EXPECT_EQ(Text(back->m_Text), c.stored);
            if (held != nullptr)
            {
                EXPECT_EQ(Text(held), c.held); // managed strings are never written to
                if (Text(held) != c.stored)
                {
                    EXPECT_NE(back->m_Text, held);
                }
            }
        }
    }
}

TEST(ScriptSerializationReadPathsTest, ListsOfAChangedLengthAreNewArrays)
{
    CacheRecord cache(ClassOf<AllKindsScript>());
    AllKindsScript* stored = MakeFilled("t");
    stored->m_Ints = MakeArray<int32_t>({5, 6, 7, 8});
    const std::vector<uint8_t> bytes = Write(stored, cache.record);
    AllKindsScript* back = MakeFilled("t");
    Managed::ArrayObject* old = back->m_Ints;
    Read(bytes, back, false, cache.record);
    ASSERT_NE(back->m_Ints, nullptr);
    EXPECT_NE(static_cast<Managed::ArrayObject*>(back->m_Ints), old);
    ASSERT_EQ(back->m_Ints->m_Length, 4);
    EXPECT_EQ((*back->m_Ints)[3], 8);
    EXPECT_EQ(old->m_Length, 3); // the old array is not written to
}

// --- Converting read of an unchanged layout ---------------------------------------------------------

TEST(ScriptSerializationReadPathsTest, ConvertingReadOfTheClassesOwnLayoutTakesTheStreamPath)
{
    CacheRecord cache(ClassOf<AllKindsScript>());
    AllKindsScript* stored = MakeFilled("h\xC3\xA9llo");
    stored->m_Long = -1234567890123LL;
    const std::vector<uint8_t> bytes = Write(stored, cache.record);
    TypeTree tree;
    Generate(stored, tree, cache.record);

    AllKindsScript* streamed = New<AllKindsScript>();
    Read(bytes, streamed, false, cache.record);
    AllKindsScript* converted = New<AllKindsScript>();
    const int64_t before = ScriptSerializer::GetSafeReadFastPathCount();
    SafeRead(tree, bytes, converted, cache.record);
    EXPECT_EQ(ScriptSerializer::GetSafeReadFastPathCount(), before + 1);
    // Field for field what the stream read gives: both write the same bytes.
    EXPECT_EQ(Write(converted, cache.record), Write(streamed, cache.record));
    EXPECT_EQ(converted->m_Long, -1234567890123LL);
    EXPECT_EQ(Text(converted->m_Text), "h\xC3\xA9llo");
}

TEST(ScriptSerializationReadPathsTest, ConvertingReadOfAChangedLayoutStillConverts)
{
    // Stored by a class with only the list field, and by the same class with one field retyped.
    IntArrayScript* fewer = New<IntArrayScript>();
    fewer->m_Values = MakeArray<int32_t>({4});
    TypeTree fewerTree;
    Generate(fewer, fewerTree);
    const std::vector<uint8_t> fewerBytes = Write(fewer);

    AllKindsScript* retyped = MakeFilled("kept");
    TypeTree retypedTree;
    Generate(retyped, retypedTree);
    const std::vector<uint8_t> retypedBytes = Write(retyped);
    TypeTreeIterator field = FindTypeTreeNodeByPath(retypedTree.Root(), "m_UInt");
    ASSERT_FALSE(field.IsNull());
    retypedTree.SetTypeName(field, "SInt32"); // stored under another type name, same width

    CacheRecord cache(ClassOf<AllKindsScript>());
    {
        AllKindsScript* back = New<AllKindsScript>();
        back->m_Int = 77;
        const int64_t before = ScriptSerializer::GetSafeReadFastPathCount();
        SafeRead(fewerTree, fewerBytes, back, cache.record);
        EXPECT_EQ(ScriptSerializer::GetSafeReadFastPathCount(), before);
        EXPECT_EQ(back->m_Int, 77); // absent: kept
    }
    {
        AllKindsScript* back = New<AllKindsScript>();
        back->m_UInt = 99;
        const int64_t before = ScriptSerializer::GetSafeReadFastPathCount();
        SafeRead(retypedTree, retypedBytes, back, cache.record);
        EXPECT_EQ(ScriptSerializer::GetSafeReadFastPathCount(), before);
        EXPECT_EQ(back->m_Int, -42); // found by name
        EXPECT_EQ(Text(back->m_Text), "kept");
        EXPECT_EQ(back->m_UInt, 99u); // another type and no converter: kept
    }
}
