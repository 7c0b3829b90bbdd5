#pragma once
// The texture layers of one terrain: the layers, the alphamap textures whose channels weigh them,
// and the two maps made from them for distant shading (the pre-blended base map and the blended
// specular-metallic map). Embedded in TerrainData.

#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class TerrainData;
class Texture2D;

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);
    Vector4f specularMetallic = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    float smoothness = 0.0f;

    static const char* GetTypeString() { return "SplatPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class SplatDatabase
{
public:
    explicit SplatDatabase(TerrainData* owner);
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "SplatDatabase"; }

    void AfterLoadOnLoadingThread();
    void AfterLoad();
    // Destroys the generated maps.
    void PrepareForDestroy();

    void EnsureAlphamapTextures();
    // A new alphamap texture of the alphamap resolution, every pixel the colour (0..1 channels),
    // named "SplatAlpha <nameNumber>" (the entry it is made for).
    Texture2D* CreateAlphamapTexture(float r, float g, float b, float a, unsigned nameNumber);
    Texture2D* GetAlphaTexture(int index) const;
    // One byte per layer and texel, layer fastest; logs what it finds wrong (the owner as context).
    void GetAlphamaps(std::vector<uint8_t>& out, bool locked);

    // Rebuilds first when the active colour space changed since the last build.
    Texture2D* GetBaseMap();
    Texture2D* GetSpecularMetallicMap() const;
    void SetMaterialRequiresMetallic(bool value);
    void SetMaterialRequiresSmoothness(bool value);
    void UpdateBaseMapIfDirty();
    // Loading thread: builds without uploading or registering (the maps wait for AfterLoad).
    void RebuildBaseMap(bool loadingThread);
    void RegisterBaseMaps();
    bool AreTexturesLoaded() const;

    std::vector<SplatPrototype>& GetSplatPrototypes() { return m_Splats; }
    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    std::vector<PPtr<Texture2D>>& GetAlphaTextureReferences() { return m_AlphaTextures; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    void SetAlphamapResolution(int resolution) { m_AlphamapResolution = resolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetBaseMapResolution(int resolution) { m_BaseMapResolution = resolution; }
    int GetColorSpace() const { return m_ColorSpace; }
    bool IsDirty() const { return m_Dirty; }
    // The generated maps whether or not they are registered yet.
    Texture2D* GetBuiltBaseMap() const { return m_BaseMap; }
    Texture2D* GetBuiltSpecularMetallicMap() const { return m_SpecularMetallicMap; }
    bool AreBaseMapsRegistered() const { return m_BaseMapsRegistered; }

private:
    int OwnerID() const;
    // Creates, reuses or resizes one generated map; false when it cannot be made.
    bool PrepareGeneratedMap(Texture2D*& map, int size, bool loadingThread);

    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    Texture2D* m_BaseMap = nullptr;
    Texture2D* m_SpecularMetallicMap = nullptr;
    TerrainData* m_Owner;
    int32_t m_AlphamapResolution = 512;
    int32_t m_BaseMapResolution = 512;
    int32_t m_ColorSpace = -1;
    bool m_MaterialRequiresMetallic = true;
    bool m_MaterialRequiresSmoothness = true;
    bool m_Dirty = true;
    // The maps of a loading-thread build wait for the main thread to finish them.
    bool m_BaseMapsRegistered = false;
};
