// The tutorial on the run world with its real page groups: the preparation, the stops driven by
// (section index, progress) in track order, the outro, the set items, the order's end and the
// self-disabling once the lesson is over.
#include "Game/Run/tests/RunPagesTestSupport.h"

#include "Game/Progression/SaveDataManager.h"
#include "Game/Run/TutorialManager.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"

#include <map>
#include <string>
#include <vector>

namespace RunTests
{
namespace
{
// The page group is built from these names and the tests look pages up by the same strings. They
// must match to the letter, including the space in "Tutorial_Swipe_up_ lasers".
const std::vector<const char*> kTutorialPages = {
    "Tutorial_Welcome",          "Tutorial_Swipe_up_ lasers",        "Tutorial_Swipe_down_crates",
    "Tutorial_Swipe_down_door",  "Tutorial_Swipe_Left_Turn",         "Tutorial_Swipe_right_turn",
    "Tutorial_Swipe_Right_Environment", "Tutorial_SloMo",           "Tutorial_Drone",
    "Tutorial_Tap_to_shoot",     "Tutorial_Outro"};

// Counts how often each page was shown, by name. It is a function-local static because the
// listener is a plain function without access to the fixture, and so SetUp has to empty it for
// every test.
std::map<std::string, int>& TutorialShows()
{
    static std::map<std::string, int> shows;
    return shows;
}

void TutorialHeardShow(Managed::ObjectHeader*, Managed::StringObject* name)
{
    // The index operator creates a missing entry at zero, so a page's first showing counts as 1.
    ++TutorialShows()[Managed::StringToUTF8(name)];
}

class TutorialManagerTest : public RunPagesTest
{
protected:
    void SetUp() override
    {
        RunPagesTest::SetUp();
        MakeLevel();
        MakePageGroup("InGame", GROUP_TYPE_ROOT_LEVEL, {"InGame"});
        MakePageGroup("Tutorial", GROUP_TYPE_OVERLAY, kTutorialPages);
        ::GameObject& text = RectObject("Welcome text", &PageObject("Tutorial_Welcome"));
        m_WelcomeText = AddScript<TMPro::TextMeshProUGUI>(text);
        m_Saves = static_cast<cSaveDataManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataManager>()));
        // The handle keeps the object alive during the test, however little the collector knows of
        // the fixture's plain pointer.
        m_Handles.push_back(Managed::GCHandleNew(m_Saves));
        cSaveDataManager::m_Instance = m_Saves;
        Step(); // Start; the tutorial, not active, switches itself off
        // Read after the Step above. The component is switched off at this point, so Prepare has
        // to enable it.
        m_Tutorial = m_Game->m_TutorialManager.Get();
        m_Game->m_InputManager = AddScript<cInputManager>(Native("Input", true));
        TutorialShows().clear();
        cUIPage::OnPageShow.Add(nullptr, &TutorialHeardShow);
        RunCallLog().clear();
    }
    void TearDown() override
    {
        cSaveDataManager::m_Instance = nullptr;
        RunPagesTest::TearDown();
    }

    // As the game manager starts the tutorial run.
    void Prepare()
    {
        // Must come before Settle, which saves the enabled flag and puts it back. The tutorial is
        // therefore still enabled when Prepare returns.
        m_Tutorial->set_enabled(true);
        m_Tutorial->PrepareTutorial();
        Settle();
    }
    // The tutorial's update at that place, then frames for the page groups to finish their
    // changes (the tutorial held off meanwhile, so it acts exactly once).
    void UpdateAt(int32_t index, float progress)
    {
        At(index, progress);
        // Called directly, so it runs once whether or not the component is enabled.
        m_Tutorial->Update();
        Settle();
    }
    void Settle()
    {
        // Without switching the component off, each of the three frames would run its update again
        // at the same place. A stop could then fire during the settling and not in the call the
        // test meant to check.
        const bool enabled = m_Tutorial->get_enabled();
        m_Tutorial->set_enabled(false);
        Step(3);
        m_Tutorial->set_enabled(enabled);
    }
    // Sets the two values that decide a stop: the section index is read from the main section and
    // the progress from the runner's controller.
    void At(int32_t index, float progress)
    {
        m_Sections->m_MainSection->m_PlacedOnEnvironment = index;
        m_Controller->m_fCurrentSplineProgress = progress;
    }
    std::string Current() const { return T(m_Tutorial->m_CurrentPageName); }

    TMPro::TextMeshProUGUI* m_WelcomeText = nullptr;
    cSaveDataManager* m_Saves = nullptr;
    cTutorialManager* m_Tutorial = nullptr;
};

TEST_F(TutorialManagerTest, PreparingStartsTheLessonWithTheWelcomePageAndMarksItPlayed)
{
    cSaveDataPlayer* player = m_PlayerRecord->GetSaveData();
    // Cleared first, so that finding it true below must be the work of Prepare.
    player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, false);
    // Leftovers as if from an earlier lesson. Preparing must bring 9 back to 0 and 7 back to 2.
    m_Tutorial->m_CurrentSectionNumber = 9;
    m_Tutorial->m_NextTutorialStop = 7;
    Prepare();
    EXPECT_EQ(m_Tutorial->m_Stage, cTutorialManager::RUNNING);
    EXPECT_EQ(m_Tutorial->m_CurrentSectionNumber, 0);
    // Counting begins at 2, and the first prompt then moves it on to 3.
    EXPECT_EQ(m_Tutorial->m_NextTutorialStop, 2);
    EXPECT_TRUE(m_Tutorial->m_bTutorialEnabled);
    EXPECT_TRUE(m_Tutorial->m_bTutorialSectionPlacement);
    EXPECT_TRUE(m_Tutorial->m_bInputLocked);
    EXPECT_EQ(m_Tutorial->m_WaitForInput, cTutorialManager::NOT_SET);
    EXPECT_EQ(Current(), "Tutorial_Welcome");
    EXPECT_EQ(T(m_WelcomeText->get_text()), "Welcome to your mission briefing,\nAgent");
    EXPECT_TRUE(PageVisible("InGame"));
    EXPECT_TRUE(player->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL));

    // Before the track: the welcome page; it goes at 0.75 of the first section.
    UpdateAt(-1, 0.0f);
    EXPECT_TRUE(PageVisible("Tutorial_Welcome"));
    // 0.7 lies below the limit of 0.75 and 0.8 beyond it, so the two updates bracket the place
    // where the page goes.
    UpdateAt(0, 0.7f);
    EXPECT_TRUE(PageVisible("Tutorial_Welcome"));
    UpdateAt(0, 0.8f);
    EXPECT_FALSE(PageVisible("Tutorial_Welcome"));
    // The welcome page neither stops the run nor waits for a gesture, so the stage is the same
    // before and after it.
    EXPECT_EQ(m_Tutorial->m_Stage, cTutorialManager::RUNNING);

    // A prompt left on screen by an earlier tutorial goes at once when it starts again.
    UpdateAt(1, 0.2f);
    // Makes sure the prompt really is on screen; otherwise the check after the second Prepare
    // would pass for nothing.
    ASSERT_TRUE(PageVisible("Tutorial_Swipe_Left_Turn"));
    Prepare();
    EXPECT_FALSE(PageVisible("Tutorial_Swipe_Left_Turn"));
    EXPECT_TRUE(Errors().empty()) << AllErrors();
}

TEST_F(TutorialManagerTest, EachStopFiresOnceAtItsSectionAndProgress)
{
    Prepare();
    // Preparing shows the welcome page, so the counts are emptied after it. This is why that page
    // is missing from the expected counts at the end.
    TutorialShows().clear();
    // The rows depend on their order, as each starts from the state the one before it left. A row
    // without a page must change nothing, and nextStop is the value after the row. Sections 7 and
    // 9 hold two stops each, so there the progress has to tell them apart.
    const struct
    {
        int32_t index;
        float progress;
        const char* page; // the prompt shown, or none
        cTutorialManager::eInput input;
        int32_t nextStop;
    } rows[] = {
        {0, 0.9f, nullptr, cTutorialManager::NOT_SET, 2},
        {1, 0.15f, nullptr, cTutorialManager::NOT_SET, 2}, // not yet past 0.15
        {1, 0.2f, "Tutorial_Swipe_Left_Turn", cTutorialManager::SWIPE_LEFT, 3},
        {1, 0.2f, nullptr, cTutorialManager::NOT_SET, 3}, // the same place again: once only
        {1, 0.9f, nullptr, cTutorialManager::NOT_SET, 3},
        {2, 0.0f, nullptr, cTutorialManager::NOT_SET, 3},
        {2, 0.01f, "Tutorial_Swipe_Right_Environment", cTutorialManager::SWIPE_RIGHT, 4},
        {3, 0.35f, nullptr, cTutorialManager::NOT_SET, 4},
        {3, 0.45f, "Tutorial_Swipe_up_ lasers", cTutorialManager::SWIPE_UP, 5},
        {4, 0.45f, "Tutorial_Swipe_down_door", cTutorialManager::SWIPE_DOWN, 6},
        {5, 0.45f, "Tutorial_Swipe_down_crates", cTutorialManager::SWIPE_DOWN, 7},
        {6, 0.2f, "Tutorial_Swipe_right_turn", cTutorialManager::SWIPE_RIGHT, 8},
        {7, 0.3f, "Tutorial_Swipe_Left_Turn", cTutorialManager::SWIPE_LEFT, 9},
        {7, 0.7f, nullptr, cTutorialManager::NOT_SET, 9},
        {7, 0.8f, "Tutorial_Drone", cTutorialManager::ACTIVATE_DRONE, 10},
        {8, 0.9f, nullptr, cTutorialManager::NOT_SET, 10},
        {9, 0.35f, "Tutorial_SloMo", cTutorialManager::BUTTON, 11},
        {9, 0.4f, nullptr, cTutorialManager::NOT_SET, 11},
        {9, 0.5f, "Tutorial_Tap_to_shoot", cTutorialManager::TAP, 12},
        {10, 0.9f, nullptr, cTutorialManager::NOT_SET, 12},
        {11, 0.7f, nullptr, cTutorialManager::NOT_SET, 12},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "section " << row.index << " at " << row.progress);
        // On a quiet row the name must stay what it was. It still names the last prompt, although
        // that page has been hidden since.
        const std::string before = Current();
        // Emptied for each row, so the ShowButton count below belongs to this row alone.
        RunCallLog().clear();
        UpdateAt(row.index, row.progress);
        EXPECT_EQ(m_Tutorial->m_NextTutorialStop, row.nextStop);
        if (row.page == nullptr)
        {
            EXPECT_EQ(m_Tutorial->m_Stage, cTutorialManager::RUNNING);
            EXPECT_EQ(Current(), before);
            EXPECT_FALSE(m_Game->IsGamePaused());
            continue;
        }
        EXPECT_EQ(Current(), row.page);
        EXPECT_TRUE(PageVisible(row.page));
        EXPECT_EQ(m_Tutorial->m_WaitForInput, row.input);
        EXPECT_EQ(m_Tutorial->m_Stage, cTutorialManager::WAIT_FOR_INPUT);
        EXPECT_TRUE(m_Game->IsGamePaused());
        EXPECT_TRUE(m_Game->m_bGamePausedByTutorial);
        // The count is compared with a truth value: exactly one call on the drone's row and none
        // on the other prompts.
        EXPECT_EQ(Logged("cEasyMenu.ShowButton 24 1"), row.input == cTutorialManager::ACTIVATE_DRONE);
        // The slow-motion button may be tapped while its own prompt waits, and at no other prompt.
        EXPECT_EQ(m_Tutorial->CanTapSloMo(), row.input == cTutorialManager::BUTTON);
        // While the prompt waits nothing else fires.
        UpdateAt(row.index, row.progress);
        // This update came at the same place with the prompt still open. Had it fired another
        // stop, the number would have moved on.
        EXPECT_EQ(m_Tutorial->m_NextTutorialStop, row.nextStop);
        // The awaited gesture (or the slow-motion button) resumes the run.
        if (row.input == cTutorialManager::BUTTON)
            m_Tutorial->TapSloMoButton();
        else
            m_Tutorial->SetTutorialStage(cTutorialManager::RUNNING);
        // The page group needs a few frames to finish hiding the page, so visibility is checked
        // after them.
        Settle();
        EXPECT_FALSE(PageVisible(row.page));
        EXPECT_FALSE(m_Game->IsGamePaused());
        EXPECT_EQ(m_Tutorial->m_WaitForInput, cTutorialManager::NOT_SET);
    }

    // The outro at 0.75 of the twelfth section, shown once, without a pause.
    UpdateAt(11, 0.8f);
    // Index 11 is the twelfth section, as counting starts at 0. The last row above stood at 0.7 in
    // the same section, short of 0.75, and showed nothing.
    EXPECT_EQ(Current(), "Tutorial_Outro");
    EXPECT_TRUE(PageVisible("Tutorial_Outro"));
    EXPECT_EQ(m_Tutorial->m_Stage, cTutorialManager::RUNNING);
    EXPECT_FALSE(m_Game->IsGamePaused());
    UpdateAt(11, 0.9f);
    // The outro is not one of the numbered stops, so the number stays at 12.
    EXPECT_EQ(m_Tutorial->m_NextTutorialStop, 12);

    // The left turn is prompted twice, in sections 1 and 7, and every other page once. The whole
    // maps are compared, so an unexpected page fails the test as surely as a missing one.
    const std::map<std::string, int> expected = {
        {"Tutorial_Swipe_Left_Turn", 2}, {"Tutorial_Swipe_Right_Environment", 1}, {"Tutorial_Swipe_up_ lasers", 1},
        {"Tutorial_Swipe_down_door", 1}, {"Tutorial_Swipe_down_crates", 1},      {"Tutorial_Swipe_right_turn", 1},
        {"Tutorial_Drone", 1},           {"Tutorial_SloMo", 1},                  {"Tutorial_Tap_to_shoot", 1},
        {"Tutorial_Outro", 1}};
    EXPECT_EQ(TutorialShows(), expected);
    EXPECT_TRUE(Errors().empty()) << AllErrors();
}

TEST_F(TutorialManagerTest, OnceCompleteItHidesItsPageAndSwitchesItselfOff)
{
    Prepare();
    // Goes straight from the preparation to the outro, which shows that the outro does not depend
    // on the earlier stops having fired.
    UpdateAt(11, 0.8f);
    ASSERT_TRUE(PageVisible("Tutorial_Outro"));
    m_Tutorial->m_Stage = cTutorialManager::COMPLETE; // as the sections manager marks it
    // An ordinary frame, in which the component, left enabled by Prepare, runs its own update and
    // notices the new stage.
    Step();
    EXPECT_FALSE(PageVisible("Tutorial_Outro"));
    // Completion clears the name itself, while resuming from a prompt leaves it in place.
    EXPECT_EQ(m_Tutorial->m_CurrentPageName, nullptr);
    EXPECT_EQ(m_Tutorial->m_Stage, cTutorialManager::NOT_ACTIVE);
    EXPECT_FALSE(m_Tutorial->m_bTutorialEnabled);
    EXPECT_FALSE(m_Tutorial->get_enabled());
}

TEST_F(TutorialManagerTest, TheOrderEndsOnceAndTheFixedObstaclesComeWithTheirSections)
{
    Prepare();
    // Section numbers in the order they must be handed out, fifteen in all.
    const int32_t order[] = {17, 17, 2, 9, 17, 17, 17, 3, 17, 17, 17, 6, 6, 18, 16};
    for (int32_t expected : order)
    {
        // Asked before every fetch, the last one included, so the end must not be announced early.
        EXPECT_FALSE(m_Tutorial->WasLastSectionPlaced());
        // 0 does not occur in the order, so a call that left the number untouched would fail at
        // once.
        int32_t number = 0;
        eSectionType type = TYPE_STRAIGHT;
        m_Tutorial->GetNextSectionNumber(number, type);
        EXPECT_EQ(number, expected);
        // Number 3 is the right turn, number 2 the left turn, and all the others are straight.
        EXPECT_EQ(type, expected == 3 ? TYPE_TURN_RIGHT : expected == 2 ? TYPE_TURN_LEFT : TYPE_STRAIGHT);
    }
    // Answers true once. That first call also ends the tutorial's placement of sections, so asking
    // again gives false.
    EXPECT_TRUE(m_Tutorial->WasLastSectionPlaced());
    EXPECT_FALSE(m_Tutorial->m_bTutorialSectionPlacement);
    EXPECT_FALSE(m_Tutorial->WasLastSectionPlaced());

    struct Item
    {
        std::string name;
        eSetObjectType type;
        float x, y, z;
    };
    // The items expected for each section index. A section without an entry must get an empty
    // list. Section 6 has three crates side by side at x = -2, 0 and 2.
    const std::map<int32_t, std::vector<Item>> sets = {
        {4, {{"Laser", OBJECT_JUMP_3, 0, 0, 0}}},
        {5, {{"Slide", OBJECT_SLIDE, 0, 0, 0}}},
        {6,
         {{"Crate", OBJECT_DESTRUCTIBLE_CRATE, -2, 0, 0},
          {"Crate", OBJECT_DESTRUCTIBLE_CRATE, 0, 0, 0},
          {"Crate", OBJECT_DESTRUCTIBLE_CRATE, 2, 0, 0}}},
        {9, {{"Laser", OBJECT_JUMP_3, 0, 0, 0}}},
        {10, {{"Gadget", OBJECT_GADGET, 0, 2.5f, 19}}},
    };
    // Runs to 16, past the last index of the fifteen-entry order (14), so sections beyond the end
    // are shown to get no items either.
    for (int32_t section = 0; section <= 16; ++section)
    {
        SCOPED_TRACE(section);
        // A new list for every section, so that items from one section cannot add to the count of
        // the next.
        auto* list = static_cast<cSetItemList*>(Managed::ListNew(Managed::ClassOf<cSetItemList>(), 4));
        m_Tutorial->GetSetItems(&list, section);
        const auto found = sets.find(section);
        const std::vector<Item> expected = found != sets.end() ? found->second : std::vector<Item>{};
        // Must hold before the loop reads elements by index; a shorter list would otherwise be
        // read past its end.
        ASSERT_EQ(list->m_Size, static_cast<int32_t>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
        {
            // The call gives the address of the slot and not the item, hence the cast to a pointer
            // to a pointer and the dereference.
            cSetItem* item = *static_cast<cSetItem**>(Managed::ListElementAddress(list, static_cast<int32_t>(i)));
            EXPECT_EQ(T(item->m_PrefabName), expected[i].name);
            EXPECT_EQ(T(item->m_PrefabPath), "");
            EXPECT_EQ(item->m_SetObjectType, expected[i].type);
            EXPECT_FLOAT_EQ(item->m_Position.x, expected[i].x);
            EXPECT_FLOAT_EQ(item->m_Position.y, expected[i].y);
            EXPECT_FLOAT_EQ(item->m_Position.z, expected[i].z);
        }
    }
}
} // namespace
} // namespace RunTests
