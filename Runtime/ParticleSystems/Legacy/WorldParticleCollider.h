#pragma once
// WorldParticleCollider (class ID 76): bounces the particles of the emitter on its game object off
// the physics colliders, one ray per moving particle along its path of the frame. The emitter calls
// CollideParticles after the animator. Main thread only; messages run before the next particle.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ParticleSystems/Legacy/ParticleEmitter.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"

class WorldParticleCollider : public Component
{
    ORVEX_OBJECT_CLASS(WorldParticleCollider, Component, 76, false)
    ORVEX_DECLARE_TRANSFER
public:
    WorldParticleCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~WorldParticleCollider() override;

    static void InitializeClass() {}
    static void CleanupClass() {}

    void Reset() override;

    void CollideParticles(ParticleArray& particles, ParticleEmitterInfo& info, float dt);

    float m_MinKillVelocity = 0.0f;
    float m_BounceFactor = 0.5f;
    float m_CollisionEnergyLoss = 0.0f;
    BitField m_CollidesWith = BitField(0xFFFFFFFFu);
    bool m_SendCollisionMessage = false;
};
