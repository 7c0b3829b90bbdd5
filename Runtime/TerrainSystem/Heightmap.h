#pragma once
// The height samples of one terrain and every geometric answer about them: sample and
// interpolated heights and normals, the size, the level-of-detail patch pyramid (indices, bounds,
// precomputed errors, the vertices of one patch) and the physics height field that terrain
// colliders share. Embedded in TerrainData; its arrays come from the asset and are only read.
//
// A loaded asset is checked (CheckLoadedLayout); one that fails answers as empty: no patches, no
// height field, heights of 0.

#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class AABB;
class Heightmap;
class TerrainData;
struct PhysicsHeightField;

// A terrain collider's place in its heightmap's collider list. The heightmap links and unlinks
// nodes; RebuildShape(0) is called after the height field was made again.
class HeightmapColliderLink
{
public:
    HeightmapColliderLink() = default;
    HeightmapColliderLink(const HeightmapColliderLink&) = delete;
    HeightmapColliderLink& operator=(const HeightmapColliderLink&) = delete;

    virtual void RebuildShape(int argument) = 0;

    bool IsLinked() const { return m_List != nullptr; }
    Heightmap* GetHeightmap() const { return m_List; }
    // Leaves the list it is in, if any.
    void Unlink();

protected:
    // Unlinks: a collider that goes leaves no dangling node behind.
    virtual ~HeightmapColliderLink() { Unlink(); }

private:
    friend class Heightmap;
    HeightmapColliderLink* m_Previous = nullptr;
    HeightmapColliderLink* m_Next = nullptr;
    Heightmap* m_List = nullptr;
};

// A neighbouring terrain's renderer as the border lookups see it: its own neighbour record and
// the heightmap of its terrain data (null when the data does not resolve).
class ITerrainNeighbor;
struct TerrainNeighbors
{
    // Top (+z), right (+x), bottom (-z), left (-x).
    const ITerrainNeighbor* top = nullptr;
    const ITerrainNeighbor* right = nullptr;
    const ITerrainNeighbor* bottom = nullptr;
    const ITerrainNeighbor* left = nullptr;
};

class ITerrainNeighbor
{
public:
    virtual const TerrainNeighbors& GetNeighbors() const = 0;
    virtual const Heightmap* GetNeighborHeightmap() const = 0;

protected:
    ~ITerrainNeighbor() = default;
};

class Heightmap
{
public:
    explicit Heightmap(TerrainData* owner);
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Heightmap"; }

    // The stored layout check of a load: empty when sound, else the first broken field and why.
    std::string CheckLoadedLayout() const;
    // No samples and no pyramid at all (a new asset's state): not broken, just nothing to draw.
    bool IsEmpty() const;
    // Sets whether the arrays may be read (false: everything answers as empty).
    void SetLayoutValid(bool valid) { m_LayoutValid = valid; }
    bool IsLayoutValid() const { return m_LayoutValid; }

    float GetHeight(int x, int z) const;
    float GetHeightWithNeighbors(int x, int z, const TerrainNeighbors& neighbors) const;
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    // Sobel normal of a sample: clamped, or reading across borders.
    Vector3f CalculateNormalSobel(int x, int z) const;
    Vector3f CalculateNormalSobelWithNeighbors(int x, int z, const TerrainNeighbors& neighbors) const;
    Vector3f GetSize() const;

    int GetPatchIndex(int x, int z, int level) const;
    // Patches outside the pyramid (or an empty heightmap) answer 0 and a zero box.
    float GetPatchError(int x, int z, int level) const;
    AABB GetPatchBounds(int x, int z, int level) const;
    AABB GetBounds() const;
    // 289 vertices (17 x 17, vertex i * 17 + j at column i, row j); nothing for an empty heightmap
    // or a patch outside the pyramid. Null streams are skipped.
    void FillPatchVertices(Vector3f* positions, size_t positionStride, Vector3f* normals, size_t normalStride,
                           float* uvs, size_t uvStride, int x, int z, int level, const TerrainNeighbors& neighbors) const;
    // Number of patches in the pyramid (0 when empty).
    int GetTotalPatchCount() const;

    // Made on first request; null without a physics module or for an empty heightmap.
    PhysicsHeightField* GetPhysicsHeightField();
    // Makes the height field again, then rebuilds every linked collider's shape.
    void AfterLoad();

    // Adds at the front: a node that re-links itself while the list is walked is not met again.
    void AddCollider(HeightmapColliderLink& link);
    void RemoveCollider(HeightmapColliderLink& link);
    HeightmapColliderLink* GetFirstCollider() const { return m_FirstCollider; }

    // Fields (the builder fills them; at run time they are only read).
    std::vector<int16_t>& GetHeights() { return m_Heights; }
    const std::vector<int16_t>& GetHeights() const { return m_Heights; }
    std::vector<float>& GetPrecomputedError() { return m_PrecomputedError; }
    std::vector<float>& GetMinMaxPatchHeights() { return m_MinMaxPatchHeights; }
    int GetWidth() const { return m_Width; }
    int GetHeightSamples() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    float GetThickness() const { return m_Thickness; }
    const Vector3f& GetScale() const { return m_Scale; }
    void SetResolution(int width, int height, int levels)
    {
        m_Width = width;
        m_Height = height;
        m_Levels = levels;
    }
    void SetThickness(float thickness) { m_Thickness = thickness; }
    void SetScale(const Vector3f& scale) { m_Scale = scale; }
    TerrainData* GetOwner() const { return m_Owner; }

private:
    int16_t RawSample(int x, int z) const { return m_Heights[size_t(x) * size_t(m_Height) + size_t(z)]; }
    bool IsPatchInPyramid(int x, int z, int level) const;
    void CreatePhysicsHeightField();
    void ReleasePhysicsHeightField();

    TerrainData* m_Owner;
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    HeightmapColliderLink* m_FirstCollider = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Levels = 0;
    float m_Thickness = 1.0f;
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    PhysicsHeightField* m_HeightField = nullptr;
    // A new heightmap has no samples: nothing may be read until data is checked in.
    bool m_LayoutValid = false;
};
