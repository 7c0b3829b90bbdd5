/*
 * Gives the Rect, Ray and Plane value types their boxed equality, hashing, text and plane
 * intersection, and publishes them to scripts. Each RegisterManagedClass hands a ClassBuilder the
 * field offsets and bound methods of its type, and the chain takes effect as a unit ending in
 * Done. Scripts reach Rect equality by two routes: Equals compares the boxed argument through
 * SingleEquals, while the operators use the C++ comparison.
 */
#include "ScriptApi/Rect.h"

#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/Plane.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
bool Rect::Equals(Managed::ObjectHeader* other) const
{
    // A null result covers an argument that does not unbox to a Rect, so it has to be tested
    // before any field is read.
    const Rect* o = ValueTypes::UnboxIf<Rect>(other);
    return o != nullptr && Managed::SingleEquals(m_XMin, o->m_XMin) && Managed::SingleEquals(m_YMin, o->m_YMin) &&
           Managed::SingleEquals(m_Width, o->m_Width) && Managed::SingleEquals(m_Height, o->m_Height);
}

int32_t Rect::GetHashCode() const
{
    using ValueTypes::Hash;
    // The differing shifts keep equal fields from cancelling under XOR: unshifted, Rect(1, 1, 1,
    // 1) would hash to 0. A field added to Equals may be left out here, but a field Equals ignores
    // must not be hashed, or equal rects could get different hashes.
    return Hash(m_XMin) ^ ValueTypes::ShiftLeft(Hash(m_Width), 2) ^ (Hash(m_YMin) >> 2) ^ (Hash(m_Height) >> 1);
}

Managed::StringObject* Rect::ToString() const
{
    using ValueTypes::BoxFloat;
    // F2 prints two decimals, so rects that Equals tells apart can read the same: x 1.001 and
    // 1.002 both print as 1.00.
    return Managed::StringFormat("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})",
                                 {BoxFloat(m_XMin), BoxFloat(m_YMin), BoxFloat(m_Width), BoxFloat(m_Height)});
}

Managed::StringObject* Ray::ToString() const
{
    return Managed::StringFormat("Origin: {0}, Dir: {1}", {Managed::Box(Managed::ClassOf<Vector3>(), &m_Origin),
                                                          Managed::Box(Managed::ClassOf<Vector3>(), &m_Direction)});
}

// Solves Dot(origin + t * direction, normal) + distance = 0 for t, which is b / a. With normal (0,
// 1, 0), distance 0, origin (0, 5, 0) and direction (0, -1, 0), a is -1, b is -5 and enter is 5.
// Pointing the ray up gives enter -5 and false, so a caller can still read how far behind the
// origin the plane lies.
bool Plane::Raycast(Ray ray, float& enter) const
{
    const float a = Vector3::Dot(ray.m_Direction, m_Normal);
    const float b = -Vector3::Dot(ray.m_Origin, m_Normal) - m_Distance;
    // A ray almost parallel to the plane would divide by about zero; it reports 0 and no hit
    // instead.
    if (Mathf::Approximately(a, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    enter = b / a;
    // A ray that starts exactly on the plane has enter 0 and counts as a miss.
    return enter > 0.0f;
}

namespace
{
// Free functions with by-value parameters, which give the op_ registrations below a plain address
// to bind; they have no instance, hence the static flag there.
bool RectEquality(Rect a, Rect b) { return a == b; }
bool RectInequality(Rect a, Rect b) { return a != b; }
} // namespace

void Rect::RegisterManagedClass()
{
    using namespace Managed;
    using R = Rect;
    const uint16_t s = kMethodPublic | kMethodStatic;
    const uint16_t overriding = kMethodPublic | kMethodVirtual;
    const uint16_t p = kFieldPrivate;
    // Of the properties, x, y, width and height have setters; the edges, position, size and centre
    // are bound for reading only.
    ClassBuilder<R>(kEngineAssemblyFileName, kEngine, "Rect", nullptr, kSealed)
        .Field("m_XMin", &R::m_XMin, p)
        .Field("m_YMin", &R::m_YMin, p)
        .Field("m_Width", &R::m_Width, p)
        .Field("m_Height", &R::m_Height, p)
        .Method<&R::get_x>("get_x")
        .Method<&R::set_x>("set_x")
        .Method<&R::get_y>("get_y")
        .Method<&R::set_y>("set_y")
        .Method<&R::get_xMin>("get_xMin")
        .Method<&R::get_yMin>("get_yMin")
        .Method<&R::get_width>("get_width")
        .Method<&R::set_width>("set_width")
        .Method<&R::get_height>("get_height")
        .Method<&R::set_height>("set_height")
        .Method<&R::get_xMax>("get_xMax")
        .Method<&R::get_yMax>("get_yMax")
        .Method<&R::get_position>("get_position")
        .Method<&R::get_size>("get_size")
        .Method<&R::get_center>("get_center")
        .Method<static_cast<bool (R::*)(Vector2) const>(&R::Contains)>("Contains")
        .Method<static_cast<bool (R::*)(Vector3) const>(&R::Contains)>("Contains")
        .Method<&RectEquality>("op_Equality", s)
        .Method<&RectInequality>("op_Inequality", s)
        .Method<&R::Equals>("Equals", overriding)
        .Method<&R::GetHashCode>("GetHashCode", overriding)
        .Method<&R::ToString>("ToString", overriding)
        .Done();
}

void Ray::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t p = kFieldPrivate;
    ClassBuilder<Ray>(kEngineAssemblyFileName, kEngine, "Ray", nullptr, kSealed)
        .Field("m_Origin", &Ray::m_Origin, p)
        .Field("m_Direction", &Ray::m_Direction, p)
        .Method<&Ray::get_origin>("get_origin")
        .Method<&Ray::get_direction>("get_direction")
        .Method<&Ray::GetPoint>("GetPoint")
        .Method<&Ray::ToString>("ToString", kMethodPublic | kMethodVirtual)
        .Done();
}

void Plane::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t p = kFieldPrivate;
    ClassBuilder<Plane>(kEngineAssemblyFileName, kEngine, "Plane", nullptr, kSealed)
        .Field("m_Normal", &Plane::m_Normal, p)
        .Field("m_Distance", &Plane::m_Distance, p)
        .Method<&Plane::get_normal>("get_normal")
        .Method<&Plane::get_distance>("get_distance")
        .Method<&Plane::Raycast>("Raycast")
        .Done();
}
} // namespace OrvexEngine
