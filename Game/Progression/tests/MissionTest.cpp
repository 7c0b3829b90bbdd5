// Missions as the game plays them: the data file given as text through a test resource, the
// missions driven through OnEvent, CheckMissionsWithStat and the statistics, the sets collected in
// the manager's Update on the economy tests' frames, the rewards through the store's free-currency
// event, and the downloaded records merged.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/Progression/AchievementManager.h"
#include "Game/Progression/Mission.h"
#include "Game/Progression/SaveDataAchievements.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataMissions.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Social/FacebookManager.h"
#include "Game/UI/NotificationManager.h"
#include "Platform/ManagedRuntime/XmlDocument.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <string>
#include <vector>

namespace
{
// The manager slot UseMissionFile fills with the test's own resource manager. SetUp remembers what
// was there and TearDown puts it back.
constexpr int kMissionTestResourceManagerIndex = 12;

// Gifts as "id amount reason", for example "currency_gems 10 Mission Reward". The listener that
// fills the list is a lambda without captures, so the list lives outside the fixture and
// ResetMissionStatics has to empty it between tests.
std::vector<std::string>& MissionGifts()
{
    static std::vector<std::string> s_Gifts;
    return s_Gifts;
}
// The script exceptions the engine logged (they go straight to the log's output).
std::vector<std::string>& MissionExceptions()
{
    static std::vector<std::string> s_Exceptions;
    return s_Exceptions;
}
// Has the signature the engine's log observer asks for; the message alone is kept, since the tests
// search it for the exception's name and text.
void RecordMissionException(const std::string& message, const std::string&, int)
{
    MissionExceptions().push_back(message);
}
// Raised by the listeners SetUp adds and zeroed by ResetMissionStatics. A test that wants the
// events of one frame alone zeroes the counter itself just before that frame.
int g_MissionTestSaves = 0;
int g_MissionTestChanges = 0;

// One mission element.
std::string MissionElement(int id, int group, const char* type, int reach, const std::string& extra = "")
{
    // Each mission pays 10 gems, so a set of three pays 30. The extra elements come last, where
    // they would win over an earlier element of the same name.
    return "<Mission><ID>" + std::to_string(id) + "</ID><Group>" + std::to_string(group) + "</Group><EventType>" + type +
           "</EventType><ReachCount>" + std::to_string(reach) + "</ReachCount><Name>Mission " + std::to_string(id) +
           "</Name><Description>Do [ReachCount]</Description><CompletedDescription>Done " + std::to_string(id) +
           "</CompletedDescription><Reward>10</Reward><Currency>currency_gems</Currency>" + extra + "</Mission>";
}

// Wraps the elements in an XML declaration and one root, the form the mission manager reads.
std::string MissionFile(const std::vector<std::string>& missions)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root>\n";
    for (const std::string& mission : missions)
        text += "  " + mission + "\n";
    return text + "</Root>\n";
}

// Three sets of three: jump, slide and shoot missions of 10 each.
std::string ThreeSets()
{
    std::vector<std::string> missions;
    const char* types[] = {"MISSION_EVENT_JUMP", "MISSION_EVENT_SLIDE", "MISSION_EVENT_SHOOT"};
    // Integer division gives the set and the remainder gives the type. ID 5 has (5 - 1) / 3 + 1 =
    // 2 and (5 - 1) % 3 = 1, a slide mission in set 2. Slots 0, 1 and 2 therefore hold jump, slide
    // and shoot in all three sets, and one event of each type completes a set.
    for (int id = 1; id <= 9; ++id)
        missions.push_back(MissionElement(id, (id - 1) / 3 + 1, types[(id - 1) % 3], 10));
    return MissionFile(missions);
}
} // namespace

// Fixture that runs the mission manager as a real component on the economy tests' frames, with the
// store, statistics, player, analytics and notifications around it. MakeMissions supplies the data
// file and the manager; Step then lets the manager's Update collect sets. What comes out is read
// from the gifts, the toasts, the logged events and the two counters.
class MissionTest : public EconomyTest
{
protected:
    // The order matters in two places: ResetMissionStatics clears the events, so it has to run
    // before the listeners are added, and the log is emptied last so that lines from the set-up do
    // not count as a test's own.
    void SetUp() override
    {
        EconomyTest::SetUp();
        // the random open mission draws from the engine's generator
        RegisterRandomInternalCalls();
        StartQuilStore();
        m_Store = MakeStoreManager("Store manager");
        Quillon::cQuilStoreManager::m_Instance = m_Store;
        ResetMissionStatics();
        m_Stats = UseStats();
        m_Player = static_cast<cSaveDataComponent_Player*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataComponent_Player>()));
        // The handle keeps the object from being collected while the fixture holds it by a plain
        // pointer.
        m_Handles.push_back(Managed::GCHandleNew(m_Player));
        // The player has no game object, so nobody else would wake it.
        m_Player->Awake();
        auto* analytics = static_cast<cAnalyticsManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cAnalyticsManager>()));
        m_Handles.push_back(Managed::GCHandleNew(analytics));
        cAnalyticsManager::s_Instance = analytics;
        cAnalyticsManager::LoggedEvents().clear();
        m_Notifications = Make<cNotificationManager>("Notifications");
        // saves are counted, not written: the manager has no components
        m_Saves = static_cast<cSaveDataManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataManager>()));
        m_Handles.push_back(Managed::GCHandleNew(m_Saves));
        // Set by hand because no component registers here. A save then gets as far as raising
        // OnGameDataSaved, which is what the counter listens to.
        m_Saves->m_RegistrationComplete = m_Saves->m_KeysChecked = m_Saves->m_KeysValid = true;
        cSaveDataManager::m_Instance = m_Saves;
        cSaveDataManager::OnGameDataSaved.Add(nullptr, [](Managed::ObjectHeader*) { ++g_MissionTestSaves; });
        cMissionManager::OnMissionsChanged.Add(nullptr, [](Managed::ObjectHeader*) { ++g_MissionTestChanges; });
        // The listener notes what was handed out and why, so a test can tell one payment of 10
        // from two without looking at the balance.
        Quillon::cQuilStoreManager::OnGiveCurrencyForFree.Add(
            nullptr, [](Managed::ObjectHeader*, Managed::StringObject* id, int32_t amount, Managed::StringObject* why) {
                MissionGifts().push_back(T(id) + " " + std::to_string(amount) + " " + T(why));
            });
        // Remembered before any test replaces it; the fixture neither owns nor destroys this one.
        m_PreviousResources = ManagerPtrByIndex(kMissionTestResourceManagerIndex);
        MissionExceptions().clear();
        SetScriptingExceptionLogObserver(&RecordMissionException);
        // One frame for the components made above, before the log is cleared.
        Step();
        Lines().clear();
    }

    void TearDown() override
    {
        // Taken off first, so exceptions raised during the clean-up are not recorded for the next
        // test.
        SetScriptingExceptionLogObserver(nullptr);
        // The slot gets its old manager back before the test's own is destroyed, so it never
        // points at a destroyed object.
        SetManagerPtrByIndex(kMissionTestResourceManagerIndex, m_PreviousResources);
        // Both pointers stay null until UseMissionFile has run.
        if (m_Resources != nullptr)
            DestroySingleObject(m_Resources);
        if (m_Text != nullptr)
            DestroySingleObject(m_Text);
        // The events go while their listeners' targets still exist, and before the base takes down
        // the store.
        ResetMissionStatics();
        EconomyTest::TearDown();
    }

    // Called at both ends of a test: in SetUp against whatever an earlier test of the same process
    // left, in TearDown so that no static keeps pointing at this test's objects. It clears
    // listeners as well as instances, so listeners have to be added after it.
    static void ResetMissionStatics()
    {
        cMissionManager::m_sInstance = nullptr;
        cMissionManager::OnMissionsChanged.Clear();
        cAchievementManager::m_sInstance = nullptr;
        cSaveDataManager::m_Instance = nullptr;
        cSaveDataManager::OnGameDataSaved.Clear();
        cSaveDataComponent_Player::s_Instance = nullptr;
        cAnalyticsManager::s_Instance = nullptr;
        cAnalyticsManager::LoggedEvents().clear();
        cNotificationManager::m_sInstance = nullptr;
        // the notification manager's Start listens for the Facebook login
        cFacebookManager::OnManualFBLoginCall.Clear();
        cGameManager::s_Instance = nullptr;
        Quillon::cQuilStoreManager::OnGiveCurrencyForFree.Clear();
        MissionGifts().clear();
        g_MissionTestSaves = 0;
        g_MissionTestChanges = 0;
    }

    // "Missions/missions" holds the text from now on.
    void UseMissionFile(const std::string& text)
    {
        // The asset and the resource manager are made once per test. Later calls just change the
        // text in the same asset, so a manager that reads the file again gets the new text.
        if (m_Text == nullptr)
        {
            m_Text = static_cast<TextAsset*>(ProduceObject(TextAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            // The resource manager is filled as if read from disk: one pair of a path and a
            // reference to the text asset. The path is written in lower case although the game
            // asks for "Missions/missions".
            StoredBytes bytes(false);
            bytes.U32(1);
            bytes.Text("missions/missions").Reference(m_Text->GetInstanceID(), 0);
            bytes.U32(0);
            m_Resources = static_cast<ResourceManager*>(ProduceObject(ResourceManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            ReadStoredBytes(*m_Resources, bytes.Get(), false);
            // From here on the engine's resource lookups go to the test's manager.
            SetManagerPtrByIndex(kMissionTestResourceManagerIndex, m_Resources);
        }
        m_Text->SetScriptText(text.c_str());
    }

    // A new mission manager (the only one) woken over the text.
    cMissionManager* MakeMissions(const std::string& text)
    {
        // The text has to be in place before the component is made, because its Awake reads the
        // file at once.
        UseMissionFile(text);
        // An earlier manager would otherwise still be the instance when the new one wakes; several
        // tests call this more than once.
        cMissionManager::m_sInstance = nullptr;
        cMissionManager* manager = Make<cMissionManager>("Missions");
        return manager;
    }

    // The mission IDs of the slots in order, with -1 for an empty one: a set of two reads as {1,
    // 2, -1}.
    static std::vector<int> SlotIds(cMissionManager* manager)
    {
        std::vector<int> ids;
        for (int slot = 0; slot < cMissionManager::MAX_ACTIVE_MISSIONS; ++slot)
            ids.push_back(manager->GetSaveData()->GetActiveMissionID(slot));
        return ids;
    }

    static std::vector<std::string> LoggedErrors()
    {
        std::vector<std::string> errors;
        // Lines with mode 0 are left out; the rest are taken as errors.
        for (const StoreKitScriptTests::LoggedLine& line : Lines())
            if (line.m_Mode != 0)
                errors.push_back(line.m_Text);
        return errors;
    }

    // The queued popups in the order they were added, as "name|description", with "|multiplier"
    // appended when the popup has one. A mission gives "Mission 7|Done 7", a set "Mission Set
    // 1|Completed!|x2".
    std::vector<std::string> QueuedToasts() const
    {
        std::vector<std::string> toasts;
        for (int i = 0; i < m_Notifications->GetQueuedCount(); ++i)
        {
            const sPopup popup = m_Notifications->GetQueued(i);
            toasts.push_back(T(popup.name) + "|" + T(popup.description) + (popup.multiplier != nullptr ? "|" + T(popup.multiplier) : ""));
        }
        return toasts;
    }

    // In these tests the multiplier follows the current set: 2.0 once set 1 is collected, 4.0 once
    // three sets are.
    float Multiplier() const { return m_Player->GetSaveData()->GetScoreMultiplier(false); }

    Quillon::cQuilStoreManager* m_Store = nullptr;
    cSaveDataComponent_Stats* m_Stats = nullptr;
    cSaveDataComponent_Player* m_Player = nullptr;
    cNotificationManager* m_Notifications = nullptr;
    cSaveDataManager* m_Saves = nullptr;
    // Made by the first UseMissionFile and destroyed by TearDown, as is m_Resources.
    TextAsset* m_Text = nullptr;
    ResourceManager* m_Resources = nullptr;
    // What the resource manager's slot held before the test; it is put back and not destroyed.
    Object* m_PreviousResources = nullptr;
};

// ---- the data file

TEST_F(MissionTest, DataFileFieldsParseAsTheGameReadsThem)
{
    // One body of elements and what the mission has to look like once it is read; the label names
    // the row in a failure.
    struct Row
    {
        const char* label;
        std::string body; // the elements after ID and Group (group 1, so the mission is active)
        int reach, reward;
        eMissionEventTypes type;
        bool resetBetweenGames, countWhenInactive;
        const char* description;
        const char* completedDescription;
        bool completeAtOnce;
    };
    // The rules the rows pin down: a missing reach is 1, but one that is no number is 0, and a
    // goal of 0 is met at once. Numbers and booleans may have spaces around them, event types may
    // not. A boolean is true for "true" in either case and false for other text, be it "yes" or
    // "1". ResetCountBetweenGames is true when absent, CountWhenInactive false. An active
    // description has [ReachCount] filled in, while the other two placeholders stay in the stored
    // text.
    const Row rows[] = {
        {"defaults", "<EventType>MISSION_EVENT_JUMP</EventType>", 1, 0, MISSION_EVENT_JUMP, true, false, "", "", false},
        {"reach not a number", "<EventType>MISSION_EVENT_JUMP</EventType><ReachCount>abc</ReachCount>", 0, 0, MISSION_EVENT_JUMP,
         true, false, "", "", true},
        {"signed with spaces", "<EventType>MISSION_EVENT_JUMP</EventType><ReachCount>4</ReachCount><Reward> -5 </Reward>", 4, -5,
         MISSION_EVENT_JUMP, true, false, "", "", false},
        {"last one wins", "<EventType>MISSION_EVENT_JUMP</EventType><ReachCount>3</ReachCount><ReachCount>7</ReachCount>", 7, 0,
         MISSION_EVENT_JUMP, true, false, "", "", false},
        {"placeholders",
         "<EventType>MISSION_EVENT_JUMP</EventType><ReachCount>50</ReachCount><Description>Jump [ReachCount] times, "
         "[ReachCount]!</Description><CompletedDescription>Jumped [ReachCount] ([RemainingCount] [CurrentCount])</CompletedDescription>",
         50, 0, MISSION_EVENT_JUMP, true, false, "Jump 50 times, 50!", "Jumped 50 ([RemainingCount] [CurrentCount])", false},
        {"booleans", "<EventType>MISSION_EVENT_JUMP</EventType><ResetCountBetweenGames> TRUE </ResetCountBetweenGames>"
                     "<CountWhenInactive>yes</CountWhenInactive>",
         1, 0, MISSION_EVENT_JUMP, true, false, "", "", false},
        {"booleans other way", "<EventType>MISSION_EVENT_JUMP</EventType><ResetCountBetweenGames>fAlSe</ResetCountBetweenGames>"
                               "<CountWhenInactive>\n True\n</CountWhenInactive>",
         1, 0, MISSION_EVENT_JUMP, false, true, "", "", false},
        {"boolean not a word", "<EventType>MISSION_EVENT_JUMP</EventType><ResetCountBetweenGames>1</ResetCountBetweenGames>", 1, 0,
         MISSION_EVENT_JUMP, false, false, "", "", false},
        {"unknown type", "<EventType>MISSION_EVENT_JUMPS</EventType>", 1, 0, MISSION_EVENT_TYPE_INVALID, true, false, "", "", false},
        {"type in other case", "<EventType>mission_event_jump</EventType>", 1, 0, MISSION_EVENT_TYPE_INVALID, true, false, "", "",
         false},
        {"type with spaces", "<EventType> MISSION_EVENT_JUMP</EventType>", 1, 0, MISSION_EVENT_TYPE_INVALID, true, false, "", "",
         false},
    };
    for (const Row& row : rows)
    {
        // The mission element is called M and carries an unknown child: neither the name of the
        // element nor an extra one may stop it from being read.
        cMissionManager* manager = MakeMissions("<Root><M><ID>4</ID><Group>1</Group>" + row.body + "<Unknown>x</Unknown></M></Root>");
        ASSERT_EQ(1, manager->GetTotalNumberOfMissions()) << row.label;
        // Group 1 is the set a new record starts with, so the mission is in slot 0 without any
        // event.
        cMission* mission = manager->GetActiveMission(0);
        ASSERT_NE(nullptr, mission) << row.label;
        EXPECT_EQ(4, mission->GetID()) << row.label;
        EXPECT_EQ(row.reach, mission->m_ReachCount) << row.label;
        EXPECT_EQ(row.reward, mission->GetReward()) << row.label;
        EXPECT_EQ(row.type, mission->m_MissionType) << row.label;
        EXPECT_EQ(row.resetBetweenGames, mission->m_bResetCountBetweenGames) << row.label;
        EXPECT_EQ(row.countWhenInactive, mission->m_bCountWhenInactive) << row.label;
        EXPECT_EQ(row.description, T(mission->m_Description)) << row.label;
        EXPECT_EQ(row.completedDescription, T(mission->m_CompletedDescription)) << row.label;
        // True for the row with reach 0 alone: a count of 0 already meets that goal.
        EXPECT_EQ(row.completeAtOnce, mission->IsComplete()) << row.label;
        // An unreadable type leaves the mission in its slot, but it can never be completed by an
        // event.
        if (row.type == MISSION_EVENT_TYPE_INVALID)
        {
            // no event matches an invalid mission, not even the invalid marker
            for (eMissionEventTypes type : {MISSION_EVENT_JUMP, MISSION_EVENT_TYPE_INVALID})
                manager->OnEvent(type, -1, false);
            EXPECT_EQ(0, mission->GetCurrentCount()) << row.label;
            EXPECT_FALSE(mission->IsComplete()) << row.label;
        }
    }
}

// A comment (or text) under "Root" is no mission: it binds nothing and stops no later binding.
TEST_F(MissionTest, OnlyElementsDefineMissionsAndEveryLaterOneIsBound)
{
    // The comment and the stray text lie between missions, so a reader that let them use up a
    // position would leave a gap in the records or stop before mission 3.
    cMissionManager* manager = MakeMissions("<Root>" + MissionElement(1, 1, "MISSION_EVENT_JUMP", 10) + "<!-- the second -->" +
                                            MissionElement(2, 1, "MISSION_EVENT_SLIDE", 10) + "stray text" +
                                            MissionElement(3, 1, "MISSION_EVENT_SHOOT", 10) + "</Root>");
    ASSERT_EQ(3, manager->GetTotalNumberOfMissions());
    cSaveDataMissions* record = manager->GetSaveData();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i + 1, record->GetMissionData(i)->m_iID) << i;
    // The records follow one another without gaps; the first one after the last mission is still
    // unused, with ID -1.
    EXPECT_EQ(-1, record->GetMissionData(3)->m_iID);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), SlotIds(manager));
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(record->GetMissionData(slot), manager->GetActiveMission(slot)->m_SaveData) << slot;
}

// Three failures in turn: no file, a broken file read after a load, and a broken file read on
// waking. A missing file is logged as an error, a malformed one as an exception, and both leave
// zero missions.
TEST_F(MissionTest, AMissingOrMalformedFileLeavesNoMissionsAndTheRecordUntouched)
{
    // no resource at all
    cMissionManager::m_sInstance = nullptr;
    // UseMissionFile has not run yet in this test, so the resource does not exist.
    cMissionManager* missing = Make<cMissionManager>("Missions");
    EXPECT_EQ(0, missing->GetTotalNumberOfMissions());
    EXPECT_EQ((std::vector<std::string>{"Missions/missions could not be loaded; there are no missions"}), LoggedErrors());

    // a record with progress, then a broken file read again after a load
    cMissionManager* manager = MakeMissions(ThreeSets());
    // Progress that has to outlast the failed read below.
    manager->OnEvent(MISSION_EVENT_JUMP, 4, false);
    cSaveDataMissions* record = manager->GetSaveData();
    Lines().clear();
    // "Root" closes while "Mission" is still open, which XML forbids.
    UseMissionFile("<Root><Mission><ID>1</ID></Root>");
    // The exception is logged and does not reach the caller, or the test would end here.
    manager->AfterLoad();
    EXPECT_EQ(0, manager->GetTotalNumberOfMissions());
    const std::vector<std::string> errors = MissionExceptions();
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("XmlException")) << errors[0];
    EXPECT_NE(std::string::npos, errors[0].find("Start-end tags mismatch")) << errors[0];
    // The same record object, not an equal copy: its slots and the count of 4 survive, so a later
    // good file could still bind to them.
    EXPECT_EQ(record, manager->GetSaveData());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), SlotIds(manager));
    EXPECT_EQ(4, record->GetMissionData(0)->m_iCount);
    // The slot still names mission 1, but no mission is loaded that could answer to it.
    EXPECT_EQ(nullptr, manager->GetActiveMission(0));

    // Awake's own read raises to the engine, which logs it
    MissionExceptions().clear();
    // The resource still holds the broken text, so the new manager meets it in Awake.
    cMissionManager::m_sInstance = nullptr;
    cMissionManager* woken = Make<cMissionManager>("Missions");
    // The manager has become the instance although its read failed, so code that asks for it gets
    // a manager with no missions instead of null.
    EXPECT_EQ(woken, cMissionManager::GetInstance());
    EXPECT_EQ(0, woken->GetTotalNumberOfMissions());
    ASSERT_EQ(1u, MissionExceptions().size());
    EXPECT_NE(std::string::npos, MissionExceptions()[0].find("XmlException")) << MissionExceptions()[0];
}

// ---- counting

TEST_F(MissionTest, EventsAddOneAddOrSetTheCount)
{
    // The goal of 100 is far above the counts below, so the mission stays open and goes on
    // counting.
    cMissionManager* manager = MakeMissions(MissionFile({MissionElement(1, 1, "MISSION_EVENT_BEAT_A_FRIEND", 100)}));
    cMission* mission = manager->GetActiveMission(0);
    struct Row
    {
        int value;
        bool add;
        int count;
    };
    // The rows build on each other. From 0, -1 counts one with or without the flag: 1, then 2.
    // Adding 5 gives 7, setting 5 gives 5, adding 0 changes nothing and setting 0 clears the
    // count.
    const Row rows[] = {{-1, false, 1}, {-1, true, 2}, {5, true, 7}, {5, false, 5}, {0, true, 5}, {0, false, 0}};
    for (const Row& row : rows)
    {
        manager->OnEvent(MISSION_EVENT_BEAT_A_FRIEND, row.value, row.add);
        EXPECT_EQ(row.count, mission->GetCurrentCount()) << row.value << " " << row.add;
    }
    manager->OnEvent(MISSION_EVENT_JUMP, 9, false);
    EXPECT_EQ(0, mission->GetCurrentCount()) << "another type";
    EXPECT_EQ(100, mission->GetRemainingCount());
}

// Follows two missions that count from their activation and one that counts all time. The baseline
// is the all-time value at the first check; the count is what has come on top of it, never below
// 0.
TEST_F(MissionTest, StatisticsCountPerRunAllTimeOrSinceActivation)
{
    const std::string sinceActivation =
        "<ResetCountBetweenGames>false</ResetCountBetweenGames><CountWhenInactive>false</CountWhenInactive>";
    const std::string allTime = "<ResetCountBetweenGames>false</ResetCountBetweenGames><CountWhenInactive>true</CountWhenInactive>";
    // Values from before the missions existed: the first two have to be taken off, the slides have
    // to count.
    m_Stats->SetStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME, 100);
    m_Stats->SetStat(INTSTAT_GEMS_SPENT, STATPERIOD_ALL_TIME, 100);
    m_Stats->SetStat(INTSTAT_SLIDE, STATPERIOD_ALL_TIME, 40);
    cMissionManager* manager =
        MakeMissions(MissionFile({MissionElement(1, 1, "MISSION_EVENT_JUMP", 1000, sinceActivation),
                                  MissionElement(2, 1, "MISSION_EVENT_SPEND_GEMS", 1000, sinceActivation),
                                  MissionElement(3, 1, "MISSION_EVENT_SLIDE", 1000, allTime)}));
    cMission* jumps = manager->GetActiveMission(0);
    cMission* spent = manager->GetActiveMission(1);
    cMission* slides = manager->GetActiveMission(2);

    // the first check takes the all-time values as the baseline
    manager->UpdateMissions();
    // Spending is checked by a call of its own, as jumps and slides are by UpdateMissions.
    manager->CheckMissionsWithStat(MISSION_EVENT_SPEND_GEMS, INTSTAT_GEMS_SPENT);
    EXPECT_EQ(100, jumps->m_SaveData->m_iAllTimeStatWhenActivated);
    // 100 all-time minus the baseline of 100.
    EXPECT_EQ(0, jumps->GetCurrentCount());
    EXPECT_EQ(0, spent->GetCurrentCount());
    // This one counts while inactive too, so it has no baseline and starts at the full 40.
    EXPECT_EQ(40, slides->GetCurrentCount());

    // during a run the mission statistics count on top; spending counts all-time values only
    m_Stats->IncrementStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 12);
    m_Stats->SetStat(INTSTAT_GEMS_SPENT, STATPERIOD_ALL_TIME, 130);
    // Both periods hold the same 30 gems. The count has to be 130 - 100 = 30; adding the mission
    // period would give 60.
    m_Stats->SetStat(INTSTAT_GEMS_SPENT, STATPERIOD_MISSION_STATS, 30);
    manager->UpdateMissions();
    manager->CheckMissionsWithStat(MISSION_EVENT_SPEND_GEMS, INTSTAT_GEMS_SPENT);
    EXPECT_EQ(12, jumps->GetCurrentCount());
    EXPECT_EQ(30, spent->GetCurrentCount());

    // below the baseline is 0
    m_Stats->SetStat(INTSTAT_GEMS_SPENT, STATPERIOD_ALL_TIME, 50);
    manager->CheckMissionsWithStat(MISSION_EVENT_SPEND_GEMS, INTSTAT_GEMS_SPENT);
    EXPECT_EQ(0, spent->GetCurrentCount());

    // a stored baseline of 0 is taken again from the count
    jumps->m_SaveData->m_iAllTimeStatWhenActivated = 0;
    manager->CheckMissionsWithStat(MISSION_EVENT_JUMP, INTSTAT_JUMP);
    // The all-time value is 100 and the mission has already counted 12, so the new baseline is put
    // 12 lower, at 88.
    EXPECT_EQ(100 - 12, jumps->m_SaveData->m_iAllTimeStatWhenActivated);
    // The same check then counts with the new baseline: 100 all-time plus 12 from the run, minus
    // 88, is 24.
    EXPECT_EQ(100 + 12 - 88, jumps->GetCurrentCount());

    // a streak's break takes a new baseline at the next check
    manager->ResetMissionProgress(MISSION_EVENT_JUMP);
    // -1 marks a baseline still to be taken, unlike the 0 above. The reset touches missions of the
    // given type alone, so the spending mission keeps its own.
    EXPECT_EQ(-1, jumps->m_SaveData->m_iAllTimeStatWhenActivated);
    EXPECT_NE(-1, spent->m_SaveData->m_iAllTimeStatWhenActivated);
}

// Calls Complete and CollectReward twice each and looks for one trace of each. No frame is stepped
// before the reward is collected by hand, since the manager's Update would otherwise collect it
// first.
TEST_F(MissionTest, ACompletionIsLoggedAndToastedOnceAndARewardPaidOnce)
{
    cMissionManager* manager = MakeMissions(MissionFile({MissionElement(7, 1, "MISSION_EVENT_JUMP", 10)}));
    cMission* mission = manager->GetActiveMission(0);
    mission->Complete(false, 0.0);
    // Asks for a purchase at another price; the event checked below has to be the first call's,
    // with amount 0 and type "Completed".
    mission->Complete(true, 5.0);
    ASSERT_EQ(1u, cAnalyticsManager::LoggedEvents().size());
    const cAnalyticsManager::sLoggedEvent& event = cAnalyticsManager::LoggedEvents()[0];
    EXPECT_EQ("Missions", event.m_Name);
    EXPECT_EQ(0.0, event.m_Amount);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The pairs are compared in order, so the order in which they are logged is part of the check.
    EXPECT_EQ((Pairs{{"Type", "Completed"}, {"Completed", "7"}, {"Time", "< 15 seconds"}}), event.m_Pairs);
    EXPECT_EQ((std::vector<std::string>{"Mission 7|Done 7"}), QueuedToasts());
    EXPECT_TRUE(manager->m_bCompletedMissions);
    // Once complete, the mission describes itself with its completed text.
    EXPECT_EQ("Done 7", T(mission->GetDescription()));

    const int before = m_Store->GetItemBalance(S("currency_gems"));
    mission->CollectReward();
    mission->CollectReward();
    // The balance is read after a frame, the gift having been announced.
    Step();
    EXPECT_EQ((std::vector<std::string>{"currency_gems 10 Mission Reward"}), MissionGifts());
    EXPECT_EQ(before + 10, m_Store->GetItemBalance(S("currency_gems")));
    EXPECT_EQ((std::vector<int>{-1, -1, -1}), SlotIds(manager)) << "collecting frees the slot";
}

// ---- sets

TEST_F(MissionTest, TheLastMissionOfASetCollectsItInTheNextFrame)
{
    cMissionManager* manager = MakeMissions(ThreeSets());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), SlotIds(manager));
    const int before = m_Store->GetItemBalance(S("currency_gems"));
    manager->OnEvent(MISSION_EVENT_JUMP, 10, false);
    manager->OnEvent(MISSION_EVENT_SLIDE, 10, false);
    Step();
    EXPECT_EQ(1, manager->GetSaveData()->m_CurrentSet) << "one mission still open";
    EXPECT_FALSE(manager->m_bCompletedMissions);
    // Two of three missions, with a tolerance because the share is a float.
    EXPECT_NEAR(66.66667f, manager->GetPercentageOfActiveMissionsComplete(), 1e-4f);

    // Counts one of ten, so this mission is still open and the set cannot be collected yet.
    manager->OnEvent(MISSION_EVENT_SHOOT, -1, true);
    EXPECT_EQ(1, manager->GetSaveData()->m_CurrentSet) << "collected in a frame, not in the event";
    manager->OnEvent(MISSION_EVENT_SHOOT, 10, false);
    // Earlier activity may have raised the counter; from here it shows the collecting frame alone.
    g_MissionTestChanges = 0;
    Step();
    EXPECT_EQ(2, manager->GetSaveData()->m_CurrentSet);
    EXPECT_EQ(2.0f, Multiplier());
    EXPECT_EQ((std::vector<std::string>{"currency_gems 10 Mission Reward", "currency_gems 10 Mission Reward",
                                        "currency_gems 10 Mission Reward"}),
              MissionGifts());
    // One more frame before the balance is read; it must bring no second payment.
    Step();
    // Three missions at 10 gems each.
    EXPECT_EQ(before + 30, m_Store->GetItemBalance(S("currency_gems")));
    const std::vector<std::string> toasts = QueuedToasts();
    ASSERT_EQ(4u, toasts.size());
    // The three missions' toasts come first, the set's own comes last and carries the new
    // multiplier.
    EXPECT_EQ("Mission Set 1|Completed!|x2", toasts[3]);
    // One save for the whole set, not one per reward.
    EXPECT_EQ(1, g_MissionTestSaves);
    EXPECT_EQ(1, g_MissionTestChanges);
    EXPECT_EQ((std::vector<int>{4, 5, 6}), SlotIds(manager));
    for (int slot = 0; slot < 3; ++slot)
    {
        EXPECT_TRUE(manager->GetActiveMission(slot)->IsActive()) << slot;
        // The new set has jump, slide and shoot missions too, and none of the old events may count
        // towards them.
        EXPECT_EQ(0, manager->GetActiveMission(slot)->GetCurrentCount()) << slot;
    }
    // The records lie in the order of the file, so mission 1 is at index 0.
    for (int id = 1; id <= 3; ++id)
        EXPECT_TRUE(manager->GetSaveData()->GetMissionData(id - 1)->m_bRewardCollected) << id;
    // the collected missions are no longer found by id
    EXPECT_EQ(nullptr, manager->GetMissionFromID(1));
    EXPECT_EQ(4, manager->GetMissionFromID(4)->GetID());
}

TEST_F(MissionTest, WithTheScreenOpenNothingIsCollectedUntilItCloses)
{
    cMissionManager* manager = MakeMissions(ThreeSets());
    // Set by hand in place of an open screen. The missions still complete, but Update leaves the
    // set to the screen.
    manager->m_bMissionScreenActive = true;
    for (eMissionEventTypes type : {MISSION_EVENT_JUMP, MISSION_EVENT_SLIDE, MISSION_EVENT_SHOOT})
        manager->OnEvent(type, 10, false);
    Step(3);
    EXPECT_EQ(1, manager->GetSaveData()->m_CurrentSet);
    EXPECT_TRUE(MissionGifts().empty());
    // No event is needed after closing: the set was complete all along, and the next frame
    // collects it.
    manager->m_bMissionScreenActive = false;
    Step();
    EXPECT_EQ(2, manager->GetSaveData()->m_CurrentSet);
    EXPECT_EQ(3u, MissionGifts().size());
}

// A set whose goals are reached when it is activated completes at once; each frame collects one.
TEST_F(MissionTest, SetsAlreadyAtTheirGoalsCollectOneAFrame)
{
    std::vector<std::string> missions;
    // Missions 1 to 3 need ten jumps, while 4 to 9 need none and are complete as soon as they are
    // activated.
    for (int id = 1; id <= 9; ++id)
        missions.push_back(MissionElement(id, (id - 1) / 3 + 1, "MISSION_EVENT_JUMP", id <= 3 ? 10 : 0));
    cMissionManager* manager = MakeMissions(MissionFile(missions));
    manager->OnEvent(MISSION_EVENT_JUMP, 10, false);
    Step();
    // One frame collects set 1 and activates set 2, whose three missions are complete already;
    // they have to wait for the next frame.
    EXPECT_EQ(2, manager->GetSaveData()->m_CurrentSet);
    EXPECT_EQ(3, manager->GetActiveMissionsComplete());
    EXPECT_TRUE(manager->m_bCompletedMissions);
    Step();
    EXPECT_EQ(3, manager->GetSaveData()->m_CurrentSet);
    Step();
    // Three sets in three frames. The set number moves on to 4 although the file has no such
    // group.
    EXPECT_EQ(4, manager->GetSaveData()->m_CurrentSet);
    EXPECT_EQ(4.0f, Multiplier());
    EXPECT_EQ(0, manager->GetActiveMissionCount()) << "no group 4: no more missions";
    // Nine missions paid once each, and below three saves, one per set.
    EXPECT_EQ(9u, MissionGifts().size());
    EXPECT_EQ(3, g_MissionTestSaves);
    // An empty set must not count as a completed one, or the number would climb with each frame.
    Step(2);
    EXPECT_EQ(4, manager->GetSaveData()->m_CurrentSet);
}

// A set of two fills two slots, however often the saved slots are loaded again.
TEST_F(MissionTest, ASetOfTwoFillsTwoSlotsAndPaysEachOnce)
{
    cMissionManager* manager = MakeMissions(MissionFile({MissionElement(1, 1, "MISSION_EVENT_JUMP", 10),
                                                         MissionElement(2, 1, "MISSION_EVENT_SLIDE", 10),
                                                         MissionElement(3, 2, "MISSION_EVENT_SHOOT", 10)}));
    EXPECT_EQ((std::vector<int>{1, 2, -1}), SlotIds(manager));
    // Three ways to fill the slots again, run over slots that are already filled.
    manager->Load();
    manager->RefreshActiveMissionsFromSaveData();
    manager->ActivateGroup();
    EXPECT_EQ((std::vector<int>{1, 2, -1}), SlotIds(manager));
    EXPECT_EQ(2, manager->GetActiveMissionCount());
    manager->OnEvent(MISSION_EVENT_JUMP, 10, false);
    manager->OnEvent(MISSION_EVENT_SLIDE, 10, false);
    Step();
    EXPECT_EQ(2u, MissionGifts().size());
    // The next set has one mission, so slot 1 has to be emptied as well; a left-over ID 2 would
    // show here.
    EXPECT_EQ((std::vector<int>{3, -1, -1}), SlotIds(manager));
}

// The slots are 0 to 2. Writing to slot 3 raises and so does reading slot -1, while reading slot 3
// gives null; callers may run past the end on reading but not below the start.
TEST_F(MissionTest, SlotAccessOutsideTheSlotsRaises)
{
    cMissionManager* manager = MakeMissions(ThreeSets());
    EXPECT_THROW(manager->GetSaveData()->SetActiveMissionID(3, 1), Managed::ManagedException);
    EXPECT_THROW(manager->GetActiveMission(-1), Managed::ManagedException);
    EXPECT_EQ(nullptr, manager->GetActiveMission(3));
    // The refused write has changed nothing.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), SlotIds(manager));
    // a slot whose record lies outside the list has no mission
    (*manager->GetSaveData()->m_pActiveMissionIndexs)[1] = 200;
    EXPECT_EQ(nullptr, manager->GetActiveMission(1));
    manager->RefreshActiveMissionsFromSaveData();
    // The refresh skips the bad slot and keeps the other two.
    EXPECT_EQ(2, manager->GetActiveMissionCount());
}

// ---- records and merging

TEST_F(MissionTest, DownloadedRecordsOfALaterSetOrFurtherProgressAreTaken)
{
    cMissionManager* manager = MakeMissions(ThreeSets());
    // With this action the download waits until AfterDatabaseDownloadGameData is called, which the
    // loop does for each row.
    manager->m_DataSyncReceivedAction = REPLACE_DATA_WHEN_REQUESTED;
    // local: set 2 (multiplier 2), jumps at 5
    for (eMissionEventTypes type : {MISSION_EVENT_JUMP, MISSION_EVENT_SLIDE, MISSION_EVENT_SHOOT})
        manager->OnEvent(type, 10, false);
    Step();
    ASSERT_EQ(2, manager->GetSaveData()->m_CurrentSet);
    // Slot 0 now holds mission 4, a jump mission; 5 of its 10 jumps are the local progress.
    manager->OnEvent(MISSION_EVENT_JUMP, 5, false);

    struct Row
    {
        const char* label;
        int set;
        int jumps; // the downloaded count of slot 0's record
        bool taken;
    };
    // The order of the rows matters, because a taken record is the local one for the next row. The
    // first three are refused and leave set 2 with 5 jumps; 8 jumps then win; last, set 3 wins
    // with 0 jumps although the local count is 8 by then.
    const Row rows[] = {
        {"same set, lower count", 2, 3, false},
        {"same set, same count", 2, 5, false},
        {"earlier set", 1, 9, false},
        {"same set, higher count", 2, 8, true},
        {"later set", 3, 0, true},
    };
    for (const Row& row : rows)
    {
        // Read again for each row, since the row before may have replaced the record.
        cSaveDataMissions* local = manager->GetSaveData();
        // A deep copy, so the edits below do not reach the local record.
        auto* downloaded = static_cast<cSaveDataMissions*>(cSaveData::DeepClone(local));
        downloaded->m_CurrentSet = row.set;
        // A slot stores the index of its record, so the count is changed through that index and
        // not through the mission's ID.
        downloaded->GetMissionData(local->GetActiveMissionIndex(0))->m_iCount = row.jumps;
        manager->m_DownloadedSaveData = downloaded;
        manager->m_HasDownloadedSaveData = true;
        const float multiplier = Multiplier();
        manager->AfterDatabaseDownloadGameData();
        // The download is used up whether it is taken or not, so a refused one is not looked at
        // again.
        EXPECT_FALSE(manager->m_HasDownloadedSaveData) << row.label;
        // Compares the objects: a refused download must leave the very same record in place, not
        // an equal one.
        EXPECT_EQ(!row.taken, manager->GetSaveData() == local) << row.label;
        if (!row.taken)
        {
            EXPECT_EQ(multiplier, Multiplier()) << row.label;
            continue;
        }
        EXPECT_EQ(row.set, manager->GetSaveData()->m_CurrentSet) << row.label;
        EXPECT_EQ(row.jumps, manager->GetActiveMission(0)->GetCurrentCount()) << row.label;
        // Without a new binding the mission would go on counting into the old record, and its
        // progress would be missing from the next save.
        EXPECT_EQ(manager->GetSaveData()->GetMissionData(manager->GetSaveData()->GetActiveMissionIndex(0)),
                  manager->GetActiveMission(0)->m_SaveData)
            << row.label << ": the missions are bound to the taken record";
        // 3 for the row with set 3, otherwise 2 as before.
        EXPECT_EQ(static_cast<float>(row.set == 3 ? 3 : 2), Multiplier()) << row.label;
    }
}

// The array of record indices may be null in a record. Both paths have to make it before a slot is
// read: the one after a download and the one after a load.
TEST_F(MissionTest, ARecordWithoutTheIndexArrayGetsOne)
{
    cMissionManager* manager = MakeMissions(ThreeSets());
    // an older record, as read from a file: slots by id only
    cSaveDataMissions* older = cSaveDataMissions::New();
    (*older->m_pActiveMissionIDs)[0] = 1;
    older->m_pActiveMissionIndexs = nullptr;
    manager->set_SaveData(older);
    manager->AfterDatabaseDownloadGameData();
    ASSERT_NE(nullptr, older->m_pActiveMissionIndexs);
    // One entry per slot, each -1, which means no record is bound yet.
    EXPECT_EQ(3, older->m_pActiveMissionIndexs->m_Length);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(-1, (*older->m_pActiveMissionIndexs)[slot]) << slot;

    // after a load the array is there before binding, and the set fills the slots
    cSaveDataMissions* loaded = cSaveDataMissions::New();
    loaded->m_pActiveMissionIndexs = nullptr;
    // With set 2 stored and the slots empty, the load itself has to fill them with missions 4, 5
    // and 6.
    loaded->m_CurrentSet = 2;
    // Keeps the order of a real load: BeforeLoad, then the new record, then AfterLoad, which binds
    // the missions to whatever record is there.
    manager->BeforeLoad();
    manager->set_SaveData(loaded);
    manager->AfterLoad();
    EXPECT_EQ((std::vector<int>{4, 5, 6}), SlotIds(manager));
    EXPECT_EQ(3, manager->GetActiveMissionCount());
}

TEST_F(MissionTest, TheRecordRoundTripsThroughTheSaveFormat)
{
    cMissionManager* manager = MakeMissions(ThreeSets());
    manager->OnEvent(MISSION_EVENT_JUMP, 4, false);
    // The deep copy stands for writing and reading back: what it loses, a saved game would lose.
    auto* copy = static_cast<cSaveDataMissions*>(cSaveData::DeepClone(manager->GetSaveData()));
    EXPECT_EQ(1, copy->m_CurrentSet);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), (std::vector<int>{copy->GetActiveMissionID(0), copy->GetActiveMissionID(1),
                                                              copy->GetActiveMissionID(2)}));
    // The array keeps its full length, unused records included.
    EXPECT_EQ(256, copy->m_MissionsData->m_Length);
    EXPECT_EQ(4, copy->GetMissionData(0)->m_iCount);
    EXPECT_TRUE(copy->GetMissionData(0)->m_bActive);
    // Nine missions fill indices 0 to 8, so index 9 is the first unused record.
    EXPECT_EQ(-1, copy->GetMissionData(9)->m_iID);
}

// ---- the run

// A set completed during a run closes the run's streaks, empties the mission statistics and
// resets the mission distances; while the game is paused nothing is collected.
TEST_F(MissionTest, ASetCollectedDuringARunClosesTheStreaksAndWaitsForThePause)
{
    auto* game = static_cast<cGameManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cGameManager>()));
    m_Handles.push_back(Managed::GCHandleNew(game));
    cGameManager::s_Instance = game;
    // The list of calls is static and may hold entries from before this test.
    cGameManager::Calls().clear();
    game->m_bRunnerMode = true;
    // Paused before any mission completes, so no frame can collect the set early.
    game->m_bGamePaused = true;
    cMissionManager* manager = MakeMissions(ThreeSets());
    // Gives both the current run and the mission period 7 jumps; they part when the set is
    // collected.
    m_Stats->IncrementStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 7);
    for (eMissionEventTypes type : {MISSION_EVENT_JUMP, MISSION_EVENT_SLIDE, MISSION_EVENT_SHOOT})
        manager->OnEvent(type, 10, false);
    Step(2);
    EXPECT_EQ(1, manager->GetSaveData()->m_CurrentSet) << "paused";
    EXPECT_TRUE(cGameManager::Calls().empty());
    // Lifting the pause is enough; the next frame collects the set that was waiting.
    game->m_bGamePaused = false;
    Step();
    EXPECT_EQ(2, manager->GetSaveData()->m_CurrentSet);
    // Names and order both count: the open streaks are closed first and the distances reset after
    // them.
    EXPECT_EQ((std::vector<std::string>{"GadgetUsedStats", "GemCollectedStats", "SlidStats", "JumpedStats", "ResetMissionDistances"}),
              cGameManager::Calls());
    // The mission period starts again at 0 for the new set, while the run's own total keeps its 7.
    EXPECT_EQ(0, m_Stats->GetIntStat(INTSTAT_JUMP, STATPERIOD_MISSION_STATS));
    EXPECT_EQ(7, m_Stats->GetIntStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME));
    // The flag tells the new missions that part of the run lies behind them; OnEndGame clears it,
    // as the next test shows.
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(manager->GetActiveMission(slot)->m_bStartedMidGame) << slot;
    // ResetMissionStatics does not empty this list, so the test does it itself.
    cGameManager::Calls().clear();
}

// A mission counting since its activation that becomes active in the middle of a run counts only
// the jumps after it, and after the run the all-time total minus its baseline.
TEST_F(MissionTest, AMissionActivatedMidRunCountsOnlyLaterJumps)
{
    auto* game = static_cast<cGameManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cGameManager>()));
    m_Handles.push_back(Managed::GCHandleNew(game));
    cGameManager::s_Instance = game;
    const std::string sinceActivation =
        "<ResetCountBetweenGames>false</ResetCountBetweenGames><CountWhenInactive>false</CountWhenInactive>";
    m_Stats->SetStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME, 100);
    cMissionManager* manager = MakeMissions(MissionFile({MissionElement(1, 1, "MISSION_EVENT_SHOOT", 1),
                                                         MissionElement(2, 2, "MISSION_EVENT_JUMP", 50, sinceActivation)}));
    // the run: 30 jumps, then set 1 completes
    game->m_bRunnerMode = true;
    m_Stats->IncrementStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 30);
    manager->OnEvent(MISSION_EVENT_SHOOT, -1, false);
    // Collects set 1, activates mission 2 and empties the mission period.
    Step();
    cMission* jumps = manager->GetActiveMission(0);
    ASSERT_NE(nullptr, jumps);
    ASSERT_EQ(2, jumps->GetID());
    EXPECT_TRUE(jumps->m_bStartedMidGame);
    manager->UpdateMissions();
    // The all-time value is still 100, as the run is not folded in yet, so the baseline adds the
    // run's 30 jumps: 130.
    EXPECT_EQ(130, jumps->m_SaveData->m_iAllTimeStatWhenActivated);
    EXPECT_EQ(0, jumps->GetCurrentCount());
    m_Stats->IncrementStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 5);
    manager->UpdateMissions();
    // From the mission period alone, which has held 5 jumps since it was emptied.
    EXPECT_EQ(5, jumps->GetCurrentCount());

    // the run ends: its jumps folded into the all-time value, the mission period emptied
    game->m_bRunnerMode = false;
    // 100 + 30 + 5: the whole run, including the jumps from before the activation.
    m_Stats->SetStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME, 135);
    // Emptied together with the fold; left at 5, those jumps would be counted twice.
    m_Stats->SetStat(INTSTAT_JUMP, STATPERIOD_MISSION_STATS, 0);
    manager->OnEndGame();
    EXPECT_FALSE(jumps->m_bStartedMidGame);
    manager->UpdateMissions();
    // 135 - 130 = 5, the same count as during the run, now from the all-time value.
    EXPECT_EQ(5, jumps->GetCurrentCount());
    // the next run's jumps count on top
    m_Stats->SetStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 0);
    m_Stats->IncrementStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 3);
    manager->UpdateMissions();
    // 135 - 130 from the all-time value plus 3 from the new run.
    EXPECT_EQ(8, jumps->GetCurrentCount());
}

// The run's repeating check: at once, then every 0.5 s on the frame clock, until it is ended.
TEST_F(MissionTest, TheMissionCheckRepeatsEveryHalfSecondUntilEnded)
{
    cMissionManager* manager = MakeMissions(ThreeSets());
    cMission* jumps = manager->GetActiveMission(0);
    // These jumps are made before the check begins, so its immediate first pass has to find them.
    m_Stats->IncrementStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 2);
    manager->BeginMissionCheck();
    EXPECT_EQ(2, jumps->GetCurrentCount()) << "the first check runs at once";
    m_Stats->IncrementStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 3);
    Step(10);
    // The three new jumps are in the statistics already but wait for the next pass.
    EXPECT_EQ(2, jumps->GetCurrentCount()) << "not yet half a second";
    // Together with the ten frames before, this goes past half a second and brings the second
    // pass: 2 + 3 = 5.
    Step(30);
    EXPECT_EQ(5, jumps->GetCurrentCount());
    manager->EndMissionCheck();
    m_Stats->IncrementStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 4);
    // Far more frames than one interval takes; a check still running would have brought the count
    // to 9.
    Step(90);
    EXPECT_EQ(5, jumps->GetCurrentCount());
}

// A bought mission completes as purchased with its price, and the game is saved; a mission that
// is in no slot cannot be bought.
TEST_F(MissionTest, ForceCompletingAMissionInASlotLogsItAsPurchased)
{
    cMissionManager* manager = MakeMissions(ThreeSets());
    // Mission 5 belongs to set 2, while set 1 is active. The refused purchase must leave no event
    // and no save behind.
    manager->ForceCompleteMission(5, 12.0);
    EXPECT_TRUE(cAnalyticsManager::LoggedEvents().empty()) << "mission 5 is in no slot";
    EXPECT_EQ(0, g_MissionTestSaves);
    manager->ForceCompleteMission(2, 12.0);
    ASSERT_EQ(1u, cAnalyticsManager::LoggedEvents().size());
    const cAnalyticsManager::sLoggedEvent& event = cAnalyticsManager::LoggedEvents()[0];
    EXPECT_EQ(12.0, event.m_Amount);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The type is "Purchased" and the ID stands under that name too; the price goes into the
    // event's amount.
    EXPECT_EQ((Pairs{{"Type", "Purchased"}, {"Purchased", "2"}, {"Time", "< 15 seconds"}}), event.m_Pairs);
    EXPECT_TRUE(manager->GetMissionFromID(2)->IsComplete());
    EXPECT_EQ(1, g_MissionTestSaves);
    EXPECT_EQ(1, manager->GetActiveMissionsComplete());
    // the random open mission is never the bought one
    for (int i = 0; i < 20; ++i)
    {
        // Missions 1 and 3 are open. If the bought one could be drawn with a chance of one in
        // three, twenty draws would miss it about three times in ten thousand.
        cMission* open = manager->GetRandomActiveMission();
        ASSERT_NE(nullptr, open);
        EXPECT_NE(2, open->GetID());
    }
    manager->OnEvent(MISSION_EVENT_JUMP, 10, false);
    // With the screen flag set and no frame stepped, set 1 stays in its slots, so the null below
    // comes from missions that are all complete and not from empty slots.
    manager->m_bMissionScreenActive = true;
    manager->OnEvent(MISSION_EVENT_SHOOT, 10, false);
    EXPECT_EQ(nullptr, manager->GetRandomActiveMission());
    EXPECT_TRUE(manager->AllActiveMissionsComplete());
    // The bought mission counts like the two played ones.
    EXPECT_EQ(3, manager->GetTotalCompletedMissions());
}

// The gadget check reads the five upgrade chains: any upgraded marks the first gadget achievement;
// all at their last level sends the four gadget events, which complete the set's three missions.
TEST_F(MissionTest, TheGadgetCheckReadsTheFiveUpgradeChains)
{
    // Made before the check runs, which reports its progress to this instance.
    cAchievementManager* achievements = Make<cAchievementManager>("Achievements");
    ASSERT_EQ(achievements, cAchievementManager::GetInstance());
    cMissionManager* manager = MakeMissions(MissionFile({MissionElement(1, 1, "MISSION_EVENT_UPGRADE_A_GADGET", 1),
                                                         MissionElement(2, 1, "MISSION_EVENT_MAX_UPGRADE_A_GADGET", 1),
                                                         MissionElement(3, 1, "MISSION_EVENT_UPGRADE_ALL_GADGETS", 1)}));
    // Reads the manager's record anew at each call, so it shows the progress after the latest
    // check.
    auto progress = [achievements](eAchievements achievement) {
        return (*achievements->GetSaveData()->m_AchievementProgressData)[achievement];
    };
    manager->CheckGadgetMissions();
    // Nothing is owned yet, so the check marks neither an achievement nor a mission.
    EXPECT_EQ(0.0f, progress(ACHIEVEMENT_TECH_ENHANCEMENT));
    EXPECT_EQ(0, manager->GetActiveMissionsComplete());

    KestroKit::StoreInventory::GiveItem("Upgrade_Jetpack_001", 1);
    Step();
    manager->CheckGadgetMissions();
    EXPECT_EQ(100.0f, progress(ACHIEVEMENT_TECH_ENHANCEMENT));
    EXPECT_EQ(0.0f, progress(ACHIEVEMENT_FULLY_EQUIPPED));
    // One level of one chain marks the first achievement but completes no mission, not even the
    // one for upgrading a gadget: the events wait until all chains are full.
    EXPECT_EQ(0, manager->GetActiveMissionsComplete());

    // The item IDs are the chain's name and a level from 1 to 6, such as Upgrade_Magnet_003. The
    // first jetpack level was given above and is left out, which makes 29 gifts here and 30 levels
    // in all.
    for (const char* chain : {"Upgrade_Jetpack", "Upgrade_Magnet", "Upgrade_Slowmo", "Upgrade_Cloak", "Upgrade_Multiplier_Gadget"})
        for (int level = 1; level <= 6; ++level)
            if (std::string(chain) != "Upgrade_Jetpack" || level > 1)
                KestroKit::StoreInventory::GiveItem(std::string(chain) + "_00" + std::to_string(level), 1);
    Step();
    manager->CheckGadgetMissions();
    EXPECT_EQ(100.0f, progress(ACHIEVEMENT_FULLY_EQUIPPED));
    // All three missions of the set complete in this one check.
    EXPECT_EQ(3, manager->GetActiveMissionsComplete());
    cAchievementManager::m_sInstance = nullptr;
}
