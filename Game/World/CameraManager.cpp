/*
 * Turns game events into camera motion: SetCamera maps events to Animator triggers and bools,
 * while Update feeds the Animator two wandering blend values, one for shooting and one for jetpack
 * flight, as long as their flags are set. Awake has to run first, because it resolves the
 * parameter ids and the components that the other methods use. The reset methods bring Animator
 * layers, pending triggers, flags and the rumble sound back to a known start. Blur and shake
 * requests are passed on to their own components. A missing Animator, blur component or audio
 * manager is tolerated.
 */
#include "Game/World/CameraManager.h"

#include "Game/GameClasses.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraBlurControl.h"
#include "Game/World/CameraShake.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/AudioClasses.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

namespace
{
// The rumble loop of the sound table (its enumeration member comes with the game's audio).
constexpr eSound kCameraRumbleLoop = static_cast<eSound>(46);
constexpr int32_t kCameraIPhone4Generation = 8;

// Builds a managed string on each call, so Awake does this once per parameter and keeps the ids.
int32_t CameraManagerHash(const char* name)
{
    return OrvexEngine::Animator::StringToHash(Managed::StringNew(name));
}

// The explicit time picks the point at which the state is entered; callers here pass 0 to begin it
// from its start.
void CameraManagerPlay(OrvexEngine::Animator* animator, const char* state, int32_t layer, float time)
{
    animator->Play(Managed::StringNew(state), layer, time);
}

void CameraManagerPlay(OrvexEngine::Animator* animator, const char* state, int32_t layer)
{
    animator->Play(Managed::StringNew(state), layer);
}

// For objects a path can't do without: a null raises the runtime's null reference error here.
// Optional objects are tested and skipped by their callers instead.
template <typename T> T* CameraManagerNeed(T* pointer)
{
    if (pointer == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return pointer;
}

// The run's rigs in tests and the boot's scene may lack the audio manager: no sound then.
cAudioManager* CameraManagerAudio()
{
    cGameManager* game = cGameManager::GetInstance();
    return game != nullptr ? game->m_AudioManager : nullptr;
}

// Whether the main section is the way into the base; no track yet is not.
bool CameraManagerOnTheWayIntoTheBase()
{
    cGameManager* game = cGameManager::GetInstance();
    // Every link may be missing early on, so each is checked before the next one is followed.
    cSectionsManager* sections = game != nullptr ? game->GetSectionsManager() : nullptr;
    if (sections == nullptr || !sections->m_MainSection)
        return false;
    return sections->m_MainSection->m_bTransitionToBase;
}

// The runners whose slide death has the camera's first slide move.
bool CameraManagerFirstSlideDeath(eRunner runner)
{
    // A runner that isn't listed gets the second slide death move, so a new variant with the first
    // move has to be added here.
    switch (runner)
    {
    case Brisko:
    case Brisko_Groovy:
    case Brisko_Tuxedo:
    case Brisko_Tacticalturtleneck:
    case Brisko_Gold:
    case Brisko_Swimsuit: return true;
    default: return false;
    }
}
} // namespace

void cCameraManager::Awake()
{
    m_Animator = GetComponent<OrvexEngine::Animator>();
    // These names have to match the parameters of the Animator's controller exactly, since the
    // hash is all that links the two.
    m_TriggerStartRunID = CameraManagerHash("TriggerStartRun");
    m_TriggerJumpID = CameraManagerHash("TriggerJump");
    m_TriggerDeathStumbleID = CameraManagerHash("TriggerDeathStumble");
    m_TriggerDeathSlideID = CameraManagerHash("TriggerDeathSlide");
    m_TriggerDeathFallID = CameraManagerHash("TriggerDeathFall");
    m_TriggerDeathHitID = CameraManagerHash("TriggerDeathHit");
    m_TriggerTransitionToBaseID = CameraManagerHash("TriggerTransitionToBase");
    m_bTurnLeftID = CameraManagerHash("bTurnLeft");
    m_bTurnRightID = CameraManagerHash("bTurnRight");
    m_TriggerSwitchLaneLeftID = CameraManagerHash("TriggerSwitchLaneLeft");
    m_TriggerSwitchLaneRightID = CameraManagerHash("TriggerSwitchLaneRight");
    m_TriggerJetpackOnID = CameraManagerHash("TriggerJetpackOn");
    m_TriggerJetpackOffID = CameraManagerHash("TriggerJetpackOff");
    m_TriggerSlideStartID = CameraManagerHash("TriggerSlideStart");
    m_TriggerSlideStopID = CameraManagerHash("TriggerSlideStop");
    m_bCameraShakeShootingID = CameraManagerHash("bShootingShake");
    m_fShootingBlendID = CameraManagerHash("fShootingBlend");
    m_fJeptackBlendID = CameraManagerHash("fJetpackBlend");
    m_ID_TriggerDeathSlide_2 = CameraManagerHash("TriggerDeathSlide_2");
    if (m_Animator)
        CameraManagerPlay(m_Animator.Get(), "Camera_HQ_idle", 0, 0.0f);
    // Blur and camera are expected beside this component but may be absent, and their users test
    // for that. The shake component is added in code, so it exists only after Awake.
    m_CameraBlur = GetComponent<cCameraBlurControl>();
    m_Camera = GetComponent<OrvexEngine::Camera>();
    m_CameraShake = get_gameObject()->AddComponent<cCameraShake>();
}

void cCameraManager::Start()
{
    // Holds the game silent and the camera off until GameStarted turns both on again. The volume
    // belongs to the global listener, so it is set even when there is no camera.
    OrvexEngine::AudioListener::set_volume(0.0f);
    if (!m_Camera)
        return;
    m_Camera->set_enabled(false);
    m_Camera->set_farClipPlane(kFarClipPlane);
    // The platform is tested first, so the device generation is asked for only on an iPhone. The
    // shorter clip plane then replaces the normal one set above.
    if (OrvexEngine::Application::get_platform() == OrvexEngine::RuntimePlatform::IPhonePlayer &&
        ::Device_get_generation() == kCameraIPhone4Generation)
        m_Camera->set_farClipPlane(kLowEndFarClipPlane);
}

void cCameraManager::GameStarted()
{
    if (m_Camera)
        m_Camera->set_enabled(true);
    OrvexEngine::AudioListener::set_volume(1.0f);
}

void cCameraManager::Update()
{
    const float delta = OrvexEngine::Time::get_deltaTime();
    if (m_bShooting)
    {
        // The factor 5 makes one leg of the blend last 0.2 seconds: a frame of 0.05 seconds adds
        // 0.25, so about four frames complete it. Min stops the timer at exactly 1, which the
        // equality test below needs.
        m_fShootingBlendTimer = OrvexEngine::Mathf::Min(1.0f, m_fShootingBlendTimer + 5.0f * delta);
        if (m_fShootingBlendTimer == 1.0f)
        {
            // The old target becomes the new start, so the value stays continuous: with the timer
            // back at 0, the Lerp below returns the very value the finished leg was heading for.
            m_fShootingBlendStart = m_fShootingBlendTarget;
            m_fShootingBlendTarget = OrvexEngine::Random::Range(0.3f, 0.7f);
            m_fShootingBlendTimer = 0.0f;
        }
        // For example, a start of 0.3, a target of 0.6 and a timer of 0.5 give 0.45.
        m_fShootingBlendValue = OrvexEngine::Mathf::Lerp(m_fShootingBlendStart, m_fShootingBlendTarget,
                                                         m_fShootingBlendTimer);
        if (m_Animator)
            m_Animator->SetFloat(m_fShootingBlendID, m_fShootingBlendValue);
    }
    if (m_bJetpack)
    {
        // Same leg length as the shooting blend, but here the value is written before the next leg
        // is chosen, so the frame that completes a leg shows its target exactly.
        m_fJetpackBlendTimer = OrvexEngine::Mathf::Min(1.0f, m_fJetpackBlendTimer + 5.0f * delta);
        if (m_Animator)
            m_Animator->SetFloat(m_fJeptackBlendID, OrvexEngine::Mathf::Lerp(m_fJeptackBlendSource, m_fJeptackBlendTarget,
                                                                             m_fJetpackBlendTimer));
        if (m_fJetpackBlendTimer == 1.0f)
        {
            m_fJeptackBlendSource = m_fJeptackBlendTarget;
            // The jetpack blend wanders over the full 0 to 1 range, while the shooting blend keeps
            // within 0.3 to 0.7.
            m_fJeptackBlendTarget = OrvexEngine::Random::Range(0.0f, 1.0f);
            m_fJetpackBlendTimer = 0.0f;
        }
    }
}

void cCameraManager::SetCamera(eCamera newCamera)
{
    // The call count and the last event are recorded before any filtering, so they also cover
    // events that move nothing.
    ++m_SetCameraCalls;
    m_LastCamera = newCamera;
    // A rig without an Animator (the run's bare test rigs) keeps the state but moves nothing.
    OrvexEngine::Animator* animator = m_Animator ? m_Animator.Get() : nullptr;
    // Both helpers do nothing without an Animator, so the flags and blend values below are still
    // kept up to date.
    const auto trigger = [animator](int32_t id) {
        if (animator != nullptr)
            animator->SetTrigger(id);
    };
    const auto setBool = [animator](int32_t id, bool value) {
        if (animator != nullptr)
            animator->SetBool(id, value);
    };
    // These two events are handled ahead of the base check so that it can't swallow them. They
    // have no case in the switch below, so neither trigger is fired twice.
    if (newCamera == CAMERA_JETPACK_OFF)
    {
        trigger(m_TriggerJetpackOffID);
        m_bJetpack = false;
    }
    else if (newCamera == CAMERA_TRANSITION_TO_BASE)
        trigger(m_TriggerTransitionToBaseID);

    // On the way into the base the camera plays its own move; only those two events get through.
    if (CameraManagerOnTheWayIntoTheBase())
        return;

    switch (newCamera)
    {
    case CAMERA_HQ_START_RUN: trigger(m_TriggerStartRunID); break;
    case CAMERA_CHANGE_LANE_LEFT: trigger(m_TriggerSwitchLaneLeftID); break;
    case CAMERA_CHANGE_LANE_RIGHT: trigger(m_TriggerSwitchLaneRightID); break;
    case CAMERA_JUMP: trigger(m_TriggerJumpID); break;
    case CAMERA_SLIDE_START: trigger(m_TriggerSlideStartID); break;
    case CAMERA_DEATH_HIT: trigger(m_TriggerDeathHitID); break;
    case CAMERA_DEATH_SLIDE:
    {
        // This case needs a live game manager and runner, because the runner decides which slide
        // death is played; without them it raises an error instead of picking a default.
        cGameManager* game = CameraManagerNeed(cGameManager::GetInstance());
        const eRunner runner = CameraManagerNeed(game->GetCharacterController())->m_Character;
        trigger(CameraManagerFirstSlideDeath(runner) ? m_TriggerDeathSlideID : m_ID_TriggerDeathSlide_2);
        break;
    }
    case CAMERA_DEATH_FALL: trigger(m_TriggerDeathFallID); break;
    case CAMERA_DEATH_STUMBLE: trigger(m_TriggerDeathStumbleID); break;
    case CAMERA_JETPACK_ON:
        trigger(m_TriggerJetpackOnID);
        m_bJetpack = true;
        // Start and target are both drawn at random, so the sway differs from flight to flight and
        // begins at once.
        m_fJeptackBlendSource = OrvexEngine::Random::Range(0.0f, 1.0f);
        m_fJeptackBlendTarget = OrvexEngine::Random::Range(0.0f, 1.0f);
        m_fJetpackBlendTimer = 0.0f;
        // Written right away so that the Animator doesn't show the blend value of an earlier
        // flight until the next Update.
        if (animator != nullptr)
            animator->SetFloat(m_fJeptackBlendID, m_fJeptackBlendSource);
        break;
    // Turns are bools rather than triggers: the value holds from the IN event to the OUT event, or
    // until one of the reset paths clears it.
    case CAMERA_TURN_LEFT_IN: setBool(m_bTurnLeftID, true); break;
    case CAMERA_TURN_LEFT_OUT: setBool(m_bTurnLeftID, false); break;
    case CAMERA_TURN_RIGHT_IN: setBool(m_bTurnRightID, true); break;
    case CAMERA_TURN_RIGHT_OUT: setBool(m_bTurnRightID, false); break;
    default: break;
    }
}

// Switches the shooting shake, which is an Animator bool plus the blend that Update drives,
// together with its rumble sound. The one-off shakes of ShakeCamera go through a separate
// component.
void cCameraManager::ToggleCameraShake(bool on)
{
    if (cAudioManager* audio = CameraManagerAudio())
    {
        if (on)
            audio->TryPlaySound(kCameraRumbleLoop, cAudioManager::kNoDelay, true);
        else
        {
            audio->StopSound(kCameraRumbleLoop, false);
            // The alarm is stopped along with the rumble, although switching the shake on doesn't
            // start it.
            audio->StopSound(BASE_KLAXON_ALARM, true);
        }
    }
    if (m_Animator)
        m_Animator->SetBool(m_bCameraShakeShootingID, on);
    m_bShooting = on;
    // Each toggle restarts the blend from 0.3, the low end of its range, whatever value the last
    // shake stopped at.
    m_fShootingBlendStart = 0.3f;
    m_fShootingBlendTarget = OrvexEngine::Random::Range(0.3f, 0.7f);
    m_fShootingBlendTimer = 0.0f;
}

// Puts all three layers into their running state: the run on layer 0 from its start, no turn held,
// and layers 1 and 2 at rest. It leaves triggers and the shooting and jetpack flags alone, so a
// caller that wants those cleared has to call ResetAnimationTriggers as well.
void cCameraManager::PlayRunLayers()
{
    if (!m_Animator)
        return;
    OrvexEngine::Animator* animator = m_Animator.Get();
    CameraManagerPlay(animator, "Camera_Run", 0, 0.0f);
    animator->SetBool(m_bTurnLeftID, false);
    animator->SetBool(m_bTurnRightID, false);
    CameraManagerPlay(animator, "Camera_Jetpack_OFF", 2);
    CameraManagerPlay(animator, "idle", 1);
}

void cCameraManager::ResetGame()
{
    if (m_Animator)
    {
        OrvexEngine::Animator* animator = m_Animator.Get();
        cGameManager* game = cGameManager::GetInstance();
        // With the tutorial enabled the camera begins directly in the run state; otherwise, or
        // without a game manager, it returns to the idle state that Awake also starts with.
        const bool tutorial = game != nullptr && game->m_TutorialManager && game->m_TutorialManager->m_bTutorialEnabled;
        CameraManagerPlay(animator, tutorial ? "Camera_Run" : "Camera_HQ_idle", 0, 0.0f);
        animator->SetBool(m_bTurnLeftID, false);
        animator->SetBool(m_bTurnRightID, false);
        CameraManagerPlay(animator, "Camera_Jetpack_OFF", 2);
        CameraManagerPlay(animator, "idle", 1);
    }
    // A trigger stays set until a transition uses it, so one left over from the last run could
    // pull the camera out of the state just played.
    ResetAnimationTriggers();
}

void cCameraManager::ContinueGame()
{
    // Unlike ResetGame, continuing goes back to the run state whether or not the tutorial is
    // enabled.
    PlayRunLayers();
    ResetAnimationTriggers();
}

void cCameraManager::StartAirDrop()
{
    // Only the layers are set: triggers already pending and the shooting and jetpack flags carry
    // over into the air drop.
    PlayRunLayers();
}

// Does more than clear triggers: it also stops the rumble, drops the held bools, ends both blends
// and restores the Animator's speed. Without an Animator the sound and the flags are still reset.
void cCameraManager::ResetAnimationTriggers()
{
    if (cAudioManager* audio = CameraManagerAudio())
        audio->StopSound(kCameraRumbleLoop, false);
    if (m_Animator)
    {
        OrvexEngine::Animator* animator = m_Animator.Get();
        animator->SetBool(m_bTurnLeftID, false);
        animator->SetBool(m_bTurnRightID, false);
        animator->SetBool(m_bCameraShakeShootingID, false);
        // A pending JetpackOn and DeathSlide_2 stay set.
        for (int32_t id : {m_TriggerStartRunID, m_TriggerJumpID, m_TriggerDeathStumbleID, m_TriggerDeathSlideID,
                           m_TriggerDeathFallID, m_TriggerDeathHitID, m_TriggerTransitionToBaseID,
                           m_TriggerSwitchLaneLeftID, m_TriggerSwitchLaneRightID, m_TriggerJetpackOffID,
                           m_TriggerSlideStartID, m_TriggerSlideStopID})
            animator->ResetTrigger(id);
    }
    // With both flags down, Update stops writing blend values until ToggleCameraShake or a jetpack
    // event raises one again.
    m_bShooting = false;
    m_bJetpack = false;
    // The next jetpack start draws new blend ends, so no value from this flight carries over.
    m_fJeptackBlendTarget = 0.0f;
    m_fJetpackBlendTimer = 0.0f;
    if (m_Animator)
        m_Animator->set_speed(1.0f);
}

void cCameraManager::StartBlur(bool instant)
{
    // Without a blur component the request is dropped, so popups can call this on any rig.
    if (m_CameraBlur)
        m_CameraBlur->StartBlur(instant);
}

void cCameraManager::EndBlur(bool instant)
{
    if (m_CameraBlur)
        m_CameraBlur->EndBlur(instant);
}

void cCameraManager::ShakeCamera(eCameraShake shake)
{
    // The component is added in Awake, so a call made before that raises an error instead of being
    // ignored.
    cCameraShake* shaker = CameraManagerNeed(m_CameraShake.Get());
    // Falling rocks have their own settings; every other kind of shake shares the second pair.
    if (shake == FALLING_ROCKS)
        shaker->Shake(0.1f, 0.005f);
    else
        shaker->Shake(0.0f, 1.0f);
}

void cCameraManager::RegisterManagedClass()
{
    using namespace Managed;
    using C = cCameraManager;
    const uint16_t hidden = kFieldPrivate;
    // For the two fields that other code may read but that aren't saved with the scene.
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassOf<eCamera>();
    ClassOf<eCameraShake>();
    // Names are given as strings, so renaming a C++ member leaves the name that scenes and scripts
    // look up unchanged.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cCameraManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Animator", &C::m_Animator)
        .Field("m_TriggerStartRunID", &C::m_TriggerStartRunID, hidden)
        .Field("m_TriggerJumpID", &C::m_TriggerJumpID, hidden)
        .Field("m_TriggerDeathStumbleID", &C::m_TriggerDeathStumbleID, hidden)
        .Field("m_TriggerDeathSlideID", &C::m_TriggerDeathSlideID, hidden)
        .Field("m_TriggerDeathFallID", &C::m_TriggerDeathFallID, hidden)
        .Field("m_TriggerDeathHitID", &C::m_TriggerDeathHitID, hidden)
        .Field("m_TriggerTransitionToBaseID", &C::m_TriggerTransitionToBaseID, hidden)
        .Field("m_bTurnLeftID", &C::m_bTurnLeftID, hidden)
        .Field("m_bTurnRightID", &C::m_bTurnRightID, hidden)
        .Field("m_TriggerSwitchLaneLeftID", &C::m_TriggerSwitchLaneLeftID, hidden)
        .Field("m_TriggerSwitchLaneRightID", &C::m_TriggerSwitchLaneRightID, hidden)
        .Field("m_TriggerJetpackOnID", &C::m_TriggerJetpackOnID, hidden)
        .Field("m_TriggerJetpackOffID", &C::m_TriggerJetpackOffID, hidden)
        .Field("m_TriggerSlideStartID", &C::m_TriggerSlideStartID, hidden)
        .Field("m_TriggerSlideStopID", &C::m_TriggerSlideStopID, hidden)
        .Field("m_bCameraShakeShootingID", &C::m_bCameraShakeShootingID, hidden)
        .Field("m_fShootingBlendID", &C::m_fShootingBlendID, hidden)
        .Field("m_fJeptackBlendID", &C::m_fJeptackBlendID, hidden)
        .Field("m_ID_TriggerDeathSlide_2", &C::m_ID_TriggerDeathSlide_2, hidden)
        .Field("m_CameraBlur", &C::m_CameraBlur, hidden)
        .Field("m_Camera", &C::m_Camera, hidden)
        .Field("m_CameraShake", &C::m_CameraShake, hidden)
        .Field("m_fShootingBlendValue", &C::m_fShootingBlendValue, hidden)
        .Field("m_fShootingBlendTimer", &C::m_fShootingBlendTimer, hidden)
        .Field("m_bShooting", &C::m_bShooting, hidden)
        .Field("m_bJetpack", &C::m_bJetpack, hidden)
        .Field("m_fShootingBlendStart", &C::m_fShootingBlendStart, hidden)
        .Field("m_fShootingBlendTarget", &C::m_fShootingBlendTarget, hidden)
        .Field("m_fJetpackBlendTimer", &C::m_fJetpackBlendTimer, hidden)
        .Field("m_fJeptackBlendSource", &C::m_fJeptackBlendSource, hidden)
        .Field("m_fJeptackBlendTarget", &C::m_fJeptackBlendTarget, hidden)
        .Field("m_LastCamera", &C::m_LastCamera, state)
        .Field("m_SetCameraCalls", &C::m_SetCameraCalls, state)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::GameStarted>("GameStarted")
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::SetCamera>("SetCamera")
        .Method<&C::ToggleCameraShake>("ToggleCameraShake")
        .Method<&C::ResetGame>("ResetGame")
        .Method<&C::ContinueGame>("ContinueGame")
        .Method<&C::StartAirDrop>("StartAirDrop")
        .Method<&C::ResetAnimationTriggers>("ResetAnimationTriggers")
        .Method<&C::StartBlur>("StartBlur")
        .Method<&C::EndBlur>("EndBlur")
        .Method<&C::ShakeCamera>("ShakeCamera")
        .Done();
}
