#pragma once
// MeshParticleEmitter (class ID 87): new particles on the vertices (at random or in order) or on
// random points of the triangles of a mesh, optionally pushed along the surface normal. A mesh it
// cannot use (none, no sub-mesh or indices, too few indices, a strip of degenerate triangles only,
// no float positions, indices past the vertices) starts particles at the emitter.

#include "Runtime/ParticleSystems/Legacy/ParticleEmitter.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

class Mesh;

class MeshParticleEmitter : public ParticleEmitter
{
    ORVEX_OBJECT_CLASS(MeshParticleEmitter, ParticleEmitter, 87, false)
    ORVEX_DECLARE_TRANSFER
public:
    MeshParticleEmitter(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MeshParticleEmitter() override;

    static void InitializeClass() {}
    static void CleanupClass() {}

    void Reset() override;
    void InitNewParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                          size_t first) override;

    int32_t GetVertexCursor() const { return m_VertexCursor; }

    bool m_InterpolateTriangles = false;
    bool m_Systematic = false;
    float m_MinNormalVelocity = 0.0f;
    float m_MaxNormalVelocity = 0.0f;
    PPtr<Mesh> m_Mesh;

private:
    struct Source;
    void InitFromPoint(Particle& particle, const Vector3f& point, const Vector3f& normal, const Vector3f& velocity,
                       const Matrix3x3f& rotation, float dt);
    void InitFromVertex(const Source& source, uint32_t index, Particle& particle, const Vector3f& velocity,
                        const Matrix3x3f& rotation, float dt);
    void InitFromCorners(const Source& source, const uint16_t* corners, Particle& particle, const Vector3f& velocity,
                         const Matrix3x3f& rotation, float dt);

    int32_t m_VertexCursor = 0;
};
