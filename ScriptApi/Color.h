#pragma once
// OrvexEngine.Color: r, g, b, a floats (nominally 0 to 1), laid out as the engine's ColorRGBAf.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Vector4.h"

#include <cstdint>

namespace OrvexEngine
{
struct Color
{
    float r, g, b, a;

    Color() = default;
    constexpr Color(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}
    constexpr Color(float inR, float inG, float inB) : r(inR), g(inG), b(inB), a(1.0f) {}

    static constexpr Color get_white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color get_black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color get_red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color get_green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color get_blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color get_yellow() { return {1.0f, 0.921568632f, 0.0156862754f, 1.0f}; }

    static Color Lerp(Color from, Color to, float t)
    {
        t = Mathf::Clamp01(t);
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                from.a + (to.a - from.a) * t};
    }

    constexpr operator Vector4() const { return {r, g, b, a}; }

    // False unless `other` is a boxed Color; then exact float equality of each channel.
    bool Equals(Managed::ObjectHeader* other) const;
    int32_t GetHashCode() const;
    // "RGBA(r, g, b, a)" with three decimals.
    Managed::StringObject* ToString() const;

    static void RegisterManagedClass();
};

// Every channel, alpha included.
inline Color operator*(Color c, float d) { return {c.r * d, c.g * d, c.b * d, c.a * d}; }
// The Vector4 inequality of the four channels; the type has no ==.
inline bool operator!=(Color lhs, Color rhs) { return Vector4(lhs) != Vector4(rhs); }
} // namespace OrvexEngine
