/*
 * Checks the script serializer's field lists, stored bytes, type trees and reads against the small
 * managed classes of the support header. A typical test makes an object with New, fills it, turns
 * it into bytes with Write and reads these into a second object, whose fields are then compared.
 * SafeRead also needs the type tree that Generate makes for the stored class. Tests about list
 * building pass one cache record through several transfers and delete it at the end; the others
 * leave the cache argument null. A log capture is in scope where messages are counted or merely
 * expected as a side effect.
 */
#include "Runtime/Mono/tests/ScriptSerializationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ScriptSerializationTest;

namespace
{
// Key of the stream write list, for tests that look at a list built directly instead of running a
// transfer.
TransferListKey StreamWriteKey()
{
    return {kScriptTransferStreamWrite, 0};
}

// Builds the list into a local with no cache record, so each call starts afresh and leaves nothing
// behind to free.
std::vector<std::string> WriteListNames(ScriptingClassPtr klass)
{
    // GoldenScript's build reports its long-based enum. The callers compare names only, so the
    // messages are collected here and dropped.
    SerializationLogCapture quiet;
    CommandListBuild list;
    ScriptSerializer::BuildCommandList(klass, StreamWriteKey(), &Common(), list);
    return CommandNames(list);
}

} // namespace

// --- Field selection -------------------------------------------------------------------------------

struct SelectionCase
{
    const char* name;
    // A function and not a ready class pointer: the class is looked up when the test body calls
    // it, not while gtest gathers the parameters.
    ScriptingClassPtr (*klass)();
    std::vector<std::string> expected;
};

class ScriptSerializationSelectionTest : public ::testing::TestWithParam<SelectionCase>
{
};

// Comparing whole vectors checks the order as well as the names, so a field that is selected but
// out of place fails too.
TEST_P(ScriptSerializationSelectionTest, SelectsTheSerializedFieldsBaseClassFirst)
{
    EXPECT_EQ(WriteListNames(GetParam().klass()), GetParam().expected);
}

// The last lambda makes the case name the test's suffix. gtest wants these suffixes unique and
// made of letters, digits and underscores, hence names without spaces.
INSTANTIATE_TEST_SUITE_P(
    Classes, ScriptSerializationSelectionTest,
    ::testing::Values(
        // Private without SerializeField, read-only, NonSerialized, dotted, delegate, static and
        // own-type fields are out; the serializable base's field comes first.
        SelectionCase{"Refusals", [] { return ClassOf<SelectionScript>(); },
                      {"m_BaseField", "m_Public", "m_PrivateSerialized"}},
        SelectionCase{"SerializePrivateVariables", [] { return ClassOf<PrivateVariablesScript>(); }, {"m_Private"}},
        // A long-based enum has no command; the others are in.
        SelectionCase{"SimpleKinds", [] { return ClassOf<GoldenScript>(); },
                      {"m_Flag", "m_Value", "m_Letter", "m_Bytes", "m_IntEnum", "m_ByteEnum", "m_Text"}}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

// First builds one list directly and looks at its commands, then sends an object of the same class
// through the cache and through swapped reads to count how often the message comes.
TEST(ScriptSerializationTest, DepthLimitDropsClassFieldsAndReportsOncePerBuild)
{
    ScriptingClassPtr klass = ClassOf<CycleA>();
    SerializationLogCapture log;
    CommandListBuild list;
    ScriptSerializer::BuildCommandList(klass, StreamWriteKey(), &Common(), list);
    const std::string expected = "Serialization depth limit exceeded at 'Game::CycleA'. There may be an object "
                                 "composition cycle in one or more of your serialized classes.";
    // An assertion that stops the test, because the next line indexes the first message.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], expected);
    EXPECT_EQ(list.depthLimitReported, 1);
    // Depths 0 to 8 of CycleA each keep m_Depth: A(0) B(1) A(2) ... A(8), where m_B is dropped.
    int depthFields = 0;
    // CycleB registers no field of this name, so only the CycleA levels count: depths 0, 2, 4, 6
    // and 8 make 5.
    for (const FieldTransferCommand& c : list.commands)
        depthFields += std::strcmp(c.description.name, "m_Depth") == 0 ? 1 : 0;
    EXPECT_EQ(depthFields, 5);

    // The cache builds five lists and reports once; a swapped read reports again every time.
    log.messages.clear();
    // One record serves all the transfers below. The write fills its cache, and the plain read
    // then finds its list there and reports nothing new.
    MonoScriptCache* record = NewCacheRecord(klass);
    CycleA* object = New<CycleA>();
    std::vector<uint8_t> bytes = Write(object, record);
    Read(bytes, object, false, record);
    EXPECT_EQ(log.Count("Serialization depth limit exceeded"), 1);
    Read(bytes, object, true, record);
    Read(bytes, object, true, record);
    // The two swapped reads build a list each: 1 + 2 = 3.
    EXPECT_EQ(log.Count("Serialization depth limit exceeded"), 3);
    DeleteCacheRecord(record);
}

// The depth message comes once for the whole cache build, but this one comes from each list that
// is built: 5 from the first write, none from later cached transfers, and 1 more from a swapped
// read.
TEST(ScriptSerializationTest, UnsupportedEnumIsReportedAtEveryListBuild)
{
    MonoScriptCache* record = NewCacheRecord(ClassOf<GoldenScript>());
    GoldenScript* object = New<GoldenScript>();
    SerializationLogCapture log;
    std::vector<uint8_t> bytes = Write(object, record);
    // Count compares only the start of a message, so whatever text follows this in the message is
    // not checked.
    const std::string prefix = "Unsupported enum type 'LongEnum' used for field 'm_LongEnum' in class 'GoldenScript'";
    EXPECT_EQ(log.Count(prefix), 5);
    // Both transfers take their lists from the record that the first write filled, so the count
    // has to stay at 5.
    Write(object, record);
    Read(bytes, object, false, record);
    EXPECT_EQ(log.Count(prefix), 5);
    Read(bytes, object, true, record);
    EXPECT_EQ(log.Count(prefix), 6);
    DeleteCacheRecord(record);
}

// --- The cache ---------------------------------------------------------------------------------

TEST(ScriptSerializationTest, FirstTransferInstallsTheFiveCachedListsInOrder)
{
    // The counter covers lists made outside this test too, so the checks below are relative to
    // this starting value.
    const int64_t listsBefore = ScriptSerializer::GetLiveListCount();
    MonoScriptCache* record = NewCacheRecord(ClassOf<AllKindsScript>());
    AllKindsScript* object = New<AllKindsScript>();
    std::vector<uint8_t> bytes = Write(object, record);
    // Stops the test if nothing was installed, since the calls below look inside the cache.
    ASSERT_NE(record->commandListCache, nullptr);
    const TransferListKey expected[] = {{1, 0}, {3, 0}, {6, 0}, {7, 1}, {5, 0}};
    ASSERT_EQ(ScriptSerializer::GetCacheEntryCount(record->commandListCache), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ScriptSerializer::GetCacheEntryKey(record->commandListCache, i), expected[i]) << i;
    // Kept to show that later reads go on using this cache and do not put another in its place.
    CommandListCache* installed = record->commandListCache;
    Read(bytes, object, true, record); // the swapped read builds and frees its own list
    Read(bytes, object, false, record);
    EXPECT_EQ(record->commandListCache, installed);
    // Also proves that the swapped read's own list is gone: had it stayed alive, the difference
    // would be 6.
    EXPECT_EQ(ScriptSerializer::GetLiveListCount(), listsBefore + 5);
    uint8_t reported = 0;
    // Keys without a cached list give null. The first value 2 is not among the five, and 7 is
    // there only with a second value of 1, so both parts of a key have to match.
    EXPECT_EQ(ScriptSerializer::GetCommandList(record, {2, 0}, reported, &Common()), nullptr);
    EXPECT_EQ(ScriptSerializer::GetCommandList(record, {7, 0}, reported, &Common()), nullptr);
    DeleteCacheRecord(record);
    EXPECT_EQ(ScriptSerializer::GetLiveListCount(), listsBefore);
}

// A nested class's command stays only if something beneath it does. The m_Nested of
// NumbersOnlyScript leads to a lone int and vanishes with it, while that of CallbackScript is kept
// for the callbacks below it. Neither m_Value is listed.
TEST(ScriptSerializationTest, RemapListOfNumbersAndStringsHoldsOnlyCallbacks)
{
    CommandListBuild plain;
    ScriptSerializer::BuildCommandList(ClassOf<NumbersOnlyScript>(), {kScriptTransferRemap, 1}, &Common(), plain);
    EXPECT_TRUE(plain.commands.empty());
    CommandListBuild callbacks;
    ScriptSerializer::BuildCommandList(ClassOf<CallbackScript>(), {kScriptTransferRemap, 1}, &Common(), callbacks);
    // The nested receiver brings its own pair, under its nested-class command.
    EXPECT_EQ(CommandNames(callbacks),
              (std::vector<std::string>{"<before>", "m_Nested", "<before>", "<after>", "<after>"}));
}

// --- Golden bytes --------------------------------------------------------------------------------

TEST(ScriptSerializationTest, SimpleKindsWriteTheirGoldenBytes)
{
    GoldenScript* object = New<GoldenScript>();
    object->m_Flag = true;
    // Four different bytes make the byte order visible: the low byte 4 is stored first.
    object->m_Value = 0x01020304;
    object->m_Letter = u'A';
    // Three elements, so that the list ends one byte short of a multiple of four and has to be
    // padded.
    object->m_Bytes = MakeArray<uint8_t>({7, 8, 9});
    object->m_IntEnum = IntEnum::kB;
    object->m_ByteEnum = ByteEnum::kB;
    // Set to something other than the default although it is not stored: the object read back must
    // still hold kA, which shows that no value travelled.
    object->m_LongEnum = LongEnum::kB;
    object->m_Text = nullptr;
    SerializationLogCapture quiet;
    const std::vector<uint8_t> bytes = Write(object);
    const std::vector<uint8_t> expected = {
        1, 0, 0, 0,             // bool, 3 of padding
        4, 3, 2, 1,             // int
        'A', 0, 0, 0,           // char, 2 of padding
        3, 0, 0, 0, 7, 8, 9, 0, // byte[3]: count, bytes, 1 of padding
        1, 0, 0, 0,             // int-based enum
        1, 0, 0, 0,             // byte-based enum, padded; the long-based one writes nothing
        0, 0, 0, 0,             // null string: length 0
    };
    EXPECT_EQ(bytes, expected);

    GoldenScript* back = New<GoldenScript>();
    // An old text that the read has to replace. If the empty stored string were skipped, "old"
    // would still be there.
    back->m_Text = ScriptingStringNew("old");
    Read(bytes, back, false);
    EXPECT_TRUE(back->m_Flag);
    EXPECT_EQ(back->m_Value, 0x01020304);
    EXPECT_EQ(back->m_Letter, u'A');
    ASSERT_NE(back->m_Bytes, nullptr);
    EXPECT_EQ(back->m_Bytes->m_Length, 3);
    EXPECT_EQ((*back->m_Bytes)[2], 9);
    EXPECT_EQ(back->m_IntEnum, IntEnum::kB);
    EXPECT_EQ(back->m_ByteEnum, ByteEnum::kB);
    EXPECT_EQ(back->m_LongEnum, LongEnum::kA);
    ASSERT_NE(back->m_Text, nullptr); // an empty stored string is "", never null
    EXPECT_EQ(Text(back->m_Text), "");

    // Stored bool bytes other than 0 and 1 still give a valid bool.
    std::vector<uint8_t> odd = bytes;
    // Byte 0 belongs to m_Flag, the first registered field.
    odd[0] = 2;
    GoldenScript* oddBack = New<GoldenScript>();
    Read(odd, oddBack, false);
    uint8_t raw = 0;
    // The byte itself is inspected, because a bool that holds a 2 has no defined value in C++ and
    // a plain truth test could pass on it.
    std::memcpy(&raw, &oddBack->m_Flag, 1);
    EXPECT_EQ(raw, 1);
}

TEST(ScriptSerializationTest, TypeTreeNamesAndFlags)
{
    SerializationLogCapture quiet;
    TypeTree tree;
    Generate(New<GoldenScript>(), tree);
    struct Expectation
    {
        const char* path;
        const char* type;
        uint32_t flags;
    };
    // The rows with 0x4000 are the kinds whose data is padded to four bytes: bool, char, the
    // byte-based enum and the string. The two int rows lack it.
    const Expectation table[] = {
        {"m_Flag", "UInt8", 0x800 | 0x100 | 0x4000},
        {"m_Value", "int", 0x800},
        {"m_Letter", "UInt16", 0x800 | 0x2000000 | 0x4000},
        {"m_IntEnum", "int", 0x800},
        {"m_ByteEnum", "UInt8", 0x800 | 0x4000},
        {"m_Text", "string", 0x800 | 0x4000},
    };
    for (const Expectation& e : table)
    {
        const TypeTreeNode* node = FindNode(tree, e.path);
        ASSERT_NE(node, nullptr) << e.path;
        EXPECT_EQ(NodeType(tree, e.path), e.type) << e.path;
        // The mask limits the comparison to the four bits that the table uses; other bits on a
        // node do not fail the test.
        EXPECT_EQ(node->m_MetaFlag & (0x800 | 0x100 | 0x4000 | 0x2000000), e.flags) << e.path;
    }
    // In line with the golden bytes: a field without a command has no node either.
    EXPECT_EQ(FindNode(tree, "m_LongEnum"), nullptr);
}

// Looks at bit 0x4000 on two levels, the field's own node and its Array child. A byte list has it
// on both and an sbyte list on the outer one only. An int list, whose elements are four bytes wide
// already, has it on neither.
TEST(ScriptSerializationTest, ListAlignmentFlagsByElementWidth)
{
    TypeTree tree;
    Generate(New<SmallListsScript>(), tree);
    struct Expectation
    {
        const char* vector;
        const char* array;
        bool vectorAligned;
        bool arrayAligned;
    };
    const Expectation table[] = {
        {"m_Bytes", "m_Bytes.Array", true, true},
        {"m_SBytes", "m_SBytes.Array", true, false},
        {"m_Ints", "m_Ints.Array", false, false},
    };
    for (const Expectation& e : table)
    {
        const TypeTreeNode* vector = FindNode(tree, e.vector);
        const TypeTreeNode* array = FindNode(tree, e.array);
        // Both nodes are dereferenced below, so a missing one has to end the test here.
        ASSERT_NE(vector, nullptr) << e.vector;
        ASSERT_NE(array, nullptr) << e.array;
        EXPECT_EQ(NodeType(tree, e.vector), "vector");
        EXPECT_EQ((vector->m_MetaFlag & 0x4000) != 0, e.vectorAligned) << e.vector;
        EXPECT_EQ((array->m_MetaFlag & 0x4000) != 0, e.arrayAligned) << e.array;
    }
}

// Writes in native order, reverses each number by hand and lets the swapped read undo it. The
// offsets follow the registration order of AllKindsScript, so a field added there has to be added
// to this walk.
TEST(ScriptSerializationTest, SwappedReadReversesEveryWidth)
{
    AllKindsScript* object = New<AllKindsScript>();
    // The bytes within each integer all differ, so a swap that is left out or done at the wrong
    // width changes the value.
    object->m_Short = 0x0102;
    object->m_Int = 0x01020304;
    object->m_Long = 0x0102030405060708LL;
    object->m_Double = 1.5;
    object->m_Text = ScriptingStringNew("hi");
    object->m_Ints = MakeArray<int32_t>({0x0A0B0C0D});
    std::vector<uint8_t> bytes = Write(object);
    // Turn the native data into the other byte order field by field, as the other device wrote it.
    auto reverse = [&](size_t at, size_t width) { std::reverse(bytes.begin() + long(at), bytes.begin() + long(at + width)); };
    // sbyte, byte (4 each), short (2 + 2), ushort (2 + 2), int, uint, long, ulong, float, double.
    reverse(8, 2);
    reverse(12, 2);
    // The loop covers int, uint, long, ulong, float and double and ends at 16 + 4 + 4 + 8 + 8 + 4
    // + 8 = 52, where the string length starts.
    size_t at = 16;
    for (size_t width : {4, 4, 8, 8, 4, 8})
    {
        reverse(at, width);
        at += width;
    }
    reverse(at, 4);                   // string length
    // The characters are single bytes and have no byte order, so they are stepped over and left as
    // they are.
    at += 4 + 4;                      // "hi" and its padding
    reverse(at, 4);                   // int[] count
    reverse(at + 4, 4);               // its element
    at += 8;
    // The list is null but still takes up its four count bytes, which the walk has to pass.
    reverse(at, 4);                   // List<float> count (0)
    at += 4;
    reverse(at, 4);                   // string[] count (0)
    AllKindsScript* back = New<AllKindsScript>();
    Read(bytes, back, true);
    EXPECT_EQ(back->m_Short, 0x0102);
    EXPECT_EQ(back->m_Int, 0x01020304);
    EXPECT_EQ(back->m_Long, 0x0102030405060708LL);
    EXPECT_EQ(back->m_Double, 1.5);
    EXPECT_EQ(Text(back->m_Text), "hi");
    ASSERT_NE(back->m_Ints, nullptr);
    ASSERT_EQ(back->m_Ints->m_Length, 1);
    EXPECT_EQ((*back->m_Ints)[0], 0x0A0B0C0D);
}

// --- Round trips and the converting read ------------------------------------------------------------

TEST(ScriptSerializationTest, RoundTripOverEveryReadingBackend)
{
    // The values sit where a wrong width or sign shows: 250 does not fit an sbyte, 54321 a short,
    // or 4000000000 an int, and the signed fields are negative.
    AllKindsScript* object = New<AllKindsScript>();
    object->m_SByte = -5;
    object->m_Byte = 250;
    object->m_Short = -1234;
    object->m_UShort = 54321;
    object->m_Int = -123456;
    object->m_UInt = 4000000000u;
    object->m_Long = -1234567890123LL;
    object->m_ULong = 12345678901234ULL;
    object->m_Float = 2.5f;
    object->m_Double = -0.125;
    // The accented letter takes two bytes in UTF-8, so a length counted in characters would cut
    // the text short.
    object->m_Text = ScriptingStringNew("héllo");
    object->m_Ints = MakeArray<int32_t>({1, 2, 3});
    object->m_Floats = static_cast<List<float>*>(Managed::ListNew(ClassOf<List<float>>(), 0));
    // Like the other fractions here, 9.5 is exact in binary, so comparing with == is sound.
    const float f = 9.5f;
    Managed::ListAdd(object->m_Floats, &f);
    object->m_Texts = MakeArray<StringObject*>({ScriptingStringNew("a"), nullptr});
    const std::vector<uint8_t> bytes = Write(object);
    TypeTree tree;
    Generate(object, tree);

    for (int backend = 0; backend < 2; ++backend)
    {
        SCOPED_TRACE(backend == 0 ? "stream read" : "safe read");
        // A new object for each backend, so that values left by the first cannot hide a failure of
        // the second.
        AllKindsScript* back = New<AllKindsScript>();
        if (backend == 0)
            Read(bytes, back, false);
        else
            SafeRead(tree, bytes, back);
        EXPECT_EQ(back->m_SByte, -5);
        EXPECT_EQ(back->m_Byte, 250);
        EXPECT_EQ(back->m_Short, -1234);
        EXPECT_EQ(back->m_UShort, 54321);
        EXPECT_EQ(back->m_Int, -123456);
        EXPECT_EQ(back->m_UInt, 4000000000u);
        EXPECT_EQ(back->m_Long, -1234567890123LL);
        EXPECT_EQ(back->m_ULong, 12345678901234ULL);
        EXPECT_EQ(back->m_Float, 2.5f);
        EXPECT_EQ(back->m_Double, -0.125);
        EXPECT_EQ(Text(back->m_Text), "héllo");
        ASSERT_NE(back->m_Ints, nullptr);
        ASSERT_EQ(back->m_Ints->m_Length, 3);
        EXPECT_EQ((*back->m_Ints)[2], 3);
        ASSERT_NE(back->m_Floats, nullptr);
        ASSERT_EQ(back->m_Floats->m_Size, 1);
        EXPECT_EQ(*static_cast<float*>(Managed::ListElementAddress(back->m_Floats, 0)), 9.5f);
        ASSERT_NE(back->m_Texts, nullptr);
        ASSERT_EQ(back->m_Texts->m_Length, 2);
        EXPECT_EQ(Text((*back->m_Texts)[0]), "a");
        EXPECT_EQ(Text((*back->m_Texts)[1]), ""); // a null element is written as ""
    }
}

// The stored tree has the lone field m_Values, a name that AllKindsScript lacks. m_Ints has the
// same type, yet must keep its own 2 elements and not receive the stored one.
TEST(ScriptSerializationTest, SafeReadOfDataLackingFieldsKeepsTheirValues)
{
    // Stored by a class that has only the list field.
    IntArrayScript* stored = New<IntArrayScript>();
    stored->m_Values = MakeArray<int32_t>({4});
    const std::vector<uint8_t> bytes = Write(stored);
    TypeTree tree;
    Generate(stored, tree);

    AllKindsScript* back = New<AllKindsScript>();
    back->m_Int = 77;
    // Must stay null. That differs from a string that is stored empty, which a read turns into "".
    back->m_Text = nullptr;
    back->m_Ints = MakeArray<int32_t>({9, 9});
    SafeRead(tree, bytes, back);
    EXPECT_EQ(back->m_Int, 77);
    EXPECT_EQ(back->m_Text, nullptr);
    ASSERT_NE(back->m_Ints, nullptr);
    EXPECT_EQ(back->m_Ints->m_Length, 2);
}

// --- Lists ---------------------------------------------------------------------------------------

TEST(ScriptSerializationTest, ListReadReusesTheArrayOnlyForAnEqualCount)
{
    IntArrayScript* stored = New<IntArrayScript>();
    stored->m_Values = MakeArray<int32_t>({1, 2, 3});
    const std::vector<uint8_t> bytes = Write(stored);

    IntArrayScript* same = New<IntArrayScript>();
    // The pointer is remembered to tell refilling from replacing: 3 stored values fit this array
    // of 3, so they are written into it.
    Array<int32_t>* kept = MakeArray<int32_t>({0, 0, 0});
    same->m_Values = kept;
    Read(bytes, same, false);
    EXPECT_EQ(same->m_Values, kept);
    EXPECT_EQ((*kept)[1], 2);

    IntArrayScript* other = New<IntArrayScript>();
    // A managed array cannot change its length, so 3 stored values need a new array in place of
    // this one of 2.
    Array<int32_t>* replaced = MakeArray<int32_t>({0, 0});
    other->m_Values = replaced;
    Read(bytes, other, false);
    EXPECT_NE(other->m_Values, replaced);
    EXPECT_EQ(other->m_Values->m_Length, 3);
}

// Bytes of an int array are read into a List of int. Both are stored as a count followed by the
// elements, so the stream read needs no conversion between them.
TEST(ScriptSerializationTest, ListOfIntTakesTheStoredCount)
{
    IntArrayScript* five = New<IntArrayScript>();
    five->m_Values = MakeArray<int32_t>({1, 2, 3, 4, 5});
    IntListScript* back = New<IntListScript>();
    // Room for 16 but no elements: the size afterwards must be the stored 5, not the capacity.
    back->m_Values = static_cast<List<int32_t>*>(Managed::ListNew(ClassOf<List<int32_t>>(), 16));
    Read(Write(five), back, false);
    ASSERT_NE(back->m_Values, nullptr);
    EXPECT_EQ(back->m_Values->m_Size, 5);
    EXPECT_EQ(*static_cast<int32_t*>(Managed::ListElementAddress(back->m_Values, 4)), 5);

    // _size 2 with room for 4: two stored values keep the backing array.
    IntArrayScript* two = New<IntArrayScript>();
    two->m_Values = MakeArray<int32_t>({8, 9});
    IntListScript* roomy = New<IntListScript>();
    roomy->m_Values = static_cast<List<int32_t>*>(Managed::ListNew(ClassOf<List<int32_t>>(), 4));
    const int32_t zero = 0;
    Managed::ListAdd(roomy->m_Values, &zero);
    Managed::ListAdd(roomy->m_Values, &zero);
    // Taken after both adds, since an add that outgrows the list would change its backing array.
    Managed::ArrayObject* backing = roomy->m_Values->m_Items;
    Read(Write(two), roomy, false);
    EXPECT_EQ(roomy->m_Values->m_Items, backing);
    EXPECT_EQ(roomy->m_Values->m_Size, 2);
    EXPECT_EQ(*static_cast<int32_t*>(Managed::ListElementAddress(roomy->m_Values, 1)), 9);
}

// Writing leaves a null list null, whereas a null nested object is filled in by the write.
TEST(ScriptSerializationTest, NullListIsWrittenAsCountZero)
{
    IntArrayScript* object = New<IntArrayScript>();
    EXPECT_EQ(Write(object), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(object->m_Values, nullptr);
}

// --- Nested classes and their lists -------------------------------------------------------------------

TEST(ScriptSerializationTest, NestedClassesAndListsOfThemRoundTrip)
{
    NestedListScript* object = New<NestedListScript>();
    object->m_Items = static_cast<Array<PlainNested*>*>(Managed::ArrayNew(ClassOf<PlainNested>(), 2));
    (*object->m_Items)[0] = New<PlainNested>();
    (*object->m_Items)[0]->m_A = 11;
    // Element 1 is null: written from a fresh object.
    object->m_Point = PointValue{3, 4};
    const std::vector<uint8_t> bytes = Write(object);
    // The count, two elements of one int each, and the two ints of m_Point: 4 + 8 + 8 = 20 bytes.
    // Nothing marks the null element.
    EXPECT_EQ(bytes.size(), 4u + 2 * 4 + 8);
    // The write puts the fresh object into the source array, so the object being written is
    // changed.
    ASSERT_NE((*object->m_Items)[1], nullptr);

    TypeTree tree;
    Generate(object, tree);
    // The field's node bears the name of the element class, where a list of numbers has "vector",
    // and each element is a "Generic Mono" node.
    EXPECT_EQ(NodeType(tree, "m_Items"), "PlainNested");
    EXPECT_EQ(NodeType(tree, "m_Items.Array.data"), "Generic Mono");
    EXPECT_EQ(NodeType(tree, "m_Items.Array.data.m_A"), "int");
    EXPECT_EQ(NodeType(tree, "m_Point.y"), "int");

    for (int backend = 0; backend < 2; ++backend)
    {
        SCOPED_TRACE(backend == 0 ? "stream read" : "safe read");
        NestedListScript* back = New<NestedListScript>();
        if (backend == 0)
            Read(bytes, back, false);
        else
            SafeRead(tree, bytes, back);
        ASSERT_NE(back->m_Items, nullptr);
        ASSERT_EQ(back->m_Items->m_Length, 2);
        ASSERT_NE((*back->m_Items)[0], nullptr);
        // Null does not survive the trip: the element comes back as an object holding the defaults
        // that were stored for it.
        ASSERT_NE((*back->m_Items)[1], nullptr);
        EXPECT_EQ((*back->m_Items)[0]->m_A, 11);
        EXPECT_EQ(back->m_Point.x, 3);
        EXPECT_EQ(back->m_Point.y, 4);
    }
}

TEST(ScriptSerializationTest, ListCountBeyondTheDataReadsAnEmptyList)
{
    // A count of a million elements with four bytes behind it; the nested class's elements are
    // four bytes each, but the bound counts one byte per element.
    std::vector<uint8_t> bytes = {0x40, 0x42, 0x0F, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    NestedListScript* back = New<NestedListScript>();
    SerializationLogCapture log;
    Read(bytes, back, false);
    EXPECT_FALSE(log.messages.empty());
    ASSERT_NE(back->m_Items, nullptr);
    EXPECT_EQ(back->m_Items->m_Length, 0);

    // The same for a list of numbers.
    std::vector<uint8_t> numbers = {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0};
    IntArrayScript* ints = New<IntArrayScript>();
    // Without this the messages of the first read would satisfy the check on the second.
    log.messages.clear();
    Read(numbers, ints, false);
    EXPECT_FALSE(log.messages.empty());
    ASSERT_NE(ints->m_Values, nullptr);
    EXPECT_EQ(ints->m_Values->m_Length, 0);
}

// Writing has a side effect on its source: a null nested field is given an object, which supplies
// the values to store.
TEST(ScriptSerializationTest, NullNestedFieldBecomesAFreshObjectEvenWhenWriting)
{
    NumbersOnlyScript* object = New<NumbersOnlyScript>();
    ASSERT_EQ(object->m_Nested, nullptr);
    Write(object);
    EXPECT_NE(object->m_Nested, nullptr);
}

// --- Callbacks ---------------------------------------------------------------------------------

TEST(ScriptSerializationTest, CallbacksRunOnTheirBackendsAroundTheFields)
{
    CallbackScript* object = New<CallbackScript>();
    object->m_Value = 1;
    object->m_Nested = New<CallbackNested>();
    object->m_Nested->m_Value = 2;

    // The log is shared by the whole program, so it is emptied before each step whose calls are
    // compared.
    CallbackLog().clear();
    const std::vector<uint8_t> bytes = Write(object);
    // OnBeforeSerialize ran before the value was written: the change it made is in the data.
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"outer before 1", "nested before 2"}));
    // The outer callback adds 100 to the 1, and the low byte of 101 comes first in the data.
    EXPECT_EQ(bytes[0], 101);

    CallbackLog().clear();
    TypeTree tree;
    // Building the tree must not call back: a further OnBeforeSerialize would add another 100 to
    // the object.
    Generate(object, tree);
    EXPECT_TRUE(CallbackLog().empty());

    // Backend 0 is the plain stream read, 1 the swapped one and 2 the converting read.
    for (int backend = 0; backend < 3; ++backend)
    {
        SCOPED_TRACE(backend);
        CallbackScript* back = New<CallbackScript>();
        CallbackLog().clear();
        if (backend == 2)
            SafeRead(tree, bytes, back);
        else
        {
            // A copy, because the converting read in the last round still needs the bytes in
            // native order.
            std::vector<uint8_t> data = bytes;
            if (backend == 1)
            {
                // The data is two ints, the outer value at 0 and the nested one at 4, and each is
                // reversed on its own.
                std::reverse(data.begin(), data.begin() + 4);
                std::reverse(data.begin() + 4, data.begin() + 8);
            }
            Read(data, back, backend == 1);
        }
        // Once per object, after its fields; the nested object's first.
        EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"nested after 2", "outer after 101"}));
    }
}
