// The one button script over the run's real managers in a test level: one row per button kind with
// what the managers were asked (the run's call log in order, the sounds, the music, the pause,
// the pages on show) and the touch input reset after every click; the refusals while pages open or
// a menu page switch runs; the five-times multiplier's remaining balance; the tutorial's drone and
// slow-motion steps.
#include "Game/Run/tests/RunTestSupport.h"

#include "Game/Progression/SaveDataManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/UI/Button.h"
#include "Game/Run/Drone.h"
#include "Game/VirtualGoods/StoreInventory.h"

#include <optional>

namespace
{
using namespace RunTests;

class GameButtonTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        // The pages the buttons open, each in a group of its own (the hub's is the root).
        std::vector<cUIPageGroup*> groups;
        for (auto [group, page, type] : {std::tuple{"HubGroup", "HUB", GROUP_TYPE_ROOT_LEVEL},
                                         std::tuple{"PauseGroup", "pause_ui_page", GROUP_TYPE_OVERLAY},
                                         std::tuple{"GemsGroup", "Gradient_BG_Gems", GROUP_TYPE_OVERLAY},
                                         std::tuple{"FilmsGroup", "Gradient_BG_Microfilms", GROUP_TYPE_OVERLAY},
                                         std::tuple{"MissionsGroup", "Mission_Objectives", GROUP_TYPE_OVERLAY},
                                         std::tuple{"CreditsGroup", "Credits", GROUP_TYPE_OVERLAY},
                                         std::tuple{"ShopGroup", "gadget", GROUP_TYPE_OVERLAY}})
        {
            ::GameObject* groupObject = CreateGameObject(group, 1, 0, "RectTransform", nullptr);
            m_RunObjects.push_back(groupObject->GetInstanceID());
            cUIPageGroup* made = AddScript<cUIPageGroup>(*groupObject);
            made->m_GroupType = type;
            ::GameObject* pageObject = CreateGameObject(page, 1, 0, "RectTransform", nullptr);
            m_RunObjects.push_back(pageObject->GetInstanceID());
            pageObject->GetTransform().SetParent(&groupObject->GetTransform());
            auto* pages = static_cast<Managed::Array<cUIPage*>*>(Managed::ArrayNew(Managed::ClassOf<cUIPage>(), 1));
            (*pages)[0] = AddScript<cUIPage>(*pageObject);
            made->m_PageList = pages;
            groups.push_back(made);
        }
        auto* list = static_cast<Managed::Array<cUIPageGroup*>*>(
            Managed::ArrayNew(Managed::ClassOf<cUIPageGroup>(), static_cast<int>(groups.size())));
        for (size_t i = 0; i < groups.size(); ++i)
            (*list)[static_cast<int>(i)] = groups[i];
        m_UI->m_UIPageGroups = list;

        MakeLevel();
        // The run's input, tutorial and popups sit on objects of their own that never wake: each
        // test sets the state it needs.
        ::GameObject& idle = Native("Idle managers", false);
        m_Input = AddScript<cInputManager>(idle);
        m_Game->m_InputManager = m_Input;
        m_Tutorial = AddScript<cTutorialManager>(idle);
        m_Game->m_TutorialManager = m_Tutorial;
        m_Popups = AddScript<cPopupManager>(idle);
        cPopupManager::m_Instance = m_Popups;
        // Saves are counted, not written.
        m_Saves = static_cast<cSaveDataManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataManager>()));
        m_Handles.push_back(Managed::GCHandleNew(m_Saves));
        m_Saves->m_RegistrationComplete = m_Saves->m_KeysChecked = m_Saves->m_KeysValid = true;
        cSaveDataManager::m_Instance = m_Saves;
        // The drone's parts, as the level's drone has them.
        ::GameObject& droneObject =
            *static_cast<::Component*>(static_cast<Managed::WrapperObject*>(static_cast<OrvexEngine::Component*>(m_Drone))->m_CachedPtr)
                 ->GetGameObjectPtr();
        for (auto [field, name] : {std::pair{&m_Drone->m_DroneObject, "Drone Model"}, std::pair{&m_Drone->m_DroneLensBeam, "Lens Beam"},
                                   std::pair{&m_Drone->m_DestroyObstacleEffect, "Destroy Effect"}})
        {
            ::GameObject& part = Native(name, false);
            part.GetTransform().SetParent(&droneObject.GetTransform());
            *field = UiEventTest::UiWorld::Wrap(part);
        }
        m_Drone->m_Animations = AddScript<cDroneAnimator>(droneObject);
        m_Drone->m_fDuration = 1.0f;
        Step(3); // the starts, the UI's set-up
        ASSERT_NE(m_Game->m_AudioManager, nullptr);
        ASSERT_NE(m_Game->m_BoostsManager, nullptr);
        ASSERT_TRUE(m_Game->m_StartCounter);
        RunCallLog().clear();
    }

    void TearDown() override
    {
        cPopupManager::m_Instance = nullptr;
        cSaveDataManager::m_Instance = nullptr;
        RunTest::TearDown();
    }

    // A click: the tracked touch and mouse press are set first, so the reset shows.
    void Press(eButton kind)
    {
        m_Input->m_bTouchBegun = true;
        m_Input->m_bMousePressed = true;
        m_Button->m_ButtonType = kind;
        m_Button->ButtonPressed();
        EXPECT_FALSE(m_Input->m_bTouchBegun) << "the input is reset after every click";
        EXPECT_FALSE(m_Input->m_bMousePressed);
    }

    // The pages showing or shown, in the groups' order.
    std::vector<std::string> PagesOn() const
    {
        std::vector<std::string> on;
        for (const char* page : {"HUB", "pause_ui_page", "Gradient_BG_Gems", "Gradient_BG_Microfilms", "Mission_Objectives",
                                 "Credits", "gadget"})
            if (m_UI->IsPageVisibleOrBecomingVisible(S(page)))
                on.push_back(page);
        return on;
    }

    cButton* MakeButton()
    {
        ::GameObject& object = Native("Button", true);
        return AddScript<cButton>(object);
    }

    void SetUpButton() { m_Button = MakeButton(); }

    cInputManager* m_Input = nullptr;
    cTutorialManager* m_Tutorial = nullptr;
    cPopupManager* m_Popups = nullptr;
    cSaveDataManager* m_Saves = nullptr;
    cButton* m_Button = nullptr;
};

struct ButtonCase
{
    const char* name;
    eButton kind;
    std::vector<std::string> calls; // the run's call log, in order
    int sounds;                     // sounds asked for (a page's show adds its transition sound first)
    int lastSound;                  // the last one (-1: none)
    int music;                      // the music asked for (-1: none)
    bool paused;
    bool exitedViaPause;
    bool musicOn;
    bool soundOn;
    std::vector<std::string> pages; // on show after the click
};

std::ostream& operator<<(std::ostream& out, const ButtonCase& c)
{
    return out << c.name;
}

class GameButtonKindTest : public GameButtonTest, public ::testing::WithParamInterface<ButtonCase>
{
};

TEST_P(GameButtonKindTest, ActsAsItsKindSaysThenResetsTheInput)
{
    const ButtonCase& c = GetParam();
    SetUpButton();
    const int soundsBefore = m_Audio->m_SoundsPlayed;
    m_Audio->m_LastSound = -1;
    m_Audio->m_LastMusic = -1;
    RunCallLog().clear();
    Press(c.kind);
    EXPECT_EQ(RunCallLog(), c.calls);
    EXPECT_EQ(m_Audio->m_SoundsPlayed - soundsBefore, c.sounds);
    EXPECT_EQ(m_Audio->m_LastSound, c.lastSound);
    EXPECT_EQ(m_Audio->m_LastMusic, c.music);
    EXPECT_EQ(m_Game->m_bGamePaused, c.paused);
    EXPECT_EQ(m_Game->m_bGamePausedByPlayer, c.paused);
    EXPECT_EQ(m_Game->m_bExitedViaPause, c.exitedViaPause);
    EXPECT_EQ(m_Game->m_bMusicEnabled, c.musicOn);
    EXPECT_EQ(m_Game->m_bSoundEnabled, c.soundOn);
    EXPECT_EQ(PagesOn(), c.pages);
    EXPECT_EQ(AllErrors(), "");
}

const int kPress = UI_BUTTON_PRESS;
const int kConfirm = UI_CONFIRM;
const int kBack = UI_BACK;
const int kMenuMusic = static_cast<int>(eMusic::MENU);

INSTANTIATE_TEST_SUITE_P(
    Kinds, GameButtonKindTest,
    ::testing::Values(
        ButtonCase{"PauseHome", eButton::PAUSE_HOME, {"cTutorialManager.SetTutorialStage 0"}, 1, kConfirm, kMenuMusic, false, true, true, true, {}},
        ButtonCase{"InGamePause", eButton::INGAME_PAUSE, {"cStartCounter.CancelCounter"}, 2, kPress, -1, true, false, true, true,
                   {"pause_ui_page"}},
        ButtonCase{"TapToPlay", eButton::TAP_TO_PLAY, {"cEasyMenu.ButtonPlayPressed"}, 0, -1, -1, false, false, true, true, {}},
        ButtonCase{"ShowGems", eButton::SHOW_IAP_GEMS, {}, 2, kPress, -1, false, false, true, true, {"Gradient_BG_Gems"}},
        ButtonCase{"ShowMicrofilms", eButton::SHOW_IAP_MICROFILMS, {}, 2, kPress, -1, false, false, true, true, {"Gradient_BG_Microfilms"}},
        ButtonCase{"ShowMissions", eButton::SHOW_MISSIONS, {}, 2, kPress, -1, false, false, true, true, {"Mission_Objectives"}},
        ButtonCase{"CloseAllPopups", eButton::CLOSE_ALL_POPUPS, {}, 0, -1, -1, false, false, true, true, {}},
        ButtonCase{"ToggleMusicWithoutASound", eButton::TOGGLE_MUSIC, {}, 0, -1, -1, false, false, false, true, {}},
        ButtonCase{"ToggleSoundThenThePressSound", eButton::TOGGLE_SOUND, {}, 1, kPress, -1, false, false, true, false, {}},
        ButtonCase{"Tutorial", eButton::TUTORIAL, {}, 1, kConfirm, -1, false, false, true, true, {}},
        ButtonCase{"Credits", eButton::CREDITS, {}, 1, kPress, -1, false, false, true, true, {"Credits"}},
        ButtonCase{"DefaultPress", eButton::DEFAULT_BUTTON_PRESS, {}, 1, kPress, -1, false, false, true, true, {}},
        ButtonCase{"DefaultCancel", eButton::DEFAULT_BUTTON_CANCEL, {}, 1, kBack, -1, false, false, true, true, {}},
        ButtonCase{"DefaultConfirm", eButton::DEFAULT_BUTTON_CONFIRM, {}, 1, kConfirm, -1, false, false, true, true, {}},
        ButtonCase{"Shop", eButton::SHOP, {}, 1, kPress, -1, false, false, true, true, {"gadget"}},
        ButtonCase{"AirDropDoesNothing", eButton::INGAME_AIRDROP, {}, 0, -1, -1, false, false, true, true, {}},
        ButtonCase{"BuyDroneDoesNothing", eButton::INGAME_BUY_DRONE, {}, 0, -1, -1, false, false, true, true, {}},
        ButtonCase{"UnsetDoesNothing", eButton::COUNT, {}, 0, -1, -1, false, false, true, true, {}},
        ButtonCase{"SlowMotionOutsideTheTutorial", eButton::INGAME_SLOMO, {"cBoostsManager.EnableBoost 2", "cEasyMenu.HideButton 2"}, 0,
                   -1, -1, false, false, true, true, {}}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

cUIPage* PageNamed(cUIManager* ui, const char* name)
{
    return OrvexEngine::Ref<cUIPageGroup>(ui->FindGroup(Managed::StringNew(name)))->GetPage(Managed::StringNew(name));
}

TEST_F(GameButtonTest, TheGemsButtonWaitsWhileTheMissionsPageComesIn)
{
    SetUpButton();
    Press(eButton::SHOW_MISSIONS);
    cUIPage* missions = PageNamed(m_UI, "Mission_Objectives");
    // Still animating in.
    missions->m_State = PAGE_STATE_SHOWING;
    const int sounds = m_Audio->m_SoundsPlayed;
    Press(eButton::SHOW_IAP_GEMS);
    EXPECT_FALSE(m_UI->IsPageVisibleOrBecomingVisible(S("Gradient_BG_Gems")));
    EXPECT_EQ(m_Audio->m_SoundsPlayed, sounds) << "a refused click plays nothing";
    missions->m_State = PAGE_STATE_VISIBLE;
    Step(); // its group's wait for the first page ends
    Press(eButton::SHOW_IAP_GEMS);
    EXPECT_TRUE(m_UI->IsPageVisibleOrBecomingVisible(S("Gradient_BG_Gems")));
    EXPECT_EQ(m_Audio->m_LastSound, static_cast<int>(UI_BUTTON_PRESS));
}

TEST_F(GameButtonTest, TheFiveTimesMultiplierShowsTheRemainingBalanceOnItsButton)
{
    SetUpButton();
    Managed::StringObject* item = S("5X_Multiplier");
    KestroKit::StoreInventory::GiveItem("5X_Multiplier", 3);
    Step(); // the balance reaches the cache by the kit's events
    // As at a run's start: the balance is read from the item itself, not from a change event's
    // copy (the kit's copy follows a change only when its event arrives, a frame later).
    KestroKit::StoreInventory::localItemBalances.erase("5X_Multiplier");
    const int32_t before = m_Store->GetItemBalance(item);
    ASSERT_GE(before, 1);
    Press(eButton::INGAME_PLUS_5_MULTIPLIER);
    EXPECT_EQ(m_Store->GetItemBalance(item), before - 1);
    EXPECT_EQ(RunCallLog(), std::vector<std::string>{"cEasyMenu.HideButton 17 " + std::to_string(before - 1)});
    EXPECT_EQ(m_PlayerRecord->GetSaveData()->m_TemporaryMultiplier, 5.0f);
    EXPECT_EQ(m_Game->m_ScoreMultiplier, m_PlayerRecord->GetSaveData()->GetScoreMultiplier(true));
    EXPECT_EQ(m_Audio->m_LastSound, static_cast<int>(UI_BUTTON_PRESS));
}

// The kit answers a balance from its copy, which follows a take only when the take's event
// arrives a frame later: the button still shows what the take leaves, down to the last one.
TEST_F(GameButtonTest, TheFiveTimesMultiplierShowsWhatTheTakeLeavesWhileTheKitsCopyLags)
{
    SetUpButton();
    Managed::StringObject* item = S("5X_Multiplier");
    KestroKit::StoreInventory::GiveItem("5X_Multiplier", 2);
    Step(); // the balance reaches the kit's copy
    ASSERT_EQ(KestroKit::StoreInventory::localItemBalances.count("5X_Multiplier"), 1u);
    const int32_t before = m_Store->GetItemBalance(item);
    ASSERT_GE(before, 2);
    for (int32_t left = before - 1; left >= before - 2; --left)
    {
        SCOPED_TRACE(left);
        RunCallLog().clear();
        Press(eButton::INGAME_PLUS_5_MULTIPLIER);
        EXPECT_EQ(RunCallLog(), std::vector<std::string>{"cEasyMenu.HideButton 17 " + std::to_string(left)});
        Step(); // the take's event
        EXPECT_EQ(m_Store->GetItemBalance(item), left);
    }
}

TEST_F(GameButtonTest, PauseHomeAndPlayAreRefusedWhileAGroupOpensItsFirstPage)
{
    SetUpButton();
    ASSERT_TRUE(m_UI->TryShowPage(S("Credits"), true));
    ASSERT_TRUE(m_UI->IsWaitingForPages()) << "the group waits for its first page until its next update";
    const int sounds = m_Audio->m_SoundsPlayed;
    for (eButton kind : {eButton::INGAME_PAUSE, eButton::PAUSE_HOME, eButton::TAP_TO_PLAY})
    {
        RunCallLog().clear();
        Press(kind);
        EXPECT_EQ(RunCallLog(), std::vector<std::string>{}) << static_cast<int>(kind);
    }
    EXPECT_FALSE(m_Game->m_bGamePaused);
    EXPECT_FALSE(m_Game->m_bExitedViaPause);
    EXPECT_EQ(m_Audio->m_SoundsPlayed, sounds);
    Step();
    ASSERT_FALSE(m_UI->IsWaitingForPages());
    Press(eButton::INGAME_PAUSE);
    EXPECT_TRUE(m_Game->m_bGamePaused);
    EXPECT_TRUE(m_UI->IsPageVisibleOrBecomingVisible(S("pause_ui_page")));
}

TEST_F(GameButtonTest, PlayOnTheShownHubStartsTheIntroRunAndARefusedPlayKeepsTheHub)
{
    SetUpButton();
    // Before the UI has loaded the menu refuses, and the hub stays on show.
    ASSERT_TRUE(m_UI->TryShowPage(S("HUB"), true));
    Step(2);
    ASSERT_TRUE(m_UI->IsPageVisible(S("HUB")));
    m_UI->m_bLoaded = false;
    Press(eButton::TAP_TO_PLAY);
    EXPECT_FALSE(m_Game->m_bIntroRunStarted);
    EXPECT_TRUE(m_UI->IsPageVisible(S("HUB")));
    // Loaded: every page is hidden and the intro run starts.
    m_UI->m_bLoaded = true;
    // The boot's loading screen has finished.
    ASSERT_TRUE(m_Game->m_FullScreenUI);
    m_Game->m_FullScreenUI->m_State = eFullsceenState::IDLE;
    RunCallLog().clear();
    Press(eButton::TAP_TO_PLAY);
    EXPECT_TRUE(m_Game->m_bIntroRunStarted);
    EXPECT_FALSE(m_UI->IsPageVisibleOrBecomingVisible(S("HUB")));
    ASSERT_FALSE(RunCallLog().empty());
    EXPECT_EQ(RunCallLog().front(), "cEasyMenu.ButtonPlayPressed");
}

TEST_F(GameButtonTest, InTheTutorialTheDroneActsOnceAtItsStep)
{
    SetUpButton();
    m_Tutorial->m_bTutorialEnabled = true;
    m_Tutorial->m_Stage = cTutorialManager::RUNNING;
    Press(eButton::INGAME_USE_DRONE);
    EXPECT_FALSE(m_Controller->IsDroneActivated()) << "not at the drone step";
    m_Tutorial->m_Stage = cTutorialManager::WAIT_FOR_INPUT;
    m_Tutorial->m_WaitForInput = cTutorialManager::ACTIVATE_DRONE;
    RunCallLog().clear();
    Press(eButton::INGAME_USE_DRONE);
    EXPECT_TRUE(m_Controller->IsDroneActivated());
    EXPECT_TRUE(m_Controller->IsDroneOnCooldown());
    EXPECT_EQ(m_Tutorial->m_Stage, cTutorialManager::RUNNING);
    std::vector<std::string> menu;
    for (const std::string& call : RunCallLog())
        if (call.rfind("cEasyMenu.HideButton", 0) == 0 || call.rfind("cTutorialManager.", 0) == 0)
            menu.push_back(call);
    EXPECT_EQ(menu, (std::vector<std::string>{"cTutorialManager.SetTutorialStage 1", "cEasyMenu.HideButton 24 0"}));
    // The same step again: the drone is active, so nothing happens.
    m_Tutorial->m_Stage = cTutorialManager::WAIT_FOR_INPUT;
    m_Tutorial->m_WaitForInput = cTutorialManager::ACTIVATE_DRONE;
    RunCallLog().clear();
    Press(eButton::INGAME_USE_DRONE);
    EXPECT_EQ(m_Tutorial->m_Stage, cTutorialManager::WAIT_FOR_INPUT);
    EXPECT_EQ(RunCallLog(), std::vector<std::string>{});
}

TEST_F(GameButtonTest, InTheTutorialSlowMotionActsOnlyAtTheButtonPrompt)
{
    SetUpButton();
    m_Tutorial->m_bTutorialEnabled = true;
    m_Tutorial->m_Stage = cTutorialManager::WAIT_FOR_INPUT;
    m_Tutorial->m_WaitForInput = cTutorialManager::SWIPE_LEFT;
    RunCallLog().clear();
    Press(eButton::INGAME_SLOMO);
    EXPECT_EQ(RunCallLog(), std::vector<std::string>{});
    m_Tutorial->m_WaitForInput = cTutorialManager::BUTTON;
    Press(eButton::INGAME_SLOMO);
    EXPECT_EQ(RunCallLog(), (std::vector<std::string>{"cTutorialManager.SetTutorialStage 1", "cBoostsManager.EnableBoost 2",
                                                      "cEasyMenu.HideButton 2"}));
}
} // namespace
