// Texture2D as the atlas packer sees it (AtlasTexture).
#include "Runtime/GraphicsResources/Texture2D.h"

#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/SharedTextureData.h"

uint8_t* Texture2D::GetRawImageData()
{
    if (m_TexData == nullptr)
        return nullptr;
    // The packer writes through these bytes: another sharer must not see that.
    UnshareTextureData();
    return m_TexData->GetData();
}

size_t Texture2D::GetRawImageDataSize() const
{
    if (m_TexData == nullptr)
        return 0;
    return size_t(uint32_t(m_TexData->GetImageSize())) * size_t(m_TexData->GetImageCount());
}

bool Texture2D::GetWritableImageReference(ImageReference& image, int face, int level)
{
    if (!m_IsReadable || m_TexData == nullptr || face < 0 || face >= m_TexData->GetImageCount() || level < 0 ||
        level >= GetMipmapCount())
        return false;
    UnshareTextureData();
    if (IsCompressedTextureFormat(m_TexData->GetFormat()))
    {
        // Readable, but the image layer cannot address its texels.
        image = ImageReference();
        return true;
    }
    return m_TexData->GetImageReference(&image, face, level);
}

void Texture2D::ExtractImage(const ImageReference& image, int /*level*/)
{
    // The caller's reference names its own storage: decoding into a copy of it writes there.
    ImageReference target(image);
    ExtractImage(&target, 0);
}

void Texture2D::MakeUnreadable()
{
    m_IsReadable = false;
    m_ReadAllowed = false;
}
