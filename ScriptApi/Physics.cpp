/*
 * Carries the scripts' physics calls over to the native 3D and 2D engines and registers the
 * classes involved with the managed runtime. Each call goes through a file-local slot that pairs a
 * native's full managed signature with a C++ function type. Vectors are copied into native-typed
 * locals, passed by address and copied back where there is a result, while hit records are written
 * in place through a cast. That makes matching layouts between script and native records a
 * condition for the raycasts to work.
 */
#include "ScriptApi/Physics.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/Physics2DGlue/Physics2DScriptCalls.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Transform.h"

#include <cstddef>
#include <limits>

namespace OrvexEngine
{
namespace
{
using PhysicsSelf = ScriptingObjectPtr;

// In every slot the C++ function type and the signature text must describe the same native. The
// compiler cannot compare the two, so a change to one has to be made to the other by hand.
// References in the text become pointers here, and the layer mask is a plain 32-bit integer.
InternalCallSlot<bool(const Vector3f*, const Vector3f*, ScriptingRaycastHit*, float, int32_t)> s_Raycast{
    "OrvexEngine.Physics::INTERNAL_CALL_Internal_Raycast(OrvexEngine.Vector3&,OrvexEngine.Vector3&,"
    "OrvexEngine.RaycastHit&,System.Single,System.Int32)"};
InternalCallSlot<ScriptingArrayPtr(const Vector3f*, const Vector3f*, float, int32_t)> s_RaycastAll{
    "OrvexEngine.Physics::INTERNAL_CALL_RaycastAll(OrvexEngine.Vector3&,OrvexEngine.Vector3&,System.Single,"
    "System.Int32)"};
InternalCallSlot<void(PhysicsSelf, int32_t)> s_SetCollisionDetectionMode{
    "OrvexEngine.Rigidbody::set_collisionDetectionMode(OrvexEngine.CollisionDetectionMode)"};
InternalCallSlot<void(PhysicsSelf, bool)> s_ColliderSetEnabled{"OrvexEngine.Collider::set_enabled(System.Boolean)"};
// The result pointer comes first, ahead of the collider, and does not appear in the signature
// text, which names just the collider and the position. The BoxCollider getters below differ:
// there the out pointer follows the object and is part of the text.
InternalCallSlot<void(Vector3f*, PhysicsSelf, const Vector3f*)> s_ClosestPointOnBounds{
    "OrvexEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds(OrvexEngine.Collider,OrvexEngine.Vector3&)"};
InternalCallSlot<void(PhysicsSelf, Vector3f*)> s_BoxGetCenter{"OrvexEngine.BoxCollider::INTERNAL_get_center(OrvexEngine.Vector3&)"};
InternalCallSlot<void(PhysicsSelf, Vector3f*)> s_BoxSetCenter{"OrvexEngine.BoxCollider::INTERNAL_set_center(OrvexEngine.Vector3&)"};
InternalCallSlot<void(PhysicsSelf, Vector3f*)> s_BoxGetSize{"OrvexEngine.BoxCollider::INTERNAL_get_size(OrvexEngine.Vector3&)"};
// A single float fits in a return value, so the height natives need no out pointer.
InternalCallSlot<float(PhysicsSelf)> s_CapsuleGetHeight{"OrvexEngine.CapsuleCollider::get_height()"};
InternalCallSlot<void(PhysicsSelf, float)> s_CapsuleSetHeight{"OrvexEngine.CapsuleCollider::set_height(System.Single)"};

// RaycastHit2D crosses as the native's ScriptingRaycastHit2D, which has the same layout.
InternalCallSlot<void(const Vector2f*, const Vector2f*, float, int32_t, float, float, ScriptingRaycastHit2D*)>
    s_Raycast2D{"OrvexEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(OrvexEngine.Vector2&,OrvexEngine.Vector2&,"
                "System.Single,System.Int32,System.Single,System.Single,OrvexEngine.RaycastHit2D&)"};
InternalCallSlot<ScriptingArrayPtr(const Vector2f*, const Vector2f*, float, int32_t, float, float)> s_RaycastAll2D{
    "OrvexEngine.Physics2D::INTERNAL_CALL_RaycastAll(OrvexEngine.Vector2&,OrvexEngine.Vector2&,System.Single,"
    "System.Int32,System.Single,System.Single)"};
InternalCallSlot<PhysicsSelf(PhysicsSelf)> s_AttachedRigidbody{"OrvexEngine.Collider2D::get_attachedRigidbody()"};

// An unbounded depth range: every finite depth lies between these two, so the overloads without
// depth arguments filter nothing out by depth.
constexpr float kPhysicsNoMinDepth = -std::numeric_limits<float>::infinity();
constexpr float kPhysicsNoMaxDepth = std::numeric_limits<float>::infinity();

// Script and native vectors are separate types, so values are copied component by component
// instead of being cast. These helpers therefore do not depend on the two layouts matching, unlike
// the hit records.
Vector3f PhysicsNativeVector(Vector3 v)
{
    return Vector3f(v.x, v.y, v.z);
}
Vector2f PhysicsNativeVector(Vector2 v)
{
    return Vector2f(v.x, v.y);
}
Vector3 PhysicsScriptVector(const Vector3f& v)
{
    return Vector3(v.x, v.y, v.z);
}
} // namespace

// The 2D natives write the value through their own view.
static_assert(sizeof(RaycastHit2D) == sizeof(ScriptingRaycastHit2D));
// Equal sizes alone would not catch two swapped fields: exchanging the distance and fraction
// floats leaves the total unchanged. The three vectors fill bytes 0 to 23, so distance sits at 24,
// fraction at 28 and, on 64-bit, the collider at 32.
static_assert(offsetof(RaycastHit2D, m_Distance) == offsetof(ScriptingRaycastHit2D, distance));
static_assert(offsetof(RaycastHit2D, m_Fraction) == offsetof(ScriptingRaycastHit2D, fraction));
static_assert(offsetof(RaycastHit2D, m_Collider) == offsetof(ScriptingRaycastHit2D, collider));

// An enum cannot have a static member function, so its registration is a free function. The
// unnamed pointer parameter is never read; its type is there to select the overload.
void RegisterManagedClass(CollisionDetectionMode*)
{
    Managed::ClassBuilder<CollisionDetectionMode>(kEngineAssemblyFileName, kEngine, "CollisionDetectionMode", nullptr,
                                                  kSealed)
        .Done();
}

// ---- 3D

bool Physics::Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                               int32_t layermask)
{
    // The native receives addresses, so these copies have to stay alive until the call returns.
    const Vector3f localOrigin = PhysicsNativeVector(origin);
    const Vector3f localDirection = PhysicsNativeVector(direction);
    // The caller's record is handed over as the native's type without any copying, so the native
    // writes straight into it. Any change to the fields of RaycastHit must keep it in step with
    // ScriptingRaycastHit.
    return s_Raycast(&localOrigin, &localDirection, reinterpret_cast<ScriptingRaycastHit*>(&hitInfo), maxDistance,
                     layermask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
{
    return Internal_Raycast(origin, direction, hitInfo, maxDistance, layerMask);
}

// Unpacks the ray and joins the same path as the point and direction overload. The direction is
// passed as the ray stores it, with no normalising here.
bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
{
    return Internal_Raycast(ray.m_Origin, ray.m_Direction, hitInfo, maxDistance, layerMask);
}

Managed::Array<RaycastHit>* Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                int32_t layermask)
{
    const Vector3f localOrigin = PhysicsNativeVector(origin);
    const Vector3f localDirection = PhysicsNativeVector(direction);
    // The cast is unchecked: it relies on the native building its array with RaycastHit elements.
    // The array is returned as it came, with no copying or sorting.
    return static_cast<Managed::Array<RaycastHit>*>(s_RaycastAll(&localOrigin, &localDirection, maxDistance, layermask));
}

Managed::Array<RaycastHit>* Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask)
{
    return RaycastAll(ray.m_Origin, ray.m_Direction, maxDistance, layerMask);
}

// The enum crosses as its underlying integer, so ContinuousDynamic arrives as 2. Values outside
// the enum are not rejected here.
void Rigidbody::set_collisionDetectionMode(CollisionDetectionMode value)
{
    s_SetCollisionDetectionMode(this, int32_t(value));
}

void Collider::set_enabled(bool value)
{
    // The wrapper itself is passed as the native's object reference; resolving it to an engine
    // collider is left to the native, here and in the other member calls.
    s_ColliderSetEnabled(this, value);
}

Vector3 Collider::ClosestPointOnBounds(Vector3 position)
{
    const Vector3f local = PhysicsNativeVector(position);
    // Starts at zero so that the value returned is defined even if the native writes nothing. Note
    // the argument order in the next call: result, collider, position.
    Vector3f result(0.0f, 0.0f, 0.0f);
    s_ClosestPointOnBounds(&result, this, &local);
    return PhysicsScriptVector(result);
}

Vector3 BoxCollider::get_center()
{
    // The zero start keeps the returned value defined should the native leave it unwritten. Here
    // the object comes first and the out pointer second.
    Vector3f value(0.0f, 0.0f, 0.0f);
    s_BoxGetCenter(this, &value);
    return PhysicsScriptVector(value);
}

void BoxCollider::set_center(Vector3 value)
{
    // Not const, because the setter's slot takes a pointer to a mutable vector. The native sees
    // this copy, never the caller's value.
    Vector3f local = PhysicsNativeVector(value);
    s_BoxSetCenter(this, &local);
}

Vector3 BoxCollider::get_size()
{
    Vector3f value(0.0f, 0.0f, 0.0f);
    s_BoxGetSize(this, &value);
    return PhysicsScriptVector(value);
}

float CapsuleCollider::get_height()
{
    return s_CapsuleGetHeight(this);
}

void CapsuleCollider::set_height(float value)
{
    s_CapsuleSetHeight(this, value);
}

// ---- 2D

Ref<Rigidbody2D> Collider2D::get_attachedRigidbody()
{
    // The native returns a general object reference, and the cast to Rigidbody2D is unchecked. A
    // null reference stays null through it.
    return static_cast<Rigidbody2D*>(s_AttachedRigidbody(this));
}

Ref<Rigidbody2D> RaycastHit2D::get_rigidbody() const
{
    // The test asks whether the collider is alive, not just whether the field is set, so a hit
    // kept after its collider was destroyed gives an empty reference instead of a call on a dead
    // object.
    return m_Collider ? m_Collider->get_attachedRigidbody() : Ref<Rigidbody2D>();
}

Ref<Transform> RaycastHit2D::get_transform() const
{
    // The body is fetched once and kept for the test and the use, which saves a second native
    // call. For a collider on a child of its body's object, the transform returned is the body's,
    // not the child's.
    if (Ref<Rigidbody2D> body = get_rigidbody())
        return body->get_transform();
    // Reached when there is no live body, as with a collider attached to none; the collider's own
    // transform then stands in.
    if (m_Collider)
        return m_Collider->get_transform();
    // With no live collider get_rigidbody is empty too, so both tests fail and a record without a
    // hit ends here.
    return nullptr;
}

void Physics2D::Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                 float maxDepth, RaycastHit2D& raycastHit)
{
    const Vector2f localOrigin = PhysicsNativeVector(origin);
    const Vector2f localDirection = PhysicsNativeVector(direction);
    // The record is the last argument here, whereas the 3D slot takes it third. The cast depends
    // on the layout checks near the top, and the native writes directly into the caller's record.
    s_Raycast2D(&localOrigin, &localDirection, distance, layerMask, minDepth, maxDepth,
                reinterpret_cast<ScriptingRaycastHit2D*>(&raycastHit));
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                float maxDepth)
{
    // Value-initialised because the native reports no success flag. Whatever it leaves unwritten
    // reads as zero, and the collider as null, so callers can tell a miss by testing the collider.
    RaycastHit2D hit{};
    Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, hit);
    return hit;
}

// Supplies the infinite depth limits and defers to the six-argument overload, so both share one
// route to the native.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    return Raycast(origin, direction, distance, layerMask, kPhysicsNoMinDepth, kPhysicsNoMaxDepth);
}

Managed::Array<RaycastHit2D>* Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                    int32_t layerMask)
{
    // Has a slot of its own and does not pass through Internal_Raycast, so a change made there
    // does not reach this method. The depth limits are fixed at infinity, as in the short Raycast.
    const Vector2f localOrigin = PhysicsNativeVector(origin);
    const Vector2f localDirection = PhysicsNativeVector(direction);
    return static_cast<Managed::Array<RaycastHit2D>*>(
        s_RaycastAll2D(&localOrigin, &localDirection, distance, layerMask, kPhysicsNoMinDepth, kPhysicsNoMaxDepth));
}

// ---- registration

void Rigidbody::RegisterManagedClass()
{
    // Asking for the base class record here ties this class to Component, so inherited members are
    // found through it. Just the members listed become known to the runtime by name.
    Managed::ClassBuilder<Rigidbody>(kEngineAssemblyFileName, kEngine, "Rigidbody", Managed::ClassOf<Component>(),
                                     kSealed)
        .Method<&Rigidbody::set_collisionDetectionMode>("set_collisionDetectionMode")
        .Done();
}

void Collider::RegisterManagedClass()
{
    // Left unsealed, unlike its neighbours, because the box, capsule and sphere colliders name it
    // as their base. They inherit the two methods listed here and do not register them again.
    Managed::ClassBuilder<Collider>(kEngineAssemblyFileName, kEngine, "Collider", Managed::ClassOf<Component>())
        .Method<&Collider::set_enabled>("set_enabled")
        .Method<&Collider::ClosestPointOnBounds>("ClosestPointOnBounds")
        .Done();
}

void BoxCollider::RegisterManagedClass()
{
    Managed::ClassBuilder<BoxCollider>(kEngineAssemblyFileName, kEngine, "BoxCollider", Managed::ClassOf<Collider>(),
                                       kSealed)
        .Method<&BoxCollider::get_center>("get_center")
        .Method<&BoxCollider::set_center>("set_center")
        .Method<&BoxCollider::get_size>("get_size")
        .Done();
}

void CapsuleCollider::RegisterManagedClass()
{
    Managed::ClassBuilder<CapsuleCollider>(kEngineAssemblyFileName, kEngine, "CapsuleCollider",
                                           Managed::ClassOf<Collider>(), kSealed)
        .Method<&CapsuleCollider::get_height>("get_height")
        .Method<&CapsuleCollider::set_height>("set_height")
        .Done();
}

void SphereCollider::RegisterManagedClass()
{
    // Adds no members of its own; registering it still gives the type a distinct class record,
    // with Collider as its base.
    Managed::ClassBuilder<SphereCollider>(kEngineAssemblyFileName, kEngine, "SphereCollider",
                                          Managed::ClassOf<Collider>(), kSealed)
        .Done();
}

void Physics::RegisterManagedClass()
{
    using RaycastPoints = bool (*)(Vector3, Vector3, RaycastHit&, float, int32_t);
    using RaycastRay = bool (*)(Ray, RaycastHit&, float, int32_t);
    using RaycastAllRay = Managed::Array<RaycastHit>* (*)(Ray, float, int32_t);
    using RaycastAllPoints = Managed::Array<RaycastHit>* (*)(Vector3, Vector3, float, int32_t);
    // Raycast and RaycastAll are overloaded, so each needs a cast to an exact function type before
    // its address can be taken. Both overloads go in under the same name and are told apart by
    // their parameters. Internal_Raycast is private in C++ too, which works because this
    // registration is itself a member.
    Managed::ClassBuilder<Physics>(kEngineAssemblyFileName, kEngine, "Physics", nullptr, kSealed)
        .Method<static_cast<RaycastPoints>(&Physics::Raycast)>("Raycast")
        .Method<static_cast<RaycastRay>(&Physics::Raycast)>("Raycast")
        .Method<static_cast<RaycastAllRay>(&Physics::RaycastAll)>("RaycastAll")
        .Method<static_cast<RaycastAllPoints>(&Physics::RaycastAll)>("RaycastAll")
        .Method<&Physics::Internal_Raycast>("Internal_Raycast", kPrivateStaticMethod)
        .Done();
}

void Rigidbody2D::RegisterManagedClass()
{
    Managed::ClassBuilder<Rigidbody2D>(kEngineAssemblyFileName, kEngine, "Rigidbody2D", Managed::ClassOf<Component>(),
                                       kSealed)
        .Done();
}

void Collider2D::RegisterManagedClass()
{
    // Built on Behaviour, where the 3D Collider is built on Component, and left unsealed.
    Managed::ClassBuilder<Collider2D>(kEngineAssemblyFileName, kEngine, "Collider2D", Managed::ClassOf<Behaviour>())
        .Method<&Collider2D::get_attachedRigidbody>("get_attachedRigidbody")
        .Done();
}

void RaycastHit2D::RegisterManagedClass()
{
    // The fields are marked private for the runtime although the C++ struct leaves them public;
    // managed code is meant to go through the accessors listed after them.
    const uint16_t p = Managed::kFieldPrivate;
    Managed::ClassBuilder<RaycastHit2D>(kEngineAssemblyFileName, kEngine, "RaycastHit2D", nullptr, kSealed)
        .Field("m_Centroid", &RaycastHit2D::m_Centroid, p)
        .Field("m_Point", &RaycastHit2D::m_Point, p)
        .Field("m_Normal", &RaycastHit2D::m_Normal, p)
        .Field("m_Distance", &RaycastHit2D::m_Distance, p)
        .Field("m_Fraction", &RaycastHit2D::m_Fraction, p)
        .Field("m_Collider", &RaycastHit2D::m_Collider, p)
        .Method<&RaycastHit2D::get_point>("get_point")
        .Method<&RaycastHit2D::get_normal>("get_normal")
        .Method<&RaycastHit2D::get_fraction>("get_fraction")
        .Method<&RaycastHit2D::get_collider>("get_collider")
        .Method<&RaycastHit2D::get_rigidbody>("get_rigidbody")
        .Method<&RaycastHit2D::get_transform>("get_transform")
        .Done();
}

void Physics2D::RegisterManagedClass()
{
    using Raycast4 = RaycastHit2D (*)(Vector2, Vector2, float, int32_t);
    using Raycast6 = RaycastHit2D (*)(Vector2, Vector2, float, int32_t, float, float);
    // The static field is registered by address while it may still be null, and the list is made
    // after the class is complete. The null test before that makes a repeated registration keep
    // the existing list instead of replacing it.
    Managed::ClassBuilder<Physics2D>(kEngineAssemblyFileName, kEngine, "Physics2D", nullptr, kSealed)
        .StaticField("m_LastDisabledRigidbody2D", &Physics2D::m_LastDisabledRigidbody2D, Managed::kFieldPrivate)
        .Method<static_cast<Raycast4>(&Physics2D::Raycast)>("Raycast")
        .Method<static_cast<Raycast6>(&Physics2D::Raycast)>("Raycast")
        .Method<&Physics2D::RaycastAll>("RaycastAll")
        .Method<&Physics2D::Internal_Raycast>("Internal_Raycast", kPrivateStaticMethod)
        .Done();
    // The static constructor's list.
    if (m_LastDisabledRigidbody2D == nullptr)
        m_LastDisabledRigidbody2D = static_cast<Managed::List<Rigidbody2D*>*>(
            Managed::ListNew(Managed::ListClassOf(Managed::ClassOf<Rigidbody2D>()), 0));
}
} // namespace OrvexEngine
