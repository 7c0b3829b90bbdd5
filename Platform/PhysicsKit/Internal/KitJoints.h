#pragma once
// The Bullet side of the kit's joints: each joint is rebuilt as one Bullet constraint when a step
// starts and something it is built from changed, and is in the world only while its dynamic
// actors are. Joint feedback gives the applied force and torque after the step; the break test
// runs there too.

#include "Platform/PhysicsKit/PxJoint.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

struct PxSceneBackend;

struct PxJointBackend
{
    std::unique_ptr<btTypedConstraint> constraint;
    btJointFeedback feedback;
    // Where the constraint is added, or null.
    btDiscreteDynamicsWorld* world = nullptr;
    PxSceneBackend* scene = nullptr;
    // What the constraint was built from.
    const btRigidBody* bodies[2] = {nullptr, nullptr};
    btTransform frames[2];
    bool dirty = true;
    // Past a break limit: out of the step for good.
    bool broken = false;
    // An actor was freed under it: out of the step until setActors.
    bool orphaned = false;
    PxVec3 lastForce;
    PxVec3 lastTorque;
};

// Before the step: joints of this scene get their constraint (re)built and added, others of it removed.
void KitJointsBeforeStep(PxSceneBackend& scene, float dt);
// After the step (on the step's thread): forces read, breaks found and queued on the scene.
void KitJointsAfterStep(PxSceneBackend& scene, float dt);
// The actor leaves its scene (or goes): constraints built on its body are taken out of the world.
void KitJointsActorLeaves(PxRigidActor& actor);
// The actor is freed: joints forget it (they hold the world in its place and stay inert).
void KitJointsActorReleased(PxRigidActor& actor);
// The scene goes: every constraint in its world is taken out.
void KitJointsSceneReleased(PxSceneBackend& scene);
// The physics object goes: the joints still alive go with it.
void KitJointsReleaseAll();
