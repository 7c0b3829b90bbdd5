/*
 * Packs several textures into one atlas and reports each one's place as a rectangle in fractions
 * of the atlas size. PackTextureAtlas drops null and repeated entries, PackAtlasImages picks sizes
 * and a format, grows the atlas until the node tree has room for each texture and then fills the
 * pixels, and ApplyAtlasTexture finishes the result. The value keepDXT links these stages: it goes
 * into the node placement, decides the format and chooses between copying blocks and blitting
 * texels. Sizes, nodes and rectangles share the index of their texture; only the insertion order
 * is sorted.
 */
#include "Runtime/GraphicsResources/TextureAtlas.h"

#include "Runtime/GraphicsResources/Images/ImageOperations.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Internal/AtlasNode.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The size a texture takes up in the atlas, which may be smaller than its own after the limit and
// the shrinking steps.
struct SizeRecord
{
    int width;
    int height;
};

// Halves a side above the maximum until it fits; sides below 5 and values of 9 or less are kept.
int LimitSide(int side, int maximumSize)
{
    if (side <= maximumSize || side < 5)
        return side;
    // With a maximum of 256, a side of 1000 goes to 500 and then 250. With a maximum of 8, a side
    // of 20 goes to 10 and then 5.
    do
        side /= 2;
    while (side > maximumSize && side > 9);
    return side;
}

// Gives 512 for 300 and 1 for zero, so the result can be used as a divisor. Growth stops at 2 to
// the power of 30, which still fits an int.
int NextPowerOfTwo(int64_t value)
{
    int64_t power = 1;
    while (power < value && power < (int64_t(1) << 30))
        power *= 2;
    return int(power);
}

// Where level `level` of a texture's first image starts in its pixel data, and that level's size.
struct LevelBlocks
{
    // Null when the texture has no such level in its pixel data; callers must test it before
    // copying.
    uint8_t* data;
    int width;
    int height;
};

LevelBlocks LevelOf(AtlasTexture& texture, int level)
{
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    const TextureFormat format = texture.GetTextureFormat();
    uint8_t* data = texture.GetRawImageData();
    // The sum below is done in 64 bits, so a large texture cannot wrap it and pass the bounds
    // check.
    const int64_t offset = ComputeMipLevelOffset(width, height, format, level);
    const int levelWidth = std::max(1, width >> level);
    const int levelHeight = std::max(1, height >> level);
    // a level that would lie outside the pixel data is not there
    if (!data || offset + ComputeTextureImageSize(levelWidth, levelHeight, format) > int64_t(texture.GetRawImageDataSize()))
        return {nullptr, levelWidth, levelHeight};
    return {data + offset, levelWidth, levelHeight};
}

// Copies one level's blocks to block (blockX, blockY) of the atlas level; a DXT1 level in a DXT5
// atlas gains opaque alpha halves. Blocks that would not fit leave the level out.
void CopyLevelBlocks(const LevelBlocks& target, TextureFormat atlasFormat, int blockX, int blockY,
                     const LevelBlocks& source, TextureFormat sourceFormat)
{
    // The one format change allowed. Any other mismatch returns without copying, as blocks of one
    // format mean nothing in another.
    const bool widen = sourceFormat == kTexFormatDXT1 && atlasFormat == kTexFormatDXT5;
    if (!widen && sourceFormat != atlasFormat)
        return;
    // A block covers 4x4 texels and a partly used one counts in full, so a level 10 texels wide
    // has (10 + 3) / 4 = 3 blocks per row.
    const int targetBlocksX = (target.width + 3) / 4;
    const int targetBlocksY = (target.height + 3) / 4;
    if (blockX + (source.width + 3) / 4 > targetBlocksX || blockY + (source.height + 3) / 4 > targetBlocksY)
        return;
    const int blockBytes = IsEightByteBlockTextureFormat(atlasFormat) ? 8 : 16;
    // In a DXT5 level 64 texels wide, a row holds 16 blocks of 16 bytes, so block (2, 1) starts at
    // 1 * 16 * 16 + 2 * 16 = 288.
    uint8_t* at = target.data + ptrdiff_t(blockY) * targetBlocksX * blockBytes + ptrdiff_t(blockX) * blockBytes;
    if (widen)
        ConvertDXT1BlocksToDXT5(source.data, source.width, source.height, at, target.width);
    else
        CopyCompressedBlocks(sourceFormat, source.data, source.width, source.height, at, target.width,
                             target.height - blockY * 4, false);
}

// Copies compressed blocks without decoding them, so each texture must go in at its own size.
// PackAtlasImages ensures this by clearing keepDXT as soon as it changes a size.
void FillCompressed(AtlasTexture& atlas, AtlasTexture* const* textures, const std::vector<int>& order,
                    const std::vector<AtlasNode*>& nodes)
{
    const int atlasLevels = atlas.GetMipmapCount();
    const TextureFormat atlasFormat = atlas.GetTextureFormat();
    for (const int index : order)
    {
        AtlasTexture& texture = *textures[index];
        const AtlasNode& node = *nodes[size_t(index)];
        const int levels = std::min(atlasLevels, texture.GetMipmapCount());
        ImageReference readable;
        // An unreadable texture is reported and skipped. Its area keeps the zeros PackAtlasImages
        // wrote, and the packing as a whole still succeeds.
        if (!texture.GetWritableImageReference(readable, 0, 0) || !texture.GetRawImageData())
        {
            const std::string message = FormatString("Could not read texture data for texture '%s'. Make "
                                                     "sure that Read/Write access is enabled in "
                                                     "the texture importer advanced settings\n",
                                                     texture.GetName());
            ErrorString(message.c_str());
            continue;
        }
        int x = int(node.x);
        int y = int(node.y);
        int nodeWidth = int(node.width);
        int nodeHeight = int(node.height);
        for (int level = 0; level < levels; ++level)
        {
            const LevelBlocks source = LevelOf(texture, level);
            const LevelBlocks target = LevelOf(atlas, level);
            if (source.data && target.data)
                CopyLevelBlocks(target, atlasFormat, x / 4, y / 4, source, texture.GetTextureFormat());
            // A 64x64 node at x 16, y 0 receives levels 0 to 2, at x 16, 8 and 4. After that x is
            // 2, which is inside a block, and the loop ends.
            x /= 2;
            y /= 2;
            nodeWidth /= 2;
            nodeHeight /= 2;
            // Blocks cannot be split: below this the texture's levels no longer land on the grid.
            if (x % 4 != 0 || y % 4 != 0 || nodeWidth < 8 || nodeHeight < 8)
                break;
        }
    }
}

// Blits each texture level by level, scaling where the sizes differ. The sizes are taken by value
// because they are halved along the way, while the caller's own must stay as they are.
void FillUncompressed(AtlasTexture& atlas, AtlasTexture* const* textures, const std::vector<int>& order,
                      const std::vector<AtlasNode*>& nodes, std::vector<SizeRecord> sizes, int padding)
{
    const int atlasLevels = atlas.GetMipmapCount();
    // the one RGBA32 image unreadable textures are extracted into
    Image extract;
    for (const int index : order)
    {
        AtlasTexture& texture = *textures[index];
        const AtlasNode& node = *nodes[size_t(index)];
        SizeRecord& size = sizes[size_t(index)];
        // The node's size includes the padding, so that comes off first. A node 66 wide with a
        // padding of 2 gives 64, and the target never grows beyond the texture's chosen size.
        int targetWidth = std::min(std::max(1, int(node.width) - padding), size.width);
        int targetHeight = std::min(std::max(1, int(node.height) - padding), size.height);
        int x = int(node.x);
        int y = int(node.y);
        const int levels = std::min(atlasLevels, texture.GetMipmapCount());
        for (int level = 0; level < levels; ++level)
        {
            ImageReference level0;
            if (atlas.GetWritableImageReference(level0, 0, level))
            {
                const ImageReference target = level0.ClipImage(x, y, targetWidth, targetHeight);
                ImageReference source;
                // A compressed source cannot be blitted texel by texel (its reference has no data):
                // it is decoded like an unreadable one.
                if (!texture.GetWritableImageReference(source, 0, level) || !source.IsValid())
                {
                    source = ImageReference();
                    // The image takes the size the texture has at this level, so the extracted
                    // picture stands in for the missing level.
                    extract.ReformatImage(size.width, size.height, kTexFormatRGBA32);
                    if (extract.IsValid())
                    {
                        // The image is reused from texture to texture. Clearing it keeps old
                        // pixels from showing up if the extraction writes nothing.
                        std::memset(extract.GetImageData(), 0, extract.GetImageDataSize());
                        texture.ExtractImage(extract, 0);
                        source = extract;
                    }
                }
                if (source.IsValid())
                {
                    // A plain copy is enough when the sizes match; otherwise the bilinear blit
                    // does the scaling, which is how textures reduced to fit get their smaller
                    // image.
                    const bool same = source.GetWidth() == targetWidth && source.GetHeight() == targetHeight;
                    target.BlitImage(source, same ? kImageBlitCopy : kImageBlitBilinear);
                }
            }
            // The place in the atlas halves with each level, since the atlas level itself is half
            // as large.
            targetWidth /= 2;
            targetHeight /= 2;
            x /= 2;
            y /= 2;
            size.width = std::max(1, size.width / 2);
            size.height = std::max(1, size.height / 2);
        }
    }
}
} // namespace

// Needs count non-null textures and room for count rectangles. Returns false if the textures still
// do not fit after repeated shrinking or the atlas cannot be set up; in the second case the
// rectangles have already been written.
bool PackAtlasImages(AtlasTexture& atlas, int maximumSize, int count, AtlasTexture* const* textures,
                     Rectf* outRects, int padding, int creationFlags)
{
    maximumSize = std::max(8, maximumSize);
    const size_t n = size_t(std::max(count, 0));

    // 0 means an uncompressed atlas, 1 that only DXT1 has been seen so far, and 2 that a DXT5
    // texture was among them. Once it is 0 it stays 0.
    int keepDXT = 1;
    bool all16Bit = true;
    bool someHaveMips = false;
    bool someLackMips = false;
    std::vector<SizeRecord> sizes(n);
    for (size_t i = 0; i < n; ++i)
    {
        AtlasTexture& texture = *textures[i];
        SizeRecord size{texture.GetDataWidth(), texture.GetDataHeight()};
        const SizeRecord limited{LimitSide(size.width, maximumSize), LimitSide(size.height, maximumSize)};
        // A texture that must shrink has to be scaled, which whole blocks do not allow, so the
        // atlas becomes uncompressed.
        if (limited.width != size.width || limited.height != size.height)
            keepDXT = 0;
        sizes[i] = limited;

        TextureFormat format = texture.GetTextureFormat();
        // Without pixel data there are no blocks to copy. Treating the texture as ARGB32 clears
        // keepDXT below and leads to FillUncompressed, which can extract the image.
        if (!texture.GetRawImageData())
        {
            format = kTexFormatARGB32;
            all16Bit = false;
        }
        if (format != kTexFormatARGB4444 && format != kTexFormatRGBA4444)
            all16Bit = false;
        if (format == kTexFormatDXT5)
        {
            // Raises 1 only, so a DXT5 texture cannot bring compression back after an earlier
            // texture ruled it out.
            if (keepDXT == 1)
                keepDXT = 2;
        }
        else if (format != kTexFormatDXT1)
            keepDXT = 0;

        if (texture.HasMipMap())
            someHaveMips = true;
        else
            someLackMips = true;
    }
    // With mips on only some textures the missing levels must be generated, and ApplyAtlasTexture
    // does that only for an atlas that is not compressed.
    if (someHaveMips && someLackMips)
        keepDXT = 0;

    int64_t sum = 0;
    for (const SizeRecord& size : sizes)
        sum += int64_t(size.width) * size.height;
    // Starts near a square that holds the summed area. Three 256x256 textures make 196608 texels,
    // whose root is 443, so the width is 512; 196608 / 512 is 384, so the height is 512 too.
    int atlasWidth = std::min(maximumSize, NextPowerOfTwo(int64_t(std::sqrt(double(sum)))));
    int atlasHeight = std::min(maximumSize, NextPowerOfTwo(sum / atlasWidth));

    // Largest area first; the order among equal areas is free.
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&sizes](int a, int b)
              {
                  return int64_t(sizes[size_t(a)].width) * sizes[size_t(a)].height >
                         int64_t(sizes[size_t(b)].width) * sizes[size_t(b)].height;
              });

    AtlasNode root;
    std::vector<AtlasNode*> nodes(n, nullptr);
    int shrinkCount = 0;
    // Tries to place the textures and enlarges the atlas after each failure. The smaller side
    // doubles, and the height goes first when both are equal: 256x256, 256x512, 512x512. Once both
    // sides are at the maximum, the textures shrink instead.
    for (;;)
    {
        // A failed attempt leaves some textures placed, so the tree is emptied before the root
        // takes its new size.
        root.Reset();
        root.x = 0.0f;
        root.y = 0.0f;
        root.width = float(atlasWidth);
        root.height = float(atlasHeight);
        bool allFit = true;
        for (const int index : order)
        {
            const SizeRecord& size = sizes[size_t(index)];
            nodes[size_t(index)] =
                root.Insert(float(size.width), float(size.height), float(padding), keepDXT != 0);
            // One texture without a place ends the attempt. The later node pointers are then out
            // of date, but they are not read until an attempt succeeds.
            if (!nodes[size_t(index)])
            {
                allFit = false;
                break;
            }
        }
        if (allFit)
            break;

        if (atlasWidth == maximumSize && atlasHeight == maximumSize)
        {
            for (SizeRecord& size : sizes)
            {
                // Sizes of 100 become 75 and then 56. A texture with a side below 5 is left alone,
                // which keeps sides from reaching zero.
                if (size.width >= 5 && size.height >= 5)
                {
                    size.width = size.width * 3 / 4;
                    size.height = size.height * 3 / 4;
                }
            }
            // The textures must now be scaled, so copying blocks is no longer possible.
            keepDXT = 0;
            // Bounds the loop: if nothing can shrink further, the packing fails at the hundredth
            // step instead of running on.
            if (++shrinkCount == 100)
                return false;
        }
        // Growth never passes the maximum: with a maximum that is not a power of two a doubled
        // side would otherwise step over it and the atlas would grow without end.
        else if (atlasWidth == maximumSize)
            atlasHeight = std::min(maximumSize, atlasHeight * 2);
        else if (atlasHeight == maximumSize)
            atlasWidth = std::min(maximumSize, atlasWidth * 2);
        else if (atlasWidth < atlasHeight)
            atlasWidth = std::min(maximumSize, atlasWidth * 2);
        else
            atlasHeight = std::min(maximumSize, atlasHeight * 2);
    }

    // From here on the atlas size is final, so the node positions can be turned into fractions of
    // it.
    const float W = float(atlasWidth);
    const float H = float(atlasHeight);
    for (size_t i = 0; i < n; ++i)
    {
        const AtlasNode& node = *nodes[i];
        const float w = float(sizes[i].width);
        const float h = float(sizes[i].height);
        // The width is the right edge minus the left edge, both already divided, so it matches the
        // stored position. The padding is left out: a 64-wide texture at x 66 in a 256-wide atlas
        // spans 66 / 256 to 130 / 256.
        outRects[i] =
            Rectf(node.x / W, node.y / H, (w + node.x) / W - node.x / W, (h + node.y) / H - node.y / H);
    }

    // ARGB32 is the fallback. The 16-bit formats are used only when each texture has one of them
    // and the device supports it.
    TextureFormat atlasFormat = kTexFormatARGB32;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (keepDXT == 1)
        atlasFormat = kTexFormatDXT1;
    else if (keepDXT == 2)
        atlasFormat = kTexFormatDXT5;
    else if (all16Bit && caps.supportsTextureFormat[kTexFormatARGB4444])
        atlasFormat = kTexFormatARGB4444;
    else if (all16Bit && caps.supportsTextureFormat[kTexFormatRGBA4444])
        atlasFormat = kTexFormatRGBA4444;

    // One texture with mips is enough to give the atlas a chain.
    const int flags = creationFlags | (someHaveMips ? 1 : 0);
    if (!atlas.InitTexture(atlasWidth, atlasHeight, atlasFormat, flags, 1, 0))
    {
        ErrorString("Unable to init atlas texture");
        return false;
    }

    atlas.UnshareTextureData();
    // Gaps, padding and skipped textures are not written by the fill functions, so they show these
    // zeros.
    if (uint8_t* pixels = atlas.GetRawImageData())
        std::memset(pixels, 0, atlas.GetRawImageDataSize());

    if (keepDXT != 0)
        FillCompressed(atlas, textures, order, nodes);
    else
        FillUncompressed(atlas, textures, order, nodes, sizes, padding);
    return true;
}

// Gives repeated textures one shared place and null entries an empty rectangle. If packing fails
// it returns false, and the rectangles of the non-null entries are not written.
bool PackTextureAtlas(AtlasTexture& atlas, int maximumSize, int count, AtlasTexture* const* textures,
                      Rectf* outRects, int padding, bool apply, bool makeUnreadable)
{
    maximumSize = std::min(maximumSize, GetGraphicsCaps().maxTextureSize);

    std::vector<AtlasTexture*> unique;
    // The value -1 marks a null entry, whose rectangle is already set and must not be looked up
    // later.
    std::vector<int> uniqueIndex(size_t(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i)
    {
        AtlasTexture* texture = textures[i];
        if (!texture)
        {
            outRects[i] = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        const auto found = std::find(unique.begin(), unique.end(), texture);
        // For a new texture the search ends at unique.end(), so the difference equals the current
        // size, which is the index it gets from push_back just below.
        uniqueIndex[size_t(i)] = int(found - unique.begin());
        if (found == unique.end())
            unique.push_back(texture);
    }

    // With nothing but null entries the packing is skipped, yet the call still applies the atlas
    // if asked and returns true.
    if (!unique.empty())
    {
        std::vector<Rectf> uniqueRects(unique.size());
        if (!PackAtlasImages(atlas, maximumSize, int(unique.size()), unique.data(), uniqueRects.data(),
                             padding, 0))
            return false;
        for (int i = 0; i < count; ++i)
            if (uniqueIndex[size_t(i)] >= 0)
                outRects[i] = uniqueRects[size_t(uniqueIndex[size_t(i)])];
    }

    if (apply)
        ApplyAtlasTexture(atlas, makeUnreadable);
    return true;
}

void ApplyAtlasTexture(AtlasTexture& atlas, bool makeUnreadable)
{
    // A compressed atlas keeps the levels copied from its textures, since rebuilding would need
    // them decoded. Any other atlas gets its smaller levels made from the largest one.
    if (!atlas.GetRawImageData() || !IsCompressedTextureFormat(atlas.GetTextureFormat()))
        atlas.RebuildMipMap();
    // Comes before AfterLoad, so that step already finds the atlas in its final state.
    if (makeUnreadable)
        atlas.MakeUnreadable();
    atlas.AfterLoad(0);
}
