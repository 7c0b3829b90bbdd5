#include "Runtime/GlobalIllumination/GIOutputTextures.h"

#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstring>
#include <new>

namespace
{
template <typename T> T* ProduceGITexture(int classID)
{
    Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    T* texture = static_cast<T*>(object);
    texture->Reset();
    texture->SetHideFlags(kGIHideFlags);
    return texture;
}

void ZeroGIPixels(Texture2D& texture)
{
    if (uint8_t* data = texture.GetRawImageData())
        std::memset(data, 0, texture.GetRawImageDataSize());
}

template <typename T> T* ResolveGITexture(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = FindObjectInMemory(instanceID);
    return object != nullptr && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr;
}
} // namespace

Texture2D* CreateGISystemTexture(int width, int height, int format, int usageMode, const char* name)
{
    Texture2D* texture = ProduceGITexture<Texture2D>(Texture2D::kClassID);
    if (texture == nullptr)
        return nullptr;
    if (!texture->InitTexture(width, height, format, 0, 1, 0))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetName(name);
    texture->SetUsageMode(usageMode);
    texture->SetIsReadable(true); // uploads keep the CPU copy the kit writes into
    texture->UnshareTextureData();
    ZeroGIPixels(*texture);
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

Cubemap* CreateGICubemap(int size, int format, int usageMode, bool mipMaps)
{
    Cubemap* cubemap = ProduceGITexture<Cubemap>(Cubemap::kClassID);
    if (cubemap == nullptr)
        return nullptr;
    if (!cubemap->InitTexture(size, size, format, mipMaps ? kTextureCreateMipMaps : 0, 6, 0))
    {
        DestroySingleObject(cubemap);
        return nullptr;
    }
    cubemap->SetFilterMode(2);
    cubemap->SetName("Orvex GI cubemap");
    cubemap->SetIsReadable(true);
    cubemap->SetUsageMode(usageMode);
    cubemap->UnshareTextureData();
    ZeroGIPixels(*cubemap);
    cubemap->UpdateImageDataDontTouchMipmap();
    return cubemap;
}

// ---- Atlas records ------------------------------------------------------------------------------

void GIAtlasTextures::Release()
{
    if (referenceCount.load(std::memory_order_acquire) > 0)
    {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
        return;
    }
    for (int32_t& id : textureIDs)
    {
        if (Texture2D* texture = ResolveGITexture<Texture2D>(id))
            DestroyObjectLocked(texture);
        id = 0;
    }
}

GIAtlasTextures* NewGIAtlasTextures()
{
    void* block = MallocWithLabel(sizeof(GIAtlasTextures), 16, kMemGI, 0, __FILE__, __LINE__);
    return new (block) GIAtlasTextures();
}

void DeleteGIAtlasTextures(GIAtlasTextures* record)
{
    if (record == nullptr)
        return;
    record->Release();
    record->~GIAtlasTextures();
    FreeWithLabel(record, kMemGI);
}

// ---- Systems ------------------------------------------------------------------------------------

AtlasedSystem::AtlasedSystem(EnlightenRuntimeManager* owner, const Enlighten::RadSystemCore* core,
                             const Enlighten::InputWorkspace* workspace,
                             const Enlighten::PrecomputedVisibilityData* visibility)
    : CpuSystem(core, workspace, visibility), m_Owner(owner)
{
}

AtlasedSystem::~AtlasedSystem()
{
    for (int kind = 0; kind < kOutputKinds; ++kind)
    {
        if (m_OutputData[kind] != nullptr && m_AtlasRecord != nullptr)
            m_AtlasRecord->referenceCount.fetch_sub(1, std::memory_order_acq_rel);
        m_OutputData[kind] = nullptr;
        m_OutputRowBytes[kind] = 0;
        m_OutputDirty[kind] = false;
    }
}

uint8_t* AtlasedSystem::AcquireOutputTexture(int kind)
{
    if (kind < 0 || kind >= kOutputKinds || m_Owner == nullptr)
        return nullptr;
    m_OutputRowBytes[kind] = m_Owner->GetAtlasRowBytes(GetGuid());
    GIAtlasTextures* record = nullptr;
    m_OutputData[kind] = m_Owner->AcquireAtlasTextures(GetGuid(), record, kind);
    if (record != nullptr)
        m_AtlasRecord = record;
    return m_OutputData[kind];
}

uint8_t* AtlasedSystem::GetOutputTexture(int kind) const
{
    return kind >= 0 && kind < kOutputKinds ? m_OutputData[kind] : nullptr;
}

int32_t AtlasedSystem::GetOutputRowBytes(int kind) const
{
    return kind >= 0 && kind < kOutputKinds ? m_OutputRowBytes[kind] : 0;
}

void AtlasedSystem::SetOutputDirty(int kind, bool dirty)
{
    CpuSystem::SetOutputDirty(kind, dirty);
}

void AtlasedSystem::CommitOutputs()
{
    for (int kind = 0; kind < kOutputKinds; ++kind)
    {
        if (!m_OutputDirty[kind])
            continue;
        m_OutputDirty[kind] = false;
        if (m_Owner != nullptr)
            m_Owner->MarkAtlasTextureDirty(GetGuid(), kind);
    }
}

// ---- Cube maps ----------------------------------------------------------------------------------

OrvexGPUCubeMapTextureUpdater::OrvexGPUCubeMapTextureUpdater(Cubemap* cubemap, int32_t textureId)
    : m_Cubemap(cubemap->GetInstanceID()), m_TextureId(textureId)
{
    const int width = cubemap->GetDataWidth();
    const int format = cubemap->GetTextureData() != nullptr ? cubemap->GetTextureFormat() : kTexFormatARGB32;
    m_MipCount = cubemap->GetMipmapCount();
    m_RowBytes = int32_t(TextureFormatRowBytes(width, format));
    cubemap->UnshareTextureData();
    uint8_t* data = cubemap->GetRawImageData();
    const size_t faceBytes = data != nullptr ? cubemap->GetRawImageDataSize() / 6 : 0;
    for (int face = 0; face < 6; ++face)
        m_Faces[face] = data != nullptr ? data + faceBytes * size_t(face) : nullptr;
}

OrvexGPUCubeMapTextureUpdater::~OrvexGPUCubeMapTextureUpdater()
{
    if (Cubemap* cubemap = ResolveGITexture<Cubemap>(m_Cubemap))
        DestroyObjectLocked(cubemap);
}

void OrvexGPUCubeMapTextureUpdater::Release()
{
    this->~OrvexGPUCubeMapTextureUpdater();
    FreeWithLabel(this, kMemGI);
}

uint8_t* OrvexGPUCubeMapTextureUpdater::GetFaceData(int face)
{
    return face >= 0 && face < 6 ? m_Faces[face] : nullptr;
}

void OrvexGPUCubeMapTextureUpdater::Commit()
{
    if (Cubemap* cubemap = ResolveGITexture<Cubemap>(m_Cubemap))
        cubemap->Apply(false, false);
}

OrvexGPUTexture::~OrvexGPUTexture()
{
    if (m_Updater != nullptr)
        m_Updater->Release();
    m_Updater = nullptr;
}

void OrvexGPUTexture::Release()
{
    this->~OrvexGPUTexture();
    FreeWithLabel(this, kMemGI);
}

Enlighten::IGpuTexture* OrvexGPUTextureAllocator::AllocateCubeMap(int32_t size, int32_t textureId)
{
    Cubemap* cubemap = CreateGICubemap(size, kTexFormatRGBA32, 2, true);
    if (cubemap == nullptr)
    {
        ErrorString("Error allocating texture for dynamic cubemap.");
        return nullptr;
    }
    void* updaterBlock = MallocWithLabel(sizeof(OrvexGPUCubeMapTextureUpdater), 16, kMemGI, 0, __FILE__, __LINE__);
    auto* updater = new (updaterBlock) OrvexGPUCubeMapTextureUpdater(cubemap, textureId);
    void* textureBlock = MallocWithLabel(sizeof(OrvexGPUTexture), 16, kMemGI, 0, __FILE__, __LINE__);
    return new (textureBlock) OrvexGPUTexture(updater);
}

// ---- Update manager -----------------------------------------------------------------------------

HLRTManager::HLRTManager(const Enlighten::UpdateManagerProperties& properties, EnlightenRuntimeManager* owner)
    : MultithreadCpuUpdateManager(properties), m_Owner(owner)
{
}

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties, EnlightenRuntimeManager* owner)
{
    void* block = Geo::GeoAlignedMalloc(sizeof(HLRTManager), 16, "HLRTManager (properties)");
    if (block == nullptr)
        return nullptr;
    return new (block) HLRTManager(properties, owner);
}

Enlighten::CpuSystem* HLRTManager::CreateSystem(const Enlighten::RadSystemCore* core,
                                                const Enlighten::InputWorkspace* workspace,
                                                const Enlighten::PrecomputedVisibilityData* visibility)
{
    void* block = Geo::GeoAlignedMalloc(sizeof(AtlasedSystem), 16, "AtlasedSystem");
    return block != nullptr ? new (block) AtlasedSystem(m_Owner, core, workspace, visibility) : nullptr;
}
