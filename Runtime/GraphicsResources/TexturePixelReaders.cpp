/*
 * Turns raw texel bytes into colours along two paths chosen by the format: uncompressed texels are
 * converted where they lie, compressed ones are first decoded into a temporary RGBA32 buffer of
 * whole blocks and converted from there. Both rectangle readers share one template that checks the
 * bounds, picks the path and leaves the conversion of a texel to a callable. The bilinear sampler
 * builds on the rectangle and single-texel readers. Decoded blocks are not kept between calls, so
 * reading a compressed rectangle at once costs far less than reading it texel by texel.
 */
#include "Runtime/GraphicsResources/TexturePixelReaders.h"

#include "Runtime/GraphicsResources/Images/HalfConversion.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureDecompression.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
const char kUnsupportedFormat[] = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, "
                                  "RGBAFloat, RGBAHalf or one of supported compressed formats.";
// Opaque white is also a valid texel, so a caller of the single-texel readers cannot tell a failed
// read from the colour alone.
const ColorRGBAf kReadFailedColor(1.0f, 1.0f, 1.0f, 1.0f);

// Holds only while the PVRTC formats are consecutive in the enumeration, with these two at its
// ends.
bool IsPVRTCFormat(int format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

// Assembled from single bytes, low byte first, so neither the alignment of p nor the byte order of
// the host matters.
uint16_t ReadTexelU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

float ReadTexelF32(const uint8_t* p)
{
    float value;
    // Copied because p need not be aligned for a float, and reading it through a cast pointer
    // would break the aliasing rules.
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// Repeats the top bits in the freed low bits so the full range is reached: 31 gives 248 | 7 = 255,
// 16 gives 128 | 4 = 132. v must be below 32.
uint8_t Expand5(unsigned v)
{
    return uint8_t((v << 3) | (v >> 2));
}

// The same for six bits: 63 gives 252 | 3 = 255, 32 gives 128 | 2 = 130. v must be below 64.
uint8_t Expand6(unsigned v)
{
    return uint8_t((v << 2) | (v >> 4));
}

ColorRGBAf BytesToFloat(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

// The formats the region readers take; 4444 texels only through ReadPixelFloat.
bool IsRegionFormat(int format)
{
    // A format added here needs its own case in TexelToBytes, or its texels would be read there as
    // four floats.
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
    case kTexFormatRGB565:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        return true;
    default:
        return false;
    }
}

// One texel of the region formats as bytes; half and float channels by the float-to-byte rule.
ColorRGBA32 TexelToBytes(const uint8_t* p, int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return ColorRGBA32(255, 255, 255, p[0]);
    case kTexFormatRGB24:
        return ColorRGBA32(p[0], p[1], p[2], 255);
    case kTexFormatRGBA32:
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32:
        return ColorRGBA32(p[1], p[2], p[3], p[0]);
    case kTexFormatBGRA32:
        return ColorRGBA32(p[2], p[1], p[0], p[3]);
    case kTexFormatRGB565:
    {
        // Red has the top five bits, green the middle six, blue the low five: the bytes 00 F8 make
        // 0xF800, which is pure red.
        const unsigned w = ReadTexelU16(p);
        return ColorRGBA32(Expand5(w >> 11), Expand6((w >> 5) & 63), Expand5(w & 31), 255);
    }
    case kTexFormatRGBAHalf:
        return ColorRGBA32(TexelFloatToByte(HalfToFloat(ReadTexelU16(p))), TexelFloatToByte(HalfToFloat(ReadTexelU16(p + 2))),
                           TexelFloatToByte(HalfToFloat(ReadTexelU16(p + 4))), TexelFloatToByte(HalfToFloat(ReadTexelU16(p + 6))));
    // Takes whatever format arrives and reads 16 bytes, so callers must have passed IsRegionFormat
    // or hand in decoded RGBA32 texels.
    default: // kTexFormatRGBAFloat
        return ColorRGBA32(TexelFloatToByte(ReadTexelF32(p)), TexelFloatToByte(ReadTexelF32(p + 4)),
                           TexelFloatToByte(ReadTexelF32(p + 8)), TexelFloatToByte(ReadTexelF32(p + 12)));
    }
}

// Float texels: half and float formats are widened or copied, never rounded through bytes.
bool TexelToFloat(const uint8_t* p, int format, ColorRGBAf* out)
{
    switch (format)
    {
    case kTexFormatARGB4444:
        *out = BytesToFloat(uint8_t((p[1] & 0x0F) * 17), uint8_t(p[0] & 0xF0), uint8_t((p[0] & 0x0F) * 17),
                            uint8_t(p[1] & 0xF0));
        return true;
    case kTexFormatRGBA4444:
        *out = BytesToFloat(uint8_t(p[1] & 0xF0), uint8_t((p[1] & 0x0F) * 17), uint8_t(p[0] & 0xF0),
                            uint8_t((p[0] & 0x0F) * 17));
        return true;
    case kTexFormatRGBAHalf:
        *out = ColorRGBAf(HalfToFloat(ReadTexelU16(p)), HalfToFloat(ReadTexelU16(p + 2)), HalfToFloat(ReadTexelU16(p + 4)),
                          HalfToFloat(ReadTexelU16(p + 6)));
        return true;
    case kTexFormatRGBAFloat:
        *out = ColorRGBAf(ReadTexelF32(p), ReadTexelF32(p + 4), ReadTexelF32(p + 8), ReadTexelF32(p + 12));
        return true;
    default:
        // Half and float texels were handled above, so what goes through bytes here has at most 8
        // bits per channel. On false, out is not written.
        if (!IsRegionFormat(format))
            return false;
        const ColorRGBA32 c = TexelToBytes(p, format);
        *out = BytesToFloat(c.r, c.g, c.b, c.a);
        return true;
    }
}

// The checks of both region readers, in their order; the text of the last failing bounds check is
// the one reported.
bool CheckRegion(const TexturePixelSource& source, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    char message[128];
    bool failed = false;
    if (x < 0)
    {
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
        failed = true;
    }
    if (y < 0)
    {
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
        failed = true;
    }
    // Summed in 64 bits: x = 2147483647 with width 1 would overflow an int and might slip past the
    // check.
    if (int64_t(x) + width > source.width)
    {
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, width,
                      source.width);
        failed = true;
    }
    if (int64_t(y) + height > source.height)
    {
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, height,
                      source.height);
        failed = true;
    }
    if (failed)
        ErrorString(message);
    return !failed;
}

template <class Out, class Convert>
bool ReadRegion(const TexturePixelSource& source, int x, int y, int width, int height, Out* out, Convert convert)
{
    if (!CheckRegion(source, x, y, width, height))
        return false;
    // Must come before the IsRegionFormat test, which would reject the compressed formats.
    if (IsCompressedTextureFormat(source.format))
    {
        const DecodedRegion region = DecompressRegionToRGBA32(source, x, y, width, height);
        if (!region.valid)
        {
            ErrorString(kUnsupportedFormat);
            return false;
        }
        // The buffer starts at a block border, not at the rectangle: with 4-pixel blocks and x = 5
        // its first column is pixel 4, so ox is 1.
        const int ox = x % region.edge, oy = y % region.edge;
        for (int row = 0; row < height; ++row)
        {
            // Recomputed for each row because the buffer's rows are usually wider than the
            // rectangle. The pixels are RGBA32 by now, hence the fixed format given to convert.
            const uint8_t* p = region.pixels.data() + (size_t(oy + row) * region.rowWidth + ox) * 4;
            for (int column = 0; column < width; ++column, p += 4)
                *out++ = convert(p, kTexFormatRGBA32);
        }
        return true;
    }
    if (!IsRegionFormat(source.format))
    {
        ErrorString(kUnsupportedFormat);
        return false;
    }
    // The stride follows from the width of the whole level, not from that of the rectangle.
    const size_t rowBytes = size_t(TextureFormatRowBytes(source.width, source.format));
    const int pixelBytes = TextureFormatBytesPerPixel(source.format);
    for (int row = 0; row < height; ++row)
    {
        const uint8_t* p = source.data + size_t(y + row) * rowBytes + size_t(x) * pixelBytes;
        for (int column = 0; column < width; ++column, p += pixelBytes)
            *out++ = convert(p, source.format);
    }
    return true;
}
} // namespace

int WrapTexelCoordinate(int coordinate, int size, int wrapMode)
{
    // Keeps the modulo from dividing by zero and clamp from getting an upper bound below its lower
    // one, which is undefined.
    if (size <= 0)
        return 0;
    if (wrapMode == 0)
    {
        // The remainder takes the sign of the coordinate: -1 % 4 is -1, and adding the size gives
        // 3, the last texel.
        const int wrapped = coordinate % size;
        return wrapped < 0 ? wrapped + size : wrapped;
    }
    return std::clamp(coordinate, 0, size - 1);
}

uint8_t TexelFloatToByte(float value)
{
    if (value > 1.0f)
        return 255;
    // Truncates, so 0.5 becomes 127. With 0 as the first argument, max also turns a NaN into 0,
    // which keeps the conversion to a byte defined.
    return uint8_t(std::max(0.0f, value) * 255.0f);
}

ColorRGBAf ReadPixelFloat(const ImageReference& image, int x, int y)
{
    ColorRGBAf color;
    const int format = image.GetFormat();
    if (!image.IsValid() || x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
    {
        // Coordinates outside a valid image give white without a log entry; an error is logged
        // only for an invalid image whose format is set but not blittable.
        if (!image.IsValid() && format != 0 && !IsBlittableTextureFormat(format))
            ErrorString(kUnsupportedFormat);
        return kReadFailedColor;
    }
    const uint8_t* p = image.GetRowPtr(y) + size_t(x) * TextureFormatBytesPerPixel(format);
    if (!TexelToFloat(p, format, &color))
    {
        ErrorString(kUnsupportedFormat);
        return kReadFailedColor;
    }
    return color;
}

// Does not check the rectangle against the level: callers bring x and y into range first, through
// CheckRegion or WrapTexelCoordinate.
DecodedRegion DecompressRegionToRGBA32(const TexturePixelSource& source, int x, int y, int width, int height)
{
    DecodedRegion region;
    if (source.width <= 0 || source.height <= 0)
        return region;
    // PVRTC blends data from neighbouring blocks, so a block row cut out of the image would not
    // decode to the right colours.
    if (IsPVRTCFormat(source.format))
    {
        region.edge = source.width;
        region.rowWidth = source.width;
        region.pixels.assign(size_t(source.width) * source.height * 4, 0);
        region.valid = DecompressNativeTextureFormat(source.format, source.width, source.height, source.data,
                                                     source.size, source.width, source.height, region.pixels.data());
        return region;
    }
    const int edge = std::max(1, TextureFormatBlockEdge(source.format));
    const int blockBytes = IsEightByteBlockTextureFormat(source.format) ? 8 : 16;
    // Rounded up, since a partly used block is stored whole: a width of 10 with 4-pixel blocks
    // takes 3 blocks.
    const int blocksPerRow = (source.width + edge - 1) / edge;
    // Block range with exclusive ends: x = 5, width = 4 and an edge of 4 give bx0 = 1 and bx1 = 3,
    // so blocks 1 and 2 are decoded, pixels 4 to 11, and rowWidth is 8.
    const int bx0 = x / edge, by0 = y / edge;
    const int bx1 = (x + width + edge - 1) / edge, by1 = (y + height + edge - 1) / edge;
    region.edge = edge;
    region.rowWidth = (bx1 - bx0) * edge;
    region.pixels.assign(size_t(region.rowWidth) * size_t(by1 - by0) * edge * 4, 0);
    for (int by = by0; by < by1; ++by)
    {
        // One block row from the rectangle's first block column: the blocks of a row are
        // consecutive, so the row decodes as an image of its own.
        const size_t offset = (size_t(by) * blocksPerRow + bx0) * blockBytes;
        // Also keeps the unsigned source.size - offset below from wrapping to a huge value.
        if (offset >= source.size)
            break; // the pixels stay 0, as blocks past the data decode
        uint8_t* destination = region.pixels.data() + size_t(by - by0) * edge * region.rowWidth * 4;
        // A failed block row discards the rows already decoded; the fresh region returned is not
        // valid.
        if (!DecompressNativeTextureFormat(source.format, region.rowWidth, edge, source.data + offset,
                                           source.size - offset, region.rowWidth, edge, destination))
            return DecodedRegion();
    }
    region.valid = true;
    return region;
}

ColorRGBAf ReadCompressedPixel(const TexturePixelSource& source, int wrapMode, int x, int y)
{
    // Wrapped first, so that the one-pixel rectangle below lies inside the level and touches a
    // single block.
    x = WrapTexelCoordinate(x, source.width, wrapMode);
    y = WrapTexelCoordinate(y, source.height, wrapMode);
    const DecodedRegion region = DecompressRegionToRGBA32(source, x, y, 1, 1);
    if (!region.valid)
    {
        ErrorString(kUnsupportedFormat);
        return kReadFailedColor;
    }
    // Position inside the block: x = 6, y = 5 with an edge of 4 is column 2 of row 1, byte (1 * 4
    // + 2) * 4 = 24.
    const uint8_t* p = region.pixels.data() + (size_t(y % region.edge) * region.rowWidth + x % region.edge) * 4;
    return BytesToFloat(p[0], p[1], p[2], p[3]);
}

ColorRGBAf ReadPixelBilinear(const TexturePixelSource& source, int wrapMode, float u, float v)
{
    // Nothing to sample: the colour of a failed read.
    if (source.width <= 0 || source.height <= 0 || source.data == nullptr)
        return kReadFailedColor;
    // No half-texel shift: whole positions fall on texels themselves. With a width of 4, u = 0.375
    // gives 1.5, an even mix of texels 1 and 2.
    const float fx = u * float(source.width), fy = v * float(source.height);
    // Floor rather than truncation keeps the weights from going negative: -0.25 gives texel -1
    // with weight 0.75 for texel 0.
    const float floorX = std::floor(fx), floorY = std::floor(fy);
    const float tx = fx - floorX, ty = fy - floorY;
    // Far outside the float range of int the wrap has no meaning; clamp before converting.
    const int x0 = int(std::clamp(floorX, -1.0e9f, 1.0e9f)), y0 = int(std::clamp(floorY, -1.0e9f, 1.0e9f));
    ColorRGBAf c00, c10, c01, c11;
    if (IsCompressedTextureFormat(source.format))
    {
        // With all four texels inside the level, one region read decodes the blocks once instead
        // of up to four times. At the borders wrapping can pull the neighbours apart, so each is
        // read by itself.
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < source.width && y0 + 1 < source.height)
        {
            ColorRGBAf quad[4];
            if (!ReadPixelsRegionFloat(source, x0, y0, 2, 2, quad))
                return kReadFailedColor;
            // The region comes row by row: quad[1] is the right neighbour, quad[2] the one in the
            // next row.
            c00 = quad[0], c10 = quad[1], c01 = quad[2], c11 = quad[3];
        }
        else
        {
            c00 = ReadCompressedPixel(source, wrapMode, x0, y0);
            c10 = ReadCompressedPixel(source, wrapMode, x0 + 1, y0);
            c01 = ReadCompressedPixel(source, wrapMode, x0, y0 + 1);
            c11 = ReadCompressedPixel(source, wrapMode, x0 + 1, y0 + 1);
        }
    }
    else
    {
        // The view takes a mutable pointer, but the pixels are only read through it here.
        const ImageReference image(source.width, source.height, int32_t(TextureFormatRowBytes(source.width, source.format)),
                                   source.format, const_cast<uint8_t*>(source.data));
        if (!image.IsValid())
        {
            ErrorString(kUnsupportedFormat);
            return kReadFailedColor;
        }
        // Each neighbour is wrapped by itself: with a width of 4 and x0 = 3, repeating blends
        // texel 3 with texel 0, while clamping uses texel 3 twice.
        const int xa = WrapTexelCoordinate(x0, source.width, wrapMode);
        const int xb = WrapTexelCoordinate(x0 + 1, source.width, wrapMode);
        const int ya = WrapTexelCoordinate(y0, source.height, wrapMode);
        const int yb = WrapTexelCoordinate(y0 + 1, source.height, wrapMode);
        c00 = ReadPixelFloat(image, xa, ya);
        c10 = ReadPixelFloat(image, xb, ya);
        c01 = ReadPixelFloat(image, xa, yb);
        c11 = ReadPixelFloat(image, xb, yb);
    }
    // Blends along x within both rows, then between the rows along y; the four weights add up to
    // 1.
    return (c00 * (1.0f - tx) + c10 * tx) * (1.0f - ty) + (c01 * (1.0f - tx) + c11 * tx) * ty;
}

bool ReadPixelsRegionFloat(const TexturePixelSource& source, int x, int y, int width, int height, ColorRGBAf* out)
{
    return ReadRegion(source, x, y, width, height, out,
                      [](const uint8_t* p, int format)
                      {
                          ColorRGBAf c;
                          // The result can be ignored: ReadRegion passes on only region formats or
                          // RGBA32, and TexelToFloat accepts all of these.
                          TexelToFloat(p, format, &c);
                          return c;
                      });
}

bool ReadPixelsRegion32(const TexturePixelSource& source, int x, int y, int width, int height, ColorRGBA32* out)
{
    // Half and float channels lose what lies outside 0 to 1 here; ReadPixelsRegionFloat keeps it.
    return ReadRegion(source, x, y, width, height, out, [](const uint8_t* p, int format) { return TexelToBytes(p, format); });
}
