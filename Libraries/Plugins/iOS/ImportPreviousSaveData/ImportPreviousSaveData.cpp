/*
 * Serves the fields of one in-memory record of old save data through plain C functions that take
 * and return only numbers. Every getter reads the same record, so the order of the getters does
 * not matter. Reset is the one exported call that changes it, and it also removes the matching
 * keys from the user defaults. No lock guards the record.
 */
#include "Libraries/Plugins/iOS/ImportPreviousSaveData/ImportPreviousSaveDataEntryPoints.h"

#include "Platform/Foundation/UserDefaults.h"

namespace ImportPreviousSaveDataNative
{
namespace
{
// The process-wide records, main thread only.
OldRecord& OldRecords()
{
    static OldRecord s_Record;
    return s_Record;
}

// N is deduced from the array argument, so the bound follows the field's declared size without a
// second constant to maintain. For an array of 4, index 3 gives the last element, while 4 and -1
// both give a zero value instead of reading outside it.
template <typename T, int N> T OldRecordValueAt(const T (&values)[N], int index)
{
    return index >= 0 && index < N ? values[index] : T{};
}
} // namespace

// Hands out the live record, not a copy: what a test writes here is what the exported getters
// return next.
OldRecord& OldRecordForTesting()
{
    return OldRecords();
}
} // namespace ImportPreviousSaveDataNative

extern "C"
{
    int _ImportPreviousSaveData_Load()
    {
        // No earlier version ever stored records on this platform: what is in memory stays.
        return 1;
    }

    int _ImportPreviousSaveData_Reset()
    {
        ImportPreviousSaveDataNative::OldRecord& record = ImportPreviousSaveDataNative::OldRecords();
        // The copy has to be taken before the assignment below, because record refers to the
        // shared object and its statistics are overwritten there.
        int32_t stats[53];
        for (int i = 0; i < 53; ++i)
            stats[i] = record.m_IntStats[i];
        record = ImportPreviousSaveDataNative::OldRecord();
        // the statistics table is not part of what a reset puts back
        for (int i = 0; i < 53; ++i)
            record.m_IntStats[i] = stats[i];
        Foundation::UserDefaults& defaults = Foundation::UserDefaults::Standard();
        for (const char* key : ImportPreviousSaveDataNative::kOldRecordKeys)
            defaults.RemoveObjectForKey(key);
        return 1;
    }

    int _ImportPreviousSaveData_GetSaveFlag(int mask)
    {
        // The argument is a bit mask, not a flag number, and one shared bit is enough: flags 5
        // with mask 6 share bit 4 and give 1, flags 5 with mask 2 give 0. A mask of 0 gives 0.
        return (ImportPreviousSaveDataNative::OldRecords().m_SaveFlags & static_cast<uint32_t>(mask)) != 0
                   ? 1
                   : 0;
    }

    double _ImportPreviousSaveData_GetCurrency()
    {
        // A double holds whole numbers exactly up to 2^53; larger ones may be rounded.
        return static_cast<double>(ImportPreviousSaveDataNative::OldRecords().m_Currency);
    }

    unsigned int _ImportPreviousSaveData_GetPersistentUpgradeLevels(int index)
    {
        return static_cast<unsigned int>(ImportPreviousSaveDataNative::OldRecordValueAt(
            ImportPreviousSaveDataNative::OldRecords().m_PersistentUpgradeLevels, index));
    }

    unsigned int _ImportPreviousSaveData_GetHighscore()
    {
        return static_cast<unsigned int>(ImportPreviousSaveDataNative::OldRecords().m_Highscore);
    }

    int _ImportPreviousSaveData_IsCharacterUnlocked(int characterIndex)
    {
        // index 0 or below reads the first character's flag; above 16 nothing
        if (characterIndex < 0)
            characterIndex = 0;
        return ImportPreviousSaveDataNative::OldRecordValueAt(
                   ImportPreviousSaveDataNative::OldRecords().m_CharacterUnlocked, characterIndex)
                   ? 1
                   : 0;
    }

    int _ImportPreviousSaveData_GetSensitivty()
    {
        return ImportPreviousSaveDataNative::OldRecords().m_Sensitivity;
    }

    double _ImportPreviousSaveData_GetNextFBPostTime()
    {
        return static_cast<double>(ImportPreviousSaveDataNative::OldRecords().m_NextFBPostTime);
    }

    int _ImportPreviousSaveData_GetSelectedCharacter()
    {
        return ImportPreviousSaveDataNative::OldRecords().m_SelectedCharacter;
    }

    int _ImportPreviousSaveData_GetGunID()
    {
        return ImportPreviousSaveDataNative::OldRecords().m_GunID;
    }

    double _ImportPreviousSaveData_GetGems()
    {
        return static_cast<double>(ImportPreviousSaveDataNative::OldRecords().m_Gems);
    }

    int _ImportPreviousSaveData_GetCharacterCount()
    {
        return ImportPreviousSaveDataNative::OldRecords().m_CharacterCount;
    }

    int _ImportPreviousSaveData_GetBoostCount(int index)
    {
        return ImportPreviousSaveDataNative::OldRecordValueAt(
            ImportPreviousSaveDataNative::OldRecords().m_BoostCount, index);
    }

    int _ImportPreviousSaveData_IsLevelUnlocked(int levelIndex)
    {
        // The check comes before the shift because shifting by a negative count, or by the type's
        // width or more, is undefined. Each level is one bit: with m_UnlockedLevels 5, levels 0
        // and 2 give 1 and level 1 gives 0.
        if (levelIndex < 0 || levelIndex >= 16)
            return 0;
        return (ImportPreviousSaveDataNative::OldRecords().m_UnlockedLevels >> levelIndex) & 1;
    }

    int _ImportPreviousSaveData_GetStartStage()
    {
        return ImportPreviousSaveDataNative::OldRecords().m_StartStage;
    }

    int _ImportPreviousSaveData_GetNumberOfRuns()
    {
        return ImportPreviousSaveDataNative::OldRecords().m_NumberOfRuns;
    }

    int _ImportPreviousSaveData_GetNotSuggestedRuns(int index)
    {
        return ImportPreviousSaveDataNative::OldRecordValueAt(
            ImportPreviousSaveDataNative::OldRecords().m_NotSuggestedRuns, index);
    }

    int _ImportPreviousSaveData_GetAchievementData(int index)
    {
        return ImportPreviousSaveDataNative::OldRecordValueAt(
            ImportPreviousSaveDataNative::OldRecords().m_AchievementData, index);
    }

    int _ImportPreviousSaveData_GetAchievementCount()
    {
        // A stored number, not the array's length: GetAchievementData checks its index against the
        // array alone and does not consult this.
        return ImportPreviousSaveDataNative::OldRecords().m_AchievementCount;
    }

    int _ImportPreviousSaveData_GetHasBoughtWallpaper(int index)
    {
        return ImportPreviousSaveDataNative::OldRecordValueAt(
                   ImportPreviousSaveDataNative::OldRecords().m_BoughtWallpaper, index)
                   ? 1
                   : 0;
    }

    int _ImportPreviousSaveData_GetIntStat(int index)
    {
        // These values outlive a Reset, unlike those behind the other getters.
        return ImportPreviousSaveDataNative::OldRecordValueAt(
            ImportPreviousSaveDataNative::OldRecords().m_IntStats, index);
    }
}
