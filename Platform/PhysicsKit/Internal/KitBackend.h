#pragma once
// What stands behind the kit's scenes, actors and shapes in Bullet. One discrete dynamics world
// per scene, stepped once per simulate; a static actor's shapes are one collision object each, a
// dynamic actor is one rigid body whose simulation shapes are children of a compound in its mass
// frame, its other shapes no-response objects that follow it. Every Bullet shape's user pointer
// names its kit shape.

#include "Platform/PhysicsKit/Internal/KitBroadphase.h"
#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxJoint.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxTask.h"

#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

struct PxShapeBackend
{
    std::unique_ptr<btCollisionShape> shape;
    // Own object: a static actor's shape, or a dynamic actor's shape outside the simulation.
    std::unique_ptr<btCollisionObject> object;
    // Index among the body's compound children, or -1.
    int childIndex = -1;
};

// A triangle mesh's shared Bullet side; shapes wrap it with their own scale.
struct PxMeshBackend
{
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct PxActorBackend
{
    // Dynamic actors only.
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    bool inWorld = false;
};

inline btVector3 ToBt(const PxVec3& v) { return btVector3(v.x, v.y, v.z); }
inline PxVec3 ToPx(const btVector3& v) { return PxVec3(v.x(), v.y(), v.z()); }
inline btTransform ToBt(const PxTransform& t) { return btTransform(btQuaternion(t.q.x, t.q.y, t.q.z, t.q.w), ToBt(t.p)); }
inline PxTransform ToPx(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return PxTransform(ToPx(t.getOrigin()), PxQuat(q.x(), q.y(), q.z(), q.w()));
}

// A shape pair's state in the scene, keyed by the two serials (lower first).
struct KitPairState
{
    bool filtered = false;
    bool accepted = false;
    PxPairFlags flags = 0;
    bool trigger = false;
    bool touching = false;
};

class KitStepTask : public PxBaseTask
{
public:
    explicit KitStepTask(PxSceneBackend& scene) : m_Scene(scene) {}
    void run() override;
    const char* getName() const override { return "PxScene.step"; }
    void release() override;

private:
    PxSceneBackend& m_Scene;
};

struct PxSceneBackend : public btOverlapFilterCallback, public KitPairListener
{
    explicit PxSceneBackend(PxScene& owner);
    ~PxSceneBackend() override;

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    void pairEnded(KitProxy* a, KitProxy* b) override;

    // Runs the filter for one shape pair when it has not yet run since the pair started.
    KitPairState& Filter(PxShape* a, PxShape* b) const;
    void AddActor(PxRigidActor& actor);
    void RemoveActor(PxRigidActor& actor);
    // Rebuilds the actor's Bullet side (after its shapes changed).
    void RebuildActor(PxRigidActor& actor);
    // Drops the pairs of the actor's objects so that they are filtered again.
    void RefreshActor(PxRigidActor& actor);
    // The shape goes: its touching pairs report lost with the deleted flag (and the deleted-actor
    // flag of the header when its actor goes with it).
    void ShapeReleased(PxShape& shape, bool actorReleased = false);
    void SyncFollowers(PxRigidActor& actor);
    void Step();
    void CollectReports();
    void Deliver();

    PxScene& owner;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btHashedOverlappingPairCache pairCache;
    KitBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;

    std::vector<PxRigidActor*> actors;
    std::vector<PxCloth*> cloths;
    // The joints the step in flight solves (creation order), and those it broke, reported at the fetch.
    std::vector<PxJoint*> stepJoints;
    std::vector<PxJoint*> brokenJoints;
    // The world side of joints (see KitJoints.h).
    std::unique_ptr<btRigidBody> fixedBody;
    // Set when poses moved since Bullet last computed the bounds the queries traverse. Only the
    // main thread sets it (poses move there); concurrent queries refresh once, under the mutex.
    std::atomic<bool> queryBoundsDirty{false};
    std::mutex queryBoundsMutex;
    mutable std::map<std::pair<uint64_t, uint64_t>, KitPairState> pairs;
    PxSimulationEventCallback* callback = nullptr;

    // The step in flight.
    KitStepTask stepTask;
    float stepDt = 0.0f;
    PxBaseTask* completion = nullptr;
    bool simulating = false;
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;

    // Reports of the last step (and of shapes released since), delivered by fetchResults.
    std::vector<PxTriggerPair> triggerReports;
    struct ContactReport
    {
        PxContactPairHeader header;
        PxContactPair pair;
        std::vector<PxContactPairPoint> points;
        std::pair<uint64_t, uint64_t> key;
    };
    std::vector<ContactReport> contactReports;
    std::vector<PxTriggerPair> pendingTriggerReports;
    std::vector<ContactReport> pendingContactReports;
};

// The kit shape a point of a manifold belongs to.
PxShape* KitShapeOf(const btCollisionObject* object, int childIndex);
