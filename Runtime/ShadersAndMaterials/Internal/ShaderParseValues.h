#pragma once
// Plain forms of render-state values for the parser's value union (which takes no constructors).

#include <cstdint>

namespace ShaderLab
{
struct ParseValue
{
    float value;
    int32_t propertyId;
};

struct ParseColor
{
    ParseValue component[4];
    int32_t vectorId;
};

} // namespace ShaderLab
