/*
 * Moves the runner along the track, switches lanes and owns the character model. Each running
 * frame, Update advances the progress through the main section, reads a pose from its spline,
 * steps a lane switch and lets the automatic steering act. The track pose is written to this
 * object's transform, while the sideways lane offset lives in m_RunnerHolder. TryMove starts a
 * switch by changing m_TargetLane, and StepLaneSwitch ends it by making m_CurrentLane equal. The
 * model is loaded asynchronously and built by CreateCharacterModel, which also sets
 * m_cRunnerScript, so methods that use that script need a built model.
 */
#include "Game/Run/CharacterController.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/Drone.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/RunEnums.h"
#include "Game/Run/Runner.h"
#include "Game/Run/CharacterAnimationEvents.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

#include <algorithm>

#include <string>

using OrvexEngine::Ref;
using OrvexEngine::Vector3;

void RegisterManagedClass(eLane*)
{
    Managed::ClassBuilder<eLane>(kGameAssemblyFileName, "", "eLane").Done();
}

void RegisterManagedClass(eGadgetAttachPoint*)
{
    Managed::ClassBuilder<eGadgetAttachPoint>(kGameAssemblyFileName, "", "eGadgetAttachPoint").Done();
}

void RegisterManagedClass(cCharacterController::eDirection*)
{
    Managed::ClassBuilder<cCharacterController::eDirection>(kGameAssemblyFileName, "", "cCharacterController/eDirection",
                                                            nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

namespace
{
// Kept for the process: compared against every lane raycast's hit.
Managed::StringObject* CharacterControllerKeptString(const char* text)
{
    Managed::StringObject* kept = Managed::StringNew(text);
    // The handle keeps the collector from freeing a string that is referenced from native memory
    // alone. It is never released, so the string lives as long as the process.
    Managed::GCHandleNew(kept);
    return kept;
}

// The tags a lane blocker can carry. The plain move tags hold a runner on the ground, and the two
// jump tags hold one on the ground or in the air.
struct CharacterControllerMoveTags
{
    Managed::StringObject* move = CharacterControllerKeptString("Collision_Move");
    Managed::StringObject* moveLeft = CharacterControllerKeptString("Collision_Move_Left");
    Managed::StringObject* moveRight = CharacterControllerKeptString("Collision_Move_Right");
    Managed::StringObject* jumpLeft = CharacterControllerKeptString("Collision_Move_While_Jump_Left");
    Managed::StringObject* jumpRight = CharacterControllerKeptString("Collision_Move_While_Jump_Right");
};

const CharacterControllerMoveTags& MoveTags()
{
    // Built on the first call instead of during static initialisation, because creating the
    // strings needs a running managed runtime.
    static const CharacterControllerMoveTags s_Tags;
    return s_Tags;
}

// A plain pointer the controller uses without a test: missing, it raises the null-reference
// exception as a script's member access would (the engine logs it and the frame goes on).
template <typename T> T* CharacterControllerNeed(T* pointer)
{
    if (pointer == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return pointer;
}

// The runtime type check is done by CastToClass; the static_cast around it checks nothing by
// itself.
Ref<OrvexEngine::GameObject> CharacterControllerAsGameObject(Ref<OrvexEngine::Object> object)
{
    return static_cast<OrvexEngine::GameObject*>(
        OrvexEngine::Binding::CastToClass(object.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
}

// An array element as scripts index it: a null array raises the null-reference exception and an
// index outside it the index exception.
template <typename T> Ref<T> CharacterControllerElementAt(Managed::Array<T*>* array, int32_t index)
{
    if (array == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    if (index < 0 || index >= array->m_Length)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_IndexOutOfRangeException,
                                             "Index was outside the bounds of the array."));
    return (*array)[index];
}
} // namespace

// Both lists exist from construction, so Awake can add to the sparkle list and later loops can
// read its size without a null test.
cCharacterController::cCharacterController()
    : m_AvailableCharacters(static_cast<Managed::List<eRunner>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<eRunner>>(), 0))),
      m_GemPickupEffectInstance(static_cast<Managed::List<OrvexEngine::GameObject*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<OrvexEngine::GameObject*>>(), 0)))
{
}

// Evaluates 6t^5 - 15t^4 + 10t^3, which is flat at both ends: 0 gives 0, 0.25 gives about 0.10,
// 0.5 gives 0.5 and 1 gives 1. The input is not clamped, so 2 gives 32; keep t between 0 and 1.
float cCharacterController::SmoothStep(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Lane centres as local offsets of m_RunnerHolder, 2 units apart. IsLaneFreeForJetpackMovement
// uses the same spacing as a literal, so the two must change together.
Vector3 cCharacterController::LaneTarget(eLane lane)
{
    switch (lane)
    {
    case LANE_LEFT: return {-2.0f, 0.0f, 0.0f};
    case LANE_RIGHT: return {2.0f, 0.0f, 0.0f};
    default: return Vector3::get_zero();
    }
}

bool cCharacterController::IsMoveTagBlocking(Managed::StringObject* tag, eDirection direction, bool bJumping)
{
    // Example on the ground, moving right: Collision_Move, Collision_Move_Right and the right jump
    // tag block, while Collision_Move_Left does not. In the air just the right jump tag does.
    const CharacterControllerMoveTags& tags = MoveTags();
    const bool right = direction == DIRECTION_RIGHT;
    // While jumping only the jump blocker of that side holds the runner.
    if (Managed::StringEquals(tag, right ? tags.jumpRight : tags.jumpLeft))
        return true;
    if (bJumping)
        return false;
    return Managed::StringEquals(tag, right ? tags.moveRight : tags.moveLeft) || Managed::StringEquals(tag, tags.move);
}

// Value 2, for example, blocks left and middle and leaves right open. No value blocks all three
// lanes, so automatic steering has a lane to aim for.
bool cCharacterController::IsLaneBlockedBy(int32_t laneBlocked, eLane lane)
{
    // eLaneBlocked: NONE 0, LEFT 1, LEFT_AND_MIDDLE 2, MIDDLE 3, RIGHT 4, RIGHT_AND_MIDDLE 5.
    switch (lane)
    {
    case LANE_LEFT: return laneBlocked == 1 || laneBlocked == 2;
    case LANE_MIDDLE: return laneBlocked == 2 || laneBlocked == 3 || laneBlocked == 5;
    case LANE_RIGHT: return laneBlocked == 4 || laneBlocked == 5;
    }
    return false;
}

// A value outside the runner range gives a null path instead of a lookup in the name table.
Managed::StringObject* cCharacterController::CharacterResourcePath(eRunner runner)
{
    if (runner < 0 || runner >= CHARACTER_COUNT)
        return nullptr;
    return Managed::StringNew((std::string("Characters/") + GetRunnerName(runner)).c_str());
}


// ---- Lifecycle ----

void cCharacterController::Awake()
{
    // Both fields get the same value, so the first Update does not take the saved character for a
    // change and load it a second time. Without the save component they keep the values they had.
    if (cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance())
    {
        m_Character = m_CharacterSelected = player->GetSaveData()->GetEquippedCharacter();
        cCharacterPerkManager* perks = cCharacterPerkManager::GetInstance();
        if (perks == nullptr)
            OrvexEngine::Binding::RaiseNullReference();
        perks->SetPerk(m_CharacterSelected);
    }
    if (!m_Drone)
        m_Drone = get_gameObject()->GetComponentInChildren<cDrone>();
    // Returns before the asset is there; Update polls get_isDone and builds the model when it is.
    m_CharacterResource = OrvexEngine::Resources::LoadAsync(CharacterResourcePath(m_CharacterSelected));
    m_CharacterSelected = m_Character;
    m_fCurrentSplineProgress = 0.0f;
    // Loaded synchronously, unlike the character. If the asset is missing the list stays empty,
    // and TriggerGemCollectEffect then finds no sparkle to play.
    Ref<OrvexEngine::Object> sparkle = OrvexEngine::Resources::Load(Managed::StringNew("Effects/PFX_collectable_gem_sparks"));
    if (sparkle)
        for (int i = 0; i < 3; ++i)
        {
            Ref<OrvexEngine::GameObject> instance = CharacterControllerAsGameObject(OrvexEngine::Object::Instantiate(sparkle));
            // ListAdd takes the address of the element, so the pointer needs a local variable to
            // live in.
            OrvexEngine::GameObject* added = instance.Get();
            Managed::ListAdd(m_GemPickupEffectInstance, &added);
        }
    selfTransform = get_transform();
    for (const Ref<OrvexEngine::GameObject>& effect : {m_DisintegrateEffect, m_WaterSplash, m_ToxicSplash, m_LavaSplash})
        if (effect)
            effect->SetActive(false);
}

void cCharacterController::Start()
{
    m_GameManager = cGameManager::GetInstance();
    m_SectionsManager = m_GameManager->m_SectionsManager;
}

// Model loading and character changes come before the test for runner mode, so they also work when
// no run is going on. Timers, movement and steering below that test need a living runner in a run.
// A paused game skips the whole method.
void cCharacterController::Update()
{
    cGameManager* game = m_GameManager.operator->();
    if (game->m_bGamePaused)
        return;
    m_AnimationController = game->m_AnimationController;
    // The game manager finds the sections manager in its own Start, which may run after ours.
    if (!m_SectionsManager)
        m_SectionsManager = game->m_SectionsManager;

    if (m_bDelayShaderSetup && m_RunnerObject && CharacterControllerNeed(m_CharacterResource)->get_isDone())
    {
        // Cleared before the call, because SetCharacterShader sets the flag again if the model is
        // still not ready.
        m_bDelayShaderSetup = false;
        SetCharacterShader(m_CharacterSelected);
    }
    // Builds the first model, and also the next one after SwapCharacter has destroyed the old one,
    // once the resource has finished loading.
    if (!m_RunnerObject && CharacterControllerNeed(m_CharacterResource)->get_isDone())
        CreateCharacterModel();
    // Takes up a request left by ChangeCharacter, but not during a run. The old model stays until
    // SwapCharacter destroys it; the new one is then built by the branch above.
    if (m_Character != m_CharacterSelected && !game->m_bRunnerMode)
    {
        m_Character = m_CharacterSelected;
        m_CharacterResource = OrvexEngine::Resources::LoadAsync(CharacterResourcePath(m_Character));
        m_AnimationController->TriggerCharacterChange(m_bInstantCharacterChange);
    }
    if (game->m_bRunnerDead || !game->m_bRunnerMode)
        return;

    const float frameTime = OrvexEngine::Time::get_deltaTime();
    if (m_fDroneCooldown > 0.0f)
        m_fDroneCooldown -= frameTime;
    if (m_bJetpackCooldownHelper)
    {
        m_fJetpackCooldownHelperTimer -= frameTime;
        if (m_fJetpackCooldownHelperTimer < 0.0f)
            m_bJetpackCooldownHelper = false;
    }

    // One distance serves both the track and the distance counter: a speed of 10 over a 0.02 s
    // frame moves 0.2 units.
    const float step = game->GetRunnerSpeed(false) * frameTime;
    // May switch to the next section, so it has to run before the spline is read; otherwise the
    // new progress would be applied to the old section.
    AdvanceOnTrack(step);

    // Starting from the present pose means the runner stays where it is when there is no main
    // section.
    Vector3 position = selfTransform->get_position();
    Vector3 rotation = selfTransform->get_eulerAngles();
    if (m_SectionsManager->m_MainSection)
        m_SectionsManager->GetMovementSpline(m_fCurrentSplineProgress, m_TargetLane, position, rotation);

    bool switchRuns = false;
    if (m_CurrentLane != m_TargetLane)
        switchRuns = StepLaneSwitch(frameTime);
    // Reached when no switch is running or one has just ended. Automatic movement is dropped here
    // and not in mid-switch, so a switch begun by steering finishes as one.
    if (!switchRuns)
    {
        if (m_bAutoMovement && !IsJetpackActive() && !game->m_bStartInAirDrop && !game->m_bContinueMode &&
            !m_bJetpackCooldownHelper)
            m_bAutoMovement = false;
    }
    // With the jetpack, steering waits until the lane switch is over; in continue mode and in the
    // air drop it also runs during one. Landing help gets its turn when none of these applies.
    if ((IsJetpackActive() && m_CurrentLane == m_TargetLane) || game->m_bContinueMode || game->m_bStartInAirDrop)
        MakeAutoMove();
    else if (m_bJetpackCooldownHelper)
        LandAfterJetpack();

    // The pose was computed before the steering above, so a lane picked there shows from the next
    // frame on, and its raycasts still see the runner at the previous pose.
    selfTransform->set_position(position);
    selfTransform->set_eulerAngles(rotation);
    game->AddDistance(step);
}

// Progress is the fraction of the main section already covered, from 0 to 1, so the step in units
// is divided by a length.
void cCharacterController::AdvanceOnTrack(float step)
{
    Ref<cSection> main = m_SectionsManager->m_MainSection;
    const float p = m_fCurrentSplineProgress;
    // The middle of a turn runs on the arc, which is shorter than the straight path.
    const bool onArc = main && main->m_Type != TYPE_STRAIGHT && p >= 0.2f && p <= 0.8f;
    m_fCurrentSplineProgress += step / (onArc ? kTurnSectionLength : kSectionLength);
    // The overshoot carries over: 0.98 plus 0.05 becomes 0.03 in the next section, so no distance
    // is lost. One call crosses at most one boundary.
    if (m_fCurrentSplineProgress > 1.0f)
    {
        m_fCurrentSplineProgress -= 1.0f;
        m_SectionsManager->ChangeMainSection();
        // In continue mode the runner comes back at a section boundary, which is where the
        // disintegrate effect is taken away.
        if (m_GameManager->m_bContinueMode)
        {
            m_GameManager->ContinueGame(eContinueStage::PLAY_RESURRECT_ANIMATION);
            if (m_DisintegrateEffect)
                m_DisintegrateEffect->SetActive(false);
        }
    }
}

// Moves the holder one frame further towards the target lane. Returns true while the switch is
// running and false in the frame that completes it.
bool cCharacterController::StepLaneSwitch(float frameTime)
{
    // Clamped to the full duration, so s never passes 1 and the end test below is met exactly.
    m_fLaneSwitchTimer = std::min(m_fLaneSwitchTimer + frameTime, m_fCurrentMaxLaneSwitchTimer);
    // A duration of zero counts as finished instead of dividing by zero.
    const float s = m_fCurrentMaxLaneSwitchTimer > 0.0f ? m_fLaneSwitchTimer / m_fCurrentMaxLaneSwitchTimer : 1.0f;
    if (m_AnimationBlendHelper != nullptr && !m_bAutoMovement)
    {
        float v = m_AnimationBlendHelper->Evaluate(s);
        // One curve serves both directions; moving left uses its negated value.
        if (m_CurrentMoveDirection == DIRECTION_LEFT)
            v = -v;
        m_AnimationController->SetLaneSwitchTime(v);
    }
    const Vector3 target = LaneTarget(m_TargetLane);
    // Automatic moves use the jetpack curve, but a switch still running when the jetpack ends goes
    // over to the ordinary lane curve.
    OrvexEngine::AnimationCurve* curve =
        m_bAutoMovement && !m_bJetpackCooldownHelper ? m_JetpackMovementHelper : m_LaneMovementHelper;
    if (curve == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    const float t = curve->Evaluate(s);
    m_LastLaneSwitchTimer = t;
    // m_DistanceToMove is the target minus the starting offset, so subtracting it from the target
    // gives the start back. Turning back to the middle from x = 1.2 gives target 0, distance -1.2
    // and start 1.2, and t = 0.5 puts the holder at 0.6.
    m_RunnerHolder->get_transform()->set_localPosition(Vector3::Lerp(target - m_DistanceToMove, target, t));
    if (IsDroneActivated())
    {
        const float u = t <= 0.5f ? t : 2.0f * (1.0f - t);
        m_Drone->m_Animations->SetLaneFloat(u, m_TargetLane > m_CurrentLane ? 1.0f : -1.0f);
    }
    if (m_fLaneSwitchTimer >= m_fCurrentMaxLaneSwitchTimer)
    {
        // The lanes become equal here, which is how the rest of the class knows that no switch is
        // in progress.
        m_CurrentLane = m_TargetLane;
        return false;
    }
    return true;
}

// Helps the runner out of a blocked lane in the time after the jetpack. A move that succeeds
// clears m_bJetpackCooldownHelper in TryMove and so ends the help; one that fails is tried again
// next frame until the timer runs out.
void cCharacterController::LandAfterJetpack()
{
    m_CurrentSection = m_SectionsManager->m_MainSection;
    if (IsLaneFreeForJetpackMovement(m_TargetLane) || m_CurrentSection->m_bTransitionToBase)
    {
        m_CurrentLane = m_TargetLane;
        return;
    }
    const int32_t blocked = static_cast<int32_t>(m_CurrentSection->m_LaneBlocked);
    switch (m_TargetLane)
    {
    case LANE_RIGHT:
        if (IsLaneAvailable(DIRECTION_LEFT, false, false))
            TryMoveLeft(false);
        break;
    case LANE_LEFT:
        if (IsLaneAvailable(DIRECTION_RIGHT, false, false))
            TryMoveRight(false);
        break;
    case LANE_MIDDLE:
        // From the middle, left is tried before right. A side must be unmarked in the section,
        // have no blocker beside the runner and be clear ahead; if neither side passes, the runner
        // stays.
        if (!IsLaneBlockedBy(blocked, LANE_LEFT) && IsLaneAvailable(DIRECTION_LEFT, false, false) &&
            IsLaneFreeForJetpackMovement(LANE_LEFT))
            TryMoveLeft(false);
        else if (!IsLaneBlockedBy(blocked, LANE_RIGHT) && IsLaneAvailable(DIRECTION_RIGHT, false, false) &&
                 IsLaneFreeForJetpackMovement(LANE_RIGHT))
            TryMoveRight(false);
        break;
    }
}

// Builds the model from the loaded asset and connects everything that hangs on it. The order
// matters: m_cRunnerScript has to be fetched first, because the magnet switches, the shader setup
// and the attach points all read it.
void cCharacterController::CreateCharacterModel()
{
    cGameManager* game = m_GameManager.operator->();
    Ref<OrvexEngine::Object> asset = m_CharacterResource->get_asset();
    m_RunnerObject = CharacterControllerAsGameObject(
        OrvexEngine::Object::Instantiate(asset, selfTransform->get_position(), selfTransform->get_rotation()));
    m_RunnerObject->get_transform()->set_parent(m_RunnerHolder->get_transform());
    m_cRunnerScript = m_RunnerObject->GetComponent<cRunner>();
    SwitchMagnet(false);
    SwitchJetpackMagnet(false);
    if (m_bInitShader)
    {
        SetCharacterShader(game->m_CharacterController->m_CharacterSelected);
        m_bInitShader = false;
    }
    // Sparkles must be attached anew for each model, since SwapCharacter moves them away before
    // the old one is destroyed.
    Ref<OrvexEngine::Transform> back = AttachPoint(eGadgetAttachPoint::BACK);
    for (int32_t i = 0; i < m_GemPickupEffectInstance->m_Size; ++i)
    {
        Ref<OrvexEngine::GameObject> sparkle = GemEffectAt(i);
        sparkle->get_transform()->set_parent(back);
        sparkle->get_transform()->set_localPosition(Vector3::get_zero() + selfTransform->get_forward() * -0.1f);
    }
    // The animator is handed over before TriggerGameStarted below, which needs the new model's
    // animator and not the old one's.
    m_AnimationController->AssignAnimationControler(m_RunnerObject->GetComponent<OrvexEngine::Animator>());
    m_AnimationController->AssignCharacterController(game->m_CharacterController.Get());
    if (game->IsGameLoaded())
    {
        m_AnimationController->TriggerGameStarted(m_bInstantCharacterChange);
        OrvexEngine::Resources::UnloadUnusedAssets();
    }
    // Despite its name this holds the transform of the hip attach point, not a collider component.
    m_PlayerCollider = AttachPoint(eGadgetAttachPoint::HIP_POINT);
    m_RunnerObject->set_layer(OrvexEngine::LayerMask::NameToLayer(Managed::StringNew("Player")));
    if (m_SloMoEffects)
        m_SloMoEffects->get_transform()->set_parent(m_cRunnerScript->m_PlayerCollider->get_transform());
    // Sets the two voice flags that ReloadCharacterSounds receives on the next lines, so it must
    // come first.
    SetVoiceClass(m_CharacterSelected);
    if (game->m_AudioManager)
        game->m_AudioManager->ReloadCharacterSounds(m_bIsRunnerKid, m_bIsRunnerMale, m_CharacterSelected);
}

// Sorts runners into voice groups by age and sex. A runner that is not listed keeps the flags of
// the character before it, so a new runner needs an entry here.
void cCharacterController::SetVoiceClass(eRunner runner)
{
    switch (runner)
    {
    case Brisko: case Brisko_Groovy: case Brisko_Tuxedo: case Brisko_Tacticalturtleneck:
    case DrRovararEriver: case VeziziruZazeza: case Dudazez: case VerAvur:
    case Brisko_Gold: case Brisko_blocky: case Brisko_Swimsuit: case VerAvur_Wrestler: case Dudazez_Formal:
        m_bIsRunnerKid = false;
        m_bIsRunnerMale = true;
        break;
    case RizozeRadiriz: case RizozeRadiriz_flying: case RizozeRadiriz_catsuit: case RizozeRadiriz_groovy:
    case RizozeRadiriz_swimsuit: case VorOzaza: case RizozeRadiriz_gold:
        m_bIsRunnerKid = false;
        m_bIsRunnerMale = false;
        break;
    case BriskoJr: case BriskoJr_kungfu: case BriskoJr_future:
        m_bIsRunnerKid = true;
        m_bIsRunnerMale = true;
        break;
    case AgentRezur: case AgentRezur_camo: case AgentRezur_retro: case AgentRezur_blocky:
        m_bIsRunnerKid = true;
        m_bIsRunnerMale = false;
        break;
    default: break;
    }
}

// ---- Lanes ----

bool cCharacterController::TryMoveLeft(bool bManual)
{
    return TryMove(DIRECTION_LEFT, bManual);
}

bool cCharacterController::TryMoveRight(bool bManual)
{
    return TryMove(DIRECTION_RIGHT, bManual);
}

// Starts a switch of one lane and returns true, or returns false at the outer lane or when
// something blocks the way. bManual chooses between the swipe duration and the jetpack duration.
// Lane state is left untouched until the tests have passed.
bool cCharacterController::TryMove(eDirection direction, bool bManual)
{
    const bool right = direction == DIRECTION_RIGHT;
    if (m_TargetLane == (right ? LANE_RIGHT : LANE_LEFT))
        return false;
    const bool jumping = m_AnimationController->IsJumping();
    const bool sliding = m_AnimationController->IsSliding();
    // A switch already in progress counts as a double swipe, which makes the blocker ray twice as
    // long.
    if (!IsLaneAvailable(direction, jumping, m_CurrentLane != m_TargetLane))
        return false;
    cGameManager* game = m_GameManager.operator->();
    if (game->m_AudioManager != nullptr)
    {
        // Sliding wins if both states are reported; a swipe while running on the ground plays no
        // sound here.
        if (sliding)
            game->m_AudioManager->TryPlaySound(SWIPE_IN_SLIDE, cAudioManager::kNoDelay, true);
        else if (jumping)
            game->m_AudioManager->TryPlaySound(SWIPE_IN_AIR, cAudioManager::kNoDelay, true);
    }

    // Steps from the target lane, not the current one, so two calls in a row cross the whole
    // track: left to middle, then middle to right.
    const eLane previousTarget = m_TargetLane;
    eLane newTarget = previousTarget;
    if (right && previousTarget == LANE_LEFT)
        newTarget = LANE_MIDDLE;
    else if (right && previousTarget == LANE_MIDDLE)
        newTarget = LANE_RIGHT;
    else if (!right && previousTarget == LANE_RIGHT)
        newTarget = LANE_MIDDLE;
    else if (!right && previousTarget == LANE_MIDDLE)
        newTarget = LANE_LEFT;
    if (newTarget == previousTarget)
        return false;
    m_TargetLane = newTarget;

    m_fLaneSwitchTimer = 0.0f;
    m_fCurrentMaxLaneSwitchTimer = bManual ? cTweakables::m_fLaneSwitchTime : cTweakables::m_fJetpackLaneSwitchTime;
    // Turning back mid-switch: the new switch runs from the lane that was being entered.
    if (m_CurrentLane == newTarget)
        m_CurrentLane = previousTarget;
    // The lane-change camera is left out while sliding, in the air drop and with the jetpack.
    if (!sliding && !game->m_bStartInAirDrop && !IsJetpackActive())
        game->m_CameraManager->SetCamera(right ? CAMERA_CHANGE_LANE_RIGHT : CAMERA_CHANGE_LANE_LEFT);
    const Vector3 target = LaneTarget(newTarget);
    // Measured from where the holder really is, so a switch that interrupts another starts from
    // there without a jump.
    m_DistanceToMove = target - m_RunnerHolder->get_transform()->get_localPosition();
    cCameraFollow* follow = game->m_CameraFollow.operator->();
    // Camera movement starts from its present position. Its x offset has the opposite sign to the
    // lane: right gives the negative offset, left the positive one and middle 0.
    follow->m_SourcePosition = follow->m_NewPosition;
    follow->m_TargetPosition = follow->m_NewPosition;
    if (newTarget == LANE_MIDDLE)
        follow->m_TargetPosition.x = 0.0f;
    else if (right)
        follow->m_TargetPosition.x = -follow->m_fCameraLaneOffset;
    else
        follow->m_TargetPosition.x = follow->m_fCameraLaneOffset;
    m_CurrentMoveDirection = direction;
    m_LastLaneSwitchTimer = 0.0f;
    // Any lane move that starts ends the landing help, whoever asked for it.
    m_bJetpackCooldownHelper = false;
    if (IsDroneActivated())
        m_Drone->MakeMove(target);
    return true;
}

// Casts one ray from a point 1 unit above the holder, halfway between sideways and forward. A
// length of 2 covers about 1.4 units each way and a length of 4 about 2.8. The ray direction and
// hit fields are scratch values, overwritten by each check.
bool cCharacterController::IsLaneAvailable(eDirection direction, bool bJumping, bool doubleSwipe)
{
    Ref<OrvexEngine::Transform> holder = m_RunnerHolder->get_transform();
    const Vector3 side = direction == DIRECTION_RIGHT ? holder->get_right() : holder->get_right() * -1.0f;
    m_RaycastDirection = side + holder->get_forward();
    const Vector3 origin = holder->get_position() + holder->get_up();
    const float length = doubleSwipe ? 4.0f : 2.0f;
    // The mask limits the cast to the lane blocker layer. No hit means the lane is free; a hit
    // still leaves it free if its tag does not block this direction.
    if (!OrvexEngine::Physics::Raycast(origin, m_RaycastDirection, m_RaycastHit, length, 1 << kLaneBlockerLayer))
        return true;
    return !IsMoveTagBlocking(m_RaycastHit.get_collider()->get_tag(), direction, bJumping);
}

// Looks 10 units straight ahead along the given lane. Any hit on the blocker layer counts here
// whatever its tag, unlike in IsLaneAvailable.
bool cCharacterController::IsLaneFreeForJetpackMovement(eLane lane)
{
    Ref<OrvexEngine::Transform> holder = m_RunnerHolder->get_transform();
    const Vector3 position = holder->get_position();
    // The height is fixed at 1, so a runner flying higher still tests for obstacles near the
    // ground. The sideways shift is 2 units per step in eLane value from the target lane, so those
    // values must run from left to right in steps of one.
    const Vector3 origin = Vector3(position.x, 1.0f, position.z) +
                           holder->get_right() * (2.0f * static_cast<float>(static_cast<int32_t>(lane) - m_TargetLane));
    m_RaycastDirection = holder->get_forward();
    OrvexEngine::Debug::DrawLine(origin, origin + m_RaycastDirection * 10.0f, OrvexEngine::Color::get_red(), 0.0f);
    return !OrvexEngine::Physics::Raycast(origin, m_RaycastDirection, m_RaycastHit, 10.0f, 1 << kLaneBlockerLayer);
}

// Steers without player input. In the first half of a section it leaves a lane blocked there, and
// after 0.7 it prepares for the next section; from 0.5 to 0.7 it does nothing. It does not steer
// in a turn unless the game is in continue mode.
void cCharacterController::MakeAutoMove()
{
    // Set even if no move follows, since it marks the whole period of automatic movement; Update
    // clears it when the reasons for it are gone.
    m_bAutoMovement = true;
    cGameManager* game = m_GameManager.operator->();
    if (m_SectionsManager->IsTurning() && !game->m_bContinueMode)
        return;
    const float p = game->m_CharacterController->m_fCurrentSplineProgress;
    m_CurrentSection = m_SectionsManager->m_MainSection;
    const int32_t blockedHere = static_cast<int32_t>(m_CurrentSection->m_LaneBlocked);
    const bool here = IsLaneBlockedBy(blockedHere, m_TargetLane);

    // For the end of the air drop the runner is brought to the middle, which takes one step from
    // either side.
    if (m_CurrentSection->m_bTransitionToBase && game->m_bStartInAirDrop)
    {
        if (m_TargetLane == LANE_LEFT)
            TryMoveRight(false);
        else if (m_TargetLane == LANE_RIGHT)
            TryMoveLeft(false);
        return;
    }
    if (p < 0.5f && here)
    {
        // Kept before moving, because TryMove changes m_TargetLane. In a right turn from the left
        // lane the first call goes to the middle, and this saved value still asks for the second
        // call to the right lane.
        const eLane target = m_TargetLane;
        switch (m_CurrentSection->m_Type)
        {
        case TYPE_STRAIGHT:
            if (target == LANE_LEFT)
                TryMoveRight(false);
            else if (target == LANE_RIGHT)
                TryMoveLeft(false);
            else if (blockedHere == static_cast<int32_t>(eLaneBlocked::LEFT_AND_MIDDLE))
                TryMoveRight(false);
            else
                TryMoveLeft(false);
            break;
        case TYPE_TURN_RIGHT:
            TryMoveRight(false);
            if (target == LANE_LEFT)
                TryMoveRight(false);
            break;
        case TYPE_TURN_LEFT:
            TryMoveLeft(false);
            if (target == LANE_RIGHT)
                TryMoveLeft(false);
            break;
        case TYPE_TURN_BOTH:
            if (OrvexEngine::Random::Range(0, 2) != 0)
                TryMoveLeft(false);
            else
                TryMoveRight(false);
            break;
        }
        // Returns even if no move was possible; the same test runs again on a later frame while
        // the lane stays blocked.
        return;
    }
    if (p <= 0.7f)
        return;

    // The first filled link among at most three is taken as the section ahead.
    if (Managed::Array<cSection*>* links = m_CurrentSection->m_NextSectionLink)
        for (int32_t i = 0; i < 3 && i < links->m_Length; ++i)
            if (Ref<cSection> link = (*links)[i])
            {
                m_NextSection = link;
                break;
            }
    const int32_t blockedNext = static_cast<int32_t>(m_NextSection->m_LaneBlocked);
    const bool next = IsLaneBlockedBy(blockedNext, m_TargetLane);
    // The rest is needed just when the target lane is blocked in this section or the next.
    if (!here && !next)
        return;
    const eSectionType nextType = m_NextSection->m_Type;
    using B = eLaneBlocked;
    const auto is = [blockedNext](B value) { return blockedNext == static_cast<int32_t>(value); };
    if (m_TargetLane == LANE_MIDDLE)
    {
        if (is(B::LEFT) || is(B::LEFT_AND_MIDDLE))
            TryMoveRight(false);
        else
            TryMoveLeft(false);
    }
    else if (m_TargetLane == LANE_LEFT && nextType == TYPE_STRAIGHT)
    {
        // With only the left lane blocked one step to the middle is enough; with left and middle
        // blocked it takes a second step to the right lane. The right lane below mirrors this.
        if (is(B::LEFT) || is(B::LEFT_AND_MIDDLE))
        {
            TryMoveRight(false);
            if (is(B::LEFT_AND_MIDDLE))
                TryMoveRight(false);
        }
    }
    else if (m_TargetLane == LANE_RIGHT && nextType == TYPE_STRAIGHT)
    {
        if (is(B::RIGHT) || is(B::RIGHT_AND_MIDDLE))
        {
            TryMoveLeft(false);
            if (is(B::RIGHT_AND_MIDDLE))
                TryMoveLeft(false);
        }
    }
    else if (m_TargetLane == LANE_LEFT && nextType == TYPE_TURN_RIGHT)
    {
        // Two steps bring the runner from the outer lane to the inner side of the coming right
        // turn. The left turn below mirrors this, and combinations not listed stay in their lane.
        TryMoveRight(false);
        TryMoveRight(false);
    }
    else if (m_TargetLane == LANE_RIGHT && nextType == TYPE_TURN_LEFT)
    {
        TryMoveLeft(false);
        TryMoveLeft(false);
    }
}

// ---- Character model ----

void cCharacterController::ChangeCharacter(eRunner newCharacter, bool instant)
{
    // Only records the wish. Update starts the load outside a run, and until then IsCharacterReady
    // returns false if the new character differs.
    m_CharacterSelected = newCharacter;
    m_bInstantCharacterChange = instant;
}

// Sparkles and slow-motion effects are moved off the model first, because destroying an object
// destroys its children too. CreateCharacterModel attaches them to the next model.
void cCharacterController::SwapCharacter()
{
    for (int32_t i = 0; i < m_GemPickupEffectInstance->m_Size; ++i)
        GemEffectAt(i)->get_transform()->set_parent(selfTransform);
    if (m_SloMoEffects)
        m_SloMoEffects->get_transform()->set_parent(selfTransform);
    OrvexEngine::Object::Destroy(m_RunnerObject);
}

bool cCharacterController::IsCharacterIdleOnStart()
{
    return m_RunnerObject && m_Character == m_CharacterSelected &&
           m_GameManager->m_AnimationController->IsRunnerIdleOnStart();
}

bool cCharacterController::IsCharacterReady()
{
    return m_RunnerObject && m_Character == m_CharacterSelected;
}

// These are shared materials, not copies for this renderer, so a shader or colour set on them
// shows wherever the same material is used.
Managed::Array<OrvexEngine::Material*>* cCharacterController::RunnerMaterials()
{
    return m_cRunnerScript->m_RunnerMesh->GetComponent<OrvexEngine::Renderer>()->get_sharedMaterials();
}

// Safe to call at a time when the model or its resource is not ready: it then sets a flag, and
// Update repeats the call for the selected character later.
void cCharacterController::SetCharacterShader(eRunner runner)
{
    if (!m_RunnerObject || m_CharacterResource == nullptr || !m_CharacterResource->get_isDone())
    {
        m_bDelayShaderSetup = true;
        return;
    }
    Managed::Array<OrvexEngine::Material*>* materials = RunnerMaterials();
    // The count comes from the runner script and the materials from the renderer. If the renderer
    // has fewer, MaterialAt raises on the first missing one.
    const int32_t count = CharacterMaterialCount();
    for (int32_t i = 0; i < count; ++i)
    {
        OrvexEngine::Material* material = MaterialAt(materials, i);
        material->set_shader(GetDefaultCharacterShader(runner).Get());
        material->set_color(OrvexEngine::Color::get_white());
        // The values are properties of the shader, so they are set after it is in place.
        if (m_GameManager->m_bLowQuality)
            SetLowQualityFloats(material);
    }
}

void cCharacterController::SetMainCharacterShader()
{
    SetCharacterShader(m_GameManager->m_CharacterController->m_CharacterSelected);
}

// Chooses among four shaders: golden or normal, each in a default and a low-end form.
Ref<OrvexEngine::Shader> cCharacterController::GetDefaultCharacterShader(eRunner runner)
{
    const bool golden = runner == Brisko_Gold || runner == RizozeRadiriz_gold;
    if (m_GameManager->m_bLowQuality)
        return golden ? m_LowEndGoldenCharacterShader : m_LowEndCharacterShader;
    return golden ? m_DefaultGoldenCharacterShader : m_DefaultCharacterShader;
}

// The second parameter is ignored. Switching off puts back the default shader of the character
// selected on the game manager's controller.
void cCharacterController::SwitchCloakEffect(bool enable, bool)
{
    Managed::Array<OrvexEngine::Material*>* materials = RunnerMaterials();
    const int32_t count = CharacterMaterialCount();
    for (int32_t i = 0; i < count; ++i)
    {
        OrvexEngine::Material* material = MaterialAt(materials, i);
        if (enable)
        {
            material->set_shader(CharacterControllerNeed(m_GameManager->m_BoostsManager)->GetCloakShader(0, false).Get());
            if (m_GameManager->m_bLowQuality)
                SetLowQualityFloats(material);
        }
        else
        {
            material->set_shader(GetDefaultCharacterShader(m_GameManager->m_CharacterController->m_CharacterSelected).Get());
        }
    }
}

// Returns the transform a boost's gadget hangs on, or an empty one for a boost without a case
// here. The cloak also changes the shader of the whole renderer. The integer parameter is ignored.
Ref<OrvexEngine::Transform> cCharacterController::AttachGadget(eBoosts boost, int32_t)
{
    m_AttachParent = nullptr;
    switch (boost)
    {
    case BOOST_MAGNET:
    case BOOST_JETPACK: m_AttachParent = AttachPoint(eGadgetAttachPoint::BACK); break;
    case BOOST_SLOMO: m_AttachParent = AttachPoint(eGadgetAttachPoint::RIGHT_FOREARM_1); break;
    case BOOST_CLOAK:
    {
        m_AttachParent = AttachPoint(eGadgetAttachPoint::LEFT_FOREARM);
        Managed::Array<OrvexEngine::Material*>* materials = RunnerMaterials();
        Ref<OrvexEngine::Shader> cloak = CharacterControllerNeed(m_GameManager->m_BoostsManager)->GetCloakShader(0, false);
        for (int32_t i = 0; materials != nullptr && i < materials->m_Length; ++i)
            MaterialAt(materials, i)->set_shader(cloak.Get());
        break;
    }
    default: break;
    }
    return m_AttachParent;
}

void cCharacterController::SwitchMagnet(bool bEnabled)
{
    m_cRunnerScript->m_GemMagnetTrigger->set_enabled(bEnabled);
}

void cCharacterController::SwitchJetpackMagnet(bool bEnabled)
{
    // Switching off during automatic movement opens the 2 second window in which Update calls
    // LandAfterJetpack.
    if (m_bAutoMovement && !bEnabled)
    {
        m_bJetpackCooldownHelper = true;
        m_fJetpackCooldownHelperTimer = 2.0f;
    }
    // A model without its own jetpack trigger uses the magnet trigger for both, so there the two
    // magnet switches act on the same component.
    if (m_cRunnerScript->m_GemJetpackTrigger)
        m_cRunnerScript->m_GemJetpackTrigger->set_enabled(bEnabled);
    else
        m_cRunnerScript->m_GemMagnetTrigger->set_enabled(bEnabled);
}

// Shows or hides the mesh and its collider. Footsteps are switched on here but not off, which is
// why Disintegrate does that itself.
void cCharacterController::SetRunnerEnabled(bool active)
{
    if (m_cRunnerScript)
    {
        m_cRunnerScript->m_RunnerMesh->SetActive(active);
        m_cRunnerScript->m_PlayerCollider->SetActive(active);
        if (active)
            m_cRunnerScript->m_FootstepEffects->m_bEnabled = true;
    }
    // The collision effects work in reverse: they are enabled while the runner is hidden.
    if (Ref<cRunnerCollisionsEffects> effects = GetRunnerCollisionEffects())
        effects->set_enabled(!active);
    for (const Ref<OrvexEngine::GameObject>& splash : {m_WaterSplash, m_LavaSplash, m_ToxicSplash})
        if (splash)
            splash->SetActive(false);
}

// Puts the runner back to the start of a run. It needs a built model, because it uses
// m_cRunnerScript without a test.
void cCharacterController::ResetGame()
{
    m_bJetpackCooldownHelper = false;
    m_bAutoMovement = false;
    // Making the lanes equal also cancels a switch that was still running.
    m_CurrentLane = m_TargetLane = LANE_MIDDLE;
    m_fLaneSwitchTimer = 0.0f;
    m_fCurrentSplineProgress = 0.0f;
    m_fDroneCooldown = 0.0f;
    m_bInvincible = false;
    selfTransform->set_position(Vector3::get_zero());
    selfTransform->set_eulerAngles(Vector3::get_zero());
    // The lane offset lives in the holder, so resetting this object's own transform would not
    // bring the runner back to the middle.
    m_RunnerHolder->get_transform()->set_localPosition(Vector3::get_zero());
    m_cRunnerScript->SetGunActive(false);
    if (m_DisintegrateEffect)
        m_DisintegrateEffect->SetActive(false);
    SetRunnerEnabled(true);
    SwitchMagnet(false);
    m_cRunnerScript->m_FootstepEffects->m_bEnabled = true;
    for (const Ref<OrvexEngine::GameObject>& splash : {m_WaterSplash, m_ToxicSplash, m_LavaSplash})
        if (splash)
            splash->SetActive(false);
    if (m_Drone)
        m_Drone->Deactivate(eDeactivationType::GAME_RESET);
}

void cCharacterController::ContinueGame()
{
    for (const Ref<OrvexEngine::GameObject>& effect : {m_DisintegrateEffect, m_WaterSplash, m_ToxicSplash, m_LavaSplash})
        if (effect)
            effect->SetActive(false);
}

void cCharacterController::Disintegrate()
{
    if (m_DisintegrateEffect)
        m_DisintegrateEffect->SetActive(true);
    // Hides the splashes as well, but not the disintegrate effect switched on just before.
    SetRunnerEnabled(false);
    m_cRunnerScript->m_FootstepEffects->m_bEnabled = false;
}

// Picks the splash by the section the runner is in. Outside the base environment it is always
// water; inside it the section number decides, and a number not listed gives no splash.
void cCharacterController::WaterSplash(Vector3 position)
{
    Ref<cSection> main = m_GameManager->m_SectionsManager->m_MainSection;
    if (!main)
        return;
    Ref<OrvexEngine::GameObject> splash = m_WaterSplash;
    if (main->m_EnvironmentType == eEnvironment::BASE)
    {
        switch (main->m_SectionNumberFromName)
        {
        case 2: case 3: case 12: splash = m_WaterSplash; break;
        case 9: case 11: case 13: splash = m_LavaSplash; break;
        case 1: splash = m_ToxicSplash; break;
        default: splash = nullptr; break;
        }
    }
    if (splash)
    {
        splash->SetActive(true);
        splash->get_transform()->set_position(position);
    }
}

// Plays the sparkles in turn, 0, 1, 2 and back to 0, so quick pickups do not cut off the one just
// started. The wrap at 2 matches the three instances made in Awake.
void cCharacterController::TriggerGemCollectEffect()
{
    if (m_GameManager->m_bIPhone4Quality)
        return;
    if (m_GemPickupEffectNumber < m_GemPickupEffectInstance->m_Size)
        if (Ref<OrvexEngine::GameObject> sparkle = GemEffectAt(m_GemPickupEffectNumber))
        {
            // Activating an object that is already active changes nothing, so it is switched off
            // first to make the effect start over.
            if (sparkle->get_activeSelf())
                sparkle->SetActive(false);
            sparkle->SetActive(true);
        }
    m_GemPickupEffectNumber = m_GemPickupEffectNumber >= 2 ? 0 : m_GemPickupEffectNumber + 1;
}

Ref<cRunnerCollisionsEffects> cCharacterController::GetRunnerCollisionEffects()
{
    // Searched for on first use and then kept; a search that finds nothing is repeated on the next
    // call.
    if (m_RunnerCollisionForEffects == nullptr)
        m_RunnerCollisionForEffects = m_cRunnerScript->GetComponentInChildren<cRunnerCollisionsEffects>();
    return m_RunnerCollisionForEffects;
}

void cCharacterController::StartAirDrop()
{
    // Progress stands exactly at the end, so the next step forward passes 1 and moves on to a new
    // section at once.
    m_fCurrentSplineProgress = 1.0f;
    SwitchMagnet(true);
}

// A drone still in its activation cooldown counts as activated, and GetDrone hands it out on the
// same terms.
bool cCharacterController::IsDroneActivated()
{
    return m_Drone && (m_Drone->m_bActive || m_Drone->m_fDroneActivationCooldown > 0.0f);
}

Ref<cDrone> cCharacterController::GetDrone()
{
    return IsDroneActivated() ? m_Drone : Ref<cDrone>();
}

// ---- Helpers ----

bool cCharacterController::IsJetpackActive()
{
    return static_cast<bool>(CharacterControllerNeed(m_GameManager->m_BoostsManager)->IsBoostActive(BOOST_JETPACK));
}

Ref<OrvexEngine::Transform> cCharacterController::AttachPoint(eGadgetAttachPoint point)
{
    // The enum value is the array index, so the model's attach points must be filled in the order
    // of eGadgetAttachPoint.
    Managed::Array<OrvexEngine::GameObject*>* points = m_cRunnerScript->m_GadgetAttachPoint;
    return CharacterControllerElementAt(points, static_cast<int32_t>(point))->get_transform();
}

Ref<OrvexEngine::GameObject> cCharacterController::GemEffectAt(int32_t index)
{
    // The index is not checked here; callers keep it below the list's size. ListElementAddress
    // returns the address of the slot, hence the extra dereference.
    return *static_cast<OrvexEngine::GameObject**>(Managed::ListElementAddress(m_GemPickupEffectInstance, index));
}

int32_t cCharacterController::CharacterMaterialCount()
{
    auto* materials = m_cRunnerScript->m_CharacterMaterials;
    if (materials == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return materials->m_Length;
}

// Raises for an empty slot as well as for a bad index, so callers can use the result without a
// test.
OrvexEngine::Material* cCharacterController::MaterialAt(Managed::Array<OrvexEngine::Material*>* materials, int32_t index)
{
    OrvexEngine::Material* material = CharacterControllerElementAt(materials, index).Get();
    if (material == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return material;
}

void cCharacterController::SetLowQualityFloats(OrvexEngine::Material* material)
{
    material->SetFloat(Managed::StringNew("_V_CW_Rim_Bias"), 0.75f);
    material->SetFloat(Managed::StringNew("_V_CW_Emission_Strength"), 0.2f);
}

void cCharacterController::RegisterManagedClass()
{
    using namespace Managed;
    using C = cCharacterController;
    // Both masks mark run-time state that is not serialised; they differ in whether the field is
    // public. Fields listed without flags take the builder's default.
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    ClassOf<OrvexEngine::GameObject>();
    ClassBuilder<C>(kGameAssemblyFileName, "", "cCharacterController", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_CurrentLane", &C::m_CurrentLane, state)
        .Field("m_TargetLane", &C::m_TargetLane, state)
        .Field("m_RunnerHolder", &C::m_RunnerHolder)
        .Field("m_RunnerObject", &C::m_RunnerObject, state)
        .Field("m_CurrentMoveDirection", &C::m_CurrentMoveDirection, hidden)
        .Field("m_Character", &C::m_Character, state)
        .Field("m_CharacterSelected", &C::m_CharacterSelected, state)
        .Field("m_CharacterResource", &C::m_CharacterResource, hidden)
        .Field("m_AvailableCharacters", &C::m_AvailableCharacters, hidden)
        .Field("m_fLaneSwitchTimer", &C::m_fLaneSwitchTimer, hidden)
        .Field("m_fCurrentMaxLaneSwitchTimer", &C::m_fCurrentMaxLaneSwitchTimer, hidden)
        .Field("m_fCurrentSplineProgress", &C::m_fCurrentSplineProgress, state)
        .Field("m_PlayerCollider", &C::m_PlayerCollider, state)
        .Field("m_MagnetCollider", &C::m_MagnetCollider)
        .Field("m_bInvincible", &C::m_bInvincible, state)
        .Field("m_cRunnerScript", &C::m_cRunnerScript, state)
        .Field("m_GemPickupEffectInstance", &C::m_GemPickupEffectInstance, hidden)
        .Field("m_GemPickupEffectNumber", &C::m_GemPickupEffectNumber, hidden)
        .Field("m_GemSpawnPoint", &C::m_GemSpawnPoint)
        .Field("m_DistanceToMove", &C::m_DistanceToMove, hidden)
        .Field("m_AnimationBlendHelper", &C::m_AnimationBlendHelper)
        .Field("m_LaneMovementHelper", &C::m_LaneMovementHelper)
        .Field("m_JetpackMovementHelper", &C::m_JetpackMovementHelper)
        .Field("m_LastLaneSwitchTimer", &C::m_LastLaneSwitchTimer, hidden)
        .Field("m_bInstantCharacterChange", &C::m_bInstantCharacterChange, hidden)
        .Field("m_bAutoMovement", &C::m_bAutoMovement, state)
        .Field("m_bIsRunnerKid", &C::m_bIsRunnerKid, state)
        .Field("m_bIsRunnerMale", &C::m_bIsRunnerMale, state)
        .Field("m_GameManager", &C::m_GameManager, hidden)
        .Field("m_AnimationController", &C::m_AnimationController, hidden)
        .Field("m_SectionsManager", &C::m_SectionsManager, hidden)
        .Field("selfTransform", &C::selfTransform, state)
        .Field("m_SloMoEffects", &C::m_SloMoEffects)
        .Field("m_DisintegrateEffect", &C::m_DisintegrateEffect)
        .Field("m_ToxicSplash", &C::m_ToxicSplash)
        .Field("m_WaterSplash", &C::m_WaterSplash)
        .Field("m_LavaSplash", &C::m_LavaSplash)
        .Field("m_RunnerCollisionForEffects", &C::m_RunnerCollisionForEffects, hidden)
        .Field("m_bJetpackCooldownHelper", &C::m_bJetpackCooldownHelper, hidden)
        .Field("m_fJetpackCooldownHelperTimer", &C::m_fJetpackCooldownHelperTimer, hidden)
        .Field("m_Drone", &C::m_Drone)
        .Field("m_fDroneCooldown", &C::m_fDroneCooldown, hidden)
        .Field("m_DefaultCharacterShader", &C::m_DefaultCharacterShader)
        .Field("m_DefaultGoldenCharacterShader", &C::m_DefaultGoldenCharacterShader)
        .Field("m_LowEndCharacterShader", &C::m_LowEndCharacterShader)
        .Field("m_LowEndGoldenCharacterShader", &C::m_LowEndGoldenCharacterShader)
        .Field("m_bInitShader", &C::m_bInitShader, hidden)
        .Field("m_bDelayShaderSetup", &C::m_bDelayShaderSetup, hidden)
        .Field("m_CurrentSection", &C::m_CurrentSection, hidden)
        .Field("m_NextSection", &C::m_NextSection, hidden)
        .Field("m_RaycastHit", &C::m_RaycastHit, hidden)
        .Field("m_RaycastDirection", &C::m_RaycastDirection, hidden)
        .Field("m_AttachParent", &C::m_AttachParent, hidden)
        .Method<&C::Awake>("Awake")
        .Method<&C::Start>("Start")
        .Method<&C::Update>("Update")
        .Method<&C::TryMoveLeft>("TryMoveLeft")
        .Method<&C::TryMoveRight>("TryMoveRight")
        .Method<&C::IsLaneAvailable>("IsLaneAvailable")
        .Method<&C::IsLaneFreeForJetpackMovement>("IsLaneFreeForJetpackMovement")
        .Method<&C::MakeAutoMove>("MakeAutoMove")
        .Method<&C::ChangeCharacter>("ChangeCharacter")
        .Method<&C::SwapCharacter>("SwapCharacter")
        .Method<&C::IsCharacterIdleOnStart>("IsCharacterIdleOnStart")
        .Method<&C::IsCharacterReady>("IsCharacterReady")
        .Method<&C::SetCharacterShader>("SetCharacterShader")
        .Method<&C::SetMainCharacterShader>("SetMainCharacterShader")
        .Method<&C::GetDefaultCharacterShader>("GetDefaultCharacterShader")
        .Method<&C::SwitchCloakEffect>("SwitchCloakEffect")
        .Method<&C::SwitchMagnet>("SwitchMagnet")
        .Method<&C::SwitchJetpackMagnet>("SwitchJetpackMagnet")
        .Method<&C::SetRunnerEnabled>("SetRunnerEnabled")
        .Method<&C::ResetGame>("ResetGame")
        .Method<&C::ContinueGame>("ContinueGame")
        .Method<&C::Disintegrate>("Disintegrate")
        .Method<&C::WaterSplash>("WaterSplash")
        .Method<&C::TriggerGemCollectEffect>("TriggerGemCollectEffect")
        .Method<&C::GetRunnerCollisionEffects>("GetRunnerCollisionEffects")
        .Method<&C::StartAirDrop>("StartAirDrop")
        .Method<&C::IsDroneActivated>("IsDroneActivated")
        .Method<&C::GetDrone>("GetDrone")
        .Method<&C::ForceGetDrone>("ForceGetDrone")
        .Method<&C::SetDroneCooldown>("SetDroneCooldown")
        .Method<&C::IsDroneOnCooldown>("IsDroneOnCooldown")
        .Method<&C::SetInvincible>("SetInvincible")
        .Method<&C::IsInvincible>("IsInvincible")
        .Method<&C::SmoothStep>("SmoothStep")
        .Done();
}
