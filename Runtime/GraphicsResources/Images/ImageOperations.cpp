/*
 * Builds mip chains, copies compressed blocks between images of different sizes, widens DXT1
 * blocks to DXT5, repeats edge pixels and packs floats into halves, all in memory the caller
 * supplies. The functions share no state and need no order of calls. The mip builder wraps each
 * level in ImageReference views and leaves the filtering to BlitImage; the block and padding
 * routines copy bytes themselves. Apart from the half conversion, each function checks its
 * pointers and sizes first and writes nothing when they are unusable.
 */
#include "Runtime/GraphicsResources/Images/ImageOperations.h"

#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Math/HalfFloat.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// Rows are measured in 64 bits and tested before being narrowed to the int32_t an ImageReference
// holds: 600,000,000 pixels of 4 bytes make 2,400,000,000, above INT32_MAX.
bool RowFits(int64_t bytes)
{
    return bytes >= 0 && bytes <= INT32_MAX;
}
} // namespace

// Each level is made from the one before it, and levels follow each other without gaps. At 4 bytes
// per pixel a 4x4 image has level 0 in bytes 0-63, level 1 in 64-79 and level 2 in 80-83, so the
// buffer must already have room for the whole chain.
void RebuildMipLevels(uint8_t* data, int width, int height, int depth, int format)
{
    const int bpp = TextureFormatBytesPerPixel(format);
    if (!data || bpp == 0 || width <= 0 || height <= 0 || depth <= 0 || !IsBlittableTextureFormat(format))
        return;
    const int count = CalculateMipMapCount3D(width, height, depth);
    int pw = width, ph = height, pd = depth;
    uint8_t* previous = data;
    uint8_t* temporary = nullptr;
    for (int level = 1; level < count; ++level)
    {
        const int nw = std::max(pw / 2, 1), nh = std::max(ph / 2, 1), nd = std::max(pd / 2, 1);
        const int64_t previousRow = int64_t(pw) * bpp;
        const int64_t nextRow = int64_t(nw) * bpp;
        // Level 1 has the widest rows, so a size that is too large stops the loop before any level
        // is written.
        if (!RowFits(previousRow) || !RowFits(nextRow))
            break;
        const size_t previousSlice = size_t(previousRow) * size_t(ph);
        const size_t nextSlice = size_t(nextRow) * size_t(nh);
        uint8_t* next = previous + previousSlice * size_t(pd);
        // A volume also comes through here once its depth has shrunk to 1; from then on only width
        // and height are reduced.
        if (pd < 2)
        {
            const ImageReference from(pw, ph, int32_t(previousRow), format, previous);
            const ImageReference to(nw, nh, int32_t(nextRow), format, next);
            to.BlitImage(from, kImageBlitBilinear);
        }
        else
        {
            if (!temporary)
            {
                // Allocated at level 1, whose slices are the largest, and reused by the smaller
                // levels. If it fails, no level has been changed yet.
                temporary = static_cast<uint8_t*>(MallocWithLabel(size_t(bpp) + nextSlice, 16, kMemTexture,
                                                                  kAllocateOptionNone, __FILE__, __LINE__));
                if (!temporary)
                    break;
            }
            const ImageReference scratch(nw, nh, int32_t(nextRow), format, temporary);
            for (int j = 0; j < nd; ++j)
            {
                uint8_t* slice = next + nextSlice * size_t(j);
                const ImageReference to(nw, nh, int32_t(nextRow), format, slice);
                // Depth 5 gives two slices, made from 0 with 1 and 2 with 3; slice 4 contributes
                // to neither.
                const int even = std::min(2 * j, pd - 1), odd = std::min(2 * j + 1, pd - 1);
                to.BlitImage(ImageReference(pw, ph, int32_t(previousRow), format, previous + previousSlice * size_t(even)),
                             kImageBlitBilinear);
                scratch.BlitImage(
                    ImageReference(pw, ph, int32_t(previousRow), format, previous + previousSlice * size_t(odd)),
                    kImageBlitBilinear);
                // The sum is formed in unsigned, so 255 + 255 does not wrap, and the half is
                // rounded down: 10 and 13 give 11.
                for (size_t i = 0; i < nextSlice; ++i)
                    slice[i] = uint8_t((unsigned(slice[i]) + temporary[i]) >> 1);
            }
        }
        previous = next;
        pw = nw;
        ph = nh;
        pd = nd;
    }
    if (temporary)
        FreeWithLabel(temporary, kMemTexture);
}

void CopyCompressedBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                          int destinationWidth, int destinationHeight, bool zeroFill)
{
    if (!source || !destination || sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth <= 0 ||
        destinationHeight <= 0)
        return;
    const size_t block = IsEightByteBlockTextureFormat(format) ? 8 : 16;
    // Partial blocks count as whole ones, so width 5 takes 2 blocks. The 64-bit sum keeps the + 3
    // from overflowing near INT_MAX.
    const size_t sourceRow = block * size_t((int64_t(sourceWidth) + 3) / 4);
    const size_t destinationRow = block * size_t((int64_t(destinationWidth) + 3) / 4);
    const size_t sourceRows = size_t((int64_t(sourceHeight) + 3) / 4);
    const size_t destinationRows = size_t((int64_t(destinationHeight) + 3) / 4);
    const size_t rows = std::min(sourceRows, destinationRows);
    const size_t copied = std::min(sourceRow, destinationRow);
    // images of some formats are smaller than their whole block rows: never read past them
    const size_t available = size_t(std::max<int64_t>(ComputeTextureImageSize(sourceWidth, sourceHeight, format), 0));
    for (size_t r = 0; r < rows; ++r)
    {
        uint8_t* out = destination + r * destinationRow;
        const size_t offset = r * sourceRow;
        // With 32-byte rows and 48 bytes available, row 1 starts at 32, copies 16 bytes and has
        // its other 16 zeroed.
        const size_t present = offset < available ? std::min(copied, available - offset) : 0;
        std::memcpy(out, source + offset, present);
        std::memset(out + present, 0, copied - present);
        if (zeroFill)
            std::memset(out + copied, 0, destinationRow - copied);
    }
    if (zeroFill && destinationRows > rows)
        std::memset(destination + rows * destinationRow, 0, (destinationRows - rows) * destinationRow);
}

// Source and destination must be separate memory, since the output takes twice the space of the
// input.
const uint8_t* ConvertDXT1BlocksToDXT5(const uint8_t* source, int width, int height, uint8_t* destination,
                                       int destinationWidth)
{
    if (!source || !destination || width <= 0 || height <= 0)
        return source;
    const size_t blocksX = size_t((int64_t(width) + 3) / 4);
    const size_t blockRows = size_t((int64_t(height) + 3) / 4);
    const size_t destinationRow = 16 * size_t((int64_t(std::max(destinationWidth, 0)) + 3) / 4);
    const size_t columns = std::min(blocksX, destinationRow / 16);
    for (size_t r = 0; r < blockRows; ++r)
    {
        const uint8_t* in = source + r * blocksX * 8;
        uint8_t* out = destination + r * destinationRow;
        for (size_t b = 0; b < columns; ++b)
        {
            // Both alpha endpoints become 255 and every 3-bit index becomes 7, which DXT5 decodes
            // as 255 when the first endpoint is not the larger.
            std::memset(out + b * 16, 0xFF, 8);
            std::memcpy(out + b * 16 + 8, in + b * 8, 8);
        }
    }
    // Counts the full source width even when a narrower destination took fewer columns, so a
    // caller can go on to the next image.
    return source + blockRows * blocksX * 8;
}

void PadImageByEdgeRepeat(const ImageReference& image, int usedWidth, int usedHeight)
{
    uint8_t* data = image.GetImageData();
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    if (!data || usedWidth < 1 || usedHeight < 1 || usedWidth > width || usedHeight > height)
        return;
    const size_t bpp = size_t(TextureFormatBytesPerPixel(image.GetFormat()));
    // With 3 of 5 columns used, columns 3 and 4 receive the pixel of column 2.
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* edge = row + size_t(usedWidth - 1) * bpp;
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + size_t(x) * bpp, edge, bpp);
    }
    const uint8_t* lastUsedRow = image.GetRowPtr(usedHeight - 1);
    const uint8_t* corner = lastUsedRow + size_t(usedWidth - 1) * bpp;
    // Rows are filled pixel by pixel up to the image width, so bytes between the last pixel and
    // the end of rowBytes stay untouched.
    for (int y = usedHeight; y < height; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        std::memcpy(row, lastUsedRow, size_t(usedWidth) * bpp);
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + size_t(x) * bpp, corner, bpp);
    }
}

void ConvertFloatsToHalves(size_t count, const float* source, uint16_t* destination)
{
    GetFloatToHalfConverter().ConvertArray(count, source, destination);
}
