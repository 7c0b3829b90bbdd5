// Every boot of the sample is counted: the data builder writes the sample bundle once, and two
// children of the test boot it one after the other on the same documents folder (the engine
// starts once per process), each for 300 frames of a 30th of a second on the fixed clock. The
// first boot counts 1 and brings the previous version's (empty) records in once, marking that in
// the player record and saving; the second loads that, counts 2 and finds the import done.

#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr const char* kBootCountBundleVariable = "ORVEX_BOOT_COUNT_TEST_BUNDLE";
constexpr int kBootCountFrames = 300;

class BootCountGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // a child executes this program again and takes the bundle its parent built
        if (const char* inherited = std::getenv(kBootCountBundleVariable))
        {
            s_Bundle = inherited;
            return;
        }
        s_Root = std::filesystem::temp_directory_path() / ("orvex_boot_count_" + std::to_string(getpid()));
        std::filesystem::remove_all(s_Root);
        std::filesystem::create_directories(s_Root);
        const PlayerRunResult built = RunDataBuilder(ORVEX_SAMPLE_SOURCES, s_Root / "sample");
        if (built.status != 0)
        {
            s_BuildProblem = "the data builder failed:\n" + built.output;
            return;
        }
        s_Bundle = s_Root / "sample";
        setenv(kBootCountBundleVariable, s_Bundle.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        if (std::getenv(kBootCountBundleVariable) != nullptr && !s_Root.empty())
        {
            unsetenv(kBootCountBundleVariable);
            std::filesystem::remove_all(s_Root);
        }
    }

    void SetUp() override { ASSERT_TRUE(s_BuildProblem.empty()) << s_BuildProblem; }

    // Boots the bundle in a child, runs the frames and exits with status 0 when the boot count
    // and the import flag are as expected; the child's report says what it found.
    static void BootAndCheck(int expectedBoots)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(BootInChild(expectedBoots), testing::ExitedWithCode(0), "the boot was counted");
    }

    [[noreturn]] static void BootInChild(int expectedBoots)
    {
        TimeManager::SetRealTimeFunction(&InProcessBootNow);
        MarkInProcessBootPlayerReturningFromTheFirstFrame();
        StartInProcessBoot(s_Bundle);
        std::string problems;
        // A returning player, so no tutorial run starts and the boot's statistics stay as the
        // boot left them.
        problems += MakeInProcessBootPlayerReturning();
        const long before = GetDrivenFrameCount();
        for (int frame = 0; frame < kBootCountFrames; ++frame)
        {
            InProcessBootClock() += 1.0 / 30.0;
            QuartzCore::StepDisplayLinks();
            Foundation::RunLoop::Main().RunOnce();
        }
        if (GetDrivenFrameCount() - before != kBootCountFrames)
            problems += "the shell drove " + std::to_string(GetDrivenFrameCount() - before) + " frames\n";
        cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
        cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
        if (stats == nullptr || player == nullptr || player->GetSaveData() == nullptr)
            problems += "no statistics or player component\n";
        else
        {
            const int boots = stats->GetIntStat(INTSTAT_GAME_BOOTED, STATPERIOD_ALL_TIME);
            if (boots != expectedBoots)
                problems += "INTSTAT_GAME_BOOTED is " + std::to_string(boots) + ", not " +
                            std::to_string(expectedBoots) + "\n";
            if (!player->GetSaveData()->GetPlayerSetting(PLAYER_SETTINGS_HAS_IMPORTED_OLD_SAVE_DATA))
                problems += "the import is not marked done\n";
            if (stats->GetIntStat(INTSTAT_RUNS_SINCE_BOOT, STATPERIOD_ALL_TIME) != 0)
                problems += "the runs since the boot were not cleared\n";
        }
        if (!problems.empty())
            problems += "the console:\n" + InProcessBootConsole();
        std::fprintf(stderr, "%s", problems.empty() ? "the boot was counted\n" : problems.c_str());
        std::fflush(stderr);
        std::_Exit(problems.empty() ? 0 : 1);
    }

    static inline std::filesystem::path s_Root;
    static inline std::filesystem::path s_Bundle;
    static inline std::string s_BuildProblem;
};
} // namespace

TEST_F(BootCountGLTest, TwoBootsOnOneDocumentsFolderCountOneThenTwo)
{
    BootAndCheck(1);
    const std::filesystem::path documents = s_Bundle.string() + "-in-process-user/Documents";
    EXPECT_TRUE(std::filesystem::exists(documents / "qvsvg01_player.qvg")) << "the first boot's import saved";
    EXPECT_TRUE(std::filesystem::exists(documents / "qvsvg01_stats.qvg"));
    BootAndCheck(2);
}
