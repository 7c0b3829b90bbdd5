/*
 * Builds pixel layout descriptions from explicit masks, as 8-bit luminance, or from a texture
 * format number. The colour constructor and the luminance factory both finish by deriving each
 * channel's width and top bit from the masks, so those values go stale if a mask is changed
 * afterwards. A format outside the table yields the default description, whose derived bytes are
 * all 0, including the top bits.
 */
#include "Runtime/GraphicsResources/Images/PixelFormatDescription.h"

#include "Runtime/GraphicsResources/Images/TextureFormat.h"

namespace
{
uint8_t MaskLowBit(uint32_t mask)
{
    return uint8_t(__builtin_ctz(mask));
}

void AnalyseChannel(PixelFormatDescription& description, int channel, uint32_t mask)
{
    // An empty mask has to be caught here, because counting the trailing zeros of 0 is undefined.
    if (mask == 0)
    {
        description.channelBits[channel] = 0;
        description.channelTopBit[channel] = 255;
        return;
    }
    // For half and float layouts the top bit is the component's index: mask 4 gives 2.
    const uint8_t top = MaskTopBit(mask);
    description.channelTopBit[channel] = top;
    // The width assumes contiguous bits: 0x07e0 has top bit 10 and low bit 5, so 6 bits.
    description.channelBits[channel] = uint8_t(top - MaskLowBit(mask) + 1);
}

void AnalyseChannels(PixelFormatDescription& description)
{
    AnalyseChannel(description, kPixelChannelBlue, description.blueMask);
    AnalyseChannel(description, kPixelChannelGreen, description.greenMask);
    AnalyseChannel(description, kPixelChannelRed, description.redMask);
    AnalyseChannel(description, kPixelChannelAlpha, description.alphaMask);
}
} // namespace

uint8_t MaskTopBit(uint32_t mask)
{
    // Counting the leading zeros of 0 is undefined as well, hence the separate 255.
    return mask == 0 ? uint8_t(255) : uint8_t(31 - __builtin_clz(mask));
}

PixelFormatDescription::PixelFormatDescription(uint32_t bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue,
                                               uint32_t alpha, uint32_t typeBits)
    : bitsAndType(bitsPerPixel | typeBits | kPixelFormatColor), redMask(red), greenMask(green), blueMask(blue),
      alphaMask(alpha)
{
    AnalyseChannels(*this);
}

PixelFormatDescription PixelFormatDescription::Luminance(uint32_t greyMask, uint32_t alpha)
{
    PixelFormatDescription description;
    // The colour bit is left out, and the size is fixed at 8 bits whatever the masks are.
    description.bitsAndType = kPixelFormatInteger | kPixelFormatLuminance | 8u;
    description.blueMask = greyMask;
    description.alphaMask = alpha;
    AnalyseChannels(description);
    return description;
}

PixelFormatDescription PixelFormatDescription::FromTextureFormat(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        // Has no grey bits at all; alpha takes the whole byte.
        return Luminance(0, 0xff);
    case kTexFormatARGB4444:
        return {16, 0x0f00, 0x00f0, 0x000f, 0xf000, kPixelFormatInteger};
    case kTexFormatRGB24:
        // Masks apply to the little-endian value, so 0x0000ff is the first byte in memory, here
        // red.
        return {24, 0x0000ff, 0x00ff00, 0xff0000, 0, kPixelFormatInteger};
    case kTexFormatRGBA32:
        return {32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000, kPixelFormatInteger};
    case kTexFormatARGB32:
        return {32, 0x0000ff00, 0x00ff0000, 0xff000000, 0x000000ff, kPixelFormatInteger};
    case kTexFormatARGBFloat:
        return {128, 2, 4, 8, 1, kPixelFormatFloat};
    case kTexFormatRGB565:
        return {16, 0xf800, 0x07e0, 0x001f, 0, kPixelFormatInteger};
    case kTexFormatBGR24:
        return {24, 0xff0000, 0x00ff00, 0x0000ff, 0, kPixelFormatInteger};
    case kTexFormatRGBA4444:
        return {16, 0xf000, 0x0f00, 0x00f0, 0x000f, kPixelFormatInteger};
    case kTexFormatBGRA32:
        return {32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000, kPixelFormatInteger};
    case kTexFormatRHalf:
        return {16, 1, 0, 0, 0, kPixelFormatHalf};
    case kTexFormatRGHalf:
        return {32, 1, 2, 0, 0, kPixelFormatHalf};
    case kTexFormatRGBAHalf:
        return {64, 1, 2, 4, 8, kPixelFormatHalf};
    case kTexFormatRFloat:
        return {32, 1, 0, 0, 0, kPixelFormatFloat};
    case kTexFormatRGFloat:
        return {64, 1, 2, 0, 0, kPixelFormatFloat};
    case kTexFormatRGBAFloat:
        return {128, 1, 2, 4, 8, kPixelFormatFloat};
    case kTexFormatYUY2:
        // Described only as two 8-bit fields, held in the red and green slots.
        return {16, 0xff00, 0x00ff, 0, 0, kPixelFormatInteger};
    default:
        return {};
    }
}
