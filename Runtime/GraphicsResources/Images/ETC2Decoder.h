#pragma once
// Software decoding of the ETC2 block formats (RGB, RGB with punch-through alpha, RGB with an EAC
// alpha block) to RGBA32 pixels, for CPU reads and devices that cannot sample them.
// Each takes the size of the source in bytes: blocks past it read as zero, so a short image (a
// 6x6 image stored in 18 bytes) is never read past its end.

#include <cstddef>
#include <cstdint>

// Every decoder covers ceil(width / 4) x ceil(height / 4) blocks and writes only the pixels that
// fall inside destinationWidth x destinationHeight; rows are destinationWidth pixels apart.
void DecodeETC2RGB(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                   int destinationWidth, int destinationHeight);
void DecodeETC2RGBA1(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                     int destinationWidth, int destinationHeight);
void DecodeETC2RGBA8(uint8_t* destination, const uint8_t* source, size_t sourceSize, int width, int height,
                     int destinationWidth, int destinationHeight);
