// The OpenGL ES probes against the real driver (Mesa, surfaceless EGL): OpenGL ES 3 is chosen
// and its context is kept; a second probe replaces the first context.

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexShellState.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"

#include <gtest/gtest.h>

namespace
{
class RenderingApiGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetPlayerStandIns();
        ResetShellStateForTesting();
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kEGL);
    }
    void TearDown() override { ResetShellStateForTesting(); }
};

TEST_F(RenderingApiGLTest, OpenGLES3IsChosenOnTheDriver)
{
    SetOSVersionFlags("8.1");
    OrvexAppController controller;
    controller.selectRenderingAPI();
    EXPECT_EQ(controller.renderingAPI(), apiOpenGLES3);
    auto* context = static_cast<QuartzCore::GLESContext*>(GetSelectionEAGLContext());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetAPI(), apiOpenGLES3);
    EXPECT_NE(context->GetNativeHandle(), nullptr);
}

TEST_F(RenderingApiGLTest, ALaterProbeReleasesTheContextItReplaces)
{
    const int before = QuartzCore::GetLiveGLESContextCount();
    ASSERT_TRUE(ProbeGLES(3));
    ASSERT_TRUE(ProbeGLES(2));
    EXPECT_EQ(QuartzCore::GetLiveGLESContextCount(), before + 1);
    // The context reports the API asked for, whatever the driver gives.
    EXPECT_EQ(static_cast<QuartzCore::GLESContext*>(GetSelectionEAGLContext())->GetAPI(), 2);
}
} // namespace
