#include "Runtime/NavigationMesh/tests/NavigationSceneSupport.h"

#include "Runtime/NavigationMesh/Core/NavMeshTileWriter.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/NavMeshSettings.h"
#include "Runtime/NavigationMesh/tests/CrowdTestWorld.h"
#include "Runtime/ObjectModel/Object.h"

namespace NavigationSceneTest
{
void EnsureClasses()
{
    static const bool s_Registered = []
    {
        ObjectRegistryStaticInitialize();
        NavMeshData::RegisterClass();
        NavMeshSettings::RegisterClass();
        NavMeshObsolete::RegisterClass();
        return true;
    }();
    (void)s_Registered;
}

ManagerScope::ManagerScope()
{
    EnsureClasses();
    InitializeNavMeshManager();
}

ManagerScope::~ManagerScope()
{
    CleanupNavMeshManager();
}

AssetHolder::AssetHolder()
{
    EnsureClasses();
    m_Data = static_cast<NavMeshData*>(Object::Produce(NavMeshData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    NavMeshParams params;
    params.tileSize = 10.0f;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.4f;
    params.cellSize = 0.17f;
    m_Data->SetNavMeshParams(params);
}

AssetHolder::~AssetHolder()
{
    DestroySingleObject(m_Data);
}

void AssetHolder::AddGridTile(int x, int y, int n, float height)
{
    NavMeshTileWriter writer(x, y, 10.0f);
    CrowdAddGrid(writer, x, y, n, height);
    NavMeshTileData tile;
    const std::vector<unsigned char> blob = writer.write();
    tile.m_MeshData.assign(blob.begin(), blob.end());
    m_Data->GetNavMeshTiles().push_back(std::move(tile));
}

NavTileHeader& AssetHolder::Header(size_t i)
{
    return *reinterpret_cast<NavTileHeader*>(m_Data->GetNavMeshTiles()[i].m_MeshData.data());
}
} // namespace NavigationSceneTest
