// The engine classes the script serializer fills: the four native-backed classes own a native
// record from construction, and the GUI style copy functions move every stored field.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptNativeRecords.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <gtest/gtest.h>

#include <gc/gc.h>

#include <cstring>

namespace
{
using namespace Managed;

// Finds the class by name in the engine assembly's image, not through a C++ type, so it relies on
// SetUp having registered the classes. The null check sits in the construction test's loop, and
// the other tests use the result directly.
ClassRecord* LookUpEngineClass(const char* name)
{
    return ClassFromName(ImageFind(kEngineAssemblyFileName), "OrvexEngine", name);
}

// Reads the pointer-sized word that follows the object header. This gives the native record just
// for classes whose first field is that pointer, which is why the construction test checks the
// field's offset and type before it calls this. The copy through memcpy avoids reading the
// object's memory through an unrelated type.
void* RecordOf(ObjectHeader* object)
{
    void* record = nullptr;
    std::memcpy(&record, reinterpret_cast<char*>(object) + kObjectHeaderSize, sizeof(record));
    return record;
}

class SerializableClassesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterScriptApiClasses();
        // The curve and the gradient make their record through their natives.
        RegisterAnimationInternalCalls();
        RegisterGradientInternalCalls();
    }
    // The records are freed by the finalizers of the objects made here.
    void TearDown() override
    {
        // The order inside a round matters: finalizers run after a collection has found their
        // objects dead, and the releases they hand to the main thread exist once they have run.
        // The rounds repeat because an object may become collectable only after another one's
        // finalizer has finished.
        for (int round = 0; round < 3; ++round)
        {
            GarbageCollect();
            WaitForPendingFinalizers();
            DrainMainThreadReleases();
        }
    }
};

TEST_F(SerializableClassesTest, NativeBackedClassesOwnARecordFromConstruction)
{
    for (const char* name : {"AnimationCurve", "Gradient", "RectOffset", "GUIStyle"})
    {
        ClassRecord* klass = LookUpEngineClass(name);
        ASSERT_NE(klass, nullptr) << name;
        // An assertion, not an expectation, because the next lines index the first field.
        ASSERT_FALSE(klass->m_Fields.empty()) << name;
        // RecordOf reads at exactly this offset. A field placed before the pointer would make it
        // return other data as the record.
        EXPECT_EQ(klass->m_Fields[0]->m_Offset, int32_t(kObjectHeaderSize)) << name;
        EXPECT_STREQ(klass->m_Fields[0]->m_Type->m_Class->m_Name, "IntPtr") << name;
        ObjectHeader* object = ObjectNewConstructed(klass);
        void* record = RecordOf(object);
        EXPECT_NE(record, nullptr) << name;
        // The record goes with the object: freed by its finalizer.
        EXPECT_NE(klass->m_Finalizer, nullptr) << name;
    }
    // RecordOf returns an untyped pointer, so the cast must name the native type that belongs to
    // the class looked up. The reference points at the object's own record and copies nothing.
    const AnimationCurve& curve = *static_cast<AnimationCurve*>(RecordOf(ObjectNewConstructed(LookUpEngineClass("AnimationCurve"))));
    EXPECT_EQ(curve.GetKeyCount(), 0);
    const GUIStyle& style = *static_cast<GUIStyle*>(RecordOf(ObjectNewConstructed(LookUpEngineClass("GUIStyle"))));
    // Zero-filled memory would give an alpha of 0, so the value 1 shows that the record was
    // initialised and not merely allocated.
    EXPECT_EQ(style.m_OnActive.m_TextColor.a, 1.0f);
}

TEST_F(SerializableClassesTest, StyleHasAnAfterDeserializeMethodThatRuns)
{
    ClassRecord* klass = LookUpEngineClass("GUIStyle");
    // The lookup asks for no parameters and for an instance method. That is what allows the call
    // below to pass a null argument list together with a real object.
    MethodRecord* method = ScriptingClassFindMethodFlags(klass, "InternalOnAfterDeserialize", 0, kScriptingMethodInstanceOnly);
    ASSERT_NE(method, nullptr);
    // Starts as null so that the check after the call reflects this call alone.
    ExceptionObject* exception = nullptr;
    Invoke(method, ObjectNewConstructed(klass), nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
}

// Goes from a style to the flat data and on to a second style. The flags are set in opposite
// pairs, word wrap 1 with rich text 0 and stretch width 0 with stretch height 1, so a copy that
// crossed such a pair would fail.
TEST_F(SerializableClassesTest, StyleCopyFunctionsMoveEveryField)
{
    const ScriptGUIStyleFunctions* functions = GetScriptGUIStyleFunctions();
    ASSERT_NE(functions, nullptr);
    GUIStyle source;
    source.m_Name = "label";
    source.m_OnHover.m_Background = 5;
    // Fractions such as 0.25, 0.5 and 0.75 have exact float forms, so the plain equality checks
    // below need no tolerance.
    source.m_Focused.m_TextColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    source.m_Overflow.m_Left = -3;
    source.m_Margin.m_Bottom = 6;
    source.m_Font = 9;
    source.m_FontSize = 14;
    source.m_FontStyle = 2;
    source.m_Alignment = 4;
    source.m_WordWrap = 1;
    source.m_RichText = 0;
    source.m_TextClipping = kGUIStyleTextOverflow;
    source.m_ImagePosition = 3;
    source.m_ContentOffset = Vector2f(2.0f, 3.0f);
    source.m_FixedWidth = 40.0f;
    source.m_FixedHeight = 20.0f;
    source.m_StretchWidth = 0;
    source.m_StretchHeight = 1;

    ScriptGUIStyleData data;
    // The flat data holds the named states and offsets in arrays, and these checks pin their
    // order. Without them, two copy functions that agreed on the same wrong index, say hover and
    // onHover swapped, would still pass the round trip below.
    functions->toData(&source, data);
    EXPECT_EQ(data.m_States[5].m_Background, 5);     // onHover
    EXPECT_EQ(data.m_States[3].m_TextColor.g, 0.5f); // focused
    EXPECT_EQ(data.m_Offsets[3].m_Left, -3);         // overflow
    EXPECT_EQ(data.m_Offsets[1].m_Bottom, 6);        // margin

    GUIStyle copy;
    // The target is a separate, freshly built style, so a source value that differs from the
    // default can reach it through the data alone.
    functions->fromData(data, &copy);
    EXPECT_EQ(copy.m_Name, "label");
    EXPECT_EQ(copy.m_OnHover.m_Background, 5);
    EXPECT_EQ(copy.m_Focused.m_TextColor.b, 0.75f);
    EXPECT_EQ(copy.m_Overflow.m_Left, -3);
    EXPECT_EQ(copy.m_Margin.m_Bottom, 6);
    EXPECT_EQ(copy.m_Font, 9);
    EXPECT_EQ(copy.m_FontSize, 14);
    EXPECT_EQ(copy.m_FontStyle, 2);
    EXPECT_EQ(copy.m_Alignment, 4);
    EXPECT_EQ(copy.m_WordWrap, 1);
    EXPECT_EQ(copy.m_RichText, 0);
    EXPECT_EQ(copy.m_TextClipping, kGUIStyleTextOverflow);
    EXPECT_EQ(copy.m_ImagePosition, 3);
    EXPECT_EQ(copy.m_ContentOffset.x, 2.0f);
    EXPECT_EQ(copy.m_FixedWidth, 40.0f);
    EXPECT_EQ(copy.m_FixedHeight, 20.0f);
    EXPECT_EQ(copy.m_StretchWidth, 0);
    EXPECT_EQ(copy.m_StretchHeight, 1);
}
// Two sets of defaults exist, one in GUIStyle and one in ScriptGUIStyleData, and this test holds
// them equal. Whoever changes a default in one must change it in the other, or fields absent from
// stored data would read back differently from those of a new style.
TEST_F(SerializableClassesTest, SerializerStartsReadsFromTheRecordDefaults)
{
    // A read fills a default style value before the stored fields: it must be a new record's.
    ScriptGUIStyleData fromRecord;
    fromRecord.m_RichText = 7; // overwritten by the copy
    const GUIStyle record;
    GetScriptGUIStyleFunctions()->toData(&record, fromRecord);
    const ScriptGUIStyleData defaults;
    EXPECT_EQ(fromRecord.m_Name, defaults.m_Name);
    for (int i = 0; i < ScriptGUIStyleData::kStateCount; ++i)
    {
        EXPECT_EQ(fromRecord.m_States[i].m_Background, defaults.m_States[i].m_Background);
        // Compares the colour's bytes, so the four components are covered in one check. This is
        // stricter than float equality: 0.0 and -0.0 would count as different.
        EXPECT_EQ(0, std::memcmp(&fromRecord.m_States[i].m_TextColor, &defaults.m_States[i].m_TextColor,
                                 sizeof(ColorRGBAf)));
    }
    // The size is that of the whole array, so the four sides of every offset are compared
    // together.
    EXPECT_EQ(0, std::memcmp(fromRecord.m_Offsets, defaults.m_Offsets, sizeof(defaults.m_Offsets)));
    EXPECT_EQ(fromRecord.m_Font, defaults.m_Font);
    EXPECT_EQ(fromRecord.m_FontSize, defaults.m_FontSize);
    EXPECT_EQ(fromRecord.m_FontStyle, defaults.m_FontStyle);
    EXPECT_EQ(fromRecord.m_Alignment, defaults.m_Alignment);
    EXPECT_EQ(fromRecord.m_WordWrap, defaults.m_WordWrap);
    EXPECT_EQ(fromRecord.m_RichText, defaults.m_RichText);
    EXPECT_EQ(fromRecord.m_TextClipping, defaults.m_TextClipping);
    EXPECT_EQ(fromRecord.m_ImagePosition, defaults.m_ImagePosition);
    EXPECT_EQ(fromRecord.m_ContentOffset.x, defaults.m_ContentOffset.x);
    EXPECT_EQ(fromRecord.m_ContentOffset.y, defaults.m_ContentOffset.y);
    EXPECT_EQ(fromRecord.m_FixedWidth, defaults.m_FixedWidth);
    EXPECT_EQ(fromRecord.m_FixedHeight, defaults.m_FixedHeight);
    EXPECT_EQ(fromRecord.m_StretchWidth, defaults.m_StretchWidth);
    EXPECT_EQ(fromRecord.m_StretchHeight, defaults.m_StretchHeight);
}
} // namespace
