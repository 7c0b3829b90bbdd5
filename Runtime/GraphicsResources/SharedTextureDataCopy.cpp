// The copies an upload makes when the device cannot take the CPU data as it is: a level scaled to
// the device size, or the data at the origin of a device-sized image with its edges repeated.
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/ImageOperations.h"
#include "Runtime/GraphicsResources/Images/TextureDecompression.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"

#include <algorithm>

namespace
{
// The source level whose size suits the destination, within the levels the source holds.
int SourceLevelFor(const SharedTextureData& source, int destinationWidth, int destinationHeight)
{
    // The choice goes by size alone and does not know whether smaller levels are stored.
    const int chosen = ChooseMipLevelForSize(source.GetWidth(), source.GetHeight(), destinationWidth, destinationHeight);
    // A source without mips holds only level 0, so whatever was chosen comes down to 0 on the next
    // line.
    const int last = source.HasMipMap() ? CalculateMipMapCount3D(source.GetWidth(), source.GetHeight(), 1) - 1 : 0;
    return std::min(chosen, last);
}

// The bytes of one level of one image, bounded by what the buffer holds.
const uint8_t* SourceLevelBytes(const SharedTextureData& source, int image, int level, size_t& outSize)
{
    // Images lie one after another, each with its whole level chain, so the level offset counts
    // from the start of its own image.
    const size_t offset = size_t(image) * size_t(source.GetImageSize()) +
                          size_t(ComputeMipLevelOffset(source.GetWidth(), source.GetHeight(), source.GetFormat(), level));
    // This check must come before the subtraction below: the sizes are unsigned, and an offset
    // past the end would wrap to a huge size.
    if (offset >= source.GetDataSize())
    {
        outSize = 0;
        return nullptr;
    }
    // The size runs to the end of the buffer, later levels and images included, so a caller still
    // has to compare it with what the level itself needs.
    outSize = source.GetDataSize() - offset;
    return source.GetData() + offset;
}

void BlitLevel(const ImageReference& destination, const ImageReference& level, bool scale)
{
    // Scaling stretches the level over the whole destination, so no pixel is left over to pad.
    if (scale)
    {
        destination.BlitImage(level, kImageBlitBilinear);
        return;
    }
    destination.BlitImage(level, kImageBlitCopy);
    // The minimum keeps the filled area inside the destination. A 5x3 level in an 8x4 destination
    // fills 5x3, and columns 5 to 7 and row 3 are then repeated from its edges.
    PadImageByEdgeRepeat(destination, std::min(level.GetWidth(), destination.GetWidth()),
                         std::min(level.GetHeight(), destination.GetHeight()));
}
} // namespace

bool SharedTextureData::CopyLevelFrom(const SharedTextureData& source, SharedTextureData& destination, int image,
                                      int mipLevel, bool blockCopy, bool scale)
{
    if (source.GetWidth() == 0 || source.GetHeight() == 0)
        return true;
    // Compressed blocks can be copied without decoding only when the destination is compressed as
    // well; other cases go through pixels in ExtractImage.
    if (blockCopy && IsCompressedTextureFormat(destination.GetFormat()))
    {
        const size_t offset = size_t(image) * size_t(destination.GetImageSize()) +
                              size_t(ComputeMipLevelOffset(destination.GetWidth(), destination.GetHeight(),
                                                           destination.GetFormat(), mipLevel));
        // Each side halves per level but stays at least 1: a 16x4 image at level 3 is 2x1, because
        // 4 >> 3 is 0.
        CopyCompressedLevel(source, destination.GetData() + offset, std::max(1, destination.GetWidth() >> mipLevel),
                            std::max(1, destination.GetHeight() >> mipLevel), image);
        return true;
    }
    ImageReference level;
    // A level the destination cannot address is skipped and still counts as success.
    if (!destination.GetImageReference(&level, image, mipLevel))
        return true;
    return ExtractImage(source, level, scale, image);
}

void SharedTextureData::CopyCompressedLevel(const SharedTextureData& source, uint8_t* destination,
                                            int destinationWidth, int destinationHeight, int image)
{
    // The source level follows from the size of the destination level, not from its number, since
    // the two images may differ in size.
    const int level = SourceLevelFor(source, destinationWidth, destinationHeight);
    size_t available = 0;
    const uint8_t* bytes = SourceLevelBytes(source, image, level, available);
    const int width = std::max(1, source.GetWidth() >> level);
    const int height = std::max(1, source.GetHeight() >> level);
    if (bytes == nullptr || available < size_t(ComputeTextureImageSize(width, height, source.GetFormat())))
        return; // the destination keeps its fill rather than reading past the buffer
    CopyCompressedBlocks(source.GetFormat(), bytes, width, height, destination, destinationWidth, destinationHeight,
                         true);
}

bool SharedTextureData::ExtractImage(const SharedTextureData& source, const ImageReference& destination, bool scale,
                                     int image)
{
    const int level = SourceLevelFor(source, destination.GetWidth(), destination.GetHeight());
    const int width = std::max(1, source.GetWidth() >> level);
    const int height = std::max(1, source.GetHeight() >> level);
    // Uncompressed pixels are blitted straight from the source's memory; only compressed ones need
    // the temporary image below.
    if (!IsCompressedTextureFormat(source.GetFormat()))
    {
        ImageReference levelImage;
        if (!source.GetImageReference(&levelImage, image, level))
            return false;
        BlitLevel(destination, levelImage, scale);
        return true;
    }
    size_t available = 0;
    const uint8_t* bytes = SourceLevelBytes(source, image, level, available);
    if (bytes == nullptr)
        return false;
    // Decoding works in whole 4x4 blocks, so both sides round up to a multiple of 4: 5 becomes 8,
    // 8 stays 8.
    const int roundedWidth = (width + 3) / 4 * 4;
    const int roundedHeight = (height + 3) / 4 * 4;
    Image decoded(roundedWidth, roundedHeight, kTexFormatRGBA32);
    if (!decoded.IsValid() || !DecompressNativeTextureFormat(source.GetFormat(), width, height, bytes, available,
                                                             roundedWidth, roundedHeight, decoded.GetImageData()))
        return false;
    // Clipping back to the true size keeps the filler pixels of the last blocks from being scaled
    // in or repeated as the edge.
    BlitLevel(destination, decoded.ClipImage(0, 0, width, height), scale);
    return true;
}
