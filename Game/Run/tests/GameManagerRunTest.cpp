// The game manager's run on the run world: score and gems, speed and the floating origin, the run
// sequence (intro, run, death, the continue's stages, game over, restart), the application pause,
// the laser deaths, the gem cloner on the game's catalogue, and Start's missing-reference lines.
#include "Game/Run/tests/RunTestSupport.h"
#include "Game/Run/tests/BoostTestSupport.h"

#include "Game/UI/UIPageGroup.h"
#include "Game/UI/UITabs.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Vector3.h"

#include <cmath>

namespace RunTests
{
namespace
{
// Takes a game manager through its run and compares statistics, speed, timers and the calls
// recorded from its neighbours with worked-out values. SetUp fills the runner's animation times,
// lets one frame run Start and then clears the call log, so that Logged reports what the test
// itself caused. Tests either call one method directly or step frames and let the manager move
// through intro, run, death and continue. Statistics pile up in the shared m_Stats, so tests that
// loop over cases reset the current game or compare differences. The two later fixtures leave out
// this SetUp, because they need to shape the level before Start.
class GameManagerRunTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        MakeLevel();
        auto* times = static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, 8));
        // The entries run 1.0, 1.25, 1.5 up to 2.75 and no two are equal, so a dead timer of 1.5
        // or 2.0 tells which entry was taken.
        for (int i = 0; i < 8; ++i)
            (*times)[i] = 1.0f + 0.25f * static_cast<float>(i);
        m_Runner->m_fAnimationTime = times;
        Step(); // Start
        RunCallLog().clear();
    }

    // The level-up score's total: what reached the level plus what waits for the store's sync.
    double LevelScore(const char* scoreId)
    {
        // Nothing is taken from the level or the queue by reading, so the total keeps growing over
        // a test; callers with several cases subtract an earlier reading.
        double total = 0.0;
        try
        {
            if (KestroKit::LevelUp::Level* level = KestroKit::LevelUp::KestroLevelUp::GetLevel(S("mainLevel")))
                if (KestroKit::LevelUp::Score* score = level->GetScore(S(scoreId)))
                    total += score->m_Value;
        }
        catch (const Managed::ManagedException&)
        {
            // no level-up world: everything waits in the queue
        }
        Managed::List<Quillon::sQueuedLevelUpActions*>* queued = Quillon::cQuilStoreManager::QueuedLevelUpActions();
        for (int32_t i = 0; i < queued->m_Size; ++i)
        {
            // The list stores references, so the element's address is that of a pointer and has to
            // be read once more to get the action.
            Quillon::sQueuedLevelUpActions* action =
                *static_cast<Quillon::sQueuedLevelUpActions**>(Managed::ListElementAddress(queued, i));
            // The queue also carries other kinds of action and other scores, which must not be
            // added in.
            if (action->m_Action == Quillon::LEVEL_INC_SCORE && T(action->m_ScoreType) == scoreId)
                total += action->m_IncScore;
        }
        return total;
    }

    void Run(int frames) { Step(frames); }

    // The results page, visible in a group the UI manager knows it by.
    void ShowResultsPage()
    {
        auto* group = static_cast<cUIPageGroup*>(Managed::ObjectNewConstructed(Managed::ClassOf<cUIPageGroup>()));
        auto* page = static_cast<cUIPage*>(Managed::ObjectNewConstructed(Managed::ClassOf<cUIPage>()));
        // The handles keep both objects alive while later allocations are made, before the
        // dictionaries refer to them.
        m_Handles.push_back(Managed::GCHandleNew(group));
        m_Handles.push_back(Managed::GCHandleNew(page));
        page->m_State = PAGE_STATE_VISIBLE;
        // The same name is the key at both levels: the group finds the page by it, and the UI
        // manager finds the group.
        Managed::DictionarySet(group->m_Pages, S("Results_Results"), page);
        Managed::DictionarySet(m_UI->m_PageGroups, S("Results_Results"), group);
    }
};

TEST_F(GameManagerRunTest, AFrameWorthLessThanAPointAddsNothingAndPointsAreTruncatedPerCall)
{
    m_Game->AddScore(0.9f, false);
    EXPECT_EQ(Stat(INTSTAT_POINTS_SCORED), 0);
    m_Game->m_ScoreMultiplier = 1.5f;
    m_Game->AddScore(0.7f, true); // 1.05
    m_Game->AddScore(0.7f, true);
    // Each 0.7 times 1.5 is 1.05 and adds one point. The 0.9 from before is lost: carried over,
    // 0.9 + 1.05 + 1.05 would come to 3.
    EXPECT_EQ(Stat(INTSTAT_POINTS_SCORED), 2);
    EXPECT_DOUBLE_EQ(LevelScore("mainScore"), 2.0);
}

// The distance's points do not depend on how many frames the metres took: 16 m at 60 frames a
// second (1.33 points a frame) score what the same metres score at 6 frames a second, and what is
// left of a point waits for the next frame.
TEST_F(GameManagerRunTest, TheDistanceScoresItsPointsWhateverTheFrameRate)
{
    m_Game->StartIntroRun();
    m_Game->m_ScoreMultiplier = 1.0f;
    // At 5 points a metre, 16 m are worth 80 points. Cutting each frame's 1.33 points to 1 would
    // leave only 60, so the fraction has to be kept between frames.
    for (int frame = 0; frame < 60; ++frame)
        m_Game->AddDistance(16.0f / 60.0f);
    const int atSixty = Stat(INTSTAT_POINTS_SCORED);
    // One point of slack covers a fraction still waiting for the next frame and the rounding of
    // the summed metres.
    EXPECT_NEAR(atSixty, 16 * cTweakables::m_ScorePerMeter, 1);
    for (int frame = 0; frame < 6; ++frame)
        m_Game->AddDistance(16.0f / 6.0f);
    EXPECT_NEAR(Stat(INTSTAT_POINTS_SCORED) - atSixty, 16 * cTweakables::m_ScorePerMeter, 1);
    // With a multiplier of 3, a fifth of a metre (3 points) and a tenth (1.5) make 4 now, 1 later.
    m_Game->m_ScoreMultiplier = 3.0f;
    const int before = Stat(INTSTAT_POINTS_SCORED);
    m_Game->AddDistance(0.2f);
    m_Game->AddDistance(0.1f);
    EXPECT_EQ(Stat(INTSTAT_POINTS_SCORED) - before, 4);
    // The half point held back from 4.5 joins this tenth's 1.5, which makes 6 in full.
    m_Game->AddDistance(0.1f);
    EXPECT_EQ(Stat(INTSTAT_POINTS_SCORED) - before, 6);
}

TEST_F(GameManagerRunTest, GemsCountTheClonerAndTheMultiplier)
{
    // The cloner doubles and the multiplier multiplies: 5 gems with the cloner and 3 give 5 x 2 x
    // 3 = 30. The area and colour statistics take the factor alone, here 6, whatever the number of
    // gems in the call. A multiplier of 0 counts as 1, so the gems are not lost.
    const struct
    {
        bool cloner;
        int32_t multiplier;
        int32_t total;  // gems statistic and "gemsScore"
        int32_t factor; // area and colour statistics
    } cases[] = {{true, 1, 10, 2}, {true, 3, 30, 6}, {false, 0, 5, 1}, {false, 1, 5, 1}, {false, 2, 10, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cloner " << c.cloner << " multiplier " << c.multiplier);
        m_Stats->ResetToDefault(STATPERIOD_CURRENT_GAME);
        // The score is not reset with the statistics, so each case is measured from its own
        // starting total.
        const double before = LevelScore("gemsScore");
        m_Game->m_OwnGemCloner = c.cloner;
        m_Game->m_DiamondMultiplier = c.multiplier;
        m_Game->UpdateGemsCollected(5, eGemType::BLUE);
        EXPECT_EQ(Stat(INTSTAT_GEMS_COLLECTED), c.total);
        EXPECT_DOUBLE_EQ(LevelScore("gemsScore") - before, c.total);
        EXPECT_EQ(Stat(INTSTAT_GEMS_JUNGLE_COLLECTED), c.factor);
        EXPECT_EQ(Stat(INTSTAT_GEMS_BLUE_COLLECTED), c.factor);
        EXPECT_EQ(Stat(INTSTAT_GEMS_BLUE_JUNGLE_COLLECTED), c.factor);
        EXPECT_EQ(Stat(INTSTAT_GEMS_WHITE_COLLECTED), 0);
        EXPECT_EQ(Stat(INTSTAT_GEMS_WITH_MAGNET), 0);
    }
    // A gem ends the no-gem streak.
    EXPECT_EQ(cGameManager::Calls().back(), "GemCollectedStats");
}

TEST_F(GameManagerRunTest, TheCataloguesMissingClonerIsNotOwnedAndLogsNothing)
{
    m_Game->StartIntroRun();
    Run(2);
    // The stages are gone through in the order a continue takes them, so the flag is read after
    // both a run's start and a whole continue.
    for (eContinueStage stage :
         {eContinueStage::BEGIN, eContinueStage::PLAY_RESURRECT_ANIMATION, eContinueStage::CONTINUE_GAME})
        m_Game->ContinueGame(stage);
    EXPECT_FALSE(m_Game->m_OwnGemCloner);
    EXPECT_TRUE(Errors().empty()) << AllErrors();
}

TEST_F(GameManagerRunTest, SpeedIsZeroWhileDeadUnlessForcedAndPinnedAtTheMaximum)
{
    const float dt = OrvexEngine::Time::get_deltaTime();
    // With a frame time of zero the acceleration terms below would vanish and the comparisons
    // would prove nothing.
    ASSERT_GT(dt, 0.0f);
    m_Game->m_bRunnerDead = true;
    EXPECT_EQ(m_Game->GetRunnerSpeed(false), 0.0f);
    // A dead runner's speed is zero without the gain being touched, so a continue can resume from
    // the speed already built up.
    EXPECT_EQ(m_Game->m_fSpeedIncreased, 0.0f);
    // Asking for the speed is not a plain read: a call that is not stopped by death adds one
    // frame's acceleration to the stored gain. An extra call therefore makes the runner faster.
    EXPECT_FLOAT_EQ(m_Game->GetRunnerSpeed(true), kStartSpeed + kAcceleration * dt);
    EXPECT_FLOAT_EQ(m_Game->m_fSpeedIncreased, kAcceleration * dt);

    m_Game->m_bRunnerDead = false;
    // A gain far beyond the limit is cut back to the maximum less the starting speed, not merely
    // hidden in the result.
    m_Game->m_fSpeedIncreased = 100.0f;
    EXPECT_FLOAT_EQ(m_Game->GetRunnerSpeed(false), kMaximumSpeeds[0]);
    EXPECT_FLOAT_EQ(m_Game->m_fSpeedIncreased, kMaximumSpeeds[0] - kStartSpeed);
    EXPECT_FLOAT_EQ(m_Game->m_fMaximumRunnerSpeed, kMaximumSpeeds[0]);
    // The next area's higher maximum resumes from the pinned gain.
    m_Game->m_EnvironmentPerRun = 1;
    // Had the gain stayed at 100, the runner would jump straight to the new area's maximum;
    // pinned, it rises from the old one by a single frame's acceleration.
    EXPECT_FLOAT_EQ(m_Game->GetRunnerSpeed(false), kMaximumSpeeds[0] + kAcceleration * dt);

    // The jetpack's speed wins even above the maximum.
    m_Boosts->m_ActiveBoost = BoostTests::RunningGadget(BOOST_JETPACK);
    // The jetpack's fixed speed is returned as it is, past both the gain and the area's limit.
    EXPECT_FLOAT_EQ(m_Game->GetRunnerSpeed(false), cTweakables::m_fJetpackSpeed);
    EXPECT_GT(cTweakables::m_fJetpackSpeed, kMaximumSpeeds[1]);
    EXPECT_FLOAT_EQ(m_Game->m_fCurrentRunnerSpeed, cTweakables::m_fJetpackSpeed);
}

TEST_F(GameManagerRunTest, TheWorldOriginMovesByWholeMetresEveryThousandMetres)
{
    // Exactly on the mark, so the next distance added triggers the shift.
    m_Game->m_fDistanceAfterWorldPositionReset = 1000.0f;
    m_Controller->selfTransform = m_Controller->get_transform();
    // The whole metres are taken off and the fractions kept: 12.7 becomes 0.7 and 1003.9 becomes
    // 0.9.
    m_Controller->get_transform()->set_position(OrvexEngine::Vector3{12.7f, 0.0f, 1003.9f});
    const int shiftsBefore = m_Sections->m_ResetWorldPositionCalls;
    m_Game->AddDistance(0.5f);
    const OrvexEngine::Vector3 moved = m_Controller->get_transform()->get_position();
    EXPECT_NEAR(moved.x, 0.7f, 1e-4f);
    // The tolerance is wider than for x because a float near 1004 is only exact to about 0.00006,
    // and that error remains once the 1003 is taken away.
    EXPECT_NEAR(moved.z, 0.9f, 1e-3f);
    // The call's own half metre is counted after the reset and not lost with it.
    EXPECT_FLOAT_EQ(m_Game->m_fDistanceAfterWorldPositionReset, 0.5f);
    EXPECT_EQ(m_Sections->m_ResetWorldPositionCalls, shiftsBefore + 1);
    // Below the mark nothing moves.
    m_Game->AddDistance(0.5f);
    EXPECT_EQ(m_Sections->m_ResetWorldPositionCalls, shiftsBefore + 1);
}

TEST_F(GameManagerRunTest, ARunGoesFromTheIntroThroughDeathAndTheContinueToTheRestart)
{
    m_Game->StartIntroRun();
    EXPECT_TRUE(m_Game->IsIntroRunStarted());
    // The intro is not yet runner mode; the two states swap when the intro reaches the track.
    EXPECT_FALSE(m_Game->IsRunnerMode());
    EXPECT_TRUE(Logged("cStartCounter.StartCounter false true"));
    EXPECT_EQ(m_Camera->m_LastCamera, CAMERA_HQ_START_RUN);
    EXPECT_EQ(Stat(INTSTAT_RUNS_STARTED, STATPERIOD_ALL_TIME), 1);
    EXPECT_EQ(Stat(INTSTAT_STARTING_AREA_JUNGLE), 1);
    EXPECT_EQ(Stat(INTSTAT_CHARACTER_USED_BRISKO), 1);
    EXPECT_TRUE(Logged("cBoostsManager.OnRunStart"));

    Run(1); // the intro reaches the track
    EXPECT_FALSE(m_Game->IsIntroRunStarted());
    EXPECT_TRUE(m_Game->IsRunnerMode());
    EXPECT_TRUE(Logged("cEasyMenu.ShowButton 1"));
    Run(60);
    EXPECT_TRUE(Errors().empty()) << AllErrors();
    EXPECT_GT(m_Game->m_fDistancePerRun, 0.0f);
    EXPECT_GT(Stat(INTSTAT_POINTS_SCORED), 0);
    // The statistic holds whole metres, so the distance is cut down before comparing.
    EXPECT_EQ(Stat(INTSTAT_DISTANCE_RUN), static_cast<int>(m_Game->m_fDistancePerRun));

    // Two deaths count once; the timer follows the second kind.
    m_Game->SetRunnerDead(true, eAnimationTime::DEATH_HIT);
    // The second death arrives while the runner is already dead: it replaces the timer but adds
    // nothing to the statistic.
    m_Game->SetRunnerDead(true, eAnimationTime::DEATH_FALL);
    EXPECT_EQ(Stat(INTSTAT_DEATHS), 1);
    EXPECT_FLOAT_EQ(m_Game->m_fDeadTimer, 1.5f);
    EXPECT_TRUE(m_Game->IsRunnerMode());
    const float distance = m_Game->m_fDistancePerRun;
    // Half a second in, the timer still runs and holds runner mode. With the 70 frames below, 100
    // frames or 1.67 s have passed, which is beyond the 1.5 s.
    Run(30);
    EXPECT_TRUE(m_Game->IsRunnerMode());
    Run(70); // past 1.5 s
    EXPECT_FALSE(m_Game->IsRunnerMode());
    EXPECT_EQ(m_Audio->m_LastMusic, static_cast<int32_t>(eMusic::GAME_OVER));
    // The distance stood still through the whole death, although runner mode stayed on for most of
    // it.
    EXPECT_FLOAT_EQ(m_Game->m_fDistancePerRun, distance);

    m_Game->ContinueGame(eContinueStage::BEGIN);
    EXPECT_TRUE(m_Game->GetContinueState());
    EXPECT_EQ(m_Game->m_ContinueStage, eContinueStage::BEGIN);
    // The first stage revives the runner and turns runner mode back on, and the continue is
    // counted here, not at its end.
    EXPECT_TRUE(m_Game->IsRunnerAlive());
    EXPECT_TRUE(m_Game->IsRunnerMode());
    EXPECT_EQ(m_Game->GetContinuesUsed(), 1);
    EXPECT_EQ(Stat(INTSTAT_CONTINUES_USED), 1);
    EXPECT_EQ(m_Audio->m_LastMusic, static_cast<int32_t>(eMusic::RUN_1));
    m_Game->ContinueGame(eContinueStage::PLAY_RESURRECT_ANIMATION);
    // The runner is dead again while the resurrection plays, yet this is no new death, as the
    // unchanged statistic below shows.
    EXPECT_FALSE(m_Game->IsRunnerAlive());
    EXPECT_EQ(m_Game->m_ContinueStage, eContinueStage::PLAY_RESURRECT_ANIMATION);
    // The value is not an entry of the times set in SetUp, whose longest is 2.75.
    EXPECT_FLOAT_EQ(m_Game->m_fDeadTimer, 3.0f); // no death animation
    EXPECT_EQ(Stat(INTSTAT_DEATHS), 1);
    m_Game->ContinueGame(eContinueStage::CONTINUE_GAME);
    EXPECT_TRUE(m_Game->IsRunnerAlive());
    // The last stage clears both the continue state and the stage, which leaves the run as it was
    // before the death.
    EXPECT_FALSE(m_Game->GetContinueState());
    EXPECT_EQ(m_Game->m_ContinueStage, eContinueStage::NONE);
    EXPECT_TRUE(Logged("cBoostsManager.ContinueGame"));
    Run(10);
    // The distance goes on from where the death left it, so a continue does not start a new run.
    EXPECT_GT(m_Game->m_fDistancePerRun, distance);

    // Game over again, then the results: once "Results_Results" shows, the track is rebuilt
    // behind it.
    m_Game->SetRunnerDead(true, eAnimationTime::DEATH_HIT);
    // 70 frames are 1.17 s, so of the times in SetUp only the first, 1.0 s, can have run out.
    Run(70);
    EXPECT_FALSE(m_Game->IsRunnerMode());
    EXPECT_GT(m_Game->m_fDistancePerRun, 0.0f) << "nothing restarts before the results show";
    ShowResultsPage();
    // Emptied so that the restart's calls checked below come from the one frame that sees the
    // results page.
    RunCallLog().clear();
    Run(1);
    EXPECT_TRUE(Logged("cAnimationController.TriggerGameStarted false"));
    EXPECT_EQ(m_Audio->m_LastMusic, static_cast<int32_t>(eMusic::RESULTS));
    EXPECT_FALSE(m_Game->IsRunnerMode());
    // Alive but not in runner mode: the new run is laid out and waits for its start.
    EXPECT_TRUE(m_Game->IsRunnerAlive());
    EXPECT_EQ(m_Game->m_fDistancePerRun, 0.0f);
    EXPECT_EQ(m_Game->m_fSpeedIncreased, 0.0f);
    EXPECT_EQ(m_Game->m_DifficultyLevel, 1);
    EXPECT_FLOAT_EQ(m_Game->m_fNextGadgetPossibleIn, static_cast<float>(cTweakables::m_PickupSpawnDistance));
    // The first preparation of the track in this test, so neither the run's start nor the continue
    // caused one.
    EXPECT_EQ(m_Sections->m_PrepareGameStartCalls, 1);
    EXPECT_TRUE(Logged("cShootingManager.ResetGame"));
    EXPECT_TRUE(Errors().empty()) << AllErrors();
}

TEST_F(GameManagerRunTest, ResumingTheApplicationUnpausesOnlyWhereNothingHoldsThePause)
{
    const struct
    {
        const char* name;
        bool inRun;
        bool byPlayer;
        bool popupQueued;
        bool pausedAfterResume;
        bool countdown;
    } cases[] = {
        {"hub", false, false, false, false, false},
        {"run", true, false, false, false, true}, // the countdown unpauses at its end
        {"paused by the player", true, true, false, true, false},
        {"a popup waiting", true, false, true, true, false},
    };
    // The countdown's digits, as the level gives them.
    LoadUiLibraryScripts();
    // The countdown reaches its four images by index, so each slot is filled before the case that
    // starts it.
    for (int i = 0; i < 4; ++i)
    {
        ::GameObject* object = CreateGameObject("Digit", 1, 0, "Transform", nullptr);
        m_RunObjects.push_back(object->GetInstanceID());
        cStartCounterImageScale* image = AddScript<cStartCounterImageScale>(*object);
        image->m_pImage = AddScript<OrvexEngine::UI::Image>(*object);
        (*m_Counter->m_pImage)[i] = image;
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RunCallLog().clear();
        m_Game->m_bRunnerMode = c.inRun;
        m_Game->m_bGamePausedByPlayer = c.byPlayer;
        // The pause left by the former case is overwritten, so each case enters with a pause only
        // if the player made it.
        m_Game->SetPause(c.byPlayer);
        cPopupManager* popups = nullptr;
        if (c.popupQueued)
        {
            popups = static_cast<cPopupManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cPopupManager>()));
            m_Handles.push_back(Managed::GCHandleNew(popups));
            Managed::StringObject* name = S("popup_test");
            Managed::ListAdd(popups->m_PopupQueue, &name);
            // The instance is set once the name is in the queue, so the manager is first seen with
            // a popup already waiting.
            cPopupManager::m_Instance = popups;
        }
        m_Game->OnApplicationPause(true);
        // Leaving the application pauses in all four cases, even in the hub; they differ only in
        // what the return does.
        EXPECT_TRUE(m_Game->IsGamePaused());
        m_Game->OnApplicationPause(false);
        EXPECT_EQ(Logged("cStartCounter.StartCounter true false"), c.countdown);
        if (c.countdown)
        {
            // The countdown holds the pause until its end, 2.1 s later.
            EXPECT_TRUE(m_Game->IsGamePaused());
            // The bound of 200 frames, about 3.3 s, lets a countdown that never ends fail the
            // check below instead of looping on.
            int frames = 0;
            for (; frames < 200 && m_Game->IsGamePaused(); ++frames)
                Step();
            // Within a few frames: the invocations run on the fixed clock, which this world leaves
            // where its start put it.
            EXPECT_NEAR(frames / 60.0f, 2.1f, 0.05f);
        }
        EXPECT_EQ(m_Game->IsGamePaused(), c.pausedAfterResume);
        // The instance is static and would outlast this case, holding the pause in whatever runs
        // next.
        cPopupManager::m_Instance = nullptr;
    }
    // One for each of the four cases: going away is counted, coming back is not.
    EXPECT_EQ(Stat(INTSTAT_TIMES_APPLICATION_PAUSED, STATPERIOD_ALL_TIME), 4);
}

TEST_F(GameManagerRunTest, ALaserDeathInBaseSectionsSevenAndEightCountsAsLava)
{
    // Area and number both have to match: section 9 of the base and section 7 of the jungle remain
    // laser deaths.
    const struct
    {
        eEnvironment area;
        int32_t number;
        bool lava;
    } cases[] = {{eEnvironment::BASE, 7, true},
                 {eEnvironment::BASE, 8, true},
                 {eEnvironment::BASE, 9, false},
                 {eEnvironment::JUNGLE, 7, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.area) << " " << c.number);
        m_Stats->ResetToDefault(STATPERIOD_CURRENT_GAME);
        m_Sections->m_MainSection->m_EnvironmentType = c.area;
        m_Sections->m_MainSection->m_SectionNumberFromName = c.number;
        // The runner is revived first, because a death while already dead would not be counted.
        m_Game->SetRunnerDead(false, eAnimationTime::COUNT);
        m_Game->SetRunnerDead(true, eAnimationTime::DEATH_LASER);
        // The laser has a time of its own in the table from SetUp, and it is used even where the
        // death is counted as lava.
        EXPECT_FLOAT_EQ(m_Game->m_fDeadTimer, 2.0f);
        EXPECT_EQ(Stat(INTSTAT_DEATHS_BY_LAVA), c.lava ? 1 : 0);
        EXPECT_EQ(Stat(INTSTAT_DEATHS_BY_LASER), c.lava ? 0 : 1);
    }
}

TEST_F(GameManagerRunTest, TheStreakClosersFoldTheStreakIntoTheStatistics)
{
    // The streak is held twice, as metres in the manager and as a statistic of the current game,
    // so the test fills both.
    m_Game->m_fDistancePerRunNoJump = 42.0f;
    m_Stats->SetStat(INTSTAT_DISTANCE_RUN_NO_JUMPING, STATPERIOD_CURRENT_GAME, 42);
    m_Game->JumpedStats();
    EXPECT_EQ(m_Game->m_fDistancePerRunNoJump, 0.0f);
    // Closing the streak empties the current game's value after handing its 42 to the all-time
    // total and the all-time best.
    EXPECT_EQ(Stat(INTSTAT_DISTANCE_RUN_NO_JUMPING), 0);
    EXPECT_EQ(Stat(INTSTAT_DISTANCE_RUN_NO_JUMPING, STATPERIOD_ALL_TIME), 42);
    EXPECT_EQ(Stat(INTSTAT_HIGH_DISTANCE_RUN_NO_JUMPING, STATPERIOD_ALL_TIME), 42);
}

TEST_F(GameManagerRunTest, OnlyThePagesOfTheSetPlayTheTransitionSound)
{
    const struct
    {
        const char* page;
        bool plays;
    } cases[] = {{"Settings", true}, {"Results_Results", true}, {"pause_ui_page", true}, {"HUB", false}, {"settings", false}};
    // Names are matched exactly, letter case included: "Settings" plays and "settings" does not.
    // Showing and hiding give one sound each, hence the 2.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.page);
        const int32_t before = m_Audio->m_SoundsPlayed;
        cUIPage::OnPageShow.Raise(S(c.page));
        cUIPage::OnPageHide.Raise(S(c.page));
        EXPECT_EQ(m_Audio->m_SoundsPlayed - before, c.plays ? 2 : 0);
        if (c.plays)
        {
            EXPECT_EQ(m_Audio->m_LastSound, UI_TRANSITION);
            EXPECT_FALSE(m_Audio->m_LastSoundAllowedDuplicates);
        }
    }
}

// Every accepted tab press (what cUITab raises) plays the button sound, duplicates allowed.
TEST_F(GameManagerRunTest, ATabPressPlaysTheButtonSound)
{
    const int32_t before = m_Audio->m_SoundsPlayed;
    cUITab::OnTabPressed.Raise();
    cUITab::OnTabPressed.Raise();
    EXPECT_EQ(m_Audio->m_SoundsPlayed - before, 2);
    EXPECT_EQ(m_Audio->m_LastSound, UI_BUTTON_PRESS);
    EXPECT_TRUE(m_Audio->m_LastSoundAllowedDuplicates);
}

// A level loaded anew destroys its game manager: the old one no longer plays the page sounds (its
// audio manager has gone with the level), while a second manager's handlers stay.
TEST_F(GameManagerRunTest, ADestroyedGameManagerLeavesThePageEvents)
{
    // The second manager joins only the event for showing, with a handler that does nothing, so it
    // adds to that count without playing a sound.
    auto* other = static_cast<cGameManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cGameManager>()));
    m_Handles.push_back(Managed::GCHandleNew(other));
    cUIPage::OnPageShow.Add(other, [](Managed::ObjectHeader*, Managed::StringObject*) {});
    const size_t shows = cUIPage::OnPageShow.HandlerCount();
    const size_t hides = cUIPage::OnPageHide.HandlerCount();
    const size_t backs = cUIPage::OnPageClosedViaBackButton.HandlerCount();
    const size_t tabs = cUITab::OnTabPressed.HandlerCount();
    m_Game->OnDestroy();
    // Each count drops by exactly one, so the manager takes out its own handler and leaves those
    // of others in place.
    EXPECT_EQ(cUITab::OnTabPressed.HandlerCount(), tabs - 1);
    EXPECT_EQ(cUIPage::OnPageShow.HandlerCount(), shows - 1);
    EXPECT_EQ(cUIPage::OnPageHide.HandlerCount(), hides - 1);
    EXPECT_EQ(cUIPage::OnPageClosedViaBackButton.HandlerCount(), backs - 1);
    const int32_t before = m_Audio->m_SoundsPlayed;
    // Raised with a name that would play the transition sound, so silence means that the handler
    // is gone.
    cUIPage::OnPageShow.Raise(S("Results_Results"));
    cUITab::OnTabPressed.Raise();
    EXPECT_EQ(m_Audio->m_SoundsPlayed, before);
}

TEST_F(GameManagerRunTest, TheStartAreaRestartsTheGameOnlyWhenItChanges)
{
    // The level already starts in the jungle, so this asks for the area in use and the track is
    // not prepared again.
    m_Game->ChangeStartSection(eEnvironment::JUNGLE);
    EXPECT_EQ(m_Sections->m_PrepareGameStartCalls, 0);
    m_Game->ChangeStartSection(eEnvironment::SNOW);
    EXPECT_EQ(m_Game->GetCurrentStartSection(), eEnvironment::SNOW);
    EXPECT_EQ(m_Sections->m_PrepareGameStartCalls, 1);
    EXPECT_TRUE(Logged("cAnimationController.TriggerGameStarted false"));
}

TEST_F(GameManagerRunTest, TheMysteryBoxDistanceIsAWholeNumberBelowTheMaximum)
{
    // The distance is random, so 200 draws are tested. The minimum may come up, the maximum may
    // not.
    for (int i = 0; i < 200; ++i)
    {
        m_Game->RandomiseMysteryBoxDistance();
        const float distance = m_Game->m_fNextMysteryBoxPossibleIn;
        ASSERT_GE(distance, static_cast<float>(cTweakables::m_MysteryBoxMinDist));
        ASSERT_LT(distance, static_cast<float>(cTweakables::m_MysteryBoxMaxDist));
        ASSERT_EQ(distance, std::floor(distance));
    }
}

// Has no SetUp of its own, so that a test can take references or components away between making
// the level and the frame that runs Start.
class GameManagerStartTest : public RunTest
{
};

TEST_F(GameManagerStartTest, StartLogsEachMissingReferenceAndGoesOn)
{
    MakeLevel();
    // A level without the five: their components go before Start looks for them.
    for (Managed::WrapperObject* component : std::initializer_list<Managed::WrapperObject*>{
             m_Controller, m_Animation, m_Sections, m_Camera, m_Loading})
        OrvexEngine::Object::DestroyImmediate(static_cast<OrvexEngine::Object*>(component));
    // Zeroed beforehand, so the spawn distance found afterwards shows that Start went on past the
    // missing references.
    m_Game->m_fNextGadgetPossibleIn = 0.0f;
    Step();
    const std::string name = T(m_Game->get_gameObject()->ToString());
    const std::vector<std::string> expected = {name + ": cCharacterController not found!",
                                               name + ": cAnimationController not found!",
                                               name + ": cSectionsManager not found!",
                                               name + ": cCameraManager not found!",
                                               name + ": cLoadingScreen not found!"};
    // The whole list is compared, so the order of the lookups counts and a further error would
    // fail the test.
    EXPECT_EQ(Errors(), expected);
    EXPECT_FLOAT_EQ(m_Game->m_fNextGadgetPossibleIn, static_cast<float>(cTweakables::m_PickupSpawnDistance));
    EXPECT_FLOAT_EQ(m_Game->m_fDeadTimer, 5.0f);
}

TEST_F(GameManagerStartTest, StartFindsTheLevelsObjects)
{
    MakeLevel();
    // Cleared so that Start has to find the controller itself instead of keeping a reference the
    // level had set.
    m_Game->m_CharacterController = nullptr;
    Step();
    EXPECT_EQ(m_Game->GetCharacterController(), m_Controller);
    EXPECT_EQ(m_Game->GetAnimationController(), m_Animation);
    EXPECT_EQ(m_Game->m_SectionsManager.Get(), m_Sections);
    EXPECT_EQ(m_Game->m_CameraManager.Get(), m_Camera);
    EXPECT_EQ(m_Game->GetLoadingScreen(), m_Loading);
    EXPECT_EQ(m_Game->GetLightmapManager(), m_Lightmaps);
    EXPECT_EQ(m_Game->m_AudioManager, m_Audio);
    EXPECT_EQ(m_Game->m_BoostsManager, m_Boosts);
    EXPECT_EQ(m_Game->m_StartCounter.Get(), m_Counter);
    EXPECT_EQ(m_Game->m_CameraFollow.Get(), m_Follow);
    EXPECT_TRUE(m_Game->m_pShootingManager);
    EXPECT_TRUE(m_Game->m_TutorialManager);
    EXPECT_TRUE(Errors().empty()) << AllErrors();
}
} // namespace
} // namespace RunTests

namespace RunTests
{
namespace
{
// The level's run from the hub, as a player starts it: 600 fixed frames after StartIntroRun on
// a track without sections yet (the path keeps the runner's position and heading; the distance,
// score and speed count; no area does).
class GameManagerLevelRunTest : public RunTest
{
};

TEST_F(GameManagerLevelRunTest, SixHundredFramesFromTheIntroRunForwardWithDistanceScoreAndSpeed)
{
    MakeLevel(false);
    Step(); // Start
    ASSERT_EQ(cGameManager::GetInstance(), m_Game);
    m_Game->StartIntroRun();
    // 600 frames at 60 a second are ten seconds of running.
    Step(600);
    EXPECT_TRUE(m_Game->IsRunnerMode());
    EXPECT_TRUE(m_Game->IsRunnerAlive());
    EXPECT_GT(m_Game->m_fDistancePerRun, 0.0f);
    EXPECT_GT(Stat(INTSTAT_POINTS_SCORED), 0);
    EXPECT_GT(m_Game->m_fCurrentRunnerSpeed, kStartSpeed);
    // The maximum itself is allowed, since the speed is pinned there once reached.
    EXPECT_LE(m_Game->m_fCurrentRunnerSpeed, kMaximumSpeeds[0]);
    // No section yet: the path leaves the position and heading as they are; the distance counts.
    const OrvexEngine::Vector3 position = m_Controller->get_transform()->get_position();
    const OrvexEngine::Vector3 heading = m_Controller->get_transform()->get_eulerAngles();
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_EQ(heading.y, 0.0f);
    EXPECT_EQ(Stat(INTSTAT_DISTANCE_RUN), static_cast<int>(m_Game->m_fDistancePerRun));
    // The total distance grows while the jungle's share stays at zero, because an area is credited
    // through the section the runner is on.
    EXPECT_EQ(Stat(INTSTAT_DISTANCE_RUN_JUNGLE), 0) << "no area without a section";
    EXPECT_TRUE(Errors().empty()) << AllErrors();
}
} // namespace
} // namespace RunTests
