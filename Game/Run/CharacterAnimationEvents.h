#pragma once
// The runner model's animation effects: cCharacterAnimationEvents sits on the model and, when a
// clip raises PlayCharacterAnimEvent with an effect name, plays the matching cCharacterAnimInstance:
// the first of its variations that fits the main section's environment puts its particle effect at
// its bone and plays it, with a footstep. Extensions::Search finds the bones by name. A missing bone
// or an effect with no variation is logged once at Start, and that effect never plays.

#include "Game/World/WorldEnums.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace Managed
{
struct DictionaryObject;
struct StringObject;
template <typename T> struct List;
} // namespace Managed

namespace OrvexEngine
{
struct Transform;
}

enum eAnimationVariant : int32_t
{
    ANIM_ANY = 0,
    ANIM_SPLASH = 1,
};
void RegisterManagedClass(eAnimationVariant*);

// One way of showing an effect: in an environment (NOT_SET: any), at a bone.
struct cCharacterAnimInstanceVariation : Managed::ObjectHeader
{
    Managed::StringObject* m_Name = nullptr; // "" once constructed
    eEnvironment m_Environment = eEnvironment::NOT_SET;
    eAnimationVariant m_Variant = ANIM_ANY;
    OrvexEngine::Ref<OrvexEngine::ParticleSystem> m_FX;
    Managed::StringObject* m_BoneName = nullptr;
    OrvexEngine::Ref<OrvexEngine::Transform> m_Bone;  // found in Setup
    OrvexEngine::Ref<OrvexEngine::Transform> m_Trans; // the effect's; defaults to the particle system's

    cCharacterAnimInstanceVariation();

    // Finds the bone under root (logs "Bone name <name> Could not be found!" when it is not there).
    void Setup(OrvexEngine::Ref<OrvexEngine::Transform> root);
    // Bone and effect transform exist, the environment is NOT_SET or env, the variant is ANIM_ANY
    // (ANIM_SPLASH variations are never chosen).
    bool MatchesRequirements(eEnvironment env, eAnimationVariant variant);
    void PlayFX();

    static void RegisterManagedClass();
};

// One named effect and its variations.
struct cCharacterAnimInstance : Managed::ObjectHeader
{
    Managed::StringObject* m_FXName = nullptr; // "" once constructed: the event's argument
    Managed::List<cCharacterAnimInstanceVariation*>* m_Variations = nullptr;
    int32_t m_NumVariants = 0;

    cCharacterAnimInstance();

    void Setup(OrvexEngine::Ref<OrvexEngine::Transform> root);
    // Plays the first variation fitting the main section's environment (the animator is unused).
    void PlayEvent(OrvexEngine::Ref<OrvexEngine::Animator> animator);

    static void RegisterManagedClass();
};

struct cCharacterAnimationEvents : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::Animator> m_Anim;
    Managed::List<cCharacterAnimInstance*>* m_CharAnimInst = nullptr; // scene
    Managed::DictionaryObject* m_Lookup = nullptr;                  // effect name to instance, built in Start
    bool m_bEnabled = true;

    cCharacterAnimationEvents();

    // Sets up every instance against the model's root; a repeated effect name raises the
    // dictionary's duplicate-key exception.
    void Start();
    // From the clips' animation events.
    void PlayCharacterAnimEvent(Managed::StringObject* fxName);

    static void RegisterManagedClass();
};

struct Extensions : Managed::ObjectHeader
{
    // Depth first, pre-order: target itself when its name is `name`, else each child in order; the
    // first hit wins, none gives null.
    static OrvexEngine::Ref<OrvexEngine::Transform> Search(OrvexEngine::Ref<OrvexEngine::Transform> target,
                                                           Managed::StringObject* name);

    static void RegisterManagedClass();
};
