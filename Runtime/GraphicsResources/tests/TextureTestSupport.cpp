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
