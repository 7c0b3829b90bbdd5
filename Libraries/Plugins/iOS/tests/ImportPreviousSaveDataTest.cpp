// The previous version's save reader in its least form: the answers over the in-memory records,
// their defaults, the bounds of each table, and a reset that puts the defaults back (the
// statistics excepted) and removes the earlier version's three user-defaults keys.

#include "Libraries/Plugins/iOS/ImportPreviousSaveData/ImportPreviousSaveDataEntryPoints.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
class ImportPreviousSaveDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvex-old-save-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        m_Defaults = std::make_unique<Foundation::UserDefaults>(m_Folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
        ImportPreviousSaveDataNative::OldRecordForTesting() = ImportPreviousSaveDataNative::OldRecord();
    }
    void TearDown() override
    {
        ImportPreviousSaveDataNative::OldRecordForTesting() = ImportPreviousSaveDataNative::OldRecord();
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        std::filesystem::remove_all(m_Folder);
    }

    std::string m_Folder;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
};
} // namespace

TEST_F(ImportPreviousSaveDataTest, WithNothingStoredEveryAnswerIsItsDefault)
{
    EXPECT_EQ(_ImportPreviousSaveData_Load(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetSensitivty(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetSaveFlag(-1), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetCurrency(), 0.0);
    EXPECT_EQ(_ImportPreviousSaveData_GetGems(), 0.0);
    EXPECT_EQ(_ImportPreviousSaveData_GetSelectedCharacter(), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetAchievementCount(), 0);
    for (int i = -1; i < 18; ++i)
        EXPECT_EQ(_ImportPreviousSaveData_IsCharacterUnlocked(i), 0) << i;
}

TEST_F(ImportPreviousSaveDataTest, AnswersComeFromTheRecordAndOutOfRangeIndexesAnswer0)
{
    ImportPreviousSaveDataNative::OldRecord& record = ImportPreviousSaveDataNative::OldRecordForTesting();
    record.m_SaveFlags = 2048 | 4;
    record.m_Currency = 5000000000ull; // beyond 32 bits
    record.m_PersistentUpgradeLevels[3] = 2;
    record.m_BoostCount[0] = 7;
    record.m_CharacterUnlocked[0] = true;
    record.m_CharacterUnlocked[16] = true;
    record.m_UnlockedLevels = 0x8001;
    record.m_IntStats[52] = 9;
    EXPECT_EQ(_ImportPreviousSaveData_GetSaveFlag(2048), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetSaveFlag(8 | 16), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetSaveFlag(8 | 4), 1) << "any bit of the mask";
    EXPECT_EQ(_ImportPreviousSaveData_GetCurrency(), 5000000000.0);
    EXPECT_EQ(_ImportPreviousSaveData_GetPersistentUpgradeLevels(3), 2u);
    EXPECT_EQ(_ImportPreviousSaveData_GetPersistentUpgradeLevels(4), 0u);
    EXPECT_EQ(_ImportPreviousSaveData_GetBoostCount(0), 7);
    EXPECT_EQ(_ImportPreviousSaveData_GetBoostCount(-1), 0);
    EXPECT_EQ(_ImportPreviousSaveData_IsCharacterUnlocked(-3), 1) << "below 0 reads the first character";
    EXPECT_EQ(_ImportPreviousSaveData_IsCharacterUnlocked(16), 1);
    EXPECT_EQ(_ImportPreviousSaveData_IsCharacterUnlocked(17), 0);
    EXPECT_EQ(_ImportPreviousSaveData_IsLevelUnlocked(0), 1);
    EXPECT_EQ(_ImportPreviousSaveData_IsLevelUnlocked(15), 1);
    EXPECT_EQ(_ImportPreviousSaveData_IsLevelUnlocked(16), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(52), 9);
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(53), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetNotSuggestedRuns(50), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetAchievementData(78), 0);
    EXPECT_EQ(_ImportPreviousSaveData_GetHasBoughtWallpaper(32), 0);
    // a load reads nothing here: what the records hold stays
    EXPECT_EQ(_ImportPreviousSaveData_Load(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetBoostCount(0), 7);
}

TEST_F(ImportPreviousSaveDataTest, ResetPutsTheDefaultsBackAndRemovesTheThreeKeys)
{
    ImportPreviousSaveDataNative::OldRecord& record = ImportPreviousSaveDataNative::OldRecordForTesting();
    record.m_Sensitivity = 2;
    record.m_Gems = 12;
    record.m_IntStats[3] = 40;
    for (const char* key : {"globalSaveData", "achievementsSaveData", "allTimeStats", "somethingElse"})
        Foundation::UserDefaults::Standard().SetString("old", key);
    EXPECT_EQ(_ImportPreviousSaveData_Reset(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetSensitivty(), 1);
    EXPECT_EQ(_ImportPreviousSaveData_GetGems(), 0.0);
    EXPECT_EQ(_ImportPreviousSaveData_GetIntStat(3), 40) << "the statistics are not reset";
    for (const char* key : {"globalSaveData", "achievementsSaveData", "allTimeStats"})
        EXPECT_FALSE(Foundation::UserDefaults::Standard().ObjectForKey(key).has_value()) << key;
    EXPECT_TRUE(Foundation::UserDefaults::Standard().ObjectForKey("somethingElse").has_value());
}
