/*
 * Places new particles on the vertices or triangles of a mesh and gives them their start values.
 * InitNewParticles gathers the mesh data in a Source, decides once whether it is usable, then
 * fills the array from index first to its end. A vertex or a weighted triangle point goes on to
 * InitFromPoint, which adds the emitter's path, velocity and rotation with the base class helpers.
 * The draws come from the shared LegacyMeshRandom, so their order is part of the result. The
 * vertex cursor outlives the call and continues the in-order mode in the next one.
 */
#include "Runtime/ParticleSystems/Legacy/MeshParticleEmitter.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/VertexData.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/Legacy/LegacyParticlesModule.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(MeshParticleEmitter)

namespace
{
// The value is never read; initialising it hands the class registration over while the program's
// static objects are constructed.
const bool s_MeshParticleEmitterProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{MeshParticleEmitter::kClassID, &MeshParticleEmitter::RegisterClass,
                                                     &MeshParticleEmitter::InitializeClass, nullptr,
                                                     &MeshParticleEmitter::CleanupClass});
    return true;
}();

// Compares index values, not positions: two vertices at the same place still count as different
// corners.
bool Degenerate(const uint16_t* k)
{
    return k[0] == k[1] || k[1] == k[2] || k[0] == k[2];
}

// A zero vector stays zero instead of being divided by zero; NaN fails the test as well and gives
// zero.
Vector3f UnitOrZero(const Vector3f& v)
{
    const float sq = SqrMagnitude(v);
    return sq > 0.0f ? v / std::sqrt(sq) : Vector3f(0, 0, 0);
}
} // namespace

// What one frame's emission reads of the mesh.
struct MeshParticleEmitter::Source
{
    StrideIterator<Vector3f> positions;
    StrideIterator<Vector3f> normals;
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    int32_t topology = kPrimitiveTriangles;
    Matrix3x3f scale;
    Matrix3x3f normalMatrix;
    bool usable = false;

    // No range check here: v must be below vertexCount.
    Vector3f Position(uint32_t v) const
    {
        return *reinterpret_cast<const Vector3f*>(static_cast<const uint8_t*>(positions.pointer) +
                                                  size_t(positions.stride) * v);
    }
    // The result already contains the emitter's rotation, so callers must not rotate it again.
    // Without normals it is zero, and the normal speed then has no effect.
    Vector3f Normal(uint32_t v) const
    {
        if (normals.pointer == nullptr)
            return Vector3f(0, 0, 0);
        return UnitOrZero(normalMatrix.MultiplyVector3(*reinterpret_cast<const Vector3f*>(
            static_cast<const uint8_t*>(normals.pointer) + size_t(normals.stride) * v)));
    }
};

MeshParticleEmitter::MeshParticleEmitter(MemLabelIdentifier label, ObjectCreationMode mode)
    : ParticleEmitter(label, mode)
{
}

MeshParticleEmitter::~MeshParticleEmitter() = default;

void MeshParticleEmitter::Reset()
{
    // The mesh reference and the vertex cursor are not touched by the lines below.
    Super::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

template <class TransferFunction> void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The reference-remapping pass has no use for plain values; m_Mesh stays outside the condition
    // because that pass needs it.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
        transfer.Transfer(m_Systematic, "m_Systematic");
        transfer.Align();
        transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
        transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    }
    transfer.Transfer(m_Mesh, "m_Mesh");
}

ORVEX_IMPLEMENT_TRANSFER(MeshParticleEmitter)

void MeshParticleEmitter::InitNewParticles(ParticleArray& particles, const Vector3f& velocity,
                                           const Matrix3x3f& rotation, size_t first)
{
    Source source;
    Transform* transform = QueryTransform();
    source.scale = transform != nullptr ? transform->GetWorldScaleMatrix() : Matrix3x3f::identity;
    source.normalMatrix = rotation * source.scale;
    // Normals need the inverse transpose to stay perpendicular under uneven scale: with scale (2,
    // 1, 1) and no rotation, the direction (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
    source.normalMatrix.InvertTranspose();
    const float dt = LegacyParticleDeltaTime();
    ParticleEmitterInfo& info = GetInfo();
    ParticleRandom& random = LegacyMeshRandom();

    const Mesh* mesh = DereferenceAs<Mesh>(m_Mesh.GetInstanceID());
    if (mesh != nullptr && mesh->GetSubMeshCount() > 0 && mesh->GetSubMesh(0).indexCount > 0 &&
        mesh->GetVertexCount() > 0)
    {
        const BatchSubMesh& subMesh = mesh->GetSubMesh(0);
        source.positions = mesh->GetChannelBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
        source.normals = mesh->GetChannelBegin<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
        source.vertexCount = mesh->GetVertexCount();
        source.indices = mesh->GetSubMeshIndexPointer(0);
        // A null index pointer counts as zero indices, which the triangle check below rejects; the
        // vertex modes do not read the indices.
        source.indexCount = source.indices != nullptr ? subMesh.indexCount : 0;
        source.topology = subMesh.topology;
        source.usable = source.positions.pointer != nullptr;
        // m_Systematic wins over m_InterpolateTriangles, so the index scan is needed just for the
        // mode that reads indices.
        if (source.usable && m_InterpolateTriangles && !m_Systematic)
        {
            const bool triangles = source.topology == kPrimitiveTriangles;
            const bool strip = source.topology == kPrimitiveTriangleStrip;
            if ((triangles || strip) && source.indexCount < 3)
                source.usable = false;
            // Indices past the vertex data would be read.
            for (uint32_t k = 0; source.usable && (triangles || strip) && k < source.indexCount; ++k)
                if (source.indices[k] >= source.vertexCount)
                    source.usable = false;
            if (source.usable && strip)
            {
                bool any = false;
                // j is the last corner of a strip triangle, so n indices form n - 2 triangles. One
                // with three different indices is enough, and the search in the spawn loop depends
                // on it to end.
                for (uint32_t j = 2; j < source.indexCount && !any; ++j)
                    any = !Degenerate(source.indices + j - 2);
                source.usable = any;
            }
        }
    }

    if (!source.usable)
    {
        // At the emitter, no normal speed: a one-vertex source at the origin without normals.
        for (size_t i = first; i < particles.size(); ++i)
        {
            StartParticleLife(random, particles[i], dt);
            InitFromPoint(particles[i], Vector3f(0, 0, 0), Vector3f(0, 0, 0), velocity, rotation, dt);
            info.Encapsulate(particles[i].position);
        }
        return;
    }

    const uint32_t vc = source.vertexCount;
    for (size_t i = first; i < particles.size(); ++i)
    {
        Particle& particle = particles[i];
        if (m_Systematic)
        {
            // The cursor is kept between calls and the mesh may have fewer vertices now, so it is
            // checked before use and not just after the increment.
            if (m_VertexCursor < 0 || uint32_t(m_VertexCursor) >= vc)
                m_VertexCursor = 0;
            InitFromVertex(source, uint32_t(m_VertexCursor), particle, velocity, rotation, dt);
            if (uint32_t(++m_VertexCursor) >= vc)
                m_VertexCursor = 0;
        }
        else if (!m_InterpolateTriangles)
        {
            // Picks from the vertex data directly, so a vertex that sub-mesh 0 does not index can
            // be chosen too.
            const uint32_t index = random.Next() % vc;
            InitFromVertex(source, index, particle, velocity, rotation, dt);
        }
        else if (source.topology == kPrimitiveTriangles)
        {
            StartParticleLife(random, particle, dt);
            // Left-over indices are ignored: 7 indices make 2 triangles, and t is 0 or 1.
            const uint32_t triangleCount = source.indexCount / 3;
            const uint32_t t = triangleCount >= 1 ? random.Next() % triangleCount : 0;
            InitFromCorners(source, source.indices + 3 * t, particle, velocity, rotation, dt);
        }
        else if (source.topology == kPrimitiveTriangleStrip)
        {
            StartParticleLife(random, particle, dt);
            const uint32_t n = source.indexCount;
            // The earlier check left n at 3 or more, so the modulus is never zero. With n = 6, j
            // runs from 2 to 5.
            uint32_t j = 2 + random.Next() % (n - 2);
            if (Degenerate(source.indices + j - 2))
            {
                // A second draw comes before the walk. With indices 0 1 1 2 3 4, j = 2 is
                // degenerate; if the redraw gives 3, that is degenerate too and the walk stops at
                // 4, the triangle 1 2 3.
                j = 2 + random.Next() % (n - 2);
                while (j < n && Degenerate(source.indices + j - 2))
                    ++j;
                // Bounded: a walk that runs off the end takes the first usable triangle of the
                // strip (there is one, the mesh was checked).
                if (j == n)
                {
                    j = 2;
                    while (Degenerate(source.indices + j - 2))
                        ++j;
                }
            }
            InitFromCorners(source, source.indices + j - 2, particle, velocity, rotation, dt);
        }
        else
            continue; // other topologies initialise nothing: the particle stays zero-filled
        info.Encapsulate(particle.position);
    }
}

void MeshParticleEmitter::InitFromVertex(const Source& source, uint32_t index, Particle& particle,
                                         const Vector3f& velocity, const Matrix3x3f& rotation, float dt)
{
    StartParticleLife(LegacyMeshRandom(), particle, dt);
    // The point is scaled but not yet rotated; InitFromPoint applies the rotation.
    InitFromPoint(particle, source.scale.MultiplyVector3(source.Position(index)), source.Normal(index), velocity,
                  rotation, dt);
}

void MeshParticleEmitter::InitFromCorners(const Source& source, const uint16_t* k, Particle& particle,
                                          const Vector3f& velocity, const Matrix3x3f& rotation, float dt)
{
    ParticleRandom& random = LegacyMeshRandom();
    float b = random.NextFloat();
    float a = random.NextFloat();
    // Two free weights cover a parallelogram; the half outside the triangle is folded back in.
    // With b = 0.7 and a = 0.6 they become 0.3 and 0.4, and c is 0.3, so the three weights add up
    // to 1 and none is negative.
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    const float c = (1.0f - b) - a;
    const Vector3f point = source.scale.MultiplyVector3(source.Position(k[0])) * b +
                           source.scale.MultiplyVector3(source.Position(k[1])) * a +
                           source.scale.MultiplyVector3(source.Position(k[2])) * c;
    // Blending unit normals shortens them, hence the second normalisation. Normals that cancel out
    // give zero and no push.
    const Vector3f normal =
        UnitOrZero(source.Normal(k[0]) * b + source.Normal(k[1]) * a + source.Normal(k[2]) * c);
    InitFromPoint(particle, point, normal, velocity, rotation, dt);
}

void MeshParticleEmitter::InitFromPoint(Particle& particle, const Vector3f& point, const Vector3f& normal,
                                        const Vector3f& velocity, const Matrix3x3f& rotation, float dt)
{
    ParticleRandom& random = LegacyMeshRandom();
    particle.position = SpawnOnPath(random, velocity, dt) + rotation.MultiplyVector3(point);
    const float r = random.NextFloat();
    // r = 0 gives the maximum. With limits 2 and 6, r = 0.25 gives 0.5 + 4.5 = 5.
    const float speed = m_MinNormalVelocity * r + m_MaxNormalVelocity * (1.0f - r);
    // The normal is added as it is because its matrix included the rotation; the random velocity
    // below is still in emitter axes and has to be rotated.
    particle.velocity = velocity + normal * speed;
    particle.velocity += rotation.MultiplyVector3(RandomStartVelocity(random));
    FinishParticle(random, particle);
}
