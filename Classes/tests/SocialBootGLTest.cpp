// The sample's social player manager in the player: its first boot writes the new-weekly-score
// marker (no score, no time) into the user defaults, a later boot leaves a stored marker alone,
// and neither boot logs a social or cipher problem.

#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

int64_t SocialBootDefault(const fs::path& file, const char* key)
{
    Foundation::UserDefaults defaults(file.string());
    return defaults.ObjectForKey(key).value_or(Foundation::DefaultsValue::Integer('q', -999)).IntValue();
}

size_t SocialBootCount(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

TEST(SocialBootTest, TheFirstBootWritesTheWeeklyMarkerAndALaterOneKeepsIt)
{
    const fs::path root = fs::temp_directory_path() / ("orvex_social_boot_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path bundle = root / "bundle";
    const PlayerRunResult built = RunDataBuilder(ORVEX_SAMPLE_SOURCES, bundle);
    ASSERT_EQ(built.status, 0) << built.output;
    WriteSmallDeviceSettings(root / "device.txt");
    const fs::path output = root / "output";
    const fs::path defaults = output / "Library" / "Preferences" / "standard.defaults";
    const std::string options = "-frames 3 -screenshot '' -device " + ShellQuote((root / "device.txt").string());

    const PlayerRunResult first = RunHeadlessPlayer(bundle, output, options);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(SocialBootDefault(defaults, "NewWeeklyScoreAchievedKey"), -1);
    EXPECT_EQ(SocialBootDefault(defaults, "NewWeeklyScoreAchieveTimeKey"), 0);

    {
        Foundation::UserDefaults stored(defaults.string());
        stored.SetInteger(7, "NewWeeklyScoreAchievedKey");
        stored.SetInteger(123, "NewWeeklyScoreAchieveTimeKey");
        ASSERT_TRUE(stored.Synchronize());
    }
    const PlayerRunResult second = RunHeadlessPlayer(bundle, output, options);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(SocialBootDefault(defaults, "NewWeeklyScoreAchievedKey"), 7) << "a stored marker is not written again";
    EXPECT_EQ(SocialBootDefault(defaults, "NewWeeklyScoreAchieveTimeKey"), 123);
    for (const PlayerRunResult* run : {&first, &second})
        // A social script's error names its class in the trace ("QVSocial.cSocialPlayerManager:Awake()").
        for (const char* line : {"QVSocial.", "SimplerAES", "id cipher"})
            EXPECT_EQ(SocialBootCount(run->output, line), 0u) << line << "\n" << run->output;
    fs::remove_all(root);
}
} // namespace
