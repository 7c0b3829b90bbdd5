#pragma once
// cMission: one mission of the mission data file (a plain managed class the mission manager's
// list owns): its definition, read from a mission element, and the rules for counting,
// completing and paying its reward. Its state is its cMissionSaveData record, which after binding
// is the very record of the missions save data, so changes reach the save file without copying.
//
// Parsing: child elements by exact name, the last of a repeated name wins, unknown ones ignored.
// Integers take an optional sign and white space around them, booleans "true"/"false" in any case,
// trimmed; anything else reads 0 or false. An unknown event type leaves the mission invalid: no
// event matches it, so it completes only when bought.

#include "Game/Progression/eIntStats.h"
#include "Game/Progression/eMissionEventTypes.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

namespace Managed
{
struct XmlNode;
}

struct cMissionSaveData;

struct cMission : Managed::ObjectHeader
{
    int32_t m_Group = -1;
    Managed::StringObject* m_Name = nullptr;
    Managed::StringObject* m_Description = nullptr;
    Managed::StringObject* m_CompletedDescription = nullptr;
    eMissionEventTypes m_MissionType = MISSION_EVENT_TYPE_INVALID;
    int32_t m_ReachCount = 1;
    int32_t m_Reward = 0;
    Managed::StringObject* m_Currency = nullptr;
    bool m_bResetCountBetweenGames = true;
    bool m_bCountWhenInactive = false;
    bool m_bFacebookRequired = false; // kept; nothing acts on it
    cMissionSaveData* m_SaveData = nullptr;
    bool m_bStartedMidGame = false; // activated during a run; not saved

    // A mission with its defaults and a fresh record.
    static cMission* New();

    // Reads the mission element; false (logged "no missions.Xml?") only for a null node.
    bool Initialise(Managed::XmlNode* node);
    void Load(cMissionSaveData* saveData);

    int GetID() const;
    int GetGroup() const { return m_Group; }
    Managed::StringObject* GetName() const { return m_Name; }
    int GetReward() const { return m_Reward; }
    Managed::StringObject* GetRewardCurrency() const { return m_Currency; }
    // The completed description once complete, else the description.
    Managed::StringObject* GetDescription() const;
    bool IsComplete() const;
    bool IsRewardCollected() const;
    bool IsActive() const;
    bool IsEventType(eMissionEventTypes type) const { return m_MissionType == type; }
    int GetCurrentCount() const;
    // Negative once the count went past the goal.
    int GetRemainingCount() const;

    void SetActive(bool active);
    // value < 0 adds one; else adds or sets the value.
    void OnEvent(eMissionEventTypes type, int value, bool add);
    void CheckMissionFromStat(eMissionEventTypes type, eIntStats stat);
    bool CheckIfComplete();
    void Complete(bool purchased, double amount);
    void CollectReward();
    void OnEndGame();
    void ResetAlltimeStartWhenActivated();

    static void RegisterManagedClass();

private:
    bool Counts(eMissionEventTypes type) const;
};

// A class without members that nothing uses.
struct cMissionTypes : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};
