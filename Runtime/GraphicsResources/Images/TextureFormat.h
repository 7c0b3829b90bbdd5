#pragma once
// Texture and render-texture format numbers and the per-format facts every texture, CPU image and
// device upload reads. The numbers are stored in texture files and seen by scripts: never renumber.
// Sizes are computed in 64 bits; the *Checked forms tell a caller whose storage is 32-bit whether a
// size fits.

#include <cstdint>

// Texture format numbers of the engine (indices of supportsTextureFormat).
enum TextureFormat : int
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6, // four 32-bit floats A, R, G, B; internal, scripts do not see it
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8, // bytes B, G, R; internal
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11, // the block format has no public name; kept for the table
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatYUY2 = 21,
    kTexFormatUnnamed22 = 22, // accepted for textures; no bytes per pixel, its images have size 0
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatCount = 60,
};

// Render-texture format numbers (indices of supportsRenderTextureFormat).
enum RenderTextureFormat : int
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowmap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatARGB2101010 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatUnnamed10 = 10,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatARGBInt = 17,
    kRTFormatRGInt = 18,
    kRTFormatRInt = 19,
    kRTFormatBGRA32 = 20,
    kRTFormatUnnamed21 = 21,
    kRTFormatCount = 22,
};

// Bytes per pixel; 0 for block-compressed and unnamed values (23 holds 12 and is not a texture format).
int TextureFormatBytesPerPixel(int format);
// width x bytes per pixel.
int64_t TextureFormatRowBytes(int width, int format);
// Extra bytes CPU image buffers carry behind their images: 0 for compressed formats, else bytes per pixel.
int TextureFormatPaddingBytes(int format);

// Accepted for textures: 1-22, 30-36 and 41-59.
bool IsValidTextureFormat(int format);
// Stored in blocks: 10-12, 30-36 and 41-59. Every compression test of the texture code uses this set.
bool IsCompressedTextureFormat(int format);
// Texture sizes on the device round up to a multiple of this (4 for the 4x4 block formats, else 1).
int TextureFormatBlockEdge(int format);
// The smallest edge a decoded mip level of the format has.
int TextureFormatMinimumMipSize(int format);
bool TextureFormatHasAlpha(int format);
// 6, 18, 19 and 20; the half formats are not included.
bool IsFloatTextureFormat(int format);
// The pixel-addressable formats of the CPU image layer: 1-8 and 13-21.
bool IsBlittableTextureFormat(int format);
// Compressed formats stored in 8-byte blocks (every other compressed format uses 16-byte blocks).
bool IsEightByteBlockTextureFormat(int format);

// Bytes of one image of one mip level (negative sizes count as 0).
int64_t ComputeTextureImageSize(int width, int height, int format);
// Bytes before mip level `level` inside one image; 0 when width or height is 0 or level <= 0.
int64_t ComputeMipLevelOffset(int width, int height, int format, int level);
// Bytes of one image with its full mip chain.
int64_t ComputeTextureImageSizeWithMips(int width, int height, int format);
// The same sizes for callers that store them in 32 bits: false when the size does not fit.
bool ComputeTextureImageSizeChecked(int width, int height, int format, int32_t& size);
bool ComputeTextureImageSizeWithMipsChecked(int width, int height, int format, int32_t& size);

// floor(log2(max(width, height, depth))) + 1; a 2D texture passes depth 1.
int CalculateMipMapCount3D(int width, int height, int depth);
// The source mip level that copies and read-backs read for a destination of the given size.
int ChooseMipLevelForSize(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight);

// Render-texture formats that hold depth (Depth, Shadowmap).
bool IsDepthRTFormat(int format);
// Depth formats and the half-float ones (ARGBHalf, RGHalf, RHalf).
bool IsHalfOrDepthRTFormat(int format);
