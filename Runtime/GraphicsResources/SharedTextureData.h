#pragma once
// The CPU pixels of a texture: every image with its mip chain, one after another, reference
// counted so the device's render thread can hold a buffer it was asked to upload. Writers unshare
// first (Texture2D::UnshareTextureData).

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Memory/ThreadSharedObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ImageReference;

// The pixels are allocated under the data's own label (13, or 15 for the texture cache's), so they
// count as texture memory in the labelled allocators.
class TextureBytesAllocator
{
public:
    using value_type = uint8_t;
    template <class U> struct rebind
    {
        static_assert(sizeof(U) == 1, "bytes only");
        using other = TextureBytesAllocator;
    };
    explicit TextureBytesAllocator(MemLabelIdentifier label) noexcept : m_Label(label) {}
    uint8_t* allocate(size_t count);
    void deallocate(uint8_t* block, size_t) noexcept;
    bool operator==(const TextureBytesAllocator& other) const noexcept { return m_Label == other.m_Label; }
    MemLabelIdentifier GetLabel() const { return m_Label; }

private:
    MemLabelIdentifier m_Label;
};

class SharedTextureData : public ThreadSharedObject
{
public:
    // Holds the padding bytes of the format plus imageSize x imageCount bytes, set to 205 with fill.
    SharedTextureData(MemLabelIdentifier label, int width, int height, int format, int32_t imageSize, int imageCount,
                      bool hasMipMap, bool fill);
    // A copy of another's bytes and sizes (unsharing).
    SharedTextureData(const SharedTextureData& other, MemLabelIdentifier label);
    ~SharedTextureData() override;

    // False for an empty array or a compressed format.
    bool GetImageReference(ImageReference* out, int image, int mipLevel) const;

    // Upload copies. Fills one mip level of one image of destination from the source's level that
    // suits its size: compressed destinations by whole blocks (blockCopy), else as pixels, scaled
    // bilinearly or copied to the origin with the edges repeated. False when a compressed source
    // could not be decoded (the level keeps its fill).
    static bool CopyLevelFrom(const SharedTextureData& source, SharedTextureData& destination, int image, int mipLevel,
                              bool blockCopy, bool scale);
    static void CopyCompressedLevel(const SharedTextureData& source, uint8_t* destination, int destinationWidth,
                                    int destinationHeight, int image);
    static bool ExtractImage(const SharedTextureData& source, const ImageReference& destination, bool scale, int image);

    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetDataSize() const { return m_Data.size(); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetFormat() const { return m_Format; }
    int32_t GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    bool HasMipMap() const { return m_HasMipMap; }
    MemLabelIdentifier GetLabel() const { return m_Label; }

private:
    std::vector<uint8_t, TextureBytesAllocator> m_Data;
    int m_Width;
    int m_Height;
    int m_Format;
    int32_t m_ImageSize;
    int m_ImageCount;
    bool m_HasMipMap;
    MemLabelIdentifier m_Label;
};
