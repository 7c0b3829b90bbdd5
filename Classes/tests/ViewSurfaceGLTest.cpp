// The main view's surface rebuild on the real driver: straight rendering (no system part) still
// hands the engine's device the screen's surfaces as its back buffer.

#include "Classes/tests/ShellGLTestSupport.h"

#include "Classes/Orvex/DisplayManager.h"
#include "Classes/UI/OrvexView.h"
#include "Runtime/GraphicsDevice/GLES/GLESRenderTargets.h"

namespace
{
using ViewSurfaceGLTest = ShellGLFixture;

TEST_F(ViewSurfaceGLTest, StraightRenderingMakesTheTargetSurfacesTheBackBuffer)
{
    testing::internal::CaptureStdout();
    OrvexAppController* controller = Start();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(controller, nullptr);
    const OrvexDisplaySurfaceBase* surface = controller->mainDisplay()->surface();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->systemColorBuffer, nullptr);
    const auto* target = static_cast<const RenderSurfaceGLES*>(surface->targetColorBuffer);
    ASSERT_NE(target, nullptr);
    const RenderSurfaceGLES* backBuffer = GetBackBufferColorSurfaceGLES();
    ASSERT_NE(backBuffer, nullptr);
    EXPECT_EQ(backBuffer->renderbuffer, target->renderbuffer);
    EXPECT_EQ(backBuffer->width, static_cast<int32_t>(surface->targetW));
    EXPECT_EQ(GetScreenManager().GetWidth(), static_cast<int>(surface->targetW));
}
} // namespace
