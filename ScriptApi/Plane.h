#pragma once
// OrvexEngine.Plane: a unit normal and the distance that puts the plane through its point.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Vector3.h"

namespace OrvexEngine
{
struct Plane
{
    Vector3 m_Normal;
    float m_Distance;

    Plane() = default;
    Plane(Vector3 inNormal, Vector3 inPoint)
        : m_Normal(Vector3::Normalize(inNormal)), m_Distance(-Vector3::Dot(m_Normal, inPoint))
    {
    }

    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    // True for a hit in front of the origin; enter is the distance along the ray (negative behind,
    // 0 for a ray parallel to the plane).
    bool Raycast(Ray ray, float& enter) const;

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
