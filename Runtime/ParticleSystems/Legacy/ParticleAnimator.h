#pragma once
// ParticleAnimator (class ID 12): ages, colours, moves and removes the particles of the emitter on
// its game object, which calls Step once per frame. It can destroy its game object once the
// particles are gone (autodestruct). Main thread only; the generator is shared by all animators.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ParticleSystems/Legacy/ParticleEmitter.h"

#include <cstdint>

class ParticleAnimator : public Component
{
    ORVEX_OBJECT_CLASS(ParticleAnimator, Component, 12, false)
    ORVEX_DECLARE_TRANSFER
public:
    enum AutodestructState : int32_t
    {
        kAutodestructOff = 0,
        kAutodestructArmed = 1,    // on, no particle seen yet
        kAutodestructRunning = 2,  // on, particles have existed
    };

    ParticleAnimator(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleAnimator() override;

    static void InitializeClass() {}
    static void CleanupClass() {}

    void Step(ParticleArray& particles, ParticleEmitterInfo& info, float dt);
    void AnimateParticles(ParticleArray& particles, ParticleEmitterInfo& info, float dt);
    bool ShouldDestroy(const ParticleEmitterInfo& info) const;

    Vector3f m_WorldRotationAxis = Vector3f(0, 0, 0);
    Vector3f m_LocalRotationAxis = Vector3f(0, 0, 0);
    Vector3f m_RndForce = Vector3f(0, 0, 0);
    Vector3f m_Force = Vector3f(0, 0, 0);
    float m_Damping = 1.0f;
    float m_SizeGrow = 0.0f;
    ColorRGBA32 m_ColorAnimation[5];
    int32_t m_Autodestruct = kAutodestructOff;
    bool m_DoesAnimateColor = true;
    bool m_StopSimulation = false;
};
