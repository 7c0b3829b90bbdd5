#pragma once
// The 2D physics module's interface, reached through GetPhysics2DModule (ModuleInterfaces.h): the
// player loop's 2D hooks, the scripting layer's collision messages and the camera's 2D picking
// call it, and do nothing while the slot is null. Operations in slot order.

#include "Runtime/PlatformServices/Math/Vector2.h"

class Collider2D;
class GameObject;
struct ContactRecord2D;
struct Ray;
namespace Managed
{
struct ObjectHeader;
}

// One hit of a 2D query. Scripts see the same field order, the collider as its script object
// (pointer-sized on 64-bit, so it comes last after the 4-byte fields).
struct RaycastHit2D
{
    Vector2f centroid{0.0f, 0.0f};
    Vector2f point{0.0f, 0.0f};
    Vector2f normal{0.0f, 0.0f};
    float distance = 0.0f;
    float fraction = 0.0f;
    Collider2D* collider = nullptr;
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // Once per fixed step while the world plays.
    virtual void FixedStep() = 0;
    // Once per frame, after the frame's last fixed step.
    virtual void InterpolateBodies() = 0;
    // The script "Collision2D" of a record, for the side its flipped flag names; null without
    // the script classes.
    virtual Managed::ObjectHeader* CreateCollision2D(const ContactRecord2D& record) = 0;
    // The first 2D collider along a 3D ray (camera picking); true with exactly one hit.
    virtual bool RayIntersectFirst(const Ray& ray, float distance, int layerMask, RaycastHit2D& hit) = 0;
    // The hit collider's rigidbody's game object, else the collider's own; null without a collider.
    virtual GameObject* GetHitGameObject(const RaycastHit2D& hit) = 0;
};
