// The scripts' GUI skins, styles, style states and offsets, and GUIUtility's checks and state
// objects, over the real natives (the style records, the GUI state) in a recording world.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUISkin.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/TextEditor.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ScriptHelperClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::GUISkin;
using OrvexEngine::Ref;
using RecordingScripts::LogCapture;

// Makes a new managed string at each call, so code under test that matches names has to compare
// contents, not objects.
Managed::StringObject* Text(const char* text)
{
    return Managed::StringNew(text);
}

// Turns a managed string into a std::string, so that checks compare by value and print readable
// text when they fail.
std::string Utf8(Managed::StringObject* text)
{
    return Managed::StringToUTF8(text);
}

::GUIStyle& RecordOf(OrvexEngine::GUIStyle* style)
{
    // The global GUIStyle is the native record behind the script object of the same name. The
    // reference points into memory owned by the style and is valid only while the style lives; the
    // pointer is not checked for null.
    return *static_cast<::GUIStyle*>(style->m_Ptr);
}

// The slot of an internal call by its full text, for stand-ins of a native's answer.
InternalCallSlotBase* GUIStyleSlotNamed(const char* text)
{
    // Compares the whole text, parameter list included. The result is null when no slot has that
    // text, so callers assert on it before they exchange or call anything.
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::strcmp(slot->GetText(), text) == 0)
            return slot;
    return nullptr;
}

// The built-in style names in the cache's order.
const char* const kBuiltinStyleNames[] = {
    "box", "button", "toggle", "label", "window", "textfield", "textarea", "horizontalslider",
    "horizontalsliderthumb", "verticalslider", "verticalsliderthumb", "horizontalscrollbar",
    "horizontalscrollbarthumb", "horizontalscrollbarleftbutton", "horizontalscrollbarrightbutton",
    "verticalscrollbar", "verticalscrollbarthumb", "verticalscrollbarupbutton", "verticalscrollbardownbutton",
    "scrollview",
};

// A state object without a parameterless constructor.
struct GUIStateProbeWithoutDefault : Managed::ObjectHeader
{
    // Declaring this constructor keeps the compiler from adding a default one.
    explicit GUIStateProbeWithoutDefault(int) {}
    static void RegisterManagedClass()
    {
        // Registered without naming a constructor, so creating an object from the class alone has
        // to fail. The state object test expects MissingMethodException from it.
        Managed::ClassBuilder<GUIStateProbeWithoutDefault>(RecordingScripts::kRecordingImage, "",
                                                           "GUIStateProbeWithoutDefault", nullptr)
            .Done();
    }
};

// Keeps a managed reference where the collector sees it, for the lifetime tests.
struct GUIStateProbeHolder : Managed::ObjectHeader
{
    // Bridges the moment between making an object and taking a GC handle on it; the lifetime test
    // clears it once the handle exists.
    static inline Managed::ObjectHeader* s_Kept = nullptr;
};

// Sets up the natives, a recording world and a GUI state, and puts back the statics the tests
// write: current event, current skin and GUI depth. Skins come from MakeSkin, which tracks them
// for destruction.
class GUISkinAndStylesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::EnsureLoadedManager();
        RegisterScriptApiClasses();
        RegisterObjectInternalCalls();
        RegisterDebugInternalCalls();
        RegisterRectOffsetInternalCalls();
        RegisterGUIStyleInternalCalls();
        RegisterGUIScriptInternalCalls();
        RegisterEventInternalCalls();
        RegisterGUIInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        RecordingScripts::RecordingWorld::ScriptFor(Managed::ClassOf<GUISkin>());
        // Remembers whether the global GUI state was made here; one that already existed is left
        // standing in TearDown.
        m_MadeState = GetGUIStatePtr() == nullptr;
        if (m_MadeState)
            CreateGUIState();
        m_PreviousEvent = OrvexEngine::Event::s_Current;
        m_PreviousSkin = GUISkin::current;
    }
    void TearDown() override
    {
        OrvexEngine::Event::s_Current = m_PreviousEvent;
        GUISkin::current = m_PreviousSkin;
        // Tests here write the depth directly instead of opening passes, so it is reset directly
        // too.
        GetGUIState().guiDepth = 0;
        GetGUIState().SetNativeEvent(nullptr);
        // A test may already have destroyed its skin, in which case the Ref tests false and is
        // skipped. The rest go before the world they were created in.
        for (Ref<GUISkin> skin : m_Skins)
            if (skin)
                OrvexEngine::Object::DestroyImmediate(skin);
        m_World.reset();
        if (m_MadeState)
            DestroyGUIState();
    }

    Ref<GUISkin> MakeSkin()
    {
        Ref<GUISkin> skin = OrvexEngine::ScriptableObject::CreateInstance<GUISkin>();
        m_Skins.push_back(skin);
        return skin;
    }

    // A current event of the type, as the dispatch sets it.
    void SetCurrentEvent(int32_t type)
    {
        // Only the type is written, straight into the native event; the other fields stay as a new
        // event has them. The static is put back in TearDown.
        OrvexEngine::Event* event = OrvexEngine::Event::New();
        static_cast<InputEvent*>(event->m_Ptr)->type = type;
        OrvexEngine::Event::s_Current = event;
    }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    std::vector<Ref<GUISkin>> m_Skins;
    bool m_MadeState = false;
    OrvexEngine::Event* m_PreviousEvent = nullptr;
    GUISkin* m_PreviousSkin = nullptr;
};
} // namespace

// --- Skins -----------------------------------------------------------------------------------------

TEST_F(GUISkinAndStylesTest, ANewSkinHasOneNullCustomStyleDefaultSettingsAndAFullCache)
{
    Ref<GUISkin> skin = MakeSkin();
    ASSERT_TRUE(static_cast<bool>(skin));
    ASSERT_NE(skin->m_CustomStyles, nullptr);
    EXPECT_EQ(skin->m_CustomStyles->m_Length, 1);
    // The array has one element but no style in it, so code that walks the custom styles has to
    // cope with null elements.
    EXPECT_EQ((*skin->m_CustomStyles)[0], nullptr);
    const OrvexEngine::GUISettings* settings = skin->get_settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->m_DoubleClickSelectsWord);
    EXPECT_TRUE(settings->m_TripleClickSelectsLine);
    // The script colour is rebuilt as a native one to compare all four channels in a single check.
    EXPECT_EQ(ColorRGBAf(settings->m_CursorColor.r, settings->m_CursorColor.g, settings->m_CursorColor.b,
                         settings->m_CursorColor.a),
              ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(settings->m_CursorFlashSpeed, -1.0f);
    EXPECT_EQ(ColorRGBAf(settings->m_SelectionColor.r, settings->m_SelectionColor.g, settings->m_SelectionColor.b,
                         settings->m_SelectionColor.a),
              ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f));
    skin->BuildStyleCache();
    ASSERT_NE(skin->styles, nullptr);
    // One for each built-in slot. The null custom style adds no entry, otherwise there would be
    // 21.
    EXPECT_EQ(skin->styles->m_Count, 20);
    // The serialized fields keep their order.
    const Managed::ClassRecord* klass = Managed::ClassOf<GUISkin>();
    // Collects the instance fields in declaration order. Statics such as the current skin are left
    // out, as they would shift the indices checked below.
    std::vector<std::string> fields;
    for (const Managed::FieldRecord* field : klass->m_Fields)
        if (!field->IsStatic())
            fields.push_back(field->m_Name);
    // One font, twenty styles at 1 to 20, the custom styles at 21 and the settings at 22 make 23.
    // More fields may follow, but inserting or moving one among these changes the serialized
    // layout. The assert also guards the indexing.
    ASSERT_GE(fields.size(), 23u);
    EXPECT_EQ(fields[0], "m_Font");
    EXPECT_EQ(fields[1], "m_box");
    EXPECT_EQ(fields[20], "m_ScrollView");
    EXPECT_EQ(fields[21], "m_CustomStyles");
    EXPECT_EQ(fields[22], "m_Settings");
}

TEST_F(GUISkinAndStylesTest, ANullBuiltinStyleGetsAFreshOneNamedForItsSlot)
{
    Ref<GUISkin> skin = MakeSkin();
    OrvexEngine::GUIStyle* saved = OrvexEngine::GUIStyle::New();
    saved->set_name(Text("Saved Under Another Name"));
    // Two cases side by side: a slot holding a style under a foreign name, and a slot holding
    // nothing.
    skin->m_button = saved;
    skin->m_label = nullptr;
    skin->BuildStyleCache();
    // The look-up ignores case, so "LABEL" reaches the slot named "label".
    OrvexEngine::GUIStyle* label = skin->FindStyle(Text("LABEL"));
    ASSERT_NE(label, nullptr);
    // The style made for the empty slot is stored in the skin as well as in the cache, so the
    // property and the look-up return one object.
    EXPECT_EQ(label, skin->get_label());
    EXPECT_EQ(Utf8(label->get_name()), "label");
    // A built-in style carries its slot's name whatever it was saved with.
    EXPECT_EQ(skin->FindStyle(Text("Button")), saved);
    // The name is changed on the saved style itself, not on a copy; its former name is gone once
    // the cache is built.
    EXPECT_EQ(Utf8(saved->get_name()), "button");
}

TEST_F(GUISkinAndStylesTest, CustomStylesReplaceEntriesIgnoringCaseAndEnumerateAfterTheBuiltinOnes)
{
    Ref<GUISkin> skin = MakeSkin();
    auto* customs =
        static_cast<Managed::Array<OrvexEngine::GUIStyle*>*>(Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GUIStyle>(), 5));
    // Covers the cases in one array: two names differing only in case, one equal to a built-in
    // name, one element left null and one plain addition.
    const char* names[] = {"Title", "TITLE", "BUTTON", nullptr, "Footer"};
    for (int i = 0; i < 5; ++i)
        if (names[i] != nullptr)
        {
            (*customs)[i] = OrvexEngine::GUIStyle::New();
            (*customs)[i]->set_name(Text(names[i]));
        }
    // The setter rebuilds the cache, so the look-ups below need no BuildStyleCache call.
    skin->set_customStyles(customs);
    // The later of two names differing in case wins.
    EXPECT_EQ(skin->FindStyle(Text("title")), (*customs)[1]);
    // A custom style named like a slot replaces it in look-ups; the slot's property does not change.
    EXPECT_EQ(skin->FindStyle(Text("button")), (*customs)[2]);
    // The cache and the slot's field part ways here: look-ups by name give the custom style, while
    // get_button still returns the built-in one.
    EXPECT_NE(skin->get_button(), (*customs)[2]);
    EXPECT_EQ(Utf8(skin->get_button()->get_name()), "button");
    EXPECT_EQ(skin->FindStyle(Text("nothing")), nullptr);

    std::vector<Managed::ObjectHeader*> order;
    for (Managed::DictionaryValueEnumerator* e = skin->GetEnumerator(); e->MoveNext();)
        order.push_back(e->get_Current());
    // Twenty built-in entries, one for Title and TITLE together and one for Footer. BUTTON takes
    // over an existing entry and the null element is skipped, so five elements add just two.
    ASSERT_EQ(order.size(), 22u);
    for (size_t i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(kBuiltinStyleNames[i]);
        // The replaced "button" entry keeps its slot.
        const Managed::ObjectHeader* expected =
            i == 1 ? (*customs)[2] : skin->FindStyle(Text(kBuiltinStyleNames[i]));
        // Index 1 is "button", whose entry now holds the custom style in its old place. The other
        // nineteen are compared with what a look-up by name returns.
        EXPECT_EQ(order[i], expected);
    }
    // Replacing a value keeps the entry's position, so TITLE stands where Title was added, before
    // Footer.
    EXPECT_EQ(order[20], (*customs)[1]);
    EXPECT_EQ(order[21], (*customs)[4]);
    EXPECT_EQ(Utf8(static_cast<OrvexEngine::GUIStyle*>(order[20])->get_name()), "TITLE");

    // A null name is the dictionary's argument-null exception.
    const Raised raised = CatchRaise([&] { skin->FindStyle(nullptr); });
    EXPECT_EQ(raised.className, "ArgumentNullException");
}

TEST_F(GUISkinAndStylesTest, AMissingStyleWarnsAndGivesTheRedStretchingErrorStyle)
{
    Ref<GUISkin> skin = MakeSkin();
    skin->set_name(Text("Game Skin"));
    // The warning text ends with the type of the current event, so one must be set before a
    // missing style is looked up.
    SetCurrentEvent(kInputEventRepaint);
    LogCapture log;
    OrvexEngine::GUIStyle* style = skin->GetStyle(Text("NoSuchStyle"));
    // The fallback is the shared error style, so a caller gets a usable, clearly visible style
    // instead of null.
    EXPECT_EQ(style, GUISkin::get_error());
    EXPECT_EQ(LogCapture::Messages(kLogTypeWarning),
              std::vector<std::string>{"Unable to find style 'NoSuchStyle' in skin 'Game Skin' Repaint"});
    EXPECT_TRUE(style->get_stretchHeight());
    EXPECT_EQ(RecordOf(style).m_Normal.m_TextColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // A found style warns nothing.
    EXPECT_EQ(skin->GetStyle(Text("Box")), skin->get_box());
    EXPECT_EQ(LogCapture::Messages(kLogTypeWarning).size(), 1u);

    // Without a current event the look-up of a missing style raises.
    OrvexEngine::Event::s_Current = nullptr;
    // The message cannot be put together without an event type, so the error is raised before a
    // fallback style is returned.
    const Raised raised = CatchRaise([&] { skin->GetStyle(Text("NoSuchStyle")); });
    EXPECT_EQ(raised.className, "NullReferenceException");
}

TEST_F(GUISkinAndStylesTest, ADestroyedSkinLogsAndFindsNothing)
{
    Ref<GUISkin> skin = MakeSkin();
    // Destroying the skin makes the Ref test as null, but the managed object is still there. The
    // raw pointer lets the test call methods on it, as a script holding an old reference could.
    GUISkin* raw = skin.Get();
    OrvexEngine::Object::DestroyImmediate(skin);
    SetCurrentEvent(kInputEventLayout);
    LogCapture log;
    EXPECT_EQ(raw->FindStyle(Text("box")), nullptr);
    // Read before GetStyle runs, so the list holds just what FindStyle logged.
    EXPECT_EQ(LogCapture::Messages(kLogTypeError), std::vector<std::string>{"GUISkin is NULL"});
    // GetStyle falls back to the error style after its warning.
    EXPECT_EQ(raw->GetStyle(Text("box")), GUISkin::get_error());
    // The skin's name reads as empty after destruction, hence the bare quotes in the text.
    EXPECT_EQ(LogCapture::Messages(kLogTypeWarning),
              std::vector<std::string>{"Unable to find style 'box' in skin '' Layout"});
}

TEST_F(GUISkinAndStylesTest, ApplyWithoutCustomStylesLogsAndBuildsTheBuiltinOnes)
{
    Ref<GUISkin> skin = MakeSkin();
    LogCapture log;
    // Null is accepted by the setter: it logs a plain message, not a warning or an error, and
    // still builds the twenty built-in entries.
    skin->set_customStyles(nullptr);
    EXPECT_EQ(LogCapture::Messages(kLogTypeLog), std::vector<std::string>{"custom styles is null"});
    ASSERT_NE(skin->styles, nullptr);
    EXPECT_EQ(skin->styles->m_Count, 20);
}

TEST_F(GUISkinAndStylesTest, MakeCurrentSetsTheCurrentSkinThenCallsTheSkinChangedDelegate)
{
    Ref<GUISkin> skin = MakeSkin();
    // Statics, because the listener is a static function with no captures to report through. They
    // are set again below so that a repeated run in the same process starts from zero.
    static GUISkin* s_SeenCurrent = nullptr;
    static int s_Calls = 0;
    s_SeenCurrent = nullptr;
    s_Calls = 0;
    struct Listener
    {
        static Managed::ObjectHeader* Changed(const Managed::MethodRecord&, Managed::ObjectHeader*, void**)
        {
            ++s_Calls;
            // Takes the current skin at the moment of the call. Checking it afterwards proves the
            // order: had the delegate run first, this would hold the previous skin.
            s_SeenCurrent = GUISkin::current;
            return nullptr;
        }
    };
    // Static storage, because the delegate is given the address of this record and calls through
    // its invoker.
    static Managed::MethodRecord method{};
    method.m_Name = "Changed";
    method.m_Flags = Managed::kMethodStatic;
    method.m_Invoker = &Listener::Changed;
    OrvexEngine::SkinChangedDelegate* previous = GUISkin::m_SkinChanged;
    // The target is null to match the static flag on the method. The delegate that was there is
    // saved first and put back after the call.
    GUISkin::m_SkinChanged = OrvexEngine::SkinChangedDelegate::New(nullptr, &method);
    skin->MakeCurrent();
    GUISkin::m_SkinChanged = previous;
    EXPECT_EQ(GUISkin::current, skin.Get());
    EXPECT_EQ(s_Calls, 1);
    EXPECT_EQ(s_SeenCurrent, skin.Get());
}

// --- Styles, states and offsets -----------------------------------------------------------------

TEST_F(GUISkinAndStylesTest, LineHeightRoundsTheNativeHeightHalvesAwayFromZero)
{
    InternalCallSlotBase* slot = GUIStyleSlotNamed("OrvexEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)");
    ASSERT_NE(slot, nullptr);
    struct Case
    {
        float native;
        float expected;
    };
    // The replacement must be a plain function pointer, and a lambda converts to one only without
    // captures, so the value reaches it through a static.
    static float s_Native = 0.0f;
    // 14.5 is the telling case: rounding halves to even would give 14, here it must be 15. 15.5
    // gives 16 under either rule, and 14.49 shows that values below the half go down.
    for (const Case& c : {Case{14.5f, 15.0f}, Case{14.49f, 14.0f}, Case{0.0f, 0.0f}, Case{15.5f, 16.0f}})
    {
        SCOPED_TRACE(c.native);
        s_Native = c.native;
        float (*standIn)(void*) = [](void*) { return s_Native; };
        // Installed for a single reading and taken out before the check, so the other tests see
        // the real native.
        InternalCallFunction real = slot->Exchange(reinterpret_cast<InternalCallFunction>(standIn));
        const float height = OrvexEngine::GUIStyle::New()->get_lineHeight();
        slot->Exchange(real);
        EXPECT_EQ(height, c.expected);
    }
}

TEST_F(GUISkinAndStylesTest, HeightDependsOnWidthOnlyForUnfixedWrappingStylesWithText)
{
    struct Case
    {
        const char* label;
        float fixedHeight;
        bool wordWrap;
        int32_t imagePosition;
        bool expected;
    };
    // The first case meets all three conditions: no fixed height, word wrap on, and an image
    // position that shows text. The others each break exactly one of them, so a failing label
    // names the condition at fault.
    const Case cases[] = {
        {"wrapping text", 0.0f, true, kGUIStyleImageLeft, true},
        {"fixed height", 20.0f, true, kGUIStyleImageLeft, false},
        {"image only", 0.0f, true, kGUIStyleImageOnly, false},
        {"no word wrap", 0.0f, false, kGUIStyleImageLeft, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        OrvexEngine::GUIStyle* style = OrvexEngine::GUIStyle::New();
        // Written into the native record directly, so the getter is tested apart from the setters.
        RecordOf(style).m_FixedHeight = c.fixedHeight;
        RecordOf(style).m_WordWrap = c.wordWrap ? 1 : 0;
        RecordOf(style).m_ImagePosition = c.imagePosition;
        EXPECT_EQ(style->get_isHeightDependantOnWidth(), c.expected);
    }
}

TEST_F(GUISkinAndStylesTest, StyleAccessorsReadAndWriteTheNativeRecord)
{
    OrvexEngine::GUIStyle* style = OrvexEngine::GUIStyle::New();
    ::GUIStyle& record = RecordOf(style);
    // A default record: stretch width on, height off, no name.
    EXPECT_TRUE(style->get_stretchWidth());
    EXPECT_FALSE(style->get_stretchHeight());
    EXPECT_EQ(Utf8(style->get_name()), "");
    style->set_name(Text("Title"));
    EXPECT_EQ(record.m_Name, "Title");
    // A null name is stored as an empty one, not refused.
    style->set_name(nullptr);
    EXPECT_EQ(record.m_Name, "");
    style->set_stretchWidth(false);
    style->set_stretchHeight(true);
    EXPECT_EQ(record.m_StretchWidth, 0);
    EXPECT_EQ(record.m_StretchHeight, 1);
    // Now the other direction: the record is changed behind the wrapper's back, and the getters
    // must show it, so the wrapper cannot keep copies of these values.
    record.m_FixedWidth = 12.5f;
    record.m_ImagePosition = kGUIStyleTextOnly;
    EXPECT_EQ(style->get_fixedWidth(), 12.5f);
    EXPECT_EQ(style->get_imagePosition(), OrvexEngine::ImagePosition::TextOnly);
    // The wrappers of parts point into the record, made once each.
    EXPECT_EQ(style->get_padding()->m_Ptr, &record.m_Padding);
    // Comparing addresses shows that a part is no copy: writing through the wrapper changes the
    // style's own record.
    EXPECT_EQ(style->get_margin()->m_Ptr, &record.m_Margin);
    EXPECT_EQ(style->get_border()->m_Ptr, &record.m_Border);
    EXPECT_EQ(style->get_overflow()->m_Ptr, &record.m_Overflow);
    EXPECT_EQ(style->get_normal()->m_Ptr, &record.m_Normal);
    EXPECT_EQ(style->get_onFocused()->m_Ptr, &record.m_OnFocused);
    EXPECT_EQ(style->get_normal(), style->get_normal());
    // The part holds a reference to its style because its pointer leads into the style's memory.
    // The lifetime test further down depends on it.
    EXPECT_EQ(style->get_normal()->m_SourceStyle, style);
    EXPECT_EQ(Utf8(style->ToString()), "GUIStyle ''");
    style->set_name(Text("label"));
    EXPECT_EQ(Utf8(style->ToString()), "GUIStyle 'label'");
    EXPECT_EQ(OrvexEngine::GUIStyle::get_none(), OrvexEngine::GUIStyle::get_none());
}

TEST_F(GUISkinAndStylesTest, DrawWithANullContentLogsAndDrawsNothing)
{
    OrvexEngine::GUIStyle* style = OrvexEngine::GUIStyle::New();
    LogCapture log;
    // A null content is reported through the log and not raised, so the caller goes on after the
    // call.
    style->Draw(OrvexEngine::Rect(0.0f, 0.0f, 10.0f, 10.0f), nullptr, 3);
    EXPECT_EQ(LogCapture::Messages(kLogTypeError),
              std::vector<std::string>{"Style.Draw may not be called with GUIContent that is null."});
}

TEST_F(GUISkinAndStylesTest, AnOffsetRemovesItsSidesSumsThemAndPrintsThem)
{
    // The order of the arguments is left, right, top, bottom, as the printed form below confirms.
    OrvexEngine::RectOffset* offset = OrvexEngine::RectOffset::New(10, 20, 5, 5);
    const OrvexEngine::Rect removed = offset->Remove(OrvexEngine::Rect(0.0f, 0.0f, 100.0f, 50.0f));
    // x = 0 + 10 and y = 0 + 5; the width is 100 - 10 - 20 = 70 and the height 50 - 5 - 5 = 40.
    EXPECT_EQ(removed, OrvexEngine::Rect(10.0f, 5.0f, 70.0f, 40.0f));
    EXPECT_EQ(offset->get_horizontal(), 30);
    EXPECT_EQ(offset->get_vertical(), 10);
    EXPECT_EQ(Utf8(offset->ToString()), "RectOffset (l:10 r:20 t:5 b:5)");
    // Larger than the rectangle: negative sizes, no clamping.
    OrvexEngine::RectOffset* wide = OrvexEngine::RectOffset::New(60, 60, 0, 0);
    // 100 - 60 - 60 = -20: the size is returned as computed, so callers must be ready for a
    // negative one.
    EXPECT_EQ(wide->Remove(OrvexEngine::Rect(0.0f, 0.0f, 100.0f, 50.0f)).m_Width, -20.0f);
    // A fresh offset is all zeros and owns its record.
    OrvexEngine::RectOffset* fresh = OrvexEngine::RectOffset::New();
    EXPECT_EQ(fresh->get_horizontal(), 0);
    // No source style means that the record belongs to the offset itself and is not part of a
    // style's.
    EXPECT_EQ(fresh->m_SourceStyle, nullptr);
    // An offset without a record raises "GetRef" rather than crash.
    auto* empty = static_cast<OrvexEngine::RectOffset*>(Managed::ObjectNew(Managed::ClassOf<OrvexEngine::RectOffset>()));
    // The object was allocated without running a constructor, so its record pointer is still null.
    const Raised raised = CatchRaise([&] { empty->Remove(OrvexEngine::Rect(0.0f, 0.0f, 1.0f, 1.0f)); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "GetRef");
}

// Every side's native checks the record as the other checked natives do: "GetRef".
TEST_F(GUISkinAndStylesTest, EveryOffsetNativeWithoutARecordRaisesGetRef)
{
    // ObjectNew runs no constructor, which is the way to get an offset without a record; New would
    // make one.
    auto* empty = static_cast<OrvexEngine::RectOffset*>(Managed::ObjectNew(Managed::ClassOf<OrvexEngine::RectOffset>()));
    // The getters and setters of the four sides and the two sums. Storing them as functions lets
    // one loop apply the same check and name the call that fails.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"get_left", [&] { empty->get_left(); }},          {"set_left", [&] { empty->set_left(1); }},
        {"get_right", [&] { empty->get_right(); }},        {"set_right", [&] { empty->set_right(1); }},
        {"get_top", [&] { empty->get_top(); }},            {"set_top", [&] { empty->set_top(1); }},
        {"get_bottom", [&] { empty->get_bottom(); }},      {"set_bottom", [&] { empty->set_bottom(1); }},
        {"get_horizontal", [&] { empty->get_horizontal(); }}, {"get_vertical", [&] { empty->get_vertical(); }},
    };
    for (const auto& [name, call] : calls)
    {
        const Raised raised = CatchRaise(call);
        EXPECT_EQ(raised.className, "NullReferenceException") << name;
        EXPECT_EQ(raised.message, "GetRef") << name;
    }
}

TEST_F(GUISkinAndStylesTest, AFreeStandingStateStartsBlackWithoutBackground)
{
    OrvexEngine::GUIStyleState* state = OrvexEngine::GUIStyleState::New();
    ASSERT_NE(state->m_Ptr, nullptr);
    // A reference to the live record, so the write through the script object below is visible here
    // without fetching it again.
    const ::GUIStyleState& record = *static_cast<::GUIStyleState*>(state->m_Ptr);
    EXPECT_EQ(record.m_Background, 0);
    EXPECT_EQ(record.m_TextColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(state->m_SourceStyle, nullptr);
    EXPECT_FALSE(static_cast<bool>(state->GetBackgroundInternal()));
    state->set_textColor(OrvexEngine::Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(record.m_TextColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
}

TEST_F(GUISkinAndStylesTest, TheRecordNativesMakeOnceFreeOnceAndCheckThePartIndex)
{
    // The two natives are called through their slots, because the test has to run them at moments
    // the script class would not choose itself.
    InternalCallSlotBase* init = GUIStyleSlotNamed("OrvexEngine.RectOffset::Init()");
    InternalCallSlotBase* cleanup = GUIStyleSlotNamed("OrvexEngine.RectOffset::Cleanup()");
    ASSERT_NE(init, nullptr);
    ASSERT_NE(cleanup, nullptr);
    using Native = void (*)(ScriptingObjectPtr);
    OrvexEngine::RectOffset* offset = OrvexEngine::RectOffset::New(1, 2, 3, 4);
    void* record = offset->m_Ptr;
    // A second Init keeps the record and its values.
    reinterpret_cast<Native>(init->GetFunction())(offset);
    // A replaced pointer would mean a second record had been made while the first was still
    // allocated.
    EXPECT_EQ(offset->m_Ptr, record);
    // Bottom was given as 4, so the values were not set back to zeros either.
    EXPECT_EQ(offset->get_bottom(), 4);
    // Cleanup frees and clears the field; a second one does nothing; the readers then raise.
    reinterpret_cast<Native>(cleanup->GetFunction())(offset);
    // Clearing the field is what makes the second Cleanup harmless: it finds no record and so does
    // not free the same memory twice.
    EXPECT_EQ(offset->m_Ptr, nullptr);
    reinterpret_cast<Native>(cleanup->GetFunction())(offset);
    EXPECT_EQ(CatchRaise([&] { offset->get_left(); }).className, "NullReferenceException");
    EXPECT_EQ(CatchRaise([&] { offset->Remove(OrvexEngine::Rect(0.0f, 0.0f, 1.0f, 1.0f)); }).message, "GetRef");

    // The style's parts are reached by index 0 to 7 and 0 to 3 only.
    InternalCallSlotBase* statePtr = GUIStyleSlotNamed("OrvexEngine.GUIStyle::GetStyleStatePtr(System.Int32)");
    ASSERT_NE(statePtr, nullptr);
    using PartNative = void* (*)(ScriptingObjectPtr, int32_t);
    OrvexEngine::GUIStyle* style = OrvexEngine::GUIStyle::New();
    // Index 7 is the last of the eight states, the focused one of the "on" set. Index 8 is one
    // past the end and must raise instead of returning an address outside the states.
    EXPECT_EQ(reinterpret_cast<PartNative>(statePtr->GetFunction())(style, 7), &RecordOf(style).m_OnFocused);
    EXPECT_EQ(CatchRaise([&] { reinterpret_cast<PartNative>(statePtr->GetFunction())(style, 8); }).className,
              "IndexOutOfRangeException");
}

namespace
{
// Made in a frame of its own, so no register or stack slot of the test keeps the style.
__attribute__((noinline)) void KeepOnlyTheStateOfANewStyle()
{
    OrvexEngine::GUIStyle* style = OrvexEngine::GUIStyle::New();
    // Just the state is stored. After the return the style can be reached only through the state's
    // reference to it.
    GUIStateProbeHolder::s_Kept = style->get_hover();
}
} // namespace

TEST_F(GUISkinAndStylesTest, AStateOfAStyleWritesIntoItAndKeepsTheStyleAliveWhenItsWrapperGoes)
{
    KeepOnlyTheStateOfANewStyle();
    // From here the handle keeps the state alive. The static is cleared next, so that the handle
    // is the one root the test leaves.
    uint32_t handle = Managed::GCHandleNew(GUIStateProbeHolder::s_Kept);
    GUIStateProbeHolder::s_Kept = nullptr;
    // Collection finds dead objects, their finalizers run next, and releases queued for the main
    // thread come last. Several rounds give objects that were freed in stages the time to go
    // completely.
    for (int round = 0; round < 3; ++round)
    {
        Managed::GarbageCollect();
        Managed::WaitForPendingFinalizers();
        Managed::DrainMainThreadReleases();
    }
    auto* state = static_cast<OrvexEngine::GUIStyleState*>(Managed::GCHandleGetTarget(handle));
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->m_SourceStyle, nullptr);
    // The style's record is still there (AddressSanitizer would see a freed one).
    state->set_textColor(OrvexEngine::Color(1.0f, 0.5f, 0.0f, 1.0f));
    // Written through the state and read through the style, which shows that both still share one
    // record after the collections.
    EXPECT_EQ(RecordOf(state->m_SourceStyle).m_Hover.m_TextColor, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(state->m_Ptr, &RecordOf(state->m_SourceStyle).m_Hover);
    // Until it is freed the handle would keep the state, and with it the style, alive past the
    // test.
    Managed::GCHandleFree(handle);
}

// --- GUIUtility ---------------------------------------------------------------------------------

TEST_F(GUISkinAndStylesTest, CheckOnGUIRaisesOutsideAPassOnly)
{
    // The check depends on the depth alone: 0 means no GUI call is running, 1 stands for being
    // inside one. Setting it by hand spares the test a whole pass.
    GetGUIState().guiDepth = 0;
    const Raised outside = CatchRaise([] { OrvexEngine::GUIUtility::CheckOnGUI(); });
    EXPECT_EQ(outside.className, "ArgumentException");
    EXPECT_EQ(outside.message, "You can only call GUI functions from inside OnGUI.");
    GetGUIState().guiDepth = 1;
    const Raised inside = CatchRaise([] { OrvexEngine::GUIUtility::CheckOnGUI(); });
    EXPECT_FALSE(inside.raised);
}

TEST_F(GUISkinAndStylesTest, BeginGUIMakesTheDefaultSkinCurrentAndClearsChanged)
{
    GetGUIState().guiDepth = 1;
    // Set beforehand, because a flag that is already 0 would not show that BeginGUI clears it.
    GetGUIState().changed = 1;
    Ref<GUISkin> skin = MakeSkin();
    // The default skin as the native answers it.
    static GUISkin* s_Default = nullptr;
    s_Default = skin.Get();
    InternalCallSlotBase* slot = GUIStyleSlotNamed("OrvexEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)");
    ASSERT_NE(slot, nullptr);
    ScriptingObjectPtr (*standIn)(int32_t) = [](int32_t) -> ScriptingObjectPtr { return s_Default; };
    InternalCallFunction real = slot->Exchange(reinterpret_cast<InternalCallFunction>(standIn));
    // Emptied first, so the skin found afterwards can have come only from BeginGUI.
    GUISkin::current = nullptr;
    // Skin mode 2, owner 77 and layout off. The first two must turn up in the statics checked
    // below.
    OrvexEngine::GUIUtility::BeginGUI(2, 77, 0);
    slot->Exchange(real);
    EXPECT_EQ(GUISkin::current, skin.Get());
    EXPECT_EQ(GetGUIState().changed, 0);
    EXPECT_EQ(OrvexEngine::GUIUtility::s_SkinMode, 2);
    EXPECT_EQ(OrvexEngine::GUIUtility::s_OriginalID, 77);

    // EndGUI needs the current event; it raises the null reference without one.
    OrvexEngine::Event::s_Current = nullptr;
    // The reference is missing on purpose; with an event set, the second call below goes through,
    // there with layout off.
    const Raised raised = CatchRaise([] { OrvexEngine::GUIUtility::EndGUI(1); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    SetCurrentEvent(kInputEventLayout);
    const Raised none = CatchRaise([] { OrvexEngine::GUIUtility::EndGUI(0); });
    EXPECT_FALSE(none.raised);
}

TEST_F(GUISkinAndStylesTest, StateObjectsPersistPerControlIDAndAreReplacedByAnotherType)
{
    using OrvexEngine::GUIStateObjects;
    // Nothing is stored under this ID yet, so the call creates the object. Asking again with the
    // same type must return that object, or a control would lose its state between events.
    OrvexEngine::TextEditor* first = GUIStateObjects::GetStateObject<OrvexEngine::TextEditor>(5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GUIStateObjects::GetStateObject<OrvexEngine::TextEditor>(5), first);
    // Through the System.Type form, as scripts call it.
    ScriptingObjectPtr type = ScriptingClassGetSystemType(Managed::ClassOf<OrvexEngine::TextEditor>());
    EXPECT_EQ(OrvexEngine::GUIUtility::GetStateObject(type, 5), first);
    // An ID holds one object. Asking with another type drops the TextEditor and puts a GUIContent
    // in its place.
    OrvexEngine::GUIContent* other = GUIStateObjects::GetStateObject<OrvexEngine::GUIContent>(5);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Managed::ObjectGetClass(other), Managed::ClassOf<OrvexEngine::GUIContent>());
    // The first editor is not brought back: going back to its type makes a new object, which then
    // persists as before.
    OrvexEngine::TextEditor* fresh = GUIStateObjects::GetStateObject<OrvexEngine::TextEditor>(5);
    EXPECT_NE(fresh, first);
    EXPECT_EQ(GUIStateObjects::GetStateObject<OrvexEngine::TextEditor>(5), fresh);
    // Other IDs have their own.
    EXPECT_NE(GUIStateObjects::GetStateObject<OrvexEngine::TextEditor>(6), fresh);

    // State objects are made by their parameterless constructor, and a class without one raises
    // instead of giving an object that was not constructed.
    const Raised noConstructor = CatchRaise(
        [] { GUIStateObjects::GetStateObject(Managed::ClassOf<GUIStateProbeWithoutDefault>(), 7); });
    EXPECT_EQ(noConstructor.className, "MissingMethodException");
    const Raised noType = CatchRaise([] { OrvexEngine::GUIUtility::GetStateObject(nullptr, 7); });
    EXPECT_EQ(noType.className, "ArgumentNullException");
}

TEST_F(GUISkinAndStylesTest, TheCopyBufferReadsEmptyFirstThenWhatWasWritten)
{
    // The buffer is global and may hold text from earlier code, so it is emptied before the first
    // read and again at the end.
    GUICopyBuffer().clear();
    EXPECT_EQ(Utf8(OrvexEngine::GUIUtility::get_systemCopyBuffer()), "");
    // The last two bytes are one accented letter in UTF-8. They check that text outside ASCII
    // survives the way into the native buffer and back.
    OrvexEngine::GUIUtility::set_systemCopyBuffer(Text("abc\xC3\xA9"));
    EXPECT_EQ(Utf8(OrvexEngine::GUIUtility::get_systemCopyBuffer()), "abc\xC3\xA9");
    GUICopyBuffer().clear();
}

TEST_F(GUISkinAndStylesTest, ControlIDsAndTheKeyboardControlGoThroughTheGUIState)
{
    GetGUIState().guiDepth = 1;
    const int32_t a = OrvexEngine::GUIUtility::GetControlID(OrvexEngine::FocusType::Passive);
    // The overload with a hint. Two requests in the same pass must not get the same ID, whichever
    // overload they use.
    const int32_t b = OrvexEngine::GUIUtility::GetControlID(12, OrvexEngine::FocusType::Keyboard);
    EXPECT_NE(a, b);
    OrvexEngine::GUIUtility::set_keyboardControl(b);
    EXPECT_EQ(OrvexEngine::GUIUtility::get_keyboardControl(), b);
    // Read from the state itself to show that the property is not kept on the script side. The hot
    // control below sits in the state's shared part instead.
    EXPECT_EQ(GetGUIState().keyboardControl, b);
    OrvexEngine::GUIUtility::set_keyboardControl(0);
    OrvexEngine::GUIUtility::set_hotControl(a);
    EXPECT_EQ(GetGUIState().shared->hotControl, a);
    // Both controls are released, since a GUI state this fixture did not create lives on after the
    // test.
    OrvexEngine::GUIUtility::set_hotControl(0);
}
