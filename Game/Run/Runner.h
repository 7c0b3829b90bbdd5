#pragma once
// cRunner: the component on each character model, in least form so far: the parts of the model
// the character controller switches (materials, attach points, mesh, gem triggers) and the death
// animations' lengths the game manager times a death by.

#include "Game/Run/RunEnums.h"
#include "Game/Run/RunnerEffects.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Ref.h"

struct cRunner : OrvexEngine::MonoBehaviour
{
    Managed::Array<float>* m_fAnimationTime = nullptr;                        // per eAnimationTime
    Managed::Array<OrvexEngine::Material*>* m_CharacterMaterials = nullptr;
    Managed::Array<OrvexEngine::GameObject*>* m_GadgetAttachPoint = nullptr; // per eGadgetAttachPoint
    OrvexEngine::Ref<OrvexEngine::GameObject> m_RunnerMesh;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PlayerCollider;
    OrvexEngine::Ref<OrvexEngine::SphereCollider> m_GemMagnetTrigger;
    OrvexEngine::Ref<OrvexEngine::BoxCollider> m_GemJetpackTrigger;
    OrvexEngine::Ref<cFootstepEffects> m_FootstepEffects;
    bool m_bGunActive = false; // run-time state

    // The model's guns out or away (shooting); the least form only records the switch.
    void SetGunActive(bool active) { m_bGunActive = active; }

    // Seconds: 2.0 for a laser death whatever the table holds; the table's entry otherwise, 3.0
    // past the laser or the table.
    float GetDeathAnimationTime(eAnimationTime type) const;

    static void RegisterManagedClass();
};
