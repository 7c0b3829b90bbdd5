// The clip stack's device half on a recording device: on a Repaint the viewport spans the render
// target (the active render texture, else the screen) and the projection puts the top clip's local
// coordinates on the right pixels; other events load nothing; a clip without area loads no
// infinity or NaN.

#include "PlayerData/Builder/DataBuilder.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace GUIClipDeviceTesting
{
// The expected pixels below assume this screen size, unless a render texture is active.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kScreenWidth; }
    int GetHeight() const override { return kScreenHeight; }
};

// Keeps the last viewport, projection and view the clip stack loaded.
class ClipDeviceRecorder : public RecordingGfxDevice
{
public:
    // The base class is called first so that its own recording goes on; the override then keeps a
    // copy the tests can read directly.
    void SetViewport(const int32_t rect[4]) override
    {
        RecordingGfxDevice::SetViewport(rect);
        std::copy(rect, rect + 4, viewport);
        ++viewportCalls;
    }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        RecordingGfxDevice::SetProjectionMatrix(matrix);
        projection = matrix;
        ++projectionCalls;
    }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        RecordingGfxDevice::SetViewMatrix(matrix);
        view = matrix;
    }
    // Values no real viewport has, so a viewport that was never loaded fails ExpectViewport.
    int32_t viewport[4] = {-1, -1, -1, -1};
    Matrix4x4f projection;
    Matrix4x4f view;
    // The counters tell a load that repeats the same values from no load at all.
    int viewportCalls = 0;
    int projectionCalls = 0;
};

// Puts a recording device, and a screen where none exists, in place of the global ones for one
// test. The helpers then work out where a local point would land from the matrices the clip stack
// loaded.
class GUIClipDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureDataBuilderClassesRegistered();
        // There may be no device yet; TearDown then sets the globals back to null.
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        // Remembers whether the screen is the fixture's own, so that TearDown removes only that
        // one.
        m_InstalledScreen = GetScreenManagerPtr() == nullptr;
        if (m_InstalledScreen)
            SetScreenManager(new FixedScreen());
        m_Device.view.SetIdentity();
        // A leftover camera offset of 7 units: if a Repaint kept the old view, every expected
        // pixel would be off by 7 in x.
        m_Device.view.Get(0, 3) = 7.0f;
        m_Device.projection.SetIdentity();
    }
    void TearDown() override
    {
        // Detached before it is destroyed, or the device would go on pointing at a dead texture.
        m_Device.SetActiveRenderTexture(nullptr);
        if (m_Target != nullptr)
            DestroySingleObject(m_Target);
        if (m_InstalledScreen)
            SetScreenManager(nullptr);
        // The device is a member and dies with the fixture, so the globals have to let go of it
        // first.
        SetRealGfxDevice(m_PreviousDevice);
        SetGfxDevice(m_PreviousDevice);
    }

    void Begin(int32_t type)
    {
        // Set before BeginOnGUI, which decides by the type whether to load anything.
        m_Event.type = type;
        GUIClip::BeginOnGUI(m_Clip, m_Event);
    }
    void ActivateRenderTexture(int width, int height)
    {
        m_Target = static_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Target->Reset();
        m_Target->SetWidth(width);
        m_Target->SetHeight(height);
        m_Device.SetActiveRenderTexture(m_Target);
    }
    // The render-target pixel (x right, y down from the top) a local point lands on.
    Vector2f PixelOf(float x, float y, int width, int height) const
    {
        // The view applies first and the projection second, the order in which a vertex is
        // transformed.
        const Matrix4x4f clip = m_Device.projection * m_Device.view;
        const Vector4f p = clip.MultiplyVector4(Vector4f(x, y, 0.0f, 1.0f));
        // Clip space runs from -1 to 1 with y up, pixels from 0 with y down. At a width of 800, x
        // = 0 lands on 400; at a height of 600, y = 1 lands on 0 and y = -1 on 600.
        return Vector2f((p.x / p.w + 1.0f) * 0.5f * float(width), (1.0f - p.y / p.w) * 0.5f * float(height));
    }
    void ExpectViewport(int width, int height) const
    {
        EXPECT_EQ(0, m_Device.viewport[0]);
        EXPECT_EQ(0, m_Device.viewport[1]);
        EXPECT_EQ(width, m_Device.viewport[2]);
        EXPECT_EQ(height, m_Device.viewport[3]);
    }
    void ExpectPixel(Vector2f local, Vector2f pixel, int width, int height) const
    {
        const Vector2f got = PixelOf(local.x, local.y, width, height);
        // The tolerance covers float rounding, far below one pixel.
        EXPECT_NEAR(pixel.x, got.x, 0.01f) << "local (" << local.x << ", " << local.y << ")";
        EXPECT_NEAR(pixel.y, got.y, 0.01f) << "local (" << local.x << ", " << local.y << ")";
    }

    ClipDeviceRecorder m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    bool m_InstalledScreen = false;
    RenderTexture* m_Target = nullptr;
    GUIClipState m_Clip;
    InputEvent m_Event;
};

TEST_F(GUIClipDeviceTest, ARepaintInAWindowDrawsItsLocalOriginAtTheWindowsPixel)
{
    Begin(kInputEventRepaint);
    // The root alone draws in absolute coordinates.
    ExpectViewport(kScreenWidth, kScreenHeight);
    ExpectPixel(Vector2f(30.0f, 40.0f), Vector2f(30.0f, 40.0f), kScreenWidth, kScreenHeight);

    GUIClip::Push(m_Clip, m_Event, Rectf(100.0f, 50.0f, 200.0f, 150.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f),
                  false);
    ExpectViewport(kScreenWidth, kScreenHeight);
    // The 7-unit offset planted by SetUp must be gone.
    EXPECT_TRUE(m_Device.view.IsIdentity());
    ExpectPixel(Vector2f(0.0f, 0.0f), Vector2f(100.0f, 50.0f), kScreenWidth, kScreenHeight);
    // The window's last pixel: 100 + 199 = 299 and 50 + 149 = 199.
    ExpectPixel(Vector2f(199.0f, 149.0f), Vector2f(299.0f, 199.0f), kScreenWidth, kScreenHeight);
    // The clip texture masks to the window's own area, in its local coordinates.
    const Matrix4x4f& mask = m_Device.GetBuiltinParamValues().GetMatrix(kShaderMatGUIClip);
    const Vector3f corner = mask.MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f));
    const Vector3f far = mask.MultiplyPoint3(Vector3f(200.0f, 150.0f, 0.0f));
    // The window covers 1/16 to 15/16 of the clip texture on each axis, leaving a margin of 1/16
    // around it. Its centre, local (100, 75), therefore maps to 0.5 on both.
    EXPECT_NEAR(0.0625f, corner.x, 1e-5f);
    EXPECT_NEAR(0.0625f, corner.y, 1e-5f);
    EXPECT_NEAR(0.9375f, far.x, 1e-5f);
    EXPECT_NEAR(0.9375f, far.y, 1e-5f);

    // A scrolled child: its content moves by the scroll offset.
    GUIClip::Push(m_Clip, m_Event, Rectf(10.0f, 10.0f, 50.0f, 50.0f), Vector2f(-5.0f, -20.0f), Vector2f(0.0f, 0.0f),
                  false);
    // The child starts at 100 + 10 = 110 and 50 + 10 = 60. Local (5, 20) with the scroll of (-5,
    // -20) comes to (0, 0) in the child, hence exactly its corner.
    ExpectPixel(Vector2f(5.0f, 20.0f), Vector2f(110.0f, 60.0f), kScreenWidth, kScreenHeight);
    GUIClip::Pop(m_Clip, m_Event);
    // Pop must load the window's matrices again; otherwise later draws would still land in the
    // child.
    ExpectPixel(Vector2f(0.0f, 0.0f), Vector2f(100.0f, 50.0f), kScreenWidth, kScreenHeight);
}

TEST_F(GUIClipDeviceTest, AnActiveRenderTexturesSizeReplacesTheScreens)
{
    // Active before the frame begins, since beginning a Repaint already loads a viewport.
    ActivateRenderTexture(256, 128);
    Begin(kInputEventRepaint);
    GUIClip::Push(m_Clip, m_Event, Rectf(100.0f, 50.0f, 120.0f, 60.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f),
                  false);
    ExpectViewport(256, 128);
    // With the screen's 800 in the projection, x = 100 would land on pixel 32 of the 256 (100 /
    // 800 * 256), so a wrong size shows clearly.
    ExpectPixel(Vector2f(0.0f, 0.0f), Vector2f(100.0f, 50.0f), 256, 128);
    ExpectPixel(Vector2f(119.0f, 59.0f), Vector2f(219.0f, 109.0f), 256, 128);
}

TEST_F(GUIClipDeviceTest, EventsOtherThanRepaintLoadNothing)
{
    // Each type runs a whole frame with a balanced push and pop, so begin, push, pop and end are
    // all covered.
    for (int32_t type : {kInputEventMouseDown, kInputEventLayout, kInputEventKeyDown, kInputEventUsed})
    {
        Begin(type);
        GUIClip::Push(m_Clip, m_Event, Rectf(100.0f, 50.0f, 200.0f, 150.0f), Vector2f(0.0f, 0.0f),
                      Vector2f(0.0f, 0.0f), false);
        GUIClip::Pop(m_Clip, m_Event);
        GUIClip::EndOnGUI(m_Clip, m_Event);
    }
    // The counts add up over all four types, so a single load by any of them fails the test.
    EXPECT_EQ(0, m_Device.viewportCalls);
    EXPECT_EQ(0, m_Device.projectionCalls);
}

// A clip without area would divide by its zero width: the projection stays finite and the clip
// texture matrix shows nothing.
TEST_F(GUIClipDeviceTest, AClipWithoutAreaLoadsNoInfinityOrNaN)
{
    Begin(kInputEventRepaint);
    // At x = 35000 the window lies outside the visible area around it, so nothing of it is left.
    GUIClip::Push(m_Clip, m_Event, Rectf(35000.0f, 50.0f, 100.0f, 100.0f), Vector2f(0.0f, 0.0f),
                  Vector2f(0.0f, 0.0f), false);
    // Guards the set-up: with a width above 0 the checks below would not meet the division they
    // are about.
    ASSERT_EQ(0.0f, m_Clip.visibleRect.width);
    // One load from the begin and one from the push. Had the push skipped its load, the loop below
    // would only examine the root's projection.
    ASSERT_EQ(2, m_Device.projectionCalls);
    for (int i = 0; i < 16; ++i)
    {
        // isfinite is false for both infinities and for NaN, so one check per element covers them.
        EXPECT_TRUE(std::isfinite(m_Device.projection.m_Data[i])) << "element " << i;
        EXPECT_TRUE(std::isfinite(m_Device.GetBuiltinParamValues().GetMatrix(kShaderMatGUIClip).m_Data[i]))
            << "element " << i;
    }
}
} // namespace GUIClipDeviceTesting
