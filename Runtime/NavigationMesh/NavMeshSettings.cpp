/*
 * Ties a level's baked navigation data to the manager: the data is loaded when the settings are,
 * recorded under the level's name, and unloaded when the settings go. A count of live settings
 * objects tells a plain load from an additive one, where the surviving object takes over the
 * newcomer's data through TakeNavMeshDataFrom. The loading level's name is shared static state and
 * has to be set before AfterLoad runs, as it becomes the key of the loaded surface.
 */
#include "Runtime/NavigationMesh/NavMeshSettings.h"

#include "Runtime/NavigationMesh/NavMeshData.h"
#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"

#include <set>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(NavMeshSettings)
ORVEX_IMPLEMENT_OBJECT_CLASS(NavMeshObsolete)

namespace
{
constexpr int kSettingsVersion = 2;

// Raised in the constructor and lowered once per object, either in PrepareForDestroy or in the
// destructor; m_Counted records which is still due.
int s_LiveSettings = 0;
std::string s_LoadingLevelName;

NavMeshData* ResolveData(PPtr<NavMeshData> data)
{
    if (data.GetInstanceID() == 0)
        return nullptr;
    // The cast yields null for an object of another type, so callers need only one null check.
    return dynamic_cast<NavMeshData*>(PPtrDereference(data.GetInstanceID()));
}
} // namespace

NavMeshSettings* GetNavMeshSettingsPtr()
{
    Object* manager = ManagerPtrByIndex(kManagerIndexNavMeshSettings);
    // The class ID is checked before the static cast, so an object of another class in this slot
    // gives null.
    return manager != nullptr && manager->GetClassID() == NavMeshSettings::kClassID
               ? static_cast<NavMeshSettings*>(manager)
               : nullptr;
}

NavMeshSettings::NavMeshSettings(MemLabelIdentifier label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
    ++s_LiveSettings;
    m_Counted = true;
}

NavMeshSettings::~NavMeshSettings()
{
    // An object destroyed without its PrepareForDestroy still leaves the count.
    if (m_Counted)
        --s_LiveSettings;
}

// The manager's lifetime follows this class's registration, not that of a settings object.
void NavMeshSettings::InitializeClass()
{
    InitializeNavMeshManager();
}

void NavMeshSettings::CleanupClass()
{
    CleanupNavMeshManager();
}

int NavMeshSettings::GetLiveCount()
{
    return s_LiveSettings;
}

void NavMeshSettings::SetLoadingLevelName(const std::string& name)
{
    s_LoadingLevelName = name;
}

const std::string& NavMeshSettings::GetLoadingLevelName()
{
    return s_LoadingLevelName;
}

void NavMeshSettings::PrepareForDestroy()
{
    // Comes before the base class's teardown, while the surface IDs are still at hand.
    UnloadAllNavMeshData();
    if (m_Counted)
        --s_LiveSettings;
    m_Counted = false;
    Super::PrepareForDestroy();
}

void NavMeshSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Another settings object is alive: an additive load, handed over by the level-loaded step.
    if (s_LiveSettings != 1)
        return;
    // A level without data cleans the manager up, so no mesh of an earlier level stays active.
    if (ResolveData(m_NavMeshData) != nullptr)
        LoadNavMeshData(s_LoadingLevelName, m_NavMeshData);
    else if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->Cleanup();
}

bool NavMeshSettings::HasSceneData() const
{
    return ResolveData(m_NavMeshData) != nullptr;
}

void NavMeshSettings::LoadNavMeshData(const std::string& levelName, PPtr<NavMeshData> data)
{
    // One surface per level name: a repeated load under the same name does nothing, even with
    // other data.
    if (m_LoadedData.count(levelName) != 0)
        return;
    NavMeshData* asset = ResolveData(data);
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (asset == nullptr || manager == nullptr)
        return;
    const int32_t surfaceId = manager->LoadData(*asset);
    // An ID of 0 means nothing was loaded. It isn't recorded, so a later call may try again.
    if (surfaceId != 0)
        m_LoadedData[levelName] = surfaceId;
}

void NavMeshSettings::TakeNavMeshDataFrom(const std::string& levelName, NavMeshSettings& other)
{
    if (ResolveData(other.m_NavMeshData) == nullptr)
        return;
    LoadNavMeshData(levelName, other.m_NavMeshData);
    // The other object gives up its reference, while the surface is recorded here and is unloaded
    // with this object.
    other.m_NavMeshData = PPtr<NavMeshData>();
}

void NavMeshSettings::UnloadAllNavMeshData()
{
    // The IDs must be handed back before the map is cleared, as it is the only record of them
    // here.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        for (const auto& [name, surfaceId] : m_LoadedData)
            manager->UnloadData(surfaceId);
    m_LoadedData.clear();
    m_NavMeshData = PPtr<NavMeshData>();
}

template <class TransferFunction> void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSettingsVersion);
    transfer.Transfer(m_NavMeshData, "m_NavMeshData");
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsVersionAtMost(1))
        {
            PPtr<NavMeshObsolete> obsolete;
            transfer.Transfer(obsolete, "m_NavMesh");
            // Old data can't be converted, so a set reference only leads to the message and
            // m_NavMeshData stays as read.
            if (obsolete.GetInstanceID() != 0)
                ErrorString("NavMesh asset format has changed. Please rebake the NavMesh data.");
        }
    }
    if ((transfer.GetFlags() & kTransferLoadedNavMeshData) != 0)
    {
        // Written for the loaded assets; read and dropped.
        std::set<int32_t> loaded;
        // The set keeps each asset once and in ascending ID order; without a manager it is empty
        // and no references are transferred.
        if (const NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->CollectLoadedAssets(loaded);
        for (const int32_t instanceID : loaded)
        {
            PPtr<Object> reference(instanceID);
            transfer.Transfer(reference, "");
        }
    }
}
ORVEX_IMPLEMENT_TRANSFER(NavMeshSettings)

NavMeshObsolete::NavMeshObsolete(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

NavMeshObsolete::~NavMeshObsolete() = default;

// Adds no fields of its own; the type serves as the target of the old m_NavMesh reference read
// above.
template <class TransferFunction> void NavMeshObsolete::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVEX_IMPLEMENT_TRANSFER(NavMeshObsolete)
