/*
 * Gives the codec's tests and fuzzer managed record types, the array limits to read them under and
 * one filled sample. Each type describes its own fields to a ClassBuilder, and the limit tables
 * name the same classes and fields as text, so a rename has to be made in both places. The golden
 * bytes in BinaryFormatterTest.cpp spell out the same names in the same order and change with
 * them.
 */
#pragma once
// Records shaped as the game's achievements and missions saves, in an image named "Game", for the
// codec's tests and fuzzer: a float array, primitive arrays and an array of class references.

#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"

#include <cstdint>
#include <vector>

namespace SaveRecordShapes
{
// One entry of m_MissionsData. Its values take 4 + 4 + 1 + 1 + 1 + 4 = 15 bytes in the golden
// file, because each flag is stored as a single byte.
struct cMissionSaveData : Managed::ObjectHeader
{
    int32_t m_iID;
    int32_t m_iCount;
    bool m_bActive;
    bool m_bComplete;
    bool m_bRewardCollected;
    int32_t m_iAllTimeStatWhenActivated;

    static void RegisterManagedClass()
    {
        using M = cMissionSaveData;
        Managed::ClassBuilder<M>("Game.dll", "", "cMissionSaveData", nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
            .Field("m_iID", &M::m_iID)
            .Field("m_iCount", &M::m_iCount)
            .Field("m_bActive", &M::m_bActive)
            .Field("m_bComplete", &M::m_bComplete)
            .Field("m_bRewardCollected", &M::m_bRewardCollected)
            .Field("m_iAllTimeStatWhenActivated", &M::m_iAllTimeStatWhenActivated)
            .Done();
    }
};

// The root of a missions save. Its array pointers may be null after a read, since a file that
// lacks a member leaves it so, and single entries of m_MissionsData may be null as well.
struct cSaveDataMissions : Managed::ObjectHeader
{
    Managed::Array<int32_t>* m_pActiveMissionIDs;
    Managed::Array<int32_t>* m_pActiveMissionIndexs;
    Managed::Array<cMissionSaveData*>* m_MissionsData;
    int32_t m_CurrentSet;

    static void RegisterManagedClass()
    {
        using M = cSaveDataMissions;
        Managed::ClassBuilder<M>("Game.dll", "", "cSaveDataMissions", nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
            .Field("m_pActiveMissionIDs", &M::m_pActiveMissionIDs)
            .Field("m_pActiveMissionIndexs", &M::m_pActiveMissionIndexs)
            .Field("m_MissionsData", &M::m_MissionsData)
            .Field("m_CurrentSet", &M::m_CurrentSet)
            .Done();
    }
};

struct cSaveDataAchievements : Managed::ObjectHeader
{
    Managed::Array<float>* m_AchievementProgressData;

    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<cSaveDataAchievements>("Game.dll", "", "cSaveDataAchievements", nullptr,
                                                     Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
            .Field("m_AchievementProgressData", &cSaveDataAchievements::m_AchievementProgressData)
            .Done();
    }
};

// The most elements the reader takes for each array field. A file with four active ids is refused
// with "holds more than 3 elements", while one with exactly 256 missions is still read.
inline const std::vector<Managed::BinaryFormatterArrayLimit>& MissionLimits()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<Managed::BinaryFormatterArrayLimit> s_Limits = {
        {"cSaveDataMissions", "m_pActiveMissionIDs", 3, 0},
        {"cSaveDataMissions", "m_pActiveMissionIndexs", 3, 0},
        {"cSaveDataMissions", "m_MissionsData", 256, 0},
    };
    return s_Limits;
}

// The golden achievements file holds 128 floats and so sits exactly on this limit.
inline const std::vector<Managed::BinaryFormatterArrayLimit>& AchievementLimits()
{
    static const std::vector<Managed::BinaryFormatterArrayLimit> s_Limits = {
        {"cSaveDataAchievements", "m_AchievementProgressData", 128, 0},
    };
    return s_Limits;
}

// The missions record of the golden file: ids 7, 8, 9 at indexes 0, 1, 2, three entries of which
// the second is null, set 4.
inline cSaveDataMissions* MakeMissions()
{
    using namespace Managed;
    auto* record = static_cast<cSaveDataMissions*>(ObjectNew(ClassOf<cSaveDataMissions>()));
    record->m_pActiveMissionIDs = static_cast<Array<int32_t>*>(ArrayNew(Corlib().m_Int32, 3));
    record->m_pActiveMissionIndexs = static_cast<Array<int32_t>*>(ArrayNew(Corlib().m_Int32, 3));
    for (int i = 0; i < 3; ++i)
    {
        (*record->m_pActiveMissionIDs)[i] = 7 + i;
        (*record->m_pActiveMissionIndexs)[i] = i;
    }
    record->m_MissionsData = static_cast<Array<cMissionSaveData*>*>(ArrayNew(ClassOf<cMissionSaveData>(), 3));
    // Slot 1 is left as ArrayNew made it, which the golden file expects to be null.
    for (int i : {0, 2})
    {
        auto* mission = static_cast<cMissionSaveData*>(ObjectNew(ClassOf<cMissionSaveData>()));
        mission->m_iID = 7 + i;
        // For i = 2 this gives id 9, count 21 and, below, statistic 502. m_bRewardCollected is not
        // assigned; the golden file expects false there, so the record relies on ObjectNew
        // clearing its fields.
        mission->m_iCount = 10 * i + 1;
        mission->m_bActive = true;
        mission->m_bComplete = i == 2;
        mission->m_iAllTimeStatWhenActivated = 500 + i;
        (*record->m_MissionsData)[i] = mission;
    }
    record->m_CurrentSet = 4;
    return record;
}
} // namespace SaveRecordShapes
