/*
 * Advances the particles of one emitter by a frame: it ages them, drops the dead ones, then
 * updates colour, velocity, position, size and rotation of the survivors. Step handles the empty
 * array and autodestruct first, and otherwise rebuilds the bounds in the emitter's info through
 * AnimateParticles. Autodestruct moves from armed to running once Step sees a particle, and
 * ShouldDestroy, which the emitter also asks before a new burst, reads that state. Random forces
 * come from the shared animator generator, so the number and order of draws affect later
 * particles.
 */
#include "Runtime/ParticleSystems/Legacy/ParticleAnimator.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ParticleSystems/Legacy/Internal/LegacyParticleConstants.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/Legacy/LegacyParticlesModule.h"
#include "Runtime/ParticleSystems/MinMaxGradient.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cmath>
#include <string>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(ParticleAnimator)

namespace
{
const bool s_ParticleAnimatorProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{ParticleAnimator::kClassID, &ParticleAnimator::RegisterClass,
                                                     &ParticleAnimator::InitializeClass, nullptr,
                                                     &ParticleAnimator::CleanupClass});
    return true;
}();

// Due at the next processing of the delayed calls.
constexpr float kDestroyAtOnce = -100.0f;
// Stays below 4 so that the segment number is at most 3 and the colour index 3 - k cannot become
// negative.
constexpr float kLastColorSegment = 3.99999f;
const char* const kColorNames[5] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                    "colorAnimation[3]", "colorAnimation[4]"};
} // namespace

ParticleAnimator::ParticleAnimator(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode)
{
    // White that fades in and out: index 0 is the colour at birth, index 4 the one at death.
    const uint8_t alphas[5] = {10, 180, 255, 180, 10};
    for (int i = 0; i < 5; ++i)
        m_ColorAnimation[i] = ColorRGBA32(255, 255, 255, alphas[i]);
}

ParticleAnimator::~ParticleAnimator() = default;

template <class TransferFunction> void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
        transfer.Align();
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(m_ColorAnimation[i], kColorNames[i], LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
        transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
        transfer.Transfer(m_SizeGrow, "sizeGrow", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_RndForce, "rndForce", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_Force, "force", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_Damping, "damping", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_StopSimulation, "stopSimulation", TransferMetaFlags(1));
        // Stored as a plain bool, so the difference between armed and running is not saved.
        // Reading true arms an animator that was off but leaves a running one alone; writing
        // leaves the state unchanged.
        bool autodestruct = m_Autodestruct != kAutodestructOff;
        transfer.Transfer(autodestruct, "autodestruct");
        if (!autodestruct)
            m_Autodestruct = kAutodestructOff;
        else if (m_Autodestruct == kAutodestructOff)
            m_Autodestruct = kAutodestructArmed;
    }
    // A negative base with a fractional exponent would make the pow in AnimateParticles NaN, and a
    // value above 1 would speed particles up.
    m_Damping = m_Damping < 0.0f ? 0.0f : (m_Damping > 1.0f ? 1.0f : m_Damping);
}

ORVEX_IMPLEMENT_TRANSFER(ParticleAnimator)

bool ParticleAnimator::ShouldDestroy(const ParticleEmitterInfo& info) const
{
    // While the emitter is still on, the running state alone can end the object. An armed animator
    // needs an emitter that was on and is now off.
    return m_Autodestruct != kAutodestructOff && IsWorldPlaying() &&
           (m_Autodestruct == kAutodestructRunning || (info.hasEmitted && !info.isEmitting));
}

void ParticleAnimator::Step(ParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    if (particles.empty())
    {
        if (ShouldDestroy(info))
            if (GameObject* gameObject = GetGameObjectPtr())
                DestroyObjectDelayed(gameObject, kDestroyAtOnce);
        return;
    }
    // Comes before the stop test, so particles count as seen even while the simulation is stopped.
    if (m_Autodestruct == kAutodestructArmed)
        m_Autodestruct = kAutodestructRunning;
    if (m_StopSimulation)
        return;
    // Bounds are rebuilt from the survivors; if none is left they stay inverted.
    info.ResetBounds();
    AnimateParticles(particles, info, dt);
    // Upper limit for a particle that lives longest: start size 2, growth 0.5 and energy 2 give 2
    // * 1.5^2 = 4.5. With negative growth the start size is the largest.
    info.maxGrownSize = m_SizeGrow >= 0.0f ? info.maxStartSize * std::pow(1.0f + m_SizeGrow, info.maxEnergy)
                                           : info.maxStartSize;
}

void ParticleAnimator::AnimateParticles(ParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    Vector3f axis;
    Transform* transform = QueryTransform();
    // Both axes are brought into the space the particles are simulated in before they are added.
    if (info.useWorldSpace)
        axis = m_WorldRotationAxis + (transform != nullptr ? transform->TransformDirection(m_LocalRotationAxis)
                                                           : m_LocalRotationAxis);
    else
        axis = m_LocalRotationAxis + (transform != nullptr ? transform->InverseTransformDirection(m_WorldRotationAxis)
                                                           : m_WorldRotationAxis);
    const Vector3f axisStep = axis * dt;
    const Vector3f forceStep = m_Force * dt;
    const Vector3f randomBounds = m_RndForce * dt;
    // Growth and damping are rates per second, so pow makes them independent of the frame length:
    // damping 0.25 over 0.5 seconds keeps half of the velocity.
    const float sizeFactor = std::pow(1.0f + m_SizeGrow, dt);
    const float dampingFactor = std::pow(m_Damping, dt);
    ParticleRandom& random = LegacyAnimatorRandom();

    size_t count = particles.size();
    Particle* p = particles.data();
    for (size_t i = 0; i < count;)
    {
        Particle& particle = p[i];
        particle.energy -= dt;
        if (particle.energy <= 0.0f)
        {
            // The last live particle fills the gap, so the order is not kept. i stays where it is
            // because the moved particle has not been stepped yet.
            particle = p[count - 1];
            --count;
            continue;
        }
        if (m_DoesAnimateColor)
        {
            // t falls from 4 at birth to 0 at death. Energy 0.75 of 2 gives t = 1.5, k = 1 and w =
            // 128, about halfway between colours 3 and 2. The negated test also catches the
            // infinity from a start energy of 0.
            float t = 4.0f * particle.energy / particle.startEnergy;
            if (!(t <= kLastColorSegment))
                t = kLastColorSegment;
            const int k = int(t);
            const uint32_t w = uint32_t((t - float(k)) * 255.0f + 0.5f);
            particle.color = Lerp8(m_ColorAnimation[4 - k], m_ColorAnimation[3 - k], w);
        }
        // Separate statements fix the order x, y, z; C++ leaves the order of constructor arguments
        // open. The draws happen even with no random force.
        const float rx = random.NextFloat();
        const float ry = random.NextFloat();
        const float rz = random.NextFloat();
        const Vector3f randomForce(randomBounds.x * (1.0f - 2.0f * rx), randomBounds.y * (1.0f - 2.0f * ry),
                                   randomBounds.z * (1.0f - 2.0f * rz));
        const Vector3f v1 = particle.velocity * dampingFactor + forceStep + randomForce;
        // Approximates a turn for small steps and slightly lengthens the velocity: a perpendicular
        // step of 0.1 multiplies the speed by about 1.005.
        const Vector3f v2 = v1 + Cross(axisStep, v1);
        particle.velocity = v2;
        // Uses the new velocity, so this frame's forces already move the particle.
        particle.position += v2 * dt;
        particle.size *= sizeFactor;
        info.Encapsulate(particle.position);
        particle.rotation += particle.angularVelocity * dt;
        ++i;
    }
    particles.resize_uninitialized(count);
}
