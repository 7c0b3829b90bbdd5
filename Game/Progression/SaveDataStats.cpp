/*
 * Stores, reads and combines 32-bit counters in a table indexed by period, then statistic. Element
 * access goes through Slot, which measures against the array actually held and raises when there
 * is none or the indices fall outside it. The public methods filter statistic ids first, so an
 * unknown id is quietly dropped, while a bad period on a write reaches Slot and raises. The
 * increment and best-score methods are built on GetIntStat and SetIntStat and inherit those rules.
 * MergeEarned works on whole rows and bypasses the id filter.
 */
#include "Game/Progression/SaveDataStats.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The limit is the number of defined ids, not the row width, so an id in the unused tail of a row
// is refused even though a slot exists for it.
bool IsStat(int intStat)
{
    return intStat >= 0 && intStat < INTSTAT_COUNT;
}
} // namespace

namespace
{
// All-time statistics that keep the higher value rather than a count (bests, areas reached).
bool IsKeptAsHighest(int stat)
{
    // A statistic missing from this list is summed by MergeEarned. Bests of 500 and 700 would then
    // merge to 1200 instead of 700, so a new best or area id has to be added here.
    switch (stat)
    {
    case INTSTAT_HIGH_TIME_RUN: case INTSTAT_HIGH_DISTANCE_RUN: case INTSTAT_HIGH_DISTANCE_RUN_NO_JUMPING:
    case INTSTAT_HIGH_DISTANCE_RUN_NO_SLIDING: case INTSTAT_HIGH_DISTANCE_RUN_NO_GEMS:
    case INTSTAT_HIGH_DISTANCE_RUN_NO_GADGETS: case INTSTAT_HIGH_GEMS_COLLECTED: case INTSTAT_HIGH_AREA_COMPLETED_JUNGLE:
    case INTSTAT_HIGH_AREA_COMPLETED_BASE: case INTSTAT_HIGH_AREA_COMPLETED_TOWN: case INTSTAT_HIGH_AREA_COMPLETED_SNOW:
    case INTSTAT_STARTING_AREA_JUNGLE: case INTSTAT_STARTING_AREA_TOWN: case INTSTAT_STARTING_AREA_SNOW:
    case INTSTAT_HIGH_JUMP: case INTSTAT_HIGH_SLIDE: case INTSTAT_HIGH_TIME_SLIDING: case INTSTAT_HIGH_SHOTS_FIRED:
    case INTSTAT_HIGH_CONTINUES_USED: case INTSTAT_HIGH_BOOST_JETPACKS_USED: case INTSTAT_HIGH_BOOST_MAGNET_USED:
    case INTSTAT_HIGH_BOOST_CLOAK_USED: case INTSTAT_HIGH_BOOST_SLOMO_USED: case INTSTAT_HIGH_CRATES_SMASHED:
    case INTSTAT_HIGH_BOOST_MULTIPLIER_USED:
        return true;
    default:
        return false;
    }
}
} // namespace

// Changes this table in place and only reads the earned one. The loop covers all 255 columns, used
// or not. Either table being absent or too small makes Slot raise.
void cSaveDataStats::MergeEarned(cSaveDataStats& earned)
{
    for (int stat = 0; stat < m_NumStats; ++stat)
    {
        int32_t& mine = Slot(STATPERIOD_ALL_TIME, stat);
        const int32_t theirs = earned.Slot(STATPERIOD_ALL_TIME, stat);
        // The runs since boot are tested first because they are not in the highest list and would
        // otherwise be added up. Counts are summed in 64 bits so the sum cannot overflow before it
        // is bounded: 2,000,000,000 + 500,000,000 is stored as 2,147,483,647.
        if (stat == INTSTAT_RUNS_SINCE_BOOT)
            mine = theirs;
        else if (IsKeptAsHighest(stat))
            mine = std::max(mine, theirs);
        else
            mine = int32_t(std::clamp<int64_t>(int64_t(mine) + theirs, INT32_MIN, INT32_MAX));
        // the latest game and the missions' count are the earned record's own
        for (int period : {int(STATPERIOD_CURRENT_GAME), int(STATPERIOD_MISSION_STATS)})
            Slot(period, stat) = earned.Slot(period, stat);
    }
}

// The table is allocated here at 3 by 255, the same size ArrayLimits allows the reader, so a
// record made here fits that limit when it is read back.
cSaveDataStats* cSaveDataStats::New()
{
    auto* record = static_cast<cSaveDataStats*>(Managed::ObjectNew(Managed::ClassOf<cSaveDataStats>()));
    record->m_Statsq = static_cast<Managed::Array2<int32_t>*>(Managed::Array2New(Managed::Corlib().m_Int32, m_NumPeriods, m_NumStats));
    return record;
}

// Returns a reference into the array, so callers both read and assign through it. The checks come
// before the access and rely on the raising calls not returning.
int32_t& cSaveDataStats::Slot(int period, int stat)
{
    // a table read from a file may be missing or smaller than 3 x 255
    if (m_Statsq == nullptr)
        RaiseNullReference();
    // Dimension 0 is the period and dimension 1 the statistic. The real lengths are used rather
    // than the constants, because a loaded table may be smaller.
    if (period < 0 || period >= m_Statsq->GetLength(0) || stat < 0 || stat >= m_Statsq->GetLength(1))
        RaiseIndexOutOfRange();
    return m_Statsq->At(period, stat);
}

void cSaveDataStats::ResetToDefault(int period)
{
    for (int stat = 0; stat < m_NumStats; ++stat)
        Slot(period, stat) = 0;
}

void cSaveDataStats::ResetAll()
{
    for (int period = 0; period < m_NumPeriods; ++period)
        ResetToDefault(period);
}

// A bad period reads as 0 here, whereas SetIntStat with the same period raises. A missing table
// still raises through Slot when the id and period are valid.
int cSaveDataStats::GetIntStat(int intStat, int period)
{
    if (!IsStat(intStat) || period < 0 || period >= m_NumPeriods)
        return 0;
    return Slot(period, intStat);
}

void cSaveDataStats::SetIntStat(int intStat, int period, int statValue)
{
    if (IsStat(intStat))
        Slot(period, intStat) = statValue;
}

void cSaveDataStats::SetIntStatAllPeriods(int intStat, int statValue)
{
    if (!IsStat(intStat))
        return;
    for (int period = 0; period < m_NumPeriods; ++period)
        Slot(period, intStat) = statValue;
}

// At 2,147,483,647 an increment of 1 gives -2,147,483,648, unlike MergeEarned, which stops at the
// limit. A bad period reads as 0 and then raises on the write.
void cSaveDataStats::IncrementStat(int intStat, int period, int amount)
{
    // the counters wrap as the game's 32-bit sums do, without undefined behaviour
    SetIntStat(intStat, period, static_cast<int32_t>(static_cast<uint32_t>(GetIntStat(intStat, period)) + static_cast<uint32_t>(amount)));
}

void cSaveDataStats::IncrementStatAllPeriods(int intStat, int amount)
{
    for (int period = 0; period < m_NumPeriods; ++period)
        IncrementStat(intStat, period, amount);
}

// The comparison is strict, so an amount equal to the stored value changes nothing and returns
// false.
bool cSaveDataStats::SetMaxScore(int intStat, int period, int amount, bool high)
{
    const int value = GetIntStat(intStat, period);
    if (high ? amount > value : amount < value)
    {
        SetIntStat(intStat, period, amount);
        return true;
    }
    return false;
}

bool cSaveDataStats::SetMaxScoreCheckAllPeriods(int intStat, int amount, bool high)
{
    bool stored = false;
    // SetMaxScore stands first in the || so that a success in one period does not skip the later
    // ones. With 100, 150 and 90 stored, a high amount of 120 replaces the first and third and the
    // result is true.
    for (int period = 0; period < m_NumPeriods; ++period)
        stored = SetMaxScore(intStat, period, amount, high) || stored;
    return stored;
}

const std::vector<Managed::BinaryFormatterArrayLimit>& cSaveDataStats::ArrayLimits()
{
    static const std::vector<Managed::BinaryFormatterArrayLimit> s_Limits = {
        {"cSaveDataStats", "m_Statsq", m_NumPeriods, m_NumStats},
    };
    return s_Limits;
}

void cSaveDataStats::RegisterManagedClass()
{
    using S = cSaveDataStats;
    // The class and field names are the same strings ArrayLimits uses, so renaming either means
    // changing both places.
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cSaveDataStats", Managed::ClassOf<cSaveData>(),
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_Statsq", &S::m_Statsq)
        .Method<&S::GetIntStat>("GetIntStat")
        .Method<&S::SetIntStat>("SetIntStat")
        .Done();
}
