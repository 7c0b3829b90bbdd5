/*
 * Answers questions about texture formats and computes the bytes that images and mip chains take,
 * from a format number and sizes alone. Uncompressed sizes come from the bytes-per-pixel table,
 * compressed ones from a switch that counts blocks or bits. Mip offsets add up single-image sizes,
 * the full chain is the offset just past its last level, and the checked forms narrow a result to
 * 32 bits. A change to one format has to keep the table, the range tests and the size switch in
 * agreement.
 */
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <algorithm>
#include <climits>

namespace
{
// Indexed by format number. Entries after 23 are left out and therefore zero, which gives formats
// without a case of their own in ComputeTextureImageSize a size of 0.
constexpr int kTextureFormatBytesPerPixel[kTexFormatCount] = {
    0,  1, 2, 3, 4, 4, 16, 2, 3, 2, // 0-9
    0,  0, 0, 2, 4, 2, 4,  8, 4, 8, // 10-19
    16, 2, 0, 12,                   // 20-23; 23 is not a texture format
};

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// Blocks of N x N pixels.
int64_t SquareBlocks(int64_t width, int64_t height, int64_t edge)
{
    // Each side is rounded up to whole blocks before multiplying: 5 x 5 pixels with edge 4 give 2
    // * 2 = 4 blocks, and a side of 0 gives none.
    return ((width + edge - 1) / edge) * ((height + edge - 1) / edge);
}

int MipSide(int side, int level)
{
    // shifts of 31 or more leave nothing, hence 1
    const int shifted = level >= 31 ? 0 : side >> level;
    // A side of 5 gives 5, 2, 1 and then stays 1, so the short side of a long image does not
    // vanish.
    return std::max(1, shifted);
}

int FloorLog2(int value)
{
    // Values of 1 and below, negative ones included, skip the loop and give 0.
    int result = 0;
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}
} // namespace

int TextureFormatBytesPerPixel(int format)
{
    if (format < 0 || format >= kTexFormatCount)
        return 0;
    return kTextureFormatBytesPerPixel[format];
}

int64_t TextureFormatRowBytes(int width, int format)
{
    return int64_t(width) * TextureFormatBytesPerPixel(format);
}

int TextureFormatPaddingBytes(int format)
{
    return IsCompressedTextureFormat(format) ? 0 : TextureFormatBytesPerPixel(format);
}

bool IsValidTextureFormat(int format)
{
    return InRange(format, 1, 22) || InRange(format, 30, 36) || InRange(format, 41, 59);
}

bool IsCompressedTextureFormat(int format)
{
    return InRange(format, 10, 12) || InRange(format, 30, 36) || InRange(format, 41, 59);
}

int TextureFormatBlockEdge(int format)
{
    // PVRTC (30-33) and ASTC (48-59) give 1 although they count as compressed.
    return InRange(format, 10, 12) || InRange(format, 34, 36) || InRange(format, 41, 47) ? 4 : 1;
}

int TextureFormatMinimumMipSize(int format)
{
    if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
        return 16;
    if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
        return 8;
    return TextureFormatBlockEdge(format);
}

bool TextureFormatHasAlpha(int format)
{
    switch (format)
    {
    case 1: case 2: case 4: case 5: case 6: case 9: case 11: case 12: case 13: case 14: case 17: case 20:
    case 31: case 33: case 36: case 46: case 47:
        return true;
    default:
        return InRange(format, 54, 59);
    }
}

bool IsFloatTextureFormat(int format)
{
    return format == kTexFormatARGBFloat || InRange(format, kTexFormatRFloat, kTexFormatRGBAFloat);
}

bool IsBlittableTextureFormat(int format)
{
    return InRange(format, 1, 8) || InRange(format, 13, 21);
}

bool IsEightByteBlockTextureFormat(int format)
{
    switch (format)
    {
    case kTexFormatDXT1: case kTexFormatETC_RGB4: case kTexFormatATC_RGB4: case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED: case kTexFormatETC2_RGB: case kTexFormatETC2_RGBA1:
        return true;
    default:
        return false;
    }
}

int64_t ComputeTextureImageSize(int width, int height, int format)
{
    const int64_t w = std::max(width, 0);
    const int64_t h = std::max(height, 0);
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
        return SquareBlocks(w, h, 4) * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return SquareBlocks(w, h, 4) * 16;
    case kTexFormatYUY2:
        return w * h * 2;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // Short sides are raised to 16 x 8 first, so a 1 x 1 image takes 16 * 2 * 8 / 8 = 32
        // bytes.
        return (std::max<int64_t>(w, 16) * 2 * std::max<int64_t>(h, 8) + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return (std::max<int64_t>(w, 8) * 4 * std::max<int64_t>(h, 8) + 7) / 8;
    // counted in bits over the clamped size, not rounded to whole blocks: stored files carry these
    case kTexFormatETC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        // A 5 x 5 image gives (5 * 4 * 5 + 7) / 8 = 13 bytes, where whole 8-byte blocks would give
        // 32.
        return (std::max<int64_t>(w, 4) * 4 * std::max<int64_t>(h, 4) + 7) / 8;
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGBA8:
        return (std::max<int64_t>(w, 4) * 8 * std::max<int64_t>(h, 4) + 7) / 8;
    case kTexFormatASTC_RGB_4x4:
    case kTexFormatASTC_RGBA_4x4:
        return SquareBlocks(w, h, 4) * 16;
    case kTexFormatASTC_RGB_5x5:
    case kTexFormatASTC_RGBA_5x5:
        return SquareBlocks(w, h, 5) * 16;
    case kTexFormatASTC_RGB_6x6:
    case kTexFormatASTC_RGBA_6x6:
        return SquareBlocks(w, h, 6) * 16;
    case kTexFormatASTC_RGB_8x8:
    case kTexFormatASTC_RGBA_8x8:
        return SquareBlocks(w, h, 8) * 16;
    case kTexFormatASTC_RGB_10x10:
    case kTexFormatASTC_RGBA_10x10:
        return SquareBlocks(w, h, 10) * 16;
    case kTexFormatASTC_RGB_12x12:
    case kTexFormatASTC_RGBA_12x12:
        return SquareBlocks(w, h, 12) * 16;
    default:
        return h * TextureFormatRowBytes(int(w), format);
    }
}

int64_t ComputeMipLevelOffset(int width, int height, int format, int level)
{
    // This has to come before the loop: MipSide turns an empty side into 1, so an empty image
    // would otherwise count bytes.
    if (width <= 0 || height <= 0 || level <= 0)
        return 0;
    int64_t offset = 0;
    for (int i = 0; i < level; ++i)
        offset += ComputeTextureImageSize(MipSide(width, i), MipSide(height, i), format);
    return offset;
}

int64_t ComputeTextureImageSizeWithMips(int width, int height, int format)
{
    // The level count is one past the last level, so its offset is the total: 4 x 4 RGBA32 gives
    // 64 + 16 + 4 = 84.
    return ComputeMipLevelOffset(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

bool ComputeTextureImageSizeChecked(int width, int height, int format, int32_t& size)
{
    const int64_t bytes = ComputeTextureImageSize(width, height, format);
    // On failure size keeps the caller's old value.
    if (bytes > INT32_MAX)
        return false;
    size = int32_t(bytes);
    return true;
}

bool ComputeTextureImageSizeWithMipsChecked(int width, int height, int format, int32_t& size)
{
    const int64_t bytes = ComputeTextureImageSizeWithMips(width, height, format);
    if (bytes > INT32_MAX)
        return false;
    size = int32_t(bytes);
    return true;
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    // 5 x 3 gives 2 + 1 = 3 levels; empty sizes still give 1.
    return FloorLog2(std::max({width, height, depth})) + 1;
}

int ChooseMipLevelForSize(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight)
{
    const int levelX = FloorLog2(sourceWidth) - FloorLog2(destinationWidth);
    const int levelY = FloorLog2(sourceHeight) - FloorLog2(destinationHeight);
    // The larger drop wins: 256 x 256 to 64 x 128 gives 2 and 1, hence 2. Enlargements give 0. The
    // result is not limited to the levels the source has.
    return std::max({levelX, levelY, 0});
}

bool IsDepthRTFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowmap;
}

bool IsHalfOrDepthRTFormat(int format)
{
    return format == kRTFormatARGBHalf || format == kRTFormatRGHalf || format == kRTFormatRHalf ||
           IsDepthRTFormat(format);
}
