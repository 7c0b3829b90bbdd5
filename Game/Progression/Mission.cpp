/*
 * Builds a mission from one XML node, counts its progress towards a target and settles it once
 * that target is met. Progress comes in by two ways: OnEvent changes the count directly, while
 * CheckMissionFromStat works it out afresh from the stored statistics. Both end in
 * CheckIfComplete, which hands over to Complete; payment is a separate later step in
 * CollectReward. Count, flags and baseline live in the save record, which Load swaps for another
 * one, whereas texts, target and reward stay on the mission itself.
 */
#include "Game/Progression/Mission.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataMissions.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/UI/NotificationManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/XmlDocument.h"
#include "ScriptApi/Debug.h"

#include <string>

namespace
{
std::string MissionTrimmed(const std::string& text)
{
    const char* space = " \t\r\n";
    // Text that is all white space stops here, so the later search from the end finds a character.
    // For two spaces, "True" and a newline, begin is 2, the last index is 5 and the length is 4.
    const size_t begin = text.find_first_not_of(space);
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

// int.TryParse's reading: optional sign, white space around; else 0.
int32_t MissionParseInt(const std::string& text)
{
    int32_t value = 0;
    return Managed::ParseInt32(text.c_str(), value) ? value : 0;
}

// bool.TryParse's reading: "true"/"false" in any case, trimmed; else false.
bool MissionParseBool(const std::string& text)
{
    std::string word = MissionTrimmed(text);
    // Lowers ASCII letters only, whatever the locale. "TRUE" matches, while "1" and "yes" read as
    // false.
    for (char& c : word)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return word == "true";
}

// Puts the target into a text: "Run [ReachCount] m" with 500 becomes "Run 500 m". Null, or a text
// without the placeholder, comes back as the same object.
Managed::StringObject* MissionReplaceReachCount(Managed::StringObject* text, int reachCount)
{
    if (text == nullptr)
        return text;
    std::string s = Managed::StringToUTF8(text);
    const std::string placeholder = "[ReachCount]";
    const std::string count = std::to_string(reachCount);
    bool changed = false;
    // The search goes on behind the inserted digits, so each placeholder is replaced once and the
    // loop ends.
    for (size_t at = s.find(placeholder); at != std::string::npos; at = s.find(placeholder, at + count.size()))
    {
        s.replace(at, placeholder.size(), count);
        changed = true;
    }
    return changed ? Managed::StringNew(s.c_str()) : text;
}

bool MissionIsStringEmpty(const Managed::StringObject* text)
{
    return text == nullptr || text->m_Length == 0;
}

// With no statistics component each figure reads as 0.
int MissionStat(cSaveDataComponent_Stats* stats, eIntStats stat, eStatPeriod period)
{
    return stats != nullptr ? stats->GetIntStat(stat, period) : 0;
}
} // namespace

// Texts start empty rather than null, and a fresh save record is attached at once because the
// getters use m_SaveData without a null check.
cMission* cMission::New()
{
    auto* mission = static_cast<cMission*>(Managed::ObjectNewConstructed(Managed::ClassOf<cMission>()));
    mission->m_Name = Managed::StringNew("");
    mission->m_Description = Managed::StringNew("");
    mission->m_CompletedDescription = Managed::StringNew("");
    mission->m_Currency = Managed::StringNew("");
    mission->m_SaveData = cMissionSaveData::New();
    return mission;
}

// Elements may come in any order, and unknown names are skipped. A missing element leaves its
// field as it was. The ID goes into the current save record, so calling this after Load would
// write into the loaded one.
bool cMission::Initialise(Managed::XmlNode* node)
{
    if (node == nullptr)
    {
        OrvexEngine::Debug::LogError(Managed::StringNew("no missions.Xml?"));
        return false;
    }
    for (Managed::XmlNode* child : *node->get_ChildNodes())
    {
        // Comments and white space between elements are nodes too and carry no setting.
        if (child->get_NodeType() != Managed::XmlNodeType::Element)
            continue;
        const std::string name = Managed::StringToUTF8(child->get_Name());
        Managed::StringObject* value = child->get_InnerText();
        const std::string text = Managed::StringToUTF8(value);
        if (name == "ID")
            m_SaveData->m_iID = MissionParseInt(text);
        else if (name == "Group")
            m_Group = MissionParseInt(text);
        else if (name == "EventType")
        {
            // The text must match a type name exactly, case included; without a match
            // m_MissionType is left unchanged.
            for (int type = 0; type < MISSION_EVENT_TYPE_COUNT; ++type)
                if (text == MissionEventTypeName(type))
                {
                    m_MissionType = static_cast<eMissionEventTypes>(type);
                    break;
                }
        }
        else if (name == "Name")
            m_Name = value;
        else if (name == "Description")
            m_Description = value;
        else if (name == "CompletedDescription")
            m_CompletedDescription = value;
        else if (name == "ReachCount")
            m_ReachCount = MissionParseInt(text);
        else if (name == "ResetCountBetweenGames")
            m_bResetCountBetweenGames = MissionParseBool(text);
        else if (name == "CountWhenInactive")
            m_bCountWhenInactive = MissionParseBool(text);
        else if (name == "FacebookRequired")
            m_bFacebookRequired = MissionParseBool(text);
        else if (name == "Reward")
            m_Reward = MissionParseInt(text);
        else if (name == "Currency")
            m_Currency = value;
    }
    // Done after the loop because ReachCount may stand behind the descriptions in the XML.
    m_Description = MissionReplaceReachCount(m_Description, m_ReachCount);
    m_CompletedDescription = MissionReplaceReachCount(m_CompletedDescription, m_ReachCount);
    return true;
}

// Keeps the pointer itself, so later progress is written into the given record. GetID then answers
// from that record too, not from the ID read out of the XML.
void cMission::Load(cMissionSaveData* saveData)
{
    m_SaveData = saveData;
}

int cMission::GetID() const
{
    return m_SaveData->m_iID;
}

Managed::StringObject* cMission::GetDescription() const
{
    return IsComplete() ? m_CompletedDescription : m_Description;
}

bool cMission::IsComplete() const
{
    return m_SaveData->m_bComplete;
}

bool cMission::IsRewardCollected() const
{
    return m_SaveData->m_bRewardCollected;
}

bool cMission::IsActive() const
{
    return m_SaveData->m_bActive;
}

int cMission::GetCurrentCount() const
{
    return m_SaveData->m_iCount;
}

// Not clamped: a target of 10 with a count of 12 gives -2.
int cMission::GetRemainingCount() const
{
    return m_ReachCount - m_SaveData->m_iCount;
}

// Only switches a mission on. Passing false changes nothing, nor does calling it on an active or
// completed mission, so a repeated call cannot wipe the count.
void cMission::SetActive(bool active)
{
    if (m_SaveData->m_bActive)
        return;
    if (!active || m_SaveData->m_bComplete)
        return;
    // A mission that counts while inactive keeps what it has gathered so far.
    if (!m_bCountWhenInactive)
        m_SaveData->m_iCount = 0;
    m_SaveData->m_bActive = true;
    m_SaveData->m_bComplete = false;
    // -1 marks a baseline not yet taken; the next CheckMissionFromStat that needs one fills it in.
    m_SaveData->m_iAllTimeStatWhenActivated = -1;
    cGameManager* game = cGameManager::GetInstance();
    m_bStartedMidGame = game != nullptr && game->IsRunnerMode();
}

bool cMission::Counts(eMissionEventTypes type) const
{
    // an invalid mission matches no event, not even the marker itself
    return type == m_MissionType && m_MissionType != MISSION_EVENT_TYPE_INVALID && (m_SaveData->m_bActive || m_bCountWhenInactive);
}

void cMission::OnEvent(eMissionEventTypes type, int value, bool add)
{
    if (!Counts(type))
        return;
    // A negative value means "one more", whatever add says. From a count of 5, -1 gives 6, 3 with
    // add gives 8, and 3 without add gives 3.
    if (value < 0)
        m_SaveData->m_iCount += 1;
    else if (add)
        m_SaveData->m_iCount += value;
    else
        m_SaveData->m_iCount = value;
    CheckIfComplete();
}

// Replaces the count instead of adding to it. Missions reset between games use the mission period
// alone, those counting while inactive use the all-time figure, and the rest measure from a
// baseline taken after activation.
void cMission::CheckMissionFromStat(eMissionEventTypes type, eIntStats stat)
{
    if (!Counts(type))
        return;
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    int count;
    if (m_bResetCountBetweenGames)
        count = MissionStat(stats, stat, STATPERIOD_MISSION_STATS);
    else if (m_bCountWhenInactive)
        count = MissionStat(stats, stat, STATPERIOD_ALL_TIME);
    else
    {
        const int m = MissionStat(stats, stat, STATPERIOD_MISSION_STATS);
        const int g = MissionStat(stats, stat, STATPERIOD_CURRENT_GAME);
        const int a = MissionStat(stats, stat, STATPERIOD_ALL_TIME);
        // A reference, so the baseline set below is kept in the save record for later calls.
        int32_t& baseline = m_SaveData->m_iAllTimeStatWhenActivated;
        // A baseline of 0 is rebuilt from the saved count: all-time 100 and count 30 give 70, so
        // progress carries on at 30. For -1 the all-time figure is the start, plus the current
        // game's share if activation fell within a run.
        if (baseline == 0)
            baseline = a - m_SaveData->m_iCount;
        else if (baseline == -1)
            baseline = m_bStartedMidGame ? a + g : a;
        // Started mid-run with a 100 and g 20, the baseline is 120 but the count is m alone. Once
        // OnEndGame clears the flag, a 135 and m 0 give 15. The two spending events leave m out of
        // the sum.
        if (m_bStartedMidGame)
            count = m;
        else if (type == MISSION_EVENT_SPEND_GEMS || type == MISSION_EVENT_SPEND_MICROFILMS)
            count = a - baseline;
        else
            count = a + m - baseline;
    }
    m_SaveData->m_iCount = count < 0 ? 0 : count;
    CheckIfComplete();
}

// True only for the call that completes the mission. An inactive mission may pass its target while
// counting, but completes only at a check made after activation.
bool cMission::CheckIfComplete()
{
    if (m_SaveData->m_iCount >= m_ReachCount && m_SaveData->m_bActive && !m_SaveData->m_bComplete &&
        !m_SaveData->m_bRewardCollected)
    {
        Complete(false, 0.0);
        return true;
    }
    return false;
}

// Tests neither count nor activity, so a purchase can complete a mission at any point. It pays
// nothing itself. The amount goes only to the analytics event.
void cMission::Complete(bool purchased, double amount)
{
    if (m_SaveData->m_bComplete)
        return;
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    if (cAnalyticsManager* analytics = cAnalyticsManager::GetInstance())
    {
        Managed::StringObject* kind = Managed::StringNew(purchased ? "Purchased" : "Completed");
        // Six strings forming three key and value pairs. The kind is both the value of "Type" and
        // the key of the mission's ID, as in Type=Purchased, Purchased=12.
        auto* pairs = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 6));
        (*pairs)[0] = Managed::StringNew("Type");
        (*pairs)[1] = kind;
        (*pairs)[2] = kind;
        (*pairs)[3] = Managed::StringNew(std::to_string(GetID()).c_str());
        (*pairs)[4] = Managed::StringNew("Time");
        (*pairs)[5] = stats != nullptr ? stats->GetTimePlayedCategory() : Managed::StringNew("");
        analytics->LogEvent(Managed::StringNew("Missions"), amount, pairs);
    }
    // Set before the popup and the manager are called, so a call coming back into Complete stops
    // at the first test.
    m_SaveData->m_bComplete = true;
    if (stats != nullptr)
        stats->SetStatAllPeriods(INTSTAT_RUNS_SINCE_MISSION_COMPLETED, 0);
    if (cNotificationManager* notifications = cNotificationManager::GetInstance())
        notifications->AddNewMissionPopup(m_Name, m_CompletedDescription);
    if (cMissionManager* manager = cMissionManager::GetInstance())
        manager->CollectCompletedMissionsDelayed();
}

void cMission::CollectReward()
{
    if (!m_SaveData->m_bRewardCollected)
    {
        // Marked before the store is called, so a repeated call does not give the reward twice.
        m_SaveData->m_bRewardCollected = true;
        if (!MissionIsStringEmpty(m_Currency))
            if (Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance())
                store->GiveItemForFree(m_Currency, m_Reward, Managed::StringNew("Mission Reward"));
    }
    // Asked for even when the reward was collected before, since SetActive here cannot switch a
    // mission off.
    if (cMissionManager* manager = cMissionManager::GetInstance())
        manager->SetMissionActive(GetID(), false);
}

// Clearing the mid-run flag moves CheckMissionFromStat from the mission period alone to the sum
// against the baseline.
void cMission::OnEndGame()
{
    if (m_bResetCountBetweenGames && m_SaveData->m_bActive)
        m_SaveData->m_iCount = 0;
    m_bStartedMidGame = false;
}

// Makes the next baseline start from the statistics of that moment; the count stays until then.
void cMission::ResetAlltimeStartWhenActivated()
{
    m_SaveData->m_iAllTimeStatWhenActivated = -1;
}

// The strings are the registered names, apart from the C++ identifiers, so renaming a member here
// does not rename it there. CheckMissionFromStat is not among the registered methods.
void cMission::RegisterManagedClass()
{
    using M = cMission;
    Managed::ClassBuilder<M>(kGameAssemblyFileName, "", "cMission")
        .Field("m_Group", &M::m_Group, Managed::kFieldPrivate)
        .Field("m_Name", &M::m_Name, Managed::kFieldPrivate)
        .Field("m_Description", &M::m_Description, Managed::kFieldPrivate)
        .Field("m_CompletedDescription", &M::m_CompletedDescription, Managed::kFieldPrivate)
        .Field("m_MissionType", &M::m_MissionType, Managed::kFieldPrivate)
        .Field("m_ReachCount", &M::m_ReachCount, Managed::kFieldPrivate)
        .Field("m_Reward", &M::m_Reward, Managed::kFieldPrivate)
        .Field("m_Currency", &M::m_Currency, Managed::kFieldPrivate)
        .Field("m_bResetCountBetweenGames", &M::m_bResetCountBetweenGames, Managed::kFieldPrivate)
        .Field("m_bCountWhenInactive", &M::m_bCountWhenInactive, Managed::kFieldPrivate)
        .Field("m_bFacebookRequired", &M::m_bFacebookRequired, Managed::kFieldPrivate)
        .Field("m_SaveData", &M::m_SaveData, Managed::kFieldPrivate)
        .Field("m_bStartedMidGame", &M::m_bStartedMidGame, Managed::kFieldPrivate)
        .Method<&M::Initialise>("Initialise")
        .Method<&M::Load>("Load")
        .Method<&M::GetID>("GetID")
        .Method<&M::GetDescription>("GetDescription")
        .Method<&M::IsComplete>("IsComplete")
        .Method<&M::SetActive>("SetActive")
        .Method<&M::OnEvent>("OnEvent")
        .Method<&M::CheckIfComplete>("CheckIfComplete")
        .Method<&M::Complete>("Complete")
        .Method<&M::CollectReward>("CollectReward")
        .Method<&M::OnEndGame>("OnEndGame")
        .Done();
}

// Registered by name alone, with no fields or methods.
void cMissionTypes::RegisterManagedClass()
{
    Managed::ClassBuilder<cMissionTypes>(kGameAssemblyFileName, "", "cMissionTypes").Done();
}
