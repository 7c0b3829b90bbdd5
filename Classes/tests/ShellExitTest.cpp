// The ways the shell ends the process, each in a child process: the start-up failures (status 1
// after their exact text), a script's quit and the system termination (status 0), and the whole
// program entry run headless for a few free-running frames.

#include "Classes/tests/ShellTestSupport.h"

#include "Platform/Foundation/SystemLog.h"

#include <unistd.h>

namespace
{
class ShellExitDeathTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ShellFixture::SetUp();
    }

    // In the child: what the shell prints to standard output goes where the test can read it.
    static void StandardOutputToStandardError()
    {
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kStandardError);
    }

    void LaunchWithoutMainData()
    {
        StandardOutputToStandardError();
        std::remove((m_Bundle + "/Data/mainData").c_str());
        MakeApplication();
        Deliver(UIKit::LifecycleEvent::kDidFinishLaunching);
    }

    void StartInChild()
    {
        StandardOutputToStandardError();
        Start();
    }

    void QuitFromAScript()
    {
        StandardOutputToStandardError();
        Start();
        SetInputManagerQuitFlag(true);
        Tick();
    }

    void RunProgram(const char* frames)
    {
        StandardOutputToStandardError();
        // The real termination: the kit ends the process.
        UIKit::SetTerminationHandler(nullptr);
        std::string bundle = m_Bundle;
        const char* argv[] = {"orvex_player", "-batchmode", "-bundle", bundle.c_str(),
                              "-frames",      frames,       nullptr};
        std::exit(OrvexMain(6, const_cast<char**>(argv)));
    }
};

TEST_F(ShellExitDeathTest, NoMainDataEndsTheLaunchWithStatus1)
{
    EXPECT_EXIT(LaunchWithoutMainData(), testing::ExitedWithCode(1),
                "^-> applicationDidFinishLaunching\\(\\)\n"
                "No mainData file was found, quitting player!\n"
                "   engine intialization failed\n$");
}

TEST_F(ShellExitDeathTest, NoGraphicsDeviceEndsTheStartWithStatus1)
{
    ShellTestDevice::s_CreateFails = true;
    EXPECT_EXIT(StartInChild(), testing::ExitedWithCode(1),
                "^-> applicationDidFinishLaunching\\(\\)\n-> applicationDidBecomeActive\\(\\)\n"
                "Requesting Resolution: 750x1334\n   gfx device intialization failed\n$");
}

TEST_F(ShellExitDeathTest, EngineGraphicsFailureEndsTheStartWithStatus1)
{
    SetPlayerInitEngineGraphicsResult(false);
    EXPECT_EXIT(StartInChild(), testing::ExitedWithCode(1),
                "^-> applicationDidFinishLaunching\\(\\)\n-> applicationDidBecomeActive\\(\\)\n"
                "Requesting Resolution: 750x1334\n   gfx intialization failed\n$");
}

TEST_F(ShellExitDeathTest, AScriptsQuitEndsTheProcessWithStatus0)
{
    EXPECT_EXIT(QuitFromAScript(), testing::ExitedWithCode(0),
                "^-> applicationDidFinishLaunching\\(\\)\n-> applicationDidBecomeActive\\(\\)\n"
                "Requesting Resolution: 750x1334\n$");
}

TEST_F(ShellExitDeathTest, TheProgramRunsFreeRunningFramesAndEndsThroughTheQuitPath)
{
    // The entry's newline comes first; the console fallback is on (standard output is a pipe).
    // The last frame's quit request ends the process before any termination.
    EXPECT_EXIT(RunProgram("3"), testing::ExitedWithCode(0),
                "^\n(.|\n)*-> registered mono modules 0x[0-9a-f]+\n(.|\n)*"
                "-> applicationDidFinishLaunching\\(\\)\n-> applicationDidBecomeActive\\(\\)\n"
                "Requesting Resolution: 750x1334\n$");
}

TEST_F(ShellExitDeathTest, TheProgramWithoutMainDataEndsWithStatus1)
{
    std::remove((m_Bundle + "/Data/mainData").c_str());
    EXPECT_EXIT(RunProgram("3"), testing::ExitedWithCode(1),
                "No mainData file was found, quitting player!\n(.|\n)*   engine intialization failed\n");
}

TEST_F(ShellExitDeathTest, ABadFrameCountIsRefused)
{
    EXPECT_EXIT(RunProgram("many"), testing::ExitedWithCode(1),
                "-frames takes a count of 0 or more, not 'many'\n");
}

// Each bad value of the player's options is refused with its reason and status 1.
TEST_F(ShellExitDeathTest, BadOptionValuesAreRefused)
{
    struct Case
    {
        std::vector<const char*> options;
        const char* reason;
    };
    const Case cases[] = {
        {{"-screenshot-factor", "0"}, "-screenshot-factor takes 1 to 16, not '0'\n"},
        {{"-screenshot-factor", "17"}, "-screenshot-factor takes 1 to 16, not '17'\n"},
        {{"-screenshot-factor", "2x"}, "-screenshot-factor takes 1 to 16, not '2x'\n"},
        {{"-screenshot", "../up.png"}, "-screenshot takes a file name without folders, not '../up.png'\n"},
        {{"-screenshot", ".."}, "-screenshot takes a file name without folders, not '..'\n"},
        {{"-output", ""}, "-output needs a folder\n"},
        {{"-data", ""}, "-data needs a folder\n"},
        {{"-screenshot"}, "-screenshot needs a value\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        std::vector<char*> argv = {const_cast<char*>("orvex_player")};
        for (const char* option : c.options)
            argv.push_back(const_cast<char*>(option));
        argv.push_back(nullptr);
        EXPECT_EXIT(std::exit(OrvexMain(static_cast<int>(argv.size()) - 1, argv.data())), testing::ExitedWithCode(1),
                    c.reason);
    }
}

class FreeRunningTest : public ShellFixture
{
};

// Before the last driven frame the screenshot is queued and the quit requested; a script that
// clears the request keeps the player running, so the limit's termination (a forced quit) ends it.
TEST_F(FreeRunningTest, TheLastDrivenFrameQueuesTheScreenshotAndAsksToQuit)
{
    QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kFreeRunning);
    SetDrivenFrameLimit(5);
    SetDrivenScreenshot("last.png", 2);
    SetStandInFrameRefusesQuit(true);
    Start();
    const int framesBeforeTheLink = PlayerLoopFrameCount();
    for (int i = 0; i < 100 && s_TerminationStatus < 0; ++i)
        Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ(s_TerminationStatus, 0);
    EXPECT_EQ(GetDrivenFrameCount(), 5);
    EXPECT_EQ(PlayerLoopFrameCount() - framesBeforeTheLink, 5);
    const std::vector<std::string>& calls = PlayerStandInCalls();
    const auto queued = std::find(calls.begin(), calls.end(), std::string("QueueScreenshot last.png 2"));
    ASSERT_NE(queued, calls.end());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("QueueScreenshot last.png 2")), 1);
    // Only the last frame follows the request.
    EXPECT_EQ(std::count(queued, calls.end(), std::string("PlayerLoop")), 1);
}

TEST_F(FreeRunningTest, ALimitOfNoFramesStillTerminates)
{
    QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kFreeRunning);
    SetDrivenFrameLimit(0);
    Start();
    for (int i = 0; i < 20 && s_TerminationStatus < 0; ++i)
        Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ(s_TerminationStatus, 0);
    EXPECT_EQ(GetDrivenFrameCount(), 0);
}

TEST_F(ShellExitDeathTest, TheLastDrivenFrameQuitsThroughTheFrameEntry)
{
    EXPECT_EXIT(
        {
            QuartzCore::SetDisplayLinkMode(QuartzCore::DisplayLinkMode::kFreeRunning);
            SetDrivenFrameLimit(4);
            StartInChild();
            for (int i = 0; i < 100; ++i)
                Foundation::RunLoop::Main().RunOnce();
            std::fprintf(stderr, "still running after %d frames\n", PlayerLoopFrameCount());
            std::exit(3);
        },
        testing::ExitedWithCode(0), "Requesting Resolution: 750x1334\n$");
}
} // namespace
