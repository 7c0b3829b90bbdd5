#pragma once
// The height field that the physics module makes for a terrain (IPhysics::CreateHeightField):
// the description the terrain hands over and the handle it gets back and owns.

#include <cstdint>

struct PhysicsHeightFieldDesc
{
    uint32_t rows = 0;    // samples along x
    uint32_t columns = 0; // samples along z
    // 1: a 16-bit height in the low half of each 32-bit sample, material and tessellation bits above.
    int32_t format = 1;
    uint32_t sampleStride = 4; // bytes
    const void* samples = nullptr;
    float thickness = -1.0f;
    float convexEdgeThreshold = 4.0f;
    uint32_t flags = 0;
};

// Owned by whoever asked for it; Release frees it (the module's own object).
struct PhysicsHeightField
{
    virtual void Release() = 0;

protected:
    virtual ~PhysicsHeightField() = default;
};
