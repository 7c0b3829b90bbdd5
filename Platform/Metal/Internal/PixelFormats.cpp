/*
 * Holds a table of pixel formats and does the pixel arithmetic that clears and mip generation
 * need. GetPixelFormatInfo finds a format's row, and the other functions take that row to learn
 * block sizes and channel layout. Clears go through EncodeClearPixel, which writes values from 0
 * to 1 scaled to the storage type, while AverageLevel reads and writes raw stored values. Both end
 * in WriteChannel, whose last argument tells the two scales apart. Nothing here changes shared
 * state, so no lock is needed for the table.
 */
#include "Platform/Metal/Internal/PixelFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Metal::Internal
{
namespace
{
using K = ChannelKind;
// Slots in the six-value clear array, and the numbers used in the table's channel lists. The
// callers that fill the array must keep this order.
constexpr int R = 0, G = 1, B = 2, A = 3, D = 4, S = 5;

// Columns follow PixelFormatInfo: bytes per block, block width and height, minimum blocks per
// axis, channel kind, channel count, channels in memory order, depth, stencil. Compressed rows
// stop early and so keep kind None and no channels.
const PixelFormatInfo kFormats[] = {
    {PixelFormat::A8Unorm, 1, 1, 1, 1, K::Unorm8, 1, {A}},
    {PixelFormat::R8Unorm, 1, 1, 1, 1, K::Unorm8, 1, {R}},
    {PixelFormat::R8Unorm_sRGB, 1, 1, 1, 1, K::Unorm8, 1, {R}},
    {PixelFormat::R16Unorm, 2, 1, 1, 1, K::Unorm16, 1, {R}},
    {PixelFormat::R16Float, 2, 1, 1, 1, K::Half, 1, {R}},
    {PixelFormat::B5G6R5Unorm, 2, 1, 1, 1, K::None, 0, {}},
    {PixelFormat::A1BGR5Unorm, 2, 1, 1, 1, K::None, 0, {}},
    {PixelFormat::ABGR4Unorm, 2, 1, 1, 1, K::None, 0, {}},
    {PixelFormat::R32Sint, 4, 1, 1, 1, K::None, 0, {}},
    {PixelFormat::R32Float, 4, 1, 1, 1, K::Float, 1, {R}},
    {PixelFormat::RG16Float, 4, 1, 1, 1, K::Half, 2, {R, G}},
    {PixelFormat::RGBA8Unorm, 4, 1, 1, 1, K::Unorm8, 4, {R, G, B, A}},
    {PixelFormat::RGBA8Unorm_sRGB, 4, 1, 1, 1, K::Unorm8, 4, {R, G, B, A}},
    {PixelFormat::BGRA8Unorm, 4, 1, 1, 1, K::Unorm8, 4, {B, G, R, A}},
    {PixelFormat::BGRA8Unorm_sRGB, 4, 1, 1, 1, K::Unorm8, 4, {B, G, R, A}},
    {PixelFormat::RGB10A2Unorm, 4, 1, 1, 1, K::None, 0, {}},
    {PixelFormat::RG11B10Float, 4, 1, 1, 1, K::None, 0, {}},
    {PixelFormat::RG32Sint, 8, 1, 1, 1, K::None, 0, {}},
    {PixelFormat::RG32Float, 8, 1, 1, 1, K::Float, 2, {R, G}},
    {PixelFormat::RGBA16Float, 8, 1, 1, 1, K::Half, 4, {R, G, B, A}},
    {PixelFormat::RGBA32Sint, 16, 1, 1, 1, K::None, 0, {}},
    {PixelFormat::RGBA32Float, 16, 1, 1, 1, K::Float, 4, {R, G, B, A}},
    {PixelFormat::PVRTC_RGB_2BPP, 8, 8, 4, 2},
    {PixelFormat::PVRTC_RGB_2BPP_sRGB, 8, 8, 4, 2},
    {PixelFormat::PVRTC_RGB_4BPP, 8, 4, 4, 2},
    {PixelFormat::PVRTC_RGB_4BPP_sRGB, 8, 4, 4, 2},
    {PixelFormat::PVRTC_RGBA_2BPP, 8, 8, 4, 2},
    {PixelFormat::PVRTC_RGBA_2BPP_sRGB, 8, 8, 4, 2},
    {PixelFormat::PVRTC_RGBA_4BPP, 8, 4, 4, 2},
    {PixelFormat::PVRTC_RGBA_4BPP_sRGB, 8, 4, 4, 2},
    {PixelFormat::EAC_R11Unorm, 8, 4, 4, 1},
    {PixelFormat::EAC_R11Snorm, 8, 4, 4, 1},
    {PixelFormat::EAC_RG11Unorm, 16, 4, 4, 1},
    {PixelFormat::EAC_RG11Snorm, 16, 4, 4, 1},
    {PixelFormat::EAC_RGBA8, 16, 4, 4, 1},
    {PixelFormat::EAC_RGBA8_sRGB, 16, 4, 4, 1},
    {PixelFormat::ETC2_RGB8, 8, 4, 4, 1},
    {PixelFormat::ETC2_RGB8_sRGB, 8, 4, 4, 1},
    {PixelFormat::ETC2_RGB8A1, 8, 4, 4, 1},
    {PixelFormat::ETC2_RGB8A1_sRGB, 8, 4, 4, 1},
    {PixelFormat::Depth32Float, 4, 1, 1, 1, K::Float, 1, {D}, true, false},
    {PixelFormat::Stencil8, 1, 1, 1, 1, K::Unorm8, 1, {S}, false, true},
};

// Answers the stored number without normalising: a full Unorm8 channel reads as 255, not 1. The
// result must go back through WriteChannel with normalised false.
double ReadChannel(const PixelFormatInfo& info, const unsigned char* pixel, uint32_t c)
{
    switch (info.kind)
    {
    case K::Unorm8:
        return pixel[c];
    case K::Unorm16:
    {
        uint16_t v;
        // Copied through memcpy because the pixel pointer is a byte address with no promised
        // alignment.
        std::memcpy(&v, pixel + 2 * c, 2);
        return v;
    }
    case K::Half:
    {
        uint16_t v;
        std::memcpy(&v, pixel + 2 * c, 2);
        return HalfToFloat(v);
    }
    case K::Float:
    {
        float v;
        std::memcpy(&v, pixel + 4 * c, 4);
        return v;
    }
    case K::None:
        break;
    }
    return 0.0;
}

// With normalised true, unorm kinds scale the value from 0..1; with false, it is already in stored
// units. Half and Float ignore the flag.
void WriteChannel(const PixelFormatInfo& info, unsigned char* pixel, uint32_t c, double value, bool normalised)
{
    switch (info.kind)
    {
    case K::Unorm8:
    {
        // A clear value of 0.5 becomes 127.5 and rounds to 128. The second clamp bounds raw
        // values, which skip the first.
        const double scaled = normalised ? std::clamp(value, 0.0, 1.0) * 255.0 : value;
        pixel[c] = static_cast<unsigned char>(std::lround(std::clamp(scaled, 0.0, 255.0)));
        break;
    }
    case K::Unorm16:
    {
        const double scaled = normalised ? std::clamp(value, 0.0, 1.0) * 65535.0 : value;
        const uint16_t v = static_cast<uint16_t>(std::lround(std::clamp(scaled, 0.0, 65535.0)));
        std::memcpy(pixel + 2 * c, &v, 2);
        break;
    }
    case K::Half:
    {
        const uint16_t v = FloatToHalf(static_cast<float>(value));
        std::memcpy(pixel + 2 * c, &v, 2);
        break;
    }
    case K::Float:
    {
        const float v = static_cast<float>(value);
        std::memcpy(pixel + 4 * c, &v, 4);
        break;
    }
    case K::None:
        break;
    }
}
} // namespace

const PixelFormatInfo* GetPixelFormatInfo(PixelFormat format)
{
    // The pointer leads into the static table, so callers may keep it and must not free it.
    for (const PixelFormatInfo& info : kFormats)
        if (info.format == format)
            return &info;
    return nullptr;
}

bool IsCompressed(const PixelFormatInfo& info)
{
    return info.blockWidth > 1 || info.blockHeight > 1;
}

size_t BlockCount(const PixelFormatInfo& info, uint32_t pixels, bool vertical)
{
    const uint32_t block = vertical ? info.blockHeight : info.blockWidth;
    // Rounds up to whole blocks, then applies the minimum: 10 pixels in blocks of 4 give 3, while
    // 4 pixels of PVRTC_RGB_4BPP give 1, raised to 2. The sum is done in size_t so a large pixel
    // count does not wrap in 32 bits.
    return std::max<size_t>(info.minimumBlocks, (static_cast<size_t>(pixels) + block - 1) / block);
}

void EncodeClearPixel(const PixelFormatInfo& info, const double values[6], unsigned char* out)
{
    // Formats of kind None have no channels to write, so these zeros are their whole clear value.
    std::memset(out, 0, info.blockBytes);
    if (info.stencil)
    {
        // Stencil is an integer and is not scaled: 1 is stored as 1, and bits above the low eight
        // are dropped.
        out[0] = static_cast<unsigned char>(static_cast<uint32_t>(values[S]) & 0xFF);
        return;
    }
    for (uint32_t c = 0; c < info.channelCount; ++c)
        WriteChannel(info, out, c, values[info.channels[c]], true);
}

void AverageLevel(const PixelFormatInfo& info, const unsigned char* source, uint32_t sourceWidth,
                  uint32_t sourceHeight, unsigned char* destination, uint32_t width, uint32_t height)
{
    // Both images are read as tightly packed rows, and the source must be at least one pixel in
    // each direction, or the clamps below wrap around.
    const size_t bpp = info.blockBytes;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            // Clamping repeats the last column or row when the source has a single one, so four
            // samples always exist and dividing by 4 stays right. A source 5 wide averaged to 2
            // reads columns 0 to 3.
            const uint32_t x0 = std::min(2 * x, sourceWidth - 1), x1 = std::min(2 * x + 1, sourceWidth - 1);
            const uint32_t y0 = std::min(2 * y, sourceHeight - 1), y1 = std::min(2 * y + 1, sourceHeight - 1);
            unsigned char* out = destination + (static_cast<size_t>(y) * width + x) * bpp;
            const unsigned char* corners[4] = {
                source + (static_cast<size_t>(y0) * sourceWidth + x0) * bpp,
                source + (static_cast<size_t>(y0) * sourceWidth + x1) * bpp,
                source + (static_cast<size_t>(y1) * sourceWidth + x0) * bpp,
                source + (static_cast<size_t>(y1) * sourceWidth + x1) * bpp,
            };
            if (info.kind == K::None)
            {
                std::memcpy(out, corners[0], bpp);
                continue;
            }
            for (uint32_t c = 0; c < info.channelCount; ++c)
            {
                double sum = 0.0;
                for (const unsigned char* corner : corners)
                    sum += ReadChannel(info, corner, c);
                // Stored values 10, 11, 11 and 11 average to 10.75 and are written as 11.
                WriteChannel(info, out, c, sum / 4.0, false);
            }
        }
}

float HalfToFloat(uint16_t half)
{
    // One sign bit, five exponent bits, ten mantissa bits. Exponent 0 has no implicit leading bit,
    // and 31 marks infinity or NaN. For 0x3C00 the exponent is 15, giving 1024 * 2^-10 = 1.
    const uint32_t sign = (half >> 15) & 1u, exponent = (half >> 10) & 0x1Fu, mantissa = half & 0x3FFu;
    float value;
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa != 0 ? NAN : INFINITY;
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    return sign ? -value : value;
}

uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const float magnitude = std::fabs(value);
    // Tested first, because NaN fails both comparisons below and would reach frexp.
    if (std::isnan(value))
        return static_cast<uint16_t>(sign | 0x7E00u);
    // The largest finite half is 65504; from the midpoint to 65536 upwards, values round to
    // infinity.
    if (magnitude >= 65520.0f)
        return static_cast<uint16_t>(sign | 0x7C00u);
    // Counts steps of 2^-24. A value that rounds up to 1024 gives 0x0400, which is exactly the
    // smallest normal half.
    if (magnitude < 6.103515625e-05f) // subnormal halves
        return static_cast<uint16_t>(sign | static_cast<uint16_t>(std::lround(magnitude * 16777216.0f)));
    int exponent;
    const float fraction = std::frexp(magnitude, &exponent); // magnitude = fraction * 2^exponent, fraction in [0.5, 1)
    // For 1.5, frexp gives 0.75 and exponent 1, so the mantissa is 512, the half exponent 15 and
    // the result 0x3E00.
    uint32_t mantissa = static_cast<uint32_t>(std::lround((fraction * 2.0f - 1.0f) * 1024.0f));
    uint32_t halfExponent = static_cast<uint32_t>(exponent - 1 + 15);
    // Rounding filled the mantissa, so it carries into the exponent. This cannot reach 31, as
    // values from 65520 up have already returned.
    if (mantissa == 1024)
    {
        mantissa = 0;
        ++halfExponent;
    }
    return static_cast<uint16_t>(sign | (halfExponent << 10) | mantissa);
}
} // namespace Metal::Internal
