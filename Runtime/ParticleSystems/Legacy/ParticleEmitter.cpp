/*
 * Drives the legacy particles once per frame and holds what the emitter shapes share. StepAll
 * walks a linked list of active emitters; for each, Step refreshes the info block, emits, then
 * hands the particle array to the animator and the collider on the same game object and lists the
 * renderer. EmitForFrame turns the emission settings into a count, and AddParticles grows the
 * array and calls the subclass's InitNewParticles, which builds particles with the helpers at the
 * end. The info block and the two emitter positions carry state between these steps, so their
 * order matters.
 */
#include "Runtime/ParticleSystems/Legacy/ParticleEmitter.h"

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ParticleSystems/Legacy/Internal/LegacyParticleConstants.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/Legacy/LegacyParticlesModule.h"
#include "Runtime/ParticleSystems/Legacy/ParticleAnimator.h"
#include "Runtime/ParticleSystems/Legacy/ParticleRenderer.h"
#include "Runtime/ParticleSystems/Legacy/WorldParticleCollider.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(ParticleEmitter)

namespace
{
const bool s_ParticleEmitterProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{ParticleEmitter::kClassID, &ParticleEmitter::RegisterClass,
                                                     &ParticleEmitter::InitializeClass, nullptr,
                                                     &ParticleEmitter::CleanupClass});
    return true;
}();

constexpr float kMaxParticleEnergy = 1e20f;
// Added before a truncation to round fractions up: 2.1 becomes 3.
constexpr float kJustBelowOne = 0.99999994f;
constexpr int kEmitterVersion = 2;
// Version 1 stored the inherited share 40 times larger.
constexpr float kVersion1VelocityScaleDivisor = 40.0f;
constexpr TransferMetaFlags kFlowFlag = TransferMetaFlags(0x800 | 0x200000);

// Truncation to unsigned that saturates; negative and NaN give 0.
uint32_t SaturateToUInt32(float value)
{
    // Written as a negation so that NaN takes this exit too; converting NaN or an out-of-range
    // float to an integer is undefined in C++.
    if (!(value > 0.0f))
        return 0;
    // The largest float below 2^32, so what passes this test fits the conversion below.
    if (value >= 4294967040.0f)
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(value);
}

// Infinity is cut to the maximum too, which keeps the later energy arithmetic finite.
float ClampEnergy(float e)
{
    return e < 0.0f ? 0.0f : std::min(e, kMaxParticleEnergy);
}
} // namespace

void ParticleEmitterInfo::ResetBounds()
{
    // Inverted limits mean empty: the first point encapsulated becomes both minimum and maximum.
    // Readers must expect min above max when no particle was added.
    const float inf = std::numeric_limits<float>::infinity();
    boundsMin = Vector3f(inf, inf, inf);
    boundsMax = Vector3f(-inf, -inf, -inf);
}

void ParticleEmitterInfo::Encapsulate(const Vector3f& p)
{
    boundsMin = Vector3f(std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z));
    boundsMax = Vector3f(std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z));
}

// Without a time manager the frame counts as zero seconds long.
float LegacyParticleDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

ParticleEmitter::ListNode& ParticleEmitter::ListHead()
{
    // The head is a sentinel that closes the list into a ring. An empty list points at itself, so
    // linking and unlinking need no null checks for the ends.
    static ListNode head;
    if (head.next == nullptr)
        head.prev = head.next = &head;
    return head;
}

ParticleEmitter::ParticleEmitter(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), m_Particles(kMemParticles)
{
    m_ListNode.owner = this;
}

ParticleEmitter::~ParticleEmitter()
{
    // PrepareForDestroy unlinked it on the main thread.
}

template <class TransferFunction> void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kEmitterVersion);
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_Enabled, "m_Enabled", TransferMetaFlags(1));
        transfer.Transfer(m_Emit, "m_Emit", LegacyParticleConstants::kHideFlag);
        transfer.Align();
        transfer.Transfer(m_MinSize, "minSize", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_MaxSize, "maxSize", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_MinEnergy, "minEnergy", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_MaxEnergy, "maxEnergy", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_MinEmission, "minEmission", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_MaxEmission, "maxEmission", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_WorldVelocity, "worldVelocity", kFlowFlag);
        transfer.Transfer(m_LocalVelocity, "localVelocity", kFlowFlag);
        transfer.Transfer(m_RndVelocity, "rndVelocity", kFlowFlag);
        transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
        // Values from version 1 are converted on reading: a stored 2 becomes 0.05. This has to
        // follow the transfer of the value.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (transfer.IsOldVersion(1))
                m_EmitterVelocityScale /= kVersion1VelocityScaleDivisor;
        transfer.Transfer(m_TangentVelocity, "tangentVelocity", TransferMetaFlags(0x200000));
        transfer.Transfer(m_AngularVelocity, "angularVelocity", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_RndAngularVelocity, "rndAngularVelocity", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_RndRotation, "rndRotation", LegacyParticleConstants::kHideFlag);
        transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
        transfer.Transfer(m_OneShot, "m_OneShot");
    }
}

ORVEX_IMPLEMENT_TRANSFER(ParticleEmitter)

void ParticleEmitter::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Forgets where the emitter was before, so the jump to its present place is not taken for
    // motion that new particles inherit.
    if (IsActive())
        ResetPositionHistory();
    // A burst starts only from an empty array, so left-over particles would hold it back.
    if (m_OneShot)
        RemoveAllParticles();
    SetListed(IsActive());
}

void ParticleEmitter::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // Otherwise an armed animator could end the object after reactivation because of an emission
    // from before. The particles themselves are not cleared here.
    m_Info.hasEmitted = false;
    SetListed(false);
}

void ParticleEmitter::PrepareForDestroy()
{
    // Unlinks before the base class tears down, so that StepAll no longer reaches this emitter.
    SetListed(false);
    Super::PrepareForDestroy();
}

void ParticleEmitter::SetListed(bool listed)
{
    // Repeated calls with the same value do nothing; linking a node twice would break the ring.
    if (listed == IsListed())
        return;
    if (listed)
    {
        ListNode& head = ListHead();
        // Inserts in front of the head, which is the end of the list, so emitters are stepped in
        // the order they were listed.
        m_ListNode.prev = head.prev;
        m_ListNode.next = &head;
        head.prev->next = &m_ListNode;
        head.prev = &m_ListNode;
    }
    else
    {
        m_ListNode.prev->next = m_ListNode.next;
        m_ListNode.next->prev = m_ListNode.prev;
        m_ListNode.prev = m_ListNode.next = nullptr;
    }
}

size_t ParticleEmitter::ListedCount()
{
    size_t n = 0;
    const ListNode& head = ListHead();
    for (const ListNode* node = head.next; node != &head; node = node->next)
        ++n;
    return n;
}

// Walks from the start, so the cost grows with the index. An index past the end gives null.
ParticleEmitter* ParticleEmitter::ListedAt(size_t index)
{
    ListNode& head = ListHead();
    for (ListNode* node = head.next; node != &head; node = node->next)
        if (index-- == 0)
            return node->owner;
    return nullptr;
}

void ParticleEmitter::ResetPositionHistory()
{
    Transform* transform = QueryTransform();
    // Equal positions mean no inherited velocity and no path to spread particles along. In local
    // space the emitter is its own origin.
    if (m_UseWorldSpace && transform != nullptr)
        m_EmitterPosition = m_PreviousEmitterPosition = transform->GetPosition();
    else
        m_EmitterPosition = m_PreviousEmitterPosition = Vector3f(0, 0, 0);
}

void ParticleEmitter::RemoveAllParticles()
{
    m_Particles.resize_uninitialized(0);
    SetListed(IsActive());
}

void ParticleEmitter::StepAll()
{
    const float dt = LegacyParticleDeltaTime();
    if (dt < kMinFrameDelta)
        return;
    ListNode& head = ListHead();
    for (ListNode* node = head.next; node != &head;)
    {
        // Read first: the step may unlink this emitter.
        ListNode* next = node->next;
        Step(*node->owner, dt);
        node = next;
    }
}

void ParticleEmitter::Step(ParticleEmitter& emitter, float dt)
{
    GameObject* gameObject = emitter.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !emitter.m_Enabled)
        return;
    ParticleEmitterInfo& info = emitter.m_Info;
    // Filled before the animator runs, since it reads these limits; it then replaces maxGrownSize
    // when particles grow.
    info.maxStartSize = info.maxGrownSize = emitter.m_MaxSize;
    info.maxEnergy = ClampEnergy(emitter.m_MaxEnergy);
    info.useWorldSpace = emitter.m_UseWorldSpace;
    // Stays set until Deactivate, even if this frame's count turns out to be zero.
    if (emitter.m_Emit)
        info.hasEmitted = true;
    info.isEmitting = emitter.m_Emit;

    ParticleAnimator* animator = gameObject->QueryComponent<ParticleAnimator>();
    if (emitter.m_Emit)
    {
        // An armed animator ends the game object in its own step instead of a new burst starting.
        const bool ending = animator != nullptr && emitter.m_OneShot && emitter.m_Particles.empty() &&
                            animator->ShouldDestroy(info);
        if (!ending)
            emitter.EmitForFrame(dt);
    }
    // Runs after emission, so new particles are aged in their first frame too; StartParticleLife
    // adds dt to make up for that.
    if (animator != nullptr)
        animator->Step(emitter.m_Particles, info, dt);
    if (WorldParticleCollider* collider = gameObject->QueryComponent<WorldParticleCollider>())
        collider->CollideParticles(emitter.m_Particles, info, dt);
    if (ParticleRenderer* renderer = gameObject->QueryComponent<ParticleRenderer>())
        renderer->SetInGlobalList(true);
}

void ParticleEmitter::EmitForFrame(float dt)
{
    uint32_t capacityTarget;
    float x;
    if (m_OneShot)
    {
        x = m_MaxEmission;
        capacityTarget = x > float(kMaxParticles) ? kMaxParticles : SaturateToUInt32(x + 0.5f);
    }
    else
    {
        // Emission per second times the longest life is the number alive at once: 10 per second
        // for 2.55 seconds is 25.5, which reserves 26.
        x = m_MaxEmission * m_MaxEnergy;
        capacityTarget = x > float(kMaxParticles) ? kMaxParticles + 1 : SaturateToUInt32(x + kJustBelowOne);
    }
    m_Particles.reserve(capacityTarget);

    const float r = LegacyEmitterRandom().NextFloat();
    float rate = m_MinEmission * r + m_MaxEmission * (1.0f - r);
    // The reserved capacity also limits the rate. For a burst the rate is a number of particles,
    // otherwise particles per second.
    if (float(capacityTarget) < rate)
        rate = float(capacityTarget);

    uint32_t count = 0;
    if (m_OneShot)
        count = m_Particles.empty() ? SaturateToUInt32(rate + 0.5f) : 0;
    else
    {
        // The fraction is carried over so that low rates still emit. At a steady 25 per second and
        // dt 0.05 the sums are 1.25, 1.5, 1.75 and 2, giving 1, 1, 1 and 2 particles.
        const float f = rate * dt + m_EmissionCarry;
        count = SaturateToUInt32(f);
        m_EmissionCarry = f - float(count);
    }
    // Signed, so a size above the capacity gives a negative room and not a huge one. Particles cut
    // here are not made up later, since the carry is already settled.
    const int64_t room = int64_t(m_Particles.capacity()) - int64_t(m_Particles.size());
    if (int64_t(count) > room)
        count = room > 0 ? uint32_t(room) : 0;

    Transform* transform = QueryTransform();
    if (m_UseWorldSpace && transform != nullptr)
    {
        // Moved on even when nothing is emitted, so the path covers one frame's motion and not the
        // time since the last particle.
        m_PreviousEmitterPosition = m_EmitterPosition;
        m_EmitterPosition = transform->GetPosition();
    }
    else
        m_PreviousEmitterPosition = m_EmitterPosition = Vector3f(0, 0, 0);

    // Very short frames use 1 in place of a huge inverse, which would blow up the inherited
    // velocity.
    if (count >= 1)
        AddParticles(count, dt > 0.00001f ? 1.0f / dt : 1.0f);
}

void ParticleEmitter::AddParticles(uint32_t count, float invDt)
{
    if (count == 0)
        return;
    // Must come before ComputeEmitterFrame, which takes the emitter's motion from these positions.
    if (m_ResetPositionsPending)
    {
        ResetPositionHistory();
        m_ResetPositionsPending = false;
    }
    const size_t oldSize = m_Particles.size();
    const size_t newSize = std::min<size_t>(oldSize + count, kMaxParticles);
    if (newSize == oldSize)
        return;
    // New entries start as Particle{}, so one that a subclass leaves alone still has defined
    // values. When the array cannot grow, nothing is emitted.
    if (!m_Particles.resize_initialized(newSize, Particle{}))
        return;
    Vector3f velocity;
    Matrix3x3f rotation;
    ComputeEmitterFrame(velocity, rotation, invDt);
    InitNewParticles(m_Particles, velocity, rotation, oldSize);
}

void ParticleEmitter::ComputeEmitterFrame(Vector3f& velocity, Matrix3x3f& rotation, float invDt)
{
    Transform* transform = QueryTransform();
    if (m_UseWorldSpace)
    {
        Quaternionf q = Quaternionf::identity();
        if (transform != nullptr)
        {
            m_EmitterPosition = transform->GetPosition();
            q = transform->GetRotation();
        }
        QuaternionToMatrix3x3(q, rotation);
        // The last term is the inherited share: 0.5 units moved in 0.05 seconds is 10 per second,
        // and a scale of 0.1 passes on 1.
        velocity = rotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
                   (m_EmitterPosition - m_PreviousEmitterPosition) * invDt * m_EmitterVelocityScale;
    }
    else
    {
        // Particles live in the emitter's space here, so the world velocity is turned into it and
        // the emitter's own motion adds nothing.
        rotation.SetIdentity();
        velocity = m_LocalVelocity +
                   (transform != nullptr ? transform->InverseTransformDirection(m_WorldVelocity) : m_WorldVelocity);
    }
}

void ParticleEmitter::StartParticleLife(ParticleRandom& generator, Particle& particle, float dt) const
{
    const float r = generator.NextFloat();
    const float e = ClampEnergy(m_MinEnergy * r + m_MaxEnergy * (1.0f - r));
    // The animator takes dt off in the same step; the extra 0.001 lets even a particle with zero
    // energy live through that frame. startEnergy leaves both out, so the colour ratio can start
    // above 1 and the animator clamps it.
    particle.energy = e + dt + 0.001f;
    particle.startEnergy = e;
}

Vector3f ParticleEmitter::SpawnOnPath(ParticleRandom& generator, const Vector3f& velocity, float dt) const
{
    // r1 gives the part of the frame the particle has already flown, r2 the place on the emitter's
    // path. Without them a fast emitter would leave clumps, one per frame.
    const float r1 = generator.NextFloat();
    const float r2 = generator.NextFloat();
    return m_PreviousEmitterPosition + velocity * ((1.0f - r1) * dt) +
           (m_EmitterPosition - m_PreviousEmitterPosition) * r2;
}

Vector3f ParticleEmitter::RandomStartVelocity(ParticleRandom& generator) const
{
    const float u = 1.0f - 2.0f * generator.NextFloat();
    const float angle = (1.0f - generator.NextFloat()) * LegacyParticleConstants::kTwoPi;
    // An even height u and an even angle give an even spread over the sphere; the cube root then
    // fills the volume evenly, as 0.125 becomes radius 0.5. The result is stretched by
    // m_RndVelocity for each axis.
    const float radius = std::pow(generator.NextFloat(), LegacyParticleConstants::kOneThird);
    // Rounding may push 1 - u * u just below zero, and the square root would then be NaN.
    const float s = std::sqrt(std::max(0.0f, 1.0f - u * u));
    return Vector3f(s * std::cos(angle) * m_RndVelocity.x, s * std::sin(angle) * m_RndVelocity.y,
                    u * m_RndVelocity.z) *
           radius;
}

void ParticleEmitter::FinishParticle(ParticleRandom& generator, Particle& particle) const
{
    // Makes no draw when random rotation is off, so that setting shifts the random sequence for
    // what follows.
    particle.rotation = m_RndRotation ? (1.0f - generator.NextFloat()) * LegacyParticleConstants::kTwoPi : 0.0f;
    const float r = generator.NextFloat();
    // Converts degrees to radians: 90 per second becomes about 1.571. The random part runs from
    // plus to minus m_RndAngularVelocity around the base value.
    particle.angularVelocity = (m_AngularVelocity + m_RndAngularVelocity * (1.0f - 2.0f * r)) / 360.0f * 2.0f * LegacyParticleConstants::kPi;
    particle.color = ColorRGBA32(255, 255, 255, 255);
    const float s = generator.NextFloat();
    particle.size = m_MinSize * s + m_MaxSize * (1.0f - s);
}
