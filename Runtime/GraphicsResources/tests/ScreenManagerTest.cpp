/*
 * Checks the screen manager's defaults, cursor calls, blit texture, resolution and orientation
 * requests and global instance. A subclass overrides the setters that would change the screen and
 * lists their arguments, so a test can compare complete call sequences. Each test builds its own
 * manager, but the blit texture and the installed manager are global, and the tests that use them
 * clear them again.
 */
#include "Runtime/GraphicsResources/LowerResBlitTexture.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"
#include "Runtime/ObjectModel/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records what the base applies.
class RecordingScreenManager : public ScreenManager
{
public:
    bool SetResolutionImmediate(int width, int height, int fullScreen, int refreshRate) override
    {
        // The order here is the order the expected lists are written in: width, height, full
        // screen, refresh rate. The manager's own size is not changed, which the request test
        // below depends on.
        m_Applied.push_back({width, height, fullScreen, refreshRate});
        return true;
    }
    // Neither cursor override calls the base, so the texts are the only trace of a call.
    void SetShowCursor(bool show) override { m_Calls.push_back(show ? "show 1" : "show 0"); }
    void SetLockCursor(bool lock) override { m_Calls.push_back(lock ? "lock 1" : "lock 0"); }
    std::vector<std::vector<int>> m_Applied;
    std::vector<std::string> m_Calls;
};

TEST(ScreenManagerTest, TheBaseAnswersItsDefaults)
{
    ScreenManager screen;
    EXPECT_TRUE(screen.GetResolutions().empty());
    screen.SetSize(320, 480);
    const ScreenResolution second = screen.GetCurrentResolutionForSettings();
    EXPECT_EQ(second.width, 320);
    EXPECT_EQ(second.height, 480);
    // Only a size was set, so the refresh rate stays 0.
    EXPECT_EQ(second.refreshRate, 0);
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_TRUE(screen.GetAllowCursorHide());
    EXPECT_TRUE(screen.GetAllowCursorLock());
    // The base takes the call but keeps answering that the cursor is not locked.
    screen.SetLockCursor(true);
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_EQ(screen.GetReservedQueryA(), 0);
    EXPECT_EQ(screen.GetReservedQueryB(), 0);
}

TEST(ScreenManagerTest, TheCursorTestAndTheActiveFlagReachTheCursorSetters)
{
    RecordingScreenManager screen;
    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    screen.SetActiveFlag(true);
    screen.SetActiveFlag(false);
    EXPECT_FALSE(screen.GetActiveFlag());
    // The whole list is compared, so an extra, missing or reordered cursor call fails the test.
    EXPECT_EQ(screen.m_Calls, (std::vector<std::string>{"show 1", "lock 0"}));
}

TEST(ScreenManagerTest, TheBlitTextureIsARuntimeObjectMadeOnce)
{
    EnsureTextureTestClasses();
    // Drops a texture that an earlier test may have left, so that the call below has to make one.
    ResetLowerResBlitTexture();
    ScreenManager screen;
    LowerResBlitTexture* texture = screen.GetLowerResBlitTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_LT(texture->GetInstanceID(), 0);
    EXPECT_EQ(texture->GetHideFlags(), 61);
    EXPECT_EQ(FindObjectInMemory(texture->GetInstanceID()), texture);
    EXPECT_EQ(screen.GetLowerResBlitTexture(), texture);
    // The ID is saved first because the pointer is no longer usable after the reset; the lookup by
    // ID then shows that the object is gone.
    const int32_t id = texture->GetInstanceID();
    ResetLowerResBlitTexture();
    EXPECT_EQ(FindObjectInMemory(id), nullptr);
}

TEST(ScreenManagerTest, StartsWithoutRequests)
{
    RecordingScreenManager screen;
    // -1 stands for a value nobody asked for. With all four at -1 there is nothing to apply, and
    // UpdateResolution answers false.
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
    // Sizes are rounded to the nearest pixel: 1023.6 becomes 1024 and 767.4 becomes 767.
    screen.SetSize(1023.6f, 767.4f);
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetHeight(), 767);
    screen.RequestResolution(-1, 480, -1, -1);
    EXPECT_TRUE(screen.UpdateResolution());
    screen.RequestResolution(320, -1, 7, 30);
    EXPECT_TRUE(screen.UpdateResolution());
    // The first request takes its width from the current size, giving 1024 x 480. The second takes
    // its height from there as well, and gets 767 rather than 480 because the recorder never
    // resized the screen. The full-screen value 7 arrives as 0, while the refresh rate 30 passes
    // unchanged.
    EXPECT_EQ(screen.m_Applied, (std::vector<std::vector<int>>{{1024, 480, 0, 0}, {320, 767, 0, 30}}));
    EXPECT_FALSE(screen.HasPendingResolutionRequest());
    EXPECT_FALSE(screen.UpdateResolution());
}

TEST(ScreenManagerTest, OrientationBitsAndRequests)
{
    ScreenManager screen;
    // Orientations are separate bits: setting 8 and 1 and then clearing 1 must leave 8 alone.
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
    // Relies on no other test leaving a manager installed, which is why this one ends by
    // installing null. The manager made with new is not deleted here, since the setter takes it
    // over.
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    SetScreenManager(new ScreenManager());
    ASSERT_NE(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(&GetScreenManager(), GetScreenManagerPtr());
    SetScreenManager(nullptr);
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
}
} // namespace
