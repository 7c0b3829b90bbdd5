#pragma once
// OrvexEngine.Ray: an origin and a direction (unit length when built by the constructor), laid
// out as the engine's Ray.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Vector3.h"

namespace OrvexEngine
{
struct Ray
{
    Vector3 m_Origin;
    Vector3 m_Direction;

    Ray() = default;
    // The direction is normalised (zero when shorter than kEpsilon).
    Ray(Vector3 origin, Vector3 direction) : m_Origin(origin), m_Direction(Vector3::Normalize(direction)) {}

    Vector3 get_origin() const { return m_Origin; }
    Vector3 get_direction() const { return m_Direction; }
    Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }
    // "Origin: (x, y, z), Dir: (x, y, z)".
    Managed::StringObject* ToString() const;

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
