#pragma once
// Image operations of the atlas packer: clipping views, blitting between uncompressed formats and
// copying 4x4 blocks of the DXT formats.

#include "Runtime/GraphicsResources/TextureAtlas.h"

// Bytes per texel of an uncompressed format the blit can read and write; 0 for any other.
int BlitBytesPerPixel(TextureFormat format);
// Bytes of one 4x4 block: 8 for DXT1, 16 for DXT3 and DXT5, 0 otherwise.
int DXTBlockBytes(TextureFormat format);

// A view of the part of `image` inside (x, y, width, height); the rectangle is cut to the image.
AtlasImage ClipImage(const AtlasImage& image, int x, int y, int width, int height);

// Copies `source` into `destination`, converting the format; mode 0 copies texel by texel (the
// common part when sizes differ), mode 2 scales the source to the destination's size.
// Formats the blit does not know leave the destination as it was.
void BlitImage(const AtlasImage& destination, const AtlasImage& source, int mode);

// Copies the blocks of a w x h (texels) block image into `destination` at block (blockX, blockY).
// With a DXT1 source and a DXT5 destination every 8-byte block becomes 16 bytes: an alpha half of
// eight 0xFF bytes, then the colour block unchanged. Blocks outside the destination are dropped.
void CopyBlocksInto(const AtlasImage& destination, int blockX, int blockY, const AtlasImage& source);
