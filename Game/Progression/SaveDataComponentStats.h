#pragma once
// cSaveDataComponent_Stats: the save-data component of the statistics and the game's one entry
// point for them. It does nothing (or answers 0 or false) while it has no record. Its database
// sync uploads the 164 all-time values as a list and merges a downloaded list by raising only
// lower values.

#include "Game/Progression/SaveDataComponent.h"
#include "Game/Progression/eIntStats.h"
#include "Game/Progression/eStatPeriod.h"

struct cSaveDataStats;

struct cSaveDataComponent_Stats : cSaveDataComponent
{
    static cSaveDataComponent_Stats* s_Instance;
    static cSaveDataComponent_Stats* GetInstance() { return s_Instance; }
    cSaveDataStats* GetSaveData() const;

    void Awake();

    int GetIntStat(eIntStats intStat, eStatPeriod period);
    void SetStat(eIntStats intStat, eStatPeriod period, int amount);
    void SetStatAllPeriods(eIntStats intStat, int amount);
    // The current game's increments count for the missions too.
    void IncrementStat(eIntStats intStat, eStatPeriod period, int amount);
    void IncrementStatAllPeriods(eIntStats intStat, int amount);
    bool HighScoreStat(eIntStats intStat, eStatPeriod period, int amount);
    bool LowScoreStat(eIntStats intStat, eStatPeriod period, int amount);
    bool HighScoreStatCheckAllPeriods(eIntStats intStat, int amount);
    bool LowScoreStatCheckAllPeriods(eIntStats intStat, int amount);
    void ResetToDefault(eStatPeriod period);
    void ResetAll();
    Managed::StringObject* GetTimePlayedCategory();
    Managed::StringObject* GetDistanceRunCategory();
    void ProcessDBSyncForUpload(Managed::DictionaryObject* gameData);
    void ProcessDBSyncForDownload(Managed::DictionaryObject* gameData);

    static void RegisterManagedClass();
};
