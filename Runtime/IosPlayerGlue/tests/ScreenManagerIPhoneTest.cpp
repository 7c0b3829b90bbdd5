#include "Runtime/IosPlayerGlue/tests/GlueTestSupport.h"

namespace
{
class ScreenManagerIPhoneTest : public GlueTest
{
protected:
    ScreenManagerIPhone m_Screen;
};

TEST_F(ScreenManagerIPhoneTest, RequestIsFittedToTheOrientationAndWinsOverTheSurface)
{
    EXPECT_EQ(m_Screen.GetWidth(), 0);
    EXPECT_EQ(m_Screen.GetHeight(), 0);
    EXPECT_EQ(UpdateSurfaceSize(750, 1334, kPortrait), kPortrait);
    m_Screen.RequestResolution(960, 640, 1, -1);
    UpdateSurfaceSize(750, 1334, kPortrait);
    EXPECT_EQ(m_Screen.GetWidth(), 640);
    EXPECT_EQ(m_Screen.GetHeight(), 960);
    EXPECT_EQ(m_Screen.GetCurrentResolution().refreshRate, 60);
}

TEST_F(ScreenManagerIPhoneTest, SurfaceShapeCorrectsTheOrientation)
{
    const struct { unsigned w, h; int in, out; } cases[] = {
        {1136, 640, 1, 3}, {1136, 640, 2, 4}, {640, 1136, 3, 2}, {640, 1136, 4, 1}, {640, 1136, 1, 1}, {10, 10, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateSurfaceSize(c.w, c.h, c.in), c.out) << c.w << "x" << c.h << " " << c.in;
}

TEST_F(ScreenManagerIPhoneTest, AutoRotationRequestAnswersTheCurrentOrientation)
{
    m_Screen.RequestOrientation(kAutoRotation);
    UpdateSurfaceSize(1136, 640, kLandscapeLeft);
    EXPECT_TRUE(IsAutorotationRequested());
    EXPECT_EQ(GetRequestedOrientation(), kLandscapeLeft);
    m_Screen.RequestOrientation(kPortrait);
    EXPECT_EQ(GetRequestedOrientation(), kPortrait);
}

TEST_F(ScreenManagerIPhoneTest, SetScreenOrientationOnlyWarns)
{
    UpdateSurfaceSize(640, 1136, kPortrait);
    m_Screen.SetScreenOrientation(kLandscapeLeft);
    EXPECT_EQ(CapturedConsole(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(m_Screen.GetScreenOrientation(), kPortrait);
}

TEST_F(ScreenManagerIPhoneTest, SleepTimeoutFollowsTheIdleTimer)
{
    m_Screen.SetSleepTimeout(-1);
    EXPECT_FALSE(IsIdleTimerEnabled());
    EXPECT_EQ(m_Screen.GetSleepTimeout(), -1);
    m_Screen.SetSleepTimeout(3);
    EXPECT_EQ(m_Screen.GetSleepTimeout(), 15);
}
} // namespace
