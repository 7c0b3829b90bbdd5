/*
 * Bounces particles off planes given by transforms or off physics colliders, and reports the hits
 * as messages. Prepare puts the planes into the simulation space; Update then detects, filling one
 * record per particle, and afterwards responds, moving particles, shortening lifetimes, storing
 * events and removing the dead. In world mode with quality above 0 only a window of particles gets
 * rays, whose planes go into a cache that serves the others; the runtime's budget and resume index
 * carry the window from call to call. SendCollisionMessages reads the event buffer Update is not
 * filling and relies on the order Update sorted it into.
 */
#include "Runtime/ParticleSystems/Modules/CollisionModule.h"

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/ParticleCollisionCache.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Stands in a record's d for "nothing found"; the response loop compares with it exactly, so it
// must be stored unchanged.
constexpr float kNoCandidate = std::numeric_limits<float>::max();

// What one step's detection found for one particle.
struct CollisionRecord
{
    // With d this is the plane where Dot(normal, x) + d = 0, in the simulation space.
    Vector3f normal;
    float d;
    // True when the ray covered just the particle's own step. Such a hit is taken as it is, while
    // other planes must first prove to be crossed within the step.
    bool exact;
    // 0 means that the hit makes no event, as for the plane mode; -1 is the value while nothing is
    // found.
    int32_t colliderInstanceID;
    int32_t receiverInstanceID;
};

struct CollisionParameters
{
    // The share of the reflected normal velocity that Respond takes away, 1 - bounce. It is
    // negative for a bounce above 1, which then adds speed.
    float keepNormal;
    float keepSpeed;
    float energyLoss;
    // Squared so that the check for each particle needs no square root.
    float killSpeedSqr;
    float radius;
};

float ClampSetting(float v, float lo, float hi)
{
    // A NaN fails both tests and becomes lo.
    return v > lo ? (v < hi ? v : hi) : lo;
}

// The cache's 16-byte payload: the plane in the simulation space.
struct CachedPlane
{
    Vector3f normal;
    float d;
};
// The cache takes and returns the plane through an untyped pointer, so nothing else would notice a
// difference in size.
static_assert(sizeof(CachedPlane) == sizeof(CollisionCacheEntry::payload));

CollisionRecord NoCandidate(bool exact)
{
    return CollisionRecord{Vector3f::zero, kNoCandidate, exact, -1, -1};
}

struct WorldDetection
{
    // Update charges this number to the ray budget.
    size_t raysCast = 0;
    size_t untraced = 0;
    bool anyCandidate = false;
};

// Rays for [begin, end) (the window), the cache for the rest of [from, n).
WorldDetection DetectWorld(const CollisionModule& module, const ParticleSystemSettings& settings,
                           const ParticleSystemRuntime& runtime, const ParticleBuffer& store, size_t from, size_t n,
                           size_t windowStart, float dt, IRaycast& raycast, dynamic_array<CollisionRecord>& records)
{
    const bool useCache = module.quality > 0;
    const bool local = settings.moveWithTransform;
    const size_t budget = size_t(std::max<int32_t>(runtime.raycastBudget, 0));
    const size_t begin = useCache ? windowStart : from;
    // With n = 100, a window start of 90 and a budget of 25 the window ends at 100 and 10 rays are
    // cast. Without the cache the budget does not limit anything here: each particle from `from`
    // on gets a ray.
    const size_t end = useCache ? std::min(n, windowStart + std::min(budget, n)) : n;
    WorldDetection result;
    result.raysCast = end > begin ? end - begin : 0;
    result.untraced = (n - from) - result.raysCast;
    const float v = module.voxelSize;
    const float reach = 4.0f * v > v ? 4.0f * v : v;
    ParticleCollisionCache& cache = module.GetPlaneCache();

    if (result.raysCast > 0)
    {
        dynamic_array<SegmentCast> rays;
        rays.resize_uninitialized(result.raysCast);
        dynamic_array<SegmentCastHit> hits;
        hits.resize_uninitialized(result.raysCast);
        for (size_t i = begin; i < end; ++i)
        {
            // Positions have already been advanced by this step, so its start is found by going
            // back along the velocity.
            const Vector3f s = (store.velocity[i] + store.animatedVelocity[i]) * dt;
            Vector3f start = store.position[i] - s;
            Vector3f stop = store.position[i];
            // Rays that feed the cache have a fixed reach instead of the step's length, so they
            // also find surfaces the particle has yet to come to. A particle at rest gets a ray of
            // no length, as it has no direction to normalize.
            if (useCache)
                stop = s == Vector3f::zero ? start : start + Normalize(s) * reach;
            if (local)
            {
                start = runtime.localToWorld.MultiplyPoint3(start);
                stop = runtime.localToWorld.MultiplyPoint3(stop);
            }
            rays[i - begin] = SegmentCast{uint32_t(i), start, stop};
            // The records start uninitialized and only rays that hit are reported, so each one is
            // cleared before the cast.
            records[i] = NoCandidate(!useCache);
        }
        const uint32_t hitCount =
            raycast.CastSegments(rays, hits.data(), module.collidesWith.m_Bits, useCache);
        for (uint32_t h = 0; h < hitCount; ++h)
        {
            const SegmentCastHit& hit = hits[h];
            // Skips an index outside the rays, which would otherwise read and write past the
            // arrays.
            if (hit.m_SegmentIndex < 0 || size_t(hit.m_SegmentIndex) >= result.raysCast)
                continue;
            const SegmentCast& ray = rays[size_t(hit.m_SegmentIndex)];
            Vector3f point = hit.m_Point;
            Vector3f normal = hit.m_Normal;
            if (local)
            {
                point = runtime.worldToLocal.MultiplyPoint3(point);
                normal = runtime.worldToLocal.MultiplyVector3(normal);
            }
            // Hits count from the first ray, so `begin` is added to get back to the particle's
            // index.
            CollisionRecord& record = records[begin + size_t(hit.m_SegmentIndex)];
            record.normal = normal;
            // Makes the plane pass through the hit point: normal (0, 1, 0) at height 2 gives d =
            // -2.
            record.d = -Dot(normal, point);
            record.colliderInstanceID = hit.m_ColliderInstanceID;
            record.receiverInstanceID = hit.m_BodyInstanceID;
            result.anyCandidate = true;
            if (useCache)
            {
                // The key is the ray as cast, in world space, while the payload is the plane in
                // the simulation space. The lookup below has to build its start and direction in
                // the same space as this key.
                const CachedPlane plane{record.normal, record.d};
                cache.Insert(ray.m_Start, ray.m_End - ray.m_Start, &plane, record.colliderInstanceID,
                             record.receiverInstanceID, v);
            }
        }
    }
    if (!useCache)
        return result;
    // Looks up a plane for particles without a ray, using their real step. On a miss the record
    // stays empty and the particle passes through for this step.
    auto serve = [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i)
        {
            CollisionRecord& record = records[i];
            record = NoCandidate(false);
            const Vector3f s = (store.velocity[i] + store.animatedVelocity[i]) * dt;
            Vector3f start = store.position[i] - s;
            Vector3f stop = store.position[i];
            if (local)
            {
                start = runtime.localToWorld.MultiplyPoint3(start);
                stop = runtime.localToWorld.MultiplyPoint3(stop);
            }
            CachedPlane plane;
            int32_t collider = -1;
            int32_t receiver = -1;
            if (cache.Lookup(start, stop - start, &plane, &collider, &receiver, v))
            {
                record.normal = plane.normal;
                record.d = plane.d;
                record.colliderInstanceID = collider;
                record.receiverInstanceID = receiver;
                result.anyCandidate = true;
            }
        }
    };
    // Covers both sides of the window. With n = 100, from = 0 and rays for 40 to 64, the cache
    // serves 0 to 39 and 65 to 99; with no budget left it serves them all.
    serve(from, std::max(from, std::min(begin, n)));
    serve(std::max(end, from), n);
    return result;
}

// Reflect at n, damp, then keep the given part of the normal component.
Vector3f Respond(const Vector3f& v, const Vector3f& n, const CollisionParameters& p)
{
    // Needs a unit normal. For v = (3, -4, 0), n = (0, 1, 0), bounce 0.5 and dampen 0 the
    // reflection is (3, 4, 0), and taking away half of the normal part leaves (3, 2, 0).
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
    // Written so that NaN fails the test and takes the minimum; the voxel size below falls back to
    // its default in the same way.
    particleRadius = particleRadius > kMinParticleRadius ? particleRadius : kMinParticleRadius;
    voxelSize = voxelSize > 0.0f ? voxelSize : kDefaultVoxelSize;
}

void CollisionModule::Prepare(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime) const
{
    // The list is rebuilt on each call, so planes follow their transforms. Update reads it in
    // plane mode, so Prepare has to run first.
    runtime.collisionPlanes.resize_uninitialized(0);
    const Matrix4x4f& m = settings.moveWithTransform ? runtime.worldToLocal : Matrix4x4f::identity;
    for (const PPtr<Transform>& reference : planes)
    {
        // Empty slots and references that do not resolve are skipped, so the list may be shorter
        // than the array of slots.
        Transform* transform = DereferenceAs<Transform>(reference.GetInstanceID());
        if (transform == nullptr)
            continue;
        Matrix4x4f world;
        transform->LocalToWorldMatrixNoScale(world);
        // The plane's normal is the transform's up axis. Going into the simulation space may
        // change its length, which is why it is normalized below.
        const Vector3f n = m.MultiplyVector3(world.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f)));
        const Vector3f p = m.MultiplyPoint3(world.GetPosition());
        float invLength = 0.0f;
        Vector3f unit;
        NormalizeRobust(unit, n, invLength);
        // The distance is scaled by the same factor as the normal: n = (0, 2, 0) at height 3 gives
        // -6 * 0.5 = -3.
        runtime.collisionPlanes.push_back(Plane(unit, -Dot(n, p) * invLength));
    }
}

void CollisionModule::ReleasePlanes(ParticleSystemRuntime& runtime)
{
    runtime.collisionPlanes.clear();
}

void CollisionModule::Update(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime,
                             ParticleBuffer& store, size_t from, float dt, const ParticleKiller& killer) const
{
    size_t n = store.Count();
    if (from >= n)
        return;
    // Set before any response, because the loop below asks the store whether to record events.
    store.SetCollisionEventsEnabled(collisionMessages);
    const CollisionParameters params{1.0f - bounce, 1.0f - dampen, energyLossOnCollision, minKillSpeed * minKillSpeed,
                                     particleRadius};
    const size_t resume = size_t(std::max<int32_t>(runtime.raycastResumeIndex, 0));
    // Continues where the last window ended. An index at or past the particle count starts a new
    // round at `from`.
    const size_t windowStart = resume < n ? std::max(resume, from) : from;

    dynamic_array<CollisionRecord> records;
    // Indexed like the particles. Entries below `from` are never filled, and the response loop
    // does not read them.
    records.resize_uninitialized(n);
    bool anyCandidate = false;
    bool respond = false;
    if (IsWorldMode())
    {
        // Without the physics raycast interface particles pass through everything.
        IRaycast* raycast = GetPhysicsRaycastInterface();
        if (raycast != nullptr)
        {
            const WorldDetection found =
                DetectWorld(*this, settings, runtime, store, from, n, windowStart, dt, *raycast, records);
            anyCandidate = found.anyCandidate;
            respond = found.anyCandidate || found.raysCast > 0 || found.untraced > 0;
            const int32_t cast = int32_t(std::min<size_t>(found.raysCast, size_t(INT32_MAX)));
            // Advances by the whole budget, not by the rays cast, and so must come before the
            // budget is reduced. From 40 with a budget of 25 it moves to 65; from 90 with 100
            // particles it moves to 115, past the end, and the next call starts over. The sum is
            // made in 64 bits so that it cannot overflow.
            runtime.raycastResumeIndex = int32_t(std::min<int64_t>(
                int64_t(runtime.raycastBudget) + int64_t(windowStart), int64_t(INT32_MAX)));
            runtime.raycastBudget = std::max(runtime.raycastBudget - cast, 0);
        }
    }
    else
    {
        const dynamic_array<Plane>& planeList = runtime.collisionPlanes;
        for (size_t i = from; i < n && !planeList.empty(); ++i)
        {
            CollisionRecord& record = records[i];
            // The zero IDs keep plane hits out of the collision events. The first plane in the
            // list within the radius wins, even if a later one is nearer.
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
        respond = anyCandidate;
    }
    if (!respond || !anyCandidate)
        return;

    // One of two buffers, picked by the counter's lowest bit; messages are sent from the other.
    dynamic_array<ParticleCollisionEvent>& events = store.collisionEvents[store.currentCollisionEvents & 1];
    // The index advances inside the body, because after a kill the same slot holds another
    // particle that still has to be handled.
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
        Vector3f c;
        if (IsWorldMode())
        {
            const Vector3f s = v * dt;
            const float ns = Dot(record.normal, s);
            // Moving away (or along) only an exact ray's hit counts; along the surface never.
            if ((!record.exact && !(ns < 0.0f)) || ns == 0.0f)
            {
                ++i;
                continue;
            }
            const Vector3f prev = p - s;
            // The fraction of the step at which the path meets the plane: from height 2 with a
            // step of -4 along the normal it is 0.5. A stored plane has no edges and may lie
            // beyond this step, so anything but an exact hit must fall within 0 to 1.
            const float t = -(Dot(record.normal, prev) + record.d) / ns;
            if (!record.exact && !(t >= 0.0f && t <= 1.0f))
            {
                ++i;
                continue;
            }
            // The contact point is lifted off the surface along the normal, so the bounced path
            // starts in front of it.
            c = prev + s * t + record.normal * kWorldRadius;
        }
        else
        {
            const float dist = Dot(record.normal, p) + record.d;
            const float w = Dot(record.normal, v);
            // Moving parallel to the plane (or not at all): left where it is.
            if (!(dist <= params.radius) || w == 0.0f)
            {
                ++i;
                continue;
            }
            // Finds the point on the line of motion that is one radius from the plane. At distance
            // 0.1 with radius 0.5 and w = -2 the time is -0.2, a move back to where the distance
            // was 0.5.
            c = p + v * (-(dist - params.radius) / w);
        }
        // What is left of the path after the contact is bounced and damped just like the velocity.
        store.position[i] = c + Respond(p - c, record.normal, params);
        // The response applies to the summed velocity, so the animated part comes off again before
        // storing.
        store.velocity[i] = Respond(v, record.normal, params) - store.animatedVelocity[i];
        // Optional hook, called after the bounce but before lifetime is taken or the particle is
        // killed, so index i still names the particle that hit.
        if (killer.collided != nullptr)
            killer.collided(killer.context, store, i);
        // The loss is a share of the starting lifetime, not of what remains: 0.25 of 4 seconds
        // costs 1 second at each hit.
        store.lifetime[i] -= params.energyLoss * store.startLifetime[i];
        if (store.CollisionEventsEnabled() && record.colliderInstanceID != 0)
        {
            // Carries the velocity from before the bounce.
            ParticleCollisionEvent event{c, record.normal, v, record.colliderInstanceID, record.receiverInstanceID};
            if (settings.moveWithTransform)
            {
                // Events are kept in world space, so those of a locally simulated system are
                // converted here.
                event.intersection = runtime.localToWorld.MultiplyPoint3(event.intersection);
                event.normal = runtime.localToWorld.MultiplyVector3(event.normal);
                event.velocity = runtime.localToWorld.MultiplyVector3(event.velocity);
            }
            events.push_back(event);
        }
        if (store.lifetime[i] < 0.0f ||
            SqrMagnitude(store.velocity[i] + store.animatedVelocity[i]) < params.killSpeedSqr)
        {
            // Must come before the kill, while n still counts the last particle: that one takes
            // over slot i and needs its own record there.
            records[i] = records[n - 1];
            killer.kill(killer.context, store, i, n);
            continue;
        }
        ++i;
    }
    store.Resize(n);
    // SendCollisionMessages skips repeats by comparing neighbours, so events of one receiver have
    // to lie together. The stable sort keeps their order of arrival.
    if (store.CollisionEventsEnabled())
        std::stable_sort(events.begin(), events.end(),
                         [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
                             return a.receiverInstanceID < b.receiverInstanceID;
                         });
}

namespace
{
void SendParticleCollision(GameObject& receiver, GameObject& other)
{
    // The other object travels as a plain pointer, with the class ID telling the receiver what it
    // points to.
    MessageData data;
    data.type = GameObject::kClassID;
    data.data = reinterpret_cast<intptr_t>(&other);
    receiver.SendMessage(kOnParticleCollision, data);
}
} // namespace

void CollisionModule::SendCollisionMessages(GameObject& systemObject, const ParticleBuffer& store)
{
    // The opposite buffer to the one Update fills at the same counter value, so the counter has to
    // move on between storing events and sending them.
    const dynamic_array<ParticleCollisionEvent>& events = store.collisionEvents[(store.currentCollisionEvents + 1) & 1];
    int32_t previous = 0;
    // Needed because no ID is reserved as "none yet": a first event with receiver 0 would
    // otherwise be taken for a repeat.
    bool first = true;
    for (const ParticleCollisionEvent& event : events)
    {
        if (!first && event.receiverInstanceID == previous)
            continue;
        first = false;
        previous = event.receiverInstanceID;
        // Events hold IDs, not pointers, so a receiver that is no longer found, or is not a
        // component, is passed over.
        Object* object = FindObjectInMemory(event.receiverInstanceID);
        Component* component = object != nullptr && object->IsDerivedFromClassID(Component::kClassID)
                                    ? static_cast<Component*>(object)
                                    : nullptr;
        GameObject* receiver = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        if (receiver == nullptr)
            continue;
        // Each pair is told once per receiver, however many particles hit: first the system's
        // object, then the object that was hit.
        SendParticleCollision(systemObject, *receiver);
        SendParticleCollision(*receiver, systemObject);
    }
}

CollisionPlaneCache::CollisionPlaneCache() : m_Cache(std::make_unique<ParticleCollisionCache>()) {}
CollisionPlaneCache::~CollisionPlaneCache() = default;
// A copy starts with an empty cache of its own, so two modules never share cached planes.
CollisionPlaneCache::CollisionPlaneCache(const CollisionPlaneCache&) : CollisionPlaneCache() {}
// Assignment keeps the cache this object already has and takes nothing from the other, so copying
// a module's settings leaves its cached planes in place.
CollisionPlaneCache& CollisionPlaneCache::operator=(const CollisionPlaneCache&)
{
    return *this;
}
