// Cameras in the render manager: their order, changes made while cameras render (enabling,
// disabling, a new target texture, destruction), target displays, the enumeration for scripts,
// queue renderables and the manager's own life.

#include "Runtime/CameraRendering/tests/CameraTestSupport.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <algorithm>
#include <functional>

using CameraTest::CameraFixture;

namespace
{
// Renders before the real cameras (depth -100) and runs a scripted action from inside its render,
// as a script of another camera would.
class ScriptedDriverCamera : public RenderManagerCamera
{
public:
    // The expected ID lists below use -77 for this driver.
    int32_t GetInstanceID() const override { return -77; }
    // The tests' real cameras have depths from 0 up, so the driver sorts ahead of them and its
    // action runs before any of them renders, even when it is added last.
    float GetDepth() const override { return -100.0f; }
    bool HasTargetTexture() const override { return false; }
    bool IsEnabled() const override { return true; }
    void Cull(CullResults&) override {}
    // Keeps the flags for the test to read after the pass, then runs the action while the manager
    // is still walking its cameras. With no action set the driver is just one more on-screen
    // camera that makes no device calls.
    void Render(CullResults&, GlobalShaderState&, uint32_t flags) override
    {
        m_Flags = flags;
        if (m_DuringRender)
            m_DuringRender();
    }
    Rectf GetNormalizedViewportRect() const override { return Rectf(0, 0, 1, 1); }
    void SetNormalizedViewportRect(const Rectf&) override {}
    void ResetCachedMatrices() override {}
    Rectf ComputePixelRect() const override { return Rectf(0, 0, 1, 1); }
    Matrix4x4f GetProjectionMatrix() const override { return Matrix4x4f::identity; }
    void SetProjectionMatrix(const Matrix4x4f&) override {}
    bool GetOrthographic() const override { return false; }

    // The actions capture locals of the test by reference, and the manager is given a pointer to a
    // driver on the stack. The driver therefore has to leave the manager before the test returns.
    std::function<void()> m_DuringRender;
    uint32_t m_Flags = 0;
};

class CameraRenderManagerTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        SetActiveGfxDevice(&m_Device);
        m_Device.StartCallLog();
    }
    // The base tears down while m_Device is still the active device; the globals are reset last,
    // before the member itself is destroyed.
    void TearDown() override
    {
        CameraFixture::TearDown();
        ResetGfxDeviceGlobals();
    }

    static std::vector<int32_t> OnScreen() { return IDs(GetRenderManager().GetOnscreenCameras()); }
    static std::vector<int32_t> OffScreen() { return IDs(GetRenderManager().GetOffscreenCameras()); }

    RecordingGfxDevice m_Device;
};

// Does nothing when drawn: the queue test compares only addresses and order.
struct CountingRenderable : RenderManagerQueueRenderable
{
    void RenderQueueRenderable(CullResults&, GlobalShaderState&) override {}
};
} // namespace

TEST_F(CameraRenderManagerTest, EnabledCamerasJoinInDepthOrderAfterEqualDepths)
{
    Camera& first = MakeCamera("First", 1.0f);
    Camera& zero = MakeCamera("Zero", 0.0f);
    Camera& second = MakeCamera("Second", 1.0f);
    // Second has the same depth as First and was made later, so it goes behind it: depths 0, 1, 1.
    EXPECT_EQ(OnScreen(), (std::vector<int32_t>{zero.GetInstanceID(), first.GetInstanceID(), second.GetInstanceID()}));
    // a new depth re-sorts
    zero.SetDepth(2.0f);
    EXPECT_EQ(OnScreen(), (std::vector<int32_t>{first.GetInstanceID(), second.GetInstanceID(), zero.GetInstanceID()}));
    // disabled: gone; enabled again: back at its sorted place, after the camera of equal depth
    first.SetEnabled(false);
    EXPECT_EQ(OnScreen(), (std::vector<int32_t>{second.GetInstanceID(), zero.GetInstanceID()}));
    first.SetEnabled(true);
    // First was ahead of Second before it was disabled. Enabling adds it anew, so at the equal
    // depth 1 it now comes after.
    EXPECT_EQ(OnScreen(), (std::vector<int32_t>{second.GetInstanceID(), first.GetInstanceID(), zero.GetInstanceID()}));
    // an inactive game object takes its camera out
    second.GetGameObject().SetActiveState(0);
    EXPECT_EQ(OnScreen(), (std::vector<int32_t>{first.GetInstanceID(), zero.GetInstanceID()}));
    second.GetGameObject().SetActiveState(1);
}

TEST_F(CameraRenderManagerTest, ACameraEnabledDuringARenderJoinsAfterThePassInItsPlace)
{
    ScriptedDriverCamera driver;
    GetRenderManager().AddCamera(&driver);
    Camera& low = MakeCamera("Low", 0.0f);
    Camera& high = MakeCamera("High", 2.0f);
    Camera& late = MakeCamera("Late", 1.0f);
    // Outside a pass the removal takes effect at once, which leaves the driver, Low and High: the
    // 3 cameras the action expects.
    late.SetEnabled(false);
    driver.m_DuringRender = [&] {
        late.SetEnabled(true);
        // the walked list does not change under the walk
        EXPECT_EQ(GetRenderManager().GetOnscreenCameras().size(), 3u);
    };
    GetRenderManager().RenderCameras();
    EXPECT_EQ(driver.m_Flags, uint32_t(kRenderFlagSetRenderTarget));
    EXPECT_FALSE(GetRenderManager().IsInsideRendering());
    // The queued camera is inserted by depth and not appended: Late with 1 lands between Low with
    // 0 and High with 2.
    EXPECT_EQ(OnScreen(), (std::vector<int32_t>{-77, low.GetInstanceID(), late.GetInstanceID(), high.GetInstanceID()}));
    GetRenderManager().RemoveCamera(&driver);
}

// A shader queued for its fallback earlier in the frame (its programs failed) is in its error form
// by the time the cameras draw, not only at the end of the frame.
TEST_F(CameraRenderManagerTest, APendingShaderTakesItsErrorFormBeforeTheCamerasRender)
{
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(shader);
    ASSERT_TRUE(shader->SetScriptText("Shader \"Test/FailsThisFrame\" {\nSubShader { Pass { } }\n}\n"));
    // Supported before the pass, so the false seen from inside it can only come from the queued
    // fallback.
    ASSERT_TRUE(shader->IsSupported());
    Shader::QueueForFallback(shader);

    ScriptedDriverCamera driver;
    GetRenderManager().AddCamera(&driver);
    // Starts as true so that the test also fails if the action never runs.
    bool supportedWhileRendering = true;
    driver.m_DuringRender = [&] { supportedWhileRendering = shader->IsSupported(); };
    GetRenderManager().RenderCameras();
    GetRenderManager().RemoveCamera(&driver);
    EXPECT_FALSE(supportedWhileRendering);
    EXPECT_EQ(shader->GetCompiledShader(), Shader::GetSharedErrorCompiledShader());
}

TEST_F(CameraRenderManagerTest, ATargetTextureGivenWhileRenderingMovesTheCameraOffScreenAfterThePass)
{
    ScriptedDriverCamera driver;
    GetRenderManager().AddCamera(&driver);
    Camera& camera = MakeCamera("Mirror", 0.0f);
    RenderTexture& texture = MakeRenderTexture(32, 32);
    driver.m_DuringRender = [&] {
        camera.SetTargetTexture(&texture);
        // The move waits for the end of the pass, so the off-screen list is still empty right
        // after the texture is set.
        EXPECT_EQ(OffScreen(), std::vector<int32_t>{});
    };
    GetRenderManager().RenderCameras();
    EXPECT_EQ(OnScreen(), std::vector<int32_t>{-77});
    EXPECT_EQ(OffScreen(), std::vector<int32_t>{camera.GetInstanceID()});
    // and back when the texture is taken away outside rendering
    camera.SetTargetTexture(nullptr);
    // No pass is running now, so the camera changes lists within the call.
    EXPECT_EQ(OnScreen(), (std::vector<int32_t>{-77, camera.GetInstanceID()}));
    EXPECT_EQ(OffScreen(), std::vector<int32_t>{});
    GetRenderManager().RemoveCamera(&driver);
}

TEST_F(CameraRenderManagerTest, ACameraOfAnotherDisplayDisablesItself)
{
    Camera& camera = MakeCamera("Second screen", 0.0f);
    // Disabled first, so that the later SetEnabled(true) is a real change made with display 1
    // already set.
    camera.SetEnabled(false);
    camera.SetTargetDisplay(1);
    camera.SetEnabled(true);
    // The camera has switched itself off again before SetEnabled(true) returns.
    EXPECT_FALSE(camera.GetEnabled());
    EXPECT_EQ(OnScreen(), std::vector<int32_t>{});
    GetRenderManager().RenderCameras();
    EXPECT_EQ(OnScreen(), std::vector<int32_t>{});
}

TEST_F(CameraRenderManagerTest, DisablingTheCurrentCameraWhileItRendersLeavesTheWalkAlone)
{
    Camera& first = MakeCamera("First", 0.0f);
    Camera& second = MakeCamera("Second", 1.0f);
    ScriptedDriverCamera driver;
    GetRenderManager().AddCamera(&driver);
    driver.m_DuringRender = [&] {
        // the driver is the current camera: it leaves, and so does a real camera
        GetRenderManager().RemoveCamera(&driver);
        first.SetEnabled(false);
        // Both removals are only queued: the driver, First and Second are still listed until the
        // pass ends.
        EXPECT_EQ(GetRenderManager().GetOnscreenCameras().size(), 3u);
    };
    GetRenderManager().RenderCameras();
    EXPECT_EQ(OnScreen(), std::vector<int32_t>{second.GetInstanceID()});
    // Second rendered last and stays the current camera after the pass. Disabling it below must
    // clear that pointer, or the manager would go on naming a camera it no longer lists. The
    // driver needs no removal at the end, since its action already took it out.
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), static_cast<RenderManagerCamera*>(&second));
    second.SetEnabled(false);
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), nullptr);
}

TEST_F(CameraRenderManagerTest, ACameraDestroyedWhileCamerasRenderIsSkippedAndForgotten)
{
    ScriptedDriverCamera driver;
    GetRenderManager().AddCamera(&driver);
    Camera& doomed = MakeCamera("Doomed", 0.0f);
    Camera& kept = MakeCamera("Kept", 1.0f);
    // Taken before the pass, because the camera reference must not be used once its object is
    // destroyed.
    GameObject* doomedObject = &doomed.GetGameObject();
    driver.m_DuringRender = [&] {
        DestroyObjectChecked(doomedObject, false);
        // Forgotten here so that the fixture does not destroy the same object a second time.
        m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), doomedObject));
    };
    GetRenderManager().RenderCameras();
    EXPECT_EQ(OnScreen(), (std::vector<int32_t>{-77, kept.GetInstanceID()}));
    GetRenderManager().RemoveCamera(&driver);
}

TEST_F(CameraRenderManagerTest, TheWindowIsClearedOnlyWhenNoOnScreenCameraRendered)
{
    auto clears = [&] {
        int count = 0;
        // rfind with start position 0 can match only at the beginning, so this counts the calls
        // whose text starts with "Clear(".
        for (const std::string& call : m_Device.GetCallLog())
            count += call.rfind("Clear(", 0) == 0 ? 1 : 0;
        return count;
    };
    // Drops the calls logged so far, so that the count covers this pass alone.
    m_Device.ClearCallLog();
    GetRenderManager().RenderCameras();
    EXPECT_EQ(clears(), 1);
    ScriptedDriverCamera driver;
    GetRenderManager().AddCamera(&driver);
    m_Device.ClearCallLog();
    GetRenderManager().RenderCameras();
    // The driver's Render issues no device calls, so a clear in the log would have come from the
    // manager.
    EXPECT_EQ(clears(), 0) << "the camera clears its own rectangle";
    GetRenderManager().RemoveCamera(&driver);
}

TEST_F(CameraRenderManagerTest, ScriptsEnumerateOnScreenOffScreenThenQueuedCameras)
{
    Camera& screen = MakeCamera("Screen", 5.0f);
    Camera& offscreen = MakeCamera("Offscreen", 0.0f);
    RenderTexture& texture = MakeRenderTexture(8, 8);
    offscreen.SetTargetTexture(&texture);
    Camera& queued = MakeCamera("Queued", 0.0f);
    // Taken out before the pass so that enabling it inside the action puts it in the add queue.
    queued.SetEnabled(false);
    ScriptedDriverCamera driver;
    GetRenderManager().AddCamera(&driver);
    driver.m_DuringRender = [&] {
        queued.SetEnabled(true);
        EXPECT_EQ(GetRenderManager().GetAllCamerasCount(), 4) << "the driver, two cameras and one queued";
        std::vector<Camera*> all;
        GetRenderManager().GetAllCameras(all);
        // The count of 4 includes the driver, but this list holds only Camera objects, so it has
        // 3. Offscreen comes after Screen although its depth is lower: the lists are joined one
        // after the other, not merged by depth.
        EXPECT_EQ(all, (std::vector<Camera*>{&screen, &offscreen, &queued}));
    };
    GetRenderManager().RenderCameras();
    // The queued camera has joined the on-screen list by now, so the total is unchanged.
    EXPECT_EQ(GetRenderManager().GetAllCamerasCount(), 4);
    GetRenderManager().RemoveCamera(&driver);
}

// A camera re-added from a render callback (a new depth moves it in its sorted list) waits in the
// add queue while still listed: counted and enumerated once.
TEST_F(CameraRenderManagerTest, ACameraReaddedWhileCamerasRenderIsCountedOnce)
{
    Camera& screen = MakeCamera("Screen", 5.0f);
    Camera& other = MakeCamera("Other", 1.0f);
    ScriptedDriverCamera driver;
    GetRenderManager().AddCamera(&driver);
    driver.m_DuringRender = [&]
    {
        screen.SetDepth(6.0f);
        // A second change in the same pass asks for another re-add while the first is still
        // waiting; the camera must still count once.
        screen.SetDepth(7.0f);
        EXPECT_EQ(GetRenderManager().GetAllCamerasCount(), 3) << "the driver and the two cameras";
        std::vector<Camera*> all;
        GetRenderManager().GetAllCameras(all);
        EXPECT_EQ(all.size(), 2u);
        EXPECT_EQ(std::count(all.begin(), all.end(), &screen), 1);
        EXPECT_EQ(std::count(all.begin(), all.end(), &other), 1);
    };
    GetRenderManager().RenderCameras();
    driver.m_DuringRender = nullptr;
    // Applying the queue moves Screen to its new place without leaving a second entry behind.
    EXPECT_EQ(GetRenderManager().GetAllCamerasCount(), 3);
    GetRenderManager().RemoveCamera(&driver);
}

TEST_F(CameraRenderManagerTest, QueueRenderablesKeepTheirOrderWithinAQueue)
{
    CountingRenderable halo, projectorA, projectorB;
    RenderManager& manager = GetRenderManager();
    manager.AddQueueRenderable(&halo, 3000);
    manager.AddQueueRenderable(&projectorA, 2501);
    manager.AddQueueRenderable(&projectorB, 2501);
    // The same renderable may sit in several queues: projectorA is now in 2501 and 3000.
    manager.AddQueueRenderable(&projectorA, 3000);
    std::vector<std::pair<int32_t, RenderManagerQueueRenderable*>> entries(manager.GetQueueRenderables().begin(),
                                                                          manager.GetQueueRenderables().end());
    using Entry = std::pair<int32_t, RenderManagerQueueRenderable*>;
    // Sorted by queue number, then by the order of adding: halo was added to 3000 before
    // projectorA, so it stays ahead there.
    EXPECT_EQ(entries, (std::vector<Entry>{{2501, &projectorA}, {2501, &projectorB}, {3000, &halo}, {3000, &projectorA}}));
    // One call takes projectorA out of both queues, leaving one entry in each.
    manager.RemoveQueueRenderable(&projectorA);
    entries.assign(manager.GetQueueRenderables().begin(), manager.GetQueueRenderables().end());
    EXPECT_EQ(entries, (std::vector<Entry>{{2501, &projectorB}, {3000, &halo}}));
    // The renderables live on this stack: a later camera's loop must not find them.
    manager.RemoveQueueRenderable(&projectorB);
    manager.RemoveQueueRenderable(&halo);
}

TEST_F(CameraRenderManagerTest, TheManagerMadeAgainKeepsTheWindow)
{
    GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 960));
    // After this there is no manager, and GetRenderManagerPtr can be asked about it without making
    // one.
    CleanupRenderManager();
    EXPECT_EQ(GetRenderManagerPtr(), nullptr);
    InitializeRenderManager();
    ASSERT_NE(GetRenderManagerPtr(), nullptr);
    // The window rectangle outlives the manager object and is handed to the next one, while the
    // camera list starts empty.
    EXPECT_EQ(GetRenderManager().GetWindowRect(), Rectf(0, 0, 640, 960));
    EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());
}
