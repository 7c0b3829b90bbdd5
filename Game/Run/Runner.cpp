/*
 * Turns the animation events of a character model into gun visibility and sounds, alternates the
 * two guns' firing animation, and gives the length of each death animation. The constructor fills
 * a table from event names to boxed eEvent values, and GetEvent reads it for both event receivers.
 * ExecuteAnimationEvent acts on the two gun events and PlaySound on the two sound events; each
 * drops whatever belongs to the other, and unknown names come out as NONE and are dropped by both.
 * Gun events go through the game manager to the current runner, which may be another instance than
 * the one called.
 */
#include "Game/Run/Runner.h"

#include "Game/GameClasses.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Weapon.h"
#include "Game/World/AudioManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RenderingClasses.h"

using OrvexEngine::Ref;

void RegisterManagedClass(eEvent*)
{
    Managed::ClassBuilder<eEvent>(kGameAssemblyFileName, "", "eEvent").Done();
}

namespace
{
void RunnerAddEvent(Managed::DictionaryObject* events, const char* name, eEvent value)
{
    // The value is boxed under eEvent's own class, and GetEvent must unbox it as the same type.
    Managed::DictionarySet(events, Managed::StringNew(name), Managed::Box(Managed::ClassOf<eEvent>(), &value));
}

// Shows a live gun's object, or hides it if it is active.
void RunnerSetGunActive(const Ref<cWeapon>& gun, bool active)
{
    // A hand without a gun is skipped, so a model with one gun or none goes through the same
    // calls.
    if (!gun)
        return;
    Ref<OrvexEngine::GameObject> object = gun->get_gameObject();
    if (active)
        object->SetActive(true);
    else if (object->get_activeSelf())
        object->SetActive(false);
}
} // namespace

// Builds the event table with the object itself, so GetEvent can answer before Start has run. The
// array lengths match the enums that index them: 8 death times, 7 attach points, 5 gadgets.
cRunner::cRunner()
    : m_fAnimationTime(static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::ClassOf<float>(), kAnimationTimeCount))),
      m_GadgetAttachPoint(static_cast<Managed::Array<OrvexEngine::GameObject*>*>(
          Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GameObject>(), kAttachPointCount))),
      m_GadgetScale(static_cast<Managed::Array<OrvexEngine::Vector3>*>(
          Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Vector3>(), kGadgetCount))),
      m_GadgetOffset(static_cast<Managed::Array<OrvexEngine::Vector3>*>(
          Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Vector3>(), kGadgetCount))),
      m_EventsList(Managed::DictionaryNew())
{
    RunnerAddEvent(m_EventsList, "Character_Land", eEvent::SOUND_CHARACTER_LAND);
    RunnerAddEvent(m_EventsList, "Character_Footstep", eEvent::SOUND_CHARACTER_FOOTSTEP);
    RunnerAddEvent(m_EventsList, "Character_Draw_Gun", eEvent::ACTION_CHARACTER_DRAW_GUN);
    RunnerAddEvent(m_EventsList, "Character_Hide_Gun", eEvent::ACTION_CHARACTER_HIDE_GUN);
}

void cRunner::Start()
{
    // The model's effect list, beside its Animator: the clips' events reach it there.
    m_FootstepEffects = GetComponent<cCharacterAnimationEvents>();
}

void cRunner::SetGunActive(bool active)
{
    RunnerSetGunActive(m_LeftHandGun, active);
    RunnerSetGunActive(m_RightHandGun, active);
}

void cRunner::PlayGunAnimation()
{
    // The flag chooses the hand and is flipped only after a gun has played. Starting from false
    // with both guns present, calls play right, left, right.
    Ref<cWeapon> gun = m_bShootLeftGun ? m_LeftHandGun : m_RightHandGun;
    if (!gun)
        return;
    gun->PlayAnimation();
    m_bShootLeftGun = !m_bShootLeftGun;
}

float cRunner::GetDeathAnimationTime(eAnimationTime type) const
{
    const int32_t index = static_cast<int32_t>(type);
    // Tested before the table, so a laser time stored there has no effect.
    if (type == eAnimationTime::DEATH_LASER)
        return 2.0f;
    // Guards the array read below: a negative value, one past the laser, a null array, or an array
    // shorter than the index all give 3.0. The length test matters because the model's data may
    // replace the array with a shorter one.
    if (index < 0 || index > static_cast<int32_t>(eAnimationTime::DEATH_LASER) || m_fAnimationTime == nullptr ||
        index >= m_fAnimationTime->m_Length)
        return 3.0f;
    return (*m_fAnimationTime)[index];
}

eEvent cRunner::GetEvent(Managed::StringObject* eventName) const
{
    Managed::ObjectHeader* boxed = nullptr;
    // The null tests come first because the lookup needs both the table and a name. An entry that
    // holds null counts as not found.
    if (m_EventsList == nullptr || eventName == nullptr || !Managed::DictionaryTryGetValue(m_EventsList, eventName, &boxed) ||
        boxed == nullptr)
        return eEvent::NONE;
    return Managed::UnboxAs<eEvent>(boxed);
}

void cRunner::ExecuteAnimationEvent(Managed::StringObject* eventName)
{
    const eEvent event = GetEvent(eventName);
    // Sound events and unknown names leave here, before the game manager is touched.
    if (event != eEvent::ACTION_CHARACTER_HIDE_GUN && event != eEvent::ACTION_CHARACTER_DRAW_GUN)
        return;
    // The current model may be another than the one whose clip raised the event.
    Ref<cGameManager> gameManager = cGameManager::GetInstance();
    // Only the two gun events get this far, so one comparison gives the state: draw shows the
    // guns, hide hides them.
    gameManager->m_CharacterController->m_cRunnerScript->SetGunActive(event == eEvent::ACTION_CHARACTER_DRAW_GUN);
}

void cRunner::PlaySound(Managed::StringObject* soundName)
{
    const eEvent event = GetEvent(soundName);
    // Footsteps are settled here and do not depend on the section underfoot; only a landing looks
    // at the environment.
    if (event == eEvent::SOUND_CHARACTER_FOOTSTEP)
    {
        Ref<cAudioManager>(Ref<cGameManager>(cGameManager::GetInstance())->m_AudioManager)->PlayFootstepSound();
        return;
    }
    if (event != eEvent::SOUND_CHARACTER_LAND)
        return;
    Ref<cGameManager> gameManager = cGameManager::GetInstance();
    Ref<cAudioManager> audio = gameManager->m_AudioManager;
    // The environment picks the sound of the ground. One without a case adds no ground sound, but
    // the landing sound after the switch still plays.
    switch (gameManager->m_SectionsManager->m_MainSection->m_EnvironmentType)
    {
    case eEnvironment::JUNGLE:
    case eEnvironment::SNOW: audio->TryPlaySound(DEFUALT_LAND, cAudioManager::kNoDelay, true); break;
    case eEnvironment::TOWN: audio->TryPlaySound(TOWN_LAND, cAudioManager::kNoDelay, true); break;
    case eEnvironment::BASE: audio->TryPlaySound(BASE_LAND, cAudioManager::kNoDelay, true); break;
    default: break;
    }
    // Comes on top of the ground sound, not in place of it.
    audio->PlayCharacterLandSound();
}

void cRunner::RegisterManagedClass()
{
    using namespace Managed;
    using R = cRunner;
    // eEvent is what the constructor boxes and cWeapon is the type of two fields, so both classes
    // are asked for before this one is built.
    ClassOf<eEvent>();
    ClassOf<cWeapon>();
    // m_EventsList is marked as not serialized because the constructor rebuilds it for each
    // instance. The two event receivers are registered by name, which is how a clip's event
    // reaches them.
    ClassBuilder<R>(kGameAssemblyFileName, "", "cRunner", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_fAnimationTime", &R::m_fAnimationTime)
        .Field("m_CharacterMaterials", &R::m_CharacterMaterials)
        .Field("m_DefaultShaders", &R::m_DefaultShaders)
        .Field("m_bShootLeftGun", &R::m_bShootLeftGun)
        .Field("m_GadgetAttachPoint", &R::m_GadgetAttachPoint)
        .Field("m_LeftHandGun", &R::m_LeftHandGun)
        .Field("m_RightHandGun", &R::m_RightHandGun)
        .Field("m_RunnerMesh", &R::m_RunnerMesh)
        .Field("m_GadgetScale", &R::m_GadgetScale)
        .Field("m_GadgetOffset", &R::m_GadgetOffset)
        .Field("m_PlayerCollider", &R::m_PlayerCollider)
        .Field("m_FootstepEffects", &R::m_FootstepEffects)
        .Field("m_GemMagnetTrigger", &R::m_GemMagnetTrigger)
        .Field("m_GemJetpackTrigger", &R::m_GemJetpackTrigger)
        .Field("m_EventsList", &R::m_EventsList, kFieldPublic | kFieldNotSerialized)
        .Method<&R::Awake>("Awake", kMethodPrivate)
        .Method<&R::Start>("Start", kMethodPrivate)
        .Method<&R::SetGunActive>("SetGunActive")
        .Method<&R::SetFootstepEffects>("SetFootstepEffects")
        .Method<&R::PlayGunAnimation>("PlayGunAnimation")
        .Method<&R::GetDeathAnimationTime>("GetDeathAnimationTime")
        .Method<&R::ExecuteAnimationEvent>("ExecuteAnimationEvent")
        .Method<&R::PlaySound>("PlaySound")
        .Done();
}
