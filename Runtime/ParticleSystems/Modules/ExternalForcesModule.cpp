/*
 * Accelerates particles by the wind zones in the global list. Prepare copies each zone's position,
 * direction and current strength into an array held by the runtime record, and Update works from
 * that array alone, without touching a zone or its transform. Prepare therefore has to run before
 * Update, and ReleaseWindZones frees the array.
 */
#include "Runtime/ParticleSystems/Modules/ExternalForcesModule.h"

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/SceneLighting/WindZone.h"

#include <cmath>

namespace
{
constexpr float kWindPi = 3.1415927f;
constexpr float kWindPulseWeight = 0.333f;
// Closer to a spherical zone's centre than this has no direction.
constexpr float kMinWindDistance = 0.00001f;
} // namespace

ExternalForcesModule::ExternalForcesModule() : ParticleSystemModule(false) {}

template <class TransferFunction> void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(multiplier, "multiplier");
}
INSTANTIATE_TEMPLATE_TRANSFER(ExternalForcesModule)

float ExternalForcesModule::PulsedStrength(float windMain, float pulseMagnitude, float pulseFrequency, float time)
{
    // Three cosines of unequal frequency make the gusts look irregular; the pattern repeats after
    // 80 / pulseFrequency seconds. Their sum is at most 3, so the strength stays within about
    // windMain * (1 ± pulseMagnitude). At time 0 a main strength of 2 with magnitude 0.5 gives
    // nearly 3.
    const float a = time * kWindPi * pulseFrequency;
    return windMain * (1.0f + pulseMagnitude * kWindPulseWeight * (std::cos(a) + std::cos(0.375f * a) +
                                                               std::cos(0.05f * a)));
}

void ExternalForcesModule::Prepare(const ParticleSystemSettings&, ParticleSystemRuntime& runtime)
{
    // The pointer is overwritten below, so the previous block has to be freed first. On a first
    // call windZones must already be null.
    ReleaseWindZones(runtime);
    const TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? timeManager->GetTimeSinceLevelLoad() : 0.0f;
    WindZoneNode& head = GetWindZoneList();
    uint32_t count = 0;
    // The list is circular and its head carries no zone, so a walk ends on returning to the head.
    // The count sizes the block, so the list must not change before the second walk fills it.
    for (WindZoneNode* n = head.next; n != &head; n = n->next)
        ++count;
    // Made even for no zone, as the release expects a block.
    runtime.windZones = static_cast<WindZoneSnapshot*>(
        ORVEX_MALLOC_ALIGNED(kMemParticles, sizeof(WindZoneSnapshot) * count, 16));
    runtime.windZoneCount = count;
    uint32_t k = 0;
    for (WindZoneNode* n = head.next; n != &head; n = n->next, ++k)
    {
        const WindZone& zone = *n->owner;
        WindZoneSnapshot& record = runtime.windZones[k];
        Transform* transform = zone.QueryTransform();
        // A zone without a transform acts from the origin and blows along (0, 0, 1).
        Matrix4x4f localToWorld = Matrix4x4f::identity;
        if (transform != nullptr)
            LocalToWorldMatrixInto(localToWorld, *transform);
        record.position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
        // The matrix's third column, the zone's z axis in world space. It is not normalized here,
        // so scale in the matrix also scales the push.
        record.direction = Vector3f(localToWorld[8], localToWorld[9], localToWorld[10]);
        record.mode = zone.m_Mode;
        record.radius = zone.m_Radius;
        record.strength =
            PulsedStrength(zone.m_WindMain, zone.m_WindPulseMagnitude, zone.m_WindPulseFrequency, time);
    }
}

void ExternalForcesModule::ReleaseWindZones(ParticleSystemRuntime& runtime)
{
    if (runtime.windZones != nullptr)
        ORVEX_FREE(kMemParticles, runtime.windZones);
    // Clearing both fields makes a repeated release do nothing and lets Update return early.
    runtime.windZones = nullptr;
    runtime.windZoneCount = 0;
}

void ExternalForcesModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                  ParticleBuffer& store, size_t from, size_t to, float dt) const
{
    if (runtime.windZoneCount == 0)
        return;
    // Zones are recorded in world space. When particles move with the transform, the inverse
    // matrix brings the zones into their local space; otherwise identity leaves them unchanged.
    Matrix4x4f m = Matrix4x4f::identity;
    if (settings.moveWithTransform)
        Matrix4x4f::InvertAffine(runtime.localToWorld, m);
    const AABB box((runtime.bounds.m_Min + runtime.bounds.m_Max) * 0.5f,
                   (runtime.bounds.m_Max - runtime.bounds.m_Min) * 0.5f);
    for (uint32_t k = 0; k < runtime.windZoneCount; ++k)
    {
        const WindZoneSnapshot& zone = runtime.windZones[k];
        const Vector3f p = m.MultiplyPoint3(zone.position);
        const float s = zone.strength * multiplier;
        if (zone.mode == kWindZoneDirectional)
        {
            // The same for every particle, so it is computed once. Directions are transformed as
            // vectors, without translation.
            const Vector3f push = m.MultiplyVector3(zone.direction) * s * dt;
            for (size_t i = from; i < to; ++i)
                store.velocity[i] += push;
        }
        else if (zone.mode == kWindZoneSpherical)
        {
            // Skips the whole zone when its sphere misses the system's bounds; particles beyond
            // the radius would get no push anyway.
            if (!IntersectAABBSphere(box, Sphere{p, zone.radius}))
                continue;
            for (size_t i = from; i < to; ++i)
            {
                // Points from the particle to the centre, so a positive strength pulls inwards and
                // a negative one pushes away.
                const Vector3f v = p - store.position[i];
                const float l = Magnitude(v);
                const Vector3f n = l > kMinWindDistance ? v / l : Vector3f::zero;
                float f = l / zone.radius;
                // Beyond the radius the factor stays at 1, which makes the push zero. fmin also
                // turns the NaN of 0 / 0, a particle at the centre of a zone of radius 0, into 1.
                f = f < 0.0f ? 0.0f : std::fmin(f, 1.0f);
                // Quadratic falloff: with radius 10, a particle at distance 5 gets 1 - 0.25 = 0.75
                // of the strength.
                store.velocity[i] += n * s * (1.0f - f * f) * dt;
            }
        }
    }
}
