#pragma once
// The previous version's save reader: the game's import asks it about the earlier version's
// records, one entry point per question, on the main thread. Load reads the three binary
// user-defaults values ("allTimeStats", "globalSaveData", "achievementsSaveData"), little-endian
// field by field; a missing value leaves its record as it is, a shorter one replaces only the
// fields its bytes cover. Reset puts the records back to their defaults (the statistics stay) and
// removes the three keys. Tests fill the records through OldRecordForTesting.

#include <cstdint>

extern "C"
{
    int _ImportPreviousSaveData_Load();
    int _ImportPreviousSaveData_Reset();
    int _ImportPreviousSaveData_GetSaveFlag(int mask);
    double _ImportPreviousSaveData_GetCurrency();
    unsigned int _ImportPreviousSaveData_GetPersistentUpgradeLevels(int index);
    unsigned int _ImportPreviousSaveData_GetHighscore();
    int _ImportPreviousSaveData_IsCharacterUnlocked(int characterIndex);
    int _ImportPreviousSaveData_GetSensitivty();
    double _ImportPreviousSaveData_GetNextFBPostTime();
    int _ImportPreviousSaveData_GetSelectedCharacter();
    int _ImportPreviousSaveData_GetGunID();
    double _ImportPreviousSaveData_GetGems();
    int _ImportPreviousSaveData_GetCharacterCount();
    int _ImportPreviousSaveData_GetBoostCount(int index);
    int _ImportPreviousSaveData_IsLevelUnlocked(int levelIndex);
    int _ImportPreviousSaveData_GetStartStage();
    int _ImportPreviousSaveData_GetNumberOfRuns();
    int _ImportPreviousSaveData_GetNotSuggestedRuns(int index);
    int _ImportPreviousSaveData_GetAchievementData(int index);
    int _ImportPreviousSaveData_GetAchievementCount();
    int _ImportPreviousSaveData_GetHasBoughtWallpaper(int index);
    int _ImportPreviousSaveData_GetIntStat(int index);
}

namespace ImportPreviousSaveDataNative
{
// The earlier version's values as the reader answers them (not its stored byte layout).
struct OldRecord
{
    uint32_t m_SaveFlags = 0;
    uint64_t m_Currency = 0;
    int32_t m_PersistentUpgradeLevels[4] = {};
    int32_t m_Highscore = 0;
    bool m_CharacterUnlocked[17] = {}; // by old character index
    int32_t m_Sensitivity = 1;
    int64_t m_NextFBPostTime = 0;
    int32_t m_SelectedCharacter = 0;
    int32_t m_GunID = 0;
    uint64_t m_Gems = 0;
    int32_t m_CharacterCount = 0;
    int32_t m_BoostCount[4] = {};
    uint16_t m_UnlockedLevels = 0;
    int32_t m_StartStage = 0;
    int32_t m_NumberOfRuns = 0;
    int32_t m_NotSuggestedRuns[50] = {};
    int32_t m_AchievementData[78] = {};
    bool m_BoughtWallpaper[32] = {};
    int32_t m_IntStats[53] = {};
    // The achievement record as stored: achievement k's two progress slots are k and 50 + k
    // below 50, else 50 + k and 1050 + k; 100 in either means complete.
    int32_t m_AchievementSlots[2100] = {};
};

// The stored sizes: the global record, the achievement record (at most this much is read) and
// the statistics table (53 values).
inline constexpr int kOldGlobalRecordBytes = 680;
inline constexpr int kOldAchievementRecordBytes = 8400;
inline constexpr int kOldStatsBytes = 212;

// The completed achievements of the achievement record.
int32_t CountCompletedOldAchievements(const OldRecord& record);

// The user-defaults keys of the earlier version's records.
inline constexpr const char* kOldRecordKeys[] = {"allTimeStats", "globalSaveData", "achievementsSaveData"};

// Tests: the records the entry points answer from (a reset gives the defaults back, the
// statistics excepted, as the reader keeps them).
OldRecord& OldRecordForTesting();
} // namespace ImportPreviousSaveDataNative
