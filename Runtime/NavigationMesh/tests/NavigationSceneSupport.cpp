/*
 * Builds small navigation worlds for tests out of generated tiles. A scene's members are
 * constructed in order, manager first and then asset, so its constructor body can fill the asset
 * with grid tiles and load it into the manager. Tests then add game objects, step the manager with
 * Frame and read the results. Teardown runs in reverse: objects, asset, manager.
 */
#include "Runtime/NavigationMesh/tests/NavigationSceneSupport.h"

#include "Runtime/NavigationMesh/Core/NavMeshTileWriter.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/NavMeshSettings.h"
#include "Runtime/NavigationMesh/NavigationModule.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/NavigationMesh/tests/CrowdTestWorld.h"
#include "Runtime/ObjectModel/Object.h"

#include <algorithm>
#include <cassert>

namespace NavigationSceneTest
{
void EnsureClasses()
{
    // The initializer of a function-local static runs once even with concurrent callers, so later
    // calls skip the registrations.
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

void EnsureSceneClasses()
{
    // A program that registered everything already (the data builder's fixtures) keeps it.
    if (GetMessageHandlerPtr() != nullptr)
        return;
    ObjectRegistryStaticInitialize();
    // The module's file is linked in with its class registrations.
    (void)NavigationLevelName("");
    RegisterBuildClasses();
    RegisterAllClassesAndMessages();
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
    // Produce creates the object by class ID, so the registration above has to come first. The
    // holder owns this raw pointer until its destructor.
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
    // The writer's tile size repeats params.tileSize from the constructor; change the two
    // together.
    NavMeshTileWriter writer(x, y, 10.0f);
    CrowdAddGrid(writer, x, y, n, height);
    NavMeshTileData tile;
    const std::vector<unsigned char> blob = writer.write();
    tile.m_MeshData.assign(blob.begin(), blob.end());
    m_Data->GetNavMeshTiles().push_back(std::move(tile));
}

// The reference points into the tile's byte buffer, so writing through it edits the stored tile.
// The index is not range-checked.
NavTileHeader& AssetHolder::Header(size_t i)
{
    return *reinterpret_cast<NavTileHeader*>(m_Data->GetNavMeshTiles()[i].m_MeshData.data());
}

NavigationScene::NavigationScene(int tilesX, int tilesZ, int n, bool load)
{
    EnsureSceneClasses();
    // Tiles are stored row by row, so tile (x, z) has index z * tilesX + x for Header: with 3
    // columns, tile (1, 2) is index 7.
    for (int z = 0; z < tilesZ; ++z)
        for (int x = 0; x < tilesX; ++x)
            m_Asset.AddGridTile(x, z, n);
    if (load)
        Load();
}

NavigationScene::~NavigationScene()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyObjectChecked(*it, false);
    m_Objects.clear();
}

NavMeshManager& NavigationScene::Manager() const
{
    return *GetNavMeshManagerPtr();
}

int NavigationScene::Load()
{
    return Manager().LoadData(*m_Asset);
}

GameObject& NavigationScene::Add(const char* name, const Vector3f& position, const char* component, const char* second)
{
    GameObject* gameObject = CreateGameObject(name, 0, 0, "Transform", nullptr);
    assert(gameObject != nullptr);
    // The object is placed and activated before its components are added, so each one joins an
    // active object already at its position.
    gameObject->GetComponent<Transform>().SetPosition(position);
    gameObject->Activate();
    for (const char* className : {component, second})
        if (className != nullptr)
        {
            Component* added = AddComponentByScriptType(*gameObject, className, nullptr);
            assert(added != nullptr);
            (void)added;
        }
    m_Objects.push_back(gameObject);
    return *gameObject;
}

void NavigationScene::Destroy(GameObject& gameObject)
{
    // Forgetting the pointer first keeps the scene's destructor from destroying the object a
    // second time.
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), &gameObject), m_Objects.end());
    DestroyObjectChecked(&gameObject, false);
}

void NavigationScene::Frame(float deltaTime)
{
    Manager().Update(deltaTime);
    Manager().UpdateObstacles(deltaTime);
}
} // namespace NavigationSceneTest
