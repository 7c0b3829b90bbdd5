/*
 * Drives the iOS screen manager through free functions such as UpdateSurfaceSize, standing in for
 * the shell. Platform answers come from a ShellEntries table that a test fills with captureless
 * fakes and installs; file-level variables carry the values and call counts, since the fakes take
 * no context argument. A test that needs an entry must install it before the call that reads it.
 */
#include "Runtime/IosPlayerGlue/tests/GlueTestSupport.h"

#include <cstdint>

namespace
{
class ScreenManagerIPhoneTest : public GlueTest
{
protected:
    ScreenManagerIPhone m_Screen;
};

// The 960x640 request is turned to 640x960 because the surface is upright, and it replaces the
// surface's 750x1334. Its last argument is -1, yet the current resolution reports 60.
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

// A wide surface turns 1 into 3 and 2 into 4; a tall one turns 3 into 2 and 4 into 1. The
// corrections do not undo each other: 1 becomes 3, and 3 then becomes 2. An orientation that
// already fits stays, as does 0 on a square.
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
    // A fixed request is answered as it stands, although the surface is still 1136x640.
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
    // The 3 is not stored: a running idle timer reads back as 15.
    EXPECT_EQ(m_Screen.GetSleepTimeout(), 15);
}
// The platform's memory answers, driven per case.
struct MemoryAnswers
{
    bool sysctlWorks;
    uint64_t bytes;
    bool pagesWork;
    // The four counts are summed: 6250 pages of 16384 bytes are 102400000 bytes, or 97 whole
    // megabytes.
    uint64_t pages[4];
    uint64_t pageSize;
    int expectedMB;
};
MemoryAnswers s_Memory;
int s_MemoryQueries = 0;

bool FakePhysicalMemory(uint64_t* bytes)
{
    ++s_MemoryQueries;
    *bytes = s_Memory.bytes;
    return s_Memory.sysctlWorks;
}

bool FakePageStatistics(uint64_t pageCounts[4], uint64_t* pageSize)
{
    for (int i = 0; i < 4; ++i)
        pageCounts[i] = s_Memory.pages[i];
    *pageSize = s_Memory.pageSize;
    return s_Memory.pagesWork;
}

TEST_F(ScreenManagerIPhoneTest, PhysicalMemoryFallsBackToThePageStatisticsThenZero)
{
    // In the first row the pages would give 0 MB, so 2048 shows that the physical size is
    // preferred; the 5 extra bytes are cut off.
    const MemoryAnswers cases[] = {
        {true, 2048ull * 1048576u + 5, true, {1, 1, 1, 1}, 4096, 2048},
        {false, 0, true, {1000, 2000, 3000, 250}, 16384, 97},
        {false, 0, false, {}, 0, 0},
    };
    ShellEntries entries;
    entries.physicalMemoryBytes = FakePhysicalMemory;
    entries.hostPageStatistics = FakePageStatistics;
    SetShellEntries(entries);
    for (const MemoryAnswers& c : cases)
    {
        // Without this the size kept from the previous row would answer for the next one.
        ResetScreenState();
        s_Memory = c;
        s_MemoryQueries = 0;
        EXPECT_EQ(GetPhysicalMemoryMB(), c.expectedMB) << c.bytes << " " << c.pageSize;
        // A known size is kept; a 0 is asked again.
        GetPhysicalMemoryMB();
        EXPECT_EQ(s_MemoryQueries, c.expectedMB != 0 ? 1 : 2);
    }
}

TEST_F(ScreenManagerIPhoneTest, WithoutPlatformAnswersMemoryIsZeroAndTheProcessorUnknown)
{
    EXPECT_EQ(GetPhysicalMemoryMB(), 0);
    EXPECT_STREQ(GetProcessorName(), "UNKNOWN");
    ShellEntries entries;
    entries.processorName = [] { return "x86_64"; };
    SetShellEntries(entries);
    // The earlier UNKNOWN was not kept, so an entry installed later still takes effect.
    EXPECT_STREQ(GetProcessorName(), "x86_64");
}

bool s_IdleTimerDisabled = false;

TEST_F(ScreenManagerIPhoneTest, SleepTimeoutGoesThroughTheApplicationsIdleTimer)
{
    ShellEntries entries;
    entries.idleTimerDisabled = [] { return s_IdleTimerDisabled; };
    entries.setIdleTimerDisabled = [](bool disabled) { s_IdleTimerDisabled = disabled; };
    SetShellEntries(entries);
    m_Screen.SetSleepTimeout(-1);
    EXPECT_TRUE(s_IdleTimerDisabled);
    EXPECT_EQ(m_Screen.GetSleepTimeout(), -1);
    // The flag changes behind the manager's back; the getter follows the timer, not the last value
    // set.
    s_IdleTimerDisabled = false;
    EXPECT_EQ(m_Screen.GetSleepTimeout(), 15);
}
int s_AttemptRotations = 0;

TEST_F(ScreenManagerIPhoneTest, AChangeOfTheAllowedOrientationsAsksTheShellToRotate)
{
    ShellEntries entries;
    entries.requestAttemptRotation = [] { ++s_AttemptRotations; };
    SetShellEntries(entries);
    s_AttemptRotations = 0;
    // The launch's settings are applied before the callback is installed.
    m_Screen.SetOrientationEnabled(1, true);
    EXPECT_EQ(s_AttemptRotations, 0);
    InstallOrientationsChangedCallback();
    // Orientation 1 is already enabled, so nothing changes and no rotation is asked for.
    m_Screen.SetOrientationEnabled(1, true);
    EXPECT_EQ(s_AttemptRotations, 0);
    m_Screen.SetOrientationEnabled(4, true);
    m_Screen.SetOrientationEnabled(1, false);
    EXPECT_EQ(s_AttemptRotations, 2);
    // The values are bits of a mask: 1 and 4 were enabled and 1 was cleared, which leaves 4.
    EXPECT_EQ(m_Screen.GetEnabledOrientations(), 4);
}
} // namespace
