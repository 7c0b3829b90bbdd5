#pragma once
// cRunner: the component on the root of every character model. It holds the parts of the model the
// character controller switches (materials, attach points, mesh, the trigger object, gem triggers),
// the two guns and the death animations' lengths, and it receives the model clips' animation
// events: the sounds of landing and footsteps and the drawing and hiding of the guns.

#include "Game/Run/RunEnums.h"
#include "Game/Run/CharacterAnimationEvents.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace Managed
{
struct DictionaryObject;
}

struct cWeapon;

// The model clips' animation events, by the names the clips raise (scoped: NONE recurs).
enum class eEvent : int32_t
{
    SOUND_CHARACTER_LAND = 0,
    SOUND_CHARACTER_FOOTSTEP = 1,
    ACTION_CHARACTER_DRAW_GUN = 2,
    ACTION_CHARACTER_HIDE_GUN = 3,
    NONE = 4,
};
void RegisterManagedClass(eEvent*);

struct cRunner : OrvexEngine::MonoBehaviour
{
    static constexpr int32_t kAnimationTimeCount = 8;
    static constexpr int32_t kAttachPointCount = 7;
    static constexpr int32_t kGadgetCount = 5;

    // Fields in declaration order; the model's data fills the arrays the constructor makes.
    Managed::Array<float>* m_fAnimationTime = nullptr; // seconds per eAnimationTime
    Managed::Array<OrvexEngine::Material*>* m_CharacterMaterials = nullptr;
    Managed::Array<OrvexEngine::Shader*>* m_DefaultShaders = nullptr;
    bool m_bShootLeftGun = false;
    Managed::Array<OrvexEngine::GameObject*>* m_GadgetAttachPoint = nullptr; // per eGadgetAttachPoint
    OrvexEngine::Ref<cWeapon> m_LeftHandGun;
    OrvexEngine::Ref<cWeapon> m_RightHandGun;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_RunnerMesh;
    Managed::Array<OrvexEngine::Vector3>* m_GadgetScale = nullptr;  // per eBoosts
    Managed::Array<OrvexEngine::Vector3>* m_GadgetOffset = nullptr; // per eBoosts
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PlayerCollider;
    OrvexEngine::Ref<cCharacterAnimationEvents> m_FootstepEffects; // found on the model in Start
    OrvexEngine::Ref<OrvexEngine::SphereCollider> m_GemMagnetTrigger;
    OrvexEngine::Ref<OrvexEngine::BoxCollider> m_GemJetpackTrigger;
    Managed::DictionaryObject* m_EventsList = nullptr; // event name -> boxed eEvent

    cRunner();

    void Awake() {}
    void Start();
    void SetFootstepEffects(bool bEnabled) { m_FootstepEffects->m_bEnabled = bEnabled; }
    // Shows both live guns, or hides the active ones.
    void SetGunActive(bool active);
    // Fires the gun whose turn it is and passes the turn to the other; a missing gun keeps it.
    void PlayGunAnimation();
    // Seconds: 2.0 for a laser death whatever the table holds; the table's entry otherwise, 3.0
    // past the laser or the table.
    float GetDeathAnimationTime(eAnimationTime type) const;
    // The event named, NONE for a name the table does not hold.
    eEvent GetEvent(Managed::StringObject* eventName) const;
    // Gun events: the current runner of the game manager's character controller draws or hides
    // its guns.
    void ExecuteAnimationEvent(Managed::StringObject* eventName);
    // Sound events: footsteps, and the landing sound of the main section's area.
    void PlaySound(Managed::StringObject* soundName);

    static void RegisterManagedClass();
};
