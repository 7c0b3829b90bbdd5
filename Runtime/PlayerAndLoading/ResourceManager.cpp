/*
 * Reads the path table and the dependency lists, then answers path lookups and walks dependencies
 * by instance ID. Reading ends with a sort of the dependency entries, which the binary search
 * behind both dependency walks needs. Preloading walks the graph twice through replaceable load
 * functions, whereas collecting only gathers IDs and loads nothing.
 */
#include "Runtime/PlayerAndLoading/ResourceManager.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"

#include <algorithm>
#include <cassert>

ORVEX_IMPLEMENT_OBJECT_CLASS(ResourceManager)

// The container is a "map" in the data; equal keys keep the order they were read in.
template <class Key, class Mapped, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, Mapped, Compare, Allocator>>
    : SerializeTraitsBase<std::multimap<Key, Mapped, Compare, Allocator>>
{
    static constexpr size_t kMinStreamSize = 4;
    static const char* GetTypeString(const std::multimap<Key, Mapped, Compare, Allocator>* = nullptr)
    {
        return CommonString::gLiteral_map;
    }
    template <class TransferFunction>
    static void Transfer(std::multimap<Key, Mapped, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};

namespace
{
constexpr int32_t kMonoScriptClassID = 115;

// Without a persistent manager the answer is -1, which never equals the script class ID, so the
// scripts-only pass loads nothing.
int32_t DefaultStoredClassID(int32_t instanceID)
{
    PersistentManager* manager = GetPersistentManagerInstance();
    return manager != nullptr ? manager->GetSerializedClassID(instanceID) : -1;
}

ResourceLoadFunctions s_LoadFunctions = {&DefaultStoredClassID, &PPtrDereference};
} // namespace

void ResourceManager::SetLoadFunctions(const ResourceLoadFunctions* functions)
{
    // Each member falls back on its own, so a caller may replace one function and leave the other
    // null. The pointers are copied; the struct need not outlive the call.
    s_LoadFunctions.storedClassID =
        functions != nullptr && functions->storedClassID != nullptr ? functions->storedClassID : &DefaultStoredClassID;
    s_LoadFunctions.load = functions != nullptr && functions->load != nullptr ? functions->load : &PPtrDereference;
}

template <class TransferFunction> void ResourceManager_Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

ResourceManager::ResourceManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

ResourceManager::~ResourceManager() = default;

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    // The stored order need not follow instance IDs, and FindDependency would miss entries in an
    // unsorted list.
    if (transfer.IsReading())
        SortDependencies();
}
ORVEX_IMPLEMENT_TRANSFER(ResourceManager)

void ResourceManager::SortDependencies()
{
    // Stability matters for duplicates: entries with the same ID keep their read order, so
    // lower_bound finds the one read first.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
                     { return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID(); });
}

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    // Only the argument is lowered here, so a key stored with capitals would never match. With no
    // match both iterators are equal, giving an empty range.
    return m_Container.equal_range(ToLowerCopy(path));
}

ResourceManager::Range ResourceManager::GetAllResources() const
{
    return Range(m_Container.begin(), m_Container.end());
}

const ResourceManager_Dependency* ResourceManager::FindDependency(int32_t instanceID) const
{
    // Finds the first entry not below the ID; the check after it tells an exact hit from the next
    // higher ID. The returned pointer goes into the vector and lasts only until the table changes.
    auto it = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                               [](const ResourceManager_Dependency& entry, int32_t id)
                               { return entry.m_Object.GetInstanceID() < id; });
    if (it == m_DependentAssets.end() || it->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*it;
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    std::vector<int32_t> visited;
    PreloadPass(instanceID, true, visited);
    // The first pass has recorded the root, so without this reset the second pass would return
    // immediately.
    visited.clear();
    PreloadPass(instanceID, false, visited);
}

// Loads the listed dependencies, not the asset it is called for, and descends after each one. The
// scripts-only pass also descends through objects it does not load: if A lists texture B and B
// lists script S, it loads just S, and the second pass then asks for B and S.
void ResourceManager::PreloadPass(int32_t instanceID, bool scriptsOnly, std::vector<int32_t>& visited)
{
    // The visited set is what ends a cycle in the stored dependencies.
    if (std::find(visited.begin(), visited.end(), instanceID) != visited.end())
        return;
    const ResourceManager_Dependency* entry = FindDependency(instanceID);
    if (entry == nullptr)
        return;
    // Recorded before descending, so a cycle back to this ID stops. IDs without an entry are not
    // recorded, so a leaf reached along two routes is passed to the load function twice.
    visited.push_back(instanceID);
    // A copy: a load may not touch the tables, but the entry must not be read after one either way.
    const std::vector<PPtr<Object>> dependencies = entry->m_Dependencies;
    for (const PPtr<Object>& dependency : dependencies)
    {
        const int32_t id = dependency.GetInstanceID();
        // The stored class is asked for only in the scripts-only pass; reading it from disk data
        // lets the pass choose without loading the object first.
        if (!scriptsOnly || s_LoadFunctions.storedClassID(id) == kMonoScriptClassID)
            s_LoadFunctions.load(id); // null for what cannot be loaded; the pass goes on
        PreloadPass(id, scriptsOnly, visited);
    }
}

void ResourceManager::CollectDependencies(int32_t instanceID, std::vector<int32_t>& out) const
{
    if (std::find(out.begin(), out.end(), instanceID) != out.end())
        return;
    // The output doubles as the visited set, which ends cycles. An ID already in the caller's
    // vector is therefore skipped along with its dependencies.
    out.push_back(instanceID);
    const ResourceManager_Dependency* entry = FindDependency(instanceID);
    if (entry == nullptr)
        return;
    for (const PPtr<Object>& dependency : entry->m_Dependencies)
        CollectDependencies(dependency.GetInstanceID(), out);
}

ResourceManager* GetResourceManagerPtr()
{
    // The cast yields null both for an empty slot and for an object of another class.
    return dynamic_cast<ResourceManager*>(ManagerPtrByIndex(kManagerIndexResourceManager));
}

ResourceManager& GetResourceManager()
{
    ResourceManager* manager = GetResourceManagerPtr();
    assert(manager != nullptr);
    return *manager;
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 147.
const bool s_ResourceManagerProvided = []
{
    // Runs during static initialisation as a side effect of setting the constant.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(ResourceManager));
    return true;
}();
} // namespace
