#pragma once
// What the layer knows of each pixel format: block sizes, and how to write a clear value and
// average pixels for the formats a pass clears or a mip chain averages.

#include "Platform/Metal/Types.h"

namespace Metal::Internal
{
enum class ChannelKind
{
    None,    // packed or integer layouts: clears write zeros, mips take the top-left pixel
    Unorm8,  // one byte per channel
    Unorm16,
    Half,
    Float,
};

struct PixelFormatInfo
{
    PixelFormat format = PixelFormat::Invalid;
    uint32_t blockBytes = 0;
    uint32_t blockWidth = 1, blockHeight = 1;
    uint32_t minimumBlocks = 1; // per axis (two for the PVRTC formats)
    ChannelKind kind = ChannelKind::None;
    // Channels in memory order: 0 red, 1 green, 2 blue, 3 alpha, 4 depth, 5 stencil.
    uint32_t channelCount = 0;
    int channels[4] = {0, 0, 0, 0};
    bool depth = false;
    bool stencil = false;
};

// Null for an unknown or invalid format.
const PixelFormatInfo* GetPixelFormatInfo(PixelFormat format);
bool IsCompressed(const PixelFormatInfo& info);
size_t BlockCount(const PixelFormatInfo& info, uint32_t pixels, bool vertical);

// One pixel of the clear value in the format (blockBytes bytes).
void EncodeClearPixel(const PixelFormatInfo& info, const double colorDepthStencil[6], unsigned char* out);
// Level below from the 2x2 (or fewer at odd edges) pixels of the level above, per channel.
void AverageLevel(const PixelFormatInfo& info, const unsigned char* source, uint32_t sourceWidth,
                  uint32_t sourceHeight, unsigned char* destination, uint32_t width, uint32_t height);

float HalfToFloat(uint16_t half);
uint16_t FloatToHalf(float value);
} // namespace Metal::Internal
