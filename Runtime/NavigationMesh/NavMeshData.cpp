/*
 * Streams the baked navigation asset: each record hands its fields to the transfer object in the
 * order in which they are stored, so changing that order changes the data format. The asset's own
 * transfer does the base class first, then the tiles, bake parameters, heightmaps, height meshes
 * and links, and reaches the records' transfers through the element traits in the header. Tile
 * blobs stored in the other byte order are swapped in place while they are read. Before the asset
 * dies it has the navigation manager unload its surfaces, because the mesh works directly on the
 * bytes held here.
 */
#include "Runtime/NavigationMesh/NavMeshData.h"

#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(NavMeshData)

namespace
{
// The object model cannot see this class: this module provides the class table's line 238.
const bool s_NavMeshDataProvided = []
{
    // The bool exists only so that its initialiser makes this call during static initialisation.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(NavMeshData));
    return true;
}();
} // namespace

template <class TransferFunction> void NavMeshTileData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_MeshData, "m_MeshData");
    // A blob can have any byte length, so the stream is realigned before the next record.
    transfer.Align();
    if (transfer.IsReading() && transfer.ConvertEndianess() && !m_MeshData.empty())
    {
        // Stored in the other byte order: both steps run whatever the first gave; a blob that
        // fails stays as read and the mesh refuses it for its magic, version or size.
        if (!dtNavMeshHeaderSwapEndian(&m_MeshData[0], m_MeshData.size()))
            ErrorString("!dtNavMeshHeaderSwapEndian (&data[0])");
        // The header goes first because Detour's data swap takes its counts from a header already
        // in native order.
        if (!dtNavMeshDataSwapEndian(&m_MeshData[0], m_MeshData.size()))
            ErrorString("!dtNavMeshDataSwapEndian (&data[0], data.size ())");
    }
}
INSTANTIATE_TEMPLATE_TRANSFER(NavMeshTileData)

template <class TransferFunction> void NavMeshParamsData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(params.tileSize, "tileSize");
    transfer.Transfer(params.walkableHeight, "walkableHeight");
    transfer.Transfer(params.walkableRadius, "walkableRadius");
    transfer.Transfer(params.walkableClimb, "walkableClimb");
    transfer.Transfer(params.cellSize, "cellSize");
}
INSTANTIATE_TEMPLATE_TRANSFER(NavMeshParamsData)

template <class TransferFunction> void HeightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(terrainData, "terrainData");
}
INSTANTIATE_TEMPLATE_TRANSFER(HeightmapData)

template <class TransferFunction> void HeightMeshBVNode::Transfer(TransferFunction& transfer)
{
    // Two vectors of 12 bytes and two integers of 4 make the 32 bytes the header gives as this
    // record's smallest size.
    transfer.Transfer(min, "min");
    transfer.Transfer(max, "max");
    transfer.Transfer(i, "i");
    transfer.Transfer(n, "n");
}
INSTANTIATE_TEMPLATE_TRANSFER(HeightMeshBVNode)

template <class TransferFunction> void HeightMeshData::Transfer(TransferFunction& transfer)
{
    // Three empty arrays still stream a 4-byte count each, and the bounds add 24 bytes, which
    // gives the minimum of 36 in the header.
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_Indices, "m_Indices");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_Nodes, "m_Nodes");
}
INSTANTIATE_TEMPLATE_TRANSFER(HeightMeshData)

template <class TransferFunction> void AutoOffMeshLinkData::Transfer(TransferFunction& transfer)
{
    // 12 + 12 + 4 + 2 + 1 + 1 bytes make 32, so an array of links needs no padding between
    // records.
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_LinkType, "m_LinkType");
    transfer.Transfer(m_Area, "m_Area");
    transfer.Transfer(m_LinkDirection, "m_LinkDirection");
}
INSTANTIATE_TEMPLATE_TRANSFER(AutoOffMeshLinkData)

NavMeshData::NavMeshData(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

NavMeshData::~NavMeshData() = default;

void NavMeshData::PrepareForDestroy()
{
    // The manager can already be gone at shutdown, and then no mesh is left that could point into
    // this asset. Otherwise the unload has to come before the tile vectors are destroyed.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UnloadDataForAsset(*this);
    Super::PrepareForDestroy();
}

template <class TransferFunction> void NavMeshData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMeshTiles, "m_NavMeshTiles");
    transfer.Transfer(m_NavMeshParams, "m_NavMeshParams");
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    transfer.Transfer(m_HeightMeshes, "m_HeightMeshes");
    transfer.Transfer(m_OffMeshLinks, "m_OffMeshLinks");
}
ORVEX_IMPLEMENT_TRANSFER(NavMeshData)
