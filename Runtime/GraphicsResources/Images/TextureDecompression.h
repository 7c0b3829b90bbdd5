#pragma once
// The one entry point for decoding block-compressed texture data on the CPU to RGBA32 pixels
// (bytes R, G, B, A): PVRTC 2 and 4 bpp and the three ETC2 formats. Every other format (ETC1 too)
// answers false and leaves the destination untouched; callers report their own errors.

#include <cstddef>
#include <cstdint>

// `source` holds `sourceSize` bytes of the width x height compressed image; blocks past it read
// as zero. The destination has rows of destinationWidth pixels; ETC writes only the pixels inside
// destinationWidth x destinationHeight, PVRTC writes width x height.
bool DecompressNativeTextureFormat(int format, int width, int height, const uint8_t* source, size_t sourceSize,
                                   int destinationWidth, int destinationHeight, uint8_t* destination);
// The same; the mip level is not needed to decode.
bool DecompressNativeTextureFormatWithMipLevel(int format, int width, int height, int mipLevel,
                                               const uint8_t* source, size_t sourceSize, int destinationWidth,
                                               int destinationHeight, uint8_t* destination);
