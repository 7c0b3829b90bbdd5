// The committed corpus of the save-file reader's fuzzer replays cleanly (under the sanitizers
// here). With ORVEX_WRITE_FUZZ_CORPUS set it first rewrites the seeds from the codec's writer: the
// missions- and achievements-shaped files whole, cut short and with a flipped bit.

#include "Platform/ManagedRuntime/fuzz/SaveDataFuzzEntries.cpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Built from the path the compiler saw for this source, two levels up and then down into fuzz.
// With an absolute __FILE__ the working directory does not matter, but the source tree must be
// present where the test runs.
std::filesystem::path SaveCorpusFolder()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "SaveDataFuzzer";
}

// A seed is one selector byte followed by the serialized bytes. The replay hands over the whole
// file, selector included.
void WriteSaveSeed(const std::string& name, uint8_t selector, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(SaveCorpusFolder() / name, std::ios::binary);
    out.put(char(selector));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The ASSERT macros return from this function alone, so after a failed serialization the caller
// still goes on to replay what is in the folder.
void WriteSaveSeeds()
{
    using namespace SaveRecordShapes;
    std::vector<uint8_t> missions;
    ASSERT_TRUE(Managed::BinaryFormatterSerialize(MakeMissions(), missions));
    auto* achievements = static_cast<cSaveDataAchievements*>(Managed::ObjectNew(Managed::ClassOf<cSaveDataAchievements>()));
    achievements->m_AchievementProgressData = static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, 128));
    (*achievements->m_AchievementProgressData)[0] = 100.0f;
    std::vector<uint8_t> progress;
    ASSERT_TRUE(Managed::BinaryFormatterSerialize(achievements, progress));
    // Reached once both records have serialized, so a failure above leaves the existing seeds as
    // they were. The stream would not create the folder itself.
    std::filesystem::create_directories(SaveCorpusFolder());
    WriteSaveSeed("Missions", 0, missions);
    WriteSaveSeed("Achievements", 1, progress);
    // Keeps the first half, rounded down: 1001 bytes would give 500.
    WriteSaveSeed("Missions-cut", 0, std::vector<uint8_t>(missions.begin(), missions.begin() + std::ptrdiff_t(missions.size() / 2)));
    std::vector<uint8_t> flipped = missions;
    // Flips a single bit one third of the way in, on a copy, because the intact missions bytes are
    // needed again for the last seed.
    flipped[flipped.size() / 3] ^= 0x20;
    WriteSaveSeed("Missions-flipped", 0, flipped);
    // A well-formed stream under the other selector, so its content does not have the shape that
    // the selector announces.
    WriteSaveSeed("Missions-as-achievements", 1, missions);
}
} // namespace

TEST(SaveDataFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    // The presence of the variable counts, not its value. Writing comes before the replay, so new
    // seeds are tested in the same run.
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteSaveSeeds();
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SaveCorpusFolder()))
    {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(FuzzSaveDataOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    // Without this an empty folder would pass, having tested nothing.
    EXPECT_GT(replayed, 0) << "no corpus in " << SaveCorpusFolder();
}
