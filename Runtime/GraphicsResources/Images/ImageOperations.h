#pragma once
// CPU helpers over whole texture images: mip levels, block copies, edge padding and the truncating
// float-to-half array conversion.

#include <cstddef>
#include <cstdint>

class ImageReference;

// Regenerates mip levels 1 and up in place behind level 0 (2D: bilinear reduction; 3D: slice pairs
// reduced and averaged). Formats the image layer cannot address change nothing.
void RebuildMipLevels(uint8_t* data, int width, int height, int depth, int format);

// Copies whole block rows of a sourceWidth x sourceHeight compressed image to the start of the
// destination's block rows (destinationWidth decides their stride). At most the source's image
// size is read; block bytes the source does not hold are written as 0. With zeroFill the rest of
// each destination row and the block rows below the copied ones are cleared.
void CopyCompressedBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                          int destinationWidth, int destinationHeight, bool zeroFill);

// Each 8-byte DXT1 block becomes a 16-byte DXT5 block: eight 0xFF alpha bytes (opaque), then the
// colour block. Returns the position behind the last source block read.
const uint8_t* ConvertDXT1BlocksToDXT5(const uint8_t* source, int width, int height, uint8_t* destination,
                                       int destinationWidth);

// Repeats the last used column and row into the unused area of the image.
void PadImageByEdgeRepeat(const ImageReference& image, int usedWidth, int usedHeight);

// Drops mantissa bits below half precision (no rounding): the shared float-to-half tables.
void ConvertFloatsToHalves(size_t count, const float* source, uint16_t* destination);
