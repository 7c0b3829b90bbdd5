#pragma once
// Where the GI kit's results land: the textures made for them (system atlases, dynamic cube
// maps), the engine's system class whose outputs are shared atlas textures, the cube-map
// allocator the kit asks for GPU textures, and the update manager that makes the engine's systems.

#include "Platform/GIKit/GIKit.h"

#include <atomic>
#include <cstdint>

class Cubemap;
class EnlightenRuntimeManager;
class Texture2D;

constexpr int kGIHideFlags = 61;

// Zero-filled, no mip maps, hidden and never saved; null when the size or format is refused.
Texture2D* CreateGISystemTexture(int width, int height, int format, int usageMode, const char* name);
Cubemap* CreateGICubemap(int size, int format, int usageMode, bool mipMaps);

// The realtime lightmap textures of one system atlas, shared by the atlas's systems.
struct GIAtlasTextures
{
    // 0 and 1 RGBM output, 2 directionality; 0 = none.
    int32_t textureIDs[3] = {0, 0, 0};
    bool dirty[3] = {false, false, false};
    // Systems are destroyed on the kit's worker thread: the count is atomic.
    std::atomic<int32_t> referenceCount{1};

    // Destroys the textures unless a system still holds the record.
    void Release();
};

// Allocated with the GI memory label; Release first.
GIAtlasTextures* NewGIAtlasTextures();
void DeleteGIAtlasTextures(GIAtlasTextures* record);

class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    AtlasedSystem(EnlightenRuntimeManager* owner, const Enlighten::RadSystemCore* core,
                  const Enlighten::InputWorkspace* workspace, const Enlighten::PrecomputedVisibilityData* visibility);
    // Drops one atlas reference per acquired output kind.
    ~AtlasedSystem() override;

    uint8_t* AcquireOutputTexture(int kind) override;
    uint8_t* GetOutputTexture(int kind) const override;
    int32_t GetOutputRowBytes(int kind) const override;
    void SetOutputDirty(int kind, bool dirty) override;
    void CommitOutputs() override;

    GIAtlasTextures* GetAtlasRecord() const { return m_AtlasRecord; }

private:
    uint8_t* m_OutputData[kOutputKinds] = {};
    int32_t m_OutputRowBytes[kOutputKinds] = {};
    GIAtlasTextures* m_AtlasRecord = nullptr;
    EnlightenRuntimeManager* m_Owner;
};

// The CPU side of one dynamic cube map: six face pointers into its pixel data.
class OrvexGPUCubeMapTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    explicit OrvexGPUCubeMapTextureUpdater(Cubemap* cubemap, int32_t textureId);
    // Destroys the cube map.
    ~OrvexGPUCubeMapTextureUpdater() override;

    void Release() override;
    uint8_t* GetFaceData(int face) override;
    int32_t GetRowBytes() const override { return m_RowBytes; }
    int32_t GetSliceBytes() const override { return -1; }
    int32_t GetMipCount() const override { return m_MipCount; }
    void Commit() override;
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Invalidate() override {}
    bool HasTextureId(int32_t textureId) const override { return textureId == m_TextureId; }

    int32_t GetCubemapInstanceID() const { return m_Cubemap; }

private:
    int32_t m_Cubemap; // instance ID: the reference survives the cube map's destruction
    uint8_t* m_Faces[6] = {};
    int32_t m_RowBytes = 0;
    int32_t m_MipCount = 0;
    int32_t m_TextureId = 0;
};

class OrvexGPUTexture : public Enlighten::IGpuTexture
{
public:
    explicit OrvexGPUTexture(OrvexGPUCubeMapTextureUpdater* updater) : m_Updater(updater) {}
    ~OrvexGPUTexture() override;
    void Release() override;
    Enlighten::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }
    OrvexGPUCubeMapTextureUpdater* GetCubeMapUpdater() const { return m_Updater; }

private:
    OrvexGPUCubeMapTextureUpdater* m_Updater;
};

// Serves cube maps only (format 4, RGBM, mip maps).
class OrvexGPUTextureAllocator : public Enlighten::IGpuTextureAllocator
{
public:
    Enlighten::IGpuTexture* AllocateTexture2D(int32_t, int32_t, int32_t) override { return nullptr; }
    Enlighten::IGpuTexture* AllocateTexture3D(int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
    Enlighten::IGpuTexture* AllocateCubeMap(int32_t size, int32_t textureId) override;
    Enlighten::IGpuTexture* AllocateTextureArray(int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
};

// The kit's update manager making AtlasedSystems for its owner.
class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // Through the kit's allocator; null when it gives nothing.
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties, EnlightenRuntimeManager* owner);
    HLRTManager(const Enlighten::UpdateManagerProperties& properties, EnlightenRuntimeManager* owner);

protected:
    Enlighten::CpuSystem* CreateSystem(const Enlighten::RadSystemCore* core, const Enlighten::InputWorkspace* workspace,
                                       const Enlighten::PrecomputedVisibilityData* visibility) override;

private:
    EnlightenRuntimeManager* m_Owner;
};
