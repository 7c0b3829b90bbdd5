#pragma once
// The end-of-run and mission-screen tests' missions: a mission manager made in code (no game
// object, so its own Update runs only when a test calls it) holding the missions of a data-file
// text, bound and activated as a load does.

#include "Game/Progression/Mission.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataMissions.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/XmlDocument.h"

#include <string>
#include <vector>

namespace MissionScreensTests
{
// One mission element of the data file.
inline std::string MissionXml(int id, int group, const char* eventType, int reach, const char* extra = "")
{
    return "<Mission><ID>" + std::to_string(id) + "</ID><Group>" + std::to_string(group) + "</Group><EventType>" +
           eventType + "</EventType><Name>Mission " + std::to_string(id) + "</Name><Description>Do it [ReachCount] times, " +
           "[RemainingCount] to go ([CurrentCount] done)</Description><CompletedDescription>Done " + std::to_string(id) +
           "</CompletedDescription><ReachCount>" + std::to_string(reach) + "</ReachCount>" + extra + "</Mission>";
}

// A manager that is the instance, with the missions of "<Root>" + missions + "</Root>" loaded.
inline cMissionManager* MakeMissionManager(const std::string& missions, std::vector<Managed::GCHandle>& handles)
{
    auto* manager = static_cast<cMissionManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cMissionManager>()));
    handles.push_back(Managed::GCHandleNew(manager));
    cMissionManager::m_sInstance = manager;
    Managed::XmlDocument* document = Managed::XmlDocumentNew();
    document->LoadXml(Managed::StringNew(("<Root>" + missions + "</Root>").c_str()));
    for (Managed::XmlNode* node : *document->SelectSingleNode(Managed::StringNew("Root"))->get_ChildNodes())
    {
        if (node->get_NodeType() != Managed::XmlNodeType::Element)
            continue;
        cMission* mission = cMission::New();
        if (mission->Initialise(node))
            Managed::ListAdd(manager->m_Missions, &mission);
    }
    manager->Load();
    return manager;
}
} // namespace MissionScreensTests
