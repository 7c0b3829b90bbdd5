/*
 * Turns the runner's moves, turns and deaths into Animator parameters, camera changes, sounds,
 * drone moves and statistics, and reads the Animator's states back to learn when a jump, slide,
 * intro or resurrection is under way. AssignAnimationControler has to come first, since it stores
 * the Animator and the parameter hashes the other methods use. Update advances the slide, the
 * intro and the turn blend on unpaused frames, while SetJumping and SetSliding refresh the two
 * flags that moves and deaths are judged by. Without an Animator no animation is triggered, and a
 * requested intro run is kept as a pending flag that Update turns into the start of the run.
 */
#include "Game/Run/AnimationController.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/Drone.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

#include <algorithm>
#include <string>

using OrvexEngine::Ref;

// The pointer parameter is unnamed and unused; its type alone selects this overload for the enum.
void RegisterManagedClass(cAnimationController::eType*)
{
    Managed::ClassBuilder<cAnimationController::eType>(kGameAssemblyFileName, "", "cAnimationController/eType", nullptr,
                                                       Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

namespace
{
// A reference the controller uses without a truth test: a missing one raises the runtime's null
// reference, as the scripts' member access does.
template <typename T> T* AnimationControllerNeed(T* pointer)
{
    if (pointer == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return pointer;
}

// Goes through a managed string because the Animator's hash function takes one.
int32_t AnimationControllerHash(const char* name)
{
    return OrvexEngine::Animator::StringToHash(Managed::StringNew(name));
}

// The state names the controller watches, hashed once for the process (the hash does not depend
// on the Animator).
struct sAnimationControllerStates
{
    int32_t run = AnimationControllerHash("_run");
    int32_t jump = AnimationControllerHash("_jump");
    int32_t slideStart = AnimationControllerHash("_slide_start");
    int32_t slideLoop = AnimationControllerHash("_slide_loop");
    int32_t slideEnd = AnimationControllerHash("_slide_end");
    int32_t idle = AnimationControllerHash("_idle");
    int32_t resurrection = AnimationControllerHash("_resurrection");
    int32_t unloadRunner = AnimationControllerHash("Unload Runner");
    int32_t initialEmpty = AnimationControllerHash("Initial Empty State");
};

// The table is built on the first call, not when the program loads, so no managed strings are made
// before something asks for a state.
const sAnimationControllerStates& AnimationControllerStates()
{
    static const sAnimationControllerStates s_States;
    return s_States;
}

// Thanks to the short name test a plain name such as "_run" matches without its layer being
// spelled out.
bool AnimationControllerIsState(const OrvexEngine::AnimatorStateInfo& info, int32_t hash)
{
    // As the state record's name test: full path, short name, then the path within the layer.
    return info.m_FullPath == hash || info.m_Name == hash || info.m_Path == hash;
}

// 0 or 2, with equal chance.
float AnimationControllerVariation()
{
    // The whole-number range leaves out its upper bound, so the draw is 0 or 1 and is mapped to 0
    // or 2.
    return OrvexEngine::Random::Range(0, 2) == 0 ? 0.0f : 2.0f;
}

// Picks out the runner that gets the extra wheelchair sounds in TryJump and TrySlide. The number
// has to stay in step with eRunner.
constexpr eRunner kAnimationControllerWheelchairRunner = static_cast<eRunner>(9);

cAudioManager* AnimationControllerAudio(cGameManager* game)
{
    return AnimationControllerNeed(game->m_AudioManager);
}

cSaveDataComponent_Stats* AnimationControllerStats()
{
    return AnimationControllerNeed(cSaveDataComponent_Stats::GetInstance());
}

// Adds one to the statistic for the current game.
void AnimationControllerIncrement(eIntStats stat)
{
    AnimationControllerStats()->IncrementStat(stat, STATPERIOD_CURRENT_GAME, 1);
}

// The drone when it is out and flying, else null.
cDrone* AnimationControllerActiveDrone(const Ref<cCharacterController>& controller)
{
    if (!controller)
        return nullptr;
    const Ref<cDrone>& drone = controller->m_Drone;
    return drone && drone->m_bActive ? drone.Get() : nullptr;
}
} // namespace

void cAnimationController::Awake()
{
    m_GameManager = cGameManager::GetInstance();
}

cGameManager* cAnimationController::Game()
{
    // Taken again while missing: the game manager may wake after this component.
    if (!m_GameManager)
        m_GameManager = cGameManager::GetInstance();
    return m_GameManager.operator->();
}

void cAnimationController::AssignAnimationControler(Ref<OrvexEngine::Animator> animator)
{
    // Stored before the null test, so passing a null Animator also detaches the previous model and
    // puts the controller into its mode without a model.
    m_CharacterAnimator = animator;
    if (m_ParachuteAnimator)
        m_ParachuteAnimator->get_gameObject()->SetActive(false);
    // A model without an Animator: nothing will be set, so nothing is hashed.
    if (!animator)
        return;
    // The strings must match the parameter names in the Animator exactly. They don't always equal
    // the field names: m_ID_TriggerTouchWallLeft, for one, holds the hash of "TouchWallLeft".
    m_ID_bSlide = AnimationControllerHash("bSlide");
    m_ID_TriggerJump = AnimationControllerHash("TriggerJump");
    m_ID_fJumpVariation = AnimationControllerHash("fJumpVariation");
    m_ID_TriggerTouchWallLeft = AnimationControllerHash("TouchWallLeft");
    m_ID_TriggerTouchWallRight = AnimationControllerHash("TouchWallRight");
    m_ID_TriggerDeathHit = AnimationControllerHash("DeathHit");
    m_ID_TriggerDeathStumble = AnimationControllerHash("DeathStumble");
    m_ID_TriggerDeathSlide = AnimationControllerHash("DeathSlide");
    m_ID_TriggerDeathFall = AnimationControllerHash("DeathFall");
    m_ID_TriggerDeathWater = AnimationControllerHash("TriggerDeathWater");
    m_ID_fDeathVariationHit = AnimationControllerHash("fDeathHitVariation");
    m_ID_fDeathVariationStumble = AnimationControllerHash("fDeathStumbleVariation");
    m_ID_bIntroRun = AnimationControllerHash("bIntroRun");
    m_ID_fLaneSwitch = AnimationControllerHash("fLaneSwitch");
    m_ID_fTurnDirection = AnimationControllerHash("fTurnDirection");
    m_ID_TriggerChangeRunner = AnimationControllerHash("TriggerChangeRunner");
    // Fired as a trigger by TriggerCharacterChange, although its name has the prefix used for the
    // bool parameters.
    m_ID_bInstantChangeRunner = AnimationControllerHash("bInstantChangeRunner");
    m_ID_TriggerGameStarted = AnimationControllerHash("TriggerGameStarted");
    m_ID_TriggerGameStartedInstant = AnimationControllerHash("TriggerGameStartedInstant");
    m_ID_bBoostJetpack = AnimationControllerHash("bBoostJetpack");
    m_ID_TriggerAirdrop = AnimationControllerHash("TriggerAirdrop");
    m_ID_bShooting = AnimationControllerHash("bShooting");
    m_ID_fBaseTransitionVariation = AnimationControllerHash("fBaseTransitionVariation");
    m_ID_TriggerTransitionToBase = AnimationControllerHash("TriggerTransitionToBase");
    m_ID_TriggerParachuteAnimation = AnimationControllerHash("TriggerParachuteAnimation");
}

// Looks at layer 0 and uses the Animator without a test, so callers check m_CharacterAnimator
// first.
bool cAnimationController::IsCurrentState(int32_t hash)
{
    return AnimationControllerIsState(m_CharacterAnimator->GetCurrentAnimatorStateInfo(0), hash);
}

void cAnimationController::SetCamera(eCamera camera)
{
    GetCameraManager()->SetCamera(camera);
}

// Stops both slide sounds because the controller doesn't remember which one TrySlide started, and
// the main section may have changed to another environment during the slide.
void cAnimationController::StopSlideSounds()
{
    cAudioManager* audio = AnimationControllerAudio(Game());
    audio->StopSound(BASE_SLIDE, true);
    audio->StopSound(JUNGLE_SLIDE, true);
}

// Feeds one slide into two statistics, the longest slide and the total sliding time. It reads
// m_fSlideTimerStat, so callers must zero that field after this call and not before.
void cAnimationController::ReportSlideTime()
{
    const int32_t seconds = WholeSlideSeconds(m_fSlideTimerStat);
    cSaveDataComponent_Stats* stats = AnimationControllerStats();
    stats->HighScoreStat(INTSTAT_HIGH_TIME_SLIDING, STATPERIOD_CURRENT_GAME, seconds);
    stats->IncrementStat(INTSTAT_TIME_SLIDING, STATPERIOD_CURRENT_GAME, seconds);
}

// Adds half a slide to what is left but never goes above one full slide. With a slide time of 1.0,
// 0.3 left becomes 0.8, while 0.8 left would be 1.3 and is held at 1.0.
float cAnimationController::ExtendedSlideTime(float timeLeft, float slideTime)
{
    return std::min(slideTime, timeLeft + 0.5f * slideTime);
}

// The cast drops the fraction: 2.9 s counts as 2, and a slide shorter than one second adds nothing
// to the total.
int32_t cAnimationController::WholeSlideSeconds(float seconds)
{
    return static_cast<int32_t>(seconds);
}

void cAnimationController::Update()
{
    if (!m_CharacterAnimator)
    {
        // No model: the pending intro ends on the first unpaused frame.
        cGameManager* game = cGameManager::GetInstance();
        if (m_bIntroRunPending && game != nullptr && !game->IsGamePaused())
        {
            // Cleared before StartRun, so the run is started once for each request.
            m_bIntroRunPending = false;
            game->StartRun();
        }
        return;
    }
    if (Game()->IsGamePaused())
        return;
    const sAnimationControllerStates& states = AnimationControllerStates();
    cGameManager* game = Game();

    // In continue mode nothing but the resurrection is followed; the return at the end of this
    // block keeps the slide, the intro and the turn blend as they are.
    if (game->m_bContinueMode)
    {
        // The end of the animation is found in two steps. The state must first be seen, which sets
        // the flag, and the game goes on at a later frame that finds another state. Without the
        // flag, a frame before the Animator has entered the resurrection state would count as its
        // end.
        if (IsCurrentState(states.resurrection))
        {
            if (!m_bRessurectionPlayed)
                m_bRessurectionPlayed = true;
        }
        else if (m_bRessurectionPlayed && game->m_ContinueStage == eContinueStage::PLAY_RESURRECT_ANIMATION)
        {
            game->ContinueGame(eContinueStage::CONTINUE_GAME);
        }
        return;
    }

    // The Animator's own bool says whether a slide is on. The timers below just decide when to
    // switch it off.
    if (m_CharacterAnimator->GetBool(m_ID_bSlide))
    {
        const float step = OrvexEngine::Time::get_fixedDeltaTime();
        m_fSlideTimer -= step;
        m_fSlideTimerStat += step;
        if (m_fSlideTimer <= 0.0f)
        {
            // Reported while m_fSlideTimerStat still holds the slide's length; the lines below
            // reset it for the next slide.
            ReportSlideTime();
            m_fSlideTimer = 0.0f;
            m_fSlideTimerStat = 0.0f;
            m_CharacterAnimator->SetBool(m_ID_bSlide, false);
            if (cDrone* drone = AnimationControllerActiveDrone(m_CharacterController))
                drone->Slide(false);
            StopSlideSounds();
        }
    }
    else if (m_CharacterAnimator->GetBool(m_ID_bIntroRun))
    {
        // The intro is over when the Animator reaches the run state. Clearing the bool in the same
        // step keeps StartRun from being called again on the next frame.
        if (IsCurrentState(states.run))
        {
            m_CharacterAnimator->SetBool(m_ID_bIntroRun, false);
            game->StartRun();
        }
    }
    else if (IsCurrentState(states.unloadRunner) && m_CharacterController)
    {
        // The unload state is the point in the change of runner at which the model is swapped.
        m_CharacterController->SwapCharacter();
    }

    const float blend = cTweakables::m_TurnAnimationBlendSpeed;
    const float dt = OrvexEngine::Time::get_deltaTime();
    bool sent = false;
    // While the section manager asks for a turn blend, the direction moves towards -1 for left or
    // 1 for right and is clamped there. With a blend speed of 4 and a frame of 0.1 s, it goes from
    // 0 to 0.4 to 0.8 and then to 1.
    if (AnimationControllerNeed(game->m_SectionsManager.operator->())->m_bTurnAnimaitonBlend)
    {
        // Left is tested first, so it wins if both flags are set. With neither set the direction
        // stays where it is.
        if (m_bTurnLeft)
            m_fTurnDirection = std::max(-1.0f, m_fTurnDirection - blend * dt);
        else if (m_bTurnRight)
            m_fTurnDirection = std::min(1.0f, m_fTurnDirection + blend * dt);
        sent = true;
    }
    else if (m_fTurnDirection != 0.0f)
    {
        // After the turn the direction returns to 0 from either side. The clamp stops it from
        // overshooting: 0.1 less a step of 0.4 becomes 0, not -0.3.
        m_fTurnDirection = m_fTurnDirection > 0.0f ? std::max(0.0f, m_fTurnDirection - blend * dt)
                                                   : std::min(0.0f, m_fTurnDirection + blend * dt);
        sent = true;
    }
    // The frame that reaches 0 still sends its value, so the Animator and the drone end exactly
    // straight. After that nothing is sent until the next turn.
    if (sent)
    {
        m_CharacterAnimator->SetFloat(m_ID_fTurnDirection, m_fTurnDirection);
        if (cDrone* drone = AnimationControllerActiveDrone(m_CharacterController))
            if (drone->m_Animations)
                drone->m_Animations->SetTurnFloat(m_fTurnDirection);
    }

    // Runs down the pause between two wall touches. It may end slightly below zero, which is why
    // TryMove tests for zero or less.
    if (m_fTouchWallTimer > 0.0f)
        m_fTouchWallTimer -= dt;
}

void cAnimationController::SetLaneSwitchTime(float fTimer)
{
    if (m_CharacterAnimator)
        m_CharacterAnimator->SetFloat(m_ID_fLaneSwitch, fTimer);
}

void cAnimationController::TryJump()
{
    if (!m_CharacterAnimator)
        return;
    cGameManager* game = Game();
    // A jump is refused during shooting and while one is under way. m_bJumping comes from
    // SetJumping, so this is as current as the last call to it.
    if (game->m_pShootingManager->IsShootingActive() || m_bJumping)
        return;

    // A jump cuts a running slide short. The slide is reported with the time it actually lasted,
    // and its counter is zeroed afterwards.
    if (m_CharacterAnimator->GetBool(m_ID_bSlide))
    {
        StopSlideSounds();
        m_CharacterAnimator->SetBool(m_ID_bSlide, false);
        m_fSlideTimer = 0.0f;
        ReportSlideTime();
        m_fSlideTimerStat = 0.0f;
    }

    // Each jump is counted twice, once in the total and once for the lane it started from.
    AnimationControllerIncrement(INTSTAT_JUMP);
    switch (m_CharacterController->m_CurrentLane)
    {
    case LANE_LEFT: AnimationControllerIncrement(INTSTAT_JUMP_LEFT_LANE); break;
    case LANE_MIDDLE: AnimationControllerIncrement(INTSTAT_JUMP_MIDDLE_LANE); break;
    case LANE_RIGHT: AnimationControllerIncrement(INTSTAT_JUMP_RIGHT_LANE); break;
    }
    game->JumpedStats();

    // Set before the trigger so that the value is in place when the Animator takes the jump
    // transition.
    m_CharacterAnimator->SetFloat(m_ID_fJumpVariation, AnimationControllerVariation());
    m_CharacterAnimator->SetTrigger(m_ID_TriggerJump);
    if (cDrone* drone = AnimationControllerActiveDrone(m_CharacterController))
        drone->Jump();
    SetCamera(CAMERA_JUMP);

    cAudioManager* audio = AnimationControllerAudio(game);
    const Ref<cSection>& main = AnimationControllerNeed(game->m_SectionsManager.operator->())->m_MainSection;
    // Just the jungle and the base have their own jump sound; elsewhere the character's voice
    // below plays without one.
    switch (main->m_EnvironmentType)
    {
    case eEnvironment::JUNGLE: audio->TryPlaySound(DIRT_JUMP, cAudioManager::kNoDelay, true); break;
    case eEnvironment::BASE: audio->TryPlaySound(METAL_JUMP, cAudioManager::kNoDelay, true); break;
    default: break;
    }
    audio->PlayCharacterJumpSound();
    if (m_CharacterController->m_CharacterSelected == kAnimationControllerWheelchairRunner)
        audio->TryPlaySound(WHEELCHAIR_JUMP, cAudioManager::kNoDelay, true);
}

void cAnimationController::TrySlide()
{
    if (!m_CharacterAnimator)
        return;
    cGameManager* game = Game();
    if (game->m_pShootingManager->IsShootingActive())
        return;
    const float slideTime = cTweakables::m_fSlideTime;
    // Asking again during a slide only lengthens it. The early return keeps the statistics, the
    // camera and the sounds from being repeated for the same slide.
    if (m_CharacterAnimator->GetBool(m_ID_bSlide))
    {
        m_fSlideTimer = ExtendedSlideTime(m_fSlideTimer, slideTime);
        return;
    }
    if (cDrone* drone = AnimationControllerActiveDrone(m_CharacterController))
        drone->Slide(true);
    m_CharacterAnimator->SetBool(m_ID_bSlide, true);
    AnimationControllerIncrement(INTSTAT_SLIDE);
    switch (m_CharacterController->m_CurrentLane)
    {
    case LANE_LEFT: AnimationControllerIncrement(INTSTAT_SLIDE_LEFT_LANE); break;
    case LANE_MIDDLE: AnimationControllerIncrement(INTSTAT_SLIDE_MIDDLE_LANE); break;
    case LANE_RIGHT: AnimationControllerIncrement(INTSTAT_SLIDE_RIGHT_LANE); break;
    }
    // With time on this timer SetSliding reports a slide at once, without waiting for the Animator
    // to enter a slide state.
    m_fSlideTimer = slideTime;
    SetCamera(CAMERA_SLIDE_START);
    game->SlidStats();
    cAudioManager* audio = AnimationControllerAudio(game);
    const Ref<cSection>& main = AnimationControllerNeed(game->m_SectionsManager.operator->())->m_MainSection;
    // Unlike the jump, every environment other than the base gets the jungle sound, so a slide is
    // never without one.
    audio->TryPlaySound(main->m_EnvironmentType == eEnvironment::BASE ? BASE_SLIDE : JUNGLE_SLIDE,
                        cAudioManager::kNoDelay, true);
    if (m_CharacterController->m_CharacterSelected == kAnimationControllerWheelchairRunner)
        audio->TryPlaySound(WHEELCHAIR_SLIDE, cAudioManager::kNoDelay, true);
}

bool cAnimationController::TryMoveLeft()
{
    return TryMove(true);
}

bool cAnimationController::TryMoveRight()
{
    return TryMove(false);
}

// Shared by both directions. It returns true for a move that was made and false otherwise, even if
// a wall touch was played.
bool cAnimationController::TryMove(bool left)
{
    if (!m_CharacterAnimator)
        return false;
    cGameManager* game = Game();
    cSectionsManager* sections = AnimationControllerNeed(game->m_SectionsManager.operator->());
    // During a turn a move has to fit the section: left in a left turn, right in a right turn, and
    // either way in a two-way turn, but there from the middle lane alone. Anything else ends here,
    // without a wall touch.
    if (sections->IsTurning())
    {
        const eSectionType type = sections->m_MainSection->m_Type;
        const bool oneWay = type == (left ? TYPE_TURN_LEFT : TYPE_TURN_RIGHT);
        const bool twoWayFromMiddle = type == TYPE_TURN_BOTH && m_CharacterController->m_CurrentLane == LANE_MIDDLE;
        if (!oneWay && !twoWayFromMiddle)
            return false;
    }
    // With no character controller there is no lane to check and the move counts as made; the
    // short circuit also keeps the null controller from being used.
    const bool moved = !m_CharacterController ||
                       (left ? m_CharacterController->TryMoveLeft(true) : m_CharacterController->TryMoveRight(true));
    if (moved)
    {
        AnimationControllerAudio(game)->TryPlaySound(UI_MENU_SWIPE, cAudioManager::kNoDelay, true);
        return true;
    }
    // At the edge: a wall touch, at most once in kTouchWallTime and never mid-air or mid-slide.
    if (!game->m_pShootingManager->IsShootingActive() && m_fTouchWallTimer <= 0.0f && !m_bJumping && !m_bSliding)
    {
        if (cDrone* drone = AnimationControllerActiveDrone(m_CharacterController))
            drone->MakeMove(left ? cDrone::TOUCH_WALL_LEFT : cDrone::TOUCH_WALL_RIGHT);
        m_CharacterAnimator->SetTrigger(left ? m_ID_TriggerTouchWallLeft : m_ID_TriggerTouchWallRight);
        // Starts the pause that Update counts down, so pushing against the wall again within it
        // plays nothing.
        m_fTouchWallTimer = kTouchWallTime;
    }
    return false;
}

// Common end of the deaths that have a voice: the game is told the runner is dead and which
// animation time applies, then the fall or the impact sound plays.
void cAnimationController::SetRunnerDeadWithSound(int32_t animationTime, bool fallSound)
{
    cGameManager* game = Game();
    game->SetRunnerDead(true, static_cast<eAnimationTime>(animationTime));
    cAudioManager* audio = AnimationControllerAudio(game);
    if (fallSound)
        audio->PlayCharacterFallSound();
    else
        audio->PlayCharacterImpactSound();
}

void cAnimationController::TriggerAnimation(eType type)
{
    // Logged before any test, so the call log also holds requests that are then ignored.
    RunCallLogAdd("cAnimationController.TriggerAnimation " + std::to_string(static_cast<int32_t>(type)));
    // Values outside the enum's range are dropped. The upper test relies on
    // TYPE_TRANSITION_TO_BASE being the largest value the switch should see, so a type added after
    // it must move this bound.
    if (!m_CharacterAnimator || static_cast<int32_t>(type) < 0 || type > TYPE_TRANSITION_TO_BASE)
        return;
    if (type == TYPE_DEATH_HIT_CRATE)
    {
        // The perk is asked before the slide test, so a smashed crate ends the call whether the
        // runner is sliding or not.
        cCharacterPerkManager* perks = AnimationControllerNeed(cCharacterPerkManager::GetInstance());
        if (perks->ShouldCrateSmash())
            return;
    }
    // The crate and the slide-through obstacle: harmless while sliding, else a stumble in the air
    // and a hit on foot.
    if (type == TYPE_DEATH_HIT_IGNORE_SLIDE || type == TYPE_DEATH_HIT_CRATE)
    {
        if (m_bSliding)
        {
            // A slide under the obstacle costs nothing; in one of three cases on average an active
            // drone shows a variation of its slide.
            if (cDrone* drone = AnimationControllerActiveDrone(m_CharacterController))
                if (OrvexEngine::Random::Range(0, 3) == 0)
                    drone->TriggerSlideVariation();
            return;
        }
        // The type is rewritten and goes on to the normal death cases. The runner isn't sliding at
        // this point, so the slide death below can't be chosen for it.
        type = m_bJumping ? DEATH_STUMBLE : DEATH_HIT;
    }
    switch (type)
    {
    case DEATH_HIT:
    case DEATH_STUMBLE:
        // Sliding takes precedence over the kind of death asked for: a hit and a stumble both
        // become the slide death, with its own camera and animation time.
        if (m_bSliding)
        {
            m_CharacterAnimator->SetTrigger(m_ID_TriggerDeathSlide);
            SetCamera(CAMERA_DEATH_SLIDE);
            SetRunnerDeadWithSound(static_cast<int32_t>(eAnimationTime::DEATH_SLIDE), false);
        }
        else if (type == DEATH_HIT)
        {
            // The variation goes in ahead of the trigger, so the death animation that starts is
            // the one just drawn.
            m_CharacterAnimator->SetFloat(m_ID_fDeathVariationHit, AnimationControllerVariation());
            m_CharacterAnimator->SetTrigger(m_ID_TriggerDeathHit);
            SetCamera(CAMERA_DEATH_HIT);
            SetRunnerDeadWithSound(static_cast<int32_t>(eAnimationTime::DEATH_HIT), false);
        }
        else
        {
            m_CharacterAnimator->SetFloat(m_ID_fDeathVariationStumble, AnimationControllerVariation());
            m_CharacterAnimator->SetTrigger(m_ID_TriggerDeathStumble);
            SetCamera(CAMERA_DEATH_STUMBLE);
            SetRunnerDeadWithSound(static_cast<int32_t>(eAnimationTime::DEATH_STUMBLE), false);
        }
        break;
    case TYPE_DEATH_FALL:
        // Of the deaths in this switch, the fall is the one that is counted here.
        AnimationControllerIncrement(INTSTAT_DEATHS_BY_FALL);
        m_CharacterAnimator->SetTrigger(m_ID_TriggerDeathFall);
        SetCamera(CAMERA_DEATH_FALL);
        SetRunnerDeadWithSound(static_cast<int32_t>(eAnimationTime::DEATH_FALL), true);
        break;
    case TYPE_DEATH_WATER:
        m_CharacterAnimator->SetTrigger(m_ID_TriggerDeathWater);
        // Water shares the camera and the sound of the fall but has its own trigger and animation
        // time.
        SetCamera(CAMERA_DEATH_FALL);
        SetRunnerDeadWithSound(static_cast<int32_t>(eAnimationTime::DEATH_WATER), true);
        break;
    case TYPE_DEATH_LASER:
        // The runner disintegrates: no animation and no voice.
        SetCamera(CAMERA_DEATH_HIT);
        // Calls the game directly, because the shared helper would add an impact or fall sound.
        Game()->SetRunnerDead(true, eAnimationTime::DEATH_LASER);
        break;
    case TYPE_PARACHUTE:
        m_CharacterAnimator->SetTrigger(m_ID_TriggerAirdrop);
        if (m_ParachuteAnimator)
        {
            // The parachute was hidden when the Animator was assigned, so its object is switched
            // on before its own animation is triggered. DisableParachute hides it again.
            m_ParachuteAnimator->get_gameObject()->SetActive(true);
            m_ParachuteAnimator->SetTrigger(m_ID_TriggerParachuteAnimation);
        }
        break;
    case TYPE_TRANSITION_TO_BASE:
        // The upper bound is left out of the draw: a runner with 3 variations gets 0, 1 or 2, and
        // one with a single variation gets 0.
        m_CharacterAnimator->SetFloat(m_ID_fBaseTransitionVariation,
                                      static_cast<float>(OrvexEngine::Random::Range(0, GetBaseTransitionAnimationVariations())));
        m_CharacterAnimator->SetTrigger(m_ID_TriggerTransitionToBase);
        break;
    default: break;
    }
}

// Answers from the flag left by the last SetSliding and doesn't query the Animator; without an
// Animator the answer is false.
bool cAnimationController::IsSliding() const
{
    return m_CharacterAnimator && m_bSliding;
}

bool cAnimationController::IsJumping() const
{
    return m_CharacterAnimator && m_bJumping;
}

void cAnimationController::SetJumping()
{
    if (!m_CharacterAnimator)
        return;
    const int32_t jump = AnimationControllerStates().jump;
    // The next state counts too, so the runner is already jumping while the Animator is still
    // blending from the run into the jump. TryJump then refuses a second jump during that blend.
    m_bJumping = IsCurrentState(jump) || AnimationControllerIsState(m_CharacterAnimator->GetNextAnimatorStateInfo(0), jump);
}

void cAnimationController::SetSliding()
{
    if (!m_CharacterAnimator)
        return;
    // The timer alone is enough, which covers the first frames of a slide, before the Animator has
    // left the run state.
    if (m_fSlideTimer > 0.0f)
    {
        m_bSliding = true;
        return;
    }
    const sAnimationControllerStates& states = AnimationControllerStates();
    const OrvexEngine::AnimatorStateInfo info = m_CharacterAnimator->GetCurrentAnimatorStateInfo(0);
    // When the timer has run out the animation decides. The end state is included, so the runner
    // counts as sliding until it has finished getting up.
    m_bSliding = AnimationControllerIsState(info, states.slideStart) || AnimationControllerIsState(info, states.slideEnd) ||
                 AnimationControllerIsState(info, states.slideLoop);
}

// Gives the number of base transition animations for the selected runner, used as the upper bound
// of a random draw, so it must be at least 1. The character controller has to be set.
int32_t cAnimationController::GetBaseTransitionAnimationVariations()
{
    const int32_t runner = static_cast<int32_t>(m_CharacterController->m_CharacterSelected);
    if (runner >= 0 && runner <= 3)
        return 3;
    if (runner >= 4 && runner <= 8)
        return 2;
    if (runner >= 9 && runner <= 13)
        return 3;
    if (runner == 14 || runner == 15)
        return 1;
    if (runner == 16)
        return 3;
    if (runner == 17)
        return 2;
    if (runner >= 18 && runner <= 21)
        return 1;
    if (runner == 22)
        return 3;
    if (runner == 23)
        return 1;
    if (runner >= 24 && runner <= 26)
        return 3;
    // Runner numbers not listed above, such as a negative one or 27, get a single variation. A new
    // runner with more needs its own entry.
    return 1;
}

void cAnimationController::TriggerGameStarted(bool instant)
{
    RunCallLogAdd(std::string("cAnimationController.TriggerGameStarted ") + (instant ? "true" : "false"));
    // Both triggers start the game; the flag chooses the instant one.
    if (m_CharacterAnimator)
        m_CharacterAnimator->SetTrigger(instant ? m_ID_TriggerGameStartedInstant : m_ID_TriggerGameStarted);
}

void cAnimationController::TriggerCharacterChange(bool instant)
{
    RunCallLogAdd(std::string("cAnimationController.TriggerCharacterChange ") + (instant ? "true" : "false"));
    // The swap itself doesn't happen here. Update calls SwapCharacter when the Animator reaches
    // the unload state.
    if (m_CharacterAnimator)
        m_CharacterAnimator->SetTrigger(instant ? m_ID_bInstantChangeRunner : m_ID_TriggerChangeRunner);
}

void cAnimationController::SwitchJetpack(bool enable)
{
    if (!m_CharacterAnimator)
        return;
    // The bool keeps the jetpack animation going until this method is called with false, which
    // also ends the looping sound and plays the closing one.
    m_CharacterAnimator->SetBool(m_ID_bBoostJetpack, enable);
    cAudioManager* audio = AnimationControllerAudio(Game());
    if (enable)
    {
        SetCamera(CAMERA_JETPACK_ON);
        audio->TryPlaySound(JETPACK_LOOP, cAudioManager::kNoDelay, true);
    }
    else
    {
        SetCamera(CAMERA_JETPACK_OFF);
        audio->StopSound(JETPACK_LOOP, true);
        audio->TryPlaySound(JETPACK_END, cAudioManager::kNoDelay, true);
    }
}

bool cAnimationController::IsRunnerIdleOnStart()
{
    return m_CharacterAnimator && IsCurrentState(AnimationControllerStates().idle);
}

void cAnimationController::StartIntroRun()
{
    RunCallLogAdd("cAnimationController.StartIntroRun");
    if (m_CharacterAnimator)
    {
        // Update watches this bool and starts the run once the Animator has reached the run state.
        m_CharacterAnimator->SetBool(m_ID_bIntroRun, true);
        return;
    }
    // With no Animator there is no run state to wait for, so Update starts the run on the next
    // frame that isn't paused.
    m_bIntroRunPending = true;
}

void cAnimationController::SetLeftTurn(bool bTurn)
{
    if (!m_CharacterAnimator)
        return;
    // Compared with the old flag before it is overwritten, so repeated calls with the same value
    // change the camera once.
    if (bTurn != m_bTurnLeft)
        SetCamera(bTurn ? CAMERA_TURN_LEFT_IN : CAMERA_TURN_LEFT_OUT);
    m_bTurnLeft = bTurn;
}

void cAnimationController::SetRightTurn(bool bTurn)
{
    if (!m_CharacterAnimator)
        return;
    // Looks at its own flag only; a right turn doesn't clear the left one, and Update gives the
    // left precedence when both are set.
    if (bTurn != m_bTurnRight)
        SetCamera(bTurn ? CAMERA_TURN_RIGHT_IN : CAMERA_TURN_RIGHT_OUT);
    m_bTurnRight = bTurn;
}

Ref<cCameraManager> cAnimationController::GetCameraManager()
{
    // Fetched from the game manager on first use and again while it is missing, then kept.
    if (!m_CameraManager)
        m_CameraManager = Game()->m_CameraManager;
    return m_CameraManager;
}

void cAnimationController::DisableParachute()
{
    RunCallLogAdd("cAnimationController.DisableParachute");
    if (m_ParachuteAnimator)
    {
        Ref<OrvexEngine::GameObject> parachute = m_ParachuteAnimator->get_gameObject();
        if (parachute->get_activeSelf())
            parachute->SetActive(false);
    }
}

void cAnimationController::SetShooting(bool active)
{
    RunCallLogAdd(std::string("cAnimationController.SetShooting ") + (active ? "true" : "false"));
    if (m_CharacterAnimator)
        m_CharacterAnimator->SetBool(m_ID_bShooting, active);
}

// Brings the parameters back to a neutral run. ResetGame and ContinueGame both use it, and it
// leaves the state being played to them.
void cAnimationController::ResetAnimationTriggers()
{
    if (!m_CharacterAnimator)
        return;
    OrvexEngine::Animator* animator = m_CharacterAnimator.operator->();
    animator->SetBool(m_ID_bSlide, false);
    animator->SetBool(m_ID_bIntroRun, false);
    animator->SetBool(m_ID_bBoostJetpack, false);
    animator->SetFloat(m_ID_fTurnDirection, 0.0f);
    animator->SetFloat(m_ID_fLaneSwitch, 0.0f);
    // The controller's own copy has to be zeroed with the Animator's parameter, or Update would
    // blend on from the old direction and send it again.
    m_fTurnDirection = 0.0f;
    // The next resurrection has to be seen anew before Update may take it as finished.
    m_bRessurectionPlayed = false;
    // A trigger that was set but not yet used would otherwise fire after the reset, for example a
    // jump asked for just before the game restarted.
    for (int32_t trigger : {m_ID_TriggerJump, m_ID_TriggerTouchWallLeft, m_ID_TriggerTouchWallRight, m_ID_TriggerDeathHit,
                            m_ID_TriggerDeathStumble, m_ID_TriggerDeathSlide, m_ID_TriggerDeathFall, m_ID_TriggerAirdrop,
                            m_ID_TriggerTransitionToBase})
        animator->ResetTrigger(trigger);
    // Puts playback back to normal speed, for the parachute as well if there is one.
    animator->set_speed(1.0f);
    if (m_ParachuteAnimator)
        m_ParachuteAnimator->set_speed(1.0f);
}

void cAnimationController::ResetGame()
{
    RunCallLogAdd("cAnimationController.ResetGame");
    // These three flags are cleared before the Animator test, so a pending intro is also dropped
    // when there is no model.
    m_bIntroRunPending = false;
    m_bJumping = false;
    m_bSliding = false;
    if (!m_CharacterAnimator)
        return;
    const sAnimationControllerStates& states = AnimationControllerStates();
    cGameManager* game = Game();
    const bool tutorial = AnimationControllerNeed(game->m_TutorialManager.operator->())->m_bTutorialEnabled;
    // A tutorial begins directly in the run; otherwise the Animator goes to its empty first state.
    // The zeros mean layer 0, from the start of the state.
    m_CharacterAnimator->Play(tutorial ? states.run : states.initialEmpty, 0, 0.0f);
    m_bTurnLeft = false;
    m_bTurnRight = false;
    m_CharacterAnimator->SetBool(m_ID_bShooting, false);
    ResetAnimationTriggers();
}

void cAnimationController::ContinueGame()
{
    RunCallLogAdd("cAnimationController.ContinueGame");
    if (!m_CharacterAnimator)
        return;
    // Comes before Play, since it also clears the flag by which Update recognises the end of the
    // resurrection that starts on the next line.
    ResetAnimationTriggers();
    m_CharacterAnimator->Play(AnimationControllerStates().resurrection, 0, 0.0f);
    m_bTurnLeft = false;
    m_bTurnRight = false;
}

bool cAnimationController::IsUnloadRunner()
{
    // The same state in which Update swaps the character.
    return m_CharacterAnimator && IsCurrentState(AnimationControllerStates().unloadRunner);
}

void cAnimationController::ResetTransitionToBaseAnimation()
{
    // Withdraws a base transition that was triggered but hasn't started.
    if (m_CharacterAnimator)
        m_CharacterAnimator->ResetTrigger(m_ID_TriggerTransitionToBase);
}

void cAnimationController::RegisterManagedClass()
{
    using namespace Managed;
    using A = cAnimationController;
    // Runtime state is kept out of serialization, with public or private access. The two Animator
    // fields are registered without these flags and take the builder's defaults.
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    // The managed names are plain strings, so renaming a C++ member doesn't rename it for callers
    // that look it up by name; both have to be changed together.
    ClassBuilder<A>(kGameAssemblyFileName, "", "cAnimationController", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CharacterAnimator", &A::m_CharacterAnimator)
        .Field("m_CharacterController", &A::m_CharacterController, state)
        .Field("m_ID_bSlide", &A::m_ID_bSlide, hidden)
        .Field("m_ID_TriggerJump", &A::m_ID_TriggerJump, hidden)
        .Field("m_ID_fJumpVariation", &A::m_ID_fJumpVariation, hidden)
        .Field("m_ID_TriggerTouchWallLeft", &A::m_ID_TriggerTouchWallLeft, hidden)
        .Field("m_ID_TriggerTouchWallRight", &A::m_ID_TriggerTouchWallRight, hidden)
        .Field("m_ID_TriggerDeathHit", &A::m_ID_TriggerDeathHit, hidden)
        .Field("m_ID_TriggerDeathStumble", &A::m_ID_TriggerDeathStumble, hidden)
        .Field("m_ID_TriggerDeathSlide", &A::m_ID_TriggerDeathSlide, hidden)
        .Field("m_ID_TriggerDeathFall", &A::m_ID_TriggerDeathFall, hidden)
        .Field("m_ID_TriggerDeathWater", &A::m_ID_TriggerDeathWater, hidden)
        .Field("m_ID_fDeathVariationHit", &A::m_ID_fDeathVariationHit, hidden)
        .Field("m_ID_fDeathVariationStumble", &A::m_ID_fDeathVariationStumble, hidden)
        .Field("m_ID_bIntroRun", &A::m_ID_bIntroRun, hidden)
        .Field("m_ID_fLaneSwitch", &A::m_ID_fLaneSwitch, hidden)
        .Field("m_ID_fTurnDirection", &A::m_ID_fTurnDirection, hidden)
        .Field("m_ID_TriggerChangeRunner", &A::m_ID_TriggerChangeRunner, hidden)
        .Field("m_ID_bInstantChangeRunner", &A::m_ID_bInstantChangeRunner, hidden)
        .Field("m_ID_TriggerGameStarted", &A::m_ID_TriggerGameStarted, hidden)
        .Field("m_ID_TriggerGameStartedInstant", &A::m_ID_TriggerGameStartedInstant, hidden)
        .Field("m_ID_bBoostJetpack", &A::m_ID_bBoostJetpack, hidden)
        .Field("m_ID_TriggerAirdrop", &A::m_ID_TriggerAirdrop, hidden)
        .Field("m_ID_bShooting", &A::m_ID_bShooting, hidden)
        .Field("m_ID_fBaseTransitionVariation", &A::m_ID_fBaseTransitionVariation, hidden)
        .Field("m_ID_TriggerTransitionToBase", &A::m_ID_TriggerTransitionToBase, hidden)
        .Field("m_fSlideTimer", &A::m_fSlideTimer, hidden)
        .Field("m_fSlideTimerStat", &A::m_fSlideTimerStat, hidden)
        .Field("m_CameraManager", &A::m_CameraManager, hidden)
        .Field("m_ParachuteAnimator", &A::m_ParachuteAnimator)
        .Field("m_ID_TriggerParachuteAnimation", &A::m_ID_TriggerParachuteAnimation, hidden)
        .Field("m_bTurnLeft", &A::m_bTurnLeft, hidden)
        .Field("m_bTurnRight", &A::m_bTurnRight, hidden)
        .Field("m_fTurnDirection", &A::m_fTurnDirection, hidden)
        .Field("m_bJumping", &A::m_bJumping, hidden)
        .Field("m_bSliding", &A::m_bSliding, hidden)
        .Field("m_fTouchWallTimer", &A::m_fTouchWallTimer, hidden)
        .Field("m_GameManager", &A::m_GameManager, hidden)
        .Field("m_bRessurectionPlayed", &A::m_bRessurectionPlayed, hidden)
        .Field("m_bIntroRunPending", &A::m_bIntroRunPending, hidden)
        .Method<&A::Awake>("Awake")
        .Method<&A::Update>("Update", kMethodPrivate)
        .Method<&A::StartIntroRun>("StartIntroRun")
        .Method<&A::IsJumping>("IsJumping")
        .Method<&A::IsSliding>("IsSliding")
        .Method<&A::TryJump>("TryJump")
        .Method<&A::TrySlide>("TrySlide")
        .Method<&A::TryMoveLeft>("TryMoveLeft")
        .Method<&A::TryMoveRight>("TryMoveRight")
        .Method<&A::TriggerGameStarted>("TriggerGameStarted")
        .Method<&A::TriggerCharacterChange>("TriggerCharacterChange")
        .Method<&A::SetLaneSwitchTime>("SetLaneSwitchTime")
        .Method<&A::SwitchJetpack>("SwitchJetpack")
        .Method<&A::IsRunnerIdleOnStart>("IsRunnerIdleOnStart")
        .Method<&A::DisableParachute>("DisableParachute")
        .Method<&A::SetShooting>("SetShooting")
        .Method<&A::ContinueGame>("ContinueGame")
        .Method<&A::ResetGame>("ResetGame")
        .Method<&A::ResetAnimationTriggers>("ResetAnimationTriggers")
        .Method<&A::IsUnloadRunner>("IsUnloadRunner")
        .Method<&A::ResetTransitionToBaseAnimation>("ResetTransitionToBaseAnimation")
        .Done();
}
