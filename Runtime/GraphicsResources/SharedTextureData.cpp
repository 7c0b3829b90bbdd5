#include "Runtime/GraphicsResources/SharedTextureData.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <algorithm>
#include <new>

namespace
{
// The device drops the reference it was handed with the label the data was allocated with
// (13, or 15 for the texture cache's).
void ReleaseSharedTextureDataWithItsLabel(ThreadSharedObject* data)
{
    SharedTextureData* texture = static_cast<SharedTextureData*>(data);
    texture->Release(texture->GetLabel());
}

const bool s_SharedTextureDataReleaseInstalled = [] {
    SetSharedTextureDataReleaseHook(&ReleaseSharedTextureDataWithItsLabel);
    return true;
}();
} // namespace

uint8_t* TextureBytesAllocator::allocate(size_t count)
{
    // The vector cannot take null; the manager has reported the failure already.
    void* block = MallocWithLabel(count, kDefaultMemoryAlignment, m_Label, 0, __FILE__, __LINE__);
    if (block == nullptr)
        throw std::bad_alloc();
    return static_cast<uint8_t*>(block);
}

void TextureBytesAllocator::deallocate(uint8_t* block, size_t) noexcept
{
    FreeWithLabel(block, m_Label);
}

SharedTextureData::SharedTextureData(MemLabelIdentifier label, int width, int height, int format,
                                     int32_t imageSize, int imageCount, bool hasMipMap, bool fill)
    : m_Data(TextureBytesAllocator(label)), m_Width(width), m_Height(height), m_Format(format),
      m_ImageSize(imageSize), m_ImageCount(imageCount), m_HasMipMap(hasMipMap), m_Label(label)
{
    // Sizes are checked by the callers to fit 32 bits; the product is taken in 64.
    const size_t bytes = size_t(TextureFormatPaddingBytes(format)) + size_t(std::max(imageSize, 0)) * size_t(std::max(imageCount, 0));
    if (fill)
        m_Data.assign(bytes, uint8_t(205));
    else
        m_Data.resize(bytes);
}

SharedTextureData::SharedTextureData(const SharedTextureData& other, MemLabelIdentifier label)
    : m_Data(other.m_Data, TextureBytesAllocator(label)), m_Width(other.m_Width), m_Height(other.m_Height),
      m_Format(other.m_Format), m_ImageSize(other.m_ImageSize), m_ImageCount(other.m_ImageCount),
      m_HasMipMap(other.m_HasMipMap), m_Label(label)
{
}

SharedTextureData::~SharedTextureData() = default;

bool SharedTextureData::GetImageReference(ImageReference* out, int image, int mipLevel) const
{
    if (m_Data.empty() || IsCompressedTextureFormat(m_Format) || image < 0 || image >= m_ImageCount)
        return false;
    const int width = std::max(1, m_Width >> mipLevel);
    const int height = std::max(1, m_Height >> mipLevel);
    const size_t offset = size_t(image) * size_t(m_ImageSize) + size_t(ComputeMipLevelOffset(m_Width, m_Height, m_Format, mipLevel));
    const size_t rowBytes = size_t(TextureFormatRowBytes(width, m_Format));
    // A zero edge stores no bytes, yet a level is at least 1 x 1: no reference past the data.
    if (offset > m_Data.size() || rowBytes * size_t(height) > m_Data.size() - offset)
        return false;
    out->Init(width, height, int32_t(rowBytes), m_Format, const_cast<uint8_t*>(m_Data.data()) + offset);
    return out->IsValid();
}
