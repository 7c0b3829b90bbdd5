/*
 * Turns the effect name from an animation event into a particle effect and a footstep sound. Start
 * has to run first: it goes down from the component through its instances to their variations,
 * finding each bone, and fills the name lookup. When an event comes, the component finds the
 * instance by name, the instance picks a variation by the main section's environment, and the
 * variation moves its effect to the bone and plays it. The game manager supplies the section, the
 * quality flag and the audio manager.
 */
#include "Game/Run/CharacterAnimationEvents.h"

#include "Game/GameClasses.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/GameManager.h"
#include "Game/World/AudioManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Transform.h"

#include <string>

using OrvexEngine::Ref;

// The unnamed pointer only selects this overload by its type; its value is never read.
void RegisterManagedClass(eAnimationVariant*)
{
    Managed::ClassBuilder<eAnimationVariant>(kGameAssemblyFileName, "", "eAnimationVariant").Done();
}

namespace
{
// The list gives the address of a slot and the slot holds an object pointer, hence the cast to T**
// and the single dereference. An entry can be null, so callers test the result.
template <typename T> T* CharacterAnimEventsElement(Managed::List<T*>* list, int32_t index)
{
    return *static_cast<T**>(Managed::ListElementAddress(list, index));
}

// Raises a null reference when there is no game manager, so callers use the result without a test
// of their own.
cGameManager* CharacterAnimEventsGame()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return game;
}
} // namespace

// cCharacterAnimInstanceVariation

cCharacterAnimInstanceVariation::cCharacterAnimInstanceVariation() : m_Name(Managed::StringNew("")) {}

void cCharacterAnimInstanceVariation::Setup(Ref<OrvexEngine::Transform> root)
{
    // A transform assigned in the scene wins over the particle system's own. With neither, m_Trans
    // stays empty and MatchesRequirements turns the variation down.
    if (!m_Trans && m_FX)
        m_Trans = m_FX->get_transform();
    // The name decides: whatever m_Bone held before is overwritten, and a miss leaves it empty.
    m_Bone = Extensions::Search(root, m_BoneName);
    if (!m_Bone)
    {
        // A null bone name still gets its error line, with nothing where the name would stand.
        const std::string name = m_BoneName != nullptr ? Managed::StringToUTF8(m_BoneName) : std::string();
        OrvexEngine::Debug::LogError(Managed::StringNew(("Bone name " + name + " Could not be found!").c_str()));
    }
}

bool cCharacterAnimInstanceVariation::MatchesRequirements(eEnvironment env, eAnimationVariant variant)
{
    (void)variant; // callers ask for ANIM_ANY only; a splash variation is never chosen here
    // PlayFX dereferences both without testing them, so a variation lacking either has to be
    // refused here.
    if (!m_Bone || !m_Trans)
        return false;
    if (m_Environment != eEnvironment::NOT_SET && m_Environment != env)
        return false;
    return m_Variant == ANIM_ANY;
}

void cCharacterAnimInstanceVariation::PlayFX()
{
    // Without a particle system the footstep is skipped too, because the sound comes at the end of
    // this method.
    if (!m_FX)
        return;
    cGameManager* game = CharacterAnimEventsGame();
    // Low quality drops only the visible part; the footstep below is still considered. The effect
    // is moved before Play so that it starts at the bone's present position, which is copied once
    // per event.
    if (!game->m_bLowQuality)
    {
        m_Trans->set_position(m_Bone->get_position());
        m_FX->Play();
    }
    // The air drop and the wheelchair runner have no footsteps.
    if (game->m_bStartInAirDrop)
        return;
    if (game->m_CharacterController->m_CharacterSelected == static_cast<eRunner>(9))
        return;
    if (game->m_AudioManager == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    game->m_AudioManager->PlayFootstepSound();
}

void cCharacterAnimInstanceVariation::RegisterManagedClass()
{
    using namespace Managed;
    using V = cCharacterAnimInstanceVariation;
    ClassBuilder<V>(kGameAssemblyFileName, "", "cCharacterAnimInstanceVariation", nullptr,
                    kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_Name", &V::m_Name)
        .Field("m_Environment", &V::m_Environment)
        .Field("m_Variant", &V::m_Variant)
        .Field("m_FX", &V::m_FX)
        .Field("m_BoneName", &V::m_BoneName)
        .Field("m_Bone", &V::m_Bone)
        .Field("m_Trans", &V::m_Trans)
        .Method<&V::MatchesRequirements>("MatchesRequirements")
        .Method<&V::PlayFX>("PlayFX")
        .Done();
}

// cCharacterAnimInstance

cCharacterAnimInstance::cCharacterAnimInstance()
    : m_FXName(Managed::StringNew("")),
      m_Variations(static_cast<Managed::List<cCharacterAnimInstanceVariation*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cCharacterAnimInstanceVariation*>>(), 0)))
{
}

void cCharacterAnimInstance::Setup(Ref<OrvexEngine::Transform> root)
{
    if (m_Variations == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    m_NumVariants = m_Variations->m_Size;
    for (int32_t i = 0; i < m_Variations->m_Size; ++i)
    {
        cCharacterAnimInstanceVariation* variation = CharacterAnimEventsElement(m_Variations, i);
        // A null entry raises here during setup, whereas PlayEvent passes over one.
        if (variation == nullptr)
            OrvexEngine::Binding::RaiseNullReference();
        variation->Setup(root);
    }
    // An empty list is logged rather than raised, so Start goes on to set up the remaining
    // effects.
    if (m_NumVariants == 0)
        OrvexEngine::Debug::LogError(Managed::StringNew("Character Animation Events must have at least one variant"));
}

void cCharacterAnimInstance::PlayEvent(Ref<OrvexEngine::Animator> animator)
{
    (void)animator;
    cGameManager* game = CharacterAnimEventsGame();
    // Without a main section there is no environment to match, so the event is dropped, footstep
    // included.
    const Ref<cSection>& main = game->m_SectionsManager->m_MainSection;
    if (!main || m_Variations == nullptr)
        return;
    const eEnvironment env = main->m_EnvironmentType;
    for (int32_t i = 0; i < m_Variations->m_Size; ++i)
    {
        cCharacterAnimInstanceVariation* variation = CharacterAnimEventsElement(m_Variations, i);
        // List order is the priority. With variations for another environment, for NOT_SET and for
        // the current environment, in that order, the second plays and the third is never reached,
        // so specific variations belong before a NOT_SET one. Returning after the first fit keeps
        // one event to one effect and one footstep.
        if (variation != nullptr && variation->MatchesRequirements(env, ANIM_ANY))
        {
            variation->PlayFX();
            return;
        }
    }
}

void cCharacterAnimInstance::RegisterManagedClass()
{
    using namespace Managed;
    using I = cCharacterAnimInstance;
    ClassOf<cCharacterAnimInstanceVariation>();
    ClassBuilder<I>(kGameAssemblyFileName, "", "cCharacterAnimInstance", nullptr, kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_FXName", &I::m_FXName)
        .Field("m_Variations", &I::m_Variations)
        .Field("m_NumVariants", &I::m_NumVariants)
        .Method<&I::PlayEvent>("PlayEvent")
        .Done();
}

// cCharacterAnimationEvents

cCharacterAnimationEvents::cCharacterAnimationEvents()
    : m_CharAnimInst(static_cast<Managed::List<cCharacterAnimInstance*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cCharacterAnimInstance*>>(), 0))),
      m_Lookup(Managed::DictionaryNew())
{
}

void cCharacterAnimationEvents::Start()
{
    if (!m_Anim)
        m_Anim = GetComponent<OrvexEngine::Animator>();
    // The search starts at the top of the whole hierarchy, not at this object, so bones outside
    // this component's own branch are found as well, and an earlier branch wins when names repeat.
    const Ref<OrvexEngine::Transform> root = get_transform()->get_root();
    if (m_CharAnimInst == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    for (int32_t i = 0; i < m_CharAnimInst->m_Size; ++i)
    {
        cCharacterAnimInstance* instance = CharacterAnimEventsElement(m_CharAnimInst, i);
        if (instance == nullptr)
            OrvexEngine::Binding::RaiseNullReference();
        instance->Setup(root);
        Managed::ObjectHeader* existing = nullptr;
        // Tested before the lookup is touched, with the same exception a managed dictionary raises
        // for a null key.
        if (instance->m_FXName == nullptr)
            Managed::RaiseFromName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: key");
        // The exception ends Start, so later instances are neither set up nor entered. With the
        // names Step, Land, Step, the first two are in the lookup when the third raises.
        if (Managed::DictionaryTryGetValue(m_Lookup, instance->m_FXName, &existing))
            Managed::RaiseFromName("System", "ArgumentException", "An element with the same key already exists in the dictionary.");
        Managed::DictionarySet(m_Lookup, instance->m_FXName, instance);
    }
}

void cCharacterAnimationEvents::PlayCharacterAnimEvent(Managed::StringObject* fxName)
{
    if (!m_bEnabled || !m_Anim)
        return;
    Managed::ObjectHeader* found = nullptr;
    // The null test comes first so that a null name never reaches the dictionary.
    if (fxName != nullptr && Managed::DictionaryTryGetValue(m_Lookup, fxName, &found) && found != nullptr)
    {
        static_cast<cCharacterAnimInstance*>(found)->PlayEvent(m_Anim);
        return;
    }
    if (m_CharAnimInst == nullptr)
        return;
    // Reached when the lookup has no entry for the name, as when Start ended early. Unlike the
    // lookup path, this scan does not stop at the first hit: each instance with an equal name gets
    // the event.
    for (int32_t i = 0; i < m_CharAnimInst->m_Size; ++i)
    {
        cCharacterAnimInstance* instance = CharacterAnimEventsElement(m_CharAnimInst, i);
        if (instance != nullptr && Managed::StringEquals(instance->m_FXName, fxName))
            instance->PlayEvent(m_Anim);
    }
}

void cCharacterAnimationEvents::RegisterManagedClass()
{
    using namespace Managed;
    using E = cCharacterAnimationEvents;
    ClassOf<cCharacterAnimInstance>();
    // The lookup is left out of the serialized data because Start rebuilds it. The enabled flag is
    // public but not serialized either, so it begins as true and only code changes it.
    ClassBuilder<E>(kGameAssemblyFileName, "", "cCharacterAnimationEvents", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Anim", &E::m_Anim)
        .Field("m_CharAnimInst", &E::m_CharAnimInst)
        .Field("m_Lookup", &E::m_Lookup, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bEnabled", &E::m_bEnabled, kFieldPublic | kFieldNotSerialized)
        .Method<&E::Start>("Start")
        .Method<&E::PlayCharacterAnimEvent>("PlayCharacterAnimEvent")
        .Done();
}

// Extensions

Ref<OrvexEngine::Transform> Extensions::Search(Ref<OrvexEngine::Transform> target, Managed::StringObject* name)
{
    // The target is dereferenced untested, so the first caller must pass an existing transform.
    if (Managed::StringEquals(target->get_name(), name))
        return target;
    // A whole branch is searched before the next sibling: if the first child has a descendant
    // "Hand" and the second child is itself called "Hand", the deeper one is returned.
    const int32_t count = target->get_childCount();
    for (int32_t i = 0; i < count; ++i)
        if (Ref<OrvexEngine::Transform> found = Search(target->GetChild(i), name))
            return found;
    return nullptr;
}

void Extensions::RegisterManagedClass()
{
    using namespace Managed;
    // Abstract together with sealed is how .NET metadata marks a static class, which can be
    // neither instantiated nor derived from.
    ClassBuilder<Extensions>(kGameAssemblyFileName, "", "Extensions", nullptr,
                             kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSealed)
        .Method<&Extensions::Search>("Search")
        .Done();
}
