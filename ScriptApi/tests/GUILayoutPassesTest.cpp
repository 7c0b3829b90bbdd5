// Whole GUI passes with automatic layout: a builder-made scene whose script behaviour lays its
// controls out with GUILayout, its events queued and dispatched by the GUI event manager (a Layout
// pass before every other event), and a modal window whose layout moves it. No graphics device:
// the skin's styles have fixed sizes and nothing to draw.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IMGUI/PlayerHooks/GUIEventManagerHooks.h"
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/PlayerAndLoading/EngineInitialization.h"
#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShutdown.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUILayout.h"
#include "ScriptApi/GUILayoutEntry.h"
#include "ScriptApi/GUILayoutOption.h"
#include "ScriptApi/GUILayoutUtility.h"
#include "ScriptApi/GUISkin.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace GUILayoutPassesTesting
{
using OrvexEngine::GUI;
using OrvexEngine::GUILayout;
using OrvexEngine::GUILayoutGroup;
using OrvexEngine::GUILayoutUtility;
using OrvexEngine::GUISkin;
using OrvexEngine::Rect;
using OrvexEngine::Ref;
using RecordingScripts::RecordingCall;

constexpr int kPassesScreenHeight = 240;
// The skin's label and button measure to these sizes whatever their content.
constexpr float kPassesLabelWidth = 60.0f, kPassesLabelHeight = 16.0f;
constexpr float kPassesButtonWidth = 40.0f, kPassesButtonHeight = 20.0f;
// A strip wider than any screen here: the root's natural width.
constexpr float kPassesStripWidth = 1000.0f, kPassesStripHeight = 10.0f;
const Rect kPassesDummyRect{0.0f, 0.0f, 1.0f, 1.0f};

// The scene's one object, with no component but its transform.
std::vector<UInt8> BuildPanelScene()
{
    const std::string json = R"({"file": "panel", "objects": [
      {"name": "Panel", "class": "GameObject", "fields": {"m_Component": [{"first": 4, "second": "Panel Transform"}],
       "m_Layer": 0, "m_Name": "Panel", "m_Tag": 0, "m_IsActive": true}},
      {"name": "Panel Transform", "class": "Transform", "fields": {"m_GameObject": "Panel",
       "m_LocalRotation": {"x": 0, "y": 0, "z": 0, "w": 1}, "m_LocalPosition": {"x": 0, "y": 0, "z": 0},
       "m_LocalScale": {"x": 1, "y": 1, "z": 1}, "m_Children": [], "m_Father": null}}]})";
    std::vector<UInt8> bytes;
    std::string error;
    EXPECT_TRUE(BuildSerializedFileFromJson(json, "panel.json", DataBuildOptions{}, bytes, error)) << error;
    return bytes;
}

// The panel's script: OnGUI, and Window, the function of the modal window it shows.
Managed::ClassRecord* PanelClass()
{
    return RecordingScripts::MakeRecordingClass(
        "GUILayoutPassesPanel",
        {{"OnGUI"}, {"Window", {RecordingScripts::TypeOfClass(Managed::Corlib().m_Int32)}}});
}

GUILayout::OptionArray* PassesOptions(std::initializer_list<OrvexEngine::GUILayoutOption*> options)
{
    auto* array = static_cast<GUILayout::OptionArray*>(
        Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GUILayoutOption>(), static_cast<int>(options.size())));
    int index = 0;
    for (OrvexEngine::GUILayoutOption* option : options)
        (*array)[index++] = option;
    return array;
}

GUISkin*& PassesDefaultSkin()
{
    static GUISkin* skin = nullptr;
    return skin;
}
ScriptingObjectPtr PassesDefaultSkinAnswer(int32_t)
{
    return PassesDefaultSkin();
}

// One rectangle a GUI call got, with the type of the event it ran in.
struct PassRect
{
    int32_t type;
    Rect rect;
};

class GUILayoutPassesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedLoop = GetPlayerLoopNeighbours();
        m_SavedScriptHooks = GetScriptingModuleHooks();
        m_SavedEngineHooks = GetEngineInitializationHooks();
        m_SavedShutdown = GetPlayerShutdownSteps();
        PanelClass();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        ScriptComponentTest::EnsureLoadedManager();
        RegisterScriptApiClasses();
        RegisterObjectInternalCalls();
        RegisterDebugInternalCalls();
        RegisterRectOffsetInternalCalls();
        RegisterGUIStyleInternalCalls();
        RegisterGUIScriptInternalCalls();
        RegisterEventInternalCalls();
        RegisterGUIInternalCalls();
        RegisterScreenInternalCalls();
        InstallGUIEventManager();
        GUIEventManager::Create();
        GetInputEventQueue().Clear();
        SetScreenWidth(320);
        m_SavedWindow = GetRenderManager().GetWindowRect();

        // The default skin: fixed-size label and button, no margins or padding anywhere used.
        RecordingScripts::RecordingWorld::ScriptFor(Managed::ClassOf<GUISkin>());
        m_Skin = OrvexEngine::ScriptableObject::CreateInstance<GUISkin>();
        ASSERT_TRUE(static_cast<bool>(m_Skin));
        Fix(m_Skin->get_label(), kPassesLabelWidth, kPassesLabelHeight);
        Fix(m_Skin->get_button(), kPassesButtonWidth, kPassesButtonHeight);
        Fix(m_Skin->get_window(), 0.0f, 0.0f);
        PassesDefaultSkin() = m_Skin.Get();
        const char* const skinCall = "OrvexEngine.GUIUtility::Internal_GetDefaultSkin";
        for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
            if (std::strncmp(slot->GetText(), skinCall, std::strlen(skinCall)) == 0)
            {
                m_SkinSlot = slot;
                m_RealSkinAnswer = slot->Exchange(reinterpret_cast<InternalCallFunction>(&PassesDefaultSkinAnswer));
            }
        ASSERT_NE(m_SkinSlot, nullptr);
        m_Plain = OrvexEngine::GUIStyle::New();
        m_Plain->set_stretchWidth(false);
        s_Plain = m_Plain;

        const std::vector<UInt8> bytes = BuildPanelScene();
        ASSERT_FALSE(bytes.empty());
        m_Scene = std::make_unique<LoadedFile>(bytes);
        ASSERT_TRUE(m_Scene->Ok());
        AfterLoadQueue queue(kMemBaseObject);
        for (const auto& [path, object] : m_Scene->Objects())
            if (object != nullptr)
                queue.Add(*object);
        queue.AfterLoadAllSorted();
        for (const auto& [path, object] : m_Scene->Objects())
            if (auto* gameObject = dynamic_cast<GameObject*>(object))
                m_Panel = gameObject;
        ASSERT_NE(m_Panel, nullptr);
        Rects().clear();
        WindowRects().clear();
        s_Clicks[0] = s_Clicks[1] = 0;
    }

    void TearDown() override
    {
        for (const char* key : {"OnGUI", "Window", "Panel.OnGUI", "Other.OnGUI"})
            RecordingScripts::SetAction(key, nullptr);
        if (m_Panel != nullptr)
            m_Panel->Deactivate(0);
        // The behaviour goes before the game object it sits on.
        m_World.reset();
        m_Scene.reset();
        GetInputEventQueue().Clear();
        if (m_SkinSlot != nullptr)
            m_SkinSlot->Exchange(m_RealSkinAnswer);
        PassesDefaultSkin() = nullptr;
        GUI::s_Skin = nullptr;
        GUISkin::current = nullptr;
        if (m_Skin)
            OrvexEngine::Object::DestroyImmediate(m_Skin);
        s_Plain = nullptr;
        GUIEventManager::Destroy();
        GetRenderManager().SetWindowRect(m_SavedWindow);
        SetScreenManager(nullptr);
        SetScriptingModuleHooks(&m_SavedScriptHooks);
        SetEngineInitializationHooks(&m_SavedEngineHooks);
        GetPlayerShutdownSteps() = m_SavedShutdown;
        GetPlayerLoopNeighbours() = m_SavedLoop;
    }

    static void SetScreenWidth(int width)
    {
        auto* screen = new ScreenManager();
        screen->SetSize(float(width), float(kPassesScreenHeight));
        SetScreenManager(screen);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(kPassesScreenHeight)));
    }
    static void Fix(OrvexEngine::GUIStyle* style, float width, float height)
    {
        ::GUIStyle& native = *static_cast<::GUIStyle*>(style->m_Ptr);
        native.m_FixedWidth = width;
        native.m_FixedHeight = height;
        native.m_Margin = ::RectOffset{};
        native.m_Padding = ::RectOffset{};
    }
    // The panel's behaviour, joining the event manager's list as it wakes.
    ::MonoBehaviour& AddPanelScript() { return m_World->AddBehaviour(*m_Panel, PanelClass(), "Panel"); }

    static int32_t CurrentType() { return OrvexEngine::Event::get_current()->get_type(); }
    static void Post(int32_t type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        GetInputEventQueue().Post(event);
    }
    static std::vector<PassRect>& Rects()
    {
        static std::vector<PassRect> rects;
        return rects;
    }
    static std::vector<PassRect>& WindowRects()
    {
        static std::vector<PassRect> rects;
        return rects;
    }

    // A label; a row stretched to the root's width holding a button, a flexible space and a second
    // button (its rectangle asked for directly, so the pass can note it); a strip 1000 wide.
    static void LayOutPanel()
    {
        // Read first: the button uses the press and the release.
        const int32_t type = CurrentType();
        GUILayout::Label(Managed::StringNew(""), nullptr);
        GUILayout::BeginHorizontal(PassesOptions({GUILayout::ExpandWidth(true)}));
        if (GUILayout::Button(Managed::StringNew(""), nullptr))
            ++s_Clicks[0];
        GUILayout::FlexibleSpace();
        OrvexEngine::GUIStyle* button = GUI::get_skin()->get_button();
        const Rect farButton = GUILayoutUtility::GetRect(kPassesButtonWidth, kPassesButtonHeight, button, nullptr);
        if (GUI::Button(farButton, OrvexEngine::GUIContent::get_none(), button))
            ++s_Clicks[1];
        GUILayout::EndHorizontal();
        GUILayoutUtility::GetRect(kPassesStripWidth, kPassesStripHeight, s_Plain, nullptr);
        Rects().push_back({type, farButton});
    }

    static inline OrvexEngine::GUIStyle* s_Plain = nullptr;
    static inline int s_Clicks[2] = {0, 0};
    PlayerLoopNeighbours m_SavedLoop;
    ScriptingModuleHooks m_SavedScriptHooks;
    EngineInitializationHooks m_SavedEngineHooks;
    PlayerShutdownSteps m_SavedShutdown;
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    std::unique_ptr<LoadedFile> m_Scene;
    GameObject* m_Panel = nullptr;
    Ref<GUISkin> m_Skin;
    OrvexEngine::GUIStyle* m_Plain = nullptr;
    InternalCallSlotBase* m_SkinSlot = nullptr;
    InternalCallFunction m_RealSkinAnswer = nullptr;
    Rectf m_SavedWindow;
};

// The screen caps the root; the row stretches to the root and the flexible space pushes the far
// button to the row's end. A press and release there reach the behaviour after their Layout passes
// with the rectangle the Repaint gets too, and click that button alone.
struct ScreenCase
{
    const char* name;
    int screenWidth;
    float rootWidth;
};

class GUILayoutPassesScreenTest : public GUILayoutPassesTest, public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P(GUILayoutPassesScreenTest, InputAndRepaintEventsGetTheRectanglesTheirLayoutPassPlaced)
{
    const ScreenCase& c = GetParam();
    SetScreenWidth(c.screenWidth);
    RecordingScripts::SetAction("OnGUI", [](RecordingCall&) -> Managed::ObjectHeader* {
        LayOutPanel();
        return nullptr;
    });
    ::MonoBehaviour& panel = AddPanelScript();
    ASSERT_TRUE(panel.GetUseGUILayout());

    const Rect farButton(c.rootWidth - kPassesButtonWidth, kPassesLabelHeight, kPassesButtonWidth, kPassesButtonHeight);
    const float x = farButton.m_XMin + 10.0f, y = farButton.m_YMin + 10.0f;
    Post(kInputEventMouseDown, x, y);
    Post(kInputEventMouseUp, x, y);
    GetGUIEventManager().ProcessEvents();
    GetGUIEventManager().SendRepaint();

    const std::vector<int32_t> types = {kInputEventLayout, kInputEventMouseDown, kInputEventLayout,
                                        kInputEventMouseUp, kInputEventLayout,   kInputEventRepaint};
    ASSERT_EQ(Rects().size(), types.size());
    for (size_t i = 0; i < types.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Rects()[i].type, types[i]);
        EXPECT_EQ(Rects()[i].rect, types[i] == kInputEventLayout ? kPassesDummyRect : farButton);
    }
    EXPECT_EQ(s_Clicks[0], 0);
    EXPECT_EQ(s_Clicks[1], 1);
    // Both used, so neither stays for the scripts.
    EXPECT_EQ(GetInputEventQueue().Size(), 0u);
    const GUILayoutGroup* root = GUILayoutUtility::SelectIDList(panel.GetInstanceID(), false)->topLevel;
    EXPECT_EQ(root->rect,
              Rect(0.0f, 0.0f, c.rootWidth, kPassesLabelHeight + kPassesButtonHeight + kPassesStripHeight));
}

INSTANTIATE_TEST_SUITE_P(Screens, GUILayoutPassesScreenTest,
                         ::testing::Values(ScreenCase{"NarrowerThanTheRoot", 320, 320.0f},
                                           ScreenCase{"WiderThanTheRoot", 1200, kPassesStripWidth}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// A replay that asks for one control more than its Layout pass recorded raises the overrun text:
// the behaviour's pass ends there and is logged, the GUI state is closed, and the behaviour painted
// after it still gets its own placed rectangle.
TEST_F(GUILayoutPassesTest, AReplayOverrunEndsOnlyThatBehavioursPass)
{
    static bool s_ReachedEnd = false;
    s_ReachedEnd = false;
    RecordingScripts::SetAction("Panel.OnGUI", [](RecordingCall&) -> Managed::ObjectHeader* {
        const int32_t type = CurrentType();
        GUILayoutUtility::GetRect(kPassesButtonWidth, kPassesButtonHeight, s_Plain, nullptr);
        if (type == kInputEventRepaint)
            GUILayoutUtility::GetRect(kPassesButtonWidth, kPassesButtonHeight, s_Plain, nullptr);
        s_ReachedEnd = type == kInputEventRepaint;
        return nullptr;
    });
    RecordingScripts::SetAction("Other.OnGUI", [](RecordingCall&) -> Managed::ObjectHeader* {
        const int32_t type = CurrentType();
        Rects().push_back({type, GUILayoutUtility::GetRect(30.0f, 10.0f, s_Plain, nullptr)});
        return nullptr;
    });
    // Registered first, so painted after the panel.
    m_World->AddBehaviour(*m_Panel, PanelClass(), "Other");
    AddPanelScript();

    RecordingScripts::LogCapture log;
    GetGUIEventManager().SendRepaint();
    EXPECT_FALSE(s_ReachedEnd);
    EXPECT_EQ(GetGUIState().guiDepth, 0);
    int overruns = 0;
    for (const RecordingScripts::LogCapture::Entry& entry : RecordingScripts::LogCapture::Entries())
        if (entry.message.find("Getting control 1's position in a group with only 1 controls when doing "
                               "Repaint\nAborting") != std::string::npos)
            ++overruns;
    EXPECT_EQ(overruns, 1);
    ASSERT_EQ(Rects().size(), 2u);
    EXPECT_EQ(Rects()[1].type, kInputEventRepaint);
    EXPECT_EQ(Rects()[1].rect, Rect(0.0f, 0.0f, 30.0f, 10.0f));
}

// The panel shows a modal window at (40, 30), 100 x 80, keeping what GUI.ModalWindow returns, as
// scripts do. The window function lays out one entry `contentWidth` wide; a caller that marks the
// window's root as a window has it placed at the window's rectangle clamped to the root's limits,
// and a changed size moves the window, so the next GUI.ModalWindow returns the new rectangle.
struct WindowCase
{
    const char* name;
    int32_t windowID;
    bool markRoot;
    float contentWidth;
    Rect root;  // after the second frame's Layout
    Rect moved; // what GUI.ModalWindow returns from then on
};

class GUILayoutPassesWindowTest : public GUILayoutPassesTest, public ::testing::WithParamInterface<WindowCase>
{
protected:
    static inline const WindowCase* s_Case = nullptr;
    static inline Rect s_WindowRect;
    static inline GUILayoutGroup* s_WindowRoot = nullptr;
};

TEST_P(GUILayoutPassesWindowTest, TheWindowsLayoutPlacesItsRootAndMovesTheWindow)
{
    const WindowCase& c = GetParam();
    s_Case = &c;
    s_WindowRect = Rect(40.0f, 30.0f, 100.0f, 80.0f);
    s_WindowRoot = nullptr;
    RecordingScripts::SetAction("OnGUI", [](RecordingCall& call) -> Managed::ObjectHeader* {
        const Managed::MethodRecord* method = ScriptingClassFindMethod(PanelClass(), "Window", 1);
        OrvexEngine::WindowFunction* function = OrvexEngine::WindowFunction::New(call.self, method);
        s_WindowRect = GUI::ModalWindow(s_Case->windowID, s_WindowRect, function, Managed::StringNew(""));
        Rects().push_back({CurrentType(), s_WindowRect});
        return nullptr;
    });
    RecordingScripts::SetAction("Window", [](RecordingCall& call) -> Managed::ObjectHeader* {
        EXPECT_EQ(*static_cast<int32_t*>(call.args[0]), s_Case->windowID);
        if (CurrentType() == kInputEventLayout)
        {
            s_WindowRoot = GUILayoutUtility::current->topLevel;
            EXPECT_EQ(s_WindowRoot->windowID, s_Case->windowID);
            s_WindowRoot->isWindow = s_Case->markRoot;
        }
        const Rect entry = GUILayoutUtility::GetRect(s_Case->contentWidth, 20.0f, s_Plain, nullptr);
        WindowRects().push_back({CurrentType(), entry});
        return nullptr;
    });
    AddPanelScript();

    // The first frame makes the window; the next one is the first to lay it out and paint it.
    GetGUIEventManager().SendRepaint();
    EXPECT_TRUE(WindowRects().empty());
    GetGUIEventManager().SendRepaint();
    ASSERT_NE(s_WindowRoot, nullptr);
    EXPECT_EQ(s_WindowRoot->rect, c.root);
    GetGUIEventManager().SendRepaint();

    const Rect asked(40.0f, 30.0f, 100.0f, 80.0f);
    const std::vector<PassRect> shown = {{kInputEventLayout, asked}, {kInputEventRepaint, asked},
                                         {kInputEventLayout, asked}, {kInputEventRepaint, c.moved},
                                         {kInputEventLayout, c.moved}, {kInputEventRepaint, c.moved}};
    ASSERT_EQ(Rects().size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Rects()[i].type, shown[i].type);
        EXPECT_EQ(Rects()[i].rect, shown[i].rect);
    }
    // The window function's Repaint replays the entry its Layout placed.
    ASSERT_EQ(WindowRects().size(), 4u);
    EXPECT_EQ(WindowRects()[0].type, kInputEventLayout);
    EXPECT_EQ(WindowRects()[1].type, kInputEventRepaint);
    EXPECT_EQ(WindowRects()[1].rect, Rect(c.root.m_XMin, c.root.m_YMin, c.contentWidth, 20.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, GUILayoutPassesWindowTest,
    ::testing::Values(
        // Content wider than the window: the root takes the content's width and the window follows.
        WindowCase{"WiderContentMovesTheWindow", 61, true, 150.0f, Rect(40, 30, 150, 80), Rect(40, 30, 150, 80)},
        // Content that fits: the root is the window's rectangle and nothing moves.
        WindowCase{"FittingContentLeavesTheWindow", 62, true, 50.0f, Rect(40, 30, 100, 80), Rect(40, 30, 100, 80)},
        // An unmarked root is laid out as a free group: at its own corner, held to the forced size it
        // had before it was measured, and it never moves the window.
        WindowCase{"AnUnmarkedRootLeavesTheWindow", 63, false, 150.0f, Rect(0, 0, 100, 80), Rect(40, 30, 100, 80)}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });
} // namespace GUILayoutPassesTesting
