/*
 * Drives a triggered animation on a section prop, such as a crate that breaks when the runner hits
 * it. Enabling the object rewinds it: clips return to their first frame, effects and animator go
 * off and the hidden mesh shows again. PlayAnimation then runs at most once until the next rewind,
 * and the animation type, the jetpack, sliding and perks decide whether anything happens. A run
 * that goes ahead starts sounds, animation and effects, then hides the mesh and, for destructible
 * objects, adds score and crate statistics. The played flag and the effects list link the two
 * halves.
 */
#include "Game/World/SectionAnimation.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/GameManager.h"
#include "Game/World/CameraManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionEffect.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Transform.h"

#include <string>

using OrvexEngine::Ref;

namespace
{
// Gives a reference into the list's own storage, not a copy. The list is dereferenced by the
// callers' loops, so they test it for null first.
template <typename T> T& SectionAnimationAt(Managed::List<T>* list, int index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

void SectionAnimationSetEffects(Managed::List<OrvexEngine::GameObject*>* effects, bool active)
{
    if (effects == nullptr)
        return;
    // Null or destroyed entries are skipped, so one lost effect does not stop the others from
    // switching.
    for (int i = 0; i < effects->m_Size; ++i)
        if (Ref<OrvexEngine::GameObject> effect = SectionAnimationAt(effects, i))
            effect->SetActive(active);
}
} // namespace

void RegisterManagedClass(cSectionAnimation::eType*)
{
    Managed::ClassBuilder<cSectionAnimation::eType>(kGameAssemblyFileName, "", "cSectionAnimation/eType",
                                                    nullptr,
                                                    Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

// The effects list is not created here; Initialise accepts it as null and builds it when needed.
cSectionAnimation::cSectionAnimation()
    : m_Animation(static_cast<Managed::List<OrvexEngine::Animation*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<OrvexEngine::Animation*>>(), 0))),
      m_SoundsToPlay(
          static_cast<Managed::List<eSound>*>(Managed::ListNew(Managed::ClassOf<Managed::List<eSound>>(), 0)))
{
}

void cSectionAnimation::OnEnable()
{
    // Has to come first, as it may build the effects list that is switched off further down.
    Initialise();
    // A continuously playing animation is left alone: no rewind, and its animator stays on.
    if (m_AnimationType == SHOULD_BE_PLAYED_ALL_THE_TIME)
        return;
    if (m_Animation != nullptr)
        for (int i = 0; i < m_Animation->m_Size; ++i)
        {
            Ref<OrvexEngine::Animation> animation = SectionAnimationAt(m_Animation, i);
            if (!animation)
                continue;
            // Sampling at time 0 puts the object back into the clip's first pose, undoing what an
            // earlier play left behind.
            if (Ref<OrvexEngine::AnimationClip> clip = animation->get_clip())
                clip->SampleAnimation(animation->get_gameObject().Get(), 0.0f);
        }
    SectionAnimationSetEffects(m_EffectsToStart, false);
    m_bAnimationPlayed = false;
    if (Ref<OrvexEngine::Animator> animator = m_Animator)
        animator->set_enabled(false);
    if (Ref<OrvexEngine::Renderer> mesh = m_MeshToDisable)
        mesh->set_enabled(true);
}

void cSectionAnimation::Initialise()
{
    // The tag, layer and effect search are needed once per instance, so later enables stop here
    // and keep the list already built.
    if (m_bInitialised)
        return;
    Ref<OrvexEngine::GameObject> own = get_gameObject();
    own->set_tag(Managed::StringNew("Trigger_Animation"));
    own->set_layer(kLayer);
    m_bInitialised = true;
    // A prefab that lists no effects starts the manual ones of its section.
    if (m_EffectsToStart != nullptr && m_EffectsToStart->m_Size > 0)
        return;
    // The search starts at the parent, so it also reaches effects on sibling objects; an object
    // without a parent searches only its own hierarchy. Passing true includes inactive children.
    Ref<OrvexEngine::Transform> root = get_transform()->get_parent();
    if (!root)
        root = get_transform();
    Managed::Array<cSectionEffect*>* effects = root->GetComponentsInChildren<cSectionEffect>(true);
    m_EffectsToStart = static_cast<Managed::List<OrvexEngine::GameObject*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<OrvexEngine::GameObject*>>(), 0));
    for (int i = 0; effects != nullptr && i < effects->m_Length; ++i)
    {
        Ref<cSectionEffect> effect = (*effects)[i];
        if (effect->m_EffectType != TYPE_MANUAL)
            continue;
        OrvexEngine::GameObject* object = effect->get_gameObject().Get();
        // ListAdd takes the address of the element, hence the local pointer.
        Managed::ListAdd(m_EffectsToStart, &object);
        Ref<OrvexEngine::GameObject>(object)->SetActive(false);
    }
}

// Returns false only when the animation was already triggered since the last rewind. A first call
// returns true even if the conditions below suppress the animation, so true does not mean that
// something was shown.
bool cSectionAnimation::PlayAnimation()
{
    ++m_PlayAnimationCalls;
    if (m_bAnimationPlayed)
        return false;
    // Set before the conditions are tested, so a suppressed trigger is used up as well: a crate
    // touched without sliding stays intact until the next OnEnable.
    m_bAnimationPlayed = true;
    Ref<cGameManager> game = cGameManager::GetInstance();
    const bool jetpack = Ref<cBoostsManager>(game->m_BoostsManager)->IsBoostActive(BOOST_JETPACK);
    if (NoAnimationWhenJetpackEnabled && jetpack)
        return true;
    // A destructible object breaks only if the runner is sliding or the perk manager lets crates
    // be smashed.
    if (m_AnimationType == PLAYED_ON_DESTRUCTIBLE_OBJECT &&
        !Ref<cAnimationController>(game->GetAnimationController())->IsSliding() &&
        !Ref<cCharacterPerkManager>(cCharacterPerkManager::GetInstance())->ShouldCrateSmash())
        return true;
    // This type needs an active jetpack, so combining it with NoAnimationWhenJetpackEnabled means
    // it never plays.
    if (m_AnimationType == DESTROY_IF_JETPACK_EQUIPPED && !jetpack)
        return true;

    // This source is played directly rather than through the audio manager, so the sound setting
    // is tested here.
    if (Ref<OrvexEngine::AudioSource> sound = m_SoundToPlay)
        if (game->m_bSoundEnabled)
            sound->Play();
    Ref<cAudioManager> audio = game->m_AudioManager;
    if (m_SoundsToPlay != nullptr)
        for (int i = 0; i < m_SoundsToPlay->m_Size; ++i)
            audio->TryPlaySound(SectionAnimationAt(m_SoundsToPlay, i), cAudioManager::kNoDelay, true);

    // An animator takes precedence; the Animation components play only when there is none.
    if (Ref<OrvexEngine::Animator> animator = m_Animator)
        animator->set_enabled(true);
    else if (m_Animation != nullptr)
        for (int i = 0; i < m_Animation->m_Size; ++i)
            Ref<OrvexEngine::Animation>(SectionAnimationAt(m_Animation, i))->Play();
    SectionAnimationSetEffects(m_EffectsToStart, true);

    // Without a mesh to hide the work ends here, so such an object gives no score and no crate
    // statistics.
    Ref<OrvexEngine::Renderer> mesh = m_MeshToDisable;
    if (!mesh)
        return true;
    mesh->set_enabled(false);
    if (m_AnimationType == DESTROY_IF_JETPACK_EQUIPPED)
        audio->TryPlaySound(CRATE_DESTRUCTION_1, cAudioManager::kNoDelay, true);
    else if (m_AnimationType == PLAYED_ON_DESTRUCTIBLE_OBJECT)
    {
        Ref<cCharacterPerkManager> perks = cCharacterPerkManager::GetInstance();
        // The score goes to every destructible object with a mesh, whatever its name, and the
        // double score perk turns kCrateScore into twice that amount.
        game->AddScore(perks->m_CurrentPerk == cCharacterPerkManager::PERK_TYPE_CRATES_DOUBLE_SCORE
                           ? 2.0f * kCrateScore
                           : kCrateScore,
                       true);
        // Only meshes whose object name contains this text count as crates, so renaming them in a
        // prefab stops both the crate sound and the statistics.
        const std::string name = Managed::StringToUTF8(mesh->get_gameObject()->get_name());
        if (name.find("destructible_crate") != std::string::npos)
        {
            // The random offset is added to the enum value, so the crate sounds must stay
            // consecutive in eSound.
            audio->TryPlaySound(static_cast<eSound>(CRATE_DESTRUCTION_1 + OrvexEngine::Random::Range(0, 3)),
                                cAudioManager::kNoDelay, true);
            Ref<cSaveDataComponent_Stats> stats = cSaveDataComponent_Stats::GetInstance();
            stats->IncrementStat(INTSTAT_CRATES_SMASHED, STATPERIOD_CURRENT_GAME, 1);
            // The environment comes from the manager's main section, not from the section holding
            // the crate. Its counter rises in addition to the overall one; a crate smashed in
            // JUNGLE adds 1 to both.
            switch (Ref<cSection>(Ref<cSectionsManager>(game->m_SectionsManager)->m_MainSection)
                        ->m_EnvironmentType)
            {
            case eEnvironment::JUNGLE:
                stats->IncrementStat(INTSTAT_CRATES_SMASHED_JUNGLE, STATPERIOD_CURRENT_GAME, 1);
                break;
            case eEnvironment::TOWN:
                stats->IncrementStat(INTSTAT_CRATES_SMASHED_TOWN, STATPERIOD_CURRENT_GAME, 1);
                break;
            case eEnvironment::SNOW:
                stats->IncrementStat(INTSTAT_CRATES_SMASHED_SNOW, STATPERIOD_CURRENT_GAME, 1);
                break;
            case eEnvironment::BASE:
                stats->IncrementStat(INTSTAT_CRATES_SMASHED_BASE, STATPERIOD_CURRENT_GAME, 1);
                break;
            default:
                break;
            }
        }
    }
    return true;
}

// Independent of the played flag: every call shakes the camera and requests the impact sound.
void cSectionAnimation::RocksShakeCamera()
{
    Ref<cGameManager> game = cGameManager::GetInstance();
    game->m_CameraManager->ShakeCamera(FALLING_ROCKS);
    Ref<cAudioManager>(game->m_AudioManager)
        ->TryPlaySound(FALLING_ROCKS_IMPACT, cAudioManager::kNoDelay, true);
}

void cSectionAnimation::RegisterManagedClass()
{
    using namespace Managed;
    using C = cSectionAnimation;
    ClassOf<C::eType>();
    ClassOf<eSound>();
    // The call counter is registered as not serialized, so it is not stored with the prefab.
    ClassBuilder<C>(kGameAssemblyFileName, "", "cSectionAnimation", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_AnimationType", &C::m_AnimationType)
        .Field("m_Animator", &C::m_Animator)
        .Field("m_Animation", &C::m_Animation)
        .Field("m_EffectsToStart", &C::m_EffectsToStart)
        .Field("m_MeshToDisable", &C::m_MeshToDisable)
        .Field("m_SoundToPlay", &C::m_SoundToPlay)
        .Field("m_SoundsToPlay", &C::m_SoundsToPlay)
        .Field("m_bInitialised", &C::m_bInitialised, kFieldPrivate)
        .Field("m_bAnimationPlayed", &C::m_bAnimationPlayed, kFieldPrivate)
        .Field("NoAnimationWhenJetpackEnabled", &C::NoAnimationWhenJetpackEnabled)
        .Field("m_PlayAnimationCalls", &C::m_PlayAnimationCalls, kFieldPublic | kFieldNotSerialized)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::Initialise>("Initialise")
        .Method<&C::PlayAnimation>("PlayAnimation")
        .Method<&C::RocksShakeCamera>("RocksShakeCamera")
        .Done();
}
