#pragma once
// Packs several 2D textures into one atlas texture and answers, per input texture, the rectangle it
// occupies in normalised texture coordinates. Block-compressed (DXT) data stays compressed when
// every texture allows it; otherwise the atlas is uncompressed and textures are blitted into it
// through the image layer. The packer reaches textures only through AtlasTexture, which Texture2D
// implements.

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/AtlasTexture.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <cstddef>
#include <cstdint>

// Packs `count` entries of `textures` (null entries allowed, repeats share one rectangle) into
// `atlas`, writing one rectangle per entry. maximumSize is capped by the device's maximum texture
// size. With apply the atlas is finished and uploaded; makeUnreadable drops its CPU readability.
// False when the atlas could not be initialised or a texture could not be fitted.
bool PackTextureAtlas(AtlasTexture& atlas, int maximumSize, int count, AtlasTexture* const* textures,
                      Rectf* outRects, int padding, bool apply, bool makeUnreadable);

// Packs `count` distinct, non-null textures; the working part of PackTextureAtlas.
bool PackAtlasImages(AtlasTexture& atlas, int maximumSize, int count, AtlasTexture* const* textures,
                     Rectf* outRects, int padding, int creationFlags);

// Rebuilds the atlas's mip maps (unless it holds block-compressed data), optionally makes it
// unreadable, then uploads it.
void ApplyAtlasTexture(AtlasTexture& atlas, bool makeUnreadable);
