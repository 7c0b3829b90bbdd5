#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/Internal/MemoryManagerTestAccess.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

ORVEX_IMPLEMENT_OBJECT_CLASS(TestTexture)

TextureRecordingGfxDevice::TextureRecordingGfxDevice() : m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr)
{
    SetGfxDevice(this);
}

TextureRecordingGfxDevice::~TextureRecordingGfxDevice()
{
    SetGfxDevice(m_Previous);
}

void TextureRecordingGfxDevice::SetTextureParams(TextureID texture, TextureDimension dim, int32_t filter, int32_t wrap,
                                                 int32_t anisoLevel, bool hasMipMaps)
{
    m_Params.push_back({texture, int(dim), filter, wrap, anisoLevel, hasMipMaps});
}

void TextureRecordingGfxDevice::UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data,
                                                int32_t dataSize, int32_t width, int32_t height, int32_t format,
                                                int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace,
                                                int32_t usage)
{
    m_Uploads.push_back({texture, std::vector<uint8_t>(data, data + dataSize), width, height, format, mipCount,
                         uploadFlags, colorSpace, usage});
    if (m_DuringUpload)
        m_DuringUpload();
}

void TextureRecordingGfxDevice::UploadTextureCube(TextureID texture, const uint8_t* data, int32_t dataSize,
                                                  int32_t faceDataSize, int32_t size, int32_t format, int32_t mipCount,
                                                  uint32_t uploadFlags, int32_t)
{
    m_CubeUploads.push_back(
        {texture, std::vector<uint8_t>(data, data + dataSize), size, faceDataSize, format, mipCount, uploadFlags, 0, 0});
}

void TextureRecordingGfxDevice::SetTextureName(TextureID texture, const char*)
{
    m_Named.push_back(texture);
}

void TextureRecordingGfxDevice::ReleaseSharedTextureData(ThreadSharedObject* data)
{
    ++m_Releases;
    GfxDevice::ReleaseSharedTextureData(data);
}

void TextureRecordingGfxDevice::DeleteTexture(TextureID texture)
{
    m_Deleted.push_back(texture);
}

void EnsureTextureTestClasses()
{
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(Texture::kClassID) == nullptr)
    {
        RegisterBuildClasses();
        RegisterAllClasses();
    }
    if (ClassInfoById(TestTexture::kClassID) == nullptr)
    {
        TestTexture::RegisterClass();
        RegisterAllClasses();
    }
}

TestTextureHolder::TestTextureHolder()
{
    EnsureTextureTestClasses();
    m_Texture = static_cast<TestTexture*>(ProduceObject(TestTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Texture->Reset();
}

TestTextureHolder::~TestTextureHolder()
{
    DestroySingleObject(m_Texture);
}

TextureLabelRecorder::TextureLabelRecorder() : BaseAllocator("TEXTURE_LABEL_RECORDER")
{
    m_Previous = MemoryManagerTestAccess::ExchangeLabelAllocator(kMemTexture, this);
}

TextureLabelRecorder::~TextureLabelRecorder()
{
    MemoryManagerTestAccess::ExchangeLabelAllocator(kMemTexture, m_Previous);
}

void* TextureLabelRecorder::Allocate(size_t size, int alignment)
{
    const size_t unit = size_t(std::max(alignment, 1));
    void* block = std::aligned_alloc(unit, (std::max<size_t>(size, 1) + unit - 1) / unit * unit);
    if (block == nullptr)
        return nullptr;
    m_Blocks[block] = size;
    m_Outstanding += size;
    m_PeakSinceMark = std::max(m_PeakSinceMark, m_Outstanding);
    return block;
}

void* TextureLabelRecorder::Reallocate(void* block, size_t size, int alignment)
{
    if (block != nullptr && !Contains(block))
        return m_Previous->Reallocate(block, size, alignment);
    void* moved = Allocate(size, alignment);
    if (moved != nullptr && block != nullptr)
    {
        std::memcpy(moved, block, std::min(size, m_Blocks[block]));
        Deallocate(block);
    }
    return moved;
}

void TextureLabelRecorder::Deallocate(void* block)
{
    m_Outstanding -= m_Blocks.at(block);
    m_Blocks.erase(block);
    std::free(block);
}

bool TextureLabelRecorder::TryDeallocate(void* block)
{
    if (!Contains(block))
        return false;
    Deallocate(block);
    return true;
}

bool TextureLabelRecorder::Contains(const void* block) const
{
    return m_Blocks.count(block) != 0;
}

size_t TextureLabelRecorder::GetPtrSize(const void* block) const
{
    return m_Blocks.at(block);
}
