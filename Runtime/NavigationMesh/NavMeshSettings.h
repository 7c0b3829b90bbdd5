#pragma once
// NavMeshSettings (class ID 196, level manager 22): the scene's navigation data. Loading the
// scene's settings loads its NavMeshData into the navigation manager under the level's name;
// additive levels hand theirs over (TakeNavMeshDataFrom); destroying the settings unloads all.
// Its class callbacks create and destroy the navigation manager. NavMeshObsolete (194): the asset
// of an old format, registered so that such scenes load; nothing reads it.

#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <map>
#include <string>

class NavMeshData;

// Transfer flag under which the settings also stream a reference to every loaded asset.
constexpr UInt32 kTransferLoadedNavMeshData = 0x2000000;

class NavMeshSettings : public LevelGameManager
{
    ORVEX_OBJECT_CLASS(NavMeshSettings, LevelGameManager, 196, false)
    ORVEX_DECLARE_TRANSFER
public:
    NavMeshSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshSettings() override;

    // The manager's life.
    static void InitializeClass();
    static void CleanupClass();
    // Live settings objects.
    static int GetLiveCount();
    // The level a single load is bringing in, as its loaded name (set from the load's path
    // before its objects wake up).
    static void SetLoadingLevelName(const std::string& name);
    static const std::string& GetLoadingLevelName();

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void Reset() override {}
    // Whether the settings name data that resolves.
    bool HasSceneData() const override;

    void LoadNavMeshData(const std::string& levelName, PPtr<NavMeshData> data);
    void TakeNavMeshDataFrom(const std::string& levelName, NavMeshSettings& other);
    void UnloadAllNavMeshData();

    PPtr<NavMeshData> GetNavMeshData() const { return m_NavMeshData; }
    void SetNavMeshData(PPtr<NavMeshData> data) { m_NavMeshData = data; }
    const std::map<std::string, int32_t>& GetLoadedData() const { return m_LoadedData; }

private:
    PPtr<NavMeshData> m_NavMeshData;
    std::map<std::string, int32_t> m_LoadedData;
    bool m_Counted = false;
};

// The current settings (level manager 22), or null.
NavMeshSettings* GetNavMeshSettingsPtr();

class NavMeshObsolete : public NamedObject
{
    ORVEX_OBJECT_CLASS(NavMeshObsolete, NamedObject, 194, false)
    ORVEX_DECLARE_TRANSFER
public:
    NavMeshObsolete(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshObsolete() override;
};
