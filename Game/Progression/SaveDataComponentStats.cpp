/*
 * Keeps the game's statistics behind null-tolerant calls, turns two of them into text categories
 * and exchanges the all-time values with the database. The reading and writing methods fetch the
 * record through GetSaveData, which calls the save-data manager first, and leave the arithmetic to
 * cSaveDataStats. Changes made for the current game by increment, high score or low score are
 * repeated in the mission period. The static hook table connects the base component's file check
 * and database sync to this class once RegisterManagedClass has run.
 */
#include "Game/Progression/SaveDataComponentStats.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataStats.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"

#include <string>

cSaveDataComponent_Stats* cSaveDataComponent_Stats::s_Instance = nullptr;

namespace
{
// Both dimensions are checked, periods first and statistics second, because a table of another
// shape would not fit the period and statistic indexes used with it. A missing table refuses the
// file too.
bool IsUsableStatsRecord(cSaveData* record, std::string& reason)
{
    auto* stats = static_cast<cSaveDataStats*>(record);
    if (stats->m_Statsq == nullptr || stats->m_Statsq->GetLength(0) != cSaveDataStats::m_NumPeriods ||
        stats->m_Statsq->GetLength(1) != cSaveDataStats::m_NumStats)
    {
        reason = "the statistics table is not 3 x 255";
        return false;
    }
    return true;
}

const cSaveDataComponentHooks kStatsHooks = [] {
    cSaveDataComponentHooks hooks;
    hooks.RecordClass = [] { return Managed::ClassOf<cSaveDataStats>(); };
    hooks.ArrayLimits = &cSaveDataStats::ArrayLimits;
    hooks.IsUsableRecord = &IsUsableStatsRecord;
    // The hook receives the base type; the cast holds because the table is registered for this
    // class.
    hooks.ProcessDBSyncForUpload = [](cSaveDataComponent* self, Managed::DictionaryObject* gameData) {
        static_cast<cSaveDataComponent_Stats*>(self)->ProcessDBSyncForUpload(gameData);
    };
    hooks.ProcessDBSyncForDownload = [](cSaveDataComponent* self, Managed::DictionaryObject* gameData) {
        static_cast<cSaveDataComponent_Stats*>(self)->ProcessDBSyncForDownload(gameData);
    };
    return hooks;
}();

// Upper bounds in seconds, in ascending order and exclusive: a value equal to a bound belongs to
// the next category. The labels below have one entry more than the 23 bounds, for values past the
// last one, so a bound and its label must be added or removed together.
constexpr int kTimeBounds[] = {15,   30,   60,   120,   180,   240,   300,   600,   900,   1200,   1800,  2700,
                               3600, 7200, 14400, 21600, 28800, 36000, 54000, 72000, 86400, 172800, 259200};
constexpr const char* kTimeLabels[] = {
    "< 15 seconds", "15-30 seconds", "30-60 seconds", "1-2 mins",    "2-3 mins",    "3-4 mins",   "4-5 mins",    "5-10 mins",
    "10-15 mins",   "15-20 mins",    "20-30 mins",    "30-45 mins",  "45-60 mins",  "1-2 hours",  "2-4 hours",   "4-6 hours",
    "6-8 hours",    "8-10 hours",    "10-15 hours",   "15-20 hours", "20-24 hours", "1-2 days",   "2-3 days",    "3+ days"};
// The last bound is below its predecessor as the game shipped it: no bound stops a run of 90000 m
// or more, which takes the open top category.
constexpr int kDistanceBounds[] = {100,  250,   500,   750,   1000,  1500,  2000,  3000,  4000,  5000,  6000, 8000,
                                   10000, 15000, 20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000, 10000};
// Must equal the length of both bound tables, since the search below has no other end.
constexpr int kBoundCount = 23;

// Returns the index of the first bound greater than the value, or 23 when none is. For 100 seconds
// the bounds 15, 30 and 60 are passed and 120 stops the search, giving 3, the label "1-2 mins". A
// negative value gives 0.
int FirstBoundAbove(const int* bounds, int value)
{
    int i = 0;
    while (i < kBoundCount && bounds[i] <= value)
        ++i;
    return i;
}
} // namespace

cSaveDataStats* cSaveDataComponent_Stats::GetSaveData() const
{
    // Must come before m_SaveData is read: a load replaces the record, so a pointer taken earlier
    // could be the old one.
    cSaveDataManager::LoadBeforeFirstRead();
    return static_cast<cSaveDataStats*>(m_SaveData);
}

void cSaveDataComponent_Stats::Awake()
{
    // Only the surviving instance gets a record. A duplicate keeps a null one, which the methods
    // below answer with 0, false or no action.
    if (TakeSingleInstance(this, s_Instance))
        m_SaveData = cSaveDataStats::New();
}

int cSaveDataComponent_Stats::GetIntStat(eIntStats intStat, eStatPeriod period)
{
    return GetSaveData() != nullptr ? GetSaveData()->GetIntStat(intStat, period) : 0;
}

// Writes just the period asked for; unlike IncrementStat, a current-game value is not repeated in
// the mission period.
void cSaveDataComponent_Stats::SetStat(eIntStats intStat, eStatPeriod period, int amount)
{
    if (GetSaveData() != nullptr)
        GetSaveData()->SetIntStat(intStat, period, amount);
}

void cSaveDataComponent_Stats::SetStatAllPeriods(eIntStats intStat, int amount)
{
    if (GetSaveData() != nullptr)
        GetSaveData()->SetIntStatAllPeriods(intStat, amount);
}

void cSaveDataComponent_Stats::IncrementStat(eIntStats intStat, eStatPeriod period, int amount)
{
    if (GetSaveData() == nullptr)
        return;
    GetSaveData()->IncrementStat(intStat, period, amount);
    // Only the current game is mirrored. Adding 5 to it adds 5 to the mission period as well,
    // while adding 5 to another period changes that period alone.
    if (period == STATPERIOD_CURRENT_GAME)
        GetSaveData()->IncrementStat(intStat, STATPERIOD_MISSION_STATS, amount);
}

void cSaveDataComponent_Stats::IncrementStatAllPeriods(eIntStats intStat, int amount)
{
    if (GetSaveData() != nullptr)
        GetSaveData()->IncrementStatAllPeriods(intStat, amount);
}

bool cSaveDataComponent_Stats::HighScoreStat(eIntStats intStat, eStatPeriod period, int amount)
{
    if (GetSaveData() == nullptr)
        return false;
    // The mission period keeps its own best, so its result is dropped; the caller is told only
    // about the period it asked for.
    if (period == STATPERIOD_CURRENT_GAME)
        GetSaveData()->SetMaxScore(intStat, STATPERIOD_MISSION_STATS, amount, true);
    return GetSaveData()->SetMaxScore(intStat, period, amount, true);
}

// Same path as HighScoreStat, with the last argument false to ask for the lowest value instead of
// the highest.
bool cSaveDataComponent_Stats::LowScoreStat(eIntStats intStat, eStatPeriod period, int amount)
{
    if (GetSaveData() == nullptr)
        return false;
    if (period == STATPERIOD_CURRENT_GAME)
        GetSaveData()->SetMaxScore(intStat, STATPERIOD_MISSION_STATS, amount, false);
    return GetSaveData()->SetMaxScore(intStat, period, amount, false);
}

bool cSaveDataComponent_Stats::HighScoreStatCheckAllPeriods(eIntStats intStat, int amount)
{
    // The null test comes first, so without a record the call is skipped and the answer is false.
    return GetSaveData() != nullptr && GetSaveData()->SetMaxScoreCheckAllPeriods(intStat, amount, true);
}

bool cSaveDataComponent_Stats::LowScoreStatCheckAllPeriods(eIntStats intStat, int amount)
{
    return GetSaveData() != nullptr && GetSaveData()->SetMaxScoreCheckAllPeriods(intStat, amount, false);
}

void cSaveDataComponent_Stats::ResetToDefault(eStatPeriod period)
{
    if (GetSaveData() != nullptr)
        GetSaveData()->ResetToDefault(period);
}

void cSaveDataComponent_Stats::ResetAll()
{
    if (GetSaveData() != nullptr)
        GetSaveData()->ResetAll();
}

Managed::StringObject* cSaveDataComponent_Stats::GetTimePlayedCategory()
{
    const int t = GetIntStat(INTSTAT_TOTAL_TIME_PLAYED, STATPERIOD_ALL_TIME);
    // The index runs from 0 to 23 and the label table has 24 entries, so it needs no further
    // check. With no record the time is 0 and the label is "< 15 seconds".
    return Managed::StringNew(kTimeLabels[FirstBoundAbove(kTimeBounds, t)]);
}

Managed::StringObject* cSaveDataComponent_Stats::GetDistanceRunCategory()
{
    const int d = GetIntStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME);
    // A run of 300 m passes 100 and 250 and stops at 500, so the index is 2 and the text "250m -
    // 500m". From 90000 m on, the bounds all pass, the index is 23 and the text is "90000m +".
    // Index 22 does not occur, because a value that passes 90000 also passes the 10000 after it.
    const int i = FirstBoundAbove(kDistanceBounds, d);
    std::string text;
    if (i == 0)
        text = "< " + std::to_string(kDistanceBounds[0]) + "m";
    else if (i <= 21)
        text = std::to_string(kDistanceBounds[i - 1]) + "m - " + std::to_string(kDistanceBounds[i]) + "m";
    else
        text = std::to_string(kDistanceBounds[21]) + "m +";
    return Managed::StringNew(text.c_str());
}

void cSaveDataComponent_Stats::ProcessDBSyncForUpload(Managed::DictionaryObject* gameData)
{
    // Without a key there is no entry to write under, so the dictionary is left untouched.
    if (gameData == nullptr || m_DBSyncKey == nullptr || m_DBSyncKey->m_Length == 0)
        return;
    Managed::ListObject* values = Managed::ListNew(Managed::ListClassOf(Managed::Corlib().m_Int32), INTSTAT_COUNT);
    // A value's position in the list is its statistic's number, and the download reads it back the
    // same way. Reordering eIntStats would therefore merge stored lists into the wrong statistics.
    // With no record the list is still sent, filled with zeros.
    for (int stat = 0; stat < INTSTAT_COUNT; ++stat)
    {
        const int32_t value = GetIntStat(static_cast<eIntStats>(stat), STATPERIOD_ALL_TIME);
        Managed::ListAdd(values, &value);
    }
    Managed::DictionarySet(gameData, m_DBSyncKey, values);
}

void cSaveDataComponent_Stats::ProcessDBSyncForDownload(Managed::DictionaryObject* gameData)
{
    Managed::ObjectHeader* entry = nullptr;
    if (gameData == nullptr || !Managed::DictionaryTryGetValue(gameData, m_DBSyncKey, &entry) || entry == nullptr)
        return;
    Managed::ClassRecord* klass = entry->m_Class;
    Managed::ArrayObject* items = nullptr;
    int count = 0;
    // The entry may be a managed list or a one-dimensional array; both are reduced to an item
    // array and a count. Any other type leaves items null and the method ends without a change.
    if (klass->m_GenericDefinition == Managed::Corlib().m_ListDefinition || klass->m_Name == Managed::Corlib().m_ListDefinition->m_Name)
    {
        auto* list = static_cast<Managed::ListObject*>(entry);
        items = list->m_Items;
        // The list's size is used, not its array's length, because a list's array can have spare
        // slots past the last item.
        count = list->m_Size;
    }
    else if (klass->m_Kind == Managed::ClassKind::Array && Managed::ArrayRank(klass) == 1)
    {
        items = static_cast<Managed::ArrayObject*>(entry);
        count = items->m_Length;
    }
    if (items == nullptr)
        return;
    // The element class decides how a slot is read: Int32 values lie in the array itself, while
    // reference elements are objects that must be converted. Other value types are not references,
    // so they must not reach the conversion.
    Managed::ClassRecord* element = items->m_Class->m_ElementClass;
    // Stops at the shorter of the two: a shorter list leaves the remaining statistics alone, and
    // entries past INTSTAT_COUNT are ignored.
    for (int k = 0; k < count && k < INTSTAT_COUNT; ++k)
    {
        int32_t value = 0;
        if (element == Managed::Corlib().m_Int32)
            value = *items->Int32At(k);
        else if (element->m_Kind == Managed::ClassKind::ValueType)
            continue; // a list of other values holds no statistics
        else
        {
            // an element that is not a number is skipped: it is the database's fault, not the
            // player's, and the other values still merge
            try
            {
                value = Managed::Convert::ToInt32(*items->ReferenceAt(k));
            }
            catch (const Managed::ManagedException&)
            {
                continue;
            }
        }
        // Keeps the larger value, so merging the same list twice changes nothing more. With 50
        // stored, a downloaded 40 is ignored and a downloaded 70 is written.
        if (value > GetIntStat(static_cast<eIntStats>(k), STATPERIOD_ALL_TIME))
            SetStat(static_cast<eIntStats>(k), STATPERIOD_ALL_TIME, value);
    }
}

void cSaveDataComponent_Stats::RegisterManagedClass()
{
    using C = cSaveDataComponent_Stats;
    Managed::ClassBuilder<C>(kGameAssemblyFileName, "", "cSaveDataComponent_Stats", Managed::ClassOf<cSaveDataComponent>())
        .StaticField("m_sInstance", &C::s_Instance, Managed::kFieldPrivate)
        .Method<&C::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&C::GetTimePlayedCategory>("GetTimePlayedCategory")
        .Method<&C::GetDistanceRunCategory>("GetDistanceRunCategory")
        .Done();
    // Comes after Done, so the class is complete when its hooks are attached. The table has static
    // storage and stays valid at this address.
    RegisterSaveDataComponentHooks(Managed::ClassOf<C>(), &kStatsHooks);
}
