/*
 * Moves pixels between atlas images described by a data pointer, a size and a row pitch. BlitImage
 * converts texel by texel through an 8-bit RGBA value, using ReadTexel on the source and
 * WriteTexel on the destination. BlitBytesPerPixel decides which formats get that far, so a new
 * format has to be added to all three switches together. CopyBlocksInto handles DXT data
 * separately, in whole blocks without decoding them. ClipImage copies no pixels: its result points
 * into the same memory as its input.
 */
#include "Runtime/GraphicsResources/Internal/AtlasImageOps.h"

#include <algorithm>
#include <cstring>

namespace
{
struct Rgba
{
    uint8_t r, g, b, a;
};

// Masks the value, so callers can pass a shifted word as it is. Multiplying by 17 repeats the
// nibble: 0xA becomes 0xAA, and 15 reaches the full 255.
uint8_t Expand4(unsigned v)
{
    return uint8_t((v & 15u) * 17u);
}

// memcpy allows an odd address, which a rows' pitch or start may produce; the bytes are taken in
// the machine's own order, matching Store16.
uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void Store16(uint8_t* p, unsigned v)
{
    const uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
}

Rgba ReadTexel(TextureFormat format, const uint8_t* p)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        // Alpha-only texels read as white, so converting them to a colour format gives a white
        // image with the original alpha.
        return {255, 255, 255, p[0]};
    case kTexFormatRGB24:
        return {p[0], p[1], p[2], 255};
    case kTexFormatRGBA32:
        return {p[0], p[1], p[2], p[3]};
    case kTexFormatARGB32:
        return {p[1], p[2], p[3], p[0]};
    case kTexFormatBGRA32:
        return {p[2], p[1], p[0], p[3]};
    case kTexFormatARGB4444:
    {
        const unsigned v = Load16(p);
        return {Expand4(v >> 8), Expand4(v >> 4), Expand4(v), Expand4(v >> 12)};
    }
    case kTexFormatRGBA4444:
    {
        const unsigned v = Load16(p);
        return {Expand4(v >> 12), Expand4(v >> 8), Expand4(v >> 4), Expand4(v)};
    }
    case kTexFormatRGB565:
    {
        const unsigned v = Load16(p);
        // Scales 5 and 6 bits to the full range, rounding down: red 16 becomes 16 * 255 / 31 =
        // 131. WriteTexel's shift turns 131 back into 16, so a round trip keeps the stored value.
        return {uint8_t(((v >> 11) & 31u) * 255u / 31u), uint8_t(((v >> 5) & 63u) * 255u / 63u),
                uint8_t((v & 31u) * 255u / 31u), 255};
    }
    case kTexFormatR16:
        return {uint8_t(Load16(p) >> 8), 0, 0, 255};
    default:
        return {0, 0, 0, 0};
    }
}

// Channels the target lacks are dropped, and narrower ones lose their low bits without rounding:
// 0x1F becomes 1 in a 4-bit channel.
void WriteTexel(TextureFormat format, uint8_t* p, Rgba c)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        p[0] = c.a;
        break;
    case kTexFormatRGB24:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        break;
    case kTexFormatRGBA32:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
        break;
    case kTexFormatARGB32:
        p[0] = c.a;
        p[1] = c.r;
        p[2] = c.g;
        p[3] = c.b;
        break;
    case kTexFormatBGRA32:
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        p[3] = c.a;
        break;
    case kTexFormatARGB4444:
        Store16(p, unsigned(c.a >> 4) << 12 | unsigned(c.r >> 4) << 8 | unsigned(c.g >> 4) << 4 |
                       unsigned(c.b >> 4));
        break;
    case kTexFormatRGBA4444:
        Store16(p, unsigned(c.r >> 4) << 12 | unsigned(c.g >> 4) << 8 | unsigned(c.b >> 4) << 4 |
                       unsigned(c.a >> 4));
        break;
    case kTexFormatRGB565:
        Store16(p, unsigned(c.r >> 3) << 11 | unsigned(c.g >> 2) << 5 | unsigned(c.b >> 3));
        break;
    case kTexFormatR16:
        // 257 copies the byte into both halves, so 0xAB is stored as 0xABAB and 255 as 65535;
        // ReadTexel gets the byte back from the high half.
        Store16(p, unsigned(c.r) * 257u);
        break;
    default:
        break;
    }
}
} // namespace

int BlitBytesPerPixel(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
    case kTexFormatRGB565:
    case kTexFormatR16:
        return 2;
    case kTexFormatRGB24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
        return 4;
    default:
        return 0;
    }
}

int DXTBlockBytes(TextureFormat format)
{
    switch (format)
    {
    case kTexFormatDXT1:
        return 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
        return 16;
    default:
        return 0;
    }
}

AtlasImage ClipImage(const AtlasImage& image, int x, int y, int width, int height)
{
    AtlasImage out = image;
    const int bpp = BlitBytesPerPixel(image.format);
    // The inner max keeps the upper bound at 0 or above, as std::clamp requires a lower bound no
    // greater than the upper one.
    const int x0 = std::clamp(x, 0, std::max(image.width, 0));
    const int y0 = std::clamp(y, 0, std::max(image.height, 0));
    // Starts from the uncut x, so a part cut off on the left shortens the view: x -3 and width 8
    // on a 10-wide image give 0 to 5. Using x0 as the lower bound makes a rectangle wholly outside
    // come out with width 0, not a negative one.
    const int x1 = std::clamp(x + std::max(width, 0), x0, std::max(image.width, 0));
    const int y1 = std::clamp(y + std::max(height, 0), y0, std::max(image.height, 0));
    out.width = x1 - x0;
    out.height = y1 - y0;
    if (image.data)
        out.data = image.data + ptrdiff_t(y0) * image.rowBytes + ptrdiff_t(x0) * bpp;
    return out;
}

void BlitImage(const AtlasImage& destination, const AtlasImage& source, int mode)
{
    const int dstBpp = BlitBytesPerPixel(destination.format);
    const int srcBpp = BlitBytesPerPixel(source.format);
    // An empty source must stop here, since scaling would otherwise read its texel 0 for every
    // destination texel.
    if (!dstBpp || !srcBpp || !destination.data || !source.data || source.width <= 0 || source.height <= 0)
        return;
    const bool scale = mode == 2;
    const int width = scale ? destination.width : std::min(destination.width, source.width);
    const int height = scale ? destination.height : std::min(destination.height, source.height);
    for (int y = 0; y < height; ++y)
    {
        // Picks the nearest lower source row: 2 rows stretched to 5 give 0, 0, 0, 1, 1. As y is
        // below the destination height, the result stays below the source height. The product is
        // 64-bit to avoid overflow.
        const int sy = scale ? int(int64_t(y) * source.height / destination.height) : y;
        const uint8_t* srcRow = source.data + ptrdiff_t(sy) * source.rowBytes;
        uint8_t* dstRow = destination.data + ptrdiff_t(y) * destination.rowBytes;
        for (int x = 0; x < width; ++x)
        {
            const int sx = scale ? int(int64_t(x) * source.width / destination.width) : x;
            WriteTexel(destination.format, dstRow + ptrdiff_t(x) * dstBpp,
                       ReadTexel(source.format, srcRow + ptrdiff_t(sx) * srcBpp));
        }
    }
}

void CopyBlocksInto(const AtlasImage& destination, int blockX, int blockY, const AtlasImage& source)
{
    const int srcBytes = DXTBlockBytes(source.format);
    const int dstBytes = DXTBlockBytes(destination.format);
    if (!srcBytes || !dstBytes || !source.data || !destination.data || blockX < 0 || blockY < 0)
        return;
    const bool widen = srcBytes == 8 && dstBytes == 16;
    // Equal block sizes are copied unchanged and 8 to 16 is widened; 16 to 8 is refused.
    if (!widen && srcBytes != dstBytes)
        return;
    // Partial blocks count as whole ones, so a width of 5 gives 2 blocks.
    const int srcBlocksX = (source.width + 3) / 4;
    const int srcBlocksY = (source.height + 3) / 4;
    const int dstBlocksX = (destination.width + 3) / 4;
    const int dstBlocksY = (destination.height + 3) / 4;
    // Goes negative when blockX lies beyond the destination: 4 blocks and blockX 6 give -2.
    const int columns = std::min(srcBlocksX, dstBlocksX - blockX);
    const int rows = std::min(srcBlocksY, dstBlocksY - blockY);
    for (int row = 0; row < rows; ++row)
    {
        // For block images rowBytes is the pitch of one row of blocks, not of one texel row.
        const uint8_t* src = source.data + ptrdiff_t(row) * source.rowBytes;
        uint8_t* dst =
            destination.data + ptrdiff_t(blockY + row) * destination.rowBytes + ptrdiff_t(blockX) * dstBytes;
        if (!widen)
        {
            // A negative count converted to size_t would become a huge length.
            if (columns > 0)
                std::memcpy(dst, src, size_t(columns) * size_t(srcBytes));
            continue;
        }
        for (int column = 0; column < columns; ++column)
        {
            // All bits set decode as opaque: both alpha endpoints are 255 and every index is 7,
            // which means 255 here.
            std::memset(dst + column * 16, 0xFF, 8);
            std::memcpy(dst + column * 16 + 8, src + column * 8, 8);
        }
    }
}
