#pragma once
// ResourceManager: the global manager that lists every asset scripts may load by path. Paths are
// stored lower-case and looked up ASCII case-insensitively; each asset may list the assets it
// needs, which are loaded before it (scripts first, so that behaviours find their scripts in
// memory). Its tables change only by reading. Main thread only.

#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// How the dependency passes reach stored objects: the class stored on disk for an ID, and a load
// (dereference). Unset members mean the persistent manager and PPtrDereference.
struct ResourceLoadFunctions
{
    int32_t (*storedClassID)(int32_t instanceID);
    Object* (*load)(int32_t instanceID);
};

class ResourceManager : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(ResourceManager, GlobalGameManager, 147, false)
public:
    // Several assets may share a path (a texture and a sprite); they keep their stored order.
    using Container = std::multimap<std::string, PPtr<Object>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    ResourceManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ResourceManager() override;
    // Its references never keep an asset alive in the unused-asset collection.
    bool SkipInUnusedAssetScan() const override { return true; }
    ORVEX_DECLARE_TRANSFER

    // The entries whose key equals the path lowered in ASCII; no prefix or partial match.
    Range GetPathRange(const std::string& path) const;
    // Every entry, in key order.
    Range GetAllResources() const;
    // Loads the dependency closure of an asset: first every script of it, then everything in order.
    void PreloadDependencies(int32_t instanceID);
    // Appends the ID, then its dependency closure depth-first in pre-order, each ID once.
    void CollectDependencies(int32_t instanceID, std::vector<int32_t>& out) const;

    // Replaces the functions the dependency passes load through; null restores the defaults.
    static void SetLoadFunctions(const ResourceLoadFunctions* functions);

    const Container& GetContainer() const { return m_Container; }
    const std::vector<ResourceManager_Dependency>& GetDependentAssets() const { return m_DependentAssets; }

private:
    const ResourceManager_Dependency* FindDependency(int32_t instanceID) const;
    void PreloadPass(int32_t instanceID, bool scriptsOnly, std::vector<int32_t>& visited);
    void SortDependencies();

    Container m_Container;
    std::vector<ResourceManager_Dependency> m_DependentAssets; // sorted by m_Object after each read
};

// Global manager 12, or null before the global managers are loaded.
ResourceManager* GetResourceManagerPtr();
// The same; asserts that it exists.
ResourceManager& GetResourceManager();
