// What the track asks of the run's classes: the tutorial's section order and stages, the shooting
// switch at a base and the starting area kept for a store that cannot answer.
#include "Game/Run/tests/RunPreferencesTestSupport.h"
#include "Game/Run/tests/RunTestSupport.h"

#include "Game/UI/UIPageGroup.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/PlayerPrefs.h"

namespace RunTests
{
namespace
{
// Each test starts on a level whose objects have woken and run their first frame, with preferences
// in a folder of its own. The tests then call the tutorial, shooting and tweakables code directly
// and step no further frames, so what they check is what the call itself did.
class RunTrackOperationsTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        // Made before the level, so that whatever wakes or starts in it already sees the test's
        // preferences and not the process's.
        m_Preferences = std::make_unique<PreferencesFolder>();
        MakeLevel();
        Step(); // Start
        RunCallLog().clear();
        OrvexEngine::PlayerPrefs::DeleteKey(S("backup_starting_area"));
        // RunTest's saved tweakables do not include the shot count, so this fixture keeps it and
        // puts it back itself.
        m_SavedShots = cTweakables::m_NumberOfShots;
    }
    void TearDown() override
    {
        cTweakables::m_NumberOfShots = m_SavedShots;
        RunTest::TearDown();
        // The folder goes last: the level's objects are destroyed in RunTest::TearDown while the
        // preferences still exist.
        m_Preferences.reset();
    }

    // Both managers are reached through the game manager's fields, so these helpers work only once
    // MakeLevel has run.
    cTutorialManager* Tutorial() { return m_Game->m_TutorialManager.Get(); }
    cShootingManager* Shooting() { return m_Game->m_pShootingManager.Get(); }

    // A page object under a group object that the UI manager finds under the page's name, in the
    // state given.
    cUIPage* AddPage(const char* name, ePageState state)
    {
        ::GameObject& groupObject = Native("Tutorial pages", true);
        auto* group = AddScript<cUIPageGroup>(groupObject);
        ::GameObject& pageObject = Native(name, true);
        pageObject.GetTransform().SetParent(&groupObject.GetTransform());
        auto* page = AddScript<cUIPage>(pageObject);
        page->m_State = state;
        // The lookup takes two steps, page name to group and then page name to page, so the same
        // name is entered in both dictionaries. Only a visible page also puts its group in the
        // active list.
        Managed::DictionarySet(group->m_Pages, S(name), page);
        Managed::DictionarySet(m_UI->m_PageGroups, S(name), group);
        if (state == PAGE_STATE_VISIBLE)
            Managed::ListAdd(m_UI->m_ActivePageGroup, &group);
        return page;
    }

    std::unique_ptr<PreferencesFolder> m_Preferences;
    int32_t m_SavedShots = 0;
};

TEST_F(RunTrackOperationsTest, TheTutorialHandsOutItsOrderWithTheTurnsTypesThenRaisesPastTheEnd)
{
    // Section 3 is the right turn and section 2 the left one; the other numbers here come out
    // straight. The order is deliberately not ascending, so the type must follow the section
    // number and not the position.
    const int32_t order[] = {0, 1, 3, 5, 2, 17};
    auto* numbers = static_cast<Managed::Array<int32_t>*>(Managed::ArrayNew(Managed::Corlib().m_Int32, 6));
    for (int i = 0; i < 6; ++i)
        (*numbers)[i] = order[i];
    Tutorial()->m_SectionOrder = numbers;
    const eSectionType types[] = {TYPE_STRAIGHT, TYPE_STRAIGHT, TYPE_TURN_RIGHT, TYPE_STRAIGHT, TYPE_TURN_LEFT, TYPE_STRAIGHT};
    for (int i = 0; i < 6; ++i)
    {
        // Neither starting value is ever an expected answer, so a call that left an output
        // unwritten would fail.
        int32_t number = -1;
        eSectionType type = TYPE_TURN_BOTH;
        Tutorial()->GetNextSectionNumber(number, type);
        EXPECT_EQ(number, order[i]) << i;
        EXPECT_EQ(type, types[i]) << i;
    }
    EXPECT_EQ(Tutorial()->m_CurrentSectionNumber, 6);
    // The seventh call must raise before it writes anything: both outputs keep these values and
    // the position stays at 6.
    int32_t number = 42;
    eSectionType type = TYPE_TURN_BOTH;
    try
    {
        Tutorial()->GetNextSectionNumber(number, type);
        ADD_FAILURE() << "no exception past the end";
    }
    catch (const Managed::ManagedException& e)
    {
        EXPECT_EQ(Managed::ObjectGetClass(e.Get()), Managed::Corlib().m_IndexOutOfRangeException);
    }
    EXPECT_EQ(number, 42);
    EXPECT_EQ(type, TYPE_TURN_BOTH);
    EXPECT_EQ(Tutorial()->m_CurrentSectionNumber, 6);
}

TEST_F(RunTrackOperationsTest, APromptPausesTheGameAndRunningResumesItAndHidesThePromptsPage)
{
    // MakeLevel adds no input manager, so the test supplies one.
    m_Game->m_InputManager = AddScript<cInputManager>(Native("Input", true));
    cUIPage* page = AddPage("tutorial_SwipeUp", PAGE_STATE_VISIBLE);
    Tutorial()->m_CurrentPageName = S("tutorial_SwipeUp");
    // The awaited input is set before the stage: entering WAIT_FOR_INPUT keeps it, while entering
    // RUNNING resets it to NOT_SET.
    Tutorial()->m_WaitForInput = cTutorialManager::SWIPE_UP;
    Tutorial()->SetTutorialStage(cTutorialManager::WAIT_FOR_INPUT);
    EXPECT_TRUE(m_Game->IsGamePaused());
    EXPECT_TRUE(m_Game->m_bGamePausedByTutorial);
    EXPECT_EQ(Tutorial()->m_Stage, cTutorialManager::WAIT_FOR_INPUT);
    EXPECT_EQ(Tutorial()->m_WaitForInput, cTutorialManager::SWIPE_UP);

    Tutorial()->SetTutorialStage(cTutorialManager::RUNNING);
    EXPECT_FALSE(m_Game->IsGamePaused());
    EXPECT_FALSE(m_Game->m_bGamePausedByTutorial);
    EXPECT_EQ(Tutorial()->m_Stage, cTutorialManager::RUNNING);
    EXPECT_EQ(Tutorial()->m_WaitForInput, cTutorialManager::NOT_SET);
    EXPECT_FALSE(m_UI->IsPageVisibleOrBecomingVisible(S("tutorial_SwipeUp")));
    EXPECT_NE(page->m_State, PAGE_STATE_VISIBLE);

    // Another stage is only stored.
    Tutorial()->SetTutorialStage(cTutorialManager::COMPLETE);
    EXPECT_FALSE(m_Game->IsGamePaused());
    EXPECT_EQ(Tutorial()->m_Stage, cTutorialManager::COMPLETE);
}

TEST_F(RunTrackOperationsTest, EachBaseNeedsAFifthMoreWholeShotsThanTheOneBefore)
{
    // The fraction is dropped at every base, not once at the end: 12 gives 14.4, so 14; 14 gives
    // 16.8, so 16; 16 gives 19.2, so 19. Compounding without dropping would give 17 and 20 for the
    // last two.
    const int32_t expected[] = {10, 12, 14, 16, 19};
    for (int32_t base = 0; base < 5; ++base)
        EXPECT_EQ(cShootingManager::ShotsRequiredForBase(10, base), expected[base]) << base;
}

TEST_F(RunTrackOperationsTest, ShootingOnCountsEachBaseAndShowsTheTapToShootPage)
{
    cTweakables::m_NumberOfShots = 10;
    cShootingManager& shooting = *Shooting();
    // Leftovers of an earlier base, so that the resets below can be seen.
    shooting.m_NumberOfShots = 7;
    shooting.m_bBaseDestroyedShown = true;
    shooting.m_bFirstTankMarked = true;
    shooting.SetShootingActive(true);
    EXPECT_TRUE(shooting.IsShootingActive());
    // The requirement uses the count of bases before this one: base 0 needs 10 shots, and only
    // then does the number become 1. The second switch-on therefore asks for base 1, which needs
    // 12.
    EXPECT_EQ(shooting.m_ShotsRequired, 10);
    EXPECT_EQ(shooting.m_BaseNumber, 1);
    EXPECT_EQ(shooting.m_NumberOfShots, 0);
    EXPECT_FALSE(shooting.m_bBaseDestroyedShown);
    EXPECT_FALSE(shooting.m_bFirstTankMarked);
    EXPECT_TRUE(shooting.m_bAnimateTapToShoot);
    EXPECT_FLOAT_EQ(shooting.m_fAnimateTapToShootTimer, 1.5f);
    EXPECT_TRUE(m_Camera->m_bShooting) << "the camera shakes for the shooting";

    // Switching on again without switching off still counts as a new base.
    shooting.SetShootingActive(true);
    EXPECT_EQ(shooting.m_BaseNumber, 2);
    EXPECT_EQ(shooting.m_ShotsRequired, 12);
    // This world has no pages: the UI manager names the page it was asked for.
    const std::vector<std::string> errors = RecordingScripts::LogCapture::Messages(kLogTypeError);
    // One complaint for each switch-on. The raw messages are read because Errors() leaves out this
    // very complaint.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Page with page name ingame_TapToShootPage can not be found"), 2);
}

TEST_F(RunTrackOperationsTest, ShootingOffClearsTheFlagsAndHidesTheShootingBar)
{
    cShootingManager& shooting = *Shooting();
    shooting.SetShootingActive(true);
    shooting.m_bShootingAllowed = true;
    shooting.m_NumberOfShots = 4;
    shooting.m_bBaseDestroyedShown = true;
    shooting.m_bFirstTankMarked = true;
    // Cleared after switching on, so the HideBar call found below can only come from switching
    // off.
    RunCallLog().clear();
    shooting.SetShootingActive(false);
    EXPECT_FALSE(shooting.IsShootingActive());
    EXPECT_FALSE(shooting.m_bShootingAllowed);
    EXPECT_FALSE(shooting.m_bFirstTankMarked);
    EXPECT_FALSE(shooting.m_bBaseDestroyedShown);
    EXPECT_EQ(shooting.m_NumberOfShots, 0);
    EXPECT_EQ(shooting.m_BaseNumber, 1); // the bases met stay counted
    EXPECT_TRUE(Logged("cEasyMenu.HideBar 0"));
}

TEST_F(RunTrackOperationsTest, TheBackupStartingAreaIsTheStoredOneOrJungle)
{
    // SetUp deleted the key, so this is the answer when nothing is stored.
    EXPECT_EQ(cTweakables::GetBackupStartingArea(), eEnvironment::JUNGLE);
    OrvexEngine::PlayerPrefs::SetInt(S("backup_starting_area"), 2);
    EXPECT_EQ(cTweakables::GetBackupStartingArea(), eEnvironment::SNOW);
    OrvexEngine::PlayerPrefs::SetInt(S("backup_starting_area"), 1);
    EXPECT_EQ(cTweakables::GetBackupStartingArea(), eEnvironment::TOWN);
    // A value naming no environment (a damaged preferences file) starts in JUNGLE, with a warning.
    for (int32_t bad : {-1, 4, 5, 99})
    {
        // The speed table has six entries, yet 4 and 5 are refused too: its length does not tell
        // which areas are valid.
        OrvexEngine::PlayerPrefs::SetInt(S("backup_starting_area"), bad);
        EXPECT_EQ(cTweakables::GetBackupStartingArea(), eEnvironment::JUNGLE) << bad;
    }
    const std::vector<std::string> warnings = RecordingScripts::LogCapture::Messages(kLogTypeWarning);
    // The warning quotes the refused value; only the one for 99, the last tried, is looked for.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "\"backup_starting_area\" holds 99, no environment: starting in JUNGLE"),
              warnings.end());
}
} // namespace
} // namespace RunTests
