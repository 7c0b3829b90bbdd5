// The scripts' immediate-mode GUI: GUIContent's scratch contents, TextEditor's editing (one table),
// its scroll offset over stand-in measuring natives, GUI's texture draw against a recording
// Graphics.DrawTexture native, the controls over recording natives, and the touch-screen text
// field typed into through the shell's on-screen keyboard.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/UIKit/SystemKeyboard.h"
#include "Platform/UIKit/Toolbar.h"
#include "Platform/UIKit/View.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IosPlayerGlue/KeyboardDelegate.h"
#include "Runtime/IosPlayerGlue/TouchScreenKeyboard.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUISkin.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/Graphics.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ScriptHelperClasses.h"
#include "ScriptApi/TextEditor.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TouchScreenKeyboard.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace GUIApiTesting
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::Event;
using OrvexEngine::GUI;
using OrvexEngine::GUIContent;
using OrvexEngine::GUISkin;
using OrvexEngine::GUIStateObjects;
using OrvexEngine::GUIStyle;
using OrvexEngine::GUIUtility;
using OrvexEngine::InternalDrawTextureArguments;
using OrvexEngine::Material;
using OrvexEngine::Rect;
using OrvexEngine::Ref;
using OrvexEngine::ScaleMode;
using OrvexEngine::TextEditor;
using OrvexEngine::Texture;
using OrvexEngine::TouchScreenKeyboard;
using OrvexEngine::Vector2;
using OrvexEngine::WindowFunction;

// Gives the tests managed strings from literals, since the script API under test takes managed
// string objects rather than C strings.
Managed::StringObject* S(const char* text)
{
    return Managed::StringNew(text);
}

// Reads a managed string back for comparison. A null string becomes the marker text, so an
// expected "" fails when the code left null instead of an empty string.
std::string U(Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string("<null>");
}

// --- Stand-in natives ----------------------------------------------------------------------------

struct DrawnStyle
{
    // The native style pointer, compared in the tests with m_Ptr of the GUIStyle that was passed
    // in, not with the managed wrapper.
    void* style;
    std::string text;
    int32_t controlID;
    bool on;
};
// One texture draw, copied field by field out of the native's argument block, so the record stays
// readable after the call has returned.
struct DrawnTexture
{
    Rect screenRect;
    Rect sourceRect;
    Texture* texture;
    Color32 color;
    Material* mat;
};
struct NativeCall
{
    std::string what;
    void* style;
    std::string text;
};

std::vector<DrawnStyle>& StyleDraws()
{
    static std::vector<DrawnStyle> draws;
    return draws;
}
std::vector<DrawnTexture>& TextureDraws()
{
    static std::vector<DrawnTexture> draws;
    return draws;
}
std::vector<NativeCall>& ControlCalls()
{
    static std::vector<NativeCall> calls;
    return calls;
}

// Takes the text out at the time of the call. The content may be the shared scratch object, which
// the next Temp call overwrites and the end of a pass clears, so keeping the pointer would show a
// later state.
std::string ContentText(ScriptingObjectPtr content)
{
    return content != nullptr ? U(reinterpret_cast<GUIContent*>(content)->m_Text) : std::string("<no content>");
}

// Records the draw and ignores the rectangle; the tests that read StyleDraws check style, text,
// control ID and the on flag.
void StandInDraw2(void* style, Rectf*, ScriptingObjectPtr content, int32_t controlID, bool on)
{
    StyleDraws().push_back({style, ContentText(content), controlID, on});
}
void StandInDrawTexture(InternalDrawTextureArguments* arguments)
{
    TextureDraws().push_back(
        {arguments->screenRect, arguments->sourceRect, arguments->texture, arguments->color, arguments->mat});
}
void StandInDoLabel(Rectf*, ScriptingObjectPtr content, void* style)
{
    ControlCalls().push_back({"label", style, ContentText(content)});
}
// Reports a press each time, so a test can tell that GUI::Button hands the native's answer back to
// the script.
bool StandInDoButton(Rectf*, ScriptingObjectPtr content, void* style)
{
    ControlCalls().push_back({"button", style, ContentText(content)});
    return true;
}

// The measuring natives answer what the test sets.
Vector2f& MeasuredSize()
{
    static Vector2f size;
    return size;
}
Vector2f& MeasuredCursor()
{
    static Vector2f cursor;
    return cursor;
}
void StandInCalcSize(void*, ScriptingObjectPtr, Vector2f* out)
{
    *out = MeasuredSize();
}
float StandInCalcHeight(void*, ScriptingObjectPtr, float)
{
    return MeasuredSize().y;
}
// A fraction on purpose of the scroll test: its vertical expectation holds only if the line height
// reaches the formula rounded up to 15.
float StandInLineHeight(void*)
{
    return 14.5f;
}
void StandInCursorPosition(void*, Rectf*, ScriptingObjectPtr, int32_t, Vector2f* out)
{
    *out = MeasuredCursor();
}

// Two stand-in material wrappers the texture draw picks between.
ScriptingObjectPtr& BlendMaterialObject()
{
    // Filled by SetUp with a fresh object before the getter is swapped in. The tests compare the
    // address of this object with the material of the recorded draw.
    static ScriptingObjectPtr object = nullptr;
    return object;
}
ScriptingObjectPtr& BlitMaterialObject()
{
    static ScriptingObjectPtr object = nullptr;
    return object;
}
ScriptingObjectPtr StandInBlend()
{
    return BlendMaterialObject();
}
ScriptingObjectPtr StandInBlit()
{
    return BlitMaterialObject();
}

// An empty managed object that stands for a material. It is used for its identity alone: its
// pointer is cast to Material for comparison, and no Material member is read through it here.
struct MaterialStandIn : Managed::ObjectHeader
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<MaterialStandIn>("GUIApiTests.dll", "GUIApiTests", "MaterialStandIn").Done();
    }
};

// Puts stand-ins into every slot whose text starts with a prefix, and the real ones back.
class SlotSwaps
{
public:
    // Walks the linked list of slots and replaces each one whose text begins with the prefix, so a
    // signature need not be spelled out. A short prefix can hit several slots, and then all of
    // them get the same function, which must fit each signature. A prefix that matches nothing
    // fails the test, for otherwise the real native would run unnoticed.
    void Swap(const char* prefix, InternalCallFunction function)
    {
        bool found = false;
        for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
            if (std::strncmp(slot->GetText(), prefix, std::strlen(prefix)) == 0)
            {
                m_Saved.push_back({slot, slot->Exchange(function)});
                found = true;
            }
        EXPECT_TRUE(found) << prefix;
    }
    // Restores in reverse order. If a slot was swapped twice, first real to A and then A to B, the
    // list holds real, A; going backwards puts A back first and the real one last. Forwards, A
    // would stay installed for later tests.
    ~SlotSwaps()
    {
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
            it->first->Exchange(it->second);
    }

private:
    std::vector<std::pair<InternalCallSlotBase*, InternalCallFunction>> m_Saved;
};

template <typename F> InternalCallFunction Fn(F* f)
{
    return reinterpret_cast<InternalCallFunction>(f);
}

// Held in a global because the image hook is a lambda without captures and has to find the value
// somewhere.
ScriptingImagePtr g_GUIApiEngineImage = nullptr;
// Maps just the Texture2D class ID to its script class, which is what MakeTexture needs for its
// wrapper. Another engine class used in these tests would get null here until it is added.
ScriptingClassPtr GUIApiClassForClassID(int classID)
{
    return classID == Texture2D::kClassID ? Managed::ClassOf<OrvexEngine::Texture2D>() : nullptr;
}

// --- Fixture -------------------------------------------------------------------------------------

class GUIApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The initialiser of a local static runs once per process, so the classes are registered
        // by the first test and reused by the later ones.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            Managed::ClassOf<MaterialStandIn>();
            g_GUIApiEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &GUIApiClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_GUIApiEngineImage; };
        SetScriptingManagerHooks(&hooks);
        RegisterEventInternalCalls();
        RegisterGUIInternalCalls();
        RegisterGUIScriptInternalCalls();
        RegisterGUIStyleInternalCalls();
        RegisterTextureInternalCalls();
        RegisterDebugInternalCalls();
        // The copy buffer outlives a test; without this a paste could see what an earlier test
        // copied.
        GUICopyBuffer().clear();
        // Remembers whether this fixture created the GUI state, so that TearDown destroys it only
        // then and leaves a state that already existed to its owner.
        m_MadeState = GetGUIStatePtr() == nullptr;
        if (m_MadeState)
            CreateGUIState();
        // Set outright and not assumed, because the state may be an older one that another test
        // has changed.
        State().enabled = 1;
        State().clipState.mouseInClip = 1;
        StyleDraws().clear();
        TextureDraws().clear();
        ControlCalls().clear();
        // The swaps follow the registrations above, so the functions saved and later put back are
        // the ones registration left in the slots.
        m_Swaps.Swap("OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", Fn(&StandInDraw2));
        m_Swaps.Swap("OrvexEngine.GUIStyle::Internal_CalcSize", Fn(&StandInCalcSize));
        m_Swaps.Swap("OrvexEngine.GUIStyle::Internal_CalcHeight", Fn(&StandInCalcHeight));
        m_Swaps.Swap("OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
                     Fn(&StandInCursorPosition));
        m_Swaps.Swap("OrvexEngine.GUIStyle::Internal_GetLineHeight", Fn(&StandInLineHeight));
        m_Swaps.Swap("OrvexEngine.Graphics::DrawTexture", Fn(&StandInDrawTexture));
        BlendMaterialObject() = Managed::ObjectNew(Managed::ClassOf<MaterialStandIn>());
        BlitMaterialObject() = Managed::ObjectNew(Managed::ClassOf<MaterialStandIn>());
        m_Swaps.Swap("OrvexEngine.GUI::get_blendMaterial", Fn(&StandInBlend));
        m_Swaps.Swap("OrvexEngine.GUI::get_blitMaterial", Fn(&StandInBlit));
    }
    void TearDown() override
    {
        // Some tests end with a pass still open, and a failed ASSERT can leave one too. They are
        // closed here while the state still exists.
        while (State().guiDepth > 0)
            EndPass();
        State().SetNativeEvent(nullptr);
        // The textures go before the hooks are removed and while the swapped natives are still in
        // place; m_Swaps is a member and restores the slots only when the fixture itself is
        // destroyed, after TearDown.
        for (Texture2D* texture : m_Textures)
            DestroyObjectChecked(texture, false);
        if (m_MadeState)
            DestroyGUIState();
        SetScriptingManagerHooks(nullptr);
    }

    GUIState& State() { return GetGUIState(); }

    // One GUI pass of an event of `type` at the mouse position (x, y).
    void BeginPass(int32_t type, float x = 0.0f, float y = 0.0f)
    {
        // The pass must be open and the master event current before the event is written, since
        // the type and mouse position go into whatever event is current at that time.
        State().BeginOnGUI(&m_ObjectState);
        Event::Internal_MakeMasterEventCurrent();
        InputEvent& event = State().GetCurrentEvent();
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
    }
    void EndPass() { State().EndOnGUI(); }
    // Also usable after EndPass: the current event stays readable, which is how a test sees that a
    // field marked its event as used.
    int32_t CurrentType() { return State().GetCurrentEvent().type; }

    // Builds a real engine texture, because the scaling reads its width and height, and returns
    // the script wrapper. The native texture is kept in m_Textures, which TearDown empties by
    // destroying its entries, so a test must not destroy it itself.
    Ref<Texture> MakeTexture(int width, int height)
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0));
        m_Textures.push_back(texture);
        return reinterpret_cast<Texture*>(ScriptingWrapperFor(texture));
    }

    SlotSwaps m_Swaps;
    // Belongs to the test and not to a single pass, so what a control stores in one pass, such as
    // its ID, is there in the next.
    ObjectGUIState m_ObjectState;
    std::vector<Texture2D*> m_Textures;
    bool m_MadeState = false;
};

// --- GUIContent ----------------------------------------------------------------------------------

TEST_F(GUIApiTest, ContentConstructorsCopyAndTheScratchContentsAreSharedAndCleared)
{
    // The constructor without arguments must give empty strings and not null; U would turn null
    // into "<null>" and fail the two checks below.
    GUIContent* empty = GUIContent::New();
    EXPECT_EQ(U(empty->m_Text), "");
    EXPECT_EQ(U(empty->m_Tooltip), "");
    EXPECT_FALSE(empty->m_Image);

    GUIContent* named = GUIContent::New(S("Play"));
    named->m_Tooltip = S("Starts");
    auto* copy = static_cast<GUIContent*>(Managed::ObjectNew(Managed::ClassOf<GUIContent>()));
    // The constructor is called on a bare object so that the overload taking a GUIContent is the
    // one tested. Text and tooltip must both come over.
    copy->Construct(named);
    EXPECT_EQ(U(copy->m_Text), "Play");
    EXPECT_EQ(U(copy->m_Tooltip), "Starts");
    auto* fromNull = static_cast<GUIContent*>(Managed::ObjectNew(Managed::ClassOf<GUIContent>()));
    EXPECT_EQ(CatchRaise([&] { fromNull->Construct(static_cast<GUIContent*>(nullptr)); }).className,
              "NullReferenceException");

    EXPECT_EQ(U(GUIContent::get_none()->m_Text), "");
    // Temp hands out one shared object: the second call returns the same pointer with its text
    // replaced, so the content named first now reads "two". A caller may therefore not hold on to
    // a Temp content across another Temp call.
    GUIContent* first = GUIContent::Temp(S("one"));
    GUIContent* second = GUIContent::Temp(S("two"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(U(first->m_Text), "two");
    EXPECT_EQ(U(first->m_Tooltip), "");

    // The end of a pass: no scratch content keeps a text or a texture.
    Ref<Texture> texture = MakeTexture(4, 4);
    // Fills the two scratch contents Temp did not touch above, so that clearing has something to
    // remove from each of them.
    GUIContent::s_Image->m_Image = texture;
    GUIContent::s_TextImage->m_Text = S("kept?");
    GUIContent::s_TextImage->m_Image = texture;
    GUIContent::ClearStaticCache();
    // Clearing sets the text to null and not to "", so this compares the pointer instead of going
    // through U.
    EXPECT_EQ(GUIContent::s_Text->m_Text, nullptr);
    EXPECT_EQ(GUIContent::s_Image->m_Image.Get(), nullptr);
    EXPECT_EQ(GUIContent::s_TextImage->m_Text, nullptr);
    EXPECT_EQ(GUIContent::s_TextImage->m_Image.Get(), nullptr);
    // The shared empty content must be an object of its own. Were it the scratch text content, a
    // Temp call would write its text into what callers take as empty.
    EXPECT_NE(GUIContent::none, GUIContent::s_Text);
}

// --- TextEditor ----------------------------------------------------------------------------------

struct EditCase
{
    // One row: the editor's state before the edit, the edit, and the expected state after it. The
    // selection lies between pos and selectPos in either order.
    const char* name;
    const char* text;
    int32_t pos;
    int32_t selectPos;
    bool multiline;
    const char* copyBuffer;
    // Runs the edit and returns what wantResult is compared with. Edits that have no result of
    // their own return true from the lambda instead.
    std::function<bool(TextEditor&)> edit;
    const char* wantText;
    int32_t wantPos;
    int32_t wantSelectPos;
    bool wantResult;
    // Checked in every row, so an edit that should leave the copy buffer alone is caught when it
    // writes there.
    const char* wantCopyBuffer;
};

TEST_F(GUIApiTest, TextEditorEditsByTheTable)
{
    // Deleting with 4 and 1, or 1 and 4, removes "bcd" from "abcde" and puts both indices at 1.
    // The past-the-end row cuts 10 to 5, which leaves no selection, hence false. The paste rows
    // start from 8 characters: a single-line field turns each line break into one space, with \r\n
    // counting as one break, giving "a b c d" and index 7, while a multi-line field keeps the text
    // and ends at 8.
    const std::vector<EditCase> cases = {
        {"delete backwards selection", "abcde", 4, 1, false, "", [](TextEditor& e) { return e.DeleteSelection(); },
         "ae", 1, 1, true, ""},
        {"delete forwards selection", "abcde", 1, 4, false, "", [](TextEditor& e) { return e.DeleteSelection(); },
         "ae", 1, 1, true, ""},
        {"delete without selection", "abcde", 2, 2, false, "", [](TextEditor& e) { return e.DeleteSelection(); },
         "abcde", 2, 2, false, ""},
        {"selection past the end is cut first", "abcde", 5, 10, false, "",
         [](TextEditor& e) { return e.DeleteSelection(); }, "abcde", 5, 5, false, ""},
        {"replace", "abcde", 1, 4, false, "",
         [](TextEditor& e) {
             // Removes "bcd" at 1 and inserts "xyz" there, so the cursor ends behind the new text
             // at 1 + 3 = 4.
             e.ReplaceSelection(S("xyz"));
             return true;
         },
         "axyze", 4, 4, true, ""},
        {"single-line paste", "", 0, 0, false, "a\r\nb\nc\rd", [](TextEditor& e) { return e.Paste(); }, "a b c d", 7,
         7, true, "a\r\nb\nc\rd"},
        {"multi-line paste", "", 0, 0, true, "a\r\nb\nc\rd", [](TextEditor& e) { return e.Paste(); }, "a\r\nb\nc\rd",
         8, 8, true, "a\r\nb\nc\rd"},
        {"paste over a selection", "abcde", 0, 2, false, "Z", [](TextEditor& e) { return e.Paste(); }, "Zcde", 1, 1,
         true, "Z"},
        {"empty copy buffer", "abc", 1, 1, false, "", [](TextEditor& e) { return e.Paste(); }, "abc", 1, 1, false,
         ""},
        {"copy", "abcde", 4, 1, false, "old",
         [](TextEditor& e) {
             // Copies the characters from 1 up to but not including 4, "bcd", and leaves the
             // indices as they were, so the selection survives a copy.
             e.Copy();
             return true;
         },
         "abcde", 4, 1, true, "bcd"},
        {"copy without selection", "abcde", 3, 3, false, "old",
         [](TextEditor& e) {
             // Equal indices select nothing. The buffer starts as "old" and not empty, which shows
             // that it was left alone and not overwritten with an empty text.
             e.Copy();
             return true;
         },
         "abcde", 3, 3, true, "old"},
        {"password field does not copy", "secret", 0, 6, false, "old",
         [](TextEditor& e) {
             // The whole text is selected here, so the flag is the one thing that can keep
             // "secret" out of the copy buffer.
             e.isPasswordField = true;
             e.Copy();
             return true;
         },
         "secret", 0, 6, true, "old"},
        {"single-line focus selects all", "abc", 2, 2, false, "",
         [](TextEditor& e) {
             // Focus in a single-line field selects everything: from 2, 2 to pos 0 and selectPos 3
             // for "abc".
             e.OnFocus();
             return e.m_HasFocus;
         },
         "abc", 0, 3, true, ""},
        {"multi-line focus goes to the start", "abc", 2, 1, true, "",
         [](TextEditor& e) {
             // Focus in a multi-line field drops the selection 2, 1 and puts both indices at 0.
             e.OnFocus();
             return e.m_HasFocus;
         },
         "abc", 0, 0, true, ""},
    };
    for (const EditCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new editor per row, and the copy buffer written anew below, keep rows independent of
        // their order.
        TextEditor* editor = TextEditor::New();
        editor->content->m_Text = S(c.text);
        editor->pos = c.pos;
        editor->selectPos = c.selectPos;
        editor->multiline = c.multiline;
        GUIUtility::set_systemCopyBuffer(S(c.copyBuffer));
        // The edit runs inside this check, so the checks after it see the state it left.
        EXPECT_EQ(c.edit(*editor), c.wantResult);
        EXPECT_EQ(U(editor->content->m_Text), c.wantText);
        EXPECT_EQ(editor->pos, c.wantPos);
        EXPECT_EQ(editor->selectPos, c.wantSelectPos);
        EXPECT_EQ(U(GUIUtility::get_systemCopyBuffer()), c.wantCopyBuffer);
    }
}

TEST_F(GUIApiTest, ANewEditorHasAnEmptyContentTheEmptyStyleAndNoAlternativeCursor)
{
    TextEditor* editor = TextEditor::New();
    ASSERT_NE(editor->content, nullptr);
    EXPECT_EQ(U(editor->content->m_Text), "");
    // The style must be the shared empty style and not null, so that an editor can be measured
    // before a field gives it a style.
    EXPECT_EQ(editor->style, GUIStyle::get_none());
    // -1 means that there is no alternative cursor; 0 would be a real position in the text.
    EXPECT_EQ(editor->m_iAltCursorPos, -1);
    EXPECT_EQ(editor->keyboardOnScreen, nullptr);
    // Constructing an editor must not build the static key table. Since it is static, this check
    // would also fail if something earlier in the same process had filled it.
    EXPECT_EQ(TextEditor::s_Keyactions, nullptr);
}

TEST_F(GUIApiTest, NegativeIndicesSetByAScriptRaiseWhereTheTextIsCut)
{
    TextEditor* editor = TextEditor::New();
    editor->content->m_Text = S("abcde");
    // The indices are plain fields that a script can set to anything. Indices past the end are
    // cut, but a negative one reaches the string operation and raises, and the text must then be
    // unchanged.
    editor->pos = -1;
    editor->selectPos = 2;
    EXPECT_EQ(CatchRaise([&] { editor->DeleteSelection(); }).className, "ArgumentOutOfRangeException");
    EXPECT_EQ(U(editor->content->m_Text), "abcde");
    // Equal indices leave nothing to delete, so here it is the insertion at -2 that raises.
    editor->pos = editor->selectPos = -2;
    EXPECT_EQ(CatchRaise([&] { editor->ReplaceSelection(S("x")); }).className, "ArgumentOutOfRangeException");
    // Valid indices now, so that the null replacement text is the sole cause of the raise.
    editor->pos = editor->selectPos = 0;
    EXPECT_EQ(CatchRaise([&] { editor->ReplaceSelection(nullptr); }).className, "NullReferenceException");
    editor->content = nullptr;
    EXPECT_EQ(CatchRaise([&] { editor->SelectAll(); }).className, "NullReferenceException");
}

TEST_F(GUIApiTest, TheScrollOffsetFollowsTheCursorOnlyWhenTheTextIsWiderThanTheField)
{
    TextEditor* editor = TextEditor::New();
    editor->style = GUIStyle::New();
    editor->content->m_Text = S("some text");
    // The field is 100 wide and 20 high; the expectations below are worked out from these two
    // numbers.
    editor->position = Rect(10.0f, 20.0f, 100.0f, 20.0f);
    // The text is 60 wide in a field of 100, so no scrolling is needed: the old offset of 30 must
    // go back to 0 although the cursor is reported at 250. The cursor position itself is still
    // stored.
    MeasuredSize() = Vector2f(60.0f, 16.0f);
    MeasuredCursor() = Vector2f(250.0f, 0.0f);
    editor->scrollOffset = Vector2(30.0f, 0.0f);
    editor->UpdateScrollOffset();
    EXPECT_EQ(editor->scrollOffset.x, 0.0f);
    EXPECT_EQ(editor->graphicalCursorPos.x, 250.0f);

    // Wider than the field, no left padding: the cursor's pixel minus the padded width.
    MeasuredSize() = Vector2f(300.0f, 16.0f);
    editor->UpdateScrollOffset();
    // 250 - 100 = 150 brings the cursor to the right edge of the field.
    EXPECT_EQ(editor->scrollOffset.x, 150.0f);
    // Back to the start of the text: the scroll follows the cursor left, past the left padding.
    editor->style->get_padding()->set_left(4);
    editor->style->get_padding()->set_right(0);
    MeasuredCursor() = Vector2f(2.0f, 0.0f);
    editor->UpdateScrollOffset();
    EXPECT_EQ(editor->scrollOffset.x, -2.0f);
    EXPECT_EQ(editor->scrollOffset.y, 0.0f);

    // Taller than the field: the cursor's line is kept in view.
    MeasuredSize() = Vector2f(60.0f, 100.0f);
    // The cursor's line starts at 50. To show it whole, its lower edge at 50 + 15 = 65 must meet
    // the field's lower edge, so the offset is 65 - 20 = 45.
    MeasuredCursor() = Vector2f(0.0f, 50.0f);
    editor->UpdateScrollOffset();
    // The line height of 14.5 reads 15.
    EXPECT_EQ(editor->scrollOffset.y, 50.0f - 20.0f + 15.0f);

    // The flag asks for the update once.
    editor->scrollOffset = Vector2(0.0f, 0.0f);
    // The flag is not set, so the offset zeroed by the test has to stay 0.
    editor->UpdateScrollOffsetIfNeeded();
    EXPECT_EQ(editor->scrollOffset.y, 0.0f);
    // With the flag set, the same call computes the offset again and then clears the flag, so a
    // further call would do nothing.
    editor->m_TextHeightPotentiallyChanged = true;
    editor->UpdateScrollOffsetIfNeeded();
    EXPECT_NE(editor->scrollOffset.y, 0.0f);
    EXPECT_FALSE(editor->m_TextHeightPotentiallyChanged);
}

TEST_F(GUIApiTest, ClampingFollowsTheKeyboardControlAndCutsTheIndices)
{
    TextEditor* editor = TextEditor::New();
    editor->content->m_Text = S("abc");
    editor->controlID = 42;
    // Both indices are out of range, in opposite directions. Cutting alone would give pos 3 and
    // selectPos 0.
    editor->pos = 9;
    editor->selectPos = -3;
    editor->m_iAltCursorPos = 7;
    // The editor's control now holds the keyboard while m_HasFocus is still false, so ClampPos has
    // to give it focus. The result 0 and 3 is the select-all of a single-line field and not the
    // cut values, which shows that OnFocus ran.
    State().keyboardControl = 42;
    editor->ClampPos();
    EXPECT_TRUE(editor->m_HasFocus);
    EXPECT_EQ(editor->pos, 0);
    EXPECT_EQ(editor->selectPos, 3);
    // OnFocus cleared the alternative cursor.
    EXPECT_EQ(editor->m_iAltCursorPos, -1);

    editor->scrollOffset = Vector2(5.0f, 6.0f);
    editor->pos = 7;
    // Taking the keyboard away makes ClampPos drop the focus and reset the scroll offset; the
    // index 7 is cut to the length 3.
    State().keyboardControl = 0;
    editor->ClampPos();
    EXPECT_FALSE(editor->m_HasFocus);
    EXPECT_EQ(editor->scrollOffset.x, 0.0f);
    EXPECT_EQ(editor->scrollOffset.y, 0.0f);
    EXPECT_EQ(editor->pos, 3);

    // Stores the text and cursor as they are now, after the cut, so oldPos is 3 and not 7.
    editor->SaveBackup();
    EXPECT_EQ(U(editor->oldText), "abc");
    EXPECT_EQ(editor->oldPos, 3);
}

// --- DrawTexture ---------------------------------------------------------------------------------

struct TextureCase
{
    // One row: a texture size and scale mode with the screen and source rectangles expected for a
    // square target.
    const char* name;
    int width, height;
    ScaleMode mode;
    Rect wantScreen;
    Rect wantSource;
};

TEST_F(GUIApiTest, DrawTextureScalesByTheTable)
{
    const Rect target(10.0f, 20.0f, 100.0f, 100.0f);
    // The target is square, with aspect 1. A 200 x 100 texture has aspect 2: fitted, it keeps the
    // width 100 and gets the height 50, centred at 20 + 25 = 45; cropped, it fills the target and
    // reads the middle half, from 0.25 with width 0.5. The tall texture does the same on the other
    // axis, with x = 10 + 25 = 35. Equal aspects give the full target and the full source in both
    // modes.
    const std::vector<TextureCase> cases = {
        {"fit a wide texture", 200, 100, ScaleMode::ScaleToFit, Rect(10, 45, 100, 50), Rect(0, 0, 1, 1)},
        {"crop a wide texture", 200, 100, ScaleMode::ScaleAndCrop, target, Rect(0.25f, 0, 0.5f, 1)},
        {"stretch a wide texture", 200, 100, ScaleMode::StretchToFill, target, Rect(0, 0, 1, 1)},
        {"fit a tall texture", 100, 200, ScaleMode::ScaleToFit, Rect(35, 20, 50, 100), Rect(0, 0, 1, 1)},
        {"crop a tall texture", 100, 200, ScaleMode::ScaleAndCrop, target, Rect(0, 0.25f, 1, 0.5f)},
        {"fit equal aspects", 64, 64, ScaleMode::ScaleToFit, target, Rect(0, 0, 1, 1)},
        {"crop equal aspects", 64, 64, ScaleMode::ScaleAndCrop, target, Rect(0, 0, 1, 1)},
    };
    // One pass serves all rows and stays open at the end; TearDown closes it.
    BeginPass(kInputEventRepaint);
    for (const TextureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextureDraws().clear();
        Ref<Texture> texture = MakeTexture(c.width, c.height);
        GUI::DrawTexture(target, texture, c.mode, true, 0.0f);
        ASSERT_EQ(TextureDraws().size(), 1u);
        const DrawnTexture& drawn = TextureDraws()[0];
        EXPECT_EQ(drawn.screenRect, c.wantScreen);
        EXPECT_EQ(drawn.sourceRect, c.wantSource);
        EXPECT_EQ(drawn.texture, texture.Get());
        // The alpha blend argument is true in this table, which selects the blend material.
        EXPECT_EQ(drawn.mat, reinterpret_cast<Material*>(BlendMaterialObject()));
    }
}

TEST_F(GUIApiTest, DrawTextureDrawsInRepaintOnlyWithTheGUIColourAndTheChosenMaterial)
{
    Ref<Texture> texture = MakeTexture(200, 100);
    ThreadLogCapture log;
    BeginPass(kInputEventLayout);
    // Outside repaint nothing is drawn, and the null texture in the next call does not warn
    // either, so the event check comes before the texture check. Otherwise a script with a missing
    // texture would log in every event.
    GUI::DrawTexture(Rect(0, 0, 100, 100), texture);
    GUI::DrawTexture(Rect(0, 0, 100, 100), nullptr);
    EndPass();
    EXPECT_TRUE(TextureDraws().empty());
    EXPECT_TRUE(log.Taken().empty());

    BeginPass(kInputEventRepaint);
    GUI::DrawTexture(Rect(0, 0, 100, 100), nullptr);
    EXPECT_TRUE(TextureDraws().empty());
    ASSERT_EQ(log.Taken().size(), 1u);
    EXPECT_EQ(log.Taken()[0].message, "null texture passed to GUI.DrawTexture");
    EXPECT_EQ(log.Taken()[0].logType, kLogTypeWarning);

    // 3 is outside the modes the scaling knows; the call then draws nothing instead of falling
    // back to one of them.
    GUI::DrawTexture(Rect(0, 0, 100, 100), texture, static_cast<ScaleMode>(3), true, 0.0f);
    EXPECT_TRUE(TextureDraws().empty());

    // Picked to show the conversion to bytes: 1.5 is cut to 1 and gives 255, -0.2 is cut to 0, and
    // 0.5 * 255 = 127.5 loses its fraction and gives 127.
    GUI::set_color(Color(1.5f, -0.2f, 0.5f, 1.0f));
    // Alpha blending is off here, so the blit material is expected below.
    GUI::DrawTexture(Rect(0, 0, 100, 100), texture, ScaleMode::StretchToFill, false, 0.0f);
    ASSERT_EQ(TextureDraws().size(), 1u);
    const Color32 color = TextureDraws()[0].color;
    EXPECT_EQ((std::vector<int>{color.r, color.g, color.b, color.a}), (std::vector<int>{255, 0, 127, 255}));
    EXPECT_EQ(TextureDraws()[0].mat, reinterpret_cast<Material*>(BlitMaterialObject()));
    // An aspect of its own replaces the texture's.
    TextureDraws().clear();
    // The last argument is the aspect to use, where 0 stands for the texture's own. With 1 the 200
    // x 100 texture fills the square; its own aspect of 2 would give a height of 50.
    GUI::DrawTexture(Rect(0, 0, 100, 100), texture, ScaleMode::ScaleToFit, true, 1.0f);
    ASSERT_EQ(TextureDraws().size(), 1u);
    EXPECT_EQ(TextureDraws()[0].screenRect, Rect(0, 0, 100, 100));
}

// --- The touch-screen text field ------------------------------------------------------------------

UIKit::View*& GUIApiKeyboardView()
{
    // Static, because the view provider is a lambda without captures. The fixture owns the view:
    // SetUp creates it and TearDown deletes it and sets this back to null.
    static UIKit::View* view = nullptr;
    return view;
}

// Adds the simulated on-screen keyboard to the GUI fixture. The keyboard delegate, the run loop
// and the system keyboard are process-wide, so they are reset both before and after a test.
class GUITextFieldTest : public GUIApiTest
{
protected:
    void SetUp() override
    {
        GUIApiTest::SetUp();
        RegisterTouchScreenKeyboardInternalCalls();
        // Starts without a keyboard shell; the instance that Shell reads appears when a field is
        // tapped.
        KeyboardDelegate::DestroyInstanceForTesting();
        Foundation::RunLoop::Main().Reset();
        UIKit::SystemKeyboard::Shared().Reset();
        GUIApiKeyboardView() = new UIKit::View(UIKit::MakeRect(0.0f, 0.0f, 320.0f, 480.0f));
        SetKeyboardMainViewProvider([] { return GUIApiKeyboardView(); });
        m_Style = GUIStyle::New();
        // -1 means that no field owns the keyboard. Together with the cleared keyboardControl it
        // keeps a field of an earlier test from counting as active.
        GUI::hotTextField = -1;
        State().keyboardControl = 0;
    }
    void TearDown() override
    {
        // The passes close first. The delegate is then destroyed and the provider removed before
        // the view is deleted, so neither can reach a deleted view.
        GUIApiTest::TearDown();
        KeyboardDelegate::DestroyInstanceForTesting();
        SetKeyboardMainViewProvider(nullptr);
        delete GUIApiKeyboardView();
        GUIApiKeyboardView() = nullptr;
        UIKit::SystemKeyboard::Shared().Reset();
        Foundation::RunLoop::Main().Reset();
        GUI::hotTextField = -1;
    }

    // Dereferences the instance without a check, so it may be called only once a tap has opened
    // the keyboard.
    static KeyboardDelegate& Shell() { return *KeyboardDelegate::ExistingInstance(); }
    // Runs the loop three times and not once, so that work which one turn posts for a later turn
    // is also done before the checks.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            Foundation::RunLoop::Main().RunOnce();
    }
    static const NativeTouchScreenKeyboard* NativeOf(TouchScreenKeyboard* keyboard)
    {
        return static_cast<const NativeTouchScreenKeyboard*>(keyboard->m_Ptr);
    }

    // One event through the field of `id` at kField (10, 20, 100 x 20).
    void Field(int32_t type, int32_t id, GUIContent* content, int32_t maxLength = -1,
               Managed::StringObject* secureText = nullptr, float x = 50.0f, float y = 30.0f)
    {
        // The default mouse position (50, 30) lies inside the field, which spans 10 to 110 and 20
        // to 40; a test passes its own x to press outside.
        BeginPass(type, x, y);
        // A raise is caught and reported as a failure so that EndPass still runs and the depth of
        // passes stays balanced.
        const Raised raised =
            CatchRaise([&] { GUI::DoTextField(kField, id, content, false, maxLength, m_Style, secureText, u'*'); });
        EXPECT_FALSE(raised.raised) << raised.className << ": " << raised.message;
        EndPass();
    }
    void Tap(int32_t id, GUIContent* content, Managed::StringObject* secureText = nullptr)
    {
        // Opens the keyboard in two steps: the press asks for it, and the run loop then carries
        // out the work the press posted.
        Field(kInputEventMouseDown, id, content, -1, secureText);
        Settle();
    }
    // Fetches the editor stored under the control ID, the same object the field works on, so tests
    // can look into it between events.
    TextEditor* EditorOf(int32_t id) { return GUIStateObjects::GetStateObject<TextEditor>(id); }

    static constexpr Rect kField{10.0f, 20.0f, 100.0f, 20.0f};
    GUIStyle* m_Style = nullptr;
};

TEST_F(GUITextFieldTest, ATapOpensTheKeyboardWithTheTextAndASecondFieldsTapDropsTheFirstKeyboard)
{
    GUIContent* first = GUIContent::New(S("hello"));
    // A press outside the field does nothing.
    Field(kInputEventMouseDown, 7, first, -1, nullptr, 200.0f, 30.0f);
    // The editor exists, yet it has no keyboard, and no field became the hot one: x = 200 is
    // beyond the right edge at 110.
    EXPECT_EQ(EditorOf(7)->keyboardOnScreen, nullptr);
    EXPECT_EQ(GUI::hotTextField, -1);

    // The press goes through Field and not Tap so that the event can be checked before the run
    // loop is turned.
    Field(kInputEventMouseDown, 7, first);
    EXPECT_EQ(CurrentType(), kInputEventUsed);
    Settle();
    TouchScreenKeyboard* keyboard = EditorOf(7)->keyboardOnScreen;
    ASSERT_NE(keyboard, nullptr);
    EXPECT_FALSE(NativeOf(keyboard)->secure);
    EXPECT_TRUE(NativeOf(keyboard)->autocorrection);
    EXPECT_EQ(NativeOf(keyboard)->keyboardType, 0);
    // What the shell shows, which proves that the field's text travelled to the native keyboard
    // and not just into the script object.
    EXPECT_EQ(KeyboardGetText(), "hello");
    // The three IDs must agree: the field that owns the on-screen keyboard, the keyboard control
    // and the hot control are all the tapped one.
    EXPECT_EQ(GUI::hotTextField, 7);
    EXPECT_EQ(State().keyboardControl, 7);
    EXPECT_EQ(State().shared->hotControl, 7);

    // The content and the secure text differ so that the check below can tell which one is handed
    // to the keyboard; it must be the secure text.
    GUIContent* second = GUIContent::New(S("visible"));
    Tap(8, second, S("secret"));
    // A single system keyboard serves all fields, so opening it for field 8 must make field 7 let
    // go of its keyboard object. Otherwise field 7 would take over text typed into field 8.
    EXPECT_EQ(EditorOf(7)->keyboardOnScreen, nullptr);
    ASSERT_NE(EditorOf(8)->keyboardOnScreen, nullptr);
    EXPECT_TRUE(NativeOf(EditorOf(8)->keyboardOnScreen)->secure);
    EXPECT_EQ(KeyboardGetText(), "secret");
    EXPECT_EQ(GUI::hotTextField, 8);
    EXPECT_EQ(State().keyboardControl, 8);
}

TEST_F(GUITextFieldTest, TypedTextArrivesInRepaintOnlyCutToTheLimitAndDoneSetsChanged)
{
    GUIContent* content = GUIContent::New(S(""));
    Tap(3, content);
    Shell().GetTextField().Type("abcdef");
    Settle();
    // The typed text is already waiting in the keyboard, but a layout event must not take it over:
    // the content stays empty and nothing is drawn.
    Field(kInputEventLayout, 3, content, 4);
    EXPECT_EQ(U(content->m_Text), "");
    EXPECT_TRUE(StyleDraws().empty());

    struct LimitCase
    {
        int32_t maxLength;
        const char* want;
    };
    // 4 keeps "abcd", 0 is a real limit that leaves nothing, and -1 means no limit. The order
    // matters: the last row gets "abcdef" back after the content was cut to "", so the text is
    // read from the keyboard in each repaint and the cut does not reach the keyboard's own text.
    for (const LimitCase& c : {LimitCase{4, "abcd"}, LimitCase{0, ""}, LimitCase{-1, "abcdef"}})
    {
        SCOPED_TRACE(c.maxLength);
        StyleDraws().clear();
        Field(kInputEventRepaint, 3, content, c.maxLength);
        EXPECT_EQ(U(content->m_Text), c.want);
        ASSERT_EQ(StyleDraws().size(), 1u);
        EXPECT_EQ(StyleDraws()[0].text, c.want);
        EXPECT_EQ(StyleDraws()[0].controlID, 3);
        EXPECT_FALSE(StyleDraws()[0].on);
        EXPECT_EQ(StyleDraws()[0].style, m_Style->m_Ptr);
    }
    // Taking over text neither ends the editing nor sets the changed flag; that waits for Done.
    EXPECT_NE(EditorOf(3)->keyboardOnScreen, nullptr);
    EXPECT_EQ(State().changed, 0);

    Shell().GetToolbar().TapItem(UIKit::BarButtonSystemItem::kDone);
    Settle();
    // Cleared right before the pass so that the 1 read below can come from this repaint alone.
    State().changed = 0;
    BeginPass(kInputEventRepaint);
    // Called directly and not through Field, so that the changed flag is read while the pass is
    // still open.
    GUI::DoTextField(kField, 3, content, false, -1, m_Style, nullptr, u'*');
    EXPECT_EQ(State().changed, 1);
    EndPass();
    // After Done the field lets go of the keyboard object, while the content keeps the full text
    // typed so far.
    EXPECT_EQ(EditorOf(3)->keyboardOnScreen, nullptr);
    EXPECT_EQ(U(content->m_Text), "abcdef");
    // The editor holds the field's text of the event.
    EXPECT_EQ(U(EditorOf(3)->content->m_Text), "abcdef");
    EXPECT_EQ(EditorOf(3)->position, kField);
    EXPECT_EQ(EditorOf(3)->style, m_Style);
}

TEST_F(GUITextFieldTest, APasswordFieldShowsMasksInRepaintAndMouseDownOnly)
{
    GUIContent* content = GUIContent::New(S("pass"));
    // The draw gets one mask character per letter, four for "pass", while the caller's content
    // must come back with the real text; a mask left in it would be returned to the script as the
    // password.
    Field(kInputEventRepaint, 4, content, -1, S("pass"));
    ASSERT_EQ(StyleDraws().size(), 1u);
    EXPECT_EQ(StyleDraws()[0].text, "****");
    EXPECT_EQ(U(content->m_Text), "pass");

    struct MaskCase
    {
        int32_t type;
        const char* want;
    };
    // The events that show text get the masks; layout and key events get the real text, so editing
    // does not work on asterisks.
    for (const MaskCase& c : {MaskCase{kInputEventRepaint, "****"}, MaskCase{kInputEventMouseDown, "****"},
                              MaskCase{kInputEventLayout, "pass"}, MaskCase{kInputEventKeyDown, "pass"}})
    {
        SCOPED_TRACE(c.type);
        BeginPass(c.type);
        EXPECT_EQ(U(GUI::PasswordFieldGetStrToShow(S("pass"), u'*')), c.want);
        EndPass();
    }
}

TEST_F(GUITextFieldTest, OutsideAPassTheFieldRaisesTheArgumentText)
{
    GUIContent* content = GUIContent::New(S("long text"));
    // No pass is open. The limit of 4 cuts "long text" to "long" before the check for a pass
    // raises, so the caller's content is changed even though the call fails.
    const Raised raised = CatchRaise([&] { GUI::DoTextField(kField, 5, content, false, 4, m_Style, nullptr, u'*'); });
    EXPECT_EQ(raised.className, "ArgumentException");
    EXPECT_EQ(raised.message, "You can only call GUI functions from inside OnGUI.");
    // The limit is applied first.
    EXPECT_EQ(U(content->m_Text), "long");
    // Inside a pass, so the null content is what raises here. The pass is left for TearDown to
    // close.
    BeginPass(kInputEventRepaint);
    EXPECT_EQ(CatchRaise([&] { GUI::DoTextField(kField, 5, nullptr, false, 4, m_Style, nullptr, u'*'); }).className,
              "NullReferenceException");
}

// --- Skins, labels, boxes, buttons and windows ----------------------------------------------------

GUISkin*& DefaultSkinAnswer()
{
    static GUISkin* skin = nullptr;
    return skin;
}
ScriptingObjectPtr StandInDefaultSkin(int32_t)
{
    return DefaultSkinAnswer();
}

// One modal window call as the native receives it; the rectangle is copied by value, and style and
// skin are kept as managed pointers for comparison.
struct ModalCall
{
    int32_t id;
    Rectf rect;
    std::string text;
    ScriptingObjectPtr style;
    ScriptingObjectPtr skin;
};
std::vector<ModalCall>& ModalCalls()
{
    static std::vector<ModalCall> calls;
    return calls;
}
Rectf StandInDoModalWindow(int32_t id, Rectf* rect, ScriptingObjectPtr, ScriptingObjectPtr content,
                           ScriptingObjectPtr style, ScriptingObjectPtr skin)
{
    ModalCalls().push_back({id, *rect, ContentText(content), style, skin});
    // Moves the window one unit to the right, so a test can tell the native's answer from the
    // rectangle it passed in.
    return Rectf(rect->x + 1.0f, rect->y, rect->width, rect->height);
}

// A window function recording the skin it runs under.
struct WindowProbe : Managed::ObjectHeader
{
    // Static because each window function gets a probe object of its own, and the calls have to be
    // gathered in one list.
    static inline std::vector<std::pair<int32_t, GUISkin*>> s_Calls;
    static inline bool s_Throw = false;
    void Window(int32_t id)
    {
        // Recorded before a possible raise, so a call that fails is listed too. It reads the
        // static skin directly and so sees what the caller installed for the window.
        s_Calls.push_back({id, GUI::s_Skin});
        if (s_Throw)
            Managed::RaiseFromName("System", "InvalidOperationException", "window failed");
    }
    static void RegisterManagedClass()
    {
        // The method name and its single parameter must match the lookup in NewWindowFunction,
        // which finds the method by both.
        Managed::ClassBuilder<WindowProbe>(RecordingScripts::kRecordingImage, "", "GUIApiWindowProbe")
            .Method<&WindowProbe::Window>("Window")
            .Done();
    }
};

// A fixture of its own because GUISkin is a scriptable object and its instances need the loaded
// manager and the recording world, which GUIApiTest does not set up.
class GUIControlsApiTest : public ::testing::Test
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
        // Sets up a script for GUISkin in this world before MakeSkin creates the first instance
        // below.
        RecordingScripts::RecordingWorld::ScriptFor(Managed::ClassOf<GUISkin>());
        m_MadeState = GetGUIStatePtr() == nullptr;
        if (m_MadeState)
            CreateGUIState();
        GetGUIState().enabled = 1;
        GetGUIState().clipState.mouseInClip = 1;
        StyleDraws().clear();
        ControlCalls().clear();
        ModalCalls().clear();
        WindowProbe::s_Calls.clear();
        WindowProbe::s_Throw = false;
        m_Swaps.Swap("OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", Fn(&StandInDraw2));
        m_Swaps.Swap("OrvexEngine.GUI::INTERNAL_CALL_DoLabel", Fn(&StandInDoLabel));
        m_Swaps.Swap("OrvexEngine.GUI::INTERNAL_CALL_DoButton", Fn(&StandInDoButton));
        m_Swaps.Swap("OrvexEngine.GUI::INTERNAL_CALL_DoModalWindow", Fn(&StandInDoModalWindow));
        m_Swaps.Swap("OrvexEngine.GUIUtility::Internal_GetDefaultSkin", Fn(&StandInDefaultSkin));
        // The default skin must be in place before the first pass, because BeginPass selects it.
        m_Default = MakeSkin();
        DefaultSkinAnswer() = m_Default.Get();
        // The passes replace the static current skin with skins that TearDown destroys, so the old
        // value is kept to be put back.
        m_PreviousSkin = GUISkin::current;
    }
    void TearDown() override
    {
        while (GetGUIState().guiDepth > 0)
            GetGUIState().EndOnGUI();
        GetGUIState().SetNativeEvent(nullptr);
        // The static skin references are dropped before the skins are destroyed, so none is left
        // pointing at a destroyed one.
        GUI::s_Skin = nullptr;
        GUISkin::current = m_PreviousSkin;
        DefaultSkinAnswer() = nullptr;
        // A skin that the test has destroyed itself tests false here and is skipped. The world is
        // reset after this loop, while the skins still need it.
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
    // One behaviour's GUI call in an event of `type`, opened as the engine opens it.
    void BeginPass(int32_t type)
    {
        GetGUIState().BeginOnGUI(&m_ObjectState);
        Event::Internal_MakeMasterEventCurrent();
        GetGUIState().GetCurrentEvent().type = type;
        // Starts the script side of the pass, which selects the default skin. It comes after the
        // event is set up, as the script side works within the native pass.
        GUIUtility::BeginGUI(0, 1, 0);
    }
    void EndPass()
    {
        // The reverse order of BeginPass: the script side ends first and clears the scratch
        // contents, then the native pass closes.
        GUIUtility::EndGUI(0);
        GetGUIState().EndOnGUI();
    }
    WindowFunction* NewWindowFunction()
    {
        auto* probe = Managed::ObjectNew(Managed::ClassOf<WindowProbe>());
        // Looks the method up by name and parameter count 1, matching the window function's single
        // ID argument.
        const Managed::MethodRecord* method = ScriptingClassFindMethod(Managed::ClassOf<WindowProbe>(), "Window", 1);
        return WindowFunction::New(probe, method);
    }

    SlotSwaps m_Swaps;
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    std::vector<Ref<GUISkin>> m_Skins;
    Ref<GUISkin> m_Default;
    ObjectGUIState m_ObjectState;
    GUISkin* m_PreviousSkin = nullptr;
    bool m_MadeState = false;
};

TEST_F(GUIControlsApiTest, EachPassStartsWithTheDefaultSkinAndANullOrDestroyedSkinSelectsIt)
{
    const Raised outside = CatchRaise([] { GUI::get_skin(); });
    EXPECT_EQ(outside.className, "ArgumentException");
    EXPECT_EQ(outside.message, "You can only call GUI functions from inside OnGUI.");
    // The style is null as well, yet the message is the one about OnGUI: the check for a pass
    // comes before the style is used.
    EXPECT_EQ(CatchRaise([] { GUI::Box(Rect(0, 0, 1, 1), GUIContent::get_none(), nullptr); }).message,
              "You can only call GUI functions from inside OnGUI.");

    Ref<GUISkin> own = MakeSkin();
    BeginPass(kInputEventLayout);
    EXPECT_EQ(GUI::get_skin(), m_Default.Get());
    EXPECT_EQ(GUISkin::current, m_Default.Get());
    // Setting a skin changes both GUI's skin and GUISkin::current, and null brings back the
    // default in place of storing null.
    GUI::set_skin(own.Get());
    EXPECT_EQ(GUI::get_skin(), own.Get());
    EXPECT_EQ(GUISkin::current, own.Get());
    GUI::set_skin(nullptr);
    EXPECT_EQ(GUI::get_skin(), m_Default.Get());
    EndPass();

    // The next pass starts over with the default skin.
    BeginPass(kInputEventLayout);
    GUI::set_skin(own.Get());
    EndPass();
    BeginPass(kInputEventRepaint);
    EXPECT_EQ(GUI::get_skin(), m_Default.Get());
    Ref<GUISkin> doomed = MakeSkin();
    // The raw pointer is taken before the destruction and stays non-null afterwards. set_skin
    // therefore has to ask whether the object is still alive; a plain null test would select a
    // destroyed skin.
    GUISkin* raw = doomed.Get();
    OrvexEngine::Object::DestroyImmediate(doomed);
    GUI::set_skin(raw);
    EXPECT_EQ(GUI::get_skin(), m_Default.Get());
    EndPass();
}

TEST_F(GUIControlsApiTest, LabelsAndButtonsUseTheSkinsStylesAndBoxesTakeAnIDInEveryEvent)
{
    BeginPass(kInputEventLayout);
    GUI::Label(Rect(0, 0, 50, 10), GUIContent::Temp(S("plain")));
    GUI::Label(Rect(0, 0, 50, 10), S("text form"), m_Default->get_box());
    EXPECT_TRUE(GUI::Button(Rect(0, 10, 50, 10), GUIContent::Temp(S("press"))));
    // A null style raises before the native is reached, so these two failing calls leave the count
    // at three below.
    EXPECT_EQ(CatchRaise([] { GUI::Label(Rect(0, 0, 1, 1), GUIContent::get_none(), nullptr); }).className,
              "NullReferenceException");
    EXPECT_EQ(CatchRaise([] { GUI::Button(Rect(0, 0, 1, 1), GUIContent::get_none(), nullptr); }).className,
              "NullReferenceException");
    ASSERT_EQ(ControlCalls().size(), 3u);
    EXPECT_EQ(ControlCalls()[0].what, "label");
    EXPECT_EQ(ControlCalls()[0].style, m_Default->get_label()->m_Ptr);
    EXPECT_EQ(ControlCalls()[0].text, "plain");
    EXPECT_EQ(ControlCalls()[1].style, m_Default->get_box()->m_Ptr);
    EXPECT_EQ(ControlCalls()[1].text, "text form");
    EXPECT_EQ(ControlCalls()[2].what, "button");
    EXPECT_EQ(ControlCalls()[2].style, m_Default->get_button()->m_Ptr);

    // A box takes its ID in the layout event too, without drawing.
    GUI::Box(Rect(0, 20, 50, 10), GUIContent::Temp(S("box")), m_Default->get_box());
    // The labels and the button took no ID through this list, so the single entry is the box's,
    // and its hint is the hash of "Box".
    ASSERT_EQ(m_ObjectState.ids.size(), 1u);
    const int32_t boxID = m_ObjectState.ids[0].id;
    EXPECT_EQ(m_ObjectState.ids[0].hint, GUI::boxHash);
    EXPECT_EQ(GUI::boxHash, Managed::ObjectGetHashCode(S("Box")));
    EXPECT_TRUE(StyleDraws().empty());
    EndPass();

    BeginPass(kInputEventRepaint);
    GUI::Box(Rect(0, 20, 50, 10), GUIContent::Temp(S("box")), m_Default->get_box());
    ASSERT_EQ(StyleDraws().size(), 1u);
    // The repaint pass has no labels or button before the box, and the box still gets its ID from
    // the layout pass, because the stored IDs are matched by hint. An ID that changed between
    // events would break the link between layout and repaint.
    EXPECT_EQ(StyleDraws()[0].controlID, boxID);
    EXPECT_EQ(StyleDraws()[0].style, m_Default->get_box()->m_Ptr);
    EXPECT_EQ(StyleDraws()[0].text, "box");
    EXPECT_FALSE(StyleDraws()[0].on);
    EndPass();
    // The end of the pass cleared the shared content.
    EXPECT_EQ(GUIContent::s_Text->m_Text, nullptr);
}

TEST_F(GUIControlsApiTest, WindowsRunUnderTheirOwnSkinAndModalWindowsTakeTheCurrentSkin)
{
    Ref<GUISkin> windowSkin = MakeSkin();
    BeginPass(kInputEventRepaint);
    // The first window brings its own skin and the second passes null, which selects the default;
    // after both, the pass is back on its default skin.
    GUI::CallWindowDelegate(NewWindowFunction(), 4, windowSkin.Get(), 0, 0.0f, 0.0f, nullptr);
    GUI::CallWindowDelegate(NewWindowFunction(), 5, nullptr, 1, 10.0f, 10.0f, nullptr);
    ASSERT_EQ(WindowProbe::s_Calls.size(), 2u);
    EXPECT_EQ(WindowProbe::s_Calls[0], std::make_pair(4, windowSkin.Get()));
    EXPECT_EQ(WindowProbe::s_Calls[1], std::make_pair(5, m_Default.Get()));
    EXPECT_EQ(GUI::get_skin(), m_Default.Get());

    // A throwing function leaves the window's skin in place and the exception to the caller.
    WindowProbe::s_Throw = true;
    EXPECT_EQ(CatchRaise([&] { GUI::CallWindowDelegate(NewWindowFunction(), 6, windowSkin.Get(), 0, 0, 0, nullptr); })
                  .message,
              "window failed");
    EXPECT_EQ(GUI::get_skin(), windowSkin.Get());
    EXPECT_EQ(CatchRaise([&] { GUI::CallWindowDelegate(nullptr, 7, nullptr, 0, 0, 0, nullptr); }).className,
              "NullReferenceException");
    // The failed call left the window's skin selected; without this reset the modal window below
    // would take its style from that skin.
    GUI::set_skin(nullptr);

    const Rect moved = GUI::ModalWindow(9, Rect(10, 20, 30, 40), NewWindowFunction(), S("Title"));
    EXPECT_EQ(moved, Rect(11, 20, 30, 40));
    ASSERT_EQ(ModalCalls().size(), 1u);
    EXPECT_EQ(ModalCalls()[0].id, 9);
    EXPECT_EQ(ModalCalls()[0].text, "Title");
    // No style was given, so the window style of the current skin is used, and that same skin goes
    // to the native with it.
    EXPECT_EQ(ModalCalls()[0].style, m_Default->get_window());
    EXPECT_EQ(ModalCalls()[0].skin, m_Default.Get());
    EndPass();
    EXPECT_EQ(CatchRaise([&] { GUI::ModalWindow(9, Rect(0, 0, 1, 1), NewWindowFunction(), S("x")); }).message,
              "You can only call GUI functions from inside OnGUI.");
}
} // namespace GUIApiTesting
