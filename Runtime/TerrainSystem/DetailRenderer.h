#pragma once
// Draws one terrain's detail objects (grass, detail meshes) for one camera: the patches near the
// camera and inside its view get their meshes built through the detail database on demand, kept
// per patch and render mode, and queued for that camera with the waving-grass properties. Main
// thread only.

#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <map>

class Camera;
class Material;
class Mesh;
class TerrainData;

class DetailRenderer
{
public:
    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // rangeMode: only the patches around the camera are kept, the others are dropped each frame.
    void Render(Camera& camera, float detailDistance, int layer, float density, bool rangeMode);
    void ClearCaches();
    void RemoveDirtyPatches();

    void SetLightmapIndices(uint16_t staticIndex, uint16_t dynamicIndex);
    void SetLightmapScaleOffset(int which, const Vector4f& scaleOffset);

    Material* GetMaterial(int renderMode) const { return m_Materials[renderMode]; }
    // Cached entries of a render mode, and how many hold a mesh / are visible this frame.
    size_t GetCachedCount(int renderMode) const { return m_Patches[renderMode].size(); }
    size_t GetVisibleCount(int renderMode) const;
    float GetWaveTime() const { return m_WaveTime; }

private:
    struct PatchEntry
    {
        Mesh* mesh = nullptr;
        bool visible = false;
        bool empty = false;
        bool built = false;
        int32_t lastUsed = 0;
        int32_t x = 0, y = 0;
    };
    using PatchCache = std::map<int32_t, PatchEntry>;
    static void DropEntry(PatchEntry& entry);

    Material* m_Materials[3] = {};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize = Vector3f(0, 0, 0);
    uint16_t m_LightmapIndices[2] = {0xFFFF, 0xFFFF};
    Vector4f m_LightmapScaleOffsets[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    PatchCache m_Patches[3];
    Vector3f m_Position;
    int32_t m_FrameCounter = 0;
    float m_WaveTime = 0.0f;
};
