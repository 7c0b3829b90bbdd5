#pragma once
// The reflection record a renderer is drawn with: up to two probes' cube maps and boxes and the
// weight of the first. A plain record of 31 four-byte words and nothing else, so the render loops
// compare two records word for word to skip re-sending an unchanged one.

#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <cstring>

struct ReflectionProbeBlendEntry
{
    Vector3f boxCenter;
    Vector3f boxExtents; // half sizes
    uint32_t texture;    // device texture ID
    float decodeValues[4];
    Vector3f probePosition;
    float boxProjection; // 1 on, 0 off
};

struct ReflectionProbeBlendData
{
    ReflectionProbeBlendEntry probes[2];
    float blendFactor; // the weight of probe 0; probe 1 gets the rest

    void Clear() { std::memset(this, 0, sizeof(*this)); }
    bool SameAs(const ReflectionProbeBlendData& other) const
    {
        return std::memcmp(this, &other, sizeof(*this)) == 0;
    }
};

static_assert(sizeof(ReflectionProbeBlendEntry) == 15 * 4, "fifteen words per probe");
static_assert(sizeof(ReflectionProbeBlendData) == 31 * 4, "compared word for word");
