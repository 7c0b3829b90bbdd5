#pragma once
// The PVRTC (version 1) decoder behind DecompressNativeTextureFormat.

#include <cstddef>
#include <cstdint>

// Blocks across and down of a PVRTC image (at least 2 each way).
int PVRTCBlocksAcross(int width, bool twoBitsPerPixel);
int PVRTCBlocksDown(int height);
// The position of block (x, y) in the source, for a grid of blocksX x blocksY (powers of two).
uint32_t PVRTCTwiddle(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY);
// Writes width x height RGBA32 pixels, rows destinationWidth pixels apart. Bytes past sourceSize
// read as zero.
void DecodePVRTC(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                 int destinationWidth, bool twoBitsPerPixel);
