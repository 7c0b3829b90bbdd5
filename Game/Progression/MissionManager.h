#pragma once
// cMissionManager: the save-data component that owns every mission of the data file
// "Missions/missions", binds each to its saved record (cSaveDataMissions), keeps the three active
// slots filled with the missions of the current set, routes the game's events and statistics to
// the slot missions, and once every slot mission is complete collects the rewards, raises the
// permanent score multiplier and moves on to the next set.
//
// Slots are free when their record index is -1. A slot's record index is also the position of its
// mission in m_Missions, used only while it lies inside the list. An id a slot already holds is
// never placed in a second slot (a set of fewer than three missions fills fewer slots), and only
// the element nodes under "Root" define missions (a comment or text between them binds nothing
// and stops nothing).
//
// A missing "Missions/missions" logs "Missions/missions could not be loaded; there are no
// missions"; a malformed one raises System.Xml.XmlException out of OnDataRefresh, leaving no
// missions and the saved record untouched (the save file's load logs it and goes on with the
// other components).

#include "Game/Progression/SaveDataComponent.h"
#include "Game/Progression/eIntStats.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Game/Progression/eMissionEventTypes.h"
#include "Game/StaticEvent.h"

#include <cstdint>

struct cMission;
struct cSaveDataMissions;

struct cMissionManager : cSaveDataComponent
{
    static constexpr int MAX_ACTIVE_MISSIONS = 3;

    Managed::List<cMission*>* m_Missions;
    float m_ScoreMultiplierIncrease = 1.0f; // serialized
    bool m_bCompletedMissions = false;
    bool m_bMissionScreenActive = false;

    static cMissionManager* m_sInstance;
    static cStaticEvent<> OnMissionsChanged;

    cMissionManager();

    static cMissionManager* GetInstance() { return m_sInstance; }
    cSaveDataMissions* GetSaveData() const;

    void Awake();
    void Update();

    void OnDataRefresh();
    void Load();
    void RefreshActiveMissionsFromSaveData();
    void ActivateGroup();
    void ActivateGroup(int group);
    void SetMissionActive(int id, bool active);

    void OnEvent(eMissionEventTypes type, int value, bool add);
    void CheckMissionsWithStat(eMissionEventTypes type, eIntStats stat);
    void ResetMissionProgress(eMissionEventTypes type);
    // The 97 statistic checks of a run, in their fixed order.
    void UpdateMissions();
    // UpdateMissions now and every 0.5 s / no more.
    void BeginMissionCheck();
    void EndMissionCheck();
    void CheckGadgetMissions();
    void CheckCharacterPurchaseMissions();

    void CollectCompletedMissionsDelayed();
    void CollectCompletedSetMissions();
    void OnEndGame();
    void TellMissionsFinished();
    void ForceCompleteMission(int id, double amount);

    // The slot's mission; null for a free slot (or one whose record lies outside the list).
    cMission* GetActiveMission(int slot);
    // The mission in the slot that holds the id; missions outside the slots are not found.
    cMission* GetMissionFromID(int id);
    cMission* GetRandomActiveMission();
    int GetActiveMissionCount();
    int GetActiveMissionsComplete();
    bool AllActiveMissionsComplete();
    float GetPercentageOfActiveMissionsComplete();
    int GetTotalNumberOfMissions();
    int GetTotalCompletedMissions();

    // Save-data hooks.
    void BeforeLoad();
    void AfterLoad();
    void AfterDatabaseDownloadGameData();

    static void RegisterManagedClass();

private:
    cMission* MissionAt(int index);
    int MissionCount() const;
};
