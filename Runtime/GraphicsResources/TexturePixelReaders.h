#pragma once
// Reads of CPU texture pixels that do not go through the blitter: single texels and bilinear
// samples as float colours, rectangles as float or 32-bit colours, decoding block-compressed
// formats on the fly. The data is one image's mip level: width x height pixels of the format,
// rows at TextureFormatRowBytes (or whole block rows). Unsupported formats are logged as errors.

#include "Runtime/PlatformServices/Math/Color.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ImageReference;

// One level's pixels as the readers see them; size is the bytes that follow data (compressed
// reads never look past it).
struct TexturePixelSource
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    int width = 0;
    int height = 0;
    int format = 0;
};

// A decoded block-aligned region: RGBA32 pixels, rows of `rowWidth` pixels. The pixel (x, y) of
// the asked rectangle sits at (x % edge, y % edge) of the buffer.
struct DecodedRegion
{
    std::vector<uint8_t> pixels;
    int edge = 1;
    int rowWidth = 0;
    bool valid = false;
};

// Wrap mode 0 repeats (modulo the size; a size of 0 gives 0), any other clamps into 0..size-1.
int WrapTexelCoordinate(int coordinate, int size, int wrapMode);

// A float is stored as a byte: 255 above 1, else max(0, value) * 255 truncated.
uint8_t TexelFloatToByte(float value);

// (1, 1, 1, 1) for formats the reader does not know (with the error) and for an empty image.
ColorRGBAf ReadPixelFloat(const ImageReference& image, int x, int y);
ColorRGBAf ReadPixelBilinear(const TexturePixelSource& source, int wrapMode, float u, float v);
ColorRGBAf ReadCompressedPixel(const TexturePixelSource& source, int wrapMode, int x, int y);
// False (with the error) for a non-positive size, a rectangle outside the level or a format the
// reader does not know; out is then untouched.
bool ReadPixelsRegionFloat(const TexturePixelSource& source, int x, int y, int width, int height, ColorRGBAf* out);
bool ReadPixelsRegion32(const TexturePixelSource& source, int x, int y, int width, int height, ColorRGBA32* out);
// Decodes the blocks covering the rectangle (PVRTC: the whole image). Not valid when the format
// has no software decoder.
DecodedRegion DecompressRegionToRGBA32(const TexturePixelSource& source, int x, int y, int width, int height);
