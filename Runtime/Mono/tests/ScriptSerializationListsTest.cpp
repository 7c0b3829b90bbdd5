// Lists of built-in value types and of object references on every backend.

#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/ObjectServicesTestSupport.h"
#include "Runtime/Mono/tests/ScriptSerializationTestSupport.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/PlayerAndLoading/Serialize/GenerateIDFunctor.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ScriptSerializationTest;

namespace
{
// Stand-ins for the engine's value types, with the native records' layouts.
struct TestVector2
{
    float x = 0, y = 0;
};
struct TestVector3
{
    float x = 0, y = 0, z = 0;
};
// Four separate bytes in memory, although the type tree describes them as a single unsigned int
// named rgba.
struct TestColor32
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
};
struct TestMatrix
{
    // Held column by column, so the value at row r and column c is m[c * 4 + r]; e01 is m[4].
    float m[16] = {};
};

// The unnamed pointer only selects the overload. The value structs are registered through free
// functions like this one, the script classes below through a static member.
void RegisterManagedClass(TestVector2*)
{
    ClassBuilder<TestVector2>(kImage, "OrvexEngine", "Vector2", nullptr, kSerializable)
        .Field("x", &TestVector2::x)
        .Field("y", &TestVector2::y)
        .Done();
}
void RegisterManagedClass(TestVector3*)
{
    ClassBuilder<TestVector3>(kImage, "OrvexEngine", "Vector3", nullptr, kSerializable)
        .Field("x", &TestVector3::x)
        .Field("y", &TestVector3::y)
        .Field("z", &TestVector3::z)
        .Done();
}
void RegisterManagedClass(TestColor32*)
{
    ClassBuilder<TestColor32>(kImage, "OrvexEngine", "Color32", nullptr, kSerializable)
        .Field("r", &TestColor32::r)
        .Field("g", &TestColor32::g)
        .Field("b", &TestColor32::b)
        .Field("a", &TestColor32::a)
        .Done();
}
void RegisterManagedClass(TestMatrix*)
{
    // The layout is what the list commands check; the sixteen fields are not listed one by one.
    ClassBuilder<TestMatrix>(kImage, "OrvexEngine", "Matrix4x4", nullptr, kSerializable).Done();
}

// Covers both containers, one List and three arrays. The stream holds the fields in the order they
// are registered here, and the tests that work with byte offsets depend on that order.
struct ValueListsScript : ObjectHeader
{
    // Null by default like the three arrays, so a new script is already the null-list case.
    List<TestVector2>* m_Points = nullptr;
    Array<TestColor32>* m_Colors = nullptr;
    Array<TestVector3>* m_Positions = nullptr;
    Array<TestMatrix>* m_Matrices = nullptr;
    static void RegisterManagedClass()
    {
        ClassBuilder<ValueListsScript>(kImage, "", "ValueListsScript")
            .Field("m_Points", &ValueListsScript::m_Points)
            .Field("m_Colors", &ValueListsScript::m_Colors)
            .Field("m_Positions", &ValueListsScript::m_Positions)
            .Field("m_Matrices", &ValueListsScript::m_Matrices)
            .Done();
    }
};
// Stores nothing the value-list class has: every list is absent from its data.
struct EmptyScript : ObjectHeader
{
    int32_t m_Other = 0;
    static void RegisterManagedClass()
    {
        ClassBuilder<EmptyScript>(kImage, "", "EmptyListsScript").Field("m_Other", &EmptyScript::m_Other).Done();
    }
};
// The elements are references to wrappers, so they are reached through ReferenceAt, and the data
// holds a file ID and a path ID for each instead of the object's contents.
struct ReferenceListScript : ObjectHeader
{
    Array<OrvexEngine::GameObject*>* m_Targets = nullptr;
    static void RegisterManagedClass()
    {
        ClassBuilder<ReferenceListScript>(kImage, "", "ReferenceListScript")
            .Field("m_Targets", &ReferenceListScript::m_Targets)
            .Done();
    }
};

// An array of the engine's own curve class: each element holds its native curve.
struct CurveListScript : ObjectHeader
{
    // Typed as a plain array object because the element class is known only at run time, through
    // FindEngineClass.
    Managed::ArrayObject* m_Curves = nullptr;
    static void RegisterManagedClass()
    {
        ClassBuilder<CurveListScript> builder(kImage, "", "CurveListScript");
        // Adds the field by hand: its array type is made from the curve class found at run time,
        // and its offset comes from the member pointer. The class must be found, since the result
        // goes straight into ArrayClassOf.
        Managed::Detail::AddField(builder.Record(), "m_Curves",
                                  &Managed::ArrayClassOf(FindEngineClass("AnimationCurve"))->m_Type,
                                  Managed::Detail::MemberOffset<CurveListScript, Managed::ArrayObject*>(
                                      &CurveListScript::m_Curves),
                                  Managed::kFieldPublic, nullptr, {}, {});
        builder.Done();
    }
};

// Copies out the native pointer stored directly after the managed object header. The curve must be
// non-null and already constructed, because the pointer is followed without a check. The reference
// is good only while the managed curve lives, as its finalizer frees the record.
AnimationCurve& CurveOf(ScriptingObjectPtr curve)
{
    void* record = nullptr;
    std::memcpy(&record, reinterpret_cast<char*>(curve) + Managed::kObjectHeaderSize, sizeof(record));
    return *static_cast<AnimationCurve*>(record);
}

// The test table with the stand-in value types and the engine's Object base.
const CommonScriptingClasses& ListCommon()
{
    // Built on first use and shared from then on. It starts as a copy of Common() and replaces six
    // entries, with the services set up ahead of the engine class look-up.
    static const CommonScriptingClasses common = [] {
        ObjectServicesTest::EnsureServicesSetUp();
        CommonScriptingClasses c = Common();
        c.vector2 = ClassOf<TestVector2>();
        c.vector3 = ClassOf<TestVector3>();
        c.color32 = ClassOf<TestColor32>();
        c.matrix4x4 = ClassOf<TestMatrix>();
        c.object = ClassOf<OrvexEngine::Object>();
        c.animationCurve = FindEngineClass("AnimationCurve");
        return c;
    }();
    return common;
}

// Returns the stream form as one flat vector. The writer keeps its output in blocks of a fixed
// size, so byte i is found in block i / kBlockSize at offset i % kBlockSize.
std::vector<uint8_t> WriteWith(ObjectHeader* object)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer;
    transfer.SetupWrite(writer);
    ScriptSerializer::TransferObject(transfer, object, object->m_Class, nullptr, &ListCommon());
    // Finishes the write before the length is taken, so that the copy below covers all the output.
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// The transfer type sets the byte order: the swapped one expects words written the other way
// round. The read goes into an existing object, so values placed in its fields beforehand are met
// by the read; the array reuse test depends on this.
template <class Transfer> void StreamReadWith(const std::vector<uint8_t>& bytes, ObjectHeader* object)
{
    // Declared before the cacher and therefore destroyed after it, since the cacher reads from
    // these blocks.
    ValueTypeRoundTrip::Blocks blocks(bytes);
    MemoryCacherReadBlocks cacher = blocks.Cacher();
    Transfer transfer;
    transfer.SetupRead(cacher, 0, bytes.size());
    ScriptSerializer::TransferObject(transfer, object, object->m_Class, nullptr, &ListCommon());
    transfer.EndRead();
}

// Replaces whatever the tree held. The root node is opened and closed here because the serializer
// adds just the script's fields; the paths used by the tests, such as m_Points.Array, start below
// that root.
void GenerateWith(ObjectHeader* object, TypeTree& tree)
{
    tree.Clear();
    TypeTreeTransfer transfer(tree, 0);
    transfer.BeginField("Base", object->m_Class->m_Name, nullptr, kNoTransferFlags);
    ScriptSerializer::TransferObject(transfer, object, object->m_Class, nullptr, &ListCommon());
    transfer.EndField();
}

// Reads what `stored` writes into `object` through the converting read.
void SafeReadFrom(ObjectHeader* stored, ObjectHeader* object)
{
    // Tree and bytes both come from `stored`, so they agree with each other. Only the class of
    // `object` may differ from them, as when an EmptyScript is read into a ValueListsScript.
    TypeTree tree;
    GenerateWith(stored, tree);
    const std::vector<uint8_t> bytes = WriteWith(stored);
    ValueTypeRoundTrip::Blocks blocks(bytes);
    MemoryCacherReadBlocks cacher = blocks.Cacher();
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    TypeConverterFunction converter = nullptr;
    // A root with another stored type name still counts as present: EmptyListsScript data goes on
    // to the field reads of a ValueListsScript. EndField belongs to a field that was found, so it
    // stays inside the branch.
    if (transfer.BeginField("Base", object->m_Class->m_Name, &converter, true) != SafeReadTransfer::kFieldAbsent)
    {
        ScriptSerializer::TransferObject(transfer, object, object->m_Class, nullptr, &ListCommon());
        transfer.EndField();
    }
    transfer.EndReadObject();
}

// Hands every ID back unchanged, so a reference that differs after a remap was changed by the
// write-back and not by a new ID.
class IdentityRemap : public GenerateIDFunctor
{
public:
    SInt32 RemapInstanceID(SInt32 id, TransferMetaFlags) override
    {
        seen.push_back(id);
        return id;
    }
    // In the order visited. A reference to a destroyed object is visited too, so three elements
    // give three entries.
    std::vector<SInt32> seen;
};

// Walks the object's references without producing any bytes. writeBack decides whether the outcome
// is stored in the object or the walk leaves it as it was.
void RemapWith(ObjectHeader* object, bool writeBack, GenerateIDFunctor& functor)
{
    RemapPPtrTransfer transfer(0, writeBack);
    transfer.SetGenerateIDFunctor(&functor);
    ScriptSerializer::TransferObject(transfer, object, object->m_Class, nullptr, &ListCommon());
}

// Copies the values into a new managed array of exactly that length. Callers name T because nested
// braces such as {{1, 2, 3}} cannot deduce it.
template <class T> Array<T>* MakeValues(std::initializer_list<T> values)
{
    auto* array = static_cast<Array<T>*>(Managed::ArrayNew(ClassOf<T>(), int(values.size())));
    int i = 0;
    for (const T& v : values)
        (*array)[i++] = v;
    return array;
}


// --- Null lists on every reading backend ---------------------------------------------------------

enum class Reading
{
    kStream,
    kStreamSwapped,
    kSafeRead,
    // The stored tree comes from EmptyScript, so the lists have no data at all, not even a count
    // of 0.
    kSafeReadDataLacksTheField,
};

class NullValueListTest : public ::testing::TestWithParam<Reading>
{
protected:
    // Each source is a new script, so `object` meets either stored counts of 0 or, in the last
    // case, no stored lists.
    void ReadInto(ValueListsScript* object)
    {
        switch (GetParam())
        {
        case Reading::kStream: StreamReadWith<StreamReadTransfer>(WriteWith(New<ValueListsScript>()), object); break;
        // Four empty lists: their zero counts read the same in either byte order.
        case Reading::kStreamSwapped:
            StreamReadWith<StreamReadSwappedTransfer>(WriteWith(New<ValueListsScript>()), object);
            break;
        case Reading::kSafeRead: SafeReadFrom(New<ValueListsScript>(), object); break;
        case Reading::kSafeReadDataLacksTheField: SafeReadFrom(New<EmptyScript>(), object); break;
        }
    }
};

// Holds even when the data lacks the field: a null List is filled in regardless, unlike the array
// in the next test.
TEST_P(NullValueListTest, ANullListOfVector2BecomesAnEmptyList)
{
    ValueListsScript* object = New<ValueListsScript>();
    ReadInto(object);
    ASSERT_NE(object->m_Points, nullptr);
    EXPECT_EQ(object->m_Points->m_Size, 0);
    // The list that the read creates must have the field's own closed type, not merely a size of
    // 0.
    EXPECT_EQ(object->m_Points->m_Class, ClassOf<List<TestVector2>>());
}

TEST_P(NullValueListTest, ANullArrayStaysNullOnlyWhenItsDataIsAbsent)
{
    ValueListsScript* object = New<ValueListsScript>();
    ReadInto(object);
    // Absent data leaves the array pointer as it was, here null. A stored count of 0 is different:
    // it produces a real array of length 0.
    if (GetParam() == Reading::kSafeReadDataLacksTheField)
        EXPECT_EQ(object->m_Colors, nullptr);
    else
    {
        ASSERT_NE(object->m_Colors, nullptr);
        EXPECT_EQ(object->m_Colors->m_Length, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(ScriptSerializationListsTest, NullValueListTest,
                         ::testing::Values(Reading::kStream, Reading::kStreamSwapped, Reading::kSafeRead,
                                           Reading::kSafeReadDataLacksTheField));

TEST(ScriptSerializationListsTest, WritingANullColor32ArrayWritesCountZeroAndKeepsItNull)
{
    ValueListsScript* object = New<ValueListsScript>();
    EXPECT_EQ(WriteWith(object), std::vector<uint8_t>(16, 0)); // four lists, count 0 each
    // Writing must not alter the object: the nulls go out as empty lists but are not replaced in
    // memory.
    EXPECT_EQ(object->m_Colors, nullptr);
    EXPECT_EQ(object->m_Points, nullptr);
}

// --- Values --------------------------------------------------------------------------------------

ValueListsScript* FilledValueLists()
{
    ValueListsScript* object = New<ValueListsScript>();
    // The capacity starts at 0 and grows with the adds, so the backing array may be longer than
    // the two values. The stored count has to be the list's size.
    object->m_Points = static_cast<List<TestVector2>*>(Managed::ListNew(ClassOf<List<TestVector2>>(), 0));
    for (TestVector2 v : {TestVector2{1, 2}, TestVector2{3, 4}})
        Managed::ListAdd(object->m_Points, &v);
    object->m_Colors = MakeValues<TestColor32>({{0x11, 0x22, 0x33, 0x44}});
    object->m_Positions = MakeValues<TestVector3>({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    TestMatrix matrix;
    // Sixteen different values, so that an exchange of rows and columns cannot go unnoticed.
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = float(i + 1); // column 0 is (1, 2, 3, 4)
    object->m_Matrices = MakeValues<TestMatrix>({matrix});
    return object;
}

// A failed ASSERT here returns from this helper only, and the calling test carries on with its
// next step.
void ExpectFilled(ValueListsScript* back)
{
    ASSERT_NE(back->m_Points, nullptr);
    ASSERT_EQ(back->m_Points->m_Size, 2);
    // Looks at the last element, because a wrong element size would still leave element 0 correct.
    auto* point = static_cast<TestVector2*>(Managed::ListElementAddress(back->m_Points, 1));
    EXPECT_EQ(point->x, 3);
    EXPECT_EQ(point->y, 4);
    ASSERT_NE(back->m_Colors, nullptr);
    ASSERT_EQ(back->m_Colors->m_Length, 1);
    EXPECT_EQ((*back->m_Colors)[0].r, 0x11);
    EXPECT_EQ((*back->m_Colors)[0].a, 0x44);
    ASSERT_NE(back->m_Positions, nullptr);
    ASSERT_EQ(back->m_Positions->m_Length, 3);
    EXPECT_EQ((*back->m_Positions)[2].z, 9);
    ASSERT_NE(back->m_Matrices, nullptr);
    ASSERT_EQ(back->m_Matrices->m_Length, 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ((*back->m_Matrices)[0].m[i], float(i + 1)) << i;
}

TEST(ScriptSerializationListsTest, ValueListsRoundTripThroughStreamAndConvertingReads)
{
    ValueListsScript* object = FilledValueLists();
    ValueListsScript* streamed = New<ValueListsScript>();
    StreamReadWith<StreamReadTransfer>(WriteWith(object), streamed);
    ExpectFilled(streamed);
    // Here the stored tree matches the object's class, so this covers the converting read on an
    // equal layout.
    ValueListsScript* converted = New<ValueListsScript>();
    SafeReadFrom(object, converted);
    ExpectFilled(converted);
}

TEST(ScriptSerializationListsTest, StreamFormHoldsMatricesRowByRowAndColoursAsTheirBytes)
{
    const std::vector<uint8_t> bytes = WriteWith(FilledValueLists());
    // Points: 4 + 16, colours: 4 + 4, positions: 4 + 36, then the matrix count.
    size_t at = 4 + 16;
    // Checks the low byte of the colour count, so the test expects little-endian output.
    EXPECT_EQ(bytes[at], 1u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(at + 4), bytes.begin() + long(at + 8)),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
    // Moves from 20 to 68: past the colours' count and bytes (8), then the positions' count (4)
    // and three elements of 12 bytes.
    at += 8 + 4 + 36;
    int32_t count = 0;
    std::memcpy(&count, &bytes[at], 4);
    EXPECT_EQ(count, 1);
    // One float more than a row. The stream runs 1, 5, 9, 13, 2, which is m[0], m[4], m[8], m[12]
    // and then m[1], so the fifth value tells row order from column order.
    float first[5];
    std::memcpy(first, &bytes[at + 4], sizeof(first));
    EXPECT_EQ(first[0], 1.0f);
    EXPECT_EQ(first[1], 5.0f); // e01 is column 1's first value
    EXPECT_EQ(first[4], 2.0f); // the fifth float starts row 1
    // 68 + 4 + 64 = 136 bytes: nothing follows the matrix.
    EXPECT_EQ(bytes.size(), at + 4 + 64);
}

TEST(ScriptSerializationListsTest, SwappedReadReversesEveryElementWord)
{
    ValueListsScript* object = New<ValueListsScript>();
    object->m_Points = static_cast<List<TestVector2>*>(Managed::ListNew(ClassOf<List<TestVector2>>(), 0));
    TestVector2 v{1.5f, -2.0f};
    Managed::ListAdd(object->m_Points, &v);
    object->m_Colors = MakeValues<TestColor32>({{0x11, 0x22, 0x33, 0x44}});
    // Holds 28 bytes: the points' count at 0, x at 4, y at 8, the colour count at 12 and the
    // colour at 16. The counts of the two null arrays, at 20 and 24, are zero and need no
    // reversal.
    std::vector<uint8_t> bytes = WriteWith(object);
    // Every word was written by a device of the other byte order; a colour's bytes keep their order.
    for (size_t at : {0, 4, 8, 12})
        std::reverse(bytes.begin() + long(at), bytes.begin() + long(at + 4));
    ValueListsScript* back = New<ValueListsScript>();
    StreamReadWith<StreamReadSwappedTransfer>(bytes, back);
    ASSERT_NE(back->m_Points, nullptr);
    ASSERT_EQ(back->m_Points->m_Size, 1);
    auto* point = static_cast<TestVector2*>(Managed::ListElementAddress(back->m_Points, 0));
    EXPECT_EQ(point->x, 1.5f);
    EXPECT_EQ(point->y, -2.0f);
    ASSERT_EQ(back->m_Colors->m_Length, 1);
    // Reading the colour as one swapped word would put 0x44 in r.
    EXPECT_EQ((*back->m_Colors)[0].r, 0x11);
    EXPECT_EQ((*back->m_Colors)[0].a, 0x44);
}

TEST(ScriptSerializationListsTest, AnArrayOfEqualLengthIsReusedAnotherLengthReplacesIt)
{
    const std::vector<uint8_t> bytes = WriteWith(FilledValueLists());
    // The data holds three positions. An array of 3 is filled in place and keeps its identity for
    // whoever else refers to it; an array of 4 gives way to a new one of 3.
    for (int length : {3, 4})
    {
        ValueListsScript* back = New<ValueListsScript>();
        Array<TestVector3>* before = static_cast<Array<TestVector3>*>(Managed::ArrayNew(ClassOf<TestVector3>(), length));
        // Set before the read so that it finds an existing array instead of null.
        back->m_Positions = before;
        StreamReadWith<StreamReadTransfer>(bytes, back);
        EXPECT_EQ(back->m_Positions == before, length == 3) << length;
        EXPECT_EQ(back->m_Positions->m_Length, 3);
        EXPECT_EQ((*back->m_Positions)[1].y, 5);
    }
}

TEST(ScriptSerializationListsTest, ACountBeyondTheDataReadsAnEmptyList)
{
    std::vector<uint8_t> bytes = WriteWith(FilledValueLists());
    // At 8 bytes a point this count asks for 2 GiB, while the whole stream has 136 bytes. The read
    // has to reject it instead of allocating for it.
    const int32_t huge = 0x10000000;
    std::memcpy(&bytes[0], &huge, 4); // the points' count
    // Must exist before the read for the complaint to be captured.
    SerializationLogCapture log;
    ValueListsScript* back = New<ValueListsScript>();
    StreamReadWith<StreamReadTransfer>(bytes, back);
    ASSERT_NE(back->m_Points, nullptr);
    EXPECT_EQ(back->m_Points->m_Size, 0);
    // An empty list alone could pass for valid data; the message is what reveals the bad count.
    EXPECT_FALSE(log.messages.empty());
}

TEST(ScriptSerializationListsTest, TypeTreeOfValueLists)
{
    TypeTree tree;
    GenerateWith(New<ValueListsScript>(), tree);
    // Paths descend by node name from below the root. A List and an array share one shape: a
    // vector holding an Array, whose data node describes one element. The lists are null here, so
    // the element types come from the field's class and not from values.
    const std::pair<const char*, const char*> table[] = {
        {"m_Points", "vector"},
        {"m_Points.Array", "Array"},
        {"m_Points.Array.data", "Vector2f"},
        {"m_Points.Array.data.x", "float"},
        {"m_Colors.Array.data", "ColorRGBA"},
        {"m_Colors.Array.data.rgba", "unsigned int"},
        {"m_Positions.Array.data", "Vector3f"},
        {"m_Matrices.Array.data", "Matrix4x4f"},
        {"m_Matrices.Array.data.e01", "float"},
    };
    for (const auto& [path, type] : table)
        EXPECT_EQ(NodeType(tree, path), type) << path;
    for (const char* vector : {"m_Points", "m_Colors"})
        EXPECT_EQ(FindNode(tree, vector)->m_MetaFlag & 0x4000, 0u) << vector;
}

// --- References ----------------------------------------------------------------------------------

class ReferenceListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Called for its first-use set-up; the returned table is not needed here.
        ListCommon();
        // The hooks are in place before the first game object is made, and TearDown removes them
        // only after the last one is destroyed.
        ObjectServicesTest::InstallProbeHooks();
        for (int i = 0; i < 3; ++i)
            m_Objects.push_back(CreateGameObject("Target", 1, 0, "Transform", nullptr));
        // Taken while all three objects are alive. Tests destroy m_Objects[1] and leave its
        // pointer in the vector, so later code has to go by ID.
        m_IDs = IDs();
    }
    void TearDown() override
    {
        // Skips an object that a test has already destroyed. Going through m_Objects here would
        // touch freed memory.
        for (int id : m_IDs)
            if (InstanceIDExists(id))
                DestroyObjectChecked(PPtrDereference(id), false);
        SetScriptingManagerHooks(nullptr);
    }
    // Dereferences every pointer, so it may be called only while all the objects are alive.
    std::vector<int> IDs() const
    {
        std::vector<int> ids;
        for (GameObject* o : m_Objects)
            ids.push_back(o->GetInstanceID());
        return ids;
    }
    // Fills the array with the wrappers of m_Objects in the same order, so index i means the same
    // object in the array, in m_Objects and in m_IDs.
    ReferenceListScript* Holding()
    {
        ReferenceListScript* script = New<ReferenceListScript>();
        script->m_Targets = static_cast<Array<OrvexEngine::GameObject*>*>(
            Managed::ArrayNew(ClassOf<OrvexEngine::GameObject>(), int(m_Objects.size())));
        for (size_t i = 0; i < m_Objects.size(); ++i)
            *script->m_Targets->ReferenceAt(int(i)) = ScriptingWrapperFor(m_Objects[i]);
        return script;
    }
    std::vector<GameObject*> m_Objects;
    std::vector<int> m_IDs;
};

TEST_F(ReferenceListTest, ReferencesRoundTripAndAMissingObjectReadsNull)
{
    ReferenceListScript* script = Holding();
    *script->m_Targets->ReferenceAt(1) = nullptr;
    ReferenceListScript* back = New<ReferenceListScript>();
    StreamReadWith<StreamReadTransfer>(WriteWith(script), back);
    ASSERT_NE(back->m_Targets, nullptr);
    ASSERT_EQ(back->m_Targets->m_Length, 3);
    // Compared by address: reading the stored ID must yield the wrapper the object already has,
    // not a new one.
    EXPECT_EQ(*back->m_Targets->ReferenceAt(0), ScriptingWrapperFor(m_Objects[0]));
    EXPECT_EQ(*back->m_Targets->ReferenceAt(1), nullptr);
    EXPECT_EQ(*back->m_Targets->ReferenceAt(2), ScriptingWrapperFor(m_Objects[2]));

    // The converting read writes `script` again by itself, so it also works from data with a null
    // in the middle.
    ReferenceListScript* converted = New<ReferenceListScript>();
    SafeReadFrom(script, converted);
    ASSERT_NE(converted->m_Targets, nullptr);
    ASSERT_EQ(converted->m_Targets->m_Length, 3);
    EXPECT_EQ(*converted->m_Targets->ReferenceAt(2), ScriptingWrapperFor(m_Objects[2]));
}

TEST_F(ReferenceListTest, RemapWithWriteBackNullsADestroyedReference)
{
    ReferenceListScript* script = Holding();
    const std::vector<int> ids = m_IDs;
    // Only the native object goes. The array still holds its wrapper, so the null checked below is
    // the work of the write-back.
    DestroyObjectChecked(m_Objects[1], false);
    IdentityRemap functor;
    RemapWith(script, true, functor);
    // The dead reference is presented to the functor as well. The ID it arrives with is left open,
    // so the checks name just entries 0 and 2.
    ASSERT_EQ(functor.seen.size(), 3u);
    EXPECT_EQ(functor.seen[0], ids[0]);
    EXPECT_EQ(functor.seen[2], ids[2]);
    ASSERT_EQ(script->m_Targets->m_Length, 3);
    EXPECT_EQ(*script->m_Targets->ReferenceAt(0), ScriptingWrapperFor(m_Objects[0]));
    EXPECT_EQ(*script->m_Targets->ReferenceAt(1), nullptr);
    EXPECT_EQ(*script->m_Targets->ReferenceAt(2), ScriptingWrapperFor(m_Objects[2]));
}

TEST_F(ReferenceListTest, RemapWithoutWriteBackLeavesTheListAndANullListStaysNull)
{
    ReferenceListScript* script = Holding();
    // Kept as the wrapper's address, so it can still be compared after the native object is gone.
    ScriptingObjectPtr second = *script->m_Targets->ReferenceAt(1);
    DestroyObjectChecked(m_Objects[1], false);
    IdentityRemap functor;
    RemapWith(script, false, functor);
    EXPECT_EQ(*script->m_Targets->ReferenceAt(1), second);

    ReferenceListScript* empty = New<ReferenceListScript>();
    RemapWith(empty, false, functor);
    // A visit without write-back must not put an empty array where the script had null.
    EXPECT_EQ(empty->m_Targets, nullptr);
    // With write-back the empty list the remap visited is stored.
    RemapWith(empty, true, functor);
    ASSERT_NE(empty->m_Targets, nullptr);
    EXPECT_EQ(empty->m_Targets->m_Length, 0);
}

TEST_F(ReferenceListTest, TypeTreeNamesTheElementClass)
{
    TypeTree tree;
    // The array is null, so the element's type name and its two ID fields come from the field's
    // declared class.
    GenerateWith(New<ReferenceListScript>(), tree);
    EXPECT_EQ(NodeType(tree, "m_Targets"), "vector");
    EXPECT_EQ(NodeType(tree, "m_Targets.Array.data"), "PPtr<$GameObject>");
    EXPECT_EQ(NodeType(tree, "m_Targets.Array.data.m_FileID"), "int");
    EXPECT_EQ(NodeType(tree, "m_Targets.Array.data.m_PathID"), "SInt64");
}
// --- Native-backed elements ----------------------------------------------------------------------

// The curves free their records in their finalizers: collected once the test has dropped them.
class CurveListTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The order within a round matters: finalizers run only for what was collected, and the
        // releases are drained after the finalizers have had their turn. Repeating it catches
        // objects that become collectable only after an earlier round.
        for (int i = 0; i < 3; ++i)
        {
            Managed::GarbageCollect();
            Managed::WaitForPendingFinalizers();
            Managed::DrainMainThreadReleases();
        }
    }
};

TEST_F(CurveListTest, ACurveArrayKeepsEachCurveAndANullElementGetsACurveOnRead)
{
    // Called for its set-up of the services, ahead of the curve class look-ups here and in
    // CurveListScript's registration.
    ListCommon();
    ScriptingClassPtr curveClass = FindEngineClass("AnimationCurve");
    ASSERT_NE(curveClass, nullptr);
    CurveListScript* object = New<CurveListScript>();
    // Both elements start out null and only the first is given a curve, which leaves element 1 as
    // the null case.
    object->m_Curves = Managed::ArrayNew(curveClass, 2);
    // Has to be constructed and not just allocated: CurveOf follows the native record pointer held
    // in the object before the key can be added.
    ScriptingObjectPtr first = Managed::ObjectNewConstructed(curveClass);
    CurveOf(first).AddKey(Keyframe(0.5f, 2.0f));
    *object->m_Curves->ReferenceAt(0) = first;

    const std::vector<uint8_t> bytes = WriteWith(object);
    // Writing a null element writes a default curve and leaves the element null.
    EXPECT_EQ(*object->m_Curves->ReferenceAt(1), nullptr);
    for (bool converting : {false, true})
    {
        CurveListScript* back = New<CurveListScript>();
        // SafeReadFrom produces its own bytes and tree from `object`, so `bytes` serves the stream
        // read alone.
        if (converting)
            SafeReadFrom(object, back);
        else
            StreamReadWith<StreamReadTransfer>(bytes, back);
        ASSERT_NE(back->m_Curves, nullptr) << converting;
        ASSERT_EQ(back->m_Curves->m_Length, 2);
        ScriptingObjectPtr read = *back->m_Curves->ReferenceAt(0);
        ASSERT_NE(read, nullptr);
        // One key shows that this is the stored curve: the default curve written for the null
        // element has none.
        ASSERT_EQ(CurveOf(read).GetKeyCount(), 1);
        EXPECT_EQ(CurveOf(read).GetKey(0).value, 2.0f);
        ScriptingObjectPtr second = *back->m_Curves->ReferenceAt(1);
        if (!converting) // the stream read makes a curve for every element it reads
        {
            ASSERT_NE(second, nullptr);
            // The default curve written for the null element comes back without keys, so null does
            // not survive a stream round trip.
            EXPECT_EQ(CurveOf(second).GetKeyCount(), 0);
        }
    }
}
} // namespace
