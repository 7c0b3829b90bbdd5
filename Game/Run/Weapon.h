#pragma once
// cWeapon: a gun model on the runner. In its least form so far it counts the shots the runner's gun
// animation asks for; the muzzle effect comes with shooting.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct cWeapon : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::ParticleSystem> m_Particles; // scene: the muzzle effect

    // Shots asked for (run-time state).
    int32_t m_PlayAnimationCalls = 0;

    void PlayAnimation() { ++m_PlayAnimationCalls; }

    static void RegisterManagedClass();
};
