#pragma once
// The narrow view of a 2D texture that the atlas packer (TextureAtlas.h) works on; Texture2D
// implements it, tests implement fakes.

#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <cstddef>
#include <cstdint>

class ImageReference;

// What the packer needs of a 2D texture (the source textures and the atlas alike).
class AtlasTexture
{
public:
    virtual ~AtlasTexture() = default;

    // Size of level 0 of the pixel data.
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool HasMipMap() const = 0;
    virtual int GetMipmapCount() const = 0;
    // The texture data record: its format, its pixel data (null when there is none) and total size.
    // The levels of an image lie one after another, each of ComputeTextureImageSize bytes.
    virtual TextureFormat GetTextureFormat() const = 0;
    virtual uint8_t* GetRawImageData() = 0;
    virtual size_t GetRawImageDataSize() const = 0;
    virtual const char* GetName() const = 0;

    // (width, height, format, flags with bit 0 = mip maps, image count, native texture handle or
    // 0) -> success. Texture2D's own creation, so a call by either name means the same.
    virtual bool InitTexture(int width, int height, int format, int flags, int imageCount,
                             intptr_t nativeTexture) = 0;
    virtual void RebuildMipMap() = 0;
    // Makes the pixel data private to this texture before it is written.
    virtual void UnshareTextureData() = 0;
    // The CPU image of one face and level; false when the texture keeps no readable pixels. The
    // reference of a compressed level has no data (the image layer cannot address its pixels).
    virtual bool GetWritableImageReference(ImageReference& image, int face, int level) = 0;
    // Decodes the level into `image` (format, size and storage given by the caller), scaling to fit.
    virtual void ExtractImage(const ImageReference& image, int level) = 0;
    // Clears "m_IsReadable" and the second readability flag.
    virtual void MakeUnreadable() = 0;
    // The object's after-load step; mode 0 uploads the texture.
    virtual void AfterLoad(int mode) = 0;
};
