#pragma once
// cSaveDataStats: the saved statistics table, one row of 255 slots per period (only 0 to 163
// are used). Statistic ids and periods come as integers; out-of-range ids read 0 and are ignored.

#include "Game/Progression/SaveData.h"
#include "Game/Progression/eIntStats.h"
#include "Game/Progression/eStatPeriod.h"

#include <cstdint>
#include <vector>

namespace Managed
{
struct BinaryFormatterArrayLimit;
}

struct cSaveDataStats : cSaveData
{
    static constexpr int m_NumStats = 255;
    static constexpr int m_NumPeriods = 3;

    Managed::Array2<int32_t>* m_Statsq; // [period, stat]

    static cSaveDataStats* New();
    void ResetToDefault(int period);
    void ResetAll();
    int GetIntStat(int intStat, int period);
    // A period outside 0 to 2 raises System.IndexOutOfRangeException and changes nothing.
    void SetIntStat(int intStat, int period, int statValue);
    void SetIntStatAllPeriods(int intStat, int statValue);
    void SetIntStatFromPreviousSaveData(int intStat, int statValue) { SetIntStatAllPeriods(intStat, statValue); }
    void IncrementStat(int intStat, int period, int amount);
    void IncrementStatAllPeriods(int intStat, int amount);
    // high: stores a greater amount; else a smaller one. True when stored.
    bool SetMaxScore(int intStat, int period, int amount, bool high);
    bool SetMaxScoreCheckAllPeriods(int intStat, int amount, bool high);

    // What was earned in a table begun from the defaults (cSaveData::MergeEarned): all-time counts
    // add up (bounded), all-time bests and starting areas keep the higher, the runs since boot and
    // the current game's and missions' periods are the earned table's.
    void MergeEarned(cSaveDataStats& earned);

    static const std::vector<Managed::BinaryFormatterArrayLimit>& ArrayLimits();

    static void RegisterManagedClass();

private:
    int32_t& Slot(int period, int stat);
};
