#pragma once
// cWeapon: a gun model on the runner (and the character select's gun preview): plays its muzzle
// effect, with the effect's child systems, when the gun fires.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cWeapon : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::ParticleSystem> m_Particles; // scene: the muzzle effect

    // Shots asked for (run-time state).
    int32_t m_PlayAnimationCalls = 0;

    // Without particles logs "There are no particles assigned to the gun!"; the shot still counts.
    void PlayAnimation();
    // Every particle system under the gun, inactive ones too, draws in that render queue; nothing
    // unless the effect itself has a renderer with a shared material.
    void SetMaterialRenderQueue(int32_t renderQueue);

    static void RegisterManagedClass();
};
