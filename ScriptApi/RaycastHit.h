#pragma once
// OrvexEngine.RaycastHit: what a script's raycast reports. The physics layer writes it through its
// own view (ScriptingRaycastHit): 4-byte fields, then the managed Collider (pointer-sized on
// 64-bit) last.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Collider;

struct RaycastHit
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID; // the source triangle of a mesh collider, else -1
    float m_Distance;
    Vector2 m_UV;
    Ref<Collider> m_Collider;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    int32_t get_triangleIndex() const { return m_FaceID; }
    Vector2 get_barycentricCoordinate() const { return m_UV; }
    Ref<Collider> get_collider() const { return m_Collider; }

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
