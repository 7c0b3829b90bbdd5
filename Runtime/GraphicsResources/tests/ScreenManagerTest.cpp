#include "Runtime/GraphicsResources/ScreenManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records what the base applies.
class RecordingScreenManager : public ScreenManager
{
public:
    bool SetResolutionImmediate(int width, int height, int fullScreen, int refreshRate) override
    {
        m_Applied.push_back({width, height, fullScreen, refreshRate});
        return true;
    }
    std::vector<std::vector<int>> m_Applied;
};

TEST(ScreenManagerTest, StartsWithoutRequests)
{
    RecordingScreenManager screen;
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    EXPECT_EQ(screen.GetRequestedHeight(), -1);
    EXPECT_EQ(screen.GetRequestedFullScreen(), -1);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), -1);
    EXPECT_FALSE(screen.UpdateResolution());
    EXPECT_TRUE(screen.m_Applied.empty());
    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
}

TEST(ScreenManagerTest, PendingRequestIsCompletedFromCurrentValuesThenCleared)
{
    RecordingScreenManager screen;
    screen.SetSize(1023.6f, 767.4f);
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetHeight(), 767);
    screen.RequestResolution(-1, 480, -1, -1);
    EXPECT_TRUE(screen.UpdateResolution());
    screen.RequestResolution(320, -1, 7, 30);
    EXPECT_TRUE(screen.UpdateResolution());
    EXPECT_EQ(screen.m_Applied, (std::vector<std::vector<int>>{{1024, 480, 0, 0}, {320, 767, 0, 30}}));
    EXPECT_FALSE(screen.HasPendingResolutionRequest());
    EXPECT_FALSE(screen.UpdateResolution());
}

TEST(ScreenManagerTest, OrientationBitsAndRequests)
{
    ScreenManager screen;
    screen.SetOrientationEnabled(8, true);
    screen.SetOrientationEnabled(1, true);
    screen.SetOrientationEnabled(1, false);
    EXPECT_EQ(screen.GetEnabledOrientations(), 8);
    EXPECT_TRUE(screen.IsOrientationEnabled(8));
    screen.RequestOrientation(kAutoRotation);
    EXPECT_EQ(screen.GetRequestedOrientation(), kAutoRotation);
}

TEST(ScreenManagerTest, InstalledInstanceIsOwned)
{
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    SetScreenManager(new ScreenManager());
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(&GetScreenManager(), GetScreenManagerPtr());
    SetScreenManager(nullptr);
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
}
} // namespace
