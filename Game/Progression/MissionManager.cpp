/*
 * Keeps the missions, the active slots and the current set in step with the save record, and
 * passes game events and run statistics to the active missions. OnDataRefresh builds the list from
 * the data file, and Load then ties each mission to its saved record and activates the current
 * set. From there on the slots decide which missions hear of anything. A reported completion only
 * sets a flag; Update later pays the whole set once all of it is complete and moves on to the
 * next. The index kept in a slot is used both for the list and for the saved records, so the two
 * have to stay in the same order.
 */
#include "Game/Progression/MissionManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/AchievementManager.h"
#include "Game/Progression/Mission.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataMissions.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/UI/NotificationManager.h"
#include "Platform/ManagedRuntime/BinaryFormatter.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/XmlDocument.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Resources.h"

#include <string>

// Null until the first Awake claims it through TakeSingleInstance.
cMissionManager* cMissionManager::m_sInstance = nullptr;
// Raised when a completion is reported and again after each attempt to collect, including attempts
// that find the set unfinished, so listeners should read the state anew and not assume a reward
// was paid.
cStaticEvent<> cMissionManager::OnMissionsChanged;

namespace
{
// Ties a mission type to the statistic that measures it. A type without a row, such as
// MISSION_EVENT_UPGRADE_ALL_GADGETS, is not measured by UpdateMissions and depends on OnEvent.
struct sMissionStatCheck
{
    eMissionEventTypes m_Type;
    eIntStats m_Stat;
};

// The run's statistic checks, in the game's order.
constexpr sMissionStatCheck kMissionStatChecks[] = {
    {MISSION_EVENT_POINTS, INTSTAT_POINTS_SCORED},
    {MISSION_EVENT_DISTANCE, INTSTAT_DISTANCE_RUN},
    {MISSION_EVENT_DISTANCE_JUNGLE, INTSTAT_DISTANCE_RUN_JUNGLE},
    {MISSION_EVENT_DISTANCE_BASE, INTSTAT_DISTANCE_RUN_BASE},
    {MISSION_EVENT_DISTANCE_TOWN, INTSTAT_DISTANCE_RUN_TOWN},
    {MISSION_EVENT_DISTANCE_SNOW, INTSTAT_DISTANCE_RUN_SNOW},
    {MISSION_EVENT_DISTANCE_NO_GADGETS, INTSTAT_DISTANCE_RUN_NO_GADGETS},
    {MISSION_EVENT_DISTANCE_NO_GEMS, INTSTAT_DISTANCE_RUN_NO_GEMS},
    {MISSION_EVENT_DISTANCE_NO_JUMPING, INTSTAT_DISTANCE_RUN_NO_JUMPING},
    {MISSION_EVENT_DISTANCE_NO_SLIDING, INTSTAT_DISTANCE_RUN_NO_SLIDING},
    {MISSION_EVENT_GEMS, INTSTAT_GEMS_COLLECTED},
    {MISSION_EVENT_GEMS_WITH_MAGNET, INTSTAT_GEMS_WITH_MAGNET},
    {MISSION_EVENT_GEMS_JUNGLE, INTSTAT_GEMS_JUNGLE_COLLECTED},
    {MISSION_EVENT_GEMS_BASE, INTSTAT_GEMS_BASE_COLLECTED},
    {MISSION_EVENT_GEMS_TOWN, INTSTAT_GEMS_TOWN_COLLECTED},
    {MISSION_EVENT_GEMS_SNOW, INTSTAT_GEMS_SNOW_COLLECTED},
    {MISSION_EVENT_GEMS_WHITE, INTSTAT_GEMS_WHITE_COLLECTED},
    {MISSION_EVENT_GEMS_WHITE_JUNGLE, INTSTAT_GEMS_WHITE_JUNGLE_COLLECTED},
    {MISSION_EVENT_GEMS_WHITE_BASE, INTSTAT_GEMS_WHITE_BASE_COLLECTED},
    {MISSION_EVENT_GEMS_WHITE_TOWN, INTSTAT_GEMS_WHITE_TOWN_COLLECTED},
    {MISSION_EVENT_GEMS_WHITE_SNOW, INTSTAT_GEMS_WHITE_SNOW_COLLECTED},
    {MISSION_EVENT_GEMS_BLUE, INTSTAT_GEMS_BLUE_COLLECTED},
    {MISSION_EVENT_GEMS_BLUE_JUNGLE, INTSTAT_GEMS_BLUE_JUNGLE_COLLECTED},
    {MISSION_EVENT_GEMS_BLUE_BASE, INTSTAT_GEMS_BLUE_BASE_COLLECTED},
    {MISSION_EVENT_GEMS_BLUE_TOWN, INTSTAT_GEMS_BLUE_TOWN_COLLECTED},
    {MISSION_EVENT_GEMS_BLUE_SNOW, INTSTAT_GEMS_BLUE_SNOW_COLLECTED},
    {MISSION_EVENT_GEMS_RED, INTSTAT_GEMS_RED_COLLECTED},
    {MISSION_EVENT_GEMS_RED_JUNGLE, INTSTAT_GEMS_RED_JUNGLE_COLLECTED},
    {MISSION_EVENT_GEMS_RED_BASE, INTSTAT_GEMS_RED_BASE_COLLECTED},
    {MISSION_EVENT_GEMS_RED_TOWN, INTSTAT_GEMS_RED_TOWN_COLLECTED},
    {MISSION_EVENT_GEMS_RED_SNOW, INTSTAT_GEMS_RED_SNOW_COLLECTED},
    {MISSION_EVENT_CONTINUE_GAME, INTSTAT_CONTINUES_USED},
    {MISSION_EVENT_USE_BOOST_JETPACK, INTSTAT_BOOST_JETPACKS_USED},
    {MISSION_EVENT_USE_BOOST_MAGNET, INTSTAT_BOOST_MAGNET_USED},
    {MISSION_EVENT_USE_BOOST_SLOMO, INTSTAT_BOOST_SLOMO_USED},
    {MISSION_EVENT_USE_BOOST_CLOAK, INTSTAT_BOOST_CLOAK_USED},
    {MISSION_EVENT_SHOOT, INTSTAT_SHOTS_FIRED},
    {MISSION_EVENT_USE_AIRDROP, INTSTAT_AIRDROPS_USED},
    {MISSION_EVENT_USE_AIRDROP_JUNGLE, INTSTAT_AIRDROPS_JUNGLE},
    {MISSION_EVENT_USE_AIRDROP_TOWN, INTSTAT_AIRDROPS_TOWN},
    {MISSION_EVENT_USE_AIRDROP_SNOW, INTSTAT_AIRDROPS_SNOW},
    {MISSION_EVENT_START_FROM_JUNGLE, INTSTAT_STARTING_AREA_JUNGLE},
    {MISSION_EVENT_START_FROM_TOWN, INTSTAT_STARTING_AREA_TOWN},
    {MISSION_EVENT_START_FROM_SNOW, INTSTAT_STARTING_AREA_SNOW},
    {MISSION_EVENT_COMPLETE_AREA_JUNGLE, INTSTAT_AREA_COMPLETED_JUNGLE},
    {MISSION_EVENT_COMPLETE_AREA_BASE, INTSTAT_AREA_COMPLETED_BASE},
    {MISSION_EVENT_COMPLETE_AREA_TOWN, INTSTAT_AREA_COMPLETED_TOWN},
    {MISSION_EVENT_COMPLETE_AREA_SNOW, INTSTAT_AREA_COMPLETED_SNOW},
    {MISSION_EVENT_BASES_DESTROYED, INTSTAT_BASES_DESTROYED},
    {MISSION_EVENT_JUMP, INTSTAT_JUMP},
    {MISSION_EVENT_JUMP_LEFT_LANE, INTSTAT_JUMP_LEFT_LANE},
    {MISSION_EVENT_JUMP_MIDDLE_LANE, INTSTAT_JUMP_MIDDLE_LANE},
    {MISSION_EVENT_JUMP_RIGHT_LANE, INTSTAT_JUMP_RIGHT_LANE},
    {MISSION_EVENT_JUMP_JUNGLE_BARRELS, INTSTAT_JUMP_JUNGLE_BARRELS},
    {MISSION_EVENT_JUMP_JUNGLE_WOODEN_BARRIERS, INTSTAT_JUMP_JUNGLE_WOODEN_BARRIERS},
    {MISSION_EVENT_JUMP_BASE_LASERS, INTSTAT_JUMP_BASE_LASERS},
    {MISSION_EVENT_JUMP_BASE_DANGER_BARRIERS, INTSTAT_JUMP_BASE_DANGER_BARRIERS},
    {MISSION_EVENT_JUMP_TOWN_ROADBLOCKS, INTSTAT_JUMP_TOWN_ROADBLOCKS},
    {MISSION_EVENT_JUMP_TOWN_METAL_BARRIERS, INTSTAT_JUMP_TOWN_METAL_BARRIERS},
    {MISSION_EVENT_JUMP_SNOW_FENCES, INTSTAT_JUMP_SNOW_FENCES},
    {MISSION_EVENT_JUMP_SNOW_DANGER_BARRIERS, INTSTAT_JUMP_SNOW_DANGER_BARRIERS},
    {MISSION_EVENT_SLIDE, INTSTAT_SLIDE},
    {MISSION_EVENT_SLIDE_LEFT_LANE, INTSTAT_SLIDE_LEFT_LANE},
    {MISSION_EVENT_SLIDE_MIDDLE_LANE, INTSTAT_SLIDE_MIDDLE_LANE},
    {MISSION_EVENT_SLIDE_RIGHT_LANE, INTSTAT_SLIDE_RIGHT_LANE},
    // the longest single slide, not the total
    {MISSION_EVENT_SLIDE_TIME, INTSTAT_HIGH_TIME_SLIDING},
    {MISSION_EVENT_SLIDE_JUNGLE_TREES, INTSTAT_SLIDE_JUNGLE_TREES},
    {MISSION_EVENT_SLIDE_JUNGLE_WOODEN_BARRIER, INTSTAT_SLIDE_JUNGLE_WOODEN_BARRIER},
    {MISSION_EVENT_SLIDE_BASE_DOORS, INTSTAT_SLIDE_BASE_DOORS},
    {MISSION_EVENT_SLIDE_BASE_DANGER_BARRIERS, INTSTAT_SLIDE_BASE_DANGER_BARRIERS},
    {MISSION_EVENT_SLIDE_TOWN_TRUCKS, INTSTAT_SLIDE_TOWN_TRUCKS},
    {MISSION_EVENT_SLIDE_TOWN_METAL_BARRIERS, INTSTAT_SLIDE_TOWN_METAL_BARRIERS},
    {MISSION_EVENT_SLIDE_SNOW_CABLECAR, INTSTAT_SLIDE_SNOW_CABLECAR},
    {MISSION_EVENT_SLIDE_SNOW_DANGER_BARRIERS, INTSTAT_SLIDE_SNOW_DANGER_BARRIERS},
    {MISSION_EVENT_DODGE_BASE_LAVA_PILLARS, INTSTAT_DODGE_BASE_LAVA_PILLARS},
    {MISSION_EVENT_DODGE_BASE_FALLING_ROCKS, INTSTAT_DODGE_BASE_FALLING_ROCKS},
    {MISSION_EVENT_USE_CHARACTER_BRISKO, INTSTAT_CHARACTER_USED_BRISKO},
    {MISSION_EVENT_USE_CHARACTER_DR_QUANTUM_FINGER, INTSTAT_CHARACTER_USED_DR_QUANTUM_FINGER},
    {MISSION_EVENT_USE_CHARACTER_RADIRIZ, INTSTAT_CHARACTER_USED_RADIRIZ},
    {MISSION_EVENT_USE_CHARACTER_RADIRIZ_CATSUIT, INTSTAT_CHARACTER_USED_RADIRIZ_CATSUIT},
    {MISSION_EVENT_USE_CHARACTER_RADIRIZ_FLYING, INTSTAT_CHARACTER_USED_RADIRIZ_FLYING},
    {MISSION_EVENT_USE_CHARACTER_RADIRIZ_GROOVY, INTSTAT_CHARACTER_USED_RADIRIZ_GROOVY},
    {MISSION_EVENT_USE_CHARACTER_RADIRIZ_SWIMSUIT, INTSTAT_CHARACTER_USED_RADIRIZ_SWIMSUIT},
    {MISSION_EVENT_USE_CHARACTER_GROOVY_BRIK, INTSTAT_CHARACTER_USED_GROOVY_BRIK},
    {MISSION_EVENT_USE_CHARACTER_TACTICALTURTLENECK_BRIK, INTSTAT_CHARACTER_USED_TACTICALTURTLENECK_BRIK},
    {MISSION_EVENT_USE_CHARACTER_TUXEDO_BRIK, INTSTAT_CHARACTER_USED_TUXEDO_BRIK},
    {MISSION_EVENT_USE_CHARACTER_VISCOUNT_VOODOO, INTSTAT_CHARACTER_USED_VISCOUNT_VOODOO},
    {MISSION_EVENT_USE_CHARACTER_DUDAZEZ, INTSTAT_CHARACTER_USE_DUDAZEZ},
    {MISSION_EVENT_USE_CHARACTER_BRIK_JR, INTSTAT_CHARACTER_USE_BRIK_JR},
    {MISSION_EVENT_USE_CHARACTER_VERAVUR, INTSTAT_CHARACTER_USE_VERAVUR},
    {MISSION_EVENT_USE_CHARACTER_REZUR, INTSTAT_CHARACTER_USE_REZUR},
    {MISSION_EVENT_USE_CHARACTER_THE_QUEEN, INTSTAT_CHARACTER_USE_THE_QUEEN},
    {MISSION_EVENT_SMASH_CRATES, INTSTAT_CRATES_SMASHED},
    {MISSION_EVENT_SMASH_CRATES_JUNGLE, INTSTAT_CRATES_SMASHED_JUNGLE},
    {MISSION_EVENT_SMASH_CRATES_BASE, INTSTAT_CRATES_SMASHED_BASE},
    {MISSION_EVENT_SMASH_CRATES_TOWN, INTSTAT_CRATES_SMASHED_TOWN},
    {MISSION_EVENT_SMASH_CRATES_SNOW, INTSTAT_CRATES_SMASHED_SNOW},
};
// A row lost or added by accident stops the build; change the number together with the table. It
// does not notice a type paired with the wrong statistic.
static_assert(std::size(kMissionStatChecks) == 97);

// In CheckGadgetMissions "any" and "all" mean any and all of this list, so a gadget left out here
// would not be needed for the missions that ask for all of them.
constexpr const char* kMissionGadgetUpgrades[] = {"Upgrade_Jetpack", "Upgrade_Magnet", "Upgrade_Slowmo", "Upgrade_Cloak",
                                                  "Upgrade_Multiplier_Gadget"};

// Null and zero length count as the same answer; for the store's current upgrade both mean that
// the item has none.
bool MissionManagerTextEmpty(const Managed::StringObject* text)
{
    return text == nullptr || text->m_Length == 0;
}

// When this is null a mission set can still be collected, but no multiplier is stored.
cSaveDataPlayer* MissionManagerPlayerRecord()
{
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    return player != nullptr ? player->GetSaveData() : nullptr;
}

// The run's pause as the game manager gives it (none without a game manager).
bool MissionManagerGamePaused(cGameManager* game)
{
    return game != nullptr && game->IsGamePaused();
}

// The four streaks, as the run closes them when one breaks: gadget, gem, slide, jump.
void MissionManagerCloseStreaks(cGameManager* game)
{
    if (game == nullptr)
        return;
    game->GadgetUsedStats();
    game->GemCollectedStats();
    game->SlidStats();
    game->JumpedStats();
}

void MissionManagerResetDistances(cGameManager* game)
{
    if (game != nullptr)
        game->ResetMissionDistances();
}

void MissionManagerSaveGame()
{
    if (cSaveDataManager* saves = cSaveDataManager::GetInstance())
        saves->SaveGame();
}

// Filled by a lambda that runs once during static initialisation. The entries capture nothing, so
// each gets its component as an argument and casts it; the casts rely on the table being
// registered for cMissionManager alone.
const cSaveDataComponentHooks kMissionManagerHooks = [] {
    cSaveDataComponentHooks hooks;
    hooks.RecordClass = [] { return Managed::ClassOf<cSaveDataMissions>(); };
    hooks.ArrayLimits = &cSaveDataMissions::ArrayLimits;
    hooks.IsUsableRecord = [](cSaveData* record, std::string& reason) {
        auto* missions = static_cast<cSaveDataMissions*>(record);
        // The slots' index array is not asked for here, because an older record may lack it:
        // AfterLoad has RepairOlderRecord supply it before the missions are bound.
        if (missions->m_pActiveMissionIDs == nullptr || missions->m_MissionsData == nullptr)
        {
            reason = "the record has no slots or no mission records";
            return false;
        }
        return true;
    };
    hooks.AfterDatabaseDownloadGameData = [](cSaveDataComponent* self) {
        static_cast<cMissionManager*>(self)->AfterDatabaseDownloadGameData();
    };
    hooks.BeforeLoad = [](cSaveDataComponent* self) { static_cast<cMissionManager*>(self)->BeforeLoad(); };
    hooks.AfterLoad = [](cSaveDataComponent* self) { static_cast<cMissionManager*>(self)->AfterLoad(); };
    return hooks;
}();
} // namespace

cMissionManager::cMissionManager()
    : m_Missions(static_cast<Managed::List<cMission*>*>(Managed::ListNew(Managed::ClassOf<Managed::List<cMission*>>(), 0)))
{
}

// The cast is unchecked. It holds because the RecordClass hook names this type and Load creates
// the same one. Null as long as no record was loaded or created.
cSaveDataMissions* cMissionManager::GetSaveData() const
{
    return static_cast<cSaveDataMissions*>(m_SaveData);
}

// A null list counts as empty, so the loops over the missions need no check of their own.
int cMissionManager::MissionCount() const
{
    return m_Missions != nullptr ? m_Missions->m_Size : 0;
}

// An index out of range gives null, and that includes the -1 of an empty slot, so callers can pass
// a slot's index straight in and test only the result.
cMission* cMissionManager::MissionAt(int index)
{
    if (index < 0 || index >= MissionCount())
        return nullptr;
    return *static_cast<cMission**>(Managed::ListElementAddress(m_Missions, index));
}

// Only the component that becomes the single instance reads the data file; another one stays
// without missions.
void cMissionManager::Awake()
{
    if (TakeSingleInstance(this, m_sInstance))
        OnDataRefresh();
}

void cMissionManager::Update()
{
    // The flag stays set while the mission screen is open or the run is paused, so collecting is
    // put off, not lost: the first frame free of both does it.
    if (!m_bCompletedMissions || m_bMissionScreenActive)
        return;
    if (MissionManagerGamePaused(cGameManager::GetInstance()))
        return;
    CollectCompletedSetMissions();
}

// Rebuilds the list from the data file each time it is called. The missions it creates have fresh
// records, so their saved progress is missing until the Load at the end binds them.
void cMissionManager::OnDataRefresh()
{
    if (m_Missions == nullptr)
        m_Missions = static_cast<Managed::List<cMission*>*>(Managed::ListNew(Managed::ClassOf<Managed::List<cMission*>>(), 0));
    // Emptied before the file is read, so if the file or its root is missing there are no missions
    // instead of stale ones. Load is not reached in those cases and the save record keeps its
    // contents.
    Managed::ListClear(m_Missions);
    OrvexEngine::Ref<OrvexEngine::TextAsset> file =
        OrvexEngine::Resources::Load<OrvexEngine::TextAsset>(Managed::StringNew("Missions/missions"));
    if (!file)
    {
        OrvexEngine::Debug::LogError(Managed::StringNew("Missions/missions could not be loaded; there are no missions"));
        return;
    }
    Managed::XmlDocument* document = Managed::XmlDocumentNew();
    // Broken XML raises an exception that is not caught here. AfterLoad logs it; on the way
    // through Awake it goes up to the caller.
    document->LoadXml(file->get_text());
    Managed::XmlNode* root = document->SelectSingleNode(Managed::StringNew("Root"));
    if (root == nullptr)
        return;
    for (Managed::XmlNode* node : *root->get_ChildNodes())
    {
        // a comment or text between the missions defines none
        if (node->get_NodeType() != Managed::XmlNodeType::Element)
            continue;
        cMission* mission = cMission::New();
        // Missions are added in file order, and their position is what MissionAt takes. The
        // element's name is not looked at, so any element directly under the root becomes a
        // mission.
        if (mission->Initialise(node))
            Managed::ListAdd(m_Missions, &mission);
    }
    Load();
}

// Points each mission at its record inside the save data, then restores the active ones. It can
// run again on an existing list, as after a download, and then moves the missions over to the new
// record.
void cMissionManager::Load()
{
    // With no save loaded, a new record is created, so the rest of the method can count on one.
    if (GetSaveData() == nullptr)
        m_SaveData = cSaveDataMissions::New();
    cSaveDataMissions* record = GetSaveData();
    for (int i = 0; i < MissionCount(); ++i)
    {
        cMission* mission = MissionAt(i);
        const int r = record->GetIndexFromID(mission->GetID());
        // id -1 or no free record left: the rest keep their unsaved records
        if (r == -1)
            break;
        cMissionSaveData* saved = record->GetMissionData(r);
        // An id of -1 marks a record nobody has claimed yet. Writing the id claims it, so the next
        // load leads this mission back to the same record.
        if (saved->m_iID == -1)
            saved->m_iID = mission->GetID();
        mission->Load(saved);
    }
    // The saved slots go first and the current set then fills what is free. If the slots already
    // hold ids 4 and 5 of a set of 4, 5 and 6, SetMissionActive leaves those two alone and places
    // only 6.
    RefreshActiveMissionsFromSaveData();
    ActivateGroup(record->m_CurrentSet);
}

// Brings the missions in line with the slots and does not change the slots. An empty slot holds
// index -1, for which MissionAt gives null, so it is passed over.
void cMissionManager::RefreshActiveMissionsFromSaveData()
{
    cSaveDataMissions* record = GetSaveData();
    if (record == nullptr)
        return;
    for (int slot = 0; slot < record->SlotCount(); ++slot)
        if (cMission* mission = MissionAt(record->GetActiveMissionIndex(slot)))
            mission->SetActive(true);
}

void cMissionManager::ActivateGroup()
{
    if (GetSaveData() != nullptr)
        ActivateGroup(GetSaveData()->m_CurrentSet);
}

// A group that no mission belongs to, as after the last set, activates nothing.
void cMissionManager::ActivateGroup(int group)
{
    for (int i = 0; i < MissionCount(); ++i)
    {
        cMission* mission = MissionAt(i);
        if (mission->GetGroup() != group)
            continue;
        SetMissionActive(mission->GetID(), true);
        // Asked at once because a mission may be at its goal already when its set begins, and then
        // no further event need arrive to complete it.
        mission->CheckIfComplete();
    }
}

// Activating takes the first free slot; if there is none, the request is dropped without a
// message. Deactivating frees the first slot that holds the id, and an id in no slot changes
// nothing.
void cMissionManager::SetMissionActive(int id, bool active)
{
    cSaveDataMissions* record = GetSaveData();
    if (record == nullptr)
        return;
    const int slots = record->SlotCount();
    if (active)
    {
        // an id already in a slot is not placed in a second one (it would count and pay twice)
        for (int slot = 0; slot < slots; ++slot)
            if (record->GetActiveMissionIndex(slot) != -1 && record->GetActiveMissionID(slot) == id)
                return;
        for (int slot = 0; slot < slots; ++slot)
        {
            if (record->GetActiveMissionIndex(slot) != -1)
                continue;
            // Setting the id also updates the index of the slot, which is why the index is read
            // back only now. If it is still -1 the id has no saved record, and no mission is
            // activated.
            record->SetActiveMissionID(slot, id);
            const int r = record->GetActiveMissionIndex(slot);
            if (cMission* mission = r != -1 ? MissionAt(r) : nullptr)
                mission->SetActive(true);
            return;
        }
        return;
    }
    for (int slot = 0; slot < slots; ++slot)
        if (record->GetActiveMissionID(slot) == id)
        {
            record->SetActiveMissionID(slot, -1);
            return;
        }
}

// Reaches only missions in a slot, and each one decides by its type whether the event concerns it.
// The loop runs to MAX_ACTIVE_MISSIONS whatever the size of the record, since GetActiveMission
// gives null for slots the record does not have.
void cMissionManager::OnEvent(eMissionEventTypes type, int value, bool add)
{
    for (int slot = 0; slot < MAX_ACTIVE_MISSIONS; ++slot)
        if (cMission* mission = GetActiveMission(slot))
            mission->OnEvent(type, value, add);
}

void cMissionManager::CheckMissionsWithStat(eMissionEventTypes type, eIntStats stat)
{
    for (int slot = 0; slot < MAX_ACTIVE_MISSIONS; ++slot)
        if (cMission* mission = GetActiveMission(slot))
            mission->CheckMissionFromStat(type, stat);
}

// Touches only active missions of the given type; the others keep their starting point.
void cMissionManager::ResetMissionProgress(eMissionEventTypes type)
{
    for (int slot = 0; slot < MAX_ACTIVE_MISSIONS; ++slot)
        if (cMission* mission = GetActiveMission(slot))
            if (mission->IsEventType(type))
                mission->ResetAlltimeStartWhenActivated();
}

// Each of the 97 rows is offered to every active mission, which picks out the one of its own type.
// The work grows with rows times slots, and BeginMissionCheck repeats it during a run.
void cMissionManager::UpdateMissions()
{
    for (const sMissionStatCheck& check : kMissionStatChecks)
        CheckMissionsWithStat(check.m_Type, check.m_Stat);
}

// Checks once right away, then every half second. The repetition finds the method by its name as a
// string, so "UpdateMissions" must stay registered under exactly that name in
// RegisterManagedClass.
void cMissionManager::BeginMissionCheck()
{
    UpdateMissions();
    InvokeRepeating(Managed::StringNew("UpdateMissions"), 0.5f, 0.5f);
}

// What changes after the last tick is still counted, because the end-of-run steps call
// UpdateMissions once more themselves.
void cMissionManager::EndMissionCheck()
{
    CancelInvoke();
}

// Asks the store for the present state instead of reacting to a purchase. One pass settles four
// answers: the "any" flags start false and the "all" flags true. With only the jetpack upgraded,
// and fully so, both "any" flags end true and both "all" flags false. Without a store all four end
// false and nothing is sent.
void cMissionManager::CheckGadgetMissions()
{
    bool anyUpgraded = false, anyMaxed = false, allUpgraded = true, allMaxed = true;
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    for (const char* id : kMissionGadgetUpgrades)
    {
        Managed::StringObject* item = Managed::StringNew(id);
        if (store == nullptr || MissionManagerTextEmpty(store->GetVirtualGoodCurrentUpgrade(item)))
            allUpgraded = false;
        else
            anyUpgraded = true;
        if (store != nullptr && store->IsVirtualGoodFullyUpgraded(item))
            anyMaxed = true;
        else
            allMaxed = false;
    }
    cAchievementManager* achievements = cAchievementManager::GetInstance();
    if (anyUpgraded && achievements != nullptr)
        achievements->SetAchievementProgress(ACHIEVEMENT_TECH_ENHANCEMENT, 1.0f, false);
    // The events in this method pass 1 with add as false, which sets the count to 1 and does not
    // add to it, so checking the same state again does not pile up progress.
    if (allUpgraded)
        OnEvent(MISSION_EVENT_UPGRADE_ALL_GADGETS, 1, false);
    if (anyMaxed)
    {
        OnEvent(MISSION_EVENT_MAX_UPGRADE_A_GADGET, 1, false);
        if (achievements != nullptr)
            achievements->SetAchievementProgress(ACHIEVEMENT_FULLY_EQUIPPED, 1.0f, false);
    }
    if (allMaxed)
        for (eMissionEventTypes type : {MISSION_EVENT_MAX_UPGRADE_ALL_GADGETS, MISSION_EVENT_UPGRADE_A_GADGET,
                                        MISSION_EVENT_MAX_UPGRADE_A_GADGET, MISSION_EVENT_UPGRADE_ALL_GADGETS})
            OnEvent(type, 1, false);
}

// Looks at what is owned now, so a character bought before its mission became active still counts
// at the next check. As with the gadgets, the count is set to 1 and repeated calls change nothing.
void cMissionManager::CheckCharacterPurchaseMissions()
{
    cCharacterManager* characters = cCharacterManager::GetInstance();
    if (characters == nullptr)
        return;
    if (characters->IsACharacterOwned())
        OnEvent(MISSION_EVENT_UNLOCKED_A_CHARACTER, 1, false);
    if (characters->AreAllMainCharactersOwned())
        OnEvent(MISSION_EVENT_UNLOCK_ALL_CHARACTERS, 1, false);
}

// Only notes the completion. Paying and switching sets wait for Update, so the slots do not change
// under a caller that is still walking through them.
void cMissionManager::CollectCompletedMissionsDelayed()
{
    m_bCompletedMissions = true;
    OnMissionsChanged.Raise();
}

// A set is paid as a whole: while one of its missions is open, nothing is collected and only the
// listeners are told.
void cMissionManager::CollectCompletedSetMissions()
{
    cSaveDataMissions* record = GetSaveData();
    // The count has to be tested as well, because AllActiveMissionsComplete is also true when no
    // slot is filled. Without it, the set number and the multiplier would rise with no mission
    // done, as after the last set.
    if (record != nullptr && GetActiveMissionCount() > 0 && AllActiveMissionsComplete())
    {
        for (int slot = 0; slot < record->SlotCount(); ++slot)
        {
            cMission* mission = GetActiveMission(slot);
            if (mission != nullptr && mission->IsComplete())
                mission->CollectReward();
        }
        // Raised before the save below, so that the rewards and the step to the next set reach the
        // file together and a reload does not pay the same set again.
        record->m_CurrentSet += 1;
        float multiplier = m_ScoreMultiplierIncrease;
        if (cSaveDataPlayer* player = MissionManagerPlayerRecord())
        {
            // Read with false, then written back with the increase added: a stored 3 and an
            // increase of 1 store 4, and the popup shows "x4". Without a player record the popup
            // shows the increase alone.
            multiplier = player->GetScoreMultiplier(false) + m_ScoreMultiplierIncrease;
            player->SetScoreMultiplier(multiplier);
        }
        if (cNotificationManager* notifications = cNotificationManager::GetInstance())
        {
            // The set number has already moved on, so one is taken off to name the set just
            // finished: 4 here gives "Mission Set 3".
            const std::string title = "Mission Set " + std::to_string(record->m_CurrentSet - 1);
            const std::string text = "x" + Managed::FormatSingle(multiplier);
            notifications->AddNewMissionSetCompletePopup(Managed::StringNew(title.c_str()), Managed::StringNew("Completed!"),
                                                         Managed::StringNew(text.c_str()));
        }
        cGameManager* game = cGameManager::GetInstance();
        // The streaks are closed first, so what closing them records belongs to the finished set.
        // Only then are the mission statistics and distances cleared, and the next set starts from
        // nothing.
        MissionManagerCloseStreaks(game);
        if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
            stats->ResetToDefault(STATPERIOD_MISSION_STATS);
        MissionManagerResetDistances(game);
        // The next set is not in its slots yet at this point. A load from this save puts it there,
        // because Load activates the group of the saved set number.
        MissionManagerSaveGame();
        // cleared before the next set activates, so a set already at its goals is collected at
        // the next chance rather than waiting for another completion
        m_bCompletedMissions = false;
        ActivateGroup(record->m_CurrentSet);
        OnMissionsChanged.Raise();
        return;
    }
    // A single mission was completed while others are still open. The flag is dropped, so Update
    // stays idle until the next completion is reported.
    OnMissionsChanged.Raise();
    m_bCompletedMissions = false;
}

// Told to every mission in the list, active or not, with one save after the last of them.
void cMissionManager::OnEndGame()
{
    for (int i = 0; i < MissionCount(); ++i)
        MissionAt(i)->OnEndGame();
    MissionManagerSaveGame();
}

void cMissionManager::TellMissionsFinished()
{
    for (int i = 0; i < MissionCount(); ++i)
        MissionAt(i)->m_bStartedMidGame = false;
}

// Works only for a mission in an active slot, because GetMissionFromID looks nowhere else; for
// other ids nothing is completed or saved. The true marks the completion as bought, and the amount
// is passed through as given.
void cMissionManager::ForceCompleteMission(int id, double amount)
{
    cMission* mission = GetMissionFromID(id);
    if (mission == nullptr)
        return;
    mission->Complete(true, amount);
    MissionManagerSaveGame();
}

cMission* cMissionManager::GetActiveMission(int slot)
{
    cSaveDataMissions* record = GetSaveData();
    if (record == nullptr || slot >= record->SlotCount())
        return nullptr;
    // a slot below 0 is a caller's error and raises
    return MissionAt(record->GetActiveMissionIndex(slot));
}

// In spite of its name it searches the active slots, not the whole list, so an inactive mission
// gives null even when its id exists.
cMission* cMissionManager::GetMissionFromID(int id)
{
    cSaveDataMissions* record = GetSaveData();
    if (record == nullptr)
        return nullptr;
    // The second test keeps out empty slots, so asking for id -1 does not match one.
    for (int slot = 0; slot < record->SlotCount(); ++slot)
        if (record->GetActiveMissionID(slot) == id && record->GetActiveMissionIndex(slot) != -1)
            return MissionAt(record->GetActiveMissionIndex(slot));
    return nullptr;
}

cMission* cMissionManager::GetRandomActiveMission()
{
    // Open missions are packed to the front, so completed ones and empty slots leave no gaps. At
    // most one entry is written for each slot, so the array cannot overflow.
    cMission* open[MAX_ACTIVE_MISSIONS] = {};
    int n = 0;
    for (int slot = 0; slot < MAX_ACTIVE_MISSIONS; ++slot)
        if (cMission* mission = GetActiveMission(slot); mission != nullptr && !mission->IsComplete())
            open[n++] = mission;
    if (n == 0)
        return nullptr;
    // Entries 0 to n - 1 are filled, and n is passed as the end that is not itself drawn.
    return open[OrvexEngine::Random::Range(0, n)];
}

int cMissionManager::GetActiveMissionCount()
{
    int n = 0;
    for (int slot = 0; slot < MAX_ACTIVE_MISSIONS; ++slot)
        n += GetActiveMission(slot) != nullptr ? 1 : 0;
    return n;
}

int cMissionManager::GetActiveMissionsComplete()
{
    int n = 0;
    for (int slot = 0; slot < MAX_ACTIVE_MISSIONS; ++slot)
        if (cMission* mission = GetActiveMission(slot))
            n += mission->IsComplete() ? 1 : 0;
    return n;
}

// Also true when no mission is active at all; a caller that means a finished set has to check the
// count as well.
bool cMissionManager::AllActiveMissionsComplete()
{
    for (int slot = 0; slot < MAX_ACTIVE_MISSIONS; ++slot)
        if (cMission* mission = GetActiveMission(slot); mission != nullptr && !mission->IsComplete())
            return false;
    return true;
}

float cMissionManager::GetPercentageOfActiveMissionsComplete()
{
    // The share is taken of all slots, not of the filled ones, so an empty slot counts as not
    // complete. The cast comes before the division, which in integers would give 0 for anything
    // short of all.
    return static_cast<float>(GetActiveMissionsComplete()) / static_cast<float>(MAX_ACTIVE_MISSIONS) * 100.0f;
}

int cMissionManager::GetTotalNumberOfMissions()
{
    return MissionCount();
}

// Goes through the whole list, so missions of earlier sets count too. The end-of-run achievements
// divide this by GetTotalNumberOfMissions.
int cMissionManager::GetTotalCompletedMissions()
{
    int n = 0;
    for (int i = 0; i < MissionCount(); ++i)
        n += MissionAt(i)->IsComplete() ? 1 : 0;
    return n;
}

// The missions point into the record that is about to be replaced, so they are dropped first. The
// old record's slots are emptied too; on the first load there may be no record yet.
void cMissionManager::BeforeLoad()
{
    if (m_Missions != nullptr)
        Managed::ListClear(m_Missions);
    if (cSaveDataMissions* record = GetSaveData())
        for (int slot = 0; slot < record->SlotCount(); ++slot)
            record->SetActiveMissionID(slot, -1);
}

void cMissionManager::AfterLoad()
{
    // an older record gets its index array before binding
    if (cSaveDataMissions* record = GetSaveData())
        record->RepairOlderRecord();
    // a broken data file is logged here, as the engine logs a script's exception, so the save
    // manager goes on loading the other components
    try
    {
        // Reads the data file again and does not just bind, because BeforeLoad has emptied the
        // list.
        OnDataRefresh();
    }
    catch (const Managed::ManagedException& raised)
    {
        OrvexEngine::Debug::LogException(raised.Get());
    }
}

// Chooses between the downloaded and the local record as a whole; they are never merged. The
// higher set number wins, equal sets are compared slot by slot, and a tie keeps the local one.
void cMissionManager::AfterDatabaseDownloadGameData()
{
    if (m_HasDownloadedSaveData)
    {
        auto* downloaded = static_cast<cSaveDataMissions*>(m_DownloadedSaveData);
        cSaveDataMissions* local = GetSaveData();
        bool take = false;
        if (downloaded != nullptr && local != nullptr)
        {
            // The set number outweighs everything else: a downloaded set 5 replaces a local set 4
            // whatever the counts say, and a downloaded set 3 is refused without a look at its
            // slots.
            if (downloaded->m_CurrentSet > local->m_CurrentSet)
                take = true;
            else if (downloaded->m_CurrentSet == local->m_CurrentSet && downloaded->m_pActiveMissionIndexs != nullptr &&
                     local->m_pActiveMissionIndexs != nullptr)
            {
                // The first slot with a clear difference decides. If slot 0 stands at 10 on both
                // sides and slot 1 at 40 downloaded against 25 local, slot 0 says nothing and slot
                // 1 takes the download.
                for (int slot = 0; slot < MAX_ACTIVE_MISSIONS; ++slot)
                {
                    // The two arrays may differ in length; the comparison ends with the shorter
                    // one.
                    if (slot >= downloaded->m_pActiveMissionIndexs->m_Length || slot >= local->m_pActiveMissionIndexs->m_Length)
                        break;
                    const int r = (*downloaded->m_pActiveMissionIndexs)[slot];
                    // Progress is comparable only where both sides hold the same mission in the
                    // slot. Different missions, empty slots and indexes above 255 are passed over
                    // and do not decide anything.
                    if (r != (*local->m_pActiveMissionIndexs)[slot] || r == -1 || r > 255)
                        continue;
                    cMissionSaveData* d = downloaded->m_MissionsData != nullptr && r < downloaded->m_MissionsData->m_Length
                                              ? (*downloaded->m_MissionsData)[r]
                                              : nullptr;
                    cMissionSaveData* l = local->m_MissionsData != nullptr && r < local->m_MissionsData->m_Length
                                              ? (*local->m_MissionsData)[r]
                                              : nullptr;
                    if (d == nullptr || l == nullptr)
                        break; // a missing record keeps the local one
                    // Completion is looked at before the counts, so a mission complete only in the
                    // download wins even if its count is the lower one.
                    if (d->m_bComplete && !l->m_bComplete)
                    {
                        take = true;
                        break;
                    }
                    // With the local mission complete, this slot gives no reason to take the
                    // download, but a later one still may, so the search goes on.
                    if (l->m_bComplete)
                        continue;
                    if (d->m_iCount > l->m_iCount)
                    {
                        take = true;
                        break;
                    }
                    // The local record is ahead here, which settles it: later slots are not looked
                    // at and the local record stays.
                    if (d->m_iCount < l->m_iCount)
                        break;
                }
            }
        }
        if (take)
        {
            ReplaceSaveDataWithDownloadedData();
            // Repaired before Load, which walks the slots and their indexes. Load must follow,
            // since the missions still point to the records of the replaced save data.
            GetSaveData()->RepairOlderRecord();
            Load();
            // The set number serves as a lower limit for the multiplier: with set 5 a stored 3 is
            // raised to 5, and a stored 7 stays as it is.
            if (cSaveDataPlayer* player = MissionManagerPlayerRecord())
                if (player->GetScoreMultiplier(false) < static_cast<float>(GetSaveData()->m_CurrentSet))
                    player->SetScoreMultiplier(static_cast<float>(GetSaveData()->m_CurrentSet));
        }
        // Cleared for a refused download as well, so the same data is not compared again at the
        // next call.
        m_HasDownloadedSaveData = false;
    }
    // Also covers the calls without a download and those that kept the local record, neither of
    // which has been through the repair above.
    if (cSaveDataMissions* record = GetSaveData())
        record->RepairOlderRecord();
}

void cMissionManager::RegisterManagedClass()
{
    using M = cMissionManager;
    // For state that exists only while the game runs: the list is rebuilt from the data file and
    // the two flags are set during play. m_ScoreMultiplierIncrease is registered without this
    // marking.
    const uint16_t notSerialized = Managed::kFieldPrivate | Managed::kFieldNotSerialized;
    Managed::ClassBuilder<M>(kGameAssemblyFileName, "", "cMissionManager", Managed::ClassOf<cSaveDataComponent>())
        .Field("m_Missions", &M::m_Missions, notSerialized)
        .Field("m_ScoreMultiplierIncrease", &M::m_ScoreMultiplierIncrease)
        .Field("m_bCompletedMissions", &M::m_bCompletedMissions, notSerialized)
        .Field("m_bMissionScreenActive", &M::m_bMissionScreenActive, notSerialized)
        .StaticField("m_sInstance", &M::m_sInstance, Managed::kFieldPrivate)
        .Method<&M::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&M::Update>("Update", Managed::kMethodPrivate)
        .Method<&M::OnDataRefresh>("OnDataRefresh")
        .Method<&M::Load>("Load")
        .Method<&M::RefreshActiveMissionsFromSaveData>("RefreshActiveMissionsFromSaveData")
        .Method<&M::SetMissionActive>("SetMissionActive")
        .Method<&M::OnEvent>("OnEvent")
        .Method<&M::UpdateMissions>("UpdateMissions")
        .Method<&M::BeginMissionCheck>("BeginMissionCheck")
        .Method<&M::EndMissionCheck>("EndMissionCheck")
        .Method<&M::CheckGadgetMissions>("CheckGadgetMissions")
        .Method<&M::CheckCharacterPurchaseMissions>("CheckCharacterPurchaseMissions")
        .Method<&M::CollectCompletedMissionsDelayed>("CollectCompletedMissionsDelayed")
        .Method<&M::CollectCompletedSetMissions>("CollectCompletedSetMissions")
        .Method<&M::OnEndGame>("OnEndGame")
        .Method<&M::TellMissionsFinished>("TellMissionsFinished")
        .Method<&M::ForceCompleteMission>("ForceCompleteMission")
        .Method<&M::GetActiveMission>("GetActiveMission")
        .Method<&M::GetMissionFromID>("GetMissionFromID")
        .Method<&M::GetActiveMissionCount>("GetActiveMissionCount")
        .Method<&M::GetPercentageOfActiveMissionsComplete>("GetPercentageOfActiveMissionsComplete")
        .Done();
    // Registers the hooks for exactly this class, which is what makes their casts to
    // cMissionManager valid. The table is passed by address and has static lifetime, so it
    // outlasts the registration.
    RegisterSaveDataComponentHooks(Managed::ClassOf<M>(), &kMissionManagerHooks);
}
