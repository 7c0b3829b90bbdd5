#pragma once
// EllipsoidParticleEmitter (class ID 15): new particles at random points of an ellipsoid (hollow
// down to m_MinEmitterRange), with a tangent velocity from their offset. Its generator is shared by
// all ellipsoid emitters and starts again at every level load.

#include "Runtime/ParticleSystems/Legacy/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
    ORVEX_OBJECT_CLASS(EllipsoidParticleEmitter, ParticleEmitter, 15, false)
    ORVEX_DECLARE_TRANSFER
public:
    EllipsoidParticleEmitter(MemLabelIdentifier label, ObjectCreationMode mode);
    ~EllipsoidParticleEmitter() override;

    // Joins and leaves the after-level-load list with the generator's reset.
    static void InitializeClass();
    static void CleanupClass();

    void InitNewParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                          size_t first) override;
    void InitParticle(Particle& particle, const Vector3f& velocity, const Matrix3x3f& rotation, float dt);

    // A random point of the ellipsoid of radii e whose inner part down to fraction m is left out
    // (three draws).
    static Vector3f RandomPointInEllipsoid(ParticleRandom& generator, const Vector3f& e, float m);
    // The tangent directions of an offset: about Y (A), about Z (B) and outwards (C).
    static void TangentVectors(const Vector3f& o, Vector3f& a, Vector3f& b, Vector3f& c);

    Vector3f m_Ellipsoid = Vector3f(1, 1, 1);
    float m_MinEmitterRange = 0.0f;
};
