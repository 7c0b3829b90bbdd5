#pragma once
// A pixel layout described by channel masks, independent of the texture format that names it: what
// every converter of the blitter reads. Integer layouts select channel bits of a little-endian
// pixel; half and float layouts name, per channel, the component that holds it (mask 1, 2, 4 or 8).

#include <cstdint>

enum PixelFormatTypeBits : uint32_t
{
    kPixelFormatLuminance = 1u << 27,
    kPixelFormatColor = 1u << 28,
    kPixelFormatFloat = 1u << 29,
    kPixelFormatHalf = 1u << 30,
    kPixelFormatInteger = 1u << 31,
};

// Channel indices of channelBits and channelTopBit.
enum PixelChannel : int
{
    kPixelChannelBlue = 0,
    kPixelChannelGreen = 1,
    kPixelChannelRed = 2,
    kPixelChannelAlpha = 3,
};

struct PixelFormatDescription
{
    // All zero: describes no pixel type (what formats outside the table give).
    PixelFormatDescription() = default;
    // A colour layout: bitsPerPixel | typeBits | the colour bit.
    PixelFormatDescription(uint32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                           uint32_t alphaMask, uint32_t typeBits);
    // An 8-bit integer luminance layout: grey in the blue slot, optionally alpha.
    static PixelFormatDescription Luminance(uint32_t greyMask, uint32_t alphaMask);
    static PixelFormatDescription FromTextureFormat(int format);

    uint32_t BitsPerPixel() const { return bitsAndType & 0xffffu; }
    uint32_t BytesPerPixel() const { return (bitsAndType & 0xfff8u) >> 3; }
    bool IsInteger() const { return (bitsAndType & kPixelFormatInteger) != 0; }
    bool IsHalf() const { return (bitsAndType & kPixelFormatHalf) != 0; }
    bool IsFloat() const { return (bitsAndType & kPixelFormatFloat) != 0; }
    bool IsLuminance() const { return (bitsAndType & kPixelFormatLuminance) != 0; }
    uint32_t GreyMask() const { return blueMask; }

    // Word 1 and the four masks; the derived channel bytes are not compared.
    bool operator==(const PixelFormatDescription& other) const
    {
        return bitsAndType == other.bitsAndType && redMask == other.redMask && greenMask == other.greenMask &&
               blueMask == other.blueMask && alphaMask == other.alphaMask;
    }

    uint32_t bitsAndType = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    uint8_t channelBits[4] = {};   // blue, green, red, alpha
    uint8_t channelTopBit[4] = {}; // same order; 255 for a channel whose mask is 0
};

// Highest set bit of a mask, 255 for 0.
uint8_t MaskTopBit(uint32_t mask);
