/*
 * Converts colours between float and byte channels, packs bytes into a word, and applies the sRGB
 * curves. The two float-to-byte paths differ in rounding, so exchanging them shifts results by up
 * to one step.
 */
#include "Runtime/PlatformServices/Math/Color.h"

#include <cmath>
#include <cstring>

namespace
{
// 0.5 gives 127.5 + 0.5 = 128, where ToByteTruncated gives 127. Rounding also absorbs the float
// error of ToColorRGBAf, so a byte survives the trip there and back.
uint8_t ToByteRounded(float c)
{
    if (c > 1.0f)
        return 255;
    // A NaN fails both comparisons and lands on 0.
    const float clamped = c > 0.0f ? c : 0.0f;
    return uint8_t(clamped * 255.0f + 0.5f);
}
} // namespace

ColorRGBA32 ColorRGBA32::FromColorRGBAf(const ColorRGBAf& c)
{
    return ColorRGBA32(ToByteRounded(c.r), ToByteRounded(c.g), ToByteRounded(c.b), ToByteRounded(c.a));
}

namespace
{
uint8_t ToByteTruncated(float value)
{
    if (value > 1.0f)
        return 255;
    // NaN fails both tests and gives 0.
    if (!(value > 0.0f))
        return 0;
    return uint8_t(value * 255.0f);
}
} // namespace

ColorRGBA32 ColorRGBAfToRGBA32(const ColorRGBAf& c)
{
    return ColorRGBA32(ToByteTruncated(c.r), ToByteTruncated(c.g), ToByteTruncated(c.b), ToByteTruncated(c.a));
}

ColorRGBAf ColorRGBA32::ToColorRGBAf() const
{
    return ColorRGBAf(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f);
}

// Copying bytes avoids shifts, so the word's value follows the machine's byte order: 1, 2, 3, 4
// reads as 0x04030201 on little-endian.
uint32_t ColorRGBA32::GetUInt32() const
{
    const unsigned char bytes[4] = {r, g, b, a};
    uint32_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

ColorRGBA32 ColorRGBA32::FromUInt32(uint32_t word)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &word, sizeof(word));
    return ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// 0.5 gives about 0.214. Negative input stays negative through the linear part, while
// LinearToGammaSpace flattens it to 0, so negatives do not survive a round trip.
float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return powf((value + 0.055f) / 1.055f, 2.4f);
    return powf(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    // 0.41666 rather than 1/2.4: the shaders use the same truncated exponent.
    if (value < 1.0f)
        return 1.055f * powf(value, 0.41666f) - 0.055f;
    return powf(value, 0.45454547f);
}

ColorRGBAf ColorRGBAf::GammaToLinearSpace() const
{
    // The leading :: is needed: inside the member, the plain name would find the member itself,
    // which takes no argument.
    return ColorRGBAf(::GammaToLinearSpace(r), ::GammaToLinearSpace(g), ::GammaToLinearSpace(b), a);
}

ColorRGBAf ColorRGBAf::LinearToGammaSpace() const
{
    return ColorRGBAf(::LinearToGammaSpace(r), ::LinearToGammaSpace(g), ::LinearToGammaSpace(b), a);
}
