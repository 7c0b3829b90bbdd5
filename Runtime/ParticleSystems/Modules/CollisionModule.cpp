#include "Runtime/ParticleSystems/Modules/CollisionModule.h"

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kNoCandidate = std::numeric_limits<float>::max();

// What one step's detection found for one particle.
struct CollisionRecord
{
    Vector3f normal;
    float d;
    bool exact;
    int32_t colliderInstanceID;
    int32_t receiverInstanceID;
};

struct CollisionParameters
{
    float keepNormal;
    float keepSpeed;
    float energyLoss;
    float killSpeedSqr;
    float radius;
};

float ClampSetting(float v, float lo, float hi)
{
    // A NaN fails both tests and becomes lo.
    return v > lo ? (v < hi ? v : hi) : lo;
}

// Reflect at n, damp, then keep the given part of the normal component.
Vector3f Respond(const Vector3f& v, const Vector3f& n, const CollisionParameters& p)
{
    Vector3f r = v - n * (2.0f * Dot(v, n));
    r *= p.keepSpeed;
    return r - n * (p.keepNormal * Dot(r, n));
}
} // namespace

CollisionModule::CollisionModule() : ParticleSystemModule(false) {}

template <class TransferFunction> void CollisionModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(type, "type");
    static const char* const kPlaneNames[kPlaneCount] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    for (int i = 0; i < kPlaneCount; ++i)
        transfer.Transfer(planes[i], kPlaneNames[i]);
    transfer.Transfer(dampen, "dampen");
    transfer.Transfer(bounce, "bounce");
    transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    transfer.Transfer(particleRadius, "particleRadius");
    transfer.Align();
    transfer.Transfer(collidesWith, "collidesWith");
    transfer.Transfer(quality, "quality");
    transfer.Align();
    transfer.Transfer(voxelSize, "voxelSize");
    transfer.Transfer(collisionMessages, "collisionMessages");
    CheckConsistency();
}
INSTANTIATE_TEMPLATE_TRANSFER(CollisionModule)

void CollisionModule::CheckConsistency()
{
    dampen = ClampSetting(dampen, 0.0f, 1.0f);
    bounce = ClampSetting(bounce, 0.0f, 2.0f);
    energyLossOnCollision = ClampSetting(energyLossOnCollision, 0.0f, 1.0f);
    particleRadius = particleRadius > kMinParticleRadius ? particleRadius : kMinParticleRadius;
    voxelSize = voxelSize > 0.0f ? voxelSize : kDefaultVoxelSize;
}

void CollisionModule::Prepare(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime) const
{
    runtime.collisionPlanes.resize_uninitialized(0);
    const Matrix4x4f& m = settings.moveWithTransform ? runtime.worldToLocal : Matrix4x4f::identity;
    for (const PPtr<Transform>& reference : planes)
    {
        Transform* transform = DereferenceAs<Transform>(reference.GetInstanceID());
        if (transform == nullptr)
            continue;
        Matrix4x4f world;
        transform->LocalToWorldMatrixNoScale(world);
        const Vector3f n = m.MultiplyVector3(world.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f)));
        const Vector3f p = m.MultiplyPoint3(world.GetPosition());
        float invLength = 0.0f;
        Vector3f unit;
        NormalizeRobust(unit, n, invLength);
        runtime.collisionPlanes.push_back(Plane(unit, -Dot(n, p) * invLength));
    }
}

void CollisionModule::ReleasePlanes(ParticleSystemRuntime& runtime)
{
    runtime.collisionPlanes.clear();
}

void CollisionModule::Update(const ParticleSystemSettings&, ParticleSystemRuntime& runtime, ParticleBuffer& store,
                             size_t from, float, const ParticleKiller& killer) const
{
    size_t n = store.Count();
    if (from >= n)
        return;
    store.SetCollisionEventsEnabled(collisionMessages);
    // World mode finds its surfaces through the physics raycast interface; until one answers,
    // particles pass through everything.
    if (IsWorldMode())
        return;
    const CollisionParameters params{1.0f - bounce, 1.0f - dampen, energyLossOnCollision, minKillSpeed * minKillSpeed,
                                     particleRadius};
    const dynamic_array<Plane>& planeList = runtime.collisionPlanes;
    if (planeList.empty())
        return;

    dynamic_array<CollisionRecord> records;
    records.resize_uninitialized(n);
    bool anyCandidate = false;
    for (size_t i = from; i < n; ++i)
    {
        CollisionRecord& record = records[i];
        record = CollisionRecord{Vector3f::zero, kNoCandidate, false, 0, 0};
        for (const Plane& plane : planeList)
            if (plane.GetDistanceToPoint(store.position[i]) <= params.radius)
            {
                record.normal = plane.normal;
                record.d = plane.d;
                anyCandidate = true;
                break;
            }
    }
    if (!anyCandidate)
        return;

    for (size_t i = from; i < n;)
    {
        const CollisionRecord& record = records[i];
        if (record.d == kNoCandidate)
        {
            ++i;
            continue;
        }
        const Vector3f v = store.velocity[i] + store.animatedVelocity[i];
        const Vector3f p = store.position[i];
        const float dist = Dot(record.normal, p) + record.d;
        const float w = Dot(record.normal, v);
        // Moving parallel to the plane (or not at all): left where it is.
        if (!(dist <= params.radius) || w == 0.0f)
        {
            ++i;
            continue;
        }
        const Vector3f c = p + v * (-(dist - params.radius) / w);
        store.position[i] = c + Respond(p - c, record.normal, params);
        store.velocity[i] = Respond(v, record.normal, params) - store.animatedVelocity[i];
        if (killer.collided != nullptr)
            killer.collided(killer.context, store, i);
        store.lifetime[i] -= params.energyLoss * store.startLifetime[i];
        if (store.lifetime[i] < 0.0f ||
            SqrMagnitude(store.velocity[i] + store.animatedVelocity[i]) < params.killSpeedSqr)
        {
            records[i] = records[n - 1];
            killer.kill(killer.context, store, i, n);
            continue;
        }
        ++i;
    }
    store.Resize(n);
}
