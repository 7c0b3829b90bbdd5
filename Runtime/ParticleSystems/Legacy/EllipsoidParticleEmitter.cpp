/*
 * Spawns legacy particles at random points in an ellipsoid and gives them a start velocity plus a
 * tangent velocity taken from their offset. InitNewParticles walks the new tail of the array, and
 * InitParticle draws from one generator shared by the ellipsoid emitters. The class hooks that
 * generator's reset to the scene load callback, so the sequence starts again with each loaded
 * scene.
 */
#include "Runtime/ParticleSystems/Legacy/EllipsoidParticleEmitter.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ParticleSystems/Legacy/Internal/LegacyParticleConstants.h"
#include "Runtime/ParticleSystems/Legacy/LegacyParticlesModule.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cmath>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(EllipsoidParticleEmitter)

namespace
{
// Evaluated during static initialisation, which hands over the class registration before any
// ordinary code asks for it; the bool merely gives the lambda something to initialise.
const bool s_EllipsoidParticleEmitterProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{
        EllipsoidParticleEmitter::kClassID, &EllipsoidParticleEmitter::RegisterClass,
        &EllipsoidParticleEmitter::InitializeClass, nullptr, &EllipsoidParticleEmitter::CleanupClass});
    return true;
}();

constexpr float kMinTangentLength = 0.00001f;

Vector3f NormalizedOrZero(const Vector3f& v, float length)
{
    // A very short vector has no usable direction, so it becomes zero instead of being divided by
    // almost nothing.
    return length > kMinTangentLength ? v / length : Vector3f(0, 0, 0);
}
} // namespace

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelIdentifier label, ObjectCreationMode mode)
    : ParticleEmitter(label, mode)
{
}

EllipsoidParticleEmitter::~EllipsoidParticleEmitter() = default;

void EllipsoidParticleEmitter::InitializeClass()
{
    GlobalCallbacks::Get().didIntegrateLoadedScene.Register(&ResetLegacyParticleRandom);
}

void EllipsoidParticleEmitter::CleanupClass()
{
    // Must name the same function as InitializeClass, or the callback stays registered.
    GlobalCallbacks::Get().didIntegrateLoadedScene.Unregister(&ResetLegacyParticleRandom);
}

template <class TransferFunction> void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The two fields here hold no object references, so a pointer remap has work in the base class
    // alone.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Align();
        transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", TransferMetaFlags(0x800 | 0x200000));
        transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
    }
}

ORVEX_IMPLEMENT_TRANSFER(EllipsoidParticleEmitter)

Vector3f EllipsoidParticleEmitter::RandomPointInEllipsoid(ParticleRandom& generator, const Vector3f& e, float m)
{
    // For uniform draws, an even height u and an even angle spread directions evenly over the unit
    // sphere; the radii stretch it afterwards.
    const float u = 1.0f - 2.0f * generator.NextFloat();
    const float angle = (1.0f - generator.NextFloat()) * LegacyParticleConstants::kTwoPi;
    const float rc = generator.NextFloat();
    // The cube root evens out the density by volume. With m = 0 the whole ellipsoid is filled;
    // with m = 0.125 the scale runs from 0.5 to 1.
    const float radius = std::pow(m * rc + (1.0f - rc), LegacyParticleConstants::kOneThird);
    // Rounding could push 1 - u * u just below 0, and the square root would then be NaN.
    const float s = std::sqrt(std::max(0.0f, 1.0f - u * u));
    return Vector3f(s * std::cos(angle) * e.x, s * std::sin(angle) * e.y, u * e.z) * radius;
}

void EllipsoidParticleEmitter::TangentVectors(const Vector3f& o, Vector3f& a, Vector3f& b, Vector3f& c)
{
    a = NormalizedOrZero(Vector3f(o.z, 0, -o.x), std::sqrt(o.x * o.x + o.z * o.z));
    b = NormalizedOrZero(Vector3f(o.x, 0, -o.y), std::sqrt(o.x * o.x + o.y * o.y));
    c = NormalizedOrZero(o, Magnitude(o));
}

void EllipsoidParticleEmitter::InitNewParticles(ParticleArray& particles, const Vector3f& velocity,
                                                const Matrix3x3f& rotation, size_t first)
{
    const float dt = LegacyParticleDeltaTime();
    ParticleEmitterInfo& info = GetInfo();
    // Particles before first are already alive and stay untouched. Each new position also widens
    // the emitter's bounds.
    for (size_t i = first; i < particles.size(); ++i)
    {
        InitParticle(particles[i], velocity, rotation, dt);
        info.Encapsulate(particles[i].position);
    }
}

void EllipsoidParticleEmitter::InitParticle(Particle& particle, const Vector3f& velocity,
                                            const Matrix3x3f& rotation, float dt)
{
    ParticleRandom& random = LegacyEllipsoidRandom();
    // The calls from here on share one generator, so reordering them changes every later particle
    // for the same seed.
    StartParticleLife(random, particle, dt);
    particle.position = SpawnOnPath(random, velocity, dt);
    const Vector3f o = RandomPointInEllipsoid(random, m_Ellipsoid, m_MinEmitterRange);
    particle.position += rotation.MultiplyVector3(o);
    particle.velocity = velocity + rotation.MultiplyVector3(RandomStartVelocity(random));
    Vector3f a, b, c;
    // Takes the offset before rotation; the results are rotated once below. An offset of (1, 0, 0)
    // gives a = (0, 0, -1) and c = (1, 0, 0).
    TangentVectors(o, a, b, c);
    particle.velocity += rotation.MultiplyVector3(a * m_TangentVelocity.x) +
                         rotation.MultiplyVector3(b * m_TangentVelocity.y) +
                         rotation.MultiplyVector3(c * m_TangentVelocity.z);
    // The tangent takes no draw, so the shared last steps keep their order of draws.
    FinishParticle(random, particle);
}
