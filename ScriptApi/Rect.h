/*
 * Stores a rectangle as a minimum corner and a size, and computes the maximum edges and the centre
 * on each call. Contains builds on those computed edges, so no setter has a cached value to
 * refresh.
 */
#pragma once
// OrvexEngine.Rect: x, y of the minimum corner, width, height.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
struct Rect
{
    // The order and type of these floats matter beyond this struct: PixelAdjustRect passes a Rect
    // to native code as a Rectf by pointer cast.
    float m_XMin, m_YMin, m_Width, m_Height;

    // Leaves the fields unset in a plain local declaration; Rect{} zeroes them.
    Rect() = default;
    constexpr Rect(float left, float top, float width, float height)
        : m_XMin(left), m_YMin(top), m_Width(width), m_Height(height)
    {
    }

    float get_x() const { return m_XMin; }
    // Slides the rectangle with its width kept: on Rect(0, 0, 10, 5), setting 3 moves xMax from 10
    // to 13.
    void set_x(float value) { m_XMin = value; }
    float get_y() const { return m_YMin; }
    void set_y(float value) { m_YMin = value; }
    float get_xMin() const { return m_XMin; }
    float get_yMin() const { return m_YMin; }
    float get_width() const { return m_Width; }
    void set_width(float value) { m_Width = value; }
    float get_height() const { return m_Height; }
    void set_height(float value) { m_Height = value; }
    float get_xMax() const { return m_XMin + m_Width; }
    float get_yMax() const { return m_YMin + m_Height; }
    Vector2 get_position() const { return {m_XMin, m_YMin}; }
    Vector2 get_size() const { return {m_Width, m_Height}; }
    Vector2 get_center() const { return {m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f}; }

    // Minimum inclusive, maximum exclusive; z ignored. A negative size contains nothing.
    bool Contains(Vector2 point) const
    {
        // Rectangles sharing an edge never both claim a point on it: x = 10 is outside Rect(0, 0,
        // 10, 5) but inside one starting at 10.
        return point.x >= m_XMin && point.x < get_xMax() && point.y >= m_YMin && point.y < get_yMax();
    }
    bool Contains(Vector3 point) const { return Contains(Vector2(point.x, point.y)); }

    bool Equals(Managed::ObjectHeader* other) const;
    int32_t GetHashCode() const;
    Managed::StringObject* ToString() const;

    static void RegisterManagedClass();
};

// Exact comparison of the four fields.
inline bool operator==(const Rect& lhs, const Rect& rhs)
{
    return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width &&
           lhs.m_Height == rhs.m_Height;
}
inline bool operator!=(const Rect& lhs, const Rect& rhs) { return !(lhs == rhs); }
} // namespace OrvexEngine
