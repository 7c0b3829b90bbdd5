#pragma once
// The detail objects (grass, flowers, rocks) of one terrain: the detail kinds, a square grid of
// patches that count the objects of each kind per sample, and the waving-grass settings. At run
// time it prepares each kind's source geometry, packs the kinds' textures into one atlas and builds
// a deterministic mesh per patch and render mode. Embedded in TerrainData.

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class GameObject;
class Mesh;
class TerrainData;
class Texture2D;
class TreeDatabase;

enum DetailRenderMode : int32_t
{
    kDetailBillboard = 0, // camera-facing grass quads
    kDetailMeshLit = 1,   // vertex-lit meshes
    kDetailMeshGrass = 2, // waving grass
};

struct DetailPatch
{
    AABB bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    bool dirty = false; // not stored
    std::vector<uint8_t> layerIndices;
    // S * S counts per layer slot, slot-major; within a slot row j (z) then column k (x).
    std::vector<uint8_t> numberOfObjects;

    static const char* GetTypeString() { return "DetailPatch"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct DetailPrototype
{
    PPtr<GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int32_t renderMode = kDetailMeshGrass;
    int32_t usePrototypeMesh = 0;

    // Source geometry, made by RefreshPrototypes (not stored).
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void ClearGeometry();
};

// The detail placement's generator: xorshift, re-seeded for every sample.
struct DetailRandom
{
    uint32_t x = 0, y = 0, z = 0, w = 0;
    void Seed(uint32_t seed);
    uint32_t Next();
    // The low 23 bits over 8388607, in 0..1.
    float NextFloat();
};

class DetailDatabase
{
public:
    DetailDatabase(TerrainData* owner, TreeDatabase* trees);
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "DetailDatabase"; }

    // Empty when the stored patches are sound, else the first broken field and why.
    std::string CheckLoadedLayout() const;
    // False: no patch answers (a broken asset draws no details).
    void SetLayoutValid(bool valid) { m_LayoutValid = valid; }

    void AfterLoadOnLoadingThread();
    void AfterLoad();
    void UpdatePrototypesIfDirty();
    void SetupPrototypes();
    void RefreshPrototypes(std::vector<Texture2D*>& outTextures);
    void PrepareForDestroy();
    void CheckConsistency();

    bool IsPatchEmpty(int x, int y) const;
    bool IsPatchDirty(int x, int y) const;
    // A new mesh (hide flags 61, the caller owns it) with every object of that render mode in the
    // patch, or null when there are none.
    Mesh* BuildPatchMesh(int x, int y, const Vector3f& terrainSize, int renderMode, float density) const;

    std::vector<DetailPatch>& GetPatches() { return m_Patches; }
    std::vector<DetailPrototype>& GetDetailPrototypes() { return m_DetailPrototypes; }
    const std::vector<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    void SetPatchLayout(int patchCount, int patchSamples)
    {
        m_PatchCount = patchCount;
        m_PatchSamples = patchSamples;
    }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    Texture2D* GetAtlasTexture() const { return m_Atlas; }
    bool ArePrototypesDirty() const { return m_PrototypesDirty; }
    std::vector<PPtr<Texture2D>>& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }

private:
    int OwnerID() const;
    void PackAtlas(const std::vector<Texture2D*>& textures, std::vector<Rectf>& rects, bool upload);
    void RemapUVs(const std::vector<Rectf>& rects);

    bool m_PrototypesDirty = true;
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    TerrainData* m_Owner;
    TreeDatabase* m_TreeDatabase;
    int32_t m_PatchCount = 0;
    int32_t m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    Texture2D* m_Atlas = nullptr;
    bool m_AtlasRegistered = false;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    std::vector<Rectf> m_PreloadedAtlasRects;
    bool m_HasPreloadedAtlasRects = false;
    bool m_LayoutValid = true;
};
