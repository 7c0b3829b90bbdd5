#pragma once
// NavMeshData (class ID 238): the baked navigation data of one scene, as the player data stores
// it: tile blobs, the parameters they were baked with, the height meshes and terrains that give
// exact ground heights, and the off-mesh links the bake made. Reading only fills the fields; the
// navigation manager loads them into the mesh, which then uses the tile blobs in place, so the
// arrays never change while the asset is loaded.

#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTraits.h"

#include <cstdint>
#include <vector>

// One tile blob in the navigation tile format (platform byte order once read), or empty.
struct NavMeshTileData
{
    std::vector<UInt8> m_MeshData;

    static const char* GetTypeString() { return "NavMeshTileData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A terrain whose surface gives heights: its world position and its terrain data.
struct HeightmapData
{
    Vector3f position = Vector3f(0, 0, 0);
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A box of the height mesh's BV tree, depth first: i >= 0 a leaf of triangles i .. i + n - 1,
// i < 0 an inner node whose subtree (itself included) is -i nodes long.
struct HeightMeshBVNode
{
    Vector3f min = Vector3f(0, 0, 0);
    Vector3f max = Vector3f(0, 0, 0);
    SInt32 i = 0;
    SInt32 n = 0;

    static const char* GetTypeString() { return "HeightMeshBVNode"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Triangles of the walkable surface in world units; without nodes searched triangle by triangle.
struct HeightMeshData
{
    std::vector<Vector3f> m_Vertices;
    std::vector<SInt32> m_Indices; // three per triangle
    AABB m_Bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    std::vector<HeightMeshBVNode> m_Nodes;

    static const char* GetTypeString() { return "HeightMeshData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A link the bake generated; 32 bytes streamed.
struct AutoOffMeshLinkData
{
    Vector3f m_Start = Vector3f(0, 0, 0);
    Vector3f m_End = Vector3f(0, 0, 0);
    float m_Radius = 0.0f;
    UInt16 m_LinkType = 0;
    UInt8 m_Area = 0;
    UInt8 m_LinkDirection = 0; // bit 0: both ways

    static const char* GetTypeString() { return "AutoOffMeshLinkData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Fewest stream bytes of each record, so that a stored count the bytes left cannot hold is
// refused before anything is allocated.
#define ORVEX_NAVMESH_RECORD_TRAITS(TYPE, MIN_STREAM_SIZE, MIGHT_CONTAIN_PPTR)                               \
    template <> struct SerializeTraits<TYPE> : SerializeTraitsBase<TYPE>                                     \
    {                                                                                                        \
        static constexpr size_t kMinStreamSize = MIN_STREAM_SIZE;                                            \
        static constexpr bool MightContainPPtr() { return MIGHT_CONTAIN_PPTR; }                              \
        static const char* GetTypeString(const TYPE* = nullptr) { return TYPE::GetTypeString(); }            \
        template <class TransferFunction> static void Transfer(TYPE& data, TransferFunction& transfer)       \
        {                                                                                                    \
            data.Transfer(transfer);                                                                         \
        }                                                                                                    \
    };
ORVEX_NAVMESH_RECORD_TRAITS(NavMeshTileData, 4, false)
ORVEX_NAVMESH_RECORD_TRAITS(HeightmapData, 24, true)
ORVEX_NAVMESH_RECORD_TRAITS(HeightMeshData, 36, false)
ORVEX_NAVMESH_RECORD_TRAITS(HeightMeshBVNode, 32, false)
ORVEX_NAVMESH_RECORD_TRAITS(AutoOffMeshLinkData, 32, false)
#undef ORVEX_NAVMESH_RECORD_TRAITS

// The bake parameters as streamed: "NavMeshParams", five floats.
struct NavMeshParamsData
{
    NavMeshParams params;

    static const char* GetTypeString() { return "NavMeshParams"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class NavMeshData : public NamedObject
{
    ORVEX_OBJECT_CLASS(NavMeshData, NamedObject, 238, false)
    ORVEX_DECLARE_TRANSFER
public:
    NavMeshData(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshData() override;

    // Unloads every surface the navigation manager loaded from this asset.
    void PrepareForDestroy() override;

    const std::vector<NavMeshTileData>& GetNavMeshTiles() const { return m_NavMeshTiles; }
    std::vector<NavMeshTileData>& GetNavMeshTiles() { return m_NavMeshTiles; }
    const NavMeshParams& GetNavMeshParams() const { return m_NavMeshParams.params; }
    void SetNavMeshParams(const NavMeshParams& params) { m_NavMeshParams.params = params; }
    const std::vector<HeightmapData>& GetHeightmaps() const { return m_Heightmaps; }
    std::vector<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }
    const std::vector<HeightMeshData>& GetHeightMeshes() const { return m_HeightMeshes; }
    std::vector<HeightMeshData>& GetHeightMeshes() { return m_HeightMeshes; }
    const std::vector<AutoOffMeshLinkData>& GetOffMeshLinks() const { return m_OffMeshLinks; }
    std::vector<AutoOffMeshLinkData>& GetOffMeshLinks() { return m_OffMeshLinks; }

private:
    std::vector<NavMeshTileData> m_NavMeshTiles;
    NavMeshParamsData m_NavMeshParams;
    std::vector<HeightmapData> m_Heightmaps;
    std::vector<HeightMeshData> m_HeightMeshes;
    std::vector<AutoOffMeshLinkData> m_OffMeshLinks;
};
