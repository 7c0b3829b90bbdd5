#pragma once
// OrvexEngine.Color32: four bytes r, g, b, a.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Color.h"

#include <cstdint>

namespace OrvexEngine
{
struct Color32
{
    uint8_t r, g, b, a;

    Color32() = default;
    constexpr Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    // Each channel clamped to 0..1, times 255, truncated (0.999 gives 254); NaN gives 0.
    Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
    operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    static Color32 Lerp(Color32 from, Color32 to, float t);

    // "RGBA(r, g, b, a)" with the bytes as integers.
    Managed::StringObject* ToString() const;

    static void RegisterManagedClass();

private:
    static uint8_t ToByte(float channel)
    {
        if (!(channel >= 0.0f))
            return 0; // below 0, or NaN
        if (channel > 1.0f)
            return 255;
        return static_cast<uint8_t>(channel * 255.0f);
    }
};
static_assert(sizeof(Color32) == 4);
} // namespace OrvexEngine
