// The rendering API chosen at launch: the OS flags, "targetIOSGraphics" and the probes.

#include "Classes/tests/ShellTestSupport.h"

#include "Platform/Foundation/Exception.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

namespace
{
// Only the address matters: the test compares it with the device the selection kept, and the value
// is never read.
int s_FakeMetalDevice = 0;

// Installed through a cast to a plain pointer, so the compiler does not check its signature
// against the caller's. The non-null result is what makes a Metal probe succeed.
void* FakeCreateSystemDefaultDevice()
{
    return &s_FakeMetalDevice;
}

struct ApiCase
{
    const char* os;
    // In the cases below, -1 and 9000 let Metal win when it answers, 3 gives OpenGL ES 3 even
    // then, and 2 gives OpenGL ES 2.
    int targetIOSGraphics;
    bool metalAnswers;
    bool gles3Possible;
    int expected;
};

class RenderingApiSelectionTest : public ShellFixture, public testing::WithParamInterface<ApiCase>
{
};

TEST_P(RenderingApiSelectionTest, FirstAllowedAcceptedAndProbedCandidate)
{
    const ApiCase& c = GetParam();
    // The OS flags, the setting and the fakes all have to be in place before the launch event,
    // because the selection runs while that event is delivered.
    SetOSVersionFlags(c.os);
    StandInPlayerSettings().targetIOSGraphics = c.targetIOSGraphics;
    if (c.metalAnswers)
    {
        QuartzCore::AddSystemFrameworkForTesting("/System/Library/Frameworks/Metal.framework", true);
        QuartzCore::SetProgramSymbolForTesting("MTLCreateSystemDefaultDevice",
                                               reinterpret_cast<void*>(&FakeCreateSystemDefaultDevice));
    }
    // The mask has one bit per API number, so 1u << 2 leaves only OpenGL ES 2. With "8.1", -1 and
    // no Metal, the selection then falls through to apiOpenGLES2.
    if (!c.gles3Possible)
        QuartzCore::SetSupportedGLESAPIs(1u << 2);

    OrvexAppController* controller = MakeApplication();
    Deliver(UIKit::LifecycleEvent::kDidFinishLaunching);
    // The shell, the controller and the player each report the choice, and all three must agree.
    EXPECT_EQ(OrvexSelectedRenderingAPI(), c.expected);
    EXPECT_EQ(controller->renderingAPI(), c.expected);
    EXPECT_EQ(PlayerSelectedRenderingAPI(), c.expected);
    if (c.expected == apiMetal)
    {
        EXPECT_EQ(GetSelectionMetalDevice(), &s_FakeMetalDevice);
        EXPECT_EQ(GetSelectionEAGLContext(), nullptr);
    }
    else
    {
        auto* context = static_cast<QuartzCore::GLESContext*>(GetSelectionEAGLContext());
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->GetAPI(), c.expected);
        // Only the last probe's context is kept.
        EXPECT_EQ(QuartzCore::GetLiveGLESContextCount(), 1);
    }
}

// The last case has both Metal and OpenGL ES 3 available, yet "6.1" still ends on OpenGL ES 2: the
// OS flags rule candidates out before any probe can count.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderingApiSelectionTest,
    testing::Values(
        ApiCase{"7.1", -1, false, true, apiOpenGLES3}, ApiCase{"7.1", 3, false, true, apiOpenGLES3},
        ApiCase{"7.1", 2, false, true, apiOpenGLES2}, ApiCase{"7.1", 9000, false, true, apiOpenGLES3},
        // Metal is not tried before OS 8 even when the device has it.
        ApiCase{"7.1", -1, true, true, apiOpenGLES3}, ApiCase{"7.1", -1, false, false, apiOpenGLES2},
        ApiCase{"8.1", -1, false, true, apiOpenGLES3}, ApiCase{"8.1", 3, false, true, apiOpenGLES3},
        ApiCase{"8.1", 2, false, true, apiOpenGLES2}, ApiCase{"8.1", 9000, false, true, apiOpenGLES3},
        ApiCase{"8.1", -1, true, true, apiMetal}, ApiCase{"8.1", 9000, true, true, apiMetal},
        ApiCase{"8.1", 3, true, true, apiOpenGLES3}, ApiCase{"8.1", -1, false, false, apiOpenGLES2},
        ApiCase{"6.1", -1, true, true, apiOpenGLES2}));

class RenderingApiFailureTest : public ShellFixture
{
};

TEST_F(RenderingApiFailureTest, NoAcceptedCandidateStopsTheLaunchAtRenderingAPI)
{
    // No candidate accepts 1, so the launch reaches the renderingAPI getter with nothing selected,
    // and the getter throws.
    StandInPlayerSettings().targetIOSGraphics = 1;
    MakeApplication();
    try
    {
        Deliver(UIKit::LifecycleEvent::kDidFinishLaunching);
        // FAIL returns from the test body instead of throwing, so the catch below cannot swallow
        // it.
        FAIL() << "no assertion failure";
    }
    catch (const Foundation::Exception& exception)
    {
        EXPECT_EQ(exception.Reason(),
                  "[OrvexAppController renderingAPI] called before [OrvexAppController selectRenderingApi]");
    }
    EXPECT_EQ(OrvexSelectedRenderingAPI(), apiNone);
}

TEST_F(RenderingApiFailureTest, AFailedMetalProbeUnloadsTheFrameworkAgain)
{
    // The framework is present but no device function is registered, so the probe fails after
    // loading it. The bundle pointer stays set; only its loaded state is undone.
    QuartzCore::AddSystemFrameworkForTesting("/System/Library/Frameworks/Metal.framework", true);
    EXPECT_FALSE(ProbeMetal());
    ASSERT_NE(GetMetalFrameworkBundle(), nullptr);
    EXPECT_FALSE(QuartzCore::IsFrameworkBundleLoaded(
        static_cast<QuartzCore::FrameworkBundle*>(GetMetalFrameworkBundle())));
}

TEST_F(RenderingApiFailureTest, SelectingTwiceIsAnAssertionFailure)
{
    OrvexAppController* controller = MakeApplication();
    // MakeApplication alone selects nothing, so this first call succeeds and only the second
    // throws.
    controller->selectRenderingAPI();
    try
    {
        controller->selectRenderingAPI();
        FAIL() << "no assertion failure";
    }
    catch (const Foundation::Exception& exception)
    {
        EXPECT_EQ(exception.Reason(), "[OrvexAppController selectRenderingApi] called twice");
    }
}
} // namespace
