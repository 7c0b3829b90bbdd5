/*
 * Holds mission progress in one managed record: a table of mission records plus a few active slots
 * that point into it. A slot keeps both the mission id and the index of its record, and
 * SetActiveMissionID writes the two together so they stay in step. GetIndexFromID links an id to a
 * record, and GetMissionData then gives access to it. After loading, RepairOlderRecord fills in
 * what an older file lacks, and MergeEarned folds a second record into this one.
 */
#include "Game/Progression/SaveDataMissions.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"

#include <algorithm>

namespace
{
// The fill is needed because a new managed array holds zeros, and 0 is a real record index; an
// unfilled slot would point at the first record.
Managed::Array<int32_t>* MissionSlotsOfMinusOne()
{
    auto* slots = static_cast<Managed::Array<int32_t>*>(Managed::ArrayNew(Managed::Corlib().m_Int32, cSaveDataMissions::kMaxActiveMissions));
    for (int i = 0; i < slots->m_Length; ++i)
        (*slots)[i] = -1;
    return slots;
}
} // namespace

cMissionSaveData* cMissionSaveData::New()
{
    auto* record = static_cast<cMissionSaveData*>(Managed::ObjectNew(Managed::ClassOf<cMissionSaveData>()));
    // The new object starts zeroed, so the id is the one field whose default has to be written.
    record->m_iID = -1;
    return record;
}

void cMissionSaveData::ResetToDefault()
{
    m_iID = -1;
    m_iCount = 0;
    m_bActive = false;
    m_bComplete = false;
    m_bRewardCollected = false;
}

// Needs the serializable flag of its own, because the missions record reaches these objects
// through m_MissionsData and the formatter writes them along with it.
void cMissionSaveData::RegisterManagedClass()
{
    using R = cMissionSaveData;
    Managed::ClassBuilder<R>(kGameAssemblyFileName, "", "cMissionSaveData", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_iID", &R::m_iID)
        .Field("m_iCount", &R::m_iCount)
        .Field("m_bActive", &R::m_bActive)
        .Field("m_bComplete", &R::m_bComplete)
        .Field("m_bRewardCollected", &R::m_bRewardCollected)
        .Field("m_iAllTimeStatWhenActivated", &R::m_iAllTimeStatWhenActivated)
        .Method<&R::ResetToDefault>("ResetToDefault")
        .Done();
}

cSaveDataMissions* cSaveDataMissions::New()
{
    auto* record = static_cast<cSaveDataMissions*>(Managed::ObjectNew(Managed::ClassOf<cSaveDataMissions>()));
    record->ResetToDefault();
    return record;
}

void cSaveDataMissions::ResetToDefault()
{
    m_pActiveMissionIDs = MissionSlotsOfMinusOne();
    m_pActiveMissionIndexs = MissionSlotsOfMinusOne();
    m_MissionsData = static_cast<Managed::Array<cMissionSaveData*>*>(
        Managed::ArrayNew(Managed::ClassOf<cMissionSaveData>(), kNumMissionRecords));
    for (int i = 0; i < kNumMissionRecords; ++i)
        (*m_MissionsData)[i] = cMissionSaveData::New();
    m_CurrentSet = 1;
}

// A single pass is enough as long as the records are filled in order, with no free one ahead of a
// bound one. With the ids 7, 12, -1, -1, id 12 gives 1 and the new id 30 gives 2. The free record
// is not claimed here: until its m_iID is written, another new id gets the same index.
int cSaveDataMissions::GetIndexFromID(int id)
{
    if (id == -1 || m_MissionsData == nullptr)
        return -1;
    for (int i = 0; i < m_MissionsData->m_Length; ++i)
    {
        cMissionSaveData* record = (*m_MissionsData)[i];
        if (record != nullptr && (record->m_iID == id || record->m_iID == -1))
            return i;
    }
    return -1;
}

// Returns the stored record index, not the slot number. Asking for -1 matches a free slot, whose
// index is -1 too.
int cSaveDataMissions::GetActiveIndexFromID(int id)
{
    for (int slot = 0; slot < SlotCount(); ++slot)
        if ((*m_pActiveMissionIDs)[slot] == id)
            return (*m_pActiveMissionIndexs)[slot];
    return -1;
}

// Passing id -1 frees the slot, since GetIndexFromID then gives -1 as well. If the table is full
// and the id unknown, the slot holds the id with index -1.
void cSaveDataMissions::SetActiveMissionID(int slot, int id)
{
    // both checked before either changes
    int32_t& slotId = CheckedElement(m_pActiveMissionIDs, slot);
    int32_t& slotIndex = CheckedElement(m_pActiveMissionIndexs, slot);
    slotId = id;
    slotIndex = GetIndexFromID(id);
}

int cSaveDataMissions::GetActiveMissionID(int slot)
{
    return CheckedElement(m_pActiveMissionIDs, slot);
}

int cSaveDataMissions::GetActiveMissionIndex(int slot)
{
    return CheckedElement(m_pActiveMissionIndexs, slot);
}

// An index of -1 raises here, so a result of GetIndexFromID has to be tested before it is passed
// on.
cMissionSaveData* cSaveDataMissions::GetMissionData(int index)
{
    return CheckedElement(m_MissionsData, index);
}

// Takes the shortest length, so a loop can index both arrays with one counter: 3 ids with 2
// indexes give 2 slots. A missing array gives 0 and the loops do not run.
int cSaveDataMissions::SlotCount() const
{
    if (m_pActiveMissionIDs == nullptr || m_pActiveMissionIndexs == nullptr)
        return 0;
    return std::min({kMaxActiveMissions, m_pActiveMissionIDs->m_Length, m_pActiveMissionIndexs->m_Length});
}

void cSaveDataMissions::MergeEarned(cSaveDataMissions& earned)
{
    // The arrays are taken over by reference, not copied, so both records share them afterwards
    // and a change through one shows in the other.
    if (earned.m_CurrentSet > m_CurrentSet)
    {
        m_pActiveMissionIDs = earned.m_pActiveMissionIDs;
        m_pActiveMissionIndexs = earned.m_pActiveMissionIndexs;
        m_MissionsData = earned.m_MissionsData;
        m_CurrentSet = earned.m_CurrentSet;
        return;
    }
    // Counts from an earlier set say nothing about the current one, so such a record is ignored.
    if (earned.m_CurrentSet < m_CurrentSet || m_MissionsData == nullptr || earned.m_MissionsData == nullptr)
        return;
    for (int i = 0; i < earned.m_MissionsData->m_Length; ++i)
    {
        cMissionSaveData* theirs = (*earned.m_MissionsData)[i];
        if (theirs == nullptr || theirs->m_iID == -1)
            continue;
        // Matched by id because the same mission can sit at different indexes in the two tables. A
        // mission this record does not hold is skipped, not added. For a match, counts of 40 and
        // 25 give 40, not 65; active flags, baselines and slots stay as they are here.
        cMissionSaveData* mine = nullptr;
        for (int j = 0; j < m_MissionsData->m_Length && mine == nullptr; ++j)
            if ((*m_MissionsData)[j] != nullptr && (*m_MissionsData)[j]->m_iID == theirs->m_iID)
                mine = (*m_MissionsData)[j];
        if (mine == nullptr)
            continue;
        mine->m_iCount = std::max(mine->m_iCount, theirs->m_iCount);
        mine->m_bComplete = mine->m_bComplete || theirs->m_bComplete;
        mine->m_bRewardCollected = mine->m_bRewardCollected || theirs->m_bRewardCollected;
    }
}

// The new index array is all -1 even where the id array names a mission, so those indexes have to
// be written again before they are used. Records already present are not touched.
void cSaveDataMissions::RepairOlderRecord()
{
    if (m_pActiveMissionIndexs == nullptr)
        m_pActiveMissionIndexs = MissionSlotsOfMinusOne();
    if (m_MissionsData != nullptr)
        for (int i = 0; i < m_MissionsData->m_Length; ++i)
            if ((*m_MissionsData)[i] == nullptr)
                (*m_MissionsData)[i] = cMissionSaveData::New();
}

const std::vector<Managed::BinaryFormatterArrayLimit>& cSaveDataMissions::ArrayLimits()
{
    // the slot arrays and the records are never longer than the game makes them
    static const std::vector<Managed::BinaryFormatterArrayLimit> s_Limits = {
        {"cSaveDataMissions", "m_pActiveMissionIDs", kMaxActiveMissions, 0},
        {"cSaveDataMissions", "m_pActiveMissionIndexs", kMaxActiveMissions, 0},
        {"cSaveDataMissions", "m_MissionsData", kNumMissionRecords, 0},
    };
    return s_Limits;
}

void cSaveDataMissions::RegisterManagedClass()
{
    using R = cSaveDataMissions;
    Managed::ClassBuilder<R>(kGameAssemblyFileName, "", "cSaveDataMissions", Managed::ClassOf<cSaveData>(),
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_pActiveMissionIDs", &R::m_pActiveMissionIDs)
        .Field("m_pActiveMissionIndexs", &R::m_pActiveMissionIndexs)
        .Field("m_MissionsData", &R::m_MissionsData)
        .Field("m_CurrentSet", &R::m_CurrentSet)
        .Method<&R::ResetToDefault>("ResetToDefault")
        .Method<&R::GetIndexFromID>("GetIndexFromID")
        .Method<&R::GetActiveIndexFromID>("GetActiveIndexFromID")
        .Method<&R::SetActiveMissionID>("SetActiveMissionID")
        .Method<&R::GetActiveMissionID>("GetActiveMissionID")
        .Done();
}
