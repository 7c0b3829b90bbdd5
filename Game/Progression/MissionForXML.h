#pragma once
// The mission data file's authoring records: MissionItemForXML mirrors one mission element and
// MissionManagerForXML holds a list of them. Nothing uses them at run time; they give the data
// file's fields their types.

#include "Game/Progression/eMissionEventTypes.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct MissionItemForXML : Managed::ObjectHeader
{
    int32_t m_iID = 0;
    int32_t m_iGroup = 0;
    eMissionEventTypes m_Type = MISSION_EVENT_POINTS;
    int32_t m_iReachCount = 0;
    Managed::StringObject* m_Name;
    Managed::StringObject* m_Description;
    Managed::StringObject* m_CompletedDescription;
    bool m_bResetCountBetweenGames = false;
    bool m_bCountWhenInactive = false;
    bool m_bFacebookRequired = false;
    int32_t m_iReward = 0;
    Managed::StringObject* m_Currency;

    MissionItemForXML();

    static void RegisterManagedClass();
};

struct MissionManagerForXML : OrvexEngine::MonoBehaviour
{
    Managed::List<MissionItemForXML*>* m_Missions;

    MissionManagerForXML();

    static void RegisterManagedClass();
};
