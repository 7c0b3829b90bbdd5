#pragma once
// The engine's colour-over-time value: up to eight colour keys and eight alpha keys on a 16-bit
// time scale (0 start, 65535 end), and the integer form particle code samples per particle.

#include "Runtime/PlatformServices/Math/Color.h"

#include <cstdint>

class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    // Two white colour keys and two opaque alpha keys at 0 and 65535.
    Gradient();

    // Brings what a read stored into the shape the rest of the engine relies on: counts below 2
    // become 2 (key 1 copies key 0, times 0 and 65535), counts above 8 become 8. Every serialized
    // read of a gradient ends with this.
    void RepairAfterRead();

    // Key i's r, g, b are colour key i; key i's a is alpha key i.
    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

class OptimizedGradient
{
public:
    static constexpr int kMaxTimes = 16;

    // Evaluates the gradient at the union of its key times with 8-bit fixed-point blends.
    void Build(const Gradient& gradient);

    ColorRGBA32 m_Colors[kMaxTimes];
    uint32_t m_Times[kMaxTimes];
    // For i >= 1: 16777216 / (times[i] - times[i - 1]) + 1, a zero difference counting as 1.
    uint32_t m_Reciprocals[kMaxTimes];
    uint32_t m_Count = 0;
};
