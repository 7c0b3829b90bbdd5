// The process entry's own pieces: OS-version flags, the console fallback, the uncaught-exception
// handler and the string conversions.

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexMain.h"
#include "Classes/OrvexShellState.h"
#include "Classes/PlatformStrings.h"
#include "Platform/AudioKit/AudioKitControl.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/QuartzCore/DisplayLink.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/X11Window.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
TEST(ShellLinkTest, LinkedLikeThePlayerTheLogsInitialiserPairIsRegistered)
{
    // Registrars live in objects nothing references: only whole-archive linking keeps them.
    EXPECT_TRUE(IsStaticInitializerRegistered(InitializeLogStringOnceSet, CleanupLogStringOnceSet));
}

TEST(ShellLinkTest, LinkedLikeThePlayerTheShaderStateIsMadeAtStartUp)
{
    // The names, the built-in keywords and the global shader state exist before the first scene.
    EXPECT_TRUE(IsStaticInitializerRegistered(&InitializeShaderPropertyState, &CleanupShaderPropertyState));
}

struct OSFlagsCase
{
    const char* version;
    bool os70, os80, os81, os82;
};

class OSVersionFlagsTest : public testing::TestWithParam<OSFlagsCase>
{
};

TEST_P(OSVersionFlagsTest, FlagsFollowTheNumericOrderOfTheVersion)
{
    const OSFlagsCase& c = GetParam();
    SetOSVersionFlags(c.version);
    EXPECT_EQ(os70OrNewer, c.os70);
    EXPECT_EQ(os80OrNewer, c.os80);
    EXPECT_EQ(os81OrNewer, c.os81);
    EXPECT_EQ(os82OrNewer, c.os82);
}

INSTANTIATE_TEST_SUITE_P(Versions, OSVersionFlagsTest,
                         testing::Values(OSFlagsCase{"8.0.2", true, true, false, false},
                                         OSFlagsCase{"7.1.2", true, false, false, false},
                                         OSFlagsCase{"10.0", true, true, true, true},
                                         OSFlagsCase{"8.1", true, true, true, false},
                                         OSFlagsCase{"6.1.3", false, false, false, false}));

TEST(ConsoleFallbackTest, APipeHasNoPositionARegularFileHasOne)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE* pipeOut = fdopen(fds[1], "w");
    ASSERT_NE(pipeOut, nullptr);
    EXPECT_TRUE(ConsoleNeedsFallback(pipeOut));
    fclose(pipeOut);
    char newline = 0;
    EXPECT_EQ(read(fds[0], &newline, 1), 1);
    EXPECT_EQ(newline, '\n');
    close(fds[0]);

    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(ConsoleNeedsFallback(file));
    EXPECT_EQ(ftell(file), 1);
    fclose(file);
}

int CallFallback(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = ConsoleFallbackLogHandler(5, format, args);
    va_end(args);
    return result;
}

TEST(ConsoleFallbackTest, WritesTheEntryToTheSystemLogAndLetsTheEngineGoOn)
{
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    Foundation::ClearRecordedSystemLog();
    EXPECT_EQ(CallFallback("frame %d of %s\n", 3, "run"), 1);
    // A format that is not UTF-8 has no platform string: nothing is written.
    EXPECT_EQ(CallFallback("\xff\xfe %d\n", 1), 1);
    const std::vector<std::string> lines = Foundation::GetRecordedSystemLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "frame 3 of run\n");
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kSyslog);
}

[[noreturn]] __attribute__((noinline)) void Raise(const char* reason)
{
    throw Foundation::Exception("OrvexTestException", reason);
}

// Nothing may catch it on the way out (the test framework would): a noexcept frame ends in
// std::terminate, as an exception nobody catches does.
void RaiseUncaught(const char* reason) noexcept
{
    Raise(reason);
}

void ThrowPlatformException()
{
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kStandardError);
    InstallUncaughtExceptionHandler();
    RaiseUncaught("the reason");
}

TEST(UncaughtExceptionHandlerDeathTest, LogsNameReasonAndStackThenThePreviousHandlerDecides)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The previous handler (the library's verbose one) reports the type after the shell's line.
    EXPECT_DEATH(
        ThrowPlatformException(),
        "Uncaught exception: OrvexTestException: the reason\n(.|\n)*terminate called after throwing");
}

void ThrowWithoutPreviousHandler()
{
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kStandardError);
    std::set_terminate(nullptr);
    InstallUncaughtExceptionHandler();
    RaiseUncaught("alone");
}

TEST(UncaughtExceptionHandlerDeathTest, WithoutAPreviousHandlerOnlyTheLineIsWritten)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ThrowWithoutPreviousHandler(), "Uncaught exception: OrvexTestException: alone\n");
}

TEST(InstallUncaughtExceptionHandlerTest, KeepsThePreviousHandler)
{
    const std::terminate_handler mine = [] { std::abort(); };
    const std::terminate_handler before = std::set_terminate(mine);
    InstallUncaughtExceptionHandler();
    EXPECT_EQ(previousUncaughtExceptionHandler, mine);
    EXPECT_EQ(std::get_terminate(), &UncaughtExceptionHandler);
    std::set_terminate(before);
}

TEST(PlatformStringsTest, ConversionsBothWays)
{
    EXPECT_EQ(StdStringFromNSString(Foundation::PlatformString::WithUTF8String("h\xc3\xa9llo")),
              "h\xc3\xa9llo");
    EXPECT_EQ(StdStringFromNSString(Foundation::PlatformString::Nil()), "");
    EXPECT_EQ(StdStringFromNSString(NSStringFromStdString(std::string("ab\0cd", 5))), "ab");

    const Foundation::PlatformString bad = NSStringFromStdString("\xc3\x28 broken");
    EXPECT_FALSE(bad.IsNil());
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_FALSE(NSStringFromUTF8(nullptr).IsNil());
    EXPECT_TRUE(NSStringFromUTF8(nullptr).IsEmpty());
    EXPECT_TRUE(NSStringFromUTF8("\xed\xa0\x80").IsEmpty()); // a lone surrogate is not UTF-8
    EXPECT_EQ(StdStringFromNSString(NSStringFromUTF8("ok")), "ok");
}
} // namespace

TEST(PlayerOptionsTest, TheWindowOptionOpensTheDeskWindowAndTakesNoValue)
{
    char program[] = "orvex_player";
    char window[] = "--window";
    char frames[] = "-frames";
    char count[] = "3";
    char* withWindow[] = {program, window, frames, count};
    ASSERT_TRUE(ApplyPlayerOptions(4, withWindow));
    EXPECT_TRUE(UIKit::IsDeskWindowEnabled());
    char* without[] = {program, frames, count};
    ASSERT_TRUE(ApplyPlayerOptions(3, without));
    EXPECT_FALSE(UIKit::IsDeskWindowEnabled()); // headless stays the default
    QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kRealTime);
    ResetShellStateForTesting();
}

// A fixed frame time (the engine's clock then advances by it with each driven frame); values that
// are not a time above 0 and at most 1 second are refused.
TEST(PlayerOptionsTest, AFixedFrameTimeDrivesTheEnginesClock)
{
    char program[] = "orvex_player";
    char option[] = "-frame-time";
    for (const char* bad : {"0", "-0.5", "1.5", "abc", "0.02s", ""})
    {
        std::string text = bad;
        char* args[] = {program, option, text.data()};
        EXPECT_FALSE(ApplyPlayerOptions(3, args)) << bad;
    }
    char seconds[] = "0.02";
    char* args[] = {program, option, seconds};
    ASSERT_TRUE(ApplyPlayerOptions(3, args));
    EXPECT_EQ(GetDrivenFrameTime(), 0.02);
    // The audio goes on the same clock: pumped, no mixer thread; off again with the wall clock.
    EXPECT_TRUE(AudioKitControl::IsPumped());
    SetDrivenFrameTime(0.0);
    EXPECT_FALSE(AudioKitControl::IsPumped());
    ResetShellStateForTesting();
}

namespace
{
double s_DeskWallClock = 0.0;
double DeskWallClock()
{
    return s_DeskWallClock;
}
} // namespace

// The desk window plays in real time: unlimited frames, each waiting for the refresh (a frame
// count too), and the game's clock follows the wall clock, each step capped at the time manager's
// maximum. -frame-time keeps the fixed step for runs that replay.
TEST(PlayerOptionsTest, TheWindowsClockFollowsTheWallClockCappedAtTheMaximumStep)
{
    s_DeskWallClock = 100.0;
    TimeManager::SetRealTimeFunction(&DeskWallClock);
    char program[] = "orvex_player";
    char window[] = "--window";
    char frames[] = "-frames";
    char count[] = "5";
    char* onlyWindow[] = {program, window};
    QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kStepped);
    ASSERT_TRUE(ApplyPlayerOptions(2, onlyWindow));
    EXPECT_EQ(QuartzCore::GetDisplayLinkMode(), QuartzCore::DisplayLinkMode::kRealTime);
    EXPECT_EQ(GetDrivenFrameTime(), 0.0);

    TimeManager time(kMemBaseObject, kCreateObjectDefault);
    s_DeskWallClock += 0.25;
    EXPECT_EQ(time.GetRealtimeSinceStartup(), 0.25); // the driver left the wall clock in place
    time.Update(); // the first frame only samples
    s_DeskWallClock += 0.02;
    time.Update(); // then a nominal frame
    const float maximum = time.GetMaximumDeltaTime();
    ASSERT_GT(maximum, 0.05f);
    for (double step : {0.016, 0.05, 0.008, double(maximum) * 3.0, 0.033})
    {
        const double before = time.GetFrameTime();
        s_DeskWallClock += step;
        time.Update();
        EXPECT_NEAR(time.GetFrameTime() - before, std::min(step, double(maximum)), 1e-9) << step;
        EXPECT_NEAR(time.GetDeltaTime(), std::min(step, double(maximum)), 1e-6) << step;
    }

    // A frame count in the window still waits for the refresh; headless it runs free.
    char* windowFrames[] = {program, window, frames, count};
    ASSERT_TRUE(ApplyPlayerOptions(4, windowFrames));
    EXPECT_EQ(QuartzCore::GetDisplayLinkMode(), QuartzCore::DisplayLinkMode::kRealTime);
    char* headless[] = {program, frames, count};
    ASSERT_TRUE(ApplyPlayerOptions(3, headless));
    EXPECT_EQ(QuartzCore::GetDisplayLinkMode(), QuartzCore::DisplayLinkMode::kFreeRunning);

    // -frame-time in the window: the driven frames are the clock, whatever the wall says.
    char frameTime[] = "-frame-time";
    char seconds[] = "0.02";
    char* fixedWindow[] = {program, window, frameTime, seconds};
    ASSERT_TRUE(ApplyPlayerOptions(4, fixedWindow));
    EXPECT_EQ(GetDrivenFrameTime(), 0.02);
    TimeManager fixed(kMemBaseObject, kCreateObjectDefault);
    s_DeskWallClock += 7.0;
    EXPECT_EQ(fixed.GetRealtimeSinceStartup(), 0.0); // no frame driven yet
    SetDrivenFrameTime(0.0);
    TimeManager::SetRealTimeFunction(nullptr);
    QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kRealTime);
    ResetShellStateForTesting();
}

// A fixed frame time is a run that replays: the random state starts from the same seed each time.
TEST(PlayerOptionsTest, AFixedFrameTimeSeedsTheRandomStateTheSameEachTime)
{
    char program[] = "orvex_player";
    char option[] = "-frame-time";
    char seconds[] = "0.02";
    char* args[] = {program, option, seconds};
    SeedGlobalRandom(12345);
    ASSERT_TRUE(ApplyPlayerOptions(3, args));
    const uint32_t first = GetGlobalRandomState().Get();
    SeedGlobalRandom(67890);
    ASSERT_TRUE(ApplyPlayerOptions(3, args));
    EXPECT_EQ(GetGlobalRandomState().Get(), first);
    SetDrivenFrameTime(0.0);
    ResetShellStateForTesting();
}
