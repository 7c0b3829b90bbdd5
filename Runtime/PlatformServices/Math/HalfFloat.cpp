/*
 * Converts floats to half floats by splitting off sign, exponent and mantissa and looking up a
 * base and a shift per exponent, using one shared converter.
 */
#include "Runtime/PlatformServices/Math/HalfFloat.h"

#include <cstring>

namespace
{
// Built by the compiler: there is no first use to race on.
constinit FloatToHalfConverter gFloatToHalfConverter;
} // namespace

void BuildFloatToHalfTables(FloatToHalfConverter& converter)
{
    converter.Build();
}

FloatToHalfConverter& GetFloatToHalfConverter()
{
    return gFloatToHalfConverter;
}

uint16_t FloatToHalfConverter::Convert(float value) const
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x007FFFFF;
    const uint32_t sign = (bits >> 16) & 0x8000;
    // For -1.5 the exponent 127 gives base 0x3C00 and shift 13, the mantissa 0x400000 becomes
    // 0x200, and the sign 0x8000 makes 0xBE00.
    return uint16_t(sign | m_Base[exponent] | (mantissa >> m_Shift[exponent]));
}

void FloatToHalfConverter::ConvertArray(size_t count, const float* source, uint16_t* destination)
{
    if (!m_Initialized)
        Build();
    for (size_t i = 0; i < count; ++i)
        destination[i] = Convert(source[i]);
}
