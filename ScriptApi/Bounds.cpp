/*
 * Gives scripts their bounding box by passing the geometric queries to native code and doing the
 * rest here. A query goes from the public method through an Internal_ function, which takes the
 * box by value or reference, to an INTERNAL_CALL_ function that converts the arguments to native
 * types and calls through a file-wide slot. The conversions copy raw bytes, so they depend on the
 * layout checks at the top. Overlap, equality, hashing and text need no slot, and
 * RegisterManagedClass publishes all of it to the managed runtime under the script names.
 */
#include "ScriptApi/Bounds.h"

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <bit>
#include <cstddef>

namespace OrvexEngine
{
// std::bit_cast already refuses types of different size, but it would accept swapped members. The
// offset checks stop the build if centre and extents ever trade places on one side.
static_assert(sizeof(Bounds) == sizeof(AABB));
static_assert(offsetof(Bounds, m_Center) == offsetof(AABB, m_Center) &&
              offsetof(Bounds, m_Extents) == offsetof(AABB, m_Extent));
// Inside this namespace a bare Ray is the script type, and the leading :: selects the native one.
static_assert(sizeof(OrvexEngine::Ray) == sizeof(::Ray));
static_assert(offsetof(OrvexEngine::Ray, m_Origin) == offsetof(::Ray, origin) &&
              offsetof(OrvexEngine::Ray, m_Direction) == offsetof(::Ray, direction));

namespace
{
// The string is the key by which the native is found, so it must match the managed signature to
// the letter. The C++ signature beside it lists the native types that are really passed, and the
// compiler cannot check one against the other.
InternalCallSlot<bool(AABB*, Vector3f*)> s_BoundsContains{
    "OrvexEngine.Bounds::INTERNAL_CALL_Internal_Contains(OrvexEngine.Bounds&,OrvexEngine.Vector3&)"};
InternalCallSlot<float(AABB*, Vector3f*)> s_BoundsSqrDistance{
    "OrvexEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance(OrvexEngine.Bounds&,OrvexEngine.Vector3&)"};
InternalCallSlot<bool(::Ray*, AABB*, float*)> s_BoundsIntersectRay{
    "OrvexEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay(OrvexEngine.Ray&,OrvexEngine.Bounds&,System.Single&)"};
// The result comes back through an extra leading pointer that the managed signature does not
// mention; the remaining two arguments follow in the key's order.
InternalCallSlot<void(Vector3f*, AABB*, Vector3f*)> s_BoundsClosestPoint{
    "OrvexEngine.Bounds::INTERNAL_CALL_Internal_GetClosestPoint(OrvexEngine.Bounds&,OrvexEngine.Vector3&)"};
} // namespace

bool Bounds::Intersects(Bounds bounds) const
{
    const Vector3 aMin = get_min(), aMax = get_max(), bMin = bounds.get_min(), bMax = bounds.get_max();
    // Two boxes overlap only if their ranges overlap on all three axes. The comparisons are
    // inclusive, so touching counts: x ranges 0 to 1 and 1 to 2 pass because 1 >= 1, while 0 to 1
    // and 1.5 to 2 fail. A NaN in any bound used makes the result false.
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.y <= bMax.y && aMax.y >= bMin.y && aMin.z <= bMax.z &&
           aMax.z >= bMin.z;
}

bool Bounds::INTERNAL_CALL_Internal_Contains(Bounds& m, Vector3& point)
{
    // The native gets pointers to these local copies, so nothing it writes there can reach the
    // caller's box or point.
    AABB box = std::bit_cast<AABB>(m);
    Vector3f p = std::bit_cast<Vector3f>(point);
    return s_BoundsContains(&box, &p);
}
// The by-value parameters matter: the public method is const, and the copies give the next layer
// the non-const references it asks for.
bool Bounds::Internal_Contains(Bounds m, Vector3 point)
{
    return INTERNAL_CALL_Internal_Contains(m, point);
}
bool Bounds::Contains(Vector3 point) const
{
    return Internal_Contains(*this, point);
}

float Bounds::INTERNAL_CALL_Internal_SqrDistance(Bounds& m, Vector3& point)
{
    AABB box = std::bit_cast<AABB>(m);
    Vector3f p = std::bit_cast<Vector3f>(point);
    // The distance is squared, so a caller checking for a range of 3 has to compare against 9.
    return s_BoundsSqrDistance(&box, &p);
}
float Bounds::Internal_SqrDistance(Bounds m, Vector3 point)
{
    return INTERNAL_CALL_Internal_SqrDistance(m, point);
}
float Bounds::SqrDistance(Vector3 point) const
{
    return Internal_SqrDistance(*this, point);
}

bool Bounds::INTERNAL_CALL_Internal_IntersectRay(Ray& ray, Bounds& bounds, float& distance)
{
    ::Ray r = std::bit_cast<::Ray>(ray);
    AABB box = std::bit_cast<AABB>(bounds);
    // Unlike the ray and the box, distance is not copied: the native writes straight into the
    // caller's float.
    return s_BoundsIntersectRay(&r, &box, &distance);
}
bool Bounds::Internal_IntersectRay(Ray& ray, Bounds& bounds, float& distance)
{
    return INTERNAL_CALL_Internal_IntersectRay(ray, bounds, distance);
}
bool Bounds::IntersectRay(Ray ray) const
{
    // The native needs somewhere to put the distance, which this overload then drops.
    float distance = 0.0f;
    // A const method cannot bind *this to the Bounds& below, hence the copy; ray is already a copy
    // of its own.
    Bounds self = *this;
    return Internal_IntersectRay(ray, self, distance);
}
bool Bounds::IntersectRay(Ray ray, float& distance) const
{
    Bounds self = *this;
    // This overload does not set distance itself, so after a miss it holds whatever the native
    // left in it.
    return Internal_IntersectRay(ray, self, distance);
}

Vector3 Bounds::INTERNAL_CALL_Internal_GetClosestPoint(Bounds& bounds, Vector3& point)
{
    AABB box = std::bit_cast<AABB>(bounds);
    Vector3f p = std::bit_cast<Vector3f>(point);
    // Serves purely as the target of the native's leading pointer, and is read only after the
    // call.
    Vector3f out;
    s_BoundsClosestPoint(&out, &box, &p);
    return std::bit_cast<Vector3>(out);
}
Vector3 Bounds::Internal_GetClosestPoint(Bounds bounds, Vector3 point)
{
    return INTERNAL_CALL_Internal_GetClosestPoint(bounds, point);
}
Vector3 Bounds::ClosestPoint(Vector3 point) const
{
    return Internal_GetClosestPoint(*this, point);
}

bool Bounds::Equals(Managed::ObjectHeader* other) const
{
    // A null or an object that is not a boxed Bounds yields a null pointer here, so the answer is
    // false and no exception is raised.
    const Bounds* b = ValueTypes::UnboxIf<Bounds>(other);
    if (b == nullptr)
        return false;
    // Vector3::Equals takes an object, so both vectors have to be boxed, which costs two
    // allocations per comparison. The parts are compared by that method and not by the operator
    // behind op_Equality, so the two need not agree on nearly equal boxes.
    Managed::ObjectHeader* center = Managed::Box(Managed::ClassOf<Vector3>(), &b->m_Center);
    Managed::ObjectHeader* extents = Managed::Box(Managed::ClassOf<Vector3>(), &b->m_Extents);
    return m_Center.Equals(center) && m_Extents.Equals(extents);
}

int32_t Bounds::GetHashCode() const
{
    // The shift makes the order of the two parts count. With part hashes 5 and 3 the result is 5 ^
    // 12 = 9, and swapped it is 3 ^ 20 = 23; without the shift both would give 6, and a box with
    // equal centre and extents would hash to 0.
    return m_Center.GetHashCode() ^ ValueTypes::ShiftLeft(m_Extents.GetHashCode(), 2);
}

Managed::StringObject* Bounds::ToString() const
{
    Managed::ClassRecord* v = Managed::ClassOf<Vector3>();
    // The vectors go in as boxed objects, which leaves turning them into text to the formatter.
    return Managed::StringFormat("Center: {0}, Extents: {1}", {Managed::Box(v, &m_Center), Managed::Box(v, &m_Extents)});
}

Managed::StringObject* Bounds::ToString(Managed::StringObject* format) const
{
    // Here each vector is turned into text first, since the format applies to its components and
    // not to the sentence around them.
    return Managed::StringFormat("Center: {0}, Extents: {1}", {m_Center.ToString(format), m_Extents.ToString(format)});
}

namespace
{
// These give each operator a plain named function with an address of its own, which the Method
// template argument below requires.
bool BoundsEquality(Bounds a, Bounds b) { return a == b; }
bool BoundsInequality(Bounds a, Bounds b) { return a != b; }
} // namespace

void Bounds::RegisterManagedClass()
{
    using namespace Managed;
    using B = Bounds;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // Used for Equals, GetHashCode and the ToString without arguments, which replace
    // System.Object's virtual methods. The ToString that takes a format is a separate overload and
    // is registered without it.
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    const uint16_t p = kFieldPrivate;
    const uint16_t ps = kPrivateStaticMethod;
    // Where a name has several overloads, the static_cast picks one, because the bare member
    // address would be ambiguous as a template argument. The Internal_ and INTERNAL_CALL_ steps
    // are registered as private static, so scripts see only the public methods in front of them.
    ClassBuilder<B>(kEngineAssemblyFileName, kEngine, "Bounds", nullptr, kSealed)
        .Field("m_Center", &B::m_Center, p)
        .Field("m_Extents", &B::m_Extents, p)
        .Method<&B::get_center>("get_center")
        .Method<&B::set_center>("set_center")
        .Method<&B::get_extents>("get_extents")
        .Method<&B::set_extents>("set_extents")
        .Method<&B::get_size>("get_size")
        .Method<&B::set_size>("set_size")
        .Method<&B::get_min>("get_min")
        .Method<&B::set_min>("set_min")
        .Method<&B::get_max>("get_max")
        .Method<&B::set_max>("set_max")
        .Method<&B::SetMinMax>("SetMinMax")
        .Method<static_cast<void (B::*)(Vector3)>(&B::Encapsulate)>("Encapsulate")
        .Method<static_cast<void (B::*)(Bounds)>(&B::Encapsulate)>("Encapsulate")
        .Method<static_cast<void (B::*)(float)>(&B::Expand)>("Expand")
        .Method<static_cast<void (B::*)(Vector3)>(&B::Expand)>("Expand")
        .Method<&B::Intersects>("Intersects")
        .Method<&B::Contains>("Contains")
        .Method<&B::SqrDistance>("SqrDistance")
        .Method<&B::ClosestPoint>("ClosestPoint")
        .Method<static_cast<bool (B::*)(Ray) const>(&B::IntersectRay)>("IntersectRay")
        .Method<static_cast<bool (B::*)(Ray, float&) const>(&B::IntersectRay)>("IntersectRay")
        .Method<&B::Internal_Contains>("Internal_Contains", ps)
        .Method<&B::INTERNAL_CALL_Internal_Contains>("INTERNAL_CALL_Internal_Contains", ps)
        .Method<&B::Internal_SqrDistance>("Internal_SqrDistance", ps)
        .Method<&B::INTERNAL_CALL_Internal_SqrDistance>("INTERNAL_CALL_Internal_SqrDistance", ps)
        .Method<&B::Internal_IntersectRay>("Internal_IntersectRay", ps)
        .Method<&B::INTERNAL_CALL_Internal_IntersectRay>("INTERNAL_CALL_Internal_IntersectRay", ps)
        .Method<&B::Internal_GetClosestPoint>("Internal_GetClosestPoint", ps)
        .Method<&B::INTERNAL_CALL_Internal_GetClosestPoint>("INTERNAL_CALL_Internal_GetClosestPoint", ps)
        .Method<&BoundsEquality>("op_Equality", s)
        .Method<&BoundsInequality>("op_Inequality", s)
        .Method<&B::Equals>("Equals", overriding)
        .Method<&B::GetHashCode>("GetHashCode", overriding)
        .Method<static_cast<StringObject* (B::*)() const>(&B::ToString)>("ToString", overriding)
        .Method<static_cast<StringObject* (B::*)(StringObject*) const>(&B::ToString)>("ToString")
        .Done();
}
} // namespace OrvexEngine
