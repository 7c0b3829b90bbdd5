#pragma once
// TerrainData (class 156): the terrain asset. It embeds, in this order, the splat database, the
// tree database, the detail database and the heightmap, keeps the sorted set of the game objects
// whose terrains use it, and tells them when it changes ("OnTerrainChanged" with the flags below).
//
// Stored data is outside input: after every read the layout is checked, and an asset that fails
// logs one error naming the first broken field; its heightmap and detail patches then answer as
// empty, so nothing reads past an array.

#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/TerrainSystem/DetailDatabase.h"
#include "Runtime/TerrainSystem/Heightmap.h"
#include "Runtime/TerrainSystem/SplatDatabase.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"

#include <cstdint>
#include <vector>

class GameObject;

enum TerrainChangedFlags : int32_t
{
    kTerrainChangedHeightmap = 1,
    kTerrainChangedTreeInstances = 2,
    kTerrainChangedDelayedHeightmapUpdate = 4,
    kTerrainChangedFlushEverythingImmediately = 8,
    kTerrainChangedRemoveDirtyDetailsImmediately = 16,
    kTerrainChangedWillBeDestroyed = 256,
};

class TerrainData : public NamedObject
{
    ORVEX_OBJECT_CLASS(TerrainData, NamedObject, 156, false)
    ORVEX_DECLARE_TRANSFER
public:
    TerrainData(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TerrainData() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void AfterLoadOnLoadingThread() override;
    void CheckConsistency() override;

    void AddUser(GameObject& user);
    void RemoveUser(GameObject& user);
    bool HasUser(GameObject& user) const;
    const std::vector<int32_t>& GetUsers() const { return m_Users; }
    // Tells every user game object that still resolves, in ascending ID order.
    void NotifyUsers(int32_t flags);

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

    // The load check (run after every read): true when sound; otherwise logged, and the heightmap
    // and detail patches answer as empty.
    bool CheckLoadedLayout();
    bool IsLayoutValid() const { return m_LayoutValid; }

private:
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::vector<int32_t> m_Users;
    bool m_LayoutValid = true;
};
