// The render manager: the window clear on a recording device, the depth-sorted camera lists and
// the changes queued while cameras render.

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/RenderTargetHooks.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
// The arguments of one clear, together with the viewport that was in force when it came.
struct ClearCall
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
    int32_t viewport[4];
};

// Clear receives no viewport, so the device remembers the last one set and copies it into each
// logged call.
class ClearRecordingDevice : public GfxDevice
{
public:
    void SetViewport(const int32_t rect[4]) override { std::copy(rect, rect + 4, m_Viewport); }
    void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil) override
    {
        // The colour is copied component by component, since the pointer belongs to the caller.
        // The viewport starts as zeros and is filled on the next line.
        ClearCall call{flags, {color[0], color[1], color[2], color[3]}, depth, stencil, {}};
        std::copy(m_Viewport, m_Viewport + 4, call.viewport);
        m_Clears.push_back(call);
    }
    int32_t m_Viewport[4] = {};
    std::vector<ClearCall> m_Clears;
};

// Points at the running test's event list. While it is null, cameras record nothing.
std::vector<std::string>* g_Events = nullptr;

// A camera whose answers are plain members a test can set, and which logs its calls as its ID and
// a word, such as "4 cull". All cameras share one list, so the order between cameras shows too.
class FakeCamera : public RenderManagerCamera
{
public:
    FakeCamera(int32_t id, float depth) : m_ID(id), m_Depth(depth) {}

    int32_t GetInstanceID() const override { return m_ID; }
    float GetDepth() const override { return m_Depth; }
    bool HasTargetTexture() const override { return m_TargetTexture; }
    bool IsEnabled() const override { return m_Enabled; }
    int32_t GetTargetDisplay() const override { return m_Display; }
    void OnWindowSizeChanged() override { Record("resized"); }
    void Cull(CullResults&) override { Record("cull"); }
    void Render(CullResults&, GlobalShaderState&, uint32_t) override
    {
        // Logged before the callback runs, so anything the callback triggers comes after this
        // entry.
        Record("render");
        if (m_OnRender)
            m_OnRender();
    }
    Rectf GetNormalizedViewportRect() const override { return m_Viewport; }
    void SetNormalizedViewportRect(const Rectf& rect) override { m_Viewport = rect; }
    void ResetCachedMatrices() override {}
    Rectf ComputePixelRect() const override { return Rectf(0, 0, 1, 1); }
    Matrix4x4f GetProjectionMatrix() const override { return m_Projection; }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { m_Projection = matrix; }
    bool GetOrthographic() const override { return false; }

    void Record(const char* what)
    {
        if (g_Events)
            g_Events->push_back(std::to_string(m_ID) + " " + what);
    }

    int32_t m_ID;
    float m_Depth;
    bool m_TargetTexture = false;
    bool m_Enabled = true;
    int32_t m_Display = 0;
    Rectf m_Viewport{0, 0, 1, 1};
    Matrix4x4f m_Projection;
    // A plain function pointer takes only lambdas without captures, so callbacks reach their
    // objects through globals.
    void (*m_OnRender)() = nullptr;
};

std::vector<int32_t> IDs(const std::vector<RenderManagerCamera*>& list)
{
    std::vector<int32_t> ids;
    for (const RenderManagerCamera* camera : list)
        ids.push_back(camera->GetInstanceID());
    return ids;
}

class RenderManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Events = &m_Events;
        SetActiveGfxDevice(&m_Device);
        m_Manager.Reset();
    }
    void TearDown() override
    {
        // Both globals point at members of this fixture and must be dropped before it is
        // destroyed.
        g_Events = nullptr;
        ResetGfxDeviceGlobals();
    }

    ClearRecordingDevice m_Device;
    RenderManager m_Manager;
    std::vector<std::string> m_Events;
};
} // namespace

TEST_F(RenderManagerTest, RenderCamerasClearsTheWindowToTheDefaultBackground)
{
    m_Manager.SetWindowRect(Rectf(0, 0, 640, 960));
    // No camera has been added: the window is cleared all the same.
    m_Manager.RenderCameras();
    ASSERT_EQ(m_Device.m_Clears.size(), 1u);
    const ClearCall& clear = m_Device.m_Clears[0];
    EXPECT_EQ(clear.flags, static_cast<uint32_t>(kGfxClearColor | kGfxClearDepth | kGfxClearStencil));
    EXPECT_FLOAT_EQ(clear.color[0], 49.0f / 255.0f);
    EXPECT_FLOAT_EQ(clear.color[1], 77.0f / 255.0f);
    EXPECT_FLOAT_EQ(clear.color[2], 121.0f / 255.0f);
    EXPECT_FLOAT_EQ(clear.depth, 1.0f);
    EXPECT_EQ(clear.stencil, 0);
    // The device's viewport began as zeros, so these numbers show that the manager set the
    // window's viewport before it cleared.
    EXPECT_EQ(std::vector<int32_t>(clear.viewport, clear.viewport + 4),
              (std::vector<int32_t>{0, 0, 640, 960}));
}

TEST_F(RenderManagerTest, InitialWindowAndNoDeviceMeansNoClear)
{
    EXPECT_EQ(m_Manager.GetWindowRect(), Rectf(0, 0, 128, 128));
    // Takes away the active device only; m_Device itself lives on, so its log can still be read
    // below.
    ResetGfxDeviceGlobals();
    m_Manager.RenderCameras();
    EXPECT_TRUE(m_Device.m_Clears.empty());
}

TEST_F(RenderManagerTest, CamerasSortByDepthAndRenderInOrder)
{
    FakeCamera first(2, 1.0f), zero(4, 0.0f), second(6, 1.0f), offscreen(8, -5.0f), display1(10, 0.5f);
    // Set before AddCamera, so that the choice between the onscreen and offscreen lists can see
    // it.
    offscreen.m_TargetTexture = true;
    display1.m_Display = 1;
    for (FakeCamera* camera : {&first, &zero, &second, &offscreen, &display1})
        m_Manager.AddCamera(camera);
    // Depths 0, 0.5, 1, 1 give this order. Cameras 2 and 6 tie at depth 1 and keep the order in
    // which they were added. Camera 8 has the lowest depth but belongs to the other list.
    EXPECT_EQ(IDs(m_Manager.GetOnscreenCameras()), (std::vector<int32_t>{4, 10, 2, 6}));
    EXPECT_EQ(IDs(m_Manager.GetOffscreenCameras()), (std::vector<int32_t>{8}));
    EXPECT_EQ(m_Manager.GetCameraCount(), 5);
    EXPECT_EQ(m_Manager.FindCamera(8), &offscreen);
    EXPECT_EQ(m_Manager.FindCamera(12), nullptr);

    second.m_Enabled = false;
    // Each camera is culled and rendered before the next one is culled. The offscreen camera 8
    // leaves no event either.
    m_Manager.RenderCameras();
    // display 1 is inactive here; a disabled camera is neither culled nor rendered
    EXPECT_EQ(m_Events, (std::vector<std::string>{"4 cull", "4 render", "2 cull", "2 render"}));

    m_Events.clear();
    m_Manager.SetWindowRect(Rectf(0, 0, 10, 10));
    // A resize reaches every onscreen camera, including the disabled one and the one on the
    // inactive display, but not the offscreen one.
    EXPECT_EQ(m_Events, (std::vector<std::string>{"4 resized", "10 resized", "2 resized", "6 resized"}));
}

namespace
{
// These carry the test's locals into the captureless render callback below.
RenderManager* g_Manager = nullptr;
FakeCamera* g_Late = nullptr;
FakeCamera* g_Leaving = nullptr;
} // namespace

TEST_F(RenderManagerTest, ChangesDuringRenderingWaitForThePassEnd)
{
    // The late camera's depth lies between the other two, so an immediate insertion could have put
    // it before b in the running pass.
    FakeCamera a(2, 0.0f), b(4, 1.0f), late(6, 0.5f);
    m_Manager.AddCamera(&a);
    m_Manager.AddCamera(&b);
    g_Manager = &m_Manager;
    g_Late = &late;
    g_Leaving = &a;
    a.m_OnRender = []
    {
        g_Manager->AddCamera(g_Late);
        g_Manager->RemoveCamera(g_Leaving);
        EXPECT_EQ(g_Manager->GetOnscreenCameras().size(), 2u);
    };
    m_Manager.RenderCameras();
    // Camera 4 still follows 2, and 6 does not appear, though it was added while 2 rendered.
    EXPECT_EQ(m_Events, (std::vector<std::string>{"2 cull", "2 render", "4 cull", "4 render"}));
    // Both queued changes are now applied: a is gone, and late, at depth 0.5, sorts before b at
    // depth 1.
    EXPECT_EQ(IDs(m_Manager.GetOnscreenCameras()), (std::vector<int32_t>{6, 4}));
    EXPECT_FALSE(m_Manager.IsInsideRendering());

    // the current camera goes: the first camera takes its place
    EXPECT_EQ(m_Manager.GetCurrentCamera(), &b);
    m_Manager.RemoveCamera(&b);
    EXPECT_EQ(m_Manager.GetCurrentCamera(), &late);
    m_Manager.RemoveCamera(&late);
    // With the last camera removed there is none to take over, so the current camera is null.
    EXPECT_EQ(m_Manager.GetCurrentCamera(), nullptr);
}

TEST(RenderTargetRectsTest, TheInstalledHooksAnswerFromTheRenderManager)
{
    InstallRenderTargetHooks();
    const RenderTargetHooks& hooks = GetRenderTargetHooks();
    // The hooks answer from the global manager, not a fixture's own, so it is reset here and again
    // at the end to keep state from leaking between tests.
    GetRenderManager().Reset();
    GetRenderManager().SetWindowRect(Rectf(0.4f, 0.0f, 100.4f, 50.0f));
    std::array<int32_t, 4> out{};
    hooks.windowRect(out.data());
    // The right edge lies at 0.4 + 100.4 = 100.8, which becomes 101. Rounding the width of 100.4
    // by itself would have given 100.
    EXPECT_EQ(out, (std::array<int32_t, 4>{0, 0, 101, 50}));
    // The global manager has no camera after the reset, so each camera question is answered with
    // false.
    EXPECT_FALSE(hooks.currentCameraPixelRect(out.data()));
    EXPECT_FALSE(hooks.currentCameraIsRendering());
    EXPECT_FALSE(hooks.currentCameraRenderRect(out.data()));
    EXPECT_FALSE(hooks.currentCameraHDR());
    hooks.currentViewport(out.data());
    // The current viewport keeps its 128 x 128 default; setting the window rectangle does not
    // change it.
    EXPECT_EQ(out, (std::array<int32_t, 4>{0, 0, 128, 128}));
    SetRenderTargetHooks(nullptr);
    GetRenderManager().Reset();
}
