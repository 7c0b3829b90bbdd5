/*
 * Converts between 32-bit and 16-bit floats with integer arithmetic on their bit patterns. Both
 * directions split off sign, exponent and mantissa, move the exponent by 112, the difference of
 * the two biases, and treat subnormals apart.
 */
#include "Runtime/GraphicsResources/Images/HalfConversion.h"

#include <cstring>

namespace
{
// Copies the bytes, since reading a float through an integer pointer would break the aliasing
// rules.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
} // namespace

uint16_t FloatToHalf(float value)
{
    const uint32_t bits = FloatBits(value);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    uint32_t exponent = (bits >> 23) & 0xffu;
    uint32_t mantissa = bits & 0x7fffffu;
    if ((bits & 0x7fffffffu) == 0)
        return 0;
    // Stops at 141 so that a carry reaches at most exponent 30, still finite. 1.0 has exponent 127
    // and becomes 0x3C00.
    if (exponent >= 113 && exponent <= 141)
    {
        // a carry out of the mantissa steps the exponent up
        return uint16_t((sign | (exponent - 112) << 10) + ((mantissa + 0x1000u) >> 13));
    }
    if (exponent >= 102 && exponent <= 112)
    {
        // Shifts the implicit one into the subnormal's place; 2^-25, exponent 102, rounds up to
        // 0x0001.
        const uint32_t t = (mantissa | 0x800000u) >> (113 - exponent);
        return uint16_t(sign | ((t >> 13) + ((t >> 12) & 1u)));
    }
    if (exponent < 102)
        return 0; // too small even for a subnormal half; the sign is dropped
    if (exponent == 255)
        return uint16_t(sign | 0x7c00u | mantissa >> 13);
    // Only exponents from 142 up arrive here, where rounding may overflow: 65520 carries to
    // exponent 143 and becomes infinity.
    mantissa += 0x1000u;
    if (mantissa & 0x800000u)
    {
        mantissa = 0;
        ++exponent;
    }
    if (exponent - 112 < 31)
        return uint16_t(sign | (exponent - 112) << 10 | mantissa >> 13);
    return uint16_t(sign | 0x7c00u);
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1fu;
    uint32_t mantissa = half & 0x3ffu;
    if (exponent == 31)
        return BitsFloat(sign | 0x7f800000u | mantissa << 13);
    if (exponent != 0)
        return BitsFloat(sign | (exponent + 112) << 23 | mantissa << 13);
    if (mantissa == 0)
        return BitsFloat(sign);
    // subnormal: normalise
    uint32_t e = 113;
    // Ends because the mantissa is not zero: 0x0001 takes ten shifts, leaving e = 103, which is
    // 2^-24.
    while ((mantissa & 0x400u) == 0)
    {
        mantissa <<= 1;
        --e;
    }
    return BitsFloat(sign | e << 23 | (mantissa & 0x3ffu) << 13);
}
