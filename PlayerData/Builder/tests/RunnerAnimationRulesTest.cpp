// The runner's animation rules with the real Animator: the sample's "Runner Controller", built by
// the builder, drives a box runner (its mesh and hip trigger the clips move) while the animation
// controller asks for jumps, slides, lane switches and turns. The run's managers sit on an inactive
// object, so their own messages never run: each frame steps the time manager, the controller's
// update, the game manager's per-frame jump and slide refresh, then the Animator, in the player's
// order.

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Game/Run/RunCallLog.h"

#include <algorithm>

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "PlayerData/Builder/tests/RunnerWorldTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterAnimationEvents.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/Drone.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Run/Runner.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/AnimatorStateMachines/AnimatorController.h"
#include "Runtime/AnimatorStateMachines/AnimatorManager.h"
#include "Runtime/AnimatorStateMachines/AnimatorScriptCalls.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ParticleSystems/ParticleSystemBindings.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/ParticleSystem.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/CoreServicesInternalCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace RunnerAnimationRules
{
namespace fs = std::filesystem;

class RunnerAnimationRulesTest : public RunnerWorldFixture<::testing::Test>
{
protected:
    void SetUp() override
    {
        m_SavedSlideTime = cTweakables::m_fSlideTime;
        SetUpRunnerWorld(fs::path(__FILE__).parent_path().parent_path().parent_path() / "Sources");
    }

    void TearDown() override
    {
        TearDownRunnerWorld();
        cTweakables::m_fSlideTime = m_SavedSlideTime;
    }

    int Stat(eIntStats stat) { return m_Stats->GetIntStat(stat, STATPERIOD_CURRENT_GAME); }

    float m_SavedSlideTime = 0.0f;
};

TEST_F(RunnerAnimationRulesTest, TheHubIdlesUntilTheIntroRunReachesTheTrack)
{
    EXPECT_TRUE(InState("_idle"));
    EXPECT_TRUE(m_Animation->IsRunnerIdleOnStart());
    m_Animation->StartIntroRun();
    EXPECT_TRUE(Parameter("bIntroRun"));
    // The intro's transition takes the runner to "_run", where the controller hands the run over.
    ASSERT_TRUE(RunUntil("_run"));
    EXPECT_FALSE(m_Animation->IsRunnerIdleOnStart());
}

// A jump ends a running slide at once: the slide's time is reported in whole seconds, the slide
// flag drops and the runner leaves the slide for the jump, which lifts the box off the ground.
TEST_F(RunnerAnimationRulesTest, AJumpDuringASlideEndsItReportsItsTimeAndJumps)
{
    cTweakables::m_fSlideTime = 2.0f;
    Running();
    m_Animation->TrySlide();
    EXPECT_TRUE(Parameter("bSlide"));
    EXPECT_EQ(m_Camera->m_LastCamera, CAMERA_SLIDE_START);
    EXPECT_EQ(Stat(INTSTAT_SLIDE), 1);
    EXPECT_EQ(Stat(INTSTAT_SLIDE_MIDDLE_LANE), 1);
    ASSERT_TRUE(RunUntil("_slide_loop"));
    EXPECT_TRUE(m_Animation->IsSliding());
    // On to 1.2 s of sliding.
    while (m_Animation->m_fSlideTimerStat < 1.2f)
        Frame();
    m_Animation->TryJump();
    EXPECT_FALSE(Parameter("bSlide"));
    EXPECT_EQ(m_Animation->m_fSlideTimer, 0.0f);
    EXPECT_EQ(m_Animation->m_fSlideTimerStat, 0.0f);
    EXPECT_EQ(Stat(INTSTAT_TIME_SLIDING), 1);
    EXPECT_EQ(Stat(INTSTAT_HIGH_TIME_SLIDING), 1);
    EXPECT_EQ(Stat(INTSTAT_JUMP), 1);
    EXPECT_EQ(Stat(INTSTAT_JUMP_MIDDLE_LANE), 1);
    EXPECT_EQ(m_Camera->m_LastCamera, CAMERA_JUMP);
    EXPECT_EQ(m_Audio->m_LastSound, DIRT_JUMP);
    EXPECT_EQ(m_Audio->m_CharacterJumpSounds, 1);
    ASSERT_TRUE(RunUntil("_jump"));
    EXPECT_TRUE(m_Animation->IsJumping());
    Frame(15);
    EXPECT_GT(MeshHeight(), 1.5f) << "the jump's middle lifts the runner";
    // A second jump is refused while the first lasts.
    m_Animation->TryJump();
    EXPECT_EQ(Stat(INTSTAT_JUMP), 1);
    ASSERT_TRUE(RunUntil("_run", 60));
    Frame(); // the flags follow the state the last pass left
    EXPECT_FALSE(m_Animation->IsJumping());
    EXPECT_NEAR(MeshHeight(), 0.8f, 0.1f);
}

// Which of a move's clips plays follows the variation float the controller sets with it: the jump's
// (0 or 2) picks the high jump or the tucked one, each death's (0 or 2) the fall or the throw, the
// base transition's (0, 1, 2) the plain run, the hop or the duck. The box's mesh height over the
// state (after the cross-fade into it) tells the clips apart.
struct VariationCase
{
    const char* name;
    int move; // -1: a jump; else the animation kind triggered
    const char* parameter;
    float value;
    const char* state;
    float peakAbove, peakBelow; // the highest mesh height lies between these
    float lowAbove, lowBelow;   // the lowest likewise
};

class RunnerMoveVariationTest : public RunnerAnimationRulesTest, public ::testing::WithParamInterface<VariationCase>
{
};

TEST_P(RunnerMoveVariationTest, TheVariationFloatPicksTheMovesClip)
{
    const VariationCase& c = GetParam();
    Running();
    if (c.move < 0)
        m_Animation->TryJump();
    else
        m_Animation->TriggerAnimation(static_cast<cAnimationController::eType>(c.move));
    // The controller picked a variation at random: the case's takes its place before the Animator runs.
    m_Animator->SetFloat(mecanim::CRCKey(c.parameter), c.value);
    ASSERT_TRUE(RunUntil(c.state));
    Frame(3);
    float peak = MeshHeight(), low = MeshHeight();
    for (int i = 0; i < 40 && InState(c.state); ++i)
    {
        peak = std::max(peak, MeshHeight());
        low = std::min(low, MeshHeight());
        Frame();
    }
    EXPECT_GT(peak, c.peakAbove);
    EXPECT_LT(peak, c.peakBelow);
    EXPECT_GT(low, c.lowAbove);
    EXPECT_LT(low, c.lowBelow);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, RunnerMoveVariationTest,
    ::testing::Values(
        VariationCase{"HighJump", -1, "fJumpVariation", 0.0f, "_jump", 1.95f, 2.05f, 0.0f, 2.0f},
        VariationCase{"TuckedJump", -1, "fJumpVariation", 2.0f, "_jump", 1.65f, 1.75f, 0.0f, 1.7f},
        VariationCase{"HitFall", cAnimationController::DEATH_HIT, "fDeathHitVariation", 0.0f, "_death_hit", 0.0f, 0.8f,
                      0.05f, 0.15f},
        VariationCase{"HitThrow", cAnimationController::DEATH_HIT, "fDeathHitVariation", 2.0f, "_death_hit", 1.05f,
                      1.15f, 0.05f, 0.15f},
        VariationCase{"StumbleFall", cAnimationController::DEATH_STUMBLE, "fDeathStumbleVariation", 0.0f,
                      "_death_stumble", 0.0f, 0.8f, 0.05f, 0.15f},
        VariationCase{"StumbleThrow", cAnimationController::DEATH_STUMBLE, "fDeathStumbleVariation", 2.0f,
                      "_death_stumble", 1.05f, 1.15f, 0.05f, 0.15f},
        VariationCase{"BaseRun", cAnimationController::TYPE_TRANSITION_TO_BASE, "fBaseTransitionVariation", 0.0f,
                      "_transition_to_base", 0.75f, 0.87f, 0.75f, 0.87f},
        VariationCase{"BaseHop", cAnimationController::TYPE_TRANSITION_TO_BASE, "fBaseTransitionVariation", 1.0f,
                      "_transition_to_base", 1.05f, 1.15f, 0.75f, 0.87f},
        VariationCase{"BaseDuck", cAnimationController::TYPE_TRANSITION_TO_BASE, "fBaseTransitionVariation", 2.0f,
                      "_transition_to_base", 0.75f, 0.87f, 0.45f, 0.55f}),
    [](const ::testing::TestParamInfo<VariationCase>& info) { return std::string(info.param.name); });

struct SlideExtensionCase
{
    float left;
    float expected;
};

class RunnerSlideExtensionTest : public RunnerAnimationRulesTest, public ::testing::WithParamInterface<SlideExtensionCase>
{
};

// A slide asked for during a slide adds half the slide time (0.7 s), up to the slide time.
TEST_P(RunnerSlideExtensionTest, ASlideDuringASlideAddsHalfTheSlideTimeUpToTheWhole)
{
    const SlideExtensionCase& c = GetParam();
    Running();
    m_Animation->TrySlide();
    EXPECT_FLOAT_EQ(m_Animation->m_fSlideTimer, 0.7f);
    m_Animation->m_fSlideTimer = c.left;
    m_Animation->TrySlide();
    EXPECT_NEAR(m_Animation->m_fSlideTimer, c.expected, 1e-6f);
    EXPECT_EQ(Stat(INTSTAT_SLIDE), 1) << "an extension is no new slide";
    EXPECT_NEAR(cAnimationController::ExtendedSlideTime(c.left, 0.7f), c.expected, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Left, RunnerSlideExtensionTest,
                         ::testing::Values(SlideExtensionCase{0.2f, 0.55f}, SlideExtensionCase{0.6f, 0.7f},
                                           SlideExtensionCase{0.0f, 0.35f}));

// The default slide runs its 0.7 s on the fixed step and reports 0 whole seconds; the slide
// sounds stop and the runner comes back up.
TEST_F(RunnerAnimationRulesTest, ASlideOfPointSevenSecondsReportsNoWholeSecond)
{
    Running();
    m_Animation->TrySlide();
    EXPECT_EQ(m_Audio->m_LastSound, JUNGLE_SLIDE);
    int frames = 0;
    while (Parameter("bSlide") && frames < 100)
    {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 35, 1) << "0.7 s of 0.02 s steps";
    EXPECT_EQ(Stat(INTSTAT_TIME_SLIDING), 0);
    EXPECT_EQ(Stat(INTSTAT_HIGH_TIME_SLIDING), 0);
    EXPECT_EQ(m_Animation->m_fSlideTimerStat, 0.0f);
    EXPECT_EQ(m_Audio->m_LastStoppedSound, JUNGLE_SLIDE);
    EXPECT_EQ(cAnimationController::WholeSlideSeconds(0.7f), 0);
    EXPECT_EQ(cAnimationController::WholeSlideSeconds(1.99f), 1);
    ASSERT_TRUE(RunUntil("_run"));
    Frame();
    EXPECT_FALSE(m_Animation->IsSliding());
}

// A lane switch refused at the edge touches the wall once: the trigger, then nothing more within
// 0.6 s; both attempts answer false, and after the wait the wall reacts again.
TEST_F(RunnerAnimationRulesTest, AWallTouchAtTheEdgePlaysOnceWithinItsTime)
{
    Running();
    m_Character->m_CurrentLane = LANE_LEFT;
    m_Character->m_TargetLane = LANE_LEFT;
    EXPECT_FALSE(m_Animation->TryMoveLeft());
    EXPECT_TRUE(Parameter("TouchWallLeft"));
    EXPECT_FLOAT_EQ(m_Animation->m_fTouchWallTimer, 0.6f);
    ASSERT_TRUE(RunUntil("_touch_wall_left"));
    Frame(5);
    EXPECT_FALSE(m_Animation->TryMoveLeft());
    EXPECT_FALSE(Parameter("TouchWallLeft")) << "a second touch within 0.6 s";
    ASSERT_TRUE(RunUntil("_run"));
    while (m_Animation->m_fTouchWallTimer > 0.0f)
        Frame();
    EXPECT_FALSE(m_Animation->TryMoveLeft());
    EXPECT_TRUE(Parameter("TouchWallLeft"));
    EXPECT_EQ(m_Audio->m_LastSound, -1) << "no swipe sound for a refused switch";
}

// No wall touch in the air: the jump's flag holds it back.
TEST_F(RunnerAnimationRulesTest, NoWallTouchWhileJumping)
{
    Running();
    m_Character->m_CurrentLane = LANE_RIGHT;
    m_Character->m_TargetLane = LANE_RIGHT;
    m_Animation->TryJump();
    ASSERT_TRUE(RunUntil("_jump"));
    EXPECT_FALSE(m_Animation->TryMoveRight());
    EXPECT_FALSE(Parameter("TouchWallRight"));
    EXPECT_LE(m_Animation->m_fTouchWallTimer, 0.0f);
}

struct TurnCase
{
    const char* name;
    eSectionType type;
    eLane lane;
    bool right;
    bool moves;
};

class RunnerTurnTest : public RunnerAnimationRulesTest, public ::testing::WithParamInterface<TurnCase>
{
};

// At a turn point a swipe only turns the way the section turns; at the T-junction only from the
// middle lane. A refused swipe asks the character controller for nothing.
TEST_P(RunnerTurnTest, OnlyTheSectionsTurnMoves)
{
    const TurnCase& c = GetParam();
    Running();
    m_Sections->m_bActiveTurn = true;
    m_Section->m_Type = c.type;
    m_Character->m_CurrentLane = c.lane;
    m_Character->m_TargetLane = c.lane;
    const bool moved = c.right ? m_Animation->TryMoveRight() : m_Animation->TryMoveLeft();
    EXPECT_EQ(moved, c.moves);
    EXPECT_EQ(m_Character->m_TargetLane != c.lane, c.moves);
    EXPECT_EQ(m_Audio->m_LastSound, c.moves ? UI_MENU_SWIPE : -1);
    EXPECT_FALSE(Parameter("TouchWallLeft"));
    EXPECT_FALSE(Parameter("TouchWallRight"));
}

INSTANTIATE_TEST_SUITE_P(
    Turns, RunnerTurnTest,
    ::testing::Values(TurnCase{"LeftTurnRightSwipe", TYPE_TURN_LEFT, LANE_MIDDLE, true, false},
                      TurnCase{"LeftTurnLeftSwipe", TYPE_TURN_LEFT, LANE_MIDDLE, false, true},
                      TurnCase{"RightTurnLeftSwipe", TYPE_TURN_RIGHT, LANE_MIDDLE, false, false},
                      TurnCase{"BothFromLeftLane", TYPE_TURN_BOTH, LANE_LEFT, true, false},
                      TurnCase{"BothFromRightLane", TYPE_TURN_BOTH, LANE_RIGHT, false, false},
                      TurnCase{"BothFromMiddleLeft", TYPE_TURN_BOTH, LANE_MIDDLE, false, true},
                      TurnCase{"BothFromMiddleRight", TYPE_TURN_BOTH, LANE_MIDDLE, true, true},
                      TurnCase{"StraightIsNoTurn", TYPE_STRAIGHT, LANE_MIDDLE, true, false}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

// Without an Animator every request is refused and every query answers false.
TEST_F(RunnerAnimationRulesTest, WithoutAnAnimatorNothingHappens)
{
    m_Animation->m_CharacterAnimator = nullptr;
    m_Animation->TryJump();
    m_Animation->TrySlide();
    EXPECT_FALSE(m_Animation->TryMoveLeft());
    m_Animation->TriggerAnimation(cAnimationController::DEATH_HIT);
    EXPECT_FALSE(m_Animation->IsJumping());
    EXPECT_FALSE(m_Animation->IsSliding());
    EXPECT_FALSE(m_Animation->IsRunnerIdleOnStart());
    EXPECT_FALSE(m_Animation->IsUnloadRunner());
    EXPECT_FALSE(m_Game->m_bRunnerDead);
    EXPECT_EQ(Stat(INTSTAT_JUMP), 0);
    EXPECT_EQ(m_Camera->m_LastCamera, -1);
}

// The crate and the slide-through obstacle do nothing to a sliding runner; a death while sliding
// is the slide's death.
TEST_F(RunnerAnimationRulesTest, ACrateWhileSlidingNeverKills)
{
    Running();
    m_Animation->TrySlide();
    ASSERT_TRUE(RunUntil("_slide_loop"));
    ASSERT_TRUE(m_Animation->IsSliding());
    m_Animation->TriggerAnimation(cAnimationController::TYPE_DEATH_HIT_CRATE);
    m_Animation->TriggerAnimation(cAnimationController::TYPE_DEATH_HIT_IGNORE_SLIDE);
    EXPECT_FALSE(m_Game->m_bRunnerDead);
    EXPECT_FALSE(Parameter("DeathHit"));
    EXPECT_FALSE(Parameter("DeathSlide"));
    Frame(3);
    EXPECT_TRUE(InState("_slide_loop"));
}

// The laser leaves no animation trigger and no voice, but the hit camera and the death.
TEST_F(RunnerAnimationRulesTest, TheLaserHasNoAnimationAndNoSound)
{
    Running();
    m_Animation->TriggerAnimation(cAnimationController::TYPE_DEATH_LASER);
    EXPECT_EQ(m_Camera->m_LastCamera, CAMERA_DEATH_HIT);
    EXPECT_TRUE(m_Game->m_bRunnerDead);
    EXPECT_EQ(m_Audio->m_CharacterImpactSounds, 0);
    EXPECT_EQ(m_Audio->m_CharacterFallSounds, 0);
    for (const char* trigger : {"DeathHit", "DeathStumble", "DeathSlide", "DeathFall", "TriggerDeathWater"})
        EXPECT_FALSE(Parameter(trigger)) << trigger;
    Frame(3);
    EXPECT_TRUE(InState("_run"));
}

// A hit on foot plays the hit death from any state, with its camera and the impact voice.
TEST_F(RunnerAnimationRulesTest, AHitOnFootPlaysTheHitDeath)
{
    Running();
    m_Animation->TriggerAnimation(cAnimationController::DEATH_HIT);
    EXPECT_EQ(m_Camera->m_LastCamera, CAMERA_DEATH_HIT);
    EXPECT_TRUE(m_Game->m_bRunnerDead);
    EXPECT_EQ(m_Audio->m_CharacterImpactSounds, 1);
    EXPECT_TRUE(RunUntil("_death_hit"));
}

struct DeathCase
{
    const char* name;
    cAnimationController::eType type;
    bool sliding;
    bool jumping;
    const char* state;     // the death state the Animator reaches; null: the runner lives on
    int32_t camera;        // -1: no camera asked for
    eAnimationTime death;  // reported to the game manager
    int impacts, falls;
};

class RunnerDeathAnimationTest : public RunnerAnimationRulesTest, public ::testing::WithParamInterface<DeathCase>
{
};

// Each death kind, on foot, in the air and sliding: the death state (from any state), the camera,
// the death reported (the death timer reads the runner's table, which holds 10 + the kind) and the
// voice. A slide turns hits and stumbles into the slide's death and makes the crate harmless.
TEST_P(RunnerDeathAnimationTest, PlaysItsDeathAndReportsIt)
{
    const DeathCase& c = GetParam();
    auto* times = static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, 8));
    for (int i = 0; i < 8; ++i)
        (*times)[i] = 10.0f + float(i);
    m_Character->m_cRunnerScript->m_fAnimationTime = times;
    Running();
    if (c.sliding)
    {
        m_Animation->TrySlide();
        ASSERT_TRUE(RunUntil("_slide_loop"));
    }
    if (c.jumping)
    {
        m_Animation->TryJump();
        ASSERT_TRUE(RunUntil("_jump"));
        Frame();
    }
    ASSERT_EQ(m_Animation->IsSliding(), c.sliding);
    ASSERT_EQ(m_Animation->IsJumping(), c.jumping);
    m_Camera->m_LastCamera = -1;
    m_Animation->TriggerAnimation(c.type);
    EXPECT_EQ(m_Camera->m_LastCamera, c.camera);
    EXPECT_EQ(m_Game->m_bRunnerDead, c.state != nullptr);
    if (c.state != nullptr)
    {
        EXPECT_FLOAT_EQ(m_Game->m_fDeadTimer, c.death == eAnimationTime::DEATH_LASER ? 2.0f : 10.0f + float(c.death));
        EXPECT_TRUE(RunUntil(c.state, 20)) << "the death state " << c.state;
    }
    EXPECT_EQ(m_Audio->m_CharacterImpactSounds, c.impacts);
    EXPECT_EQ(m_Audio->m_CharacterFallSounds, c.falls);
}

using A = cAnimationController;
INSTANTIATE_TEST_SUITE_P(
    Deaths, RunnerDeathAnimationTest,
    ::testing::Values(
        DeathCase{"HitOnFoot", A::DEATH_HIT, false, false, "_death_hit", CAMERA_DEATH_HIT, eAnimationTime::DEATH_HIT, 1, 0},
        DeathCase{"HitSliding", A::DEATH_HIT, true, false, "_death_slide", CAMERA_DEATH_SLIDE, eAnimationTime::DEATH_SLIDE, 1, 0},
        DeathCase{"StumbleOnFoot", A::DEATH_STUMBLE, false, false, "_death_stumble", CAMERA_DEATH_STUMBLE,
                  eAnimationTime::DEATH_STUMBLE, 1, 0},
        DeathCase{"StumbleSliding", A::DEATH_STUMBLE, true, false, "_death_slide", CAMERA_DEATH_SLIDE,
                  eAnimationTime::DEATH_SLIDE, 1, 0},
        DeathCase{"CrateOnFoot", A::TYPE_DEATH_HIT_CRATE, false, false, "_death_hit", CAMERA_DEATH_HIT,
                  eAnimationTime::DEATH_HIT, 1, 0},
        DeathCase{"CrateInTheAir", A::TYPE_DEATH_HIT_CRATE, false, true, "_death_stumble", CAMERA_DEATH_STUMBLE,
                  eAnimationTime::DEATH_STUMBLE, 1, 0},
        DeathCase{"CrateSliding", A::TYPE_DEATH_HIT_CRATE, true, false, nullptr, -1, eAnimationTime::COUNT, 0, 0},
        DeathCase{"IgnoreSlideInTheAir", A::TYPE_DEATH_HIT_IGNORE_SLIDE, false, true, "_death_stumble",
                  CAMERA_DEATH_STUMBLE, eAnimationTime::DEATH_STUMBLE, 1, 0},
        DeathCase{"IgnoreSlideSliding", A::TYPE_DEATH_HIT_IGNORE_SLIDE, true, false, nullptr, -1, eAnimationTime::COUNT, 0, 0},
        DeathCase{"Fall", A::TYPE_DEATH_FALL, false, false, "_death_fall", CAMERA_DEATH_FALL, eAnimationTime::DEATH_FALL, 0, 1},
        DeathCase{"Water", A::TYPE_DEATH_WATER, false, false, "_death_water", CAMERA_DEATH_FALL, eAnimationTime::DEATH_WATER, 0, 1},
        DeathCase{"Laser", A::TYPE_DEATH_LASER, false, false, "_run", CAMERA_DEATH_HIT, eAnimationTime::DEATH_LASER, 0, 0}),
    [](const ::testing::TestParamInfo<DeathCase>& info) { return std::string(info.param.name); });

// A fall counts in the statistics; a value past the table does nothing.
TEST_F(RunnerAnimationRulesTest, AFallIsCountedAndAnUnknownKindIgnored)
{
    Running();
    m_Animation->TriggerAnimation(static_cast<cAnimationController::eType>(9));
    EXPECT_FALSE(m_Game->m_bRunnerDead);
    EXPECT_EQ(m_Camera->m_LastCamera, -1);
    m_Animation->TriggerAnimation(cAnimationController::TYPE_DEATH_FALL);
    EXPECT_EQ(Stat(INTSTAT_DEATHS_BY_FALL), 1);
}

// A continue: the resurrection plays from its start and the controller notes it; in continue mode
// nothing else of its frame runs (the slide timer stands), and the hand-back waits for the game
// manager's resurrection stage.
TEST_F(RunnerAnimationRulesTest, TheResurrectionIsWatchedInContinueMode)
{
    Running();
    m_Animation->TriggerAnimation(cAnimationController::DEATH_HIT);
    ASSERT_TRUE(RunUntil("_death_hit"));
    m_Game->m_bContinueMode = true;
    m_Game->m_ContinueStage = eContinueStage::BEGIN;
    m_Animation->ContinueGame();
    EXPECT_FALSE(m_Animation->m_bRessurectionPlayed);
    m_Animation->m_CharacterAnimator->SetBool(int32_t(mecanim::CRCKey("bSlide")), true);
    m_Animation->m_fSlideTimer = 0.5f;
    Frame();
    EXPECT_TRUE(InState("_resurrection"));
    Frame();
    EXPECT_TRUE(m_Animation->m_bRessurectionPlayed);
    EXPECT_FLOAT_EQ(m_Animation->m_fSlideTimer, 0.5f) << "the slide timer stands in continue mode";
    m_Animation->m_CharacterAnimator->SetBool(int32_t(mecanim::CRCKey("bSlide")), false);
    ASSERT_TRUE(RunUntil("_run", 80));
    Frame(3);
    EXPECT_TRUE(m_Game->m_bContinueMode) << "not at the resurrection stage: the continue is not ended";
    EXPECT_EQ(m_Game->m_ContinueStage, eContinueStage::BEGIN);
    // A new continue clears the note.
    m_Animation->ResetAnimationTriggers();
    EXPECT_FALSE(m_Animation->m_bRessurectionPlayed);
}

// The turn lean moves at 4 a second towards the turn's side while the sections manager blends,
// and back to 0 once it stops, without crossing; the turn's cameras come with entering and leaving.
TEST_F(RunnerAnimationRulesTest, TheTurnLeanBlendsAndReturns)
{
    Running();
    m_Animation->SetLeftTurn(true);
    EXPECT_EQ(m_Camera->m_LastCamera, CAMERA_TURN_LEFT_IN);
    m_Sections->m_bTurnAnimaitonBlend = true;
    Frame(5);
    EXPECT_NEAR(m_Animation->m_fTurnDirection, -0.4f, 1e-5f);
    Frame(30);
    EXPECT_FLOAT_EQ(m_Animation->m_fTurnDirection, -1.0f);
    m_Animation->SetLeftTurn(false);
    EXPECT_EQ(m_Camera->m_LastCamera, CAMERA_TURN_LEFT_OUT);
    m_Sections->m_bTurnAnimaitonBlend = false;
    Frame(5);
    EXPECT_NEAR(m_Animation->m_fTurnDirection, -0.6f, 1e-5f);
    Frame(30);
    EXPECT_EQ(m_Animation->m_fTurnDirection, 0.0f);
}

// The jetpack flies in its own state; switching it off lands the runner with its end sound.
TEST_F(RunnerAnimationRulesTest, TheJetpackFliesAndLands)
{
    Running();
    m_Animation->SwitchJetpack(true);
    EXPECT_EQ(m_Camera->m_LastCamera, CAMERA_JETPACK_ON);
    EXPECT_EQ(m_Audio->m_LastSound, JETPACK_LOOP);
    ASSERT_TRUE(RunUntil("_jetpack"));
    m_Animation->SwitchJetpack(false);
    EXPECT_EQ(m_Camera->m_LastCamera, CAMERA_JETPACK_OFF);
    EXPECT_EQ(m_Audio->m_LastStoppedSound, JETPACK_LOOP);
    EXPECT_EQ(m_Audio->m_LastSound, JETPACK_END);
    EXPECT_TRUE(RunUntil("_run"));
}

// In a base the runner draws its guns; only once the Animator is in the gun-running state do taps
// shoot, and the shooting bar shows then, filled by the shots over those the base needs.
TEST_F(RunnerAnimationRulesTest, TapsShootOnlyInTheGunRunningStateWhichShowsTheShootingBar)
{
    Running();
    m_Shooting->SetShootingActive(true);
    m_Animation->SetShooting(true);
    RunCallLog().clear();
    m_Shooting->Update();
    EXPECT_FALSE(m_Shooting->IsShootingAllowed()) << "still drawing";
    ASSERT_TRUE(RunUntil("_run_with_gun"));
    m_Shooting->Update();
    EXPECT_TRUE(m_Shooting->IsShootingAllowed());
    m_Shooting->m_NumberOfShots = 3;
    m_Shooting->Update();
    EXPECT_EQ(std::count(RunCallLog().begin(), RunCallLog().end(), "cEasyMenu.ShowBar 0"), 1) << "shown once";
    EXPECT_FLOAT_EQ(cEasyMenu::GetInstance()->m_BarValues[0], 0.2f) << "3 of the 15 shots";
    m_Animation->SetShooting(false);
    m_Shooting->SetShootingActive(false);
    EXPECT_FALSE(m_Shooting->IsShootingAllowed());
}

// A new run: without the tutorial the runner waits in the empty state until the game starts it
// into the idle; the run's flags and triggers are cleared.
TEST_F(RunnerAnimationRulesTest, ANewRunWaitsEmptyUntilTheGameStarts)
{
    Running();
    m_Animation->TrySlide();
    m_Animation->SetShooting(true);
    m_Animation->ResetGame();
    EXPECT_FALSE(Parameter("bSlide"));
    EXPECT_FALSE(Parameter("bShooting"));
    Frame();
    EXPECT_TRUE(InState("Initial Empty State"));
    EXPECT_FALSE(m_Animation->IsRunnerIdleOnStart());
    m_Animation->TriggerGameStarted(false);
    EXPECT_TRUE(RunUntil("_idle"));
    EXPECT_TRUE(m_Animation->IsRunnerIdleOnStart());
    // With the tutorial the run starts on the track at once.
    m_Tutorial->m_bTutorialEnabled = true;
    m_Animation->ResetGame();
    Frame();
    EXPECT_TRUE(InState("_run"));
}

// The parachute: hidden when a runner model is assigned, shown and opened with the air drop's
// animation (its own controller's trigger), hidden again at the drop's end.
TEST_F(RunnerAnimationRulesTest, TheParachuteOpensWithTheAirDropAndHidesAfter)
{
    auto* controller = dynamic_cast<AnimatorController*>(m_Shared->At(1230));
    ASSERT_NE(controller, nullptr);
    ::GameObject* parachute = CreateGameObject("Parachute", 1, 0, "Transform", nullptr);
    ::GameObject* canopy = CreateGameObject("Canopy", 1, 0, "Transform", nullptr);
    canopy->GetTransform().SetParent(&parachute->GetTransform());
    auto* animator = static_cast<Animator*>(::Object::Produce(Animator::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    animator->Reset();
    animator->m_Controller = PPtr<RuntimeAnimatorController>(controller->GetInstanceID());
    parachute->AddComponentEntry(*animator);
    m_Animation->m_ParachuteAnimator = static_cast<OrvexEngine::Animator*>(ScriptingWrapperFor(animator));
    m_Animation->AssignAnimationControler(m_Animation->m_CharacterAnimator);
    EXPECT_FALSE(parachute->IsActive());
    Running();
    m_Animation->TriggerAnimation(cAnimationController::TYPE_PARACHUTE);
    EXPECT_TRUE(parachute->IsActive());
    EXPECT_FALSE(m_Game->m_bRunnerDead);
    bool open = false;
    for (int i = 0; i < 10 && !open; ++i)
    {
        Frame();
        Animator* one[] = {animator};
        AnimatorManager::UpdateAnimators(one, 1, kFrame, true, true, kFrame);
        AnimatorStateInfo info;
        open = animator->GetAnimatorStateInfo(0, 0, info) && uint32_t(info.m_Name) == mecanim::CRCKey("_open");
    }
    EXPECT_TRUE(open) << "the parachute opens on its trigger";
    EXPECT_TRUE(RunUntil("_airdrop"));
    m_Animation->DisableParachute();
    EXPECT_FALSE(parachute->IsActive());
    DestroyObjectChecked(parachute, false);
}

// The effect list logs an effect without a variation and a bone that is not there, and finds the
// bones depth first.
TEST_F(RunnerAnimationRulesTest, TheEffectListLogsMissingVariantsAndBones)
{
    ::GameObject& model = m_Ui->Native("Model");
    ::GameObject& hips = m_Ui->Native("Hips", &model);
    m_Ui->Native("Foot", &hips);
    ::GameObject& other = m_Ui->Native("Foot", &model);
    (void)other;
    auto* events = Add<cCharacterAnimationEvents>(model);
    auto* empty = static_cast<cCharacterAnimInstance*>(Managed::ObjectNewConstructed(Managed::ClassOf<cCharacterAnimInstance>()));
    empty->m_FXName = Managed::StringNew("Dust");
    auto* steps = static_cast<cCharacterAnimInstance*>(Managed::ObjectNewConstructed(Managed::ClassOf<cCharacterAnimInstance>()));
    steps->m_FXName = Managed::StringNew("Footstep");
    auto* missing = static_cast<cCharacterAnimInstanceVariation*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<cCharacterAnimInstanceVariation>()));
    missing->m_BoneName = Managed::StringNew("Tail");
    auto* foot = static_cast<cCharacterAnimInstanceVariation*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<cCharacterAnimInstanceVariation>()));
    foot->m_BoneName = Managed::StringNew("Foot");
    Managed::ListAdd(steps->m_Variations, &missing);
    Managed::ListAdd(steps->m_Variations, &foot);
    Managed::ListAdd(events->m_CharAnimInst, &empty);
    Managed::ListAdd(events->m_CharAnimInst, &steps);
    RecordingScripts::LogCapture::Clear();
    events->Start();
    EXPECT_EQ(empty->m_NumVariants, 0);
    EXPECT_EQ(steps->m_NumVariants, 2);
    const std::vector<std::string> errors = RecordingScripts::LogCapture::Messages(kLogTypeError);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Character Animation Events must have at least one variant");
    EXPECT_EQ(errors[1], "Bone name Tail Could not be found!");
    EXPECT_FALSE(missing->m_Bone);
    // Pre-order: the foot below the hips comes before the model's own foot.
    ASSERT_TRUE(foot->m_Bone);
    EXPECT_EQ(Managed::StringToUTF8(foot->m_Bone->get_parent()->get_gameObject()->get_name()), "Hips");
    // Neither has a particle system, so neither matches nor plays.
    EXPECT_FALSE(foot->MatchesRequirements(eEnvironment::JUNGLE, ANIM_ANY));
    events->m_Anim = m_Animation->m_CharacterAnimator;
    events->PlayCharacterAnimEvent(Managed::StringNew("Footstep"));
    EXPECT_EQ(m_Audio->m_FootstepSounds, 0);
}

// The run clip's events reach the model's effect list through the real Animator: each footstep
// event plays the effect's variation for the main section's area (here in low quality, so only the
// footstep sound), twice a 0.5 s loop; the wheelchair runner's steps are silent.
TEST_F(RunnerAnimationRulesTest, TheRunClipsFootstepEventsPlayTheEffectList)
{
    ::GameObject* runner = m_Animator->GetGameObjectPtr();
    auto* events = Add<cCharacterAnimationEvents>(*runner);
    ::GameObject* dust = CreateGameObject("Dust", 1, 0, "Transform", "ParticleSystem", nullptr);
    dust->GetTransform().SetParent(&runner->GetTransform());
    auto* footstep = static_cast<cCharacterAnimInstance*>(Managed::ObjectNewConstructed(Managed::ClassOf<cCharacterAnimInstance>()));
    footstep->m_FXName = Managed::StringNew("Footstep");
    auto* town = static_cast<cCharacterAnimInstanceVariation*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<cCharacterAnimInstanceVariation>()));
    town->m_Environment = eEnvironment::TOWN;
    auto* any = static_cast<cCharacterAnimInstanceVariation*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<cCharacterAnimInstanceVariation>()));
    for (cCharacterAnimInstanceVariation* variation : {town, any})
    {
        variation->m_BoneName = Managed::StringNew("Brisko Hip");
        variation->m_FX = static_cast<OrvexEngine::ParticleSystem*>(ScriptingWrapperFor(dust->QueryComponent<::ParticleSystem>()));
        Managed::ListAdd(footstep->m_Variations, &variation);
    }
    Managed::ListAdd(events->m_CharAnimInst, &footstep);
    m_Game->m_bLowQuality = true;
    Running(); // the effect list's Start runs in this frame
    EXPECT_EQ(footstep->m_NumVariants, 2);
    ASSERT_TRUE(any->m_Bone);
    EXPECT_TRUE(any->m_Trans) << "the particle system's own transform";
    EXPECT_TRUE(RecordingScripts::LogCapture::Messages(kLogTypeError).empty());
    const int before = m_Audio->m_FootstepSounds;
    Frame(50); // one second of running: two loops of the run clip
    EXPECT_EQ(m_Audio->m_FootstepSounds - before, 4);
    m_Character->m_CharacterSelected = static_cast<eRunner>(9);
    Frame(50);
    EXPECT_EQ(m_Audio->m_FootstepSounds - before, 4) << "no steps for the wheelchair";
    events->m_bEnabled = false;
    m_Character->m_CharacterSelected = static_cast<eRunner>(0);
    Frame(50);
    EXPECT_EQ(m_Audio->m_FootstepSounds - before, 4) << "a switched-off list plays nothing";
    DestroyObjectChecked(dust, false);
}

// The model's footsteps are its effect list beside its Animator: the runner finds it there at
// Start, the run clip's events play its dust and steps, a disintegration switches it off (no dust,
// no steps) and enabling the runner again switches it back on.
TEST_F(RunnerAnimationRulesTest, ADisintegratedRunnerRaisesNoFootstepDust)
{
    RegisterParticleSystemInternalCalls();
    ::GameObject* runner = m_Animator->GetGameObjectPtr();
    auto* events = Add<cCharacterAnimationEvents>(*runner);
    auto* found = Add<cRunner>(*runner);
    ::GameObject* dust = CreateGameObject("Dust", 1, 0, "Transform", "ParticleSystem", nullptr);
    dust->GetTransform().SetParent(&runner->GetTransform());
    auto* particles = dust->QueryComponent<::ParticleSystem>();
    auto* footstep = static_cast<cCharacterAnimInstance*>(Managed::ObjectNewConstructed(Managed::ClassOf<cCharacterAnimInstance>()));
    footstep->m_FXName = Managed::StringNew("Footstep");
    auto* variation = static_cast<cCharacterAnimInstanceVariation*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<cCharacterAnimInstanceVariation>()));
    variation->m_BoneName = Managed::StringNew("Brisko Hip");
    variation->m_FX = static_cast<OrvexEngine::ParticleSystem*>(ScriptingWrapperFor(particles));
    Managed::ListAdd(footstep->m_Variations, &variation);
    Managed::ListAdd(events->m_CharAnimInst, &footstep);
    cRunner* model = m_Character->m_cRunnerScript.Get();
    model->m_RunnerMesh = UiEventTest::UiWorld::Wrap(m_Ui->Native("Model Mesh"));
    model->m_PlayerCollider = UiEventTest::UiWorld::Wrap(m_Ui->Native("Model Trigger"));
    Running(); // the effect list's and the runner's Start run in this frame
    EXPECT_EQ(found->m_FootstepEffects.Get(), events);
    // The world's runner sits on the player; the one beside the Animator would play the clips'
    // own footstep sounds too.
    DestroyObjectChecked(reinterpret_cast<Object*>(found->m_CachedPtr), false);
    model->m_FootstepEffects = events;

    int before = m_Audio->m_FootstepSounds;
    Frame(50);
    EXPECT_EQ(m_Audio->m_FootstepSounds - before, 4);
    EXPECT_TRUE(particles->IsPlaying()) << "the dust of the last step";

    m_Character->Disintegrate();
    EXPECT_FALSE(events->m_bEnabled);
    particles->Stop();
    before = m_Audio->m_FootstepSounds;
    Frame(50);
    EXPECT_EQ(m_Audio->m_FootstepSounds - before, 0);
    EXPECT_FALSE(particles->IsPlaying());

    m_Character->SetRunnerEnabled(true);
    Frame(50);
    EXPECT_EQ(m_Audio->m_FootstepSounds - before, 4);
    EXPECT_TRUE(particles->IsPlaying());
    DestroyObjectChecked(dust, false);
}

// A repeated effect name is the dictionary's duplicate-key failure.
TEST_F(RunnerAnimationRulesTest, ARepeatedEffectNameIsADuplicateKey)
{
    ::GameObject& model = m_Ui->Native("Model");
    auto* events = Add<cCharacterAnimationEvents>(model);
    for (int i = 0; i < 2; ++i)
    {
        auto* instance = static_cast<cCharacterAnimInstance*>(Managed::ObjectNewConstructed(Managed::ClassOf<cCharacterAnimInstance>()));
        instance->m_FXName = Managed::StringNew("Dust");
        Managed::ListAdd(events->m_CharAnimInst, &instance);
    }
    bool raised = false;
    try
    {
        events->Start();
    }
    catch (const Managed::ManagedException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
}
} // namespace RunnerAnimationRules
