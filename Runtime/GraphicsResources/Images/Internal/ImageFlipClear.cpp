/*
 * Flips an image upside down in place, and fills the colour bits, the alpha bits or both with a
 * single value. Both operations reach rows through the buffer's stride and change nothing when a
 * dimension is zero or the data pointer is null. The flip swaps whole rows as bytes and never
 * interprets channels. The clear converts the colour to the layout's own bits once, then merges
 * that value into each pixel so that unselected bits survive.
 */
#include "Runtime/GraphicsResources/Images/Internal/ImageBlitter.h"
#include "Runtime/GraphicsResources/Images/Internal/PixelAccess.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>

namespace
{
// Bytes of one row's pixels that a flip moves; 0 for a layout it leaves alone.
size_t FlippedRowBytes(const ImageBuffer& buffer)
{
    const PixelFormatDescription& description = buffer.description;
    const uint32_t bytes = description.BytesPerPixel();
    // half and float rows swap as components, integer rows as whole pixels of 1 to 4 bytes; the
    // bytes moved are the same either way
    if (description.IsHalf() || description.IsFloat())
        return size_t(buffer.width) * bytes;
    if (description.IsInteger() && bytes >= 1 && bytes <= 4)
        return size_t(buffer.width) * bytes;
    return 0;
}

// Spreads the colour, read as BGRA32, over the masks of the target layout; channels the flags
// leave out stay 0.
uint32_t ClearColorBits(const PixelFormatDescription& description, uint32_t color, int flags)
{
    const PixelFormatDescription& bgra = GetKnownLayoutDescription(kKnownLayoutBGRA32);
    auto align = [](uint32_t value, uint32_t from, uint32_t to) -> uint32_t
    {
        // This has to come before the shift, because MaskTopBit gives 255 for an empty mask and
        // the shift count would be out of range.
        if (from == 0 || to == 0)
            return 0;
        // Lining up the top bits keeps the most significant ones when the target is narrower. From
        // 0x00ff0000 to 0xf800 the shift is 15 - 23 = -8, so 0x00ff0000 moves to 0xff00 and the
        // mask trims it to 0xf800.
        const int shift = int(MaskTopBit(to)) - int(MaskTopBit(from));
        const uint32_t moved = shift >= 0 ? (value & from) << shift : (value & from) >> -shift;
        return moved & to;
    };
    if (description.IsLuminance())
    {
        const LuminanceTable& luminance = GetLuminanceTable();
        const uint32_t r = (color >> 16) & 0xffu;
        const uint32_t g = (color >> 8) & 0xffu;
        const uint32_t b = color & 0xffu;
        // The sum carries on as an 8-bit grey, since align reads it through the mask 0xff.
        const uint32_t grey = uint32_t(luminance.entry[b][0]) + luminance.entry[g][1] + luminance.entry[r][2];
        uint32_t bits = 0;
        if (flags & kClearImageColor)
            bits |= align(grey, 0xffu, description.GreyMask());
        if (flags & kClearImageAlpha)
            bits |= align(color, bgra.alphaMask, description.alphaMask);
        return bits;
    }
    uint32_t bits = 0;
    if (flags & kClearImageColor)
        bits |= align(color, bgra.redMask, description.redMask) | align(color, bgra.greenMask, description.greenMask) |
                align(color, bgra.blueMask, description.blueMask);
    if (flags & kClearImageAlpha)
        bits |= align(color, bgra.alphaMask, description.alphaMask);
    return bits;
}

uint32_t ClearWriteMask(const PixelFormatDescription& description, int flags)
{
    uint32_t mask = 0;
    if (flags & kClearImageColor)
        mask |= description.IsLuminance() ? description.GreyMask()
                                          : description.redMask | description.greenMask | description.blueMask;
    if (flags & kClearImageAlpha)
        mask |= description.alphaMask;
    return mask;
}

// The value may only have bits that are clear in keep, because the two are joined with OR.
template <uint32_t Bytes>
void ClearRows(const ImageBuffer& buffer, uint32_t value, uint32_t keep)
{
    for (uint32_t y = 0; y < buffer.height; ++y)
    {
        uint8_t* pixel = buffer.Row(y);
        for (uint32_t x = 0; x < buffer.width; ++x, pixel += Bytes)
            StorePixel<Bytes>(pixel, value | (LoadPixel<Bytes>(pixel) & keep));
    }
}
} // namespace

void FlipImageRows(const ImageBuffer& buffer)
{
    if (!buffer.width || !buffer.height || !buffer.data)
        return;
    const size_t bytes = FlippedRowBytes(buffer);
    if (bytes == 0)
        return;
    uint8_t* top = buffer.data;
    uint8_t* bottom = buffer.Row(buffer.height - 1);
    // With an odd height the pointers meet on the middle row, which stays put: five rows swap 0
    // with 4 and 1 with 3. Padding beyond the pixel bytes is not moved.
    while (top < bottom)
    {
        std::swap_ranges(top, top + bytes, bottom);
        top += buffer.rowBytes;
        bottom -= buffer.rowBytes;
    }
}

void ClearImageBuffer(const ImageBuffer& buffer, uint32_t color, int flags)
{
    const PixelFormatDescription& description = buffer.description;
    // Tested before the empty check, so a non-integer layout logs the error even when there are no
    // pixels.
    if (!description.IsInteger())
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    if (!buffer.width || !buffer.height || !buffer.data)
        return;
    const uint32_t writeMask = ClearWriteMask(description, flags);
    const uint32_t value = writeMask & ClearColorBits(description, color, flags);
    // With neither flag set this is all ones and the pixels are written back unchanged.
    const uint32_t keep = ~writeMask;
    switch (description.BytesPerPixel())
    {
    case 1: ClearRows<1>(buffer, value, keep); break;
    case 2: ClearRows<2>(buffer, value, keep); break;
    case 3: ClearRows<3>(buffer, value, keep); break;
    case 4: ClearRows<4>(buffer, value, keep); break;
    default: break;
    }
}
