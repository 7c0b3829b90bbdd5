// Script fields of the engine's own types: built-in values, native-backed classes (curve,
// gradient, rect offset, GUI style) and references to engine objects, on every backend.

#include "Runtime/Mono/Internal/ScriptValueCommands.h"
#include "Runtime/Mono/ScriptNativeRecords.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/Mono/tests/ObjectServicesTestSupport.h"
#include "Runtime/Mono/tests/ScriptSerializationTestSupport.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Gradient.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"
#include "Runtime/PlayerAndLoading/Serialize/GenerateIDFunctor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
using namespace ScriptSerializationTest;

// Looks a class up by name in the engine image. A miss is reported as a non-fatal failure carrying
// the name, because a fatal assertion cannot be used in a function that returns a value; the null
// is then returned to the caller.
ScriptingClassPtr CheckedEngineClass(const char* name)
{
    ScriptingClassPtr klass = Managed::ClassFromName(Managed::ImageFind("OrvexEngine.dll"), "OrvexEngine", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

// A GUI style class of the test's own, whose record is the serializer's style data itself, so the
// test sees what was copied and counts the after-deserialize calls.
struct TestStyle : ObjectHeader
{
    // The object owns its record: it is allocated here and freed in the destructor. Copying is
    // deleted because two objects sharing one m_Ptr would both free it.
    TestStyle() : m_Ptr(new ScriptGUIStyleData()) {}
    TestStyle(const TestStyle&) = delete;
    TestStyle& operator=(const TestStyle&) = delete;
    // The cast gives delete the real type back; deleting through the void pointer would be
    // undefined and would skip the record's own destructor.
    ~TestStyle() { delete static_cast<ScriptGUIStyleData*>(m_Ptr); }
    void InternalOnAfterDeserialize() { ++s_AfterCalls; }
    ScriptGUIStyleData& Data() { return *static_cast<ScriptGUIStyleData*>(m_Ptr); }
    void* m_Ptr;
    // Shared by all styles, so it counts calls over a whole test, whichever object received them.
    // SetUp resets it, which lets the tests compare it with absolute numbers.
    static inline int s_AfterCalls = 0;
    static void RegisterManagedClass()
    {
        ClassBuilder<TestStyle>(kImage, "", "TestStyle")
            .Field("m_Ptr", &TestStyle::m_Ptr, Managed::kFieldPrivate)
            .Method<&TestStyle::InternalOnAfterDeserialize>("InternalOnAfterDeserialize", Managed::kMethodPrivate)
            .Done();
    }
};

// The first function copies a style's record out to the data, the second copies data back into the
// record. Both can assign the whole struct because the record of a TestStyle is itself a
// ScriptGUIStyleData. SetUp installs this table by address, so it has to outlive each test.
const ScriptGUIStyleFunctions kTestStyleFunctions{
    [](const void* record, ScriptGUIStyleData& out) { out = *static_cast<const ScriptGUIStyleData*>(record); },
    [](const ScriptGUIStyleData& data, void* record) { *static_cast<ScriptGUIStyleData*>(record) = data; }};

// One field of every engine kind. The value fields are the native records themselves.
struct ValuesScript : ObjectHeader
{
    // The order of the fields matters. They are registered in this order, and tests that index the
    // raw bytes count on it: 17 floats stand before the matrix, and the two references come last.
    Vector2f m_V2;
    Vector3f m_V3;
    Vector4f m_V4;
    Rectf m_Rect;
    Quaternionf m_Rotation;
    Matrix4x4f m_Matrix;
    AABB m_Bounds;
    ColorRGBAf m_Color;
    ColorRGBA32 m_Color32;
    BitField m_Mask;
    // Held as plain object headers, with the engine class supplied at registration. All reference
    // fields start null, and several tests rely on that to tell a null field from one filled by a
    // read.
    ObjectHeader* m_Curve = nullptr;
    ObjectHeader* m_Gradient = nullptr;
    ObjectHeader* m_Offset = nullptr;
    TestStyle* m_Style = nullptr;
    OrvexEngine::GameObject* m_Target = nullptr;
    // Declared as a Transform so that a test can put a game object's ID into its stored bytes and
    // see the mismatch of classes handled.
    OrvexEngine::Transform* m_WrongKind = nullptr;
    static void RegisterManagedClass();
};

// Registers a member under an engine class named by the caller instead of one derived from its C++
// type. This is needed because the members are native records such as Vector2f or bare
// ObjectHeader pointers, neither of which says which engine class the field should have.
template <class F> void AddEngineField(ClassBuilder<ValuesScript>& builder, const char* name, F ValuesScript::*member,
                                       const char* engineClass)
{
    Managed::Detail::AddField(builder.Record(), name, &CheckedEngineClass(engineClass)->m_Type,
                              Managed::Detail::MemberOffset<ValuesScript, F>(member), Managed::kFieldPublic, nullptr,
                              {}, {});
}

// The order of these calls is the order of the stored fields. Moving one shifts the offsets
// computed in the matrix, swapped-read and wrong-class tests.
void ValuesScript::RegisterManagedClass()
{
    ClassBuilder<ValuesScript> builder(kImage, "", "ValuesScript");
    AddEngineField(builder, "m_V2", &ValuesScript::m_V2, "Vector2");
    AddEngineField(builder, "m_V3", &ValuesScript::m_V3, "Vector3");
    AddEngineField(builder, "m_V4", &ValuesScript::m_V4, "Vector4");
    AddEngineField(builder, "m_Rect", &ValuesScript::m_Rect, "Rect");
    AddEngineField(builder, "m_Rotation", &ValuesScript::m_Rotation, "Quaternion");
    AddEngineField(builder, "m_Matrix", &ValuesScript::m_Matrix, "Matrix4x4");
    AddEngineField(builder, "m_Bounds", &ValuesScript::m_Bounds, "Bounds");
    AddEngineField(builder, "m_Color", &ValuesScript::m_Color, "Color");
    AddEngineField(builder, "m_Color32", &ValuesScript::m_Color32, "Color32");
    AddEngineField(builder, "m_Mask", &ValuesScript::m_Mask, "LayerMask");
    AddEngineField(builder, "m_Curve", &ValuesScript::m_Curve, "AnimationCurve");
    AddEngineField(builder, "m_Gradient", &ValuesScript::m_Gradient, "Gradient");
    AddEngineField(builder, "m_Offset", &ValuesScript::m_Offset, "RectOffset");
    // These three members point to types that name their own managed class, so the builder can
    // take the field type from the member, with no engine class name given.
    builder.Field("m_Style", &ValuesScript::m_Style)
        .Field("m_Target", &ValuesScript::m_Target)
        .Field("m_WrongKind", &ValuesScript::m_WrongKind)
        .Done();
}

// A list of styles.
struct StyleListScript : ObjectHeader
{
    Array<TestStyle*>* m_Styles = nullptr;
    static void RegisterManagedClass()
    {
        ClassBuilder<StyleListScript>(kImage, "", "StyleListScript").Field("m_Styles", &StyleListScript::m_Styles).Done();
    }
};

// A class with only the first vector: its stored data lacks every other field.
struct OnlyVectorScript : ObjectHeader
{
    // Has the same name and engine class as the first field of ValuesScript, so data written from
    // this class supplies exactly that one field when it is safe-read into a ValuesScript.
    Vector2f m_V2;
    static void RegisterManagedClass()
    {
        ClassBuilder<OnlyVectorScript> builder(kImage, "", "OnlyVectorScript");
        // Spelled out by hand because AddEngineField accepts only a builder and members of
        // ValuesScript.
        Managed::Detail::AddField(builder.Record(), "m_V2", &CheckedEngineClass("Vector2")->m_Type,
                                  Managed::Detail::MemberOffset<OnlyVectorScript, Vector2f>(&OnlyVectorScript::m_V2),
                                  Managed::kFieldPublic, nullptr, {}, {});
        builder.Done();
    }
};

// Extends a copy of the common table with the engine classes used here, leaving the one returned
// by Common() untouched. The static local is built once, on the first call, and every transfer in
// this fixture passes its address, so they all choose commands from the same classes.
const CommonScriptingClasses& ValuesCommon()
{
    static const CommonScriptingClasses common = [] {
        CommonScriptingClasses c = Common();
        c.vector2 = CheckedEngineClass("Vector2");
        c.vector3 = CheckedEngineClass("Vector3");
        c.vector4 = CheckedEngineClass("Vector4");
        c.rect = CheckedEngineClass("Rect");
        c.quaternion = CheckedEngineClass("Quaternion");
        c.matrix4x4 = CheckedEngineClass("Matrix4x4");
        c.bounds = CheckedEngineClass("Bounds");
        c.color = CheckedEngineClass("Color");
        c.color32 = CheckedEngineClass("Color32");
        c.layerMask = CheckedEngineClass("LayerMask");
        c.animationCurve = CheckedEngineClass("AnimationCurve");
        c.gradient = CheckedEngineClass("Gradient");
        c.rectOffset = CheckedEngineClass("RectOffset");
        // The test's own class stands in the style slot, so a field of type TestStyle is handled
        // as a GUI style and goes through the installed style functions.
        c.guiStyle = ClassOf<TestStyle>();
        c.object = ClassOf<OrvexEngine::Object>();
        // Derived from the object class, so it must come after the line that sets it.
        c.engineImage = ScriptingClassGetImage(c.object);
        return c;
    }();
    return common;
}

// Records each ID it is asked about and replaces a single one. With the defaults nothing changes:
// an ID of 0 matches from and yields to, which is also 0, and other IDs are returned as they came.
struct RemapTo : GenerateIDFunctor
{
    SInt32 from = 0, to = 0;
    std::vector<SInt32> seen;
    SInt32 RemapInstanceID(SInt32 id, TransferMetaFlags) override
    {
        // Recorded before the mapping, so seen holds the IDs as they stood in the script object,
        // in visiting order.
        seen.push_back(id);
        return id == from ? to : id;
    }
};

// Gives each test the style functions, a zeroed call counter and helpers that run one script
// object through one transfer backend. The helpers all call TransferObject with the object's own
// class, no cache record and the table of ValuesCommon; they differ only in the transfer they set
// up around it.
class ScriptSerializationValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The services come first; the class table is then built on its first use here, before any
        // test starts a transfer.
        ObjectServicesTest::EnsureServicesSetUp();
        ObjectServicesTest::InstallProbeHooks();
        (void)ValuesCommon();
        // The installed functions are global state. The previous pointer is kept so that TearDown
        // can put it back and later tests do not see this fixture's table.
        m_PreviousStyleFunctions = GetScriptGUIStyleFunctions();
        SetScriptGUIStyleFunctions(&kTestStyleFunctions);
        TestStyle::s_AfterCalls = 0;
    }
    void TearDown() override
    {
        SetScriptGUIStyleFunctions(m_PreviousStyleFunctions);
        // Objects are tracked by instance ID, not by pointer, because a test may already have
        // destroyed one, as the remap test does. Such an ID no longer exists and is skipped, so
        // nothing is destroyed twice.
        for (int id : m_Objects)
            if (Object* object = InstanceIDExists(id) ? PPtrDereference(id) : nullptr)
                DestroyObjectChecked(object, false);
        SetScriptingManagerHooks(nullptr);
        // The records of native-backed objects are freed by their finalizers; a conservative
        // collection may keep one alive a round longer.
        for (int round = 0; round < 3; ++round)
        {
            // The order within a round matters: a collection finds the dead objects, their
            // finalizers are waited for, and main-thread releases are drained last so that those
            // queued by the finalizers are included.
            Managed::GarbageCollect();
            Managed::WaitForPendingFinalizers();
            Managed::DrainMainThreadReleases();
        }
    }

    // Creates a game object with a Transform and notes its ID, so TearDown destroys it even when
    // the test stops early on a failed assertion.
    GameObject& MakeGameObject()
    {
        GameObject* gameObject = CreateGameObject("Target", 1, 0, "Transform", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // Fills the value fields and leaves all references null. Components mostly differ within a
    // field, so a swapped or skipped one shows in the comparison. Two calls give equal values,
    // which lets a test keep one object as the expected result while changing the other.
    static ValuesScript* Filled()
    {
        ValuesScript* s = New<ValuesScript>();
        s->m_V2 = Vector2f(1, 2);
        s->m_V3 = Vector3f(3, 4, 5);
        s->m_V4 = Vector4f(6, 7, 8, 9);
        s->m_Rect = Rectf(10, 11, 12, 13);
        s->m_Rotation = Quaternionf(0.5f, 0.25f, 0.125f, 1);
        // Element i holds i + 1, so a value tells its place in memory: 2 is at index 1 and 5 is at
        // index 4. The row-order test depends on this.
        for (int i = 0; i < 16; ++i)
            s->m_Matrix.m_Data[i] = float(i + 1);
        s->m_Bounds = AABB(Vector3f(1, 1, 1), Vector3f(2, 3, 4));
        s->m_Color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
        s->m_Color32 = ColorRGBA32(0x11, 0x22, 0x33, 0x44);
        // Chosen to differ from its own byte reversal, 0x01010080, so a missed or doubled swap of
        // the mask cannot go unnoticed.
        s->m_Mask = BitField(0x80000101u);
        return s;
    }

    static std::vector<uint8_t> WriteValues(ObjectHeader* object)
    {
        BlockMemoryCacheWriter writer(kMemSerialization);
        StreamWriteTransfer transfer;
        transfer.SetupWrite(writer);
        ScriptSerializer::TransferObject(transfer, object, object->m_Class, nullptr, &ValuesCommon());
        // Writing is completed before the length is read, because the result vector is sized from
        // that length.
        transfer.CompleteWriting();
        std::vector<uint8_t> bytes(writer.FileLength());
        // The writer keeps its data in blocks of fixed size. Byte i lies in block i / kBlockSize
        // at offset i % kBlockSize, and copying one byte at a time needs no special case for a
        // partly filled last block.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
        return bytes;
    }
    // The reader type is a parameter so that the same steps serve the plain and the byte-swapping
    // stream reader. The blocks are declared before the cacher made from them and are therefore
    // destroyed after it.
    template <class Reader> static void ReadValues(const std::vector<uint8_t>& bytes, ObjectHeader* object)
    {
        ValueTypeRoundTrip::Blocks blocks(bytes);
        MemoryCacherReadBlocks cacher = blocks.Cacher();
        Reader transfer;
        transfer.SetupRead(cacher, 0, bytes.size());
        ScriptSerializer::TransferObject(transfer, object, object->m_Class, nullptr, &ValuesCommon());
        transfer.EndRead();
    }
    // Builds the type tree that describes the bytes WriteValues gives for the same object. The
    // fields need a root around them, opened as Base, and SafeReadValues opens the same name when
    // it reads. Clearing first lets a caller reuse a tree.
    static void GenerateValues(ObjectHeader* object, TypeTree& tree)
    {
        tree.Clear();
        TypeTreeTransfer transfer(tree, 0);
        transfer.BeginField("Base", object->m_Class->m_Name, nullptr, kNoTransferFlags);
        ScriptSerializer::TransferObject(transfer, object, object->m_Class, nullptr, &ValuesCommon());
        transfer.EndField();
    }
    // Reads bytes through the layout they were stored with, which may belong to another class than
    // the target's. The tree must be the one generated for these bytes, since it is what locates
    // each field.
    static void SafeReadValues(const TypeTree& stored, const std::vector<uint8_t>& bytes, ObjectHeader* object)
    {
        ValueTypeRoundTrip::Blocks blocks(bytes);
        MemoryCacherReadBlocks cacher = blocks.Cacher();
        SafeReadTransfer transfer;
        transfer.SetupReadObject(cacher, stored.Root(), 0, bytes.size(), 0);
        TypeConverterFunction converter = nullptr;
        // Only an absent root stops the read. A root stored under another class name, such as
        // OnlyVectorScript read into a ValuesScript, is still transferred, and the converter that
        // may come back is not used.
        if (transfer.BeginField("Base", object->m_Class->m_Name, &converter, true) != SafeReadTransfer::kFieldAbsent)
        {
            ScriptSerializer::TransferObject(transfer, object, object->m_Class, nullptr, &ValuesCommon());
            transfer.EndField();
        }
        transfer.EndReadObject();
    }
    // With writeBack false the pass only reports IDs to the functor; with true the IDs it returns
    // are stored in the object.
    static void Remap(ObjectHeader* object, GenerateIDFunctor& functor, bool writeBack)
    {
        RemapPPtrTransfer transfer(0, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        ScriptSerializer::TransferObject(transfer, object, object->m_Class, nullptr, &ValuesCommon());
    }

    // Compares the value fields bit for bit, so floats must survive exactly and not just nearly.
    // Native-backed fields and references are not looked at; tests that care about them check them
    // separately.
    static void ExpectSameValues(const ValuesScript& a, const ValuesScript& b)
    {
        EXPECT_EQ(0, std::memcmp(&a.m_V2, &b.m_V2, sizeof(a.m_V2)));
        EXPECT_EQ(0, std::memcmp(&a.m_V3, &b.m_V3, sizeof(a.m_V3)));
        EXPECT_EQ(0, std::memcmp(&a.m_V4, &b.m_V4, sizeof(a.m_V4)));
        EXPECT_EQ(0, std::memcmp(&a.m_Rect, &b.m_Rect, sizeof(a.m_Rect)));
        EXPECT_EQ(0, std::memcmp(&a.m_Rotation, &b.m_Rotation, sizeof(a.m_Rotation)));
        EXPECT_EQ(0, std::memcmp(&a.m_Matrix, &b.m_Matrix, sizeof(a.m_Matrix)));
        EXPECT_EQ(0, std::memcmp(&a.m_Bounds, &b.m_Bounds, sizeof(a.m_Bounds)));
        EXPECT_EQ(0, std::memcmp(&a.m_Color, &b.m_Color, sizeof(a.m_Color)));
        EXPECT_EQ(0, std::memcmp(&a.m_Color32, &b.m_Color32, sizeof(a.m_Color32)));
        EXPECT_EQ(a.m_Mask.m_Bits, b.m_Mask.m_Bits);
    }

    // The pointer to the native record is the first field behind the object header. It is fetched
    // with memcpy because no C++ type here describes the engine class. The result is a reference
    // into the live record, so assigning to it changes the managed object; the argument must not
    // be null.
    static ScriptRectOffsetData& OffsetOf(ObjectHeader* offset)
    {
        void* record = nullptr;
        std::memcpy(&record, reinterpret_cast<char*>(offset) + Managed::kObjectHeaderSize, sizeof(record));
        return *static_cast<ScriptRectOffsetData*>(record);
    }
    // Uses the same layout as OffsetOf: the record pointer directly follows the header. The
    // argument must be a Gradient object, since nothing checks the cast.
    static Gradient& GradientOf(ObjectHeader* gradient)
    {
        void* record = nullptr;
        std::memcpy(&record, reinterpret_cast<char*>(gradient) + Managed::kObjectHeaderSize, sizeof(record));
        return *static_cast<Gradient*>(record);
    }
    // As above, for an AnimationCurve object. The tests add keys through the returned reference
    // before writing and inspect them after reading.
    static AnimationCurve& CurveOf(ObjectHeader* curve)
    {
        void* record = nullptr;
        std::memcpy(&record, reinterpret_cast<char*>(curve) + Managed::kObjectHeaderSize, sizeof(record));
        return *static_cast<AnimationCurve*>(record);
    }

    std::vector<int> m_Objects;
    const ScriptGUIStyleFunctions* m_PreviousStyleFunctions = nullptr;
};

TEST_F(ScriptSerializationValuesTest, EveryValueKindRoundTripsThroughStreamAndSafeRead)
{
    // m_Curve stays null on purpose. The read object gets a default curve in its place, and the
    // byte comparison at the end still holds because a null field is written as a default one.
    ValuesScript* source = Filled();
    source->m_Offset = Managed::ObjectNewConstructed(CheckedEngineClass("RectOffset"));
    // The members are filled in the order left, right, top, bottom, so the later checks expect 3
    // for the top and 2 for the right.
    OffsetOf(source->m_Offset) = {1, 2, 3, 4};
    source->m_Gradient = Managed::ObjectNewConstructed(CheckedEngineClass("Gradient"));
    GradientOf(source->m_Gradient).m_Keys[1] = ColorRGBA32(1, 2, 3, 4);
    GradientOf(source->m_Gradient).m_NumColorKeys = 3;
    source->m_Style = New<TestStyle>();
    source->m_Style->Data().m_Name = "box";
    source->m_Style->Data().m_Offsets[2].m_Bottom = 9;
    source->m_Style->Data().m_ContentOffset = Vector2f(0.5f, 1.5f);
    const std::vector<uint8_t> bytes = WriteValues(source);

    ValuesScript* streamed = New<ValuesScript>();
    ReadValues<StreamReadTransfer>(bytes, streamed);
    ExpectSameValues(*source, *streamed);
    ASSERT_NE(streamed->m_Offset, nullptr);
    EXPECT_EQ(OffsetOf(streamed->m_Offset).m_Top, 3);
    ASSERT_NE(streamed->m_Gradient, nullptr);
    EXPECT_EQ(GradientOf(streamed->m_Gradient).m_Keys[1].b, 3);
    EXPECT_EQ(GradientOf(streamed->m_Gradient).m_NumColorKeys, 3);
    ASSERT_NE(streamed->m_Style, nullptr);
    EXPECT_EQ(streamed->m_Style->Data().m_Name, "box");
    EXPECT_EQ(streamed->m_Style->Data().m_Offsets[2].m_Bottom, 9);
    EXPECT_EQ(streamed->m_Style->Data().m_ContentOffset.y, 1.5f);

    // The tree is made from the source object, so it describes the bytes written above; the second
    // target is a new object, so nothing left by the stream read can hide a field the safe read
    // missed.
    TypeTree tree;
    GenerateValues(source, tree);
    ValuesScript* converted = New<ValuesScript>();
    SafeReadValues(tree, bytes, converted);
    ExpectSameValues(*source, *converted);
    ASSERT_NE(converted->m_Style, nullptr);
    EXPECT_EQ(converted->m_Style->Data().m_Name, "box");
    EXPECT_EQ(OffsetOf(converted->m_Offset).m_Right, 2);

    // The rewritten bytes are identical.
    EXPECT_EQ(WriteValues(streamed), bytes);
}

TEST_F(ScriptSerializationValuesTest, MatrixIsStoredRowByRowAndBoundsCentreFirst)
{
    ValuesScript* s = Filled();
    const std::vector<uint8_t> bytes = WriteValues(s);
    // Fields before the matrix: 2 + 3 + 4 + 4 + 4 floats.
    const size_t matrix = 17 * 4;
    // The matrix starts at byte 68. In memory the elements run down the columns and in the file
    // along the rows, so stored float 1 is memory element 4, which holds 5, and stored float 4 is
    // memory element 1, which holds 2.
    float floats[16];
    std::memcpy(floats, bytes.data() + matrix, sizeof(floats));
    // Column 0 is (1, 2, 3, 4): the fifth stored float is e10, the second of that column.
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[1], 5.0f);
    EXPECT_EQ(floats[4], 2.0f);
    float bounds[6];
    // The bounds follow the 64 bytes of the matrix, at byte 132. The centre (1, 1, 1) takes floats
    // 0 to 2 and the extent (2, 3, 4) takes floats 3 to 5.
    std::memcpy(bounds, bytes.data() + matrix + 64, sizeof(bounds));
    EXPECT_EQ(bounds[0], 1.0f);
    EXPECT_EQ(bounds[3], 2.0f);
    EXPECT_EQ(bounds[5], 4.0f);
}

TEST_F(ScriptSerializationValuesTest, SwappedReadReversesWordsButKeepsColor32ByteOrder)
{
    ValuesScript* s = Filled();
    std::vector<uint8_t> bytes = WriteValues(s);
    // Reverse every 32-bit word of the leading value fields (all 4-byte words up to the mask).
    const size_t words = (2 + 3 + 4 + 4 + 4 + 16 + 6 + 4 + 1 + 1);
    // The sum above is 45 words. The last two are the byte colour and the mask, so the colour is
    // word 43 and starts at byte 172.
    const size_t color32 = (words - 2) * 4;
    // Imitates a file of the other byte order for the value fields. The loop also turns the byte
    // colour around, which is why its four bytes are put back afterwards. Bytes behind the mask
    // keep their order, and the checks below look only at fields up to it.
    for (size_t w = 0; w < words; ++w)
        std::reverse(bytes.begin() + w * 4, bytes.begin() + w * 4 + 4);
    // The byte colour's four bytes are stored as 0x11 0x22 0x33 0x44 in the file.
    bytes[color32 + 0] = 0x11;
    bytes[color32 + 1] = 0x22;
    bytes[color32 + 2] = 0x33;
    bytes[color32 + 3] = 0x44;
    ValuesScript* read = New<ValuesScript>();
    ReadValues<StreamReadSwappedTransfer>(bytes, read);
    EXPECT_EQ(read->m_V3.z, 5.0f);
    // Passes only if the swap and the change from stored rows to columns in memory are both
    // applied: this value is the fifth stored float of the matrix.
    EXPECT_EQ(read->m_Matrix.m_Data[1], 2.0f);
    EXPECT_EQ(read->m_Color.a, 0.4f);
    EXPECT_EQ(read->m_Mask.m_Bits, 0x80000101u);
    EXPECT_EQ(read->m_Color32.r, 0x11);
    EXPECT_EQ(read->m_Color32.g, 0x22);
    EXPECT_EQ(read->m_Color32.b, 0x33);
    EXPECT_EQ(read->m_Color32.a, 0x44);
}

TEST_F(ScriptSerializationValuesTest, TypeTreeNamesVersionsAndFlags)
{
    struct Expected
    {
        const char* field;
        const char* type;
        int version;
        bool flowStyle; // 0x200000
    };
    // Both colour kinds are stored under the type name ColorRGBA, so the version is what tells
    // them apart: 1 for the float colour and 2 for the byte colour.
    const Expected table[] = {
        {"m_V2", "Vector2f", 1, true},        {"m_V3", "Vector3f", 1, true},
        {"m_V4", "Vector4f", 1, true},        {"m_Rect", "Rectf", 2, false},
        {"m_Rotation", "Quaternionf", 1, true}, {"m_Matrix", "Matrix4x4f", 1, false},
        {"m_Bounds", "AABB", 1, false},       {"m_Color", "ColorRGBA", 1, true},
        {"m_Color32", "ColorRGBA", 2, false}, {"m_Mask", "BitField", 2, false},
        {"m_Curve", "AnimationCurve", 2, false}, {"m_Gradient", "GradientNEW", 1, false},
        {"m_Offset", "RectOffset", 1, false}, {"m_Style", "GUIStyle", 1, false},
        {"m_Target", "PPtr<$GameObject>", 1, false},
    };
    // The object is left empty: the tree must contain the nodes of the curve, gradient, offset and
    // style even though those fields are null.
    ValuesScript* s = New<ValuesScript>();
    TypeTree tree;
    GenerateValues(s, tree);
    for (const Expected& e : table)
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), e.field);
        // Fatal, because the checks that follow read through the iterator.
        ASSERT_FALSE(node.IsNull()) << e.field;
        EXPECT_STREQ(node.Type(), e.type) << e.field;
        EXPECT_EQ(node.Node().m_Version, e.version) << e.field;
        EXPECT_EQ((node.Node().m_MetaFlag & 0x200000) != 0, e.flowStyle) << e.field;
    }
    const TypeTreeIterator style = FindTypeTreeNodeByPath(tree.Root(), "m_Style");
    int children = 0;
    // Steps from sibling to sibling, so only the direct children of the style are counted, not the
    // nodes nested inside them.
    for (TypeTreeIterator c = style.FirstChild(); !c.IsNull(); c = c.NextSibling())
        ++children;
    EXPECT_EQ(children, 26);
    // Gives a marker for a missing path, so a wrong path fails as a plain string mismatch instead
    // of reading through a null iterator.
    auto typeAt = [&](const char* path) -> std::string {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), path);
        return node.IsNull() ? "<none>" : node.Type();
    };
    EXPECT_EQ(typeAt("m_Style.m_Hover.m_Background"), "PPtr<Texture2D>");
    EXPECT_EQ(typeAt("m_Style.m_Font"), "PPtr<Font>");
    EXPECT_EQ(typeAt("m_Target.m_PathID"), "SInt64");
}

TEST_F(ScriptSerializationValuesTest, NullNativeBackedFieldsWriteDefaultsAndReadAsNewObjects)
{
    ValuesScript* source = Filled();
    source->m_Curve = Managed::ObjectNewConstructed(CheckedEngineClass("AnimationCurve"));
    CurveOf(source->m_Curve).AddKey(Keyframe(0.5f, 2.0f));
    const std::vector<uint8_t> withCurve = WriteValues(source);

    // Built by the same helper as the source, so the curve is the only difference and the gap in
    // size between the two byte arrays comes from its one key.
    ValuesScript* empty = Filled();
    const std::vector<uint8_t> defaults = WriteValues(empty);
    // Writing left every null field null.
    EXPECT_EQ(empty->m_Curve, nullptr);
    EXPECT_EQ(empty->m_Gradient, nullptr);
    EXPECT_EQ(empty->m_Offset, nullptr);
    EXPECT_EQ(empty->m_Style, nullptr);
    // A default curve has no keys: 16 bytes fewer than the curve with one key.
    EXPECT_EQ(withCurve.size(), defaults.size() + 16);

    ValuesScript* read = New<ValuesScript>();
    ReadValues<StreamReadTransfer>(withCurve, read);
    ASSERT_NE(read->m_Curve, nullptr);
    ASSERT_EQ(CurveOf(read->m_Curve).GetKeyCount(), 1);
    EXPECT_EQ(CurveOf(read->m_Curve).GetKey(0).value, 2.0f);
    // These fields were null when written and come back as objects: null does not survive a round
    // trip for native-backed classes.
    EXPECT_NE(read->m_Gradient, nullptr);
    EXPECT_NE(read->m_Offset, nullptr);
    EXPECT_NE(read->m_Style, nullptr);
}

TEST_F(ScriptSerializationValuesTest, StyleReadCallsAfterDeserializeOncePerBackend)
{
    ValuesScript* source = Filled();
    source->m_Style = New<TestStyle>();
    const std::vector<uint8_t> bytes = WriteValues(source);
    TypeTree tree;
    GenerateValues(source, tree);
    EXPECT_EQ(TestStyle::s_AfterCalls, 0); // writing and generating call nothing

    // The target starts without a style, so the read has to create one, and that new object
    // receives the call. The counter runs on over both backends, from 0 to 1 and then to 2.
    ReadValues<StreamReadTransfer>(bytes, New<ValuesScript>());
    EXPECT_EQ(TestStyle::s_AfterCalls, 1);
    SafeReadValues(tree, bytes, New<ValuesScript>());
    EXPECT_EQ(TestStyle::s_AfterCalls, 2);
}

TEST_F(ScriptSerializationValuesTest, StyleListReadCallsAfterDeserializeOncePerElement)
{
    StyleListScript* source = New<StyleListScript>();
    // Elements 0, 1 and 3 get font sizes 10, 11 and 13; element 2 stays null.
    source->m_Styles = static_cast<Array<TestStyle*>*>(Managed::ArrayNew(ClassOf<TestStyle>(), 4));
    for (int i = 0; i < 4; ++i)
        if (i != 2) // a null element is written as a default style
        {
            TestStyle* style = New<TestStyle>();
            style->Data().m_FontSize = 10 + i;
            *source->m_Styles->ReferenceAt(i) = style;
        }
    const std::vector<uint8_t> bytes = WriteValues(source);
    EXPECT_EQ(*source->m_Styles->ReferenceAt(2), nullptr);

    StyleListScript* read = New<StyleListScript>();
    ReadValues<StreamReadTransfer>(bytes, read);
    // Four calls although only three styles were set: the null element was stored as a default
    // style, so it is read into a new object like the others.
    EXPECT_EQ(TestStyle::s_AfterCalls, 4);
    ASSERT_NE(read->m_Styles, nullptr);
    ASSERT_EQ(read->m_Styles->m_Length, 4);
    for (int i = 0; i < 4; ++i)
    {
        auto* style = static_cast<TestStyle*>(*read->m_Styles->ReferenceAt(i));
        ASSERT_NE(style, nullptr) << i;
        // Element 2 expects 0, the font size of a default style, which also shows that no
        // neighbour's data slipped into its place.
        EXPECT_EQ(style->Data().m_FontSize, i == 2 ? 0 : 10 + i) << i;
    }
}

TEST_F(ScriptSerializationValuesTest, SafeReadOfDataLackingFieldsKeepsTheirValues)
{
    OnlyVectorScript* stored = New<OnlyVectorScript>();
    stored->m_V2 = Vector2f(7, 8);
    const std::vector<uint8_t> bytes = WriteValues(stored);
    TypeTree tree;
    // This tree holds only m_V2 below its root, so every other field of the target is missing from
    // the stored data.
    GenerateValues(stored, tree);

    ValuesScript* target = Filled();
    // A second filled object, since the target itself is changed by the read. Only the vector is
    // adjusted, from (1, 2) to the stored (7, 8); the rest must keep the values set by Filled.
    ValuesScript* expected = Filled();
    expected->m_V2 = Vector2f(7, 8);
    SafeReadValues(tree, bytes, target);
    ExpectSameValues(*expected, *target);
    // A field missing from the data is left alone. This differs from a stored default, which would
    // have created an object here, and without a style read there is no after-deserialize call
    // either.
    EXPECT_EQ(target->m_Curve, nullptr);
    EXPECT_EQ(target->m_Style, nullptr);
    EXPECT_EQ(TestStyle::s_AfterCalls, 0);
}

TEST_F(ScriptSerializationValuesTest, SafeReadTakesValueNodesStoredUnderAnotherTypeName)
{
    ValuesScript* source = Filled();
    source->m_Offset = Managed::ObjectNewConstructed(CheckedEngineClass("RectOffset"));
    OffsetOf(source->m_Offset) = {5, 6, 7, 8};
    const std::vector<uint8_t> bytes = WriteValues(source);
    TypeTree tree;
    GenerateValues(source, tree);
    // Only the type names in the tree change; field names, layout and bytes stay the same. The
    // chosen fields cover a vector, a compound value, the byte colour and a native-backed class.
    for (const char* path : {"m_V3", "m_Bounds", "m_Color32", "m_Offset"})
        tree.SetTypeName(FindTypeTreeNodeByPath(tree.Root(), path), "RenamedType");

    ValuesScript* read = New<ValuesScript>();
    SafeReadValues(tree, bytes, read);
    ExpectSameValues(*source, *read);
    ASSERT_NE(read->m_Offset, nullptr);
    EXPECT_EQ(OffsetOf(read->m_Offset).m_Bottom, 8);
}

TEST_F(ScriptSerializationValuesTest, ReferencesStoreInstanceIDsAndReadBackTheWrapper)
{
    GameObject& target = MakeGameObject();
    ValuesScript* source = Filled();
    source->m_Target = static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&target));
    ASSERT_NE(source->m_Target, nullptr);
    const std::vector<uint8_t> bytes = WriteValues(source);

    ValuesScript* read = New<ValuesScript>();
    ReadValues<StreamReadTransfer>(bytes, read);
    // Compares pointers: the stored ID must lead back to the very wrapper the source held, not to
    // a second one for the same game object.
    EXPECT_EQ(read->m_Target, source->m_Target);
    EXPECT_EQ(read->m_WrongKind, nullptr);
}

TEST_F(ScriptSerializationValuesTest, ReferenceOfAnotherClassReadsAsNull)
{
    GameObject& target = MakeGameObject();
    ValuesScript* source = Filled();
    source->m_Target = static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&target));
    std::vector<uint8_t> bytes = WriteValues(source);
    // Store the game object's ID in the Transform field as well: a field cannot hold that object.
    const size_t referenceSize = 12;
    // The references are the last two fields, 12 bytes each. The 12 bytes of m_Target, starting 24
    // from the end, are copied over those of m_WrongKind, which were written from a null field.
    std::memcpy(bytes.data() + bytes.size() - referenceSize, bytes.data() + bytes.size() - 2 * referenceSize,
                referenceSize);
    ValuesScript* read = New<ValuesScript>();
    ReadValues<StreamReadTransfer>(bytes, read);
    EXPECT_EQ(read->m_Target, source->m_Target);
    // The game object is still alive and m_Target just resolved the same ID, so the null comes
    // from the class of the field, not from a missing object.
    EXPECT_EQ(read->m_WrongKind, nullptr);
}

TEST_F(ScriptSerializationValuesTest, RemapVisitsReferencesAndWriteBackNullsADestroyedOne)
{
    GameObject& kept = MakeGameObject();
    GameObject& destroyed = MakeGameObject();
    ValuesScript* s = Filled();
    s->m_Target = static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&destroyed));
    s->m_Style = New<TestStyle>();
    s->m_Style->Data().m_Font = kept.GetInstanceID();
    // Destroyed only after its wrapper was stored, so m_Target still holds a non-null wrapper
    // whose native object is gone.
    DestroyObjectChecked(&destroyed, false);

    RemapTo collect;
    // The functor keeps its defaults here and returns each ID unchanged. Backgrounds take
    // positions 0 to 7 of seen, the font position 8, and the two references positions 9 and 10.
    Remap(s, collect, false);
    // Eight backgrounds and the font of the style, then the two reference fields.
    ASSERT_EQ(collect.seen.size(), 11u);
    EXPECT_EQ(collect.seen[8], kept.GetInstanceID());
    EXPECT_NE(s->m_Target, nullptr); // a collecting pass changes nothing
    EXPECT_EQ(TestStyle::s_AfterCalls, 0);

    RemapTo rewrite;
    rewrite.from = kept.GetInstanceID();
    rewrite.to = 12345;
    // The write-back pass stores the functor's answers: the font goes from the kept object's ID to
    // 12345, while the reference to the destroyed object becomes null. The style's data was
    // rewritten, so it gets its one after-deserialize call.
    Remap(s, rewrite, true);
    EXPECT_EQ(s->m_Target, nullptr);
    EXPECT_EQ(s->m_Style->Data().m_Font, 12345);
    EXPECT_EQ(TestStyle::s_AfterCalls, 1);
}

TEST_F(ScriptSerializationValuesTest, OnlyStylesAndReferencesAreKeptInReferenceLists)
{
    CommandListBuild list;
    // Of the 16 registered fields, 13 are dropped from a remap list: the ten plain values and the
    // curve, gradient and offset. Because of this the remap test sees IDs from the style and the
    // two references alone.
    ScriptSerializer::BuildCommandList(ClassOf<ValuesScript>(), TransferListKey{kScriptTransferRemap, 1}, &ValuesCommon(),
                                       list);
    EXPECT_EQ(CommandNames(list), (std::vector<std::string>{"m_Style", "m_Target", "m_WrongKind"}));
}

TEST_F(ScriptSerializationValuesTest, ValueStructOfTheWrongSizeGetsNoCommand)
{
    // A copy, because the entries changed below belong to a table that all the other tests share.
    CommonScriptingClasses common = ValuesCommon();
    // Cleared so that the Vector3 class is known only through the vector2 entry; otherwise it
    // could be matched as a proper Vector3.
    common.vector3 = nullptr;
    common.vector2 = CheckedEngineClass("Vector3"); // 12 bytes where a Vector2f has 8
    ScriptFieldInfo info;
    info.fieldClass = common.vector2;
    info.typeCode = common.vector2->m_Type.m_TypeCode;
    info.common = &common;
    FieldDescription d;
    const ChosenCommand chosen = ChooseEngineFieldCommand(kScriptTransferStreamRead, info, d);
    // The two results are separate: the class is still recognised as an engine type, but with 12
    // bytes against the 8 of the native record no function is chosen for it.
    EXPECT_TRUE(chosen.engineType);
    EXPECT_EQ(chosen.function, nullptr);
}
} // namespace
