// The mouse messages on the player loop: a builder-made scene (the "Main" camera looking at box A
// on layer 8 and box B on layer 9, and a later "Front" camera that sees neither), the physics kit
// started, recording scripts on the boxes, fingers through the touch table (the mouse follows
// them) and one player-loop frame after each input step, without a graphics device.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/PlayerHooks/GUIEventManagerHooks.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/IosPlayerGlue/MouseEmulation.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/Player/PlayerLoop.h"
#include "Runtime/PlayerAndLoading/Player/PlayerNeighbourStandIns.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShutdown.h"
#include "Runtime/PlayerAndLoading/EngineInitialization.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/SendMouseEvents.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Named, so the folder's batched test sources keep their own helpers apart.
namespace MouseEventsTesting
{
using namespace RecordingScripts;

constexpr float kScreenWidth = 640.0f, kScreenHeight = 960.0f;

std::string TransformJson(const std::string& name, float x, float y, float z)
{
    return R"({"name": ")" + name + R"( Transform", "class": "Transform", "fields": {"m_GameObject": ")" + name +
           R"(", "m_LocalRotation": {"x": 0, "y": 0, "z": 0, "w": 1}, "m_LocalPosition": {"x": )" +
           std::to_string(x) + R"(, "y": )" + std::to_string(y) + R"(, "z": )" + std::to_string(z) +
           R"(}, "m_LocalScale": {"x": 1, "y": 1, "z": 1}, "m_Children": [], "m_Father": null}})";
}

std::string GameObjectJson(const std::string& name, int layer, int componentClass, const std::string& component)
{
    return R"({"name": ")" + name + R"(", "class": "GameObject", "fields": {"m_Component": [{"first": 4, "second": ")" +
           name + R"( Transform"}, {"first": )" + std::to_string(componentClass) + R"(, "second": ")" + component +
           R"("}], "m_Layer": )" + std::to_string(layer) + R"(, "m_Name": ")" + name +
           R"(", "m_Tag": 0, "m_IsActive": true}})";
}

std::string BoxJson(const std::string& name, int layer, float x)
{
    return GameObjectJson(name, layer, 65, name + " Box") + ",\n" + TransformJson(name, x, 0, 0) + ",\n" +
           R"({"name": ")" + name + R"( Box", "class": "BoxCollider", "fields": {"m_GameObject": ")" + name +
           R"(", "m_Material": null, "m_IsTrigger": false, "m_Enabled": true, "m_Size": {"x": 1, "y": 1, "z": 1},
           "m_Center": {"x": 0, "y": 0, "z": 0}}})";
}

std::string CameraJson(const std::string& name, float depth, uint32_t cullingMask, const char* target = "null")
{
    return GameObjectJson(name, 0, 20, name + " Camera") + ",\n" + TransformJson(name, 0, 0, -10) + ",\n" +
           R"({"name": ")" + name + R"( Camera", "class": "Camera", "fields": {"m_GameObject": ")" + name +
           R"(", "m_Enabled": true, "m_ClearFlags": 1, "m_BackGroundColor": {"r": 0, "g": 0, "b": 0, "a": 1},
           "m_NormalizedViewPortRect": {"x": 0, "y": 0, "width": 1, "height": 1}, "near clip plane": 0.3,
           "far clip plane": 1000, "field of view": 60, "orthographic": false, "orthographic size": 5, "m_Depth": )" +
           std::to_string(depth) + R"(, "m_CullingMask": {"m_Bits": )" + std::to_string(cullingMask) +
           R"(}, "m_RenderingPath": -1, "m_TargetTexture": )" + target + R"(, "m_TargetDisplay": 0, "m_HDR": false,
           "m_OcclusionCulling": false, "m_StereoConvergence": 10, "m_StereoSeparation": 0.022}})";
}

// The scene's file: box A on layer 8 straight ahead of the cameras, box B on layer 9 beside it; the
// later cameras see layer 10 only, the "Offscreen" one into the "Target" texture.
std::vector<UInt8> BuildMouseScene()
{
    const std::string json = R"({"file": "mouse", "objects": [)" + CameraJson("Main", 0, 0xFFFFFFFFu) + ",\n" +
                             CameraJson("Front", 1, 1u << 10) + ",\n" +
                             CameraJson("Offscreen", 1, 1u << 10, "\"Target\"") + ",\n" +
                             R"({"name": "Target", "class": "RenderTexture", "fields": {"m_Name": "Target", "m_Width": 64,
                             "m_Height": 64}})" + ",\n" + BoxJson("A", 8, 0) + ",\n" +
                             BoxJson("B", 9, 2.5f) + "]}";
    DataBuildOptions options;
    std::vector<UInt8> bytes;
    std::string error;
    EXPECT_TRUE(BuildSerializedFileFromJson(json, "mouse.json", options, bytes, error)) << error;
    return bytes;
}

Managed::ClassRecord* MouseProbeClass()
{
    return MakeRecordingClass("MouseProbe", {{"OnMouseDown"},
                                             {"OnMouseUp"},
                                             {"OnMouseUpAsButton"},
                                             {"OnMouseEnter"},
                                             {"OnMouseExit"},
                                             {"OnMouseOver"},
                                             {"OnMouseDrag"}});
}

class MouseEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MouseProbeClass();
        m_World = std::make_unique<RecordingWorld>();
        ScriptComponentTest::EnsureLoadedManager();
        RegisterInputInternalCalls();
        RegisterCameraInternalCalls();
        RegisterGameObjectInternalCalls();
        // Input: the touch table drives the mouse of the input manager.
        ResetTouchInputForTesting();
        ResetMouseEmulationForTesting();
        ResetScreenState();
        SetScreenManager(new ScreenManagerIPhone());
        SetScreenSize(unsigned(kScreenWidth), unsigned(kScreenHeight));
        SetTouchMainView(&m_View);
        m_Finger.m_View = &m_View;
        InitTouchTable();
        m_PreviousInput = ManagerPtrByIndex(kManagerIndexInputManager);
        m_Input = std::make_unique<InputManager>(kMemBaseObject, kCreateObjectDefault);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input.get());
        m_PreviousBuild = ManagerPtrByIndex(kManagerIndexBuildSettings);
        m_Build = std::make_unique<BuildSettings>(kMemBaseObject, kCreateObjectDefault);
        m_Build->usesOnMouseEvents = true;
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_Build.get());
        m_SavedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0, 0, kScreenWidth, kScreenHeight));
        // Physics, then the scene.
        PhysicsManager::InitializePhysics();
        m_Physics = static_cast<PhysicsManager*>(
            Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Physics);
        const std::vector<UInt8> bytes = BuildMouseScene();
        ASSERT_FALSE(bytes.empty());
        m_Scene = std::make_unique<LoadedFile>(bytes);
        ASSERT_TRUE(m_Scene->Ok());
        AfterLoadQueue queue(kMemBaseObject);
        for (const auto& [path, object] : m_Scene->Objects())
            if (object != nullptr)
                queue.Add(*object);
        queue.AfterLoadAllSorted();
        for (const char* name : {"Main", "Front", "Offscreen", "A", "B"})
            for (const auto& [path, object] : m_Scene->Objects())
                if (auto* gameObject = dynamic_cast<GameObject*>(object);
                    gameObject != nullptr && std::string(gameObject->GetName()) == name)
                    m_Objects[name] = gameObject;
        ASSERT_EQ(m_Objects.size(), 5u);
        m_World->AddBehaviour(*m_Objects["A"], MouseProbeClass(), "A");
        m_World->AddBehaviour(*m_Objects["B"], MouseProbeClass(), "B");
        // The later cameras stay out until a test wants one.
        CameraOf("Front").SetEnabled(false);
        CameraOf("Offscreen").SetEnabled(false);
        ASSERT_NE(CameraOf("Offscreen").GetTargetTexture().GetInstanceID(), 0);
        // A frame without touches leaves every slot empty.
        Frame();
    }

    void TearDown() override
    {
        // No press or hover carries over into the next test's frames.
        if (m_Finger.m_Phase == UIKit::TouchPhase::kBegan || m_Finger.m_Phase == UIKit::TouchPhase::kMoved)
            Touch(UIKit::TouchPhase::kEnded, m_Finger.m_Location);
        if (!m_Objects.empty())
        {
            CameraOf("Main").SetEventMask(0);
            CameraOf("Front").SetEnabled(false);
            CameraOf("Offscreen").SetEnabled(false);
            Frame();
            Frame();
        }
        for (auto& [name, gameObject] : m_Objects)
            gameObject->Deactivate(0);
        m_Objects.clear();
        // The probes go before the game objects they sit on.
        m_World.reset();
        m_Scene.reset();
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        DestroySingleObject(m_Physics);
        PhysicsManager::CleanupPhysics();
        GetRenderManager().SetWindowRect(m_SavedWindow);
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_PreviousBuild);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_PreviousInput);
        SetScreenManager(nullptr);
        ResetScreenState();
        ResetTouchInputForTesting();
        ResetMouseEmulationForTesting();
    }

    Camera& CameraOf(const char* name) { return *m_Objects[name]->QueryComponent<Camera>(); }

    // The view point (origin top left, half the pixels) where the main camera sees the box's centre.
    UIKit::Point On(const char* box)
    {
        const Vector3f world = m_Objects[box]->GetComponent<Transform>().GetPosition();
        const Vector3f screen = CameraOf("Main").WorldToScreenPoint(world);
        return UIKit::Point{screen.x * 0.5f, (kScreenHeight - screen.y) * 0.5f};
    }

    void Touch(UIKit::TouchPhase phase, UIKit::Point at)
    {
        m_Clock += 0.02;
        m_Finger.m_PreviousLocation = phase == UIKit::TouchPhase::kBegan ? at : m_Finger.m_Location;
        m_Finger.m_Location = at;
        m_Finger.m_Phase = phase;
        m_Finger.m_Timestamp = m_Clock;
        UIKit::TouchSet touches;
        touches.Add(&m_Finger);
        TouchSlotUpdate(touches, touches);
    }

    // The shell's input step and one player-loop frame; the messages the probes heard in it.
    std::vector<std::string> Frame()
    {
        CallLog().clear();
        UpdateTouchPhases();
        PlayerLoop();
        return CallLog();
    }
    std::vector<std::string> Press(const char* box)
    {
        Touch(UIKit::TouchPhase::kBegan, On(box));
        return Frame();
    }
    std::vector<std::string> MoveTo(const char* box)
    {
        Touch(UIKit::TouchPhase::kMoved, On(box));
        return Frame();
    }
    std::vector<std::string> Release()
    {
        Touch(UIKit::TouchPhase::kEnded, m_Finger.m_Location);
        return Frame();
    }

    std::unique_ptr<RecordingWorld> m_World;
    std::unique_ptr<LoadedFile> m_Scene;
    std::map<std::string, GameObject*> m_Objects;
    std::unique_ptr<InputManager> m_Input;
    std::unique_ptr<BuildSettings> m_Build;
    Object* m_PreviousInput = nullptr;
    Object* m_PreviousBuild = nullptr;
    PhysicsManager* m_Physics = nullptr;
    Rectf m_SavedWindow;
    UIKit::View m_View{UIKit::MakeRect(0.0f, 0.0f, kScreenWidth * 0.5f, kScreenHeight * 0.5f)};
    UIKit::Touch m_Finger;
    double m_Clock = 100.0;
};

using Log = std::vector<std::string>;

TEST_F(MouseEventsTest, PressAndReleaseOnTheSameBoxIsAButton)
{
    // Down before the hover messages of the same frame.
    EXPECT_EQ(Press("A"), (Log{"A.OnMouseDown", "A.OnMouseEnter", "A.OnMouseOver"}));
    EXPECT_EQ(Frame(), (Log{"A.OnMouseDrag", "A.OnMouseOver"}));
    // The release frame: the mouse stays where the finger lifted.
    EXPECT_EQ(Release(), (Log{"A.OnMouseUpAsButton", "A.OnMouseUp", "A.OnMouseOver"}));
    EXPECT_EQ(Frame(), (Log{"A.OnMouseOver"}));
}

TEST_F(MouseEventsTest, ReleaseOverAnotherBoxIsOnlyAnUpForThePressedOne)
{
    Press("A");
    // Leaving A while held: A still drags, the hover moves to B.
    EXPECT_EQ(MoveTo("B"), (Log{"A.OnMouseDrag", "A.OnMouseExit", "B.OnMouseEnter", "B.OnMouseOver"}));
    EXPECT_EQ(Frame(), (Log{"A.OnMouseDrag", "B.OnMouseOver"}));
    EXPECT_EQ(Frame(), (Log{"A.OnMouseDrag", "B.OnMouseOver"}));
    EXPECT_EQ(Release(), (Log{"A.OnMouseUp", "B.OnMouseOver"}));
}

TEST_F(MouseEventsTest, TheEventMaskZeroLeavesThePhysicsSlotsAlone)
{
    CameraOf("Main").SetEventMask(0);
    EXPECT_EQ(Press("A"), Log{});
    EXPECT_EQ(Release(), Log{});
}

// While the immediate-mode GUI has the mouse every slot is empty: the hovered box is left, the
// pressed one still drags and hears its release.
TEST_F(MouseEventsTest, WithTheMouseUsedByTheGUIOnlyThePressedBoxHearsMore)
{
    Press("A");
    CallLog().clear();
    OrvexEngine::SendMouseEvents::DoSendMouseEvents(1, 1);
    EXPECT_EQ(CallLog(), (Log{"A.OnMouseDrag", "A.OnMouseExit"}));
    CallLog().clear();
    OrvexEngine::SendMouseEvents::DoSendMouseEvents(1, 1);
    EXPECT_EQ(CallLog(), (Log{"A.OnMouseDrag"}));
    Touch(UIKit::TouchPhase::kEnded, m_Finger.m_Location);
    UpdateTouchPhases();
    CallLog().clear();
    OrvexEngine::SendMouseEvents::DoSendMouseEvents(1, 1);
    EXPECT_EQ(CallLog(), (Log{"A.OnMouseUp"}));
}

// A later camera that sees nothing under the mouse, switched on while A is held: one that clears
// behind it hides the earlier camera's hit (A is left, though still dragged), one that does not
// keeps it, and one rendering into a texture or not over the mouse is skipped.
struct LaterCamera
{
    const char* name;
    uint32_t clearFlags;
    bool intoTexture;
    Log whileHeld;
    bool besideTheMouse = false; // its viewport the left tenth of the screen, away from the mouse
};

class LaterCameraTest : public MouseEventsTest, public ::testing::WithParamInterface<LaterCamera>
{
};

TEST_P(LaterCameraTest, DecidesWhetherTheEarlierHitStays)
{
    const LaterCamera& c = GetParam();
    Camera& front = CameraOf(c.intoTexture ? "Offscreen" : "Front");
    front.SetClearFlags(c.clearFlags);
    front.SetNormalizedViewportRect(c.besideTheMouse ? Rectf(0, 0, 0.1f, 1) : Rectf(0, 0, 1, 1));
    EXPECT_EQ(Press("A"), (Log{"A.OnMouseDown", "A.OnMouseEnter", "A.OnMouseOver"}));
    front.SetEnabled(true);
    EXPECT_EQ(Frame(), c.whileHeld) << c.name;
    front.SetEnabled(false);
    front.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, LaterCameraTest,
    ::testing::Values(LaterCamera{"Skybox", 1, false, {"A.OnMouseDrag", "A.OnMouseExit"}},
                      LaterCamera{"SolidColor", 2, false, {"A.OnMouseDrag", "A.OnMouseExit"}},
                      LaterCamera{"Depth", 3, false, {"A.OnMouseDrag", "A.OnMouseOver"}},
                      LaterCamera{"Nothing", 4, false, {"A.OnMouseDrag", "A.OnMouseOver"}},
                      LaterCamera{"SkyboxIntoATexture", 1, true, {"A.OnMouseDrag", "A.OnMouseOver"}},
                      LaterCamera{"SkyboxBesideTheMouse", 1, false, {"A.OnMouseDrag", "A.OnMouseOver"}, true}),
    [](const ::testing::TestParamInfo<LaterCamera>& info) { return std::string(info.param.name); });
// The immediate-mode GUI over the scene: two behaviours with OnGUI (on the camera, G1 registered
// before G2) each use a mouse press inside a rectangle around box A. A press used by the GUI reaches
// only the first, and the scene's mouse messages are told the mouse was used, so box A hears no
// press; a press outside the rectangle reaches the scene as before.
Managed::ClassRecord* GUIProbeClass()
{
    return MakeRecordingClass("MouseEventsGUIProbe", {{"OnGUI"}});
}

class GUIOverTheSceneTest : public MouseEventsTest
{
protected:
    void SetUp() override
    {
        m_SavedLoop = GetPlayerLoopNeighbours();
        m_SavedScriptHooks = GetScriptingModuleHooks();
        m_SavedEngineHooks = GetEngineInitializationHooks();
        m_SavedShutdown = GetPlayerShutdownSteps();
        InstallGUIEventManager();
        GUIEventManager::Create();
        RegisterEventInternalCalls();
        // What the player loop hands the scene's mouse messages, frame by frame.
        s_RealMouseUsed = GetPlayerLoopNeighbours().guiMouseUsed;
        GetPlayerLoopNeighbours().guiMouseUsed = [] {
            const bool used = s_RealMouseUsed();
            MouseUsedLog().push_back(used ? 1 : 0);
            return used;
        };
        MouseEventsTest::SetUp();
        const Vector3f onScreen = CameraOf("Main").WorldToScreenPoint(
            m_Objects["A"]->GetComponent<Transform>().GetPosition());
        // GUI pixels run down from the top.
        s_Button = Rectf(onScreen.x - 60.0f, kScreenHeight - onScreen.y - 60.0f, 120.0f, 120.0f);
        SetAction("OnGUI", [](RecordingCall& call) -> Managed::ObjectHeader* {
            OrvexEngine::Event* current = OrvexEngine::Event::get_current();
            if (current == nullptr || current->get_type() != static_cast<int32_t>(OrvexEngine::EventType::MouseDown))
                return nullptr;
            const OrvexEngine::Vector2 at = current->get_mousePosition();
            if (at.x < s_Button.x || at.x >= s_Button.GetXMax() || at.y < s_Button.y || at.y >= s_Button.GetYMax())
                return nullptr;
            GUIPresses().push_back(call.tag);
            current->Use();
            return nullptr;
        });
        m_World->AddBehaviour(*m_Objects["Main"], GUIProbeClass(), "G1");
        m_World->AddBehaviour(*m_Objects["Main"], GUIProbeClass(), "G2");
        GUIPresses().clear();
        MouseUsedLog().clear();
    }

    void TearDown() override
    {
        MouseEventsTest::TearDown();
        SetAction("OnGUI", nullptr);
        GUIEventManager::Destroy();
        SetScriptingModuleHooks(&m_SavedScriptHooks);
        SetEngineInitializationHooks(&m_SavedEngineHooks);
        GetPlayerShutdownSteps() = m_SavedShutdown;
        GetPlayerLoopNeighbours() = m_SavedLoop;
    }

    // The frame's messages without the GUI calls.
    static Log SceneMessages(const Log& log)
    {
        Log scene;
        for (const std::string& call : log)
            if (call.find(".OnGUI") == std::string::npos)
                scene.push_back(call);
        return scene;
    }
    static Log& GUIPresses()
    {
        static Log presses;
        return presses;
    }
    static std::vector<int>& MouseUsedLog()
    {
        static std::vector<int> used;
        return used;
    }

    static inline bool (*s_RealMouseUsed)() = nullptr;
    static inline Rectf s_Button;
    PlayerLoopNeighbours m_SavedLoop;
    ScriptingModuleHooks m_SavedScriptHooks;
    EngineInitializationHooks m_SavedEngineHooks;
    PlayerShutdownSteps m_SavedShutdown;
};

TEST_F(GUIOverTheSceneTest, APressInsideTheRectangleIsTheFirstBehavioursAndNotTheScenes)
{
    const Log pressFrame = SceneMessages(Press("A"));
    EXPECT_EQ(GUIPresses(), Log{"G1"});
    EXPECT_EQ(MouseUsedLog(), std::vector<int>{1});
    for (const std::string& call : pressFrame)
        EXPECT_NE(call, "A.OnMouseDown");
    // The used press left the queue; nothing is left to pop at the frame's end either.
    EXPECT_EQ(GetInputEventQueue().Size(), 0u);
}

TEST_F(GUIOverTheSceneTest, APressOutsideTheRectangleReachesTheScene)
{
    EXPECT_EQ(SceneMessages(Press("B")), (Log{"B.OnMouseDown", "B.OnMouseEnter", "B.OnMouseOver"}));
    EXPECT_EQ(GUIPresses(), Log{});
    EXPECT_EQ(MouseUsedLog(), std::vector<int>{0});
}
} // namespace MouseEventsTesting
