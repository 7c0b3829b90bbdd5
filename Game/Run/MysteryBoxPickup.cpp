/*
 * Keeps one briefcase and one collect effect and moves them between this component, a section and
 * the runner by changing parents, with no new instances after Awake. Awake makes both, Start parks
 * the effect, placing hands the briefcase to a section, and collecting brings it back while the
 * effect plays. The placed flag outlives the collection and is cleared only by a full
 * deactivation. The free functions at the top hold the steps that do not depend on the briefcase.
 */
#include "Game/Run/MysteryBoxPickup.h"

#include "Game/GameClasses.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Runner.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Transform.h"

using OrvexEngine::Ref;

Ref<OrvexEngine::GameObject> PickupInstantiate(const char* path, bool atOrigin)
{
    Ref<OrvexEngine::Object> prefab = OrvexEngine::Resources::Load(Managed::StringNew(path));
    if (!prefab)
        return nullptr;
    // The two forms differ in pose: without atOrigin the copy is made with no position or rotation
    // given.
    Ref<OrvexEngine::Object> made = atOrigin ? OrvexEngine::Object::Instantiate(prefab, OrvexEngine::Vector3{0.0f, 0.0f, 0.0f},
                                                                                OrvexEngine::Quaternion::Euler(0.0f, 0.0f, 0.0f))
                                             : OrvexEngine::Object::Instantiate(prefab);
    // "as GameObject": a prefab of another kind gives none.
    return static_cast<OrvexEngine::GameObject*>(
        OrvexEngine::Binding::CastToClass(made.Get(), Managed::ClassOf<OrvexEngine::GameObject>()));
}

// A missing effect is skipped and the sound still plays, but a missing game manager, controller,
// attach point or audio manager raises a null reference.
void PickupPlayCollectEffect(const Ref<OrvexEngine::GameObject>& effect)
{
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    if (effect)
    {
        effect->SetActive(true);
        cCharacterController* controller = game->GetCharacterController();
        if (!Ref<cCharacterController>(controller))
            OrvexEngine::Binding::RaiseNullReference();
        // Index 0 is read below, so the array must hold at least one entry.
        Managed::Array<OrvexEngine::GameObject*>* points = controller->m_cRunnerScript->m_GadgetAttachPoint;
        if (points == nullptr || points->m_Length < 1)
            OrvexEngine::Binding::RaiseNullReference();
        Ref<OrvexEngine::GameObject> back = (*points)[0]; // BACK
        Ref<OrvexEngine::Transform> transform = effect->get_transform();
        transform->set_parent(back->get_transform());
        // Comes after the parenting, because a local position counts from the parent: zero is then
        // the attach point itself.
        transform->set_localPosition(OrvexEngine::Vector3{0.0f, 0.0f, 0.0f});
    }
    if (game->m_AudioManager == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    game->m_AudioManager->TryPlaySound(PICK_UP_COLLECTED, cAudioManager::kNoDelay, true);
}

// Leaves the local pose as it is; the next collection sets the position again after parenting.
void PickupParkEffect(const Ref<OrvexEngine::GameObject>& effect, OrvexEngine::Transform* home)
{
    if (!effect)
        return;
    effect->get_transform()->set_parent(home);
    effect->SetActive(false);
}

// Unlike parking, this also resets rotation, position and scale, so whatever pose the prefab came
// with is gone before the first use.
void PickupStartEffect(const Ref<OrvexEngine::GameObject>& effect, OrvexEngine::Transform* home)
{
    if (!effect)
        return;
    Ref<OrvexEngine::Transform> transform = effect->get_transform();
    transform->set_parent(home);
    transform->set_localEulerAngles(OrvexEngine::Vector3{0.0f, 0.0f, 0.0f});
    transform->set_localPosition(OrvexEngine::Vector3{0.0f, 0.0f, 0.0f});
    transform->set_localScale(OrvexEngine::Vector3{1.0f, 1.0f, 1.0f});
    effect->SetActive(false);
}

void cMysteryBoxPickup::Awake()
{
    m_Box = PickupInstantiate("Pickups/pickup_mystery_briefcase", false);
    // A missing prefab leaves the field empty: placing then answers false.
    if (m_Box)
        m_Box->get_transform()->set_parent(get_transform());
    m_PickupEffect = PickupInstantiate("Effects/PFX_pickup_collect", true);
    // Hidden until a section places it; the effect stays active until Start parks it.
    if (m_Box)
        m_Box->SetActive(false);
}

void cMysteryBoxPickup::Start()
{
    PickupStartEffect(m_PickupEffect, get_transform().Get());
}

bool cMysteryBoxPickup::TryPositionMysteryBox(OrvexEngine::Vector3 localPosition, OrvexEngine::Transform* parent)
{
    if (!m_Box)
        return false;
    m_Box->SetActive(true);
    Ref<OrvexEngine::Transform> transform = m_Box->get_transform();
    // The parent goes first, so that the position and angles that follow are read in the section's
    // space.
    transform->set_parent(parent);
    transform->set_localPosition(localPosition);
    transform->set_localEulerAngles(OrvexEngine::Vector3{0.0f, 0.0f, 0.0f});
    // This second reference marks the briefcase as out in a section; Deactivate uses it to tell
    // whether there is anything to bring back.
    m_PlacedBoxObject = m_Box;
    m_bPlaced = true;
    return true;
}

void cMysteryBoxPickup::Collect()
{
    // Counts each call, whether or not a briefcase is placed at that moment.
    ++m_CollectCalls;
    PickupPlayCollectEffect(m_PickupEffect);
    // The partial form leaves the effect on the runner, where it has just started, and keeps
    // m_bPlaced true, so IsPlaced still holds off other sections.
    Deactivate(false);
}

void cMysteryBoxPickup::Deactivate(bool bFullDeactivation)
{
    // Empty after a collection, so the section's later reset skips this block and goes on to park
    // the effect and clear the flag. Without a collection, the reset does both.
    if (m_PlacedBoxObject)
    {
        m_PlacedBoxObject->get_transform()->set_parent(get_transform());
        m_PlacedBoxObject->SetActive(false);
        m_PlacedBoxObject = nullptr;
    }
    if (!bFullDeactivation)
        return;
    // Only the section's reset frees the briefcase: one per holding section.
    PickupParkEffect(m_PickupEffect, get_transform().Get());
    m_bPlaced = false;
}

void cMysteryBoxPickup::RegisterManagedClass()
{
    using namespace Managed;
    using C = cMysteryBoxPickup;
    // Both sets of flags keep the fields out of serialization; they differ only in public against
    // private.
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cMysteryBoxPickup", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bPlaced", &C::m_bPlaced, hidden)
        .Field("m_Box", &C::m_Box, hidden)
        .Field("m_PlacedBoxObject", &C::m_PlacedBoxObject, hidden)
        .Field("m_PickupEffect", &C::m_PickupEffect, hidden)
        .Field("m_CollectCalls", &C::m_CollectCalls, state)
        .Method<&C::Awake>("Awake")
        .Method<&C::Start>("Start")
        .Method<&C::TryPositionMysteryBox>("TryPositionMysteryBox")
        .Method<&C::IsPlaced>("IsPlaced")
        .Method<&C::Collect>("Collect")
        .Method<&C::Deactivate>("Deactivate")
        .Done();
}
