/*
 * Runs the helper drone from launch to reset. Launching starts a countdown; Update drains it,
 * feeds the progress bar and calls Deactivate when time is up. Deactivate does not usually hide
 * the drone itself: it starts an ending animation and a delay, and Update calls ResetState when
 * that has passed. A collision first goes through a short delay of its own. Animations and most
 * sounds go through cDroneAnimator, which turns a kind of move into animator parameters and audio
 * calls.
 */
#include "Game/Run/Drone.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/TutorialManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

#include <algorithm>
#include <string>

using OrvexEngine::Ref;

namespace
{
// Looked up at each call and not cached, since the audio manager can appear after the drone has
// woken.
cAudioManager* DroneAudio()
{
    cGameManager* game = cGameManager::GetInstance();
    return game != nullptr ? game->m_AudioManager : nullptr;
}

// The audio manager hands itself to the game manager at its start, after the drone's wake: until
// then there is nothing to play or stop.
void DronePlay(eSound sound, float delay = cAudioManager::kNoDelay)
{
    if (cAudioManager* audio = DroneAudio())
        audio->TryPlaySound(sound, delay, true);
}

// Stopping is as tolerant as playing, which lets ResetState run during Awake.
void DroneStop(eSound sound, bool fade)
{
    if (cAudioManager* audio = DroneAudio())
        audio->StopSound(sound, fade);
}

// A drone without its animator script plays no animations.
void DroneAnimate(const Ref<cDroneAnimator>& animations, cDroneAnimator::eType type)
{
    if (animations)
        animations->Animate(type);
}

int32_t DroneHash(const char* name)
{
    return OrvexEngine::Animator::StringToHash(Managed::StringNew(name));
}

// For parts that may be left unset in the scene; an empty reference is skipped.
void DroneShow(const Ref<OrvexEngine::GameObject>& object, bool show)
{
    if (object)
        object->SetActive(show);
}

// For callers that can't go on without the menu: it raises here, so they use the result unchecked.
// Deactivate asks cEasyMenu itself instead, and so also works with no menu.
cEasyMenu* DroneMenu()
{
    cEasyMenu* menu = cEasyMenu::GetInstance();
    if (menu == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return menu;
}
} // namespace

// As with the two overloads below, the unused pointer only picks which enum is registered.
void RegisterManagedClass(eDeactivationType*)
{
    Managed::ClassBuilder<eDeactivationType>(kGameAssemblyFileName, "", "eDeactivationType").Done();
}

void RegisterManagedClass(cDroneAnimator::eType*)
{
    Managed::ClassBuilder<cDroneAnimator::eType>(kGameAssemblyFileName, "", "cDroneAnimator/eType", nullptr,
                                                 Managed::kTypeAttrPublic | Managed::kTypeAttrSealed).Done();
}

void RegisterManagedClass(cDrone::eMoveType*)
{
    Managed::ClassBuilder<cDrone::eMoveType>(kGameAssemblyFileName, "", "cDrone/eMoveType", nullptr,
                                             Managed::kTypeAttrPublic | Managed::kTypeAttrSealed).Done();
}

// cDroneAnimator

void cDroneAnimator::Awake()
{
    // The first animator found is used. With none, m_Animator stays empty and the methods below
    // return without doing anything.
    Managed::Array<OrvexEngine::Animator*>* animators = get_transform()->GetComponentsInChildren<OrvexEngine::Animator>(true);
    m_Animator = animators != nullptr && animators->m_Length > 0 ? (*animators)[0] : nullptr;
    // Names are hashed once here, so the setters that may run every frame pass a number and build
    // no string.
    m_ID_TriggerDeactivate = DroneHash("Deactivate");
    m_ID_TriggerDeathHit = DroneHash("DeathHit");
    m_ID_TriggerDeathFall = DroneHash("DeathFall");
    m_ID_TriggerJump = DroneHash("Jump");
    m_ID_bSlide = DroneHash("Slide");
    m_ID_fLaneSwitch = DroneHash("SwitchLane");
    m_ID_fTurn = DroneHash("Turn");
    m_ID_TriggerTouchWallLeft = DroneHash("Touchwall_left");
    m_ID_TriggerTouchWallRight = DroneHash("Touchwall_right");
    m_ID_fSlideVariation = DroneHash("fSlideVariation");
}

// Puts the animator back to the start of its activate state, so that a drone used before begins
// like a new one.
void cDroneAnimator::Reset()
{
    if (!m_Animator)
        return;
    m_Animator->Play(Managed::StringNew("activate"), 0, 0.0f);
    m_Animator->SetFloat(m_ID_fLaneSwitch, 0.0f);
    m_Animator->SetFloat(m_ID_fTurn, 0.0f);
    // A trigger stays set until a transition uses it up. One left over from the last flight would
    // fire right after the restart, so these are cleared.
    for (int32_t id : {m_ID_TriggerDeactivate, m_ID_TriggerDeathHit, m_ID_TriggerJump, m_ID_TriggerDeathFall})
        m_Animator->ResetTrigger(id);
    m_Animator->SetBool(m_ID_bSlide, false);
}

// The second parameter is unnamed and has no effect. Without an animator the method returns before
// the sounds too, so a move is then silent as well as still.
void cDroneAnimator::Animate(eType anim, bool)
{
    RunCallLogAdd("cDroneAnimator.Animate " + std::to_string(static_cast<int32_t>(anim)));
    if (!m_Animator)
        return;
    switch (anim)
    {
    case ACTIVATE:
        // The reset has to come first, as it restarts the state machine this launch plays from.
        Reset();
        DronePlay(DRONE_ACTIVATE);
        // The loop is asked for with a delay of 1, so the activation sound is heard on its own
        // first.
        DronePlay(DRONE_ACTIVE_LOOP, 1.0f);
        break;
    case DEACTIVATE:
        // Jumping and the endings clear the slide flag before their trigger, so the animator isn't
        // held in the slide while it changes state.
        m_Animator->SetBool(m_ID_bSlide, false);
        m_Animator->SetTrigger(m_ID_TriggerDeactivate);
        // Both loops are stopped, as either may be running; the activation sound then serves for
        // leaving as well.
        DroneStop(DRONE_ACTIVE_LOOP, true);
        DroneStop(DRONE_DEATH_LOOP, true);
        DronePlay(DRONE_ACTIVATE);
        break;
    case DEATH_HIT:
        m_Animator->SetBool(m_ID_bSlide, false);
        m_Animator->SetTrigger(m_ID_TriggerDeathHit);
        DronePlay(DRONE_COLLISION);
        break;
    case DEATH_FALL:
        m_Animator->SetBool(m_ID_bSlide, false);
        m_Animator->SetTrigger(m_ID_TriggerDeathFall);
        // This loop goes on until a DEACTIVATE animation or ResetState stops it.
        DronePlay(DRONE_DEATH_LOOP);
        break;
    case JUMP:
        m_Animator->SetBool(m_ID_bSlide, false);
        m_Animator->SetTrigger(m_ID_TriggerJump);
        DronePlay(DRONE_JUMP_LAND);
        break;
    case SLIDE_START:
        // The variation goes back to 0 before the flag is raised, so each slide starts from the
        // basic pose whatever the last one ended with.
        m_Animator->SetFloat(m_ID_fSlideVariation, 0.0f);
        m_Animator->SetBool(m_ID_bSlide, true);
        DronePlay(DRONE_SLIDE);
        break;
    case SLIDE_END: m_Animator->SetBool(m_ID_bSlide, false); break;
    // The wall touches leave the slide flag as it is and play no sound.
    case TOUCH_LEFT: m_Animator->SetTrigger(m_ID_TriggerTouchWallLeft); break;
    case TOUCH_RIGHT: m_Animator->SetTrigger(m_ID_TriggerTouchWallRight); break;
    default: break;
    }
}

void cDroneAnimator::SetTurnFloat(float progress)
{
    if (m_Animator)
        m_Animator->SetFloat(m_ID_fTurn, progress);
}

// The curve shapes the progress, and the modifier scales the result; a negative modifier mirrors
// it. A curve value of 0.5 with a modifier of -1 sends -0.5.
void cDroneAnimator::SetLaneFloat(float progress, float fModifier)
{
    if (!m_Animator)
        return;
    // An empty curve reads 0.
    const float value = m_LaneSwitch != nullptr ? m_LaneSwitch->Evaluate(progress) : 0.0f;
    m_Animator->SetFloat(m_ID_fLaneSwitch, value * fModifier);
}

void cDroneAnimator::UpdateSlideVariation(float progress)
{
    if (m_Animator)
        m_Animator->SetFloat(m_ID_fSlideVariation, progress);
}

void cDroneAnimator::RegisterManagedClass()
{
    using namespace Managed;
    using A = cDroneAnimator;
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    // The enum is asked for ahead of the builder; the return value is not needed.
    ClassOf<A::eType>();
    ClassBuilder<A>(kGameAssemblyFileName, "", "cDroneAnimator", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_LaneSwitch", &A::m_LaneSwitch)
        .Field("m_ID_TriggerDeactivate", &A::m_ID_TriggerDeactivate, hidden)
        .Field("m_ID_TriggerDeathHit", &A::m_ID_TriggerDeathHit, hidden)
        .Field("m_ID_TriggerDeathFall", &A::m_ID_TriggerDeathFall, hidden)
        .Field("m_ID_TriggerJump", &A::m_ID_TriggerJump, hidden)
        .Field("m_ID_bSlide", &A::m_ID_bSlide, hidden)
        .Field("m_ID_fLaneSwitch", &A::m_ID_fLaneSwitch, hidden)
        .Field("m_ID_fTurn", &A::m_ID_fTurn, hidden)
        .Field("m_ID_TriggerTouchWallLeft", &A::m_ID_TriggerTouchWallLeft, hidden)
        .Field("m_ID_TriggerTouchWallRight", &A::m_ID_TriggerTouchWallRight, hidden)
        .Field("m_ID_fSlideVariation", &A::m_ID_fSlideVariation, hidden)
        .Field("m_Animator", &A::m_Animator, hidden)
        .Method<&A::Awake>("Awake")
        .Method<&A::Reset>("Reset")
        .Method<&A::Animate>("Animate")
        .Method<&A::SetTurnFloat>("SetTurnFloat")
        .Method<&A::SetLaneFloat>("SetLaneFloat")
        .Method<&A::UpdateSlideVariation>("UpdateSlideVariation")
        .Done();
}

// cDrone

void cDrone::Awake()
{
    // These three are cached for the methods below. The animator script may be missing, which
    // DroneAnimate allows for.
    m_GameManager = cGameManager::GetInstance();
    selfTransform = get_transform();
    m_Animations = GetComponent<cDroneAnimator>();
    // With no shader assigned, the material is left untouched and neither the renderer nor the
    // game manager is needed at this point.
    if (m_DroneShader)
    {
        if (!m_GameManager || !m_DroneRenderer)
            OrvexEngine::Binding::RaiseNullReference();
        // This is the shared material, so the change shows on whatever else is drawn with it.
        OrvexEngine::Material* material = m_DroneRenderer->get_sharedMaterial();
        // Wrapped in a Ref so that the engine's own validity test is used instead of a bare
        // pointer comparison.
        if (!Ref<OrvexEngine::Material>(material))
            OrvexEngine::Binding::RaiseNullReference();
        if (m_GameManager->m_bLowQuality)
        {
            material->set_shader(m_DroneLowEndShader.Get());
            // The tint is set to white in low quality only; the normal branch keeps the material's
            // colour.
            material->set_color(OrvexEngine::Color::get_white());
        }
        else
            material->set_shader(m_DroneShader.Get());
    }
    // Comes last and leaves the drone hidden and idle until a launch.
    ResetState();
}

void cDrone::Sound(int32_t sound) const
{
    DronePlay(static_cast<eSound>(sound));
}

// The hard stop: hides the parts, clears the flags and timers and cuts both loops without a fade.
// It does not touch the bar or the uses left, so those are up to the caller.
void cDrone::ResetState()
{
    DroneShow(m_DestroyObstacleEffect, false);
    DroneShow(m_DroneLensBeam, false);
    DroneShow(m_DroneObject, false);
    m_bActive = m_bFollow = false;
    m_fDelayedDeactivation = 0.0f;
    m_bReactToCollision = false;
    m_fDroneActivationCooldown = 0.0f;
    DroneStop(DRONE_ACTIVE_LOOP, false);
    DroneStop(DRONE_DEATH_LOOP, false);
}

// Shared by the paid and the tutorial launch, which do their own checks and charging first. It
// refills the full duration, so launching again while active starts the countdown over.
void cDrone::Launch()
{
    m_fActivationTimeLeft = m_fDuration;
    // Cancels the delayed reset of an earlier flight. Without this, a drone launched during that
    // delay would be switched off in mid-flight.
    m_fDelayedDeactivation = 0.0f;
    // The object is switched on before its animation is asked for.
    m_DroneObject->SetActive(true);
    DroneAnimate(m_Animations, cDroneAnimator::ACTIVATE);
    m_bActive = true;
    // Drops an unfinished sideways move, which would otherwise pull the drone away from the
    // position set below.
    m_bFollow = false;
    cCharacterController* controller = m_GameManager->GetCharacterController();
    if (!Ref<cCharacterController>(controller))
        OrvexEngine::Binding::RaiseNullReference();
    // Starts beside the runner's holder in local coordinates, the same space MakeMove works in.
    selfTransform->set_localPosition(controller->m_RunnerHolder->get_transform()->get_localPosition());
}

// Returns false with nothing spent during the tutorial or when no uses are left. Otherwise it
// charges one use, takes one drone from the store and launches.
bool cDrone::TryActivate()
{
    if (!m_GameManager)
        OrvexEngine::Binding::RaiseNullReference();
    if (m_GameManager->m_TutorialManager->m_bTutorialEnabled || m_GameManager->m_DroneUsesLeftForRun == 0)
        return false;
    // The run's count goes down before the menu is told, so with 3 uses left the button receives
    // 2.
    m_GameManager->m_DroneUsesLeftForRun -= 1;
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    if (!Ref<Quillon::cQuilStoreManager>(store))
        OrvexEngine::Binding::RaiseNullReference();
    store->TakeItem(Managed::StringNew("Standard_Drone"), 1, Managed::StringNew("In Game Use"));
    cEasyMenu* menu = DroneMenu();
    menu->HideButton(eButton::INGAME_USE_DRONE, m_GameManager->m_DroneUsesLeftForRun);
    menu->ShowBar(eProgressBar::DRONE);
    Launch();
    return true;
}

// Launches without taking a use or a store item and leaves the button as it is; the bar is still
// shown.
void cDrone::ActivateTutorialDrone()
{
    if (!m_GameManager)
        OrvexEngine::Binding::RaiseNullReference();
    DroneMenu()->ShowBar(eProgressBar::DRONE);
    Launch();
}

// Runs independent timers one after another, each idle unless its flag or value is set. The order
// matters within a frame: a time-out raised at the top starts the reset delay, which the block
// further down already begins to count.
void cDrone::Update()
{
    if (!m_GameManager)
        OrvexEngine::Binding::RaiseNullReference();
    // Returning before any timer is touched freezes them all during a pause.
    if (m_GameManager->m_bGamePaused)
        return;
    const float dt = OrvexEngine::Time::get_deltaTime();
    if (m_bActive)
    {
        m_fActivationTimeLeft -= dt;
        // The bar gets the share of time left: with a duration of 10 and 4 remaining it is 0.4.
        DroneMenu()->UpdateBar(eProgressBar::DRONE, m_fActivationTimeLeft / m_fDuration);
        if (m_fActivationTimeLeft < 0.0f)
            Deactivate(eDeactivationType::TIME_OUT);
    }
    if (m_bFollow)
    {
        // The factor 3 makes a move last a third of a second. With frames of 0.1 the timer goes
        // 0.3, 0.6, 0.9 and is then capped at 1, so the drone lands exactly on the target.
        m_fTimer = std::min(m_fTimer + 3.0f * dt, 1.0f);
        OrvexEngine::Vector3 position = selfTransform->get_localPosition();
        // Blends x and z from the stored start point. From 0 to 2 with the timer at 0.3 gives 0.6.
        // The height is kept as read, so it can be changed elsewhere during a move.
        position.x = m_StartPosition.x + (m_EndPosition.x - m_StartPosition.x) * m_fTimer;
        position.z = m_StartPosition.z + (m_EndPosition.z - m_StartPosition.z) * m_fTimer;
        selfTransform->set_localPosition(position);
        if (m_fTimer >= 1.0f)
            m_bFollow = false;
    }
    if (m_fDelayedDeactivation > 0.0f)
    {
        m_fDelayedDeactivation -= dt;
        if (m_fDelayedDeactivation < 0.0f)
        {
            // The ending animation has had its time, so the drone can now be hidden.
            ResetState();
            // The button comes back only after the reset, and only if a use is left and the
            // tutorial manager isn't running.
            if (m_GameManager->m_DroneUsesLeftForRun >= 1 && !m_GameManager->m_TutorialManager->get_isActiveAndEnabled())
                DroneMenu()->ShowButton(eButton::INGAME_USE_DRONE, m_GameManager->m_DroneUsesLeftForRun);
        }
    }
    if (m_fSlideVariation > 0.0f)
    {
        // Counts down at 5 per second while the animator receives the reverse. From 1 it takes 0.2
        // seconds and the sent value climbs from 0 towards 1; the max keeps it from going below 0
        // for larger starts.
        m_fSlideVariation -= 5.0f * dt;
        if (m_Animations)
            m_Animations->UpdateSlideVariation(std::max(0.0f, 1.0f - m_fSlideVariation));
    }
    if (m_bReactToCollision)
    {
        m_fReactToCollisionDelay -= dt;
        if (m_fReactToCollisionDelay < 0.0f)
        {
            DroneShow(m_DroneLensBeam, true);
            // The drone stays active through the collision delay and is ended here.
            Deactivate(eDeactivationType::COLLISION);
            // Deactivate leaves this flag set for a collision, so it is cleared here; otherwise
            // the next frame would deactivate again.
            m_bReactToCollision = false;
        }
    }
    if (m_fDroneActivationCooldown > 0.0f)
        m_fDroneActivationCooldown -= dt;
}

// Ends the flight in one of several ways. Except for GAME_RESET, the drone stays visible while its
// animation plays, and the delay chosen here decides when Update resets it.
void cDrone::Deactivate(eDeactivationType type)
{
    RunCallLogAdd("cDrone.Deactivate " + std::to_string(static_cast<int32_t>(type)));
    if (cEasyMenu* menu = cEasyMenu::GetInstance())
        menu->HideBar(eProgressBar::DRONE);
    // Clearing the flag stops the countdown in Update, which would otherwise report a time-out
    // again on the next frame.
    m_bActive = m_bFollow = false;
    // A game reset sets this back to 0 through ResetState, so the cooldown lasts only for the
    // other endings.
    m_fDroneActivationCooldown = kActivationCooldown;
    // Looked up only when called, so a death or a game reset does not need the boosts manager.
    auto boosts = [this]() -> cBoostsManager* {
        if (!m_GameManager || m_GameManager->m_BoostsManager == nullptr)
            OrvexEngine::Binding::RaiseNullReference();
        return m_GameManager->m_BoostsManager;
    };
    switch (type)
    {
    case eDeactivationType::TIME_OUT:
        DroneAnimate(m_Animations, cDroneAnimator::DEACTIVATE);
        // The time-out and collision endings leave the runner without the drone in a run that goes
        // on, so both start the invincibility cooldown. The death endings do not.
        boosts()->ActivateInvincibilityCooldown();
        m_fDelayedDeactivation = kTimeOutResetDelay;
        break;
    case eDeactivationType::COLLISION:
        DroneAnimate(m_Animations, cDroneAnimator::DEATH_HIT);
        boosts()->ActivateInvincibilityCooldown();
        m_fDelayedDeactivation = kCollisionResetDelay;
        break;
    case eDeactivationType::PLAYER_DEATH_HIT:
    case eDeactivationType::PLAYER_DEATH_FALL:
        DroneAnimate(m_Animations, cDroneAnimator::DEATH_FALL);
        // Drops a collision still waiting, whose delayed COLLISION would otherwise replace this
        // ending.
        m_bReactToCollision = false;
        m_fDelayedDeactivation = kDeathResetDelay;
        break;
    case eDeactivationType::GAME_RESET: ResetState(); break;
    }
}

// Only starts the reaction: the effect shows at once, while the beam and the deactivation follow
// from Update. A second call before then restarts the delay.
void cDrone::ReactToCollision()
{
    RunCallLogAdd("cDrone.ReactToCollision");
    m_bReactToCollision = true;
    DroneShow(m_DestroyObstacleEffect, true);
    m_fReactToCollisionDelay = kReactToCollisionDelay;
}

// Starts from wherever the drone is now, so a new target given during a move bends the path
// without a jump. The move is recorded for an inactive drone as well, just without the sound.
void cDrone::MakeMove(OrvexEngine::Vector3 targetPosition)
{
    m_fTimer = 0.0f;
    // A drone not yet woken has no cached transform.
    if (!selfTransform)
        selfTransform = get_transform();
    m_StartPosition = selfTransform->get_localPosition();
    m_EndPosition = targetPosition;
    m_bFollow = true;
    if (m_bActive)
        Sound(DRONE_SHIFT_LANE);
}

// Plays an animation only and leaves the position alone; other values of the enum do nothing.
void cDrone::MakeMove(eMoveType type)
{
    if (type == TOUCH_WALL_LEFT)
        DroneAnimate(m_Animations, cDroneAnimator::TOUCH_LEFT);
    else if (type == TOUCH_WALL_RIGHT)
        DroneAnimate(m_Animations, cDroneAnimator::TOUCH_RIGHT);
}

void cDrone::Slide(bool bSlide)
{
    // The end is passed on even to an inactive drone, so a slide flag raised before deactivation
    // can't stay set. Only the start requires an active drone.
    if (!bSlide)
        DroneAnimate(m_Animations, cDroneAnimator::SLIDE_END);
    else if (m_bActive)
        DroneAnimate(m_Animations, cDroneAnimator::SLIDE_START);
}

void cDrone::Jump()
{
    if (m_bActive)
        DroneAnimate(m_Animations, cDroneAnimator::JUMP);
}

// Plays just the sound; the turn itself is shown through the animator's SetTurnFloat.
void cDrone::PlayTurnSound()
{
    if (m_bActive)
        Sound(DRONE_TURN);
}

void cDrone::RegisterManagedClass()
{
    using namespace Managed;
    using D = cDrone;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    using ByPosition = void (D::*)(OrvexEngine::Vector3);
    using ByType = void (D::*)(eMoveType);
    // Both enums are requested before the builder that takes methods using them.
    ClassOf<eDeactivationType>();
    ClassOf<D::eMoveType>();
    // MakeMove is overloaded, so each registration needs a cast to choose one; both go under the
    // same name and differ by parameter. Timers and flags carry the not-serialized mark, while the
    // duration, effects, shaders and renderer are registered without it.
    ClassBuilder<D>(kGameAssemblyFileName, "", "cDrone", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bActive", &D::m_bActive, state)
        .Field("selfTransform", &D::selfTransform, hidden)
        .Field("m_GameManager", &D::m_GameManager, hidden)
        .Field("m_bFollow", &D::m_bFollow, hidden)
        .Field("m_fActivationTimeLeft", &D::m_fActivationTimeLeft, hidden)
        .Field("m_fTimer", &D::m_fTimer, hidden)
        .Field("m_fDelayedDeactivation", &D::m_fDelayedDeactivation, hidden)
        .Field("m_fDuration", &D::m_fDuration)
        .Field("m_StartPosition", &D::m_StartPosition, hidden)
        .Field("m_EndPosition", &D::m_EndPosition, hidden)
        .Field("m_Animations", &D::m_Animations, state)
        .Field("m_fSlideVariation", &D::m_fSlideVariation, hidden)
        .Field("m_DestroyObstacleEffect", &D::m_DestroyObstacleEffect)
        .Field("m_DroneLensBeam", &D::m_DroneLensBeam)
        .Field("m_DroneObject", &D::m_DroneObject)
        .Field("m_bReactToCollision", &D::m_bReactToCollision, hidden)
        .Field("m_fReactToCollisionDelay", &D::m_fReactToCollisionDelay, hidden)
        .Field("m_fDroneActivationCooldown", &D::m_fDroneActivationCooldown, state)
        .Field("m_DroneShader", &D::m_DroneShader)
        .Field("m_DroneLowEndShader", &D::m_DroneLowEndShader)
        .Field("m_DroneRenderer", &D::m_DroneRenderer)
        .Method<&D::Awake>("Awake")
        .Method<&D::Update>("Update")
        .Method<&D::TryActivate>("TryActivate")
        .Method<&D::ActivateTutorialDrone>("ActivateTutorialDrone")
        .Method<&D::Deactivate>("Deactivate")
        .Method<&D::ReactToCollision>("ReactToCollision")
        .Method<static_cast<ByPosition>(&D::MakeMove)>("MakeMove")
        .Method<static_cast<ByType>(&D::MakeMove)>("MakeMove")
        .Method<&D::Slide>("Slide")
        .Method<&D::Jump>("Jump")
        .Method<&D::PlayTurnSound>("PlayTurnSound")
        .Method<&D::TriggerSlideVariation>("TriggerSlideVariation")
        .Method<&D::IsActive>("IsActive")
        .Method<&D::GetDuration>("GetDuration")
        .Method<&D::ResetState>("ResetState")
        .Done();
}
