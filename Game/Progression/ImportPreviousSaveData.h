#pragma once
// The earlier game version's progress brought into the save data, by two roads.
//
// The local road: cSaveDataManager's start-up coroutine ImportSaveData (defined beside these
// classes) counts the boot, and on the first start of this version reads the old records through
// the previous version's save reader (cSaveDataImporter over its native entry points) into
// cPreviousSaveData; cImportPreviousSaveData turns them into player settings, upgrade levels,
// refunds and characters. The import is marked done in the player record and the old records are
// deleted whether or not anything was taken, so it is attempted once.
//
// The database road: cDownloadPreviousSaveData hears the database client's legacy-data event and,
// 6 seconds later, gives the downloaded currency, characters and upgrade levels.
//
// Both refuse implausibly large currency amounts. An item the catalogue does not know is not
// given (and reads as not owned); a failure while giving is logged and the import goes on.

#include "Game/StoreFront/eRunner.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <vector>

namespace Managed
{
struct DictionaryObject;
}
struct cSaveDataPlayer;

// Thin wrappers of the previous version's save reader: each passes its argument through and
// returns the reader's answer (an integer answer of a yes/no question is true when not 0).
struct cSaveDataImporter
{
    static bool LoadPreviousSaveData();
    static bool ResetPreviousSaveData();
    static bool GetSaveFlag(int flag);
    static double GetCurrency();
    static uint32_t GetPeristentUpgradeLevels(int boostNum);
    static uint32_t GetHighscore();
    static bool IsCharacterUnlocked(int characterId);
    static int GetSensitivity();
    static double GetNextFBPostTime();
    static int GetSelectedCharacter();
    static int GetGunId();
    static double GetGems();
    static int GetCharacterCount();
    static int GetBoostCount(int boostId);
    static bool IsLevelUnlocked(int levelId);
    static int GetStartStage();
    static int GetNumberOfRuns();
    static int GetNotSuggestedRuns(int index);
    static int GetAchievementData(int index);
    static int GetAchievementCount();
    static bool GetHasBoughtWallpaper(int index);
    static int GetIntStat(int index);

private:
    static int _ImportPreviousSaveData_Load();
    static int _ImportPreviousSaveData_Reset();
    static int _ImportPreviousSaveData_GetSaveFlag(int flag);
    static double _ImportPreviousSaveData_GetCurrency();
    static uint32_t _ImportPreviousSaveData_GetPersistentUpgradeLevels(int boostNum);
    static uint32_t _ImportPreviousSaveData_GetHighscore();
    static int _ImportPreviousSaveData_IsCharacterUnlocked(int characterId);
    static int _ImportPreviousSaveData_GetSensitivty();
    static double _ImportPreviousSaveData_GetNextFBPostTime();
    static int _ImportPreviousSaveData_GetSelectedCharacter();
    static int _ImportPreviousSaveData_GetGunID();
    static double _ImportPreviousSaveData_GetGems();
    static int _ImportPreviousSaveData_GetCharacterCount();
    static int _ImportPreviousSaveData_GetBoostCount(int boostId);
    static int _ImportPreviousSaveData_IsLevelUnlocked(int levelId);
    static int _ImportPreviousSaveData_GetStartStage();
    static int _ImportPreviousSaveData_GetNumberOfRuns();
    static int _ImportPreviousSaveData_GetNotSuggestedRuns(int index);
    static int _ImportPreviousSaveData_GetAchievementData(int index);
    static int _ImportPreviousSaveData_GetAchievementCount();
    static int _ImportPreviousSaveData_GetHasBoughtWallpaper(int index);
    static int _ImportPreviousSaveData_GetIntStat(int index);
};

// The old values in memory (a plain record; only the import reads it).
struct cPreviousSaveData
{
    static constexpr int kNumPlayerSettings = 22;
    static constexpr int kNumUpgrades = 4;
    static constexpr int kNumCharacters = 17;
    static constexpr int kNumBoosts = 4;

    bool m_PlayerSettings[kNumPlayerSettings] = {};
    double m_Currency = 0.0;
    uint32_t m_PersistantLevelUpdrades[kNumUpgrades] = {};
    bool m_CharacterUnlocks[kNumCharacters] = {};
    int m_SelectedCharacter = 0;
    double m_Gems = 0.0;
    int m_BoostCount[kNumBoosts] = {};
    // Copied as well; nothing reads them.
    int m_Sensitivity = 0;
    double m_NextFBPostTime = 0.0;
    int m_GunID = 0;
    int m_CharacterCount = 0;
    bool m_LevelUnlocks[5] = {};
    int m_StartStage = 0;
    int m_NumberOfRuns = 0;
    int m_NotSuggestedRuns[50] = {};
    bool m_Wallpapers[32] = {};
    int m_NumberOfCompletedMissions = 0;
    std::vector<int> m_Stats;

    // False when the reader's load fails; else fills the record.
    bool LoadData();
};

struct cImportPreviousSaveData : OrvexEngine::MonoBehaviour
{
    bool m_HackerDetection = true;
    int32_t m_MaxMicrofilms = 400000; // refusal bound of the old gem count
    int32_t m_MaxGems = 80000000;     // refusal bound of the old currency count

    static cImportPreviousSaveData* m_Instance;
    static cPreviousSaveData m_PreviousSaveData;
    static cImportPreviousSaveData* GetInstance() { return m_Instance; }

    void Awake();
    void OnDestroy();

    bool LoadData();
    // The old currency or gem count, cut to an integer, at or above its bound (detection on).
    bool IsAHacker();
    void TransformPlayerSaveData(cSaveDataPlayer* playerSaveData);
    void TransformGadgetUpgradeSaveData();
    void TransformRefundSaveData();
    void TransformCharactersSaveData();
    void ResetPreviousSaveData();
    // The earlier version's character numbering to eRunner (Brisko outside 1 to 15).
    static eRunner convertCharacterIndex(int oldIndex);

    static void RegisterManagedClass();
};

struct cDownloadPreviousSaveData : OrvexEngine::MonoBehaviour
{
    static constexpr float m_TimeBeforeProcessing = 6.0f;
    float m_DelayTimer = 0.0f;
    bool m_HackerDetection = true;
    int32_t m_MaxMicrofilms = 400000;
    int32_t m_MaxGems = 80000000;

    void Start();
    // The database client's legacy-data event: an absent dictionary is ignored.
    void OnDownloadDataFromDatabase(Managed::DictionaryObject* data);
    static eRunner convertCharacterIndex(int oldIndex)
    {
        return cImportPreviousSaveData::convertCharacterIndex(oldIndex);
    }
    // A bit position of the database's character mask to the earlier version's character index.
    static int GetOldSaveFlags(int position);

    static void RegisterManagedClass();

private:
    Managed::Enumerator ProcessDownload(Managed::DictionaryObject* data);
};
