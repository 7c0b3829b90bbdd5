/*
 * Queues one terrain's detail meshes for one camera. Render turns the camera position into a range
 * of patches, has the detail database build a mesh the first time a patch and mode are met, culls
 * by distance and view planes, and then makes an intermediate renderer for each visible mesh. The
 * three per-mode maps own those meshes, and the three materials belong to this object too. A frame
 * counter stamped on visited entries lets range mode drop whatever the current call did not visit.
 */
#include "Runtime/TerrainSystem/DetailRenderer.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/IntermediateRenderer.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TerrainSystem/TerrainData.h"
#include "Runtime/TerrainSystem/TerrainMaterials.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indexed by render mode, so the order must match DetailRenderMode.
const char* const kDetailShaders[3] = {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                       "Hidden/TerrainEngine/Details/Vertexlit",
                                       "Hidden/TerrainEngine/Details/WavingDoublePass"};

struct DetailProperties
{
    FastPropertyName cutoff{"_Cutoff"}, mainTex{"_MainTex"}, maxDistanceSqr{"_maxDistanceSqr"};
    FastPropertyName cameraPosition{"_CameraPosition"}, waveAndDistance{"_WaveAndDistance"};
    FastPropertyName wavingTint{"_WavingTint"}, cameraRight{"_CameraRight"}, cameraUp{"_CameraUp"};
};

// The function-local static delays building the property names until the first call instead of
// program start-up.
const DetailProperties& DetailProps()
{
    static const DetailProperties s_Properties;
    return s_Properties;
}

// Lengths below 0.00001 give the zero vector instead of a division by almost nothing.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length < 0.00001f ? Vector3f(0, 0, 0) : Vector3f(v.x / length, v.y / length, v.z / length);
}

// Adds up, per axis, the square of how far the point lies beyond the box face; an axis inside the
// box adds nothing. A point 5 from the centre on one axis with extent 3 gives 4. The result stays
// squared, to be compared with a squared distance.
float SquaredDistanceToBox(const Vector3f& p, const AABB& box)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float outside = std::fabs(p[axis] - box.GetCenter()[axis]) - box.GetExtent()[axis];
        if (outside > 0.0f)
            sum += outside * outside;
    }
    return sum;
}

// Finds the inclusive patch indices within reach along one axis. With 16 patches over 160 units, a
// camera at 42 and distance 25, c is 4.7, so the center is 4, the reach is 3 + 1 and the range is
// 0..8. A camera far off the terrain gives from > to, which the caller's loops treat as empty.
void PatchRange(float relative, float size, int patchCount, float distance, int& from, int& to)
{
    float c = float(patchCount) * relative / size + 0.5f;
    // The int cast truncates toward zero, so negatives are shifted first to get a floor: -0.7
    // becomes about -1.7 and then -1.
    if (c < 0.0f)
        c -= 0.99999994f;
    // Far outside the terrain the float may exceed an int; the range is clamped anyway.
    const float clamped = std::max(-1.0e6f, std::min(1.0e6f, c));
    const int center = int(clamped);
    const float reach = std::ceil(float(patchCount) * distance / size) + 1.0f;
    const int r = int(std::max(0.0f, std::min(1.0e6f, reach)));
    from = std::max(0, center - r);
    to = std::min(patchCount - 1, center + r);
}
} // namespace

// A mode whose own shader is missing uses "Diffuse" instead, and the error is logged once however
// many modes fell back. A material can still be null, so later uses test for it.
DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position)
    : m_TerrainData(terrainData), m_Position(position)
{
    bool fellBack = false;
    for (int mode = 0; mode < 3; ++mode)
    {
        Shader* shader = FindTerrainShader(kDetailShaders[mode]);
        if (shader == nullptr)
        {
            shader = FindTerrainShader("Diffuse");
            fellBack = true;
        }
        m_Materials[mode] = Material::CreateMaterial(shader, 61);
        if (m_Materials[mode] != nullptr)
            m_Materials[mode]->SetFloat(DetailProps().cutoff.index, 0.375f);
    }
    if (fellBack)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                    "shader in Graphics settings.");
}

DetailRenderer::~DetailRenderer()
{
    ClearCaches();
    for (Material*& material : m_Materials)
        if (material != nullptr)
        {
            DestroySingleObject(material);
            material = nullptr;
        }
}

// Frees the mesh the entry owns but leaves the entry in its map; the caller erases it.
void DetailRenderer::DropEntry(PatchEntry& entry)
{
    if (entry.mesh != nullptr)
        DestroySingleObject(entry.mesh);
    entry.mesh = nullptr;
}

void DetailRenderer::ClearCaches()
{
    for (PatchCache& cache : m_Patches)
    {
        for (auto& [key, entry] : cache)
            DropEntry(entry);
        cache.clear();
    }
}

// Erasing the entry, not just its mesh, makes the next Render that visits the patch build it
// again.
void DetailRenderer::RemoveDirtyPatches()
{
    TerrainData* data = DereferenceAs<TerrainData>(m_TerrainData.GetInstanceID());
    if (data == nullptr)
        return;
    const DetailDatabase& details = data->GetDetailDatabase();
    for (PatchCache& cache : m_Patches)
        for (auto it = cache.begin(); it != cache.end();)
        {
            if (details.IsPatchDirty(it->second.x, it->second.y))
            {
                DropEntry(it->second);
                it = cache.erase(it);
            }
            else
                ++it;
        }
}

void DetailRenderer::SetLightmapIndices(uint16_t staticIndex, uint16_t dynamicIndex)
{
    m_LightmapIndices[0] = staticIndex;
    m_LightmapIndices[1] = dynamicIndex;
}

// The mask keeps the index within the two slots.
void DetailRenderer::SetLightmapScaleOffset(int which, const Vector4f& scaleOffset)
{
    m_LightmapScaleOffsets[which & 1] = scaleOffset;
}

size_t DetailRenderer::GetVisibleCount(int renderMode) const
{
    size_t count = 0;
    for (const auto& [key, entry] : m_Patches[renderMode])
        count += entry.visible ? 1 : 0;
    return count;
}

// The order matters: prototypes are refreshed before the atlas is bound and patches are built, and
// culling finishes before anything is queued. Density affects only meshes built during this call;
// cached ones keep the density they were built with.
void DetailRenderer::Render(Camera& camera, float detailDistance, int layer, float density, bool rangeMode)
{
    TerrainData* data = DereferenceAs<TerrainData>(m_TerrainData.GetInstanceID());
    if (data == nullptr)
        return;
    density = std::max(0.0f, std::min(1.0f, density));
    DetailDatabase& details = data->GetDetailDatabase();
    // The wave clock moves only while the world is playing, so the grass phase stands still
    // otherwise.
    if (IsWorldPlaying())
        if (const TimeManager* time = GetTimeManagerPtr())
            m_WaveTime += time->GetDeltaTime() * details.GetWavingGrassStrength() * 0.05f;
    ++m_FrameCounter;
    m_TerrainSize = data->GetHeightmap().GetSize();

    const int patchCount = details.GetPatchCount();
    if (patchCount == 0)
        return;
    details.UpdatePrototypesIfDirty();
    const DetailProperties& p = DetailProps();
    for (Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(p.mainTex.index))
            material->SetTexture(p.mainTex.index, details.GetAtlasTexture());

    // Camera position relative to the terrain, the same space as the patch meshes' local bounds.
    const Vector3f rel = camera.GetPosition() - m_Position;
    const float distance = detailDistance;
    int x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    PatchRange(rel.x, m_TerrainSize.x, patchCount, distance, x0, x1);
    PatchRange(rel.z, m_TerrainSize.z, patchCount, distance, z0, z1);
    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);

    Material* billboard = m_Materials[0];
    const bool billboardSupported =
        billboard != nullptr && billboard->GetShader() != nullptr && billboard->GetShader()->IsSupported();
    const float distanceSquared = distance * distance;

    // The loop below skips empty patches and, in range mode, distant ones, so old flags must be
    // cleared for all entries first.
    for (int mode = 0; mode < 3; ++mode)
        for (auto& [key, entry] : m_Patches[mode])
            entry.visible = false;

    // Without range mode the whole grid is visited and built, yet inRange still limits what can
    // become visible.
    const int ax = rangeMode ? x0 : 0, bx = rangeMode ? x1 : patchCount - 1;
    const int az = rangeMode ? z0 : 0, bz = rangeMode ? z1 : patchCount - 1;
    for (int y = az; y <= bz; ++y)
        for (int x = ax; x <= bx; ++x)
        {
            if (details.IsPatchEmpty(x, y))
                continue;
            const bool inRange = x >= x0 && x <= x1 && y >= z0 && y <= z1;
            // An unsupported billboard shader skips mode 0, so no billboard meshes are built.
            for (int mode = billboardSupported ? 0 : 1; mode < 3; ++mode)
            {
                PatchEntry& entry = m_Patches[mode][x + y * patchCount];
                // built records the attempt, not its success: a patch with no objects of this mode
                // gets a null mesh and empty = true, and is not tried again on every frame.
                if (!entry.built)
                {
                    entry.built = true;
                    entry.x = x;
                    entry.y = y;
                    entry.mesh = details.BuildPatchMesh(x, y, m_TerrainSize, mode, density);
                    entry.empty = entry.mesh == nullptr;
                }
                // Stamped before the tests below, so empty or culled entries also survive the
                // sweep at the end.
                entry.lastUsed = m_FrameCounter;
                if (entry.empty || !inRange)
                    continue;
                const AABB& local = entry.mesh->GetLocalAABB();
                if (SquaredDistanceToBox(rel, local) > distanceSquared)
                    continue;
                // Distance is tested in terrain space, but the view planes are in world space, so
                // the box is moved by the terrain position.
                AABB world = local;
                world.m_Center += m_Position;
                entry.visible = IntersectAABBPlanes(world, planes);
            }
        }

    const Matrix4x4f& cameraToWorld = camera.GetCameraToWorldMatrix();
    // Projects world up onto the view plane by dropping its camera-space z, then turns it back to
    // world space. Looking straight down leaves x and y at zero, so both up and right become zero
    // vectors.
    const Vector3f upInCamera = camera.GetWorldToCameraMatrix().MultiplyVector3(Vector3f(0, 1, 0));
    const Vector3f up = NormalizeOrZero(cameraToWorld.MultiplyVector3(Vector3f(upInCamera.x, upInCamera.y, 0.0f)));
    const Vector3f forward = cameraToWorld.MultiplyVector3(Vector3f(0, 0, -1));
    const Vector3f right = NormalizeOrZero(Cross(forward, up));

    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    const ColorRGBAf& tint = details.GetWavingGrassTint();
    for (int mode = 0; mode < 3; ++mode)
    {
        for (auto& [key, entry] : m_Patches[mode])
        {
            if (!entry.visible || entry.mesh == nullptr || m_Materials[mode] == nullptr)
                continue;
            MeshIntermediateRenderer* renderer = CreateMeshIntermediateRenderer(
                matrix, entry.mesh, entry.mesh->GetLocalAABB(), PPtr<Material>(m_Materials[mode]->GetInstanceID()),
                layer, 0, true, 0, &camera);
            if (renderer == nullptr)
                continue;
            MaterialPropertyBlock& block = renderer->GetInlinePropertyBlock();
            block.AddPropertyFloat(p.maxDistanceSqr.index, distanceSquared);
            // The fourth component is the inverse squared distance: a distance of 50 gives 1 /
            // 2500 = 0.0004.
            const float cameraPosition[4] = {rel.x, rel.y, rel.z, 1.0f / distanceSquared};
            block.AddPropertyVector(p.cameraPosition.index, cameraPosition);
            // With the default settings of 0.5, speed becomes 0.2 and amount 3. Vertex-lit meshes
            // (mode 1) get amount 0.
            const float wave[4] = {m_WaveTime, details.GetWavingGrassSpeed() * 0.4f,
                                   mode == 1 ? 0.0f : details.GetWavingGrassAmount() * 6.0f, distanceSquared};
            block.AddPropertyVector(p.waveAndDistance.index, wave);
            block.AddPropertyColor(p.wavingTint.index, tint);
            const float rightValue[4] = {right.x, right.y, right.z, 0.0f};
            const float upValue[4] = {up.x, up.y, up.z, 0.0f};
            block.AddPropertyVector(p.cameraRight.index, rightValue);
            block.AddPropertyVector(p.cameraUp.index, upValue);
            // Hashed after the last property is added, so that the hash covers the complete block.
            block.ComputeHash();
            renderer->UseInlinePropertyBlock();
            for (int which = 0; which < 2; ++which)
            {
                // 0xFFFF marks no lightmap and is passed on as -1.
                renderer->SetLightmapIndex(which, m_LightmapIndices[which] == 0xFFFF ? -1 : m_LightmapIndices[which]);
                renderer->SetLightmapST(which, m_LightmapScaleOffsets[which]);
            }
        }
    }

    // Entries not stamped in this call are freed. None of them can have been queued above, because
    // an entry becomes visible only after it is stamped.
    if (rangeMode)
        for (PatchCache& cache : m_Patches)
            for (auto it = cache.begin(); it != cache.end();)
            {
                if (it->second.lastUsed < m_FrameCounter)
                {
                    DropEntry(it->second);
                    it = cache.erase(it);
                }
                else
                    ++it;
            }
}
