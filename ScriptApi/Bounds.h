/*
 * Stores only center and half size; size, min and max are worked out from those two fields on each
 * call, so there is no cached corner to keep in step. Changes made through a corner, and both
 * Encapsulate overloads, end in SetMinMax, which rebuilds both fields together. The private
 * statics come in pairs for each native query, and the INTERNAL_CALL one of a pair takes its
 * structs by reference.
 */
#pragma once
// OrvexEngine.Bounds: an axis-aligned box, center and extents (half the size), laid out as the
// engine's AABB. Containment, distance, closest point and the ray test are the engine's natives.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Bounds
{
    Vector3 m_Center;
    Vector3 m_Extents;

    Bounds() = default;
    // Takes the full size, not the extents: a size of (2, 4, 6) is stored as extents (1, 2, 3).
    Bounds(Vector3 center, Vector3 size) : m_Center(center), m_Extents(size * 0.5f) {}

    Vector3 get_center() const { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 get_extents() const { return m_Extents; }
    void set_extents(Vector3 value) { m_Extents = value; }
    Vector3 get_size() const { return m_Extents + m_Extents; }
    void set_size(Vector3 value) { m_Extents = value * 0.5f; }
    Vector3 get_min() const { return m_Center - m_Extents; }
    // Moves one corner and holds the other. With min -1 and max 1 on an axis, set_min(-3) gives
    // extent 2 and center -1, so max is still 1.
    void set_min(Vector3 value) { SetMinMax(value, get_max()); }
    Vector3 get_max() const { return m_Center + m_Extents; }
    void set_max(Vector3 value) { SetMinMax(get_min(), value); }
    // Does not sort its arguments: where min is above max, the extent on that axis comes out
    // negative.
    void SetMinMax(Vector3 min, Vector3 max)
    {
        m_Extents = (max - min) * 0.5f;
        // Uses the extents just written, so this line has to stay after the one above.
        m_Center = min + m_Extents;
    }
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point)); }
    void Encapsulate(Bounds bounds)
    {
        // Two opposite corners are enough, because the box is aligned to the axes and its other
        // corners mix the same coordinates.
        Encapsulate(bounds.m_Center - bounds.m_Extents);
        Encapsulate(bounds.m_Center + bounds.m_Extents);
    }
    void Expand(float amount)
    {
        // The amount is growth of the whole size, so 2 moves each face outward by 1; a negative
        // amount shrinks the box.
        amount *= 0.5f;
        m_Extents = m_Extents + Vector3(amount, amount, amount);
    }
    void Expand(Vector3 amount) { m_Extents = m_Extents + amount * 0.5f; }
    // Touching boxes intersect; a NaN gives false.
    bool Intersects(Bounds bounds) const;
    // Faces included.
    bool Contains(Vector3 point) const;
    float SqrDistance(Vector3 point) const;
    Vector3 ClosestPoint(Vector3 point) const;
    // The slab test; distance is negative when the origin lies inside.
    bool IntersectRay(Ray ray) const;
    bool IntersectRay(Ray ray, float& distance) const;

    bool Equals(Managed::ObjectHeader* other) const;
    int32_t GetHashCode() const;
    Managed::StringObject* ToString() const;
    Managed::StringObject* ToString(Managed::StringObject* format) const;

    static void RegisterManagedClass();

private:
    static bool Internal_Contains(Bounds m, Vector3 point);
    static bool INTERNAL_CALL_Internal_Contains(Bounds& m, Vector3& point);
    static float Internal_SqrDistance(Bounds m, Vector3 point);
    static float INTERNAL_CALL_Internal_SqrDistance(Bounds& m, Vector3& point);
    static bool Internal_IntersectRay(Ray& ray, Bounds& bounds, float& distance);
    static bool INTERNAL_CALL_Internal_IntersectRay(Ray& ray, Bounds& bounds, float& distance);
    static Vector3 Internal_GetClosestPoint(Bounds bounds, Vector3 point);
    static Vector3 INTERNAL_CALL_Internal_GetClosestPoint(Bounds& bounds, Vector3& point);
};

inline bool operator==(const Bounds& lhs, const Bounds& rhs)
{
    return lhs.m_Center == rhs.m_Center && lhs.m_Extents == rhs.m_Extents;
}
inline bool operator!=(const Bounds& lhs, const Bounds& rhs) { return !(lhs == rhs); }
} // namespace OrvexEngine
