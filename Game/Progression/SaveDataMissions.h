#pragma once
// The missions' saved state: one cMissionSaveData per mission id (256 records, filled in order as
// ids are bound) and cSaveDataMissions, the record of the missions save file, which also holds
// the three active slots (each a mission id and the index of its record) and the current set.
// Class and field names are the save format.
//
// Slot and record access is checked: an index outside an array (a caller's error, or a short
// array of a file) raises System.IndexOutOfRangeException and never writes outside; the slot
// loops run over the slots both arrays have.

#include "Game/Progression/SaveData.h"

#include <cstdint>
#include <vector>

namespace Managed
{
struct BinaryFormatterArrayLimit;
}

struct cMissionSaveData : Managed::ObjectHeader
{
    int32_t m_iID;             // -1: a free record
    int32_t m_iCount;
    bool m_bActive;
    bool m_bComplete;
    bool m_bRewardCollected;
    int32_t m_iAllTimeStatWhenActivated; // -1: take a new baseline at the next check

    static cMissionSaveData* New();
    // Frees the record (id -1, count 0, flags clear); the baseline stays.
    void ResetToDefault();

    static void RegisterManagedClass();
};

struct cSaveDataMissions : cSaveData
{
    static constexpr int kMaxActiveMissions = 3;
    static constexpr int kNumMissionRecords = 256;

    Managed::Array<int32_t>* m_pActiveMissionIDs;    // per slot; -1 = free
    Managed::Array<int32_t>* m_pActiveMissionIndexs; // per slot, the record index; -1 = free
    Managed::Array<cMissionSaveData*>* m_MissionsData;
    int32_t m_CurrentSet;

    static cSaveDataMissions* New();
    // Three slots of -1, 256 fresh records, set 1.
    void ResetToDefault();

    // -1 for id -1; else the first record holding the id, or else the first free one; -1 when
    // there is neither.
    int GetIndexFromID(int id);
    // The record index of the slot holding the id; -1 when no slot holds it.
    int GetActiveIndexFromID(int id);
    void SetActiveMissionID(int slot, int id);
    int GetActiveMissionID(int slot);
    int GetActiveMissionIndex(int slot);
    // The record at the index (checked).
    cMissionSaveData* GetMissionData(int index);
    // The slots both slot arrays have (at most kMaxActiveMissions).
    int SlotCount() const;

    // Gives a record without the index array (written before it existed) one of -1s, and null
    // records fresh ones.
    void RepairOlderRecord();

    // What was earned in a record begun from the defaults (cSaveData::MergeEarned): a record on a
    // later mission set replaces this one whole; on the same set each mission keeps the higher
    // count and its completion and reward when either record has them.
    void MergeEarned(cSaveDataMissions& earned);

    static const std::vector<Managed::BinaryFormatterArrayLimit>& ArrayLimits();

    static void RegisterManagedClass();
};
