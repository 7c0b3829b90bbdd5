// The canvas entries of the player loop's hook table against the recording player: the scripts'
// will-render method (the scripting API's Canvas, raising its subscribers) runs once a frame after
// the second behaviour pass, and once more for a camera rendered outside the frame's pass.

#include "Runtime/PlayerAndLoading/Player/tests/PlayerLoopTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/TextAndCanvas/CanvasManager.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <algorithm>
#include <iterator>

namespace
{
using namespace PlayerLoopTestSupport;

// A subscriber of the scripting API's Canvas.willRenderCanvases, which the hook raises through
// Canvas.SendWillRenderCanvases.
struct WillRenderProbe : Managed::ObjectHeader
{
    static void WillRender() { Record("Canvas.SendWillRenderCanvases"); }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<WillRenderProbe>("CanvasFrameHooksProbe.dll", "", "WillRenderProbe")
            .Method<&WillRenderProbe::WillRender>("WillRender")
            .Done();
    }
};

class CanvasFrameHooksTest : public PlayerLoopFixture
{
protected:
    void SetUp() override
    {
        PlayerLoopFixture::SetUp();
        RegisterScriptApiClasses();
        OrvexEngine::Canvas::willRenderCanvases = OrvexEngine::WillRenderCanvases::New(
            nullptr, ScriptingClassFindMethod(Managed::ClassOf<WillRenderProbe>(), "WillRender", 0));
        m_OwnManager = UI::GetCanvasManagerPtr() == nullptr;
        if (m_OwnManager)
            UI::CreateCanvasManager();
        UI::ResetWillRenderCanvasesLookup();
        UI::InstallCanvasPlayerLoopHooks();
    }
    void TearDown() override
    {
        OrvexEngine::Canvas::willRenderCanvases = nullptr;
        UI::ResetWillRenderCanvasesLookup();
        if (m_OwnManager)
            UI::DestroyCanvasManager();
        PlayerLoopFixture::TearDown();
    }

    bool m_OwnManager = false;
};

TEST_F(CanvasFrameHooksTest, WillRenderRunsOnceAFrameAfterTheSecondBehaviourPass)
{
    WarmUp();
    for (int frame = 0; frame < 2; ++frame)
    {
        const std::vector<std::string> calls = Frame(0.02);
        EXPECT_EQ(Count(calls, "Canvas.SendWillRenderCanvases"), 1) << frame;
        const auto willRender = std::find(calls.begin(), calls.end(), "Canvas.SendWillRenderCanvases");
        const auto videoTextures = std::find(calls.begin(), calls.end(), "Audio::UpdateVideoTextures");
        const auto preRender3 = std::find(calls.begin(), calls.end(), "CanvasPreRender3");
        // The video textures follow the second behaviour pass; the later canvas steps follow.
        EXPECT_LT(std::distance(calls.begin(), videoTextures), std::distance(calls.begin(), willRender));
        EXPECT_LT(std::distance(calls.begin(), willRender), std::distance(calls.begin(), preRender3));
        EXPECT_EQ(Count(calls, "CanvasFrameStart"), 0) << "the canvas's own frame-start hook replaced the recorder";
    }
}

TEST_F(CanvasFrameHooksTest, AStandaloneCameraRenderRunsItOnceMore)
{
    GameObject* cameraObject = CreateGameObject("Standalone Camera", 1, 0, "Transform", "Camera", nullptr);
    auto* camera = cameraObject->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    Calls().clear();
    camera->StandaloneRender(0, nullptr, std::string());
    EXPECT_EQ(Count(Calls(), "Canvas.SendWillRenderCanvases"), 1);
    DestroyObjectChecked(cameraObject, false);
}

TEST_F(CanvasFrameHooksTest, AfterTheCanvasClassCleanedUpTheHooksDoNothing)
{
    // The entries stay filled; the manager they work on is gone.
    WarmUp();
    UI::DestroyCanvasManager();
    const std::vector<std::string> calls = Frame(0.02);
    EXPECT_EQ(Count(calls, "Canvas.SendWillRenderCanvases"), 0);
    UI::CreateCanvasManager();
}
} // namespace
