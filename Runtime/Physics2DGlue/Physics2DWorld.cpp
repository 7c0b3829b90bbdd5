/*
 * Holds the process's single Box2D world in one static record, along with its ground body, contact
 * listener, contact filter and the module that steps it. CreateWorld and DestroyWorld do all
 * replacing of the world; start-up, shut-down and the re-creation after a scene unload go through
 * them. The player-loop hooks only pass the step and the frame on to the module.
 */
#include "Runtime/Physics2DGlue/Physics2DWorld.h"

#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/Physics2DGlue/Collider2D.h"
#include "Runtime/Physics2DGlue/Effector2D.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/Physics2DGlue/Joint2D.h"
#include "Runtime/Physics2DGlue/Internal/CollisionListener2D.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DSettings.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"

namespace
{
// The listener and the filter are members of the record, not of the world, so the pointers each
// new b2World receives stay valid across re-creations.
struct Physics2DWorldRecord
{
    Physics2DManager* module = nullptr;
    b2World* world = nullptr;
    b2Body* ground = nullptr;
    CollisionListener2D listener;
    ContactFilter2D filter;
};

Physics2DWorldRecord s_World;
} // namespace

CollisionListener2D& GetCollisionListener2D()
{
    return s_World.listener;
}

void CreateWorld(const Vector2f& gravity)
{
    // One world at a time: classes may be initialised more than once in a process (tools, tests).
    DestroyWorld();
    s_World.world = new b2World(b2Vec2(gravity.x, gravity.y));
    s_World.world->SetContactListener(&s_World.listener);
    s_World.world->SetContactFilter(&s_World.filter);
    // A default b2BodyDef describes a static body at the origin, which is what the ground has to
    // be.
    const b2BodyDef ground;
    s_World.ground = s_World.world->CreateBody(&ground);
}

void DestroyWorld()
{
    if (s_World.world == nullptr)
        return;
    // The joints and contacts go with the world: no component may keep one.
    for (b2Joint* joint = s_World.world->GetJointList(); joint != nullptr; joint = joint->GetNext())
        if (Joint2D* component = Box2DAdapter::GetUserPointer<Joint2D>(*joint))
            component->ForgetJoint();
    // Effectors are reached through the fixtures, so this walk has to come before the bodies are
    // freed.
    for (b2Body* body = s_World.world->GetBodyList(); body != nullptr; body = body->GetNext())
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            if (Collider2D* collider = Box2DAdapter::GetUserPointer<Collider2D>(*fixture))
                if (Effector2D* effector = collider->GetEffector())
                    effector->ClearContacts();
    if (s_World.ground != nullptr)
        s_World.world->DestroyBody(s_World.ground);
    s_World.ground = nullptr;
    delete s_World.world;
    s_World.world = nullptr;
    // The library reuses contact memory: nothing recorded may outlive the world.
    s_World.listener.Clear();
}

void RecreateWorldIfEmpty()
{
    b2World* world = s_World.world;
    // The ground counts as a body, so a count of 1 still means an empty world, while 2 means a
    // component owns one.
    if (world == nullptr || world->GetBodyCount() > 1 || world->GetJointCount() != 0)
        return;
    if (s_World.ground != nullptr && (s_World.ground->GetFixtureList() != nullptr || s_World.ground->GetJointList() != nullptr))
        return;
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Read before the world is replaced; without loaded settings the start-up gravity of (0,
    // -9.81) is used.
    const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f);
    DestroyWorld();
    CreateWorld(gravity);
}

void InitPhysics2D()
{
    s_World.module = static_cast<Physics2DManager*>(GetPhysics2DModule());
    CreateWorld(Vector2f(0.0f, -9.81f));
    // Shut-down leaves the hooks installed. They do nothing from then on, because the module they
    // test is null.
    PlayerLoopHooks.Physics2DFixedStep = &Physics2DFixedStepHook;
    PlayerLoopHooks.Physics2DFixedStepsEnd = &Physics2DFrameHook;
}

void ShutdownPhysics2D()
{
    DestroyWorld();
    s_World.module = nullptr;
}

void SetWorldModule(Physics2DManager* module)
{
    // Without a world a non-null module is ignored, since InitPhysics2D fetches the module itself.
    if (s_World.world != nullptr || module == nullptr)
        s_World.module = module;
}

b2World* GetWorld()
{
    return s_World.world;
}

b2Body* GetGroundBody()
{
    return s_World.ground;
}

Physics2DManager* GetPhysics2DManager()
{
    return s_World.module;
}

void Physics2DFixedStepHook()
{
    if (IsWorldPlaying() && s_World.module != nullptr)
        s_World.module->FixedStep();
}

void Physics2DFrameHook()
{
    if (IsWorldPlaying() && s_World.module != nullptr)
        s_World.module->InterpolateBodies();
}
