// The whole shell on the real driver (Mesa, surfaceless EGL): launched, started, stepped for a few
// ticks; every frame the engine clears goes through the OpenGL ES device into the main display's
// surface and is presented, and the last presented frame reads back as the cleared colour.

#include "Classes/tests/ShellGLTestSupport.h"

#include "Classes/UI/OrvexView.h"
#include "Platform/QuartzCore/GLESLayer.h"

namespace
{
using ShellFramesGLTest = ShellGLFixture;

TEST_F(ShellFramesGLTest, SteppedTicksPresentTheClearedFrameThroughTheSurface)
{
    testing::internal::CaptureStdout();
    OrvexAppController* controller = Start();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(OrvexSelectedRenderingAPI(), apiOpenGLES3);
    ASSERT_TRUE(GfxDeviceExists());
    EXPECT_EQ(ActiveGfxDevice().GetRenderer(), kGfxRendererGLES30);

    auto* layer = dynamic_cast<QuartzCore::GLESLayer*>(controller->orvexView()->GetLayer());
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->HasStorage());
    const OrvexDisplaySurfaceBase* surface = controller->mainDisplay()->surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(layer->StorageWidth(), static_cast<int>(surface->systemW));

    layer->SetReadBackOnPresent(true);
    SetPlayerLoopClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    const int before = layer->PresentedFrameCount();
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(layer->PresentedFrameCount(), before + 3);
    const std::vector<uint8_t>& pixels = layer->LastReadBack();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(layer->ReadBackWidth()) * layer->ReadBackHeight() * 4u);
    ASSERT_FALSE(pixels.empty());
    const size_t middle = (static_cast<size_t>(layer->ReadBackHeight() / 2) * layer->ReadBackWidth() +
                           layer->ReadBackWidth() / 2) * 4u;
    EXPECT_EQ(pixels[middle + 0], 0);
    EXPECT_EQ(pixels[middle + 1], 255);
    EXPECT_EQ(pixels[middle + 2], 0);
}
} // namespace
