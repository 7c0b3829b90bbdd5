// The daily challenge's word after the in-process boot on the fixed clock: the manager draws it
// from the engine's random state as the boot scene's managers start. Before main the process seeds
// that state from the wall clock, so each boot here first reseeds it with a different value, as two
// processes started at different seconds would have it; the in-process boot must still choose the
// same word, or the hub and the run differ from boot to boot.

#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"

#include "Game/Progression/DailyChallengeManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;

// Boots the bundle with the process's random state first seeded by `startSeed`, steps until the
// daily challenge has its word and two seconds of day checks after, and writes
// "<word> <record's word index> <the list's word at that index>" to `result`; ends with status 0.
[[noreturn]] void BootAndWriteTheDailyWord(const fs::path& bundle, const fs::path& result, uint32_t startSeed)
{
    SetInProcessBootOnTheFixedDay();
    SeedGlobalRandom(startSeed);
    StartInProcessBoot(bundle);
    const auto record = &InProcessBootPlayer;
    int frame = 0;
    for (; frame < 600; ++frame)
    {
        cSaveDataPlayer* player = record();
        if (cDailyChallengeManager::GetInstance() != nullptr && player != nullptr &&
            player->GetDailyChallengeWordIndex() >= 0)
            break;
        StepInProcessBootFrame();
    }
    for (int i = 0; i < 120; ++i)
        StepInProcessBootFrame();
    std::string text;
    cDailyChallengeManager* challenge = cDailyChallengeManager::GetInstance();
    cSaveDataPlayer* player = record();
    if (challenge == nullptr || player == nullptr)
        text = "no daily challenge manager or player record after " + std::to_string(frame) + " frames";
    else
    {
        const int index = player->GetDailyChallengeWordIndex();
        text = Managed::StringToUTF8(challenge->m_CurrentWord) + " " + std::to_string(index) + " ";
        if (index >= 0 && index < challenge->m_AvailableWords->m_Length)
            text += Managed::StringToUTF8((*challenge->m_AvailableWords)[index]);
        else
            text += "(out of the list)";
    }
    std::ofstream(result, std::ios::binary) << text;
    std::fprintf(stderr, "the daily word boot ended\n");
    std::fflush(stderr);
    std::_Exit(0);
}

class DailyChallengeWordBootGLTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder.SetUp("ORVEX_DAILY_WORD_BOOT_TEST_ROOT", "orvex_daily_word_boot_");
        s_Root = s_Folder.root;
        s_Inherited = s_Folder.inherited;
        s_Problem = s_Folder.problem;
    }
    static void TearDownTestSuite() { s_Folder.TearDown("ORVEX_DAILY_WORD_BOOT_TEST_ROOT"); }

    static inline InProcessBootSuiteFolder s_Folder;
    static inline fs::path s_Root;
    static inline bool s_Inherited = false;
    static inline std::string s_Problem;
};

TEST_F(DailyChallengeWordBootGLTest, BootsStartedOnDifferentSecondsChooseTheSameWord)
{
    ASSERT_TRUE(s_Problem.empty()) << s_Problem;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Two start-up seeds that draw different words from the list.
    const uint32_t startSeeds[] = {1797768000u, 1797768007u};
    std::string words[2];
    for (int boot = 0; boot < 2; ++boot)
    {
        // Each boot has its own user folders: both start as a new player with no word yet.
        const fs::path bundle = s_Root / ("bundle-" + std::to_string(boot));
        if (!fs::exists(bundle))
            fs::copy(s_Root / "bundle", bundle, fs::copy_options::recursive);
        const fs::path result = s_Root / "results" / std::to_string(boot);
        EXPECT_EXIT(BootAndWriteTheDailyWord(bundle, result, startSeeds[boot]), testing::ExitedWithCode(0),
                    "the daily word boot ended");
        words[boot] = InProcessBootReadText(result);
        // The word shown is the list's word at the index the record keeps.
        const size_t first = words[boot].find(' ');
        const size_t last = words[boot].rfind(' ');
        ASSERT_NE(first, std::string::npos) << words[boot];
        EXPECT_EQ(words[boot].substr(0, first), words[boot].substr(last + 1)) << words[boot];
    }
    EXPECT_EQ(words[0], words[1]);
}
} // namespace
