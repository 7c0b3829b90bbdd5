#pragma once
// Collision: particles bounce off up to six planes (each through a transform's position, its
// normal the transform's up axis) or, in world mode, off the physics colliders. A colliding
// particle is moved back to the surface, its remaining motion and velocity are reflected, damped
// and bounced, its life shortened by the energy loss; too slow or out of life, it dies. Runs last
// in each step. World mode casts rays through the physics raycast interface (without one
// particles pass through): at quality 0 one exact ray per particle and step, at 1 and 2 a budget
// of rays a frame whose hits fill a plane cache that answers every other particle.

#include "Runtime/ParticleSystems/ParticleSystemModule.h"
#include "Runtime/PlayerAndLoading/Serialize/BitField.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class GameObject;
class ParticleBuffer;
class ParticleCollisionCache;
class Transform;
struct ParticleSystemRuntime;
struct ParticleSystemSettings;

// The system's side of a collision: kill removes particle i (death work first), lowering count;
// collided (optional) records the collision sub-emissions of particle i after its response.
struct ParticleKiller
{
    void (*kill)(void* context, ParticleBuffer& store, size_t i, size_t& count) = nullptr;
    void* context = nullptr;
    void (*collided)(void* context, const ParticleBuffer& store, size_t i) = nullptr;
};

// The world mode's plane cache: created empty with its module (a copy starts empty too), grown by
// the module's updates, never evicted.
class CollisionPlaneCache
{
public:
    CollisionPlaneCache();
    ~CollisionPlaneCache();
    CollisionPlaneCache(const CollisionPlaneCache&);
    CollisionPlaneCache& operator=(const CollisionPlaneCache&);
    ParticleCollisionCache& Get() const { return *m_Cache; }

private:
    std::unique_ptr<ParticleCollisionCache> m_Cache;
};

class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kPlaneCount = 6;
    static constexpr int kTypePlanes = 0;
    static constexpr float kDefaultVoxelSize = 0.5f;
    static constexpr int kTypeWorld = 1;
    static constexpr float kMinParticleRadius = 0.01f;
    // Contact tolerance of world hits (in place of the particle radius).
    static constexpr float kWorldRadius = 0.00001f;

    CollisionModule();

    static const char* GetTypeString() { return "CollisionModule"; }
    // "enabled", "type", "plane0".."plane5", "dampen", "bounce", "energyLossOnCollision",
    // "minKillSpeed", "particleRadius", aligned, "collidesWith", "quality", aligned, "voxelSize",
    // "collisionMessages"; then CheckConsistency.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // dampen in [0, 1], bounce in [0, 2], energy loss in [0, 1], radius at least 0.01; a voxel
    // size not above 0 (or NaN) becomes 0.5: the world cache divides by it.
    void CheckConsistency();

    // Main thread: the runtime's plane list from the resolvable plane transforms, in the
    // simulation space.
    void Prepare(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime) const;
    static void ReleasePlanes(ParticleSystemRuntime& runtime);
    // Detection and response for [from, end) of store after a step of dt seconds. In world mode
    // at quality 1 and 2 the runtime's raycastBudget and raycastResumeIndex choose the traced
    // particles and are moved on.
    void Update(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime, ParticleBuffer& store,
                size_t from, float dt, const ParticleKiller& killer) const;
    // Main thread, after the frame's jobs: one "OnParticleCollision" pair per receiver of the
    // store's delivered event buffer (the one not current), the system's object told first.
    static void SendCollisionMessages(GameObject& systemObject, const ParticleBuffer& store);

    bool IsWorldMode() const { return type != kTypePlanes; }
    ParticleCollisionCache& GetPlaneCache() const { return m_PlaneCache.Get(); }

    int32_t type = kTypePlanes;
    PPtr<Transform> planes[kPlaneCount];
    float dampen = 0.0f;
    float bounce = 1.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeed = 0.0f;
    float particleRadius = kMinParticleRadius;
    BitField collidesWith{0xFFFFFFFFu};
    int32_t quality = 0;
    float voxelSize = kDefaultVoxelSize;
    bool collisionMessages = false;

private:
    CollisionPlaneCache m_PlaneCache;
};
