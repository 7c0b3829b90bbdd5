#pragma once
// Render-state values as shaders write them: a literal, or a reference to a material property
// that is read at draw time. Shader passes keep them; the device's recording operations and
// fixed-function texture stages take them as they stand.

#include <cstdint>

namespace ShaderLab
{
// Property id -1: the value is the literal; any other id: the material property of that id.
struct FloatVal
{
    float val = 0.0f;
    int32_t ref = -1;
};

// Four values, or (vector id not -1) the whole vector from that property.
struct VectorVal
{
    FloatVal val[4];
    int32_t ref = -1;
};

} // namespace ShaderLab
