/*
 * Gives new particles their start values from curves sampled at the system's normalized time,
 * either for a range already in the store or by appending the survivors of a batch emitted in the
 * past. Both paths write through one helper and draw from the module's own generator, which
 * ResetSeed restarts. Update then applies gravity and clears the per-step accumulators, so in each
 * step it has to run before the modules that add to them.
 */
#include "Runtime/ParticleSystems/Modules/InitialModule.h"

#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <bit>

namespace
{
// 0.00001 (bit pattern 0x3727C5AC): the shortest life a particle starts with.
const float kMinStartLifetime = std::bit_cast<float>(0x3727C5ACu);
// 1e-4 squared (bit pattern 0x322BCC76): smaller gravity changes are not applied.
const float kMinGravityStepSqr = std::bit_cast<float>(0x322BCC76u);

// WriteParticle does not read life: it takes the remaining and the full lifetime as separate
// arguments, because the two differ for particles that are born already aged.
struct StartValues
{
    ColorRGBA32 color;
    float size;
    float life;
    float rotation;
};

void WriteParticle(ParticleBuffer& store, size_t i, const Vector3f& origin, const Vector3f& forward,
                   const StartValues& v, float lifetime, float startLife, uint32_t seed)
{
    store.position[i] = origin;
    // The forward axis is a starting value: ShapeModule later reads its length as the speed and
    // replaces the direction.
    store.velocity[i] = forward;
    store.animatedVelocity[i] = Vector3f::zero;
    store.lifetime[i] = lifetime;
    store.startLifetime[i] = startLife;
    store.size[i] = v.size;
    store.rotation[i] = v.rotation;
    if (store.UsesRotationalSpeed())
        store.rotationalSpeed[i] = 0.0f;
    store.color[i] = v.color;
    store.randomSeed[i] = seed;
    if (store.UsesAxisOfRotation())
        store.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
    for (int k = 0; k < store.BirthAccumulatorCount(); ++k)
        store.birthAccumulators[k][i] = 0.0f;
}
} // namespace

// A nonzero randomSeed gives every module that reseeds through here the same seed, so
// InitialModule and ShapeModule then start from identical sequences and runs can be repeated. With
// 0, each call takes a new seed of its own.
uint32_t ModuleSeed(const ParticleSystemSettings& settings)
{
    return settings.randomSeed != 0 ? settings.randomSeed : NextAutoSeed();
}

InitialModule::InitialModule() : ParticleSystemModule(true) {}

template <class TransferFunction> void InitialModule::Transfer(TransferFunction& transfer)
{
    // The system ignores the flag; it is always stored as set.
    enabled = true;
    TransferBase(transfer);
    transfer.Transfer(startLifetime, "startLifetime");
    transfer.Transfer(startSpeed, "startSpeed");
    transfer.Transfer(startColor, "startColor");
    transfer.Transfer(startSize, "startSize");
    transfer.Transfer(startRotation, "startRotation");
    transfer.Transfer(gravityModifier, "gravityModifier");
    transfer.Transfer(inheritVelocity, "inheritVelocity");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
    CheckConsistency();
}
INSTANTIATE_TEMPLATE_TRANSFER(InitialModule)

void InitialModule::Start(const ParticleSystemSettings& settings, const ParticleSystemRuntime&, ParticleBuffer& store,
                          const Matrix4x4f& startMatrix, size_t firstIndex, float t)
{
    const float nT = t / settings.lengthInSec;
    const Vector3f origin = startMatrix.GetPosition();
    const Vector3f forward = startMatrix.GetAxisZ();
    const size_t count = store.Count();
    for (size_t i = firstIndex; i < count; ++i)
    {
        // One draw feeds colour, size, lifetime and rotation, so these vary together: a particle
        // close to its maximum size curve is also close to its maximum lifetime curve. The second
        // draw, in the WriteParticle call, becomes the particle's seed, from which other modules
        // derive their blend factors.
        const uint32_t draw = m_Random.Next();
        const float f = ParticleRandom::ToFloat01(draw);
        StartValues v;
        v.color = startColor.Evaluate(nT, ParticleRandom::ToByte(draw));
        const float size = startSize.Evaluate(nT, f);
        v.size = size > 0.0f ? size : 0.0f;
        const float life = startLifetime.Evaluate(nT, f);
        // The normalized age divides by startLifetime, so a curve that reaches 0 must not get
        // through.
        v.life = life > kMinStartLifetime ? life : kMinStartLifetime;
        v.rotation = startRotation.Evaluate(nT, f);
        WriteParticle(store, i, origin, forward, v, v.life, v.life, m_Random.Next());
    }
}

void InitialModule::StartProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                    ParticleBuffer& store, const EmissionBatch& batch)
{
    Matrix4x4f matrix;
    // With moveWithTransform the particles are kept in the system's local space, so they start at
    // its origin; otherwise they start at the transform's world position.
    if (settings.moveWithTransform)
        matrix.SetIdentity();
    else
        matrix = runtime.localToWorld;
    const Vector3f origin = matrix.GetPosition();
    const Vector3f forward = matrix.GetAxisZ();
    const float nT = batch.time / settings.lengthInSec;
    for (int32_t i = 0; i < batch.count; ++i)
    {
        const uint32_t draw = m_Random.Next();
        const float f = ParticleRandom::ToFloat01(draw);
        StartValues v;
        v.color = startColor.Evaluate(nT, ParticleRandom::ToByte(draw));
        const float size = startSize.Evaluate(nT, f);
        v.size = size > 0.0f ? size : 0.0f;
        v.rotation = startRotation.Evaluate(nT, f);
        const float life = startLifetime.Evaluate(nT, f);
        const float startLife = life > 0.0f ? life : 0.0f;
        // The first rateCount particles were emitted one spacing apart, the rest all at the
        // batch's own time. With remainder 0.5, spacing 0.1 and i = 2 the offset is 0.25; at batch
        // age 1 a particle with a life of 2 has 2 - 1 - 0.25 = 0.75 left.
        const float offset = i < batch.rateCount ? (float(i) + batch.remainder) * batch.spacing : 0.0f;
        const float remaining = startLife - batch.age - offset;
        if (remaining < 0.0f)
            continue; // already dead: one draw only
        // The store grows only for survivors, behind whatever it already holds, so several batches
        // can be appended in turn.
        const size_t at = store.Count();
        store.Resize(at + 1);
        WriteParticle(store, at, origin, forward, v, remaining, startLife, m_Random.Next());
    }
}

Vector3f InitialModule::GetGravity(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime) const
{
    Vector3f g = runtime.gravity * gravityModifier;
    if (settings.moveWithTransform)
    {
        // Gravity is given in world space while these velocities are local. Only the inverse's
        // linear part is applied, as a direction has no position.
        Matrix4x4f worldToLocal;
        Matrix4x4f::InvertAffine(runtime.localToWorld, worldToLocal);
        g = worldToLocal.MultiplyVector3(g);
    }
    return g;
}

void InitialModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                           ParticleBuffer& store, size_t from, size_t to, float dt)
{
    const Vector3f dv = GetGravity(settings, runtime) * dt;
    // The test is on the squared length of the velocity change, not on gravity itself. Gravity
    // 9.81 over a step of 0.02 gives about 0.196 and passes; a zero gravityModifier skips the
    // loop.
    if (SqrMagnitude(dv) > kMinGravityStepSqr && from < to)
        for (size_t i = from; i < to; ++i)
            store.velocity[i] += dv;
    for (size_t i = from; i < to; ++i)
        store.animatedVelocity[i] = Vector3f::zero;
    if (store.UsesRotationalSpeed())
        for (size_t i = from; i < to; ++i)
            store.rotationalSpeed[i] = 0.0f;
}

void InitialModule::ResetSeed(const ParticleSystemSettings& settings)
{
    m_Random.SetSeed(ModuleSeed(settings));
}

void InitialModule::CheckConsistency()
{
    float& life = startLifetime.scalar;
    life = life < 0.05f ? 0.05f : (life > 100000.0f ? 100000.0f : life);
    // The curves are built from the scalar, so this has to follow the clamp; changing the scalar
    // alone would leave them at the old scale.
    startLifetime.BuildCurves(life, startLifetime.minMaxState);
    startSize.scalar = startSize.scalar > 0.0f ? startSize.scalar : 0.0f;
    startSize.BuildCurves(startSize.scalar, startSize.minMaxState);
    maxNumParticles = maxNumParticles > 0 ? maxNumParticles : 0;
}
