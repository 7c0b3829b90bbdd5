// Blits in which either side has half or float channels: conversions between bytes and floats,
// between half and float, and a bilinear filter for four-component float images only. Integer
// layouts other than the whole-byte ones go through a temporary BGRA32 image.
#include "Runtime/GraphicsResources/Images/HalfConversion.h"
#include "Runtime/GraphicsResources/Images/Internal/ImageBlitter.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kOnlyRGBAFloatMessage = "Bilinear floating-point blitter is only supported for RGBA float formats";
const char* const kDifferentFormatsMessage =
    "Bilinear floating-point blitter is not supported for different pixel formats";

constexpr float kOneOver255 = 1.0f / 255.0f; // 0x3b808081

const PixelFormatDescription& BGRA32Layout()
{
    static const PixelFormatDescription layout = PixelFormatDescription::FromTextureFormat(kTexFormatBGRA32);
    return layout;
}

// BGRA32, ARGB32, B,G,R bytes and RGB24: channels are whole bytes at offset top bit / 8.
bool IsDirectByteLayout(const PixelFormatDescription& description)
{
    static const PixelFormatDescription layouts[] = {
        PixelFormatDescription::FromTextureFormat(kTexFormatBGRA32),
        PixelFormatDescription::FromTextureFormat(kTexFormatARGB32),
        PixelFormatDescription::FromTextureFormat(kTexFormatBGR24),
        PixelFormatDescription::FromTextureFormat(kTexFormatRGB24),
    };
    for (const PixelFormatDescription& layout : layouts)
        if (layout == description)
            return true;
    return false;
}

uint32_t MaskOf(const PixelFormatDescription& description, int channel)
{
    switch (channel)
    {
    case kPixelChannelBlue: return description.blueMask;
    case kPixelChannelGreen: return description.greenMask;
    case kPixelChannelRed: return description.redMask;
    default: return description.alphaMask;
    }
}

// A half or float pixel's component for a channel; 1 when the layout lacks the channel.
float ReadFloatChannel(const PixelFormatDescription& description, const uint8_t* pixel, int channel)
{
    const uint32_t mask = MaskOf(description, channel);
    if (mask == 0)
        return 1.0f;
    // For half and float layouts channelTopBit holds a component index, not a bit position.
    // Component 2 therefore starts at byte 4 of a half pixel and at byte 8 of a float pixel.
    const uint32_t component = description.channelTopBit[channel];
    if (description.IsHalf())
    {
        uint16_t half;
        std::memcpy(&half, pixel + component * 2, 2);
        return HalfToFloat(half);
    }
    float value;
    std::memcpy(&value, pixel + component * 4, 4);
    return value;
}

// Unlike ReadFloatChannel this does not test whether the layout has the channel, so callers must
// first skip destination channels whose mask is zero.
void WriteFloatChannel(const PixelFormatDescription& description, uint8_t* pixel, int channel, float value)
{
    const uint32_t component = description.channelTopBit[channel];
    if (description.IsHalf())
    {
        const uint16_t half = FloatToHalf(value);
        std::memcpy(pixel + component * 2, &half, 2);
    }
    else
    {
        std::memcpy(pixel + component * 4, &value, 4);
    }
}

// Rounds to nearest by adding one half before the cast truncates: 0.5 gives 127.5 + 0.5 = 128. A
// byte that was multiplied by kOneOver255 comes back unchanged.
uint8_t FloatToByte(float v)
{
    // Both range tests must stay ahead of the cast, because converting NaN or an out-of-range
    // float to an integer is undefined. The negated form catches NaN, for which v >= 0 is false.
    if (!(v >= 0.0f)) // negative or NaN
        return 0;
    if (v > 1.0f)
        return 255;
    return uint8_t(v * 255.0f + 0.5f);
}

// Together with MinColumns this limits unscaled conversions to the area both images share,
// starting at row 0 and column 0.
uint32_t MinRows(const ImageBuffer& a, const ImageBuffer& b)
{
    return std::min(a.height, b.height);
}

uint32_t MinColumns(const ImageBuffer& a, const ImageBuffer& b)
{
    return std::min(a.width, b.width);
}

// The source must pass IsDirectByteLayout, since the byte offset comes from the channel's top bit
// and would be meaningless for a channel narrower than a byte. ConvertIntegerToFloatImage sees to
// that.
void ConvertDirectBytesToFloat(const ImageBuffer& destination, const ImageBuffer& source)
{
    const PixelFormatDescription& to = destination.description;
    const PixelFormatDescription& from = source.description;
    const uint32_t toBytes = to.BytesPerPixel();
    const uint32_t fromBytes = from.BytesPerPixel();
    const uint32_t rows = MinRows(destination, source);
    const uint32_t columns = MinColumns(destination, source);
    for (uint32_t y = 0; y < rows; ++y)
    {
        const uint8_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        for (uint32_t x = 0; x < columns; ++x, in += fromBytes, out += toBytes)
            for (int channel = 0; channel < 4; ++channel)
            {
                if (MaskOf(to, channel) == 0)
                    continue;
                // A channel with top bit 23 is read from byte 23 / 8 = 2. A missing channel counts
                // as 255, which the multiplication below rounds to exactly 1.0, so a source
                // without alpha becomes opaque.
                const uint32_t byte =
                    MaskOf(from, channel) == 0 ? 255u : in[from.channelTopBit[channel] / 8];
                WriteFloatChannel(to, out, channel, float(byte) * kOneOver255);
            }
    }
}

// Here the destination is the side that must have a direct byte layout. A channel the source lacks
// reads as 1 and is stored as 255.
void ConvertFloatToDirectBytes(const ImageBuffer& destination, const ImageBuffer& source)
{
    const PixelFormatDescription& to = destination.description;
    const PixelFormatDescription& from = source.description;
    const uint32_t toBytes = to.BytesPerPixel();
    const uint32_t fromBytes = from.BytesPerPixel();
    const uint32_t rows = MinRows(destination, source);
    const uint32_t columns = MinColumns(destination, source);
    for (uint32_t y = 0; y < rows; ++y)
    {
        const uint8_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        for (uint32_t x = 0; x < columns; ++x, in += fromBytes, out += toBytes)
            for (int channel = 0; channel < 4; ++channel)
                if (MaskOf(to, channel) != 0)
                    out[to.channelTopBit[channel] / 8] = FloatToByte(ReadFloatChannel(from, in, channel));
    }
}

float LoadFloat(const uint8_t* row, uint32_t index)
{
    float value;
    std::memcpy(&value, row + size_t(index) * 4, 4);
    return value;
}
} // namespace

void ConvertIntegerToFloatImage(const ImageBuffer& destination, const ImageBuffer& source)
{
    if (IsDirectByteLayout(source.description))
    {
        ConvertDirectBytesToFloat(destination, source);
        return;
    }
    // The temporary has the source's size, so the blit into it converts without scaling. If it
    // gets no pixels, the function returns with the destination untouched.
    ImageBuffer bytes(source.width, source.height, BGRA32Layout());
    if (!bytes.data)
        return;
    // Both sides are integer layouts at this point, so BlitImageBuffer does not pass the work back
    // to BlitFloatImage and the two cannot recurse.
    BlitImageBuffer(bytes, source, kImageBlitCopy);
    ConvertDirectBytesToFloat(destination, bytes);
}

void ConvertFloatToIntegerImage(const ImageBuffer& destination, const ImageBuffer& source)
{
    if (IsDirectByteLayout(destination.description))
    {
        ConvertFloatToDirectBytes(destination, source);
        return;
    }
    // BGRA32 is itself a direct byte layout, so the float step needs no knowledge of the final
    // packed format; the integer blit after it does the packing.
    ImageBuffer bytes(destination.width, destination.height, BGRA32Layout());
    if (!bytes.data)
        return;
    ConvertFloatToDirectBytes(bytes, source);
    BlitImageBuffer(destination, bytes, kImageBlitCopy);
}

void ConvertFloatChannels(const ImageBuffer& destination, const ImageBuffer& source)
{
    const PixelFormatDescription& to = destination.description;
    const PixelFormatDescription& from = source.description;
    const uint32_t toBytes = to.BytesPerPixel();
    const uint32_t fromBytes = from.BytesPerPixel();
    // Comparing IsHalf is enough to tell the types apart, because BlitFloatImage sends integer
    // images elsewhere and leaves half or float on each side.
    const bool sameType = to.IsHalf() == from.IsHalf();
    const uint32_t componentBytes = to.IsHalf() ? 2 : 4;
    const uint32_t rows = MinRows(destination, source);
    const uint32_t columns = MinColumns(destination, source);
    for (uint32_t y = 0; y < rows; ++y)
    {
        const uint8_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        for (uint32_t x = 0; x < columns; ++x, in += fromBytes, out += toBytes)
            for (int channel = 0; channel < 4; ++channel)
            {
                if (MaskOf(to, channel) == 0)
                    continue;
                // A channel missing from the source has no bits to copy, so even between equal
                // types it takes the other branch, where ReadFloatChannel supplies 1.
                if (sameType && MaskOf(from, channel) != 0)
                    // equal types move bit for bit
                    std::memcpy(out + to.channelTopBit[channel] * componentBytes,
                                in + from.channelTopBit[channel] * componentBytes, componentBytes);
                else
                    WriteFloatChannel(to, out, channel, ReadFloatChannel(from, in, channel));
            }
    }
}

bool BilinearBlitFloat(const ImageBuffer& destination, const ImageBuffer& source)
{
    // Equality is tested first, so the check on the source that follows holds for the destination
    // too. The loops below rely on it for their 16-byte step and four components.
    if (!(destination.description == source.description))
    {
        ErrorString(kDifferentFormatsMessage);
        return false;
    }
    if (source.description.BytesPerPixel() != 16 || !source.description.IsFloat())
    {
        ErrorString(kOnlyRGBAFloatMessage);
        return false;
    }
    uint32_t xStart, xStep, yStart, yStep;
    ComputeBlitAxis(source.width, destination.width, true, xStart, xStep);
    ComputeBlitAxis(source.height, destination.height, true, yStart, yStep);
    constexpr float kFraction = 1.0f / 65536.0f;
    for (uint32_t i = 0; i < destination.height; ++i)
    {
        const uint32_t y = yStart + i * yStep;
        const uint32_t upperRow = y >> 16;
        // The last source row has no row below and serves as its own lower neighbour. Enlarging 3
        // rows to 5 gives a step of 0x8000: row 1 blends source rows 0 and 1 equally, and row 4
        // lands on source row 2.
        const uint32_t lowerRow = upperRow + 1 < source.height ? upperRow + 1 : upperRow;
        const float fy = float(y & 0xffffu) * kFraction;
        const uint8_t* upper = source.Row(upperRow);
        const uint8_t* lower = source.Row(lowerRow);
        uint8_t* out = destination.Row(i);
        uint32_t x = xStart;
        for (uint32_t k = 0; k < destination.width; ++k, x += xStep, out += 16)
        {
            const uint32_t x0 = x >> 16;
            const uint32_t x1 = x0 + 1 < source.width ? x0 + 1 : x0;
            const float fx = float(x & 0xffffu) * kFraction;
            for (int c = 0; c < 4; ++c)
            {
                // Blends horizontally in both rows, then vertically between the two results.
                // Nothing is clamped, so values below 0 or above 1 pass through the filter.
                const float u = LoadFloat(upper, x1 * 4 + c) * fx + LoadFloat(upper, x0 * 4 + c) * (1.0f - fx);
                const float l = LoadFloat(lower, x1 * 4 + c) * fx + LoadFloat(lower, x0 * 4 + c) * (1.0f - fx);
                const float value = l * fy + u * (1.0f - fy);
                std::memcpy(out + c * 4, &value, 4);
            }
        }
    }
    return true;
}

// Sorts the blit by which side is integer and whether it scales. BilinearBlitFloat is the one
// scaler here, so nearest mode uses it as well, and an integer side is converted before or after
// it because it demands equal layouts.
void BlitFloatImage(const ImageBuffer& destination, const ImageBuffer& source, int mode)
{
    const bool scaling = (destination.width != source.width || destination.height != source.height) &&
                         (mode == kImageBlitNearest || mode == kImageBlitBilinear);
    const PixelFormatDescription& to = destination.description;
    const PixelFormatDescription& from = source.description;
    if (from.IsInteger())
    {
        if (!scaling)
        {
            ConvertIntegerToFloatImage(destination, source);
            return;
        }
        if (to.IsHalf())
        {
            ErrorString(kOnlyRGBAFloatMessage);
            return;
        }
        // Converting at source size into the destination's own layout gives BilinearBlitFloat its
        // matching pair. Float layouts without four components are refused there, with the error
        // logged.
        ImageBuffer converted(source.width, source.height, to);
        if (!converted.data)
            return;
        ConvertIntegerToFloatImage(converted, source);
        BilinearBlitFloat(destination, converted);
        return;
    }
    if (to.IsInteger())
    {
        if (!scaling)
        {
            ConvertFloatToIntegerImage(destination, source);
            return;
        }
        if (from.IsHalf())
        {
            ErrorString(kOnlyRGBAFloatMessage);
            return;
        }
        // Filtering precedes conversion in this direction, so the blend works on float values and
        // rounding to integers comes last. A failed allocation or a refused filter leaves the
        // destination as it was.
        ImageBuffer scaled(destination.width, destination.height, from);
        if (scaled.data && BilinearBlitFloat(scaled, source))
            ConvertFloatToIntegerImage(destination, scaled);
        return;
    }
    if (!scaling)
    {
        ConvertFloatChannels(destination, source);
        return;
    }
    // Two float images may still differ in layout, which BilinearBlitFloat checks and reports
    // itself. The other branches just choose the message for a blit that is not done.
    if (to.IsFloat() && from.IsFloat())
        BilinearBlitFloat(destination, source);
    else if (to.IsHalf() && from.IsHalf() && to == from)
        ErrorString(kOnlyRGBAFloatMessage);
    else
        ErrorString(kDifferentFormatsMessage);
}
