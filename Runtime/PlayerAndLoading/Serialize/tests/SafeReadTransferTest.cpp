// The converting read: older layouts read through their stored tree, with renames, conversions and
// stored counts that cannot be trusted.

#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeConverters.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/FakeInstanceIDRemapHook.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace SafeReadTest;

namespace
{
// The tail of the message: Count looks for it as a substring, so the file name in front does not
// matter.
const char* const kCorruptedOutOfBounds = "is corrupted! Remove it and launch orvex again!\n[Position out of bounds!]";

struct PairAB
{
    SInt32 a = 0;
    float b = 0;
    static const char* GetTypeString() { return "PairAB"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(a, "a");
        t.Transfer(b, "b");
    }
};

// Claims PairAB's type name but asks for the fields in reverse. The -1 defaults differ from what
// the tests store, so a field that was not found shows.
struct PairBA
{
    SInt32 a = -1;
    float b = -1;
    static const char* GetTypeString() { return "PairAB"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(b, "b");
        t.Transfer(a, "a");
    }
};

// The list is stored as a 4-byte count and its elements, so where "after" begins depends on the
// data: with five elements it is byte 24.
struct ListThenValue
{
    std::vector<SInt32> list;
    SInt32 after = 0;
    static const char* GetTypeString() { return "ListThenValue"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(list, "list");
        t.Transfer(after, "after");
    }
};

// Reads ListThenValue's data without asking for the list, so the reader has to work out the list's
// size to reach "after".
struct OnlyAfter
{
    SInt32 after = -1;
    static const char* GetTypeString() { return "ListThenValue"; }
    template <class TF> void Transfer(TF& t) { t.Transfer(after, "after"); }
};

// Elements that are themselves lists have no common size, so an element's start is found by going
// over those before it.
struct NestedLists
{
    std::vector<std::vector<SInt32>> lists;
    SInt32 after = 0;
    static const char* GetTypeString() { return "NestedLists"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(lists, "lists");
        t.Transfer(after, "after");
    }
};

// The parameter is the stored byte order, true for swapped, so the layout rules are checked in
// both orders.
class SafeReadTransferTest : public ::testing::TestWithParam<bool>
{
protected:
    bool Swapped() const { return GetParam(); }
};

TEST_P(SafeReadTransferTest, FieldsAskedOutOfStoredOrderAreFoundBySecondSearch)
{
    PairAB old;
    old.a = 42;
    old.b = 2.5f;
    StoredObject stored = Store(old, Swapped());
    PairBA read;
    LogCapture log;
    // b is asked first, which carries the search past a; finding a then takes a second search over
    // the stored fields. Neither is logged as an error.
    ReadInto(stored, read);
    EXPECT_EQ(read.a, 42);
    EXPECT_EQ(read.b, 2.5f);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_P(SafeReadTransferTest, FieldBehindAnUnaskedVariableSizeSiblingIsFound)
{
    ListThenValue old;
    old.list = {1, 2, 3, 4, 5};
    old.after = 77;
    StoredObject stored = Store(old, Swapped());
    OnlyAfter read;
    ReadInto(stored, read);
    EXPECT_EQ(read.after, 77);

    ListThenValue same;
    ReadInto(stored, same);
    EXPECT_EQ(same.list, old.list);
    EXPECT_EQ(same.after, 77);
}

TEST_P(SafeReadTransferTest, VariableSizeElementsAreWalkedOnceEach)
{
    NestedLists old;
    old.lists = {{1}, {2, 3}, {4, 5, 6}};
    old.after = 9;
    StoredObject stored = Store(old, Swapped());
    NestedLists read;
    // Going over the elements again from the start for each one would cost 0 + 1 + 2 = 3 walks;
    // keeping the place where the last one ended costs 2.
    uint64_t skips = ReadInto(stored, read);
    EXPECT_EQ(read.lists, old.lists);
    EXPECT_EQ(read.after, 9);
    // Element 1 starts after one walk over element 0, element 2 after one over element 1.
    EXPECT_EQ(skips, 2u);
}

// A class that reads elements 0 and 2 of an array of variable-size elements by hand.
struct ElementsZeroAndTwo
{
    std::vector<SInt32> first, third;
    uint64_t skipsForTwo = 0;
    static const char* GetTypeString() { return "NestedLists"; }
    // Opens the field and its array, takes the elements in order and closes both in reverse. A
    // request for "data" inside the array moves on to the next element. The Begin and End calls
    // belong to the converting read, so the test stores a NestedLists and uses this type for
    // reading.
    template <class TF> void Transfer(TF& t)
    {
        SInt32 count = 0;
        TypeConverterFunction converter = nullptr;
        ASSERT_EQ(t.BeginField("lists", "vector", &converter, true), SafeReadTransfer::kFieldMatches);
        ASSERT_TRUE(t.BeginArray("Array", "Array", count));
        // On failure the ASSERT macros return from this function at once, so the reads below run
        // with an array of three open.
        ASSERT_EQ(count, 3);
        t.Transfer(first, "data");
        // Element 1 is opened and closed without reading it.
        ASSERT_NE(t.BeginField("data", "vector", &converter, true), SafeReadTransfer::kFieldAbsent);
        t.EndField();
        uint64_t before = t.GetElementWalkCount();
        // Reading element 2 needs the end of element 1, which was not read, so the difference is
        // one walk. Two would mean that element 0 had been gone over again.
        t.Transfer(third, "data");
        skipsForTwo = t.GetElementWalkCount() - before;
        t.EndArray();
        t.EndField();
    }
};

TEST_P(SafeReadTransferTest, ElementTwoAfterElementZeroWalksElementOneOnce)
{
    NestedLists old;
    old.lists = {{1}, {2, 3}, {4, 5, 6}};
    StoredObject stored = Store(old, Swapped());
    ElementsZeroAndTwo read;
    ReadInto(stored, read);
    EXPECT_EQ(read.first, std::vector<SInt32>({1}));
    EXPECT_EQ(read.third, std::vector<SInt32>({4, 5, 6}));
    EXPECT_EQ(read.skipsForTwo, 1u);
}

// Stores the size first and the flag under a name with spaces, while Camera asks for the flag
// first, so a rename and an out-of-order field meet in one read.
struct OldCamera
{
    bool ortho = true;
    float size = 3.0f;
    static const char* GetTypeString() { return "Camera"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(size, "m_Size");
        t.Transfer(ortho, "is ortho graphic");
    }
};
struct Camera
{
    bool orthographic = false;
    float size = 0;
    static const char* GetTypeString() { return "Camera"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(orthographic, "orthographic");
        t.Transfer(size, "m_Size");
    }
};
struct OldProjector
{
    bool ortho = true;
    float orthoSize = 6.5f;
    static const char* GetTypeString() { return "Projector"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(ortho, "m_IsOrthoGraphic");
        t.Transfer(orthoSize, "m_OrthoGraphicSize");
    }
};
struct Projector
{
    bool orthographic = false;
    float orthographicSize = 0;
    static const char* GetTypeString() { return "Projector"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(orthographic, "m_Orthographic");
        t.Transfer(orthographicSize, "m_OrthographicSize");
    }
};

// Asks for a field by Projector's new name but under the type name "Light", for which no rename is
// registered here.
struct OtherClass
{
    bool orthographic = false;
    static const char* GetTypeString() { return "Light"; }
    template <class TF> void Transfer(TF& t) { t.Transfer(orthographic, "m_Orthographic"); }
};
struct Renamed
{
    float zoom = 0;
    static const char* GetTypeString() { return "Renamed"; }
    template <class TF> void Transfer(TF& t) { t.Transfer(zoom, "m_Zoom"); }
};
// Asks PairAB's data for a raw byte block it does not have. TransferTypeless supplies the count
// that TransferTypelessData then uses, so they go in this order.
struct Typeless
{
    UInt32 size = 99;
    uint8_t data[4] = {7, 7, 7, 7};
    static const char* GetTypeString() { return "PairAB"; }
    template <class TF> void Transfer(TF& t)
    {
        t.TransferTypeless(&size, "m_Image");
        t.TransferTypelessData(size, data);
    }
};

TEST_P(SafeReadTransferTest, FieldsStoredUnderOldNamesAreFoundThroughRenames)
{
    // The arguments are the class, the stored name and the name asked for now.
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    RegisterFieldRename("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldRename("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");

    OldCamera oldCamera;
    Camera camera;
    ReadInto(Store(oldCamera, Swapped()), camera);
    EXPECT_TRUE(camera.orthographic);
    EXPECT_EQ(camera.size, 3.0f);

    OldProjector oldProjector;
    Projector projector;
    ReadInto(Store(oldProjector, Swapped()), projector);
    EXPECT_TRUE(projector.orthographic);
    EXPECT_EQ(projector.orthographicSize, 6.5f);

    // Renames are per class: a Projector's old names mean nothing to a Camera.
    OtherClass other;
    // Both temporaries live until the call has returned, so the root iterator still points into an
    // existing tree.
    ReadInto(Store(oldProjector, Swapped()).tree.Root(), Store(oldProjector, Swapped()).bytes, Swapped(),
             other);
    EXPECT_FALSE(other.orthographic);
}

TEST_P(SafeReadTransferTest, ExtraRenamesAreConsultedBeforeTheGlobalRegistry)
{
    OldProjector old;
    StoredObject stored = Store(old, Swapped());
    FieldRenameRegistry extra;
    // The class named is the type being read into: the stored root is a "Projector", yet the
    // rename is filed under "Renamed".
    extra.AddRename("Renamed", "m_OrthoGraphicSize", "m_Zoom");
    Renamed read;
    std::vector<uint8_t> copy(stored.bytes);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, copy.size(), copy.size());
    // Set up here and not through ReadInto, which gives no access to the transfer before the read.
    // The extra renames must be in place before Transfer and stay alive until it is done.
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, stored.tree.Root(), 0, copy.size(),
                             Swapped() ? UInt32(kSwapEndianess) : 0u);
    transfer.SetExtraRenames(&extra);
    transfer.Transfer(read, "Base");
    transfer.EndReadObject();
    EXPECT_EQ(read.zoom, 6.5f);
}

// Builds a stored "Base" tree by hand for layouts the generator would never produce.
struct HandTree
{
    TypeTree tree;
    // Appends a child and returns its iterator, so the caller can nest further nodes under it.
    // Children must be added in the order of their bytes. A byteSize of -1 marks a node without a
    // fixed size, such as a vector.
    TypeTreeIterator Add(const TypeTreeIterator& parent, const char* name, const char* type, SInt32 byteSize,
                         bool isArray = false, UInt32 metaFlags = 0)
    {
        TypeTreeIterator it = tree.AddChildNode(parent);
        tree.SetName(it, name);
        tree.SetTypeName(it, type);
        TypeTreeNode& node = tree.NodeAt(it.Position());
        node.m_ByteSize = byteSize;
        node.m_IsArray = isArray;
        node.m_MetaFlag = metaFlags;
        return it;
    }
    HandTree(const char* rootType)
    {
        tree.SetName(tree.Root(), "Base");
        tree.SetTypeName(tree.Root(), rootType);
    }
};

// Appends the value as the stored side would hold it; the reversal relies on a little-endian host.
void AppendInt(std::vector<uint8_t>& bytes, SInt32 value, bool bigEndian)
{
    uint8_t b[4];
    std::memcpy(b, &value, 4);
    if (bigEndian)
        std::reverse(b, b + 4);
    bytes.insert(bytes.end(), b, b + 4);
}

TEST_P(SafeReadTransferTest, MissingSizeChildKeepsTheCallersCount)
{
    HandTree hand("ListThenValue");
    TypeTreeIterator list = hand.Add(hand.tree.Root(), "list", "vector", -1);
    TypeTreeIterator array = hand.Add(list, "Array", "Array", -1, true);
    // Named "length" where the reader looks for "size", so no stored count is recognised.
    hand.Add(array, "length", "int", 4);
    hand.Add(array, "data", "int", 4);
    std::vector<uint8_t> bytes;
    for (SInt32 v : {3, 10, 20, 30})
        AppendInt(bytes, v, Swapped());

    ListThenValue read;
    // The vector's present size, 2, serves as the count. The stored 3 is passed over as the
    // unrecognised child's four bytes, so reading starts at 10 and stops before 30.
    read.list = {0, 0};
    ReadInto(hand.tree.Root(), bytes, Swapped(), read);
    EXPECT_EQ(read.list, std::vector<SInt32>({10, 20}));
}

TEST_P(SafeReadTransferTest, TypelessDataAbsentGivesCountZeroAndReadsNothing)
{
    PairAB old;
    StoredObject stored = Store(old, Swapped());
    // Starts with a size of 99 and bytes of 7: the count must be overwritten with 0 and the bytes
    // left alone.
    Typeless read;
    ReadInto(stored, read);
    EXPECT_EQ(read.size, 0u);
    EXPECT_EQ(read.data[0], 7);
}

TEST_P(SafeReadTransferTest, FirstFieldNamedOtherThanTheStoredRootIsReportedAndRead)
{
    PairAB old;
    old.a = 5;
    StoredObject stored = Store(old, Swapped());
    PairBA read;
    LogCapture log;
    // The stored root is "Base". A different name for the first field is logged once, and the root
    // is read all the same.
    ReadInto(stored.tree.Root(), stored.bytes, Swapped(), read, "Other");
    EXPECT_EQ(log.Count("name != m_OldBaseType.Name ()"), 1);
    EXPECT_EQ(read.a, 5);
}

// Stored counts come from outside: counts that cannot fit are corruption, read as empty arrays.

TEST_P(SafeReadTransferTest, ImpossibleStoredCountsReadAsEmptyWithOneMessage)
{
    // Three impossible counts: one whose byte size would overflow 32 bits, a negative one, and 7,
    // the smallest that cannot fit. Behind the count lie 24 bytes, five elements and "after",
    // which is room for six 4-byte elements; seven need 28.
    for (SInt32 count : {SInt32(0x7FFFFFFF), SInt32(-1), SInt32(7)})
    {
        // With false the list is skipped instead of read; finding its size uses the same stored
        // count, so the same corruption must be noticed.
        for (bool readList : {true, false})
        {
            SCOPED_TRACE(::testing::Message() << "count " << count << " readList " << readList);
            ListThenValue old;
            old.list = {1, 2, 3, 4, 5};
            old.after = 8;
            StoredObject stored = Store(old, Swapped());
            std::vector<uint8_t> patched;
            AppendInt(patched, count, Swapped());
            // The list is the first field and begins with its count, so the count is bytes 0 to 3.
            std::memcpy(stored.bytes.data(), patched.data(), 4);
            // Made anew for each run, which clears the shared message list, so the count of one
            // below belongs to this read alone.
            LogCapture log;
            if (readList)
            {
                ListThenValue read;
                read.list = {9};
                ReadInto(stored, read);
                EXPECT_TRUE(read.list.empty());
            }
            else
            {
                OnlyAfter read;
                ReadInto(stored, read);
            }
            EXPECT_EQ(log.Count(kCorruptedOutOfBounds), 1);
        }
    }
}

TEST_P(SafeReadTransferTest, StoredArrayWithoutElementIsCorruptNotFollowed)
{
    HandTree hand("ListThenValue");
    TypeTreeIterator list = hand.Add(hand.tree.Root(), "list", "vector", -1);
    TypeTreeIterator array = hand.Add(list, "Array", "Array", -1, true);
    // The array has a count but no "data" child: the stored 2 promises elements whose type and
    // size the tree does not give.
    hand.Add(array, "size", "int", 4);
    hand.Add(hand.tree.Root(), "after", "int", 4);
    std::vector<uint8_t> bytes;
    AppendInt(bytes, 2, Swapped());
    AppendInt(bytes, 5, Swapped());
    for (bool readList : {true, false})
    {
        LogCapture log;
        ListThenValue read;
        read.list = {1};
        if (readList)
        {
            ReadInto(hand.tree.Root(), bytes, Swapped(), read);
            EXPECT_TRUE(read.list.empty());
        }
        else
        {
            OnlyAfter after;
            ReadInto(hand.tree.Root(), bytes, Swapped(), after);
        }
        EXPECT_EQ(log.Count(kCorruptedOutOfBounds), 1) << readList;
    }
}

struct VersionedOld
{
    SInt32 value = 3;
    static const char* GetTypeString() { return "Versioned"; }
    template <class TF> void Transfer(TF& t)
    {
        t.SetVersion(2);
        t.Transfer(value, "value");
    }
};
// The defaults are the opposite of the expected answers, so a query that was not run fails the
// test.
struct VersionedNew
{
    bool current = true, old2 = false, atMost2 = false, atMost1 = true;
    static const char* GetTypeString() { return "Versioned"; }
    template <class TF> void Transfer(TF& t)
    {
        // Declared before the queries, which compare with the stored node. Stored 2 against
        // declared 3 gives: not current, old version 2, at most 2, and not at most 1.
        t.SetVersion(3);
        current = t.IsCurrentVersion();
        old2 = t.IsOldVersion(2);
        atMost2 = t.IsVersionAtMost(2);
        atMost1 = t.IsVersionAtMost(1);
    }
};

TEST_P(SafeReadTransferTest, VersionsCompareTheStoredNodeWithTheDeclaredOne)
{
    VersionedOld old;
    VersionedNew read;
    ReadInto(Store(old, Swapped()), read);
    EXPECT_FALSE(read.current);
    EXPECT_TRUE(read.old2);
    EXPECT_TRUE(read.atMost2);
    EXPECT_FALSE(read.atMost1);
}

struct Referencing
{
    PPtr<Object> target;
    static const char* GetTypeString() { return "Referencing"; }
    template <class TF> void Transfer(TF& t) { t.Transfer(target, "m_Target"); }
};

// Like ReadInto but with the caller's flags, which decide how the stored pair of IDs is turned
// into an instance ID.
Referencing ReadReference(const TypeTreeIterator& root, const std::vector<uint8_t>& bytes, bool bigEndian,
                          UInt32 flags)
{
    Referencing read;
    std::vector<uint8_t> copy(bytes);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, copy.size(), copy.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, root, 0, copy.size(), flags | (bigEndian ? UInt32(kSwapEndianess) : 0u));
    transfer.Transfer(read, "Base");
    transfer.EndReadObject();
    return read;
}

TEST_P(SafeReadTransferTest, ReferencesReadSixtyFourAndOlderThirtyTwoBitPathIDs)
{
    FakeInstanceIDRemapHook hook;
    // An object copy keeps the instance ID in the file ID.
    Referencing old;
    old.target = PPtr<Object>(6);
    StoredObject stored = Store(old, Swapped());
    // Flags of 0 leave the mapping hook out, so the 6 comes back as it was stored.
    EXPECT_EQ(ReadReference(stored.tree.Root(), stored.bytes, Swapped(), 0).target.GetInstanceID(), 6);

    // A file's reference maps through the hook; older files stored m_PathID as a 32-bit "int".
    for (bool thirtyTwoBit : {false, true})
    {
        HandTree hand("Referencing");
        TypeTreeIterator target =
            hand.Add(hand.tree.Root(), "m_Target", "PPtr<Object>", thirtyTwoBit ? 8 : 12);
        hand.Add(target, "m_FileID", "int", 4);
        hand.Add(target, "m_PathID", thirtyTwoBit ? "int" : "SInt64", thirtyTwoBit ? 4 : 8);
        std::vector<uint8_t> bytes;
        AppendInt(bytes, 0, Swapped());
        if (thirtyTwoBit)
            AppendInt(bytes, 70, Swapped());
        else if (Swapped())
        {
            // A 64-bit 70 written as two halves: the high half, 0, comes first in big-endian order
            // and last in little-endian order.
            AppendInt(bytes, 0, true);
            AppendInt(bytes, 70, true);
        }
        else
        {
            AppendInt(bytes, 70, false);
            AppendInt(bytes, 0, false);
        }
        // This flag sends the pair through the hook: file ID 0 and path ID 70 give 70 / 10 = 7.
        EXPECT_EQ(ReadReference(hand.tree.Root(), bytes, Swapped(), kReadWriteFromSerializedFile)
                      .target.GetInstanceID(),
                  7)
            << thirtyTwoBit;
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, SafeReadTransferTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "BigEndian" : "Native"; });

// One field "v" of the stored type, followed by a marker the conversion must not disturb.
template <class T> struct OneValue
{
    T v;
    // Stored right after v, so a conversion that consumes the wanted type's size instead of the
    // stored one spoils it: an SInt64 asked for as int must still take up 8 bytes.
    SInt32 marker = 0;
    static const char* GetTypeString() { return "OneValue"; }
    template <class TF> void Transfer(TF& t)
    {
        t.Transfer(v, "v");
        t.Transfer(marker, "marker");
    }
};

// Stores a value as one type, reads it as another and compares the bits. The initial value is what
// v holds before the read; where no conversion exists, the wanted value equals it, to show that v
// was left alone.
template <class Stored, class Wanted>
bool ConvertsTo(Stored stored, Wanted wanted, Wanted initial, bool swapped)
{
    OneValue<Stored> old{stored, 1234};
    StoredObject object = Store(old, swapped);
    OneValue<Wanted> read{initial, 0};
    ReadInto(object, read);
    return std::memcmp(&read.v, &wanted, sizeof(Wanted)) == 0 && read.marker == 1234;
}

// The types are template arguments and differ per row, so a row hides them behind a callable that
// takes the byte order.
struct ConverterCase
{
    const char* name;
    std::function<bool(bool)> run;
};

class TypeConverterTest : public ::testing::TestWithParam<bool>
{
protected:
    // The converter table is shared, so it is filled before a test and emptied after it to keep it
    // out of other tests.
    void SetUp() override { RegisterTypeConverters(); }
    void TearDown() override { ClearTypeConverters(); }
};

TEST_P(TypeConverterTest, StoredValuesConvertToTheAskedType)
{
    // 2^32 has zero low 32 bits, so bool must look at the full width to give true, while int gives
    // 0, and the initial 5 shows that a conversion ran. SInt16 -1 and SInt8 -2 extend their sign
    // before becoming unsigned. 0x1234 keeps its low byte, 0x34. SInt64 to int and float to int
    // have no converter, so the initial value stays.
    const ConverterCase cases[] = {
        {"int -3 to float", [](bool s) { return ConvertsTo<SInt32, float>(-3, -3.0f, 0.0f, s); }},
        {"SInt16 -1 to unsigned int",
         [](bool s) { return ConvertsTo<SInt16, UInt32>(-1, 0xFFFFFFFFu, 0u, s); }},
        {"UInt8 255 to SInt64", [](bool s) { return ConvertsTo<UInt8, SInt64>(255, 255, 0, s); }},
        {"UInt64 2^32 to bool",
         [](bool s) { return ConvertsTo<UInt64, bool>(0x100000000ull, true, false, s); }},
        {"UInt64 2^32 to int", [](bool s) { return ConvertsTo<UInt64, SInt32>(0x100000000ull, 0, 5, s); }},
        {"SInt64 to int keeps the default", [](bool s) { return ConvertsTo<SInt64, SInt32>(7, 5, 5, s); }},
        {"SInt8 -2 to UInt16", [](bool s) { return ConvertsTo<SInt8, UInt16>(-2, 0xFFFE, 0, s); }},
        {"unsigned int to UInt8 keeps low 8",
         [](bool s) { return ConvertsTo<UInt32, UInt8>(0x1234u, 0x34, 0, s); }},
        {"float to double", [](bool s) { return ConvertsTo<float, double>(1.5f, 1.5, 0.0, s); }},
        {"double to float", [](bool s) { return ConvertsTo<double, float>(0.1, 0.1f, 0.0f, s); }},
        {"bool to int", [](bool s) { return ConvertsTo<bool, SInt32>(true, 1, 0, s); }},
        {"float to int has no conversion", [](bool s) { return ConvertsTo<float, SInt32>(2.0f, 9, 9, s); }},
    };
    for (const ConverterCase& c : cases)
        EXPECT_TRUE(c.run(GetParam())) << c.name;
}

TEST_P(TypeConverterTest, TableHoldsSeventyFivePairsAndNoneFromSInt64)
{
    EXPECT_EQ(GetTypeConverterCount(), 75);
    // A pair without a converter answers null; in the read above, that case leaves the field at
    // its default.
    EXPECT_EQ(FindTypeConverter("SInt64", "int"), nullptr);
    EXPECT_NE(FindTypeConverter("bool", "SInt8"), nullptr);
    ClearTypeConverters();
    EXPECT_EQ(GetTypeConverterCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, TypeConverterTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "BigEndian" : "Native"; });

TEST(FieldRenameRegistryTest, OldNamesAreSetsPerClassAndNewName)
{
    for (bool copyStrings : {false, true})
    {
        FieldRenameRegistry registry(copyStrings);
        std::string oldName = "m_Old";
        registry.AddRename("Klass", oldName.c_str(), "m_New");
        // The same text at another address: names are compared by content, so this adds nothing
        // and two old names remain.
        registry.AddRename("Klass", "m_Old", "m_New");
        registry.AddRename("Klass", "m_Older", "m_New");
        const FieldRenameRegistry::OldNames* names = registry.FindOldNames("Klass", "m_New");
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->size(), 2u);
        EXPECT_EQ(registry.FindOldNames("Other", "m_New"), nullptr);
        // Lookup goes from the new name to the old ones, not the other way round.
        EXPECT_EQ(registry.FindOldNames("Klass", "m_Old"), nullptr);
        // Overwriting the caller's text is tried with copies alone, since a registry that keeps
        // the caller's pointers would see its stored name change.
        if (copyStrings)
        {
            // The registry's own copies outlive the caller's text.
            oldName = "xxxxx";
            EXPECT_EQ(names->count("m_Old"), 1u);
        }
    }
}
} // namespace
