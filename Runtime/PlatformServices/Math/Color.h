#pragma once
// The engine's two colour records: four floats (lighting, materials) and four bytes (vertex
// colours, gradient keys), with the conversions between them and between gamma and linear space.

#include <cstdint>

struct ColorRGBAf
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr ColorRGBAf() = default;
    constexpr ColorRGBAf(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha)
    {
    }

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    ColorRGBAf& operator+=(const ColorRGBAf& o)
    {
        r += o.r;
        g += o.g;
        b += o.b;
        a += o.a;
        return *this;
    }
    ColorRGBAf& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }

    // Red, green and blue converted (alpha kept), by the per-channel rules below.
    ColorRGBAf GammaToLinearSpace() const;
    ColorRGBAf LinearToGammaSpace() const;
};

inline bool operator==(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
inline bool operator!=(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return !(x == y);
}
inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
// Component-wise product (tinting).
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& x, float s)
{
    return ColorRGBAf(x.r * s, x.g * s, x.b * s, x.a * s);
}
inline ColorRGBAf operator*(float s, const ColorRGBAf& x)
{
    return x * s;
}

// Four bytes r, g, b, a in this order in memory (r is the lowest byte of the little-endian word).
struct ColorRGBA32
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha)
    {
    }

    // Per channel: 255 above 1, else the truncation of max(0, c) * 255 + 0.5.
    static ColorRGBA32 FromColorRGBAf(const ColorRGBAf& c);
    // Each byte over 255.
    ColorRGBAf ToColorRGBAf() const;

    // The four bytes as one word in memory order (the serialized "rgba").
    uint32_t GetUInt32() const;
    static ColorRGBA32 FromUInt32(uint32_t word);
};

inline bool operator==(const ColorRGBA32& x, const ColorRGBA32& y)
{
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
inline bool operator!=(const ColorRGBA32& x, const ColorRGBA32& y)
{
    return !(x == y);
}

// Per channel: below 0 gives 0, above 1 gives 255, else the value times 255 truncated (no
// rounding, unlike FromColorRGBAf; halos and particles use it).
ColorRGBA32 ColorRGBAfToRGBA32(const ColorRGBAf& color);

static_assert(sizeof(ColorRGBAf) == 16 && sizeof(ColorRGBA32) == 4, "colour records are stored as they are");

// sRGB to linear: x <= 0.04045 -> x / 12.92; x < 1 -> ((x + 0.055) / 1.055)^2.4; else x^2.2.
float GammaToLinearSpace(float value);
// Linear to sRGB: x <= 0 -> 0; x <= 0.0031308 -> 12.92 x; x < 1 -> 1.055 x^0.41666 - 0.055;
// else x^0.45454547.
float LinearToGammaSpace(float value);
