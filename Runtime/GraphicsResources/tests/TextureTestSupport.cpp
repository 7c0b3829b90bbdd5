/*
 * Gives the texture tests a graphics device that writes calls down and live textures to make them
 * with. Constructing the device makes it the active one and destroying it puts the earlier one
 * back, so nested devices must go in reverse order. A holder registers the classes if needed,
 * produces its texture through the object factory and destroys it at the end of its scope. A
 * recording device therefore has to outlive the holder to see the calls made on destruction.
 */
#include "Runtime/GraphicsResources/tests/TextureTestSupport.h"

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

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
    // The bytes are copied, so a test can compare them after the caller's buffer has gone.
    m_Uploads.push_back({texture, std::vector<uint8_t>(data, data + dataSize), width, height, format, mipCount,
                         uploadFlags, colorSpace, usage});
    // Runs after the record is stored, so the hook can already find this upload at the back of
    // m_Uploads.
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
    // Counted, then passed on to the base: the override would otherwise swallow the release.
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
    // Checked apart from the engine's classes, which may already be registered without this one. A
    // second RegisterAllClasses then takes in the late addition.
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

