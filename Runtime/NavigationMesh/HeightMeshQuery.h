#pragma once
// HeightMeshQuery: exact ground heights under agents from the height meshes and terrains of the
// loaded navigation data. Keeps, per surfaceId, pointers into the asset's lists (the asset keeps
// them). Height meshes are checked when added: one with an index, a leaf range or a node skip
// outside its arrays is left out with a warning. Surfaces change on the navigation thread only;
// correctHeight only reads and may run on the crowd's workers in between.

#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <map>
#include <vector>

struct HeightMeshData;
struct HeightmapData;

class HeightMeshQuery
{
public:
    HeightMeshQuery();
    virtual ~HeightMeshQuery();
    HeightMeshQuery(const HeightMeshQuery&) = delete;
    HeightMeshQuery& operator=(const HeightMeshQuery&) = delete;

    // A half-size of 0.001 or less becomes 0.001.
    void setParameters(float verticalOffset, float footprintHalfSize);
    // Nothing is registered when both lists are empty (or null), or no height mesh is valid and
    // there is no heightmap. The lists must stay unchanged until removeSurface.
    void addSurface(int32_t surfaceId, const std::vector<HeightMeshData>* heightMeshes,
                    const std::vector<HeightmapData>* heightmaps);
    void removeSurface(int32_t surfaceId);
    bool hasSurfaces() const { return !m_Surfaces.empty(); }

    // The highest surface strictly below the position raised by the vertical offset, under a
    // square footprint; y replaced and true when one was found.
    bool correctHeight(Vector3f& position) const;

    float getVerticalOffset() const { return m_VerticalOffset; }
    float getFootprintHalfSize() const { return m_FootprintHalfSize; }

    // Whether a height mesh's indices, leaf ranges and node skips all stay inside its arrays.
    static bool IsValidHeightMesh(const HeightMeshData& mesh);

private:
    struct Surface
    {
        std::vector<const HeightMeshData*> heightMeshes; // the valid ones, in list order
        const std::vector<HeightmapData>* heightmaps = nullptr;
    };

    bool heightMeshHeight(const Vector3f& q, float& height) const;
    bool terrainHeight(const Vector3f& q, float& height) const;

    std::map<int32_t, Surface> m_Surfaces;
    float m_VerticalOffset = 0.0f;
    float m_FootprintHalfSize = 0.001f;
};
