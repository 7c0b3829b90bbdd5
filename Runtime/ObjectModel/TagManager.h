#pragma once
// The names of tags, layers and sorting layers (global manager index 2). Built-in tags and layers
// come from ResetDefaults; user tags (20000 and up) and user layers (8..31) come from the managers
// file. Main thread only; read-only for its users once loaded.

#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/Memory/stl_allocator.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct SortingLayerEntry
{
    std::string name;
    uint32_t uniqueID = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class TagManager : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(TagManager, GlobalGameManager, 78, false)
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kFirstUserLayer = 8;
    static constexpr int kFirstUserTag = 20000;
    static constexpr int kLastUserTag = 30000;

    TagManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TagManager() override;

    // The unused-asset collection never touches it.
    bool SkipInUnusedAssetScan() const override { return true; }
    // The one operation the tag manager adds; empty.
    virtual void TagManagerEmptyOperation() {}

    ORVEX_DECLARE_TRANSFER

    void ResetDefaults();
    void RegisterTag(int index, const std::string& name);
    void RegisterLayer(int index, const std::string& name);

    // -1 when the name is not registered.
    int StringToTag(const std::string& name) const;
    // Empty when the index is not registered.
    std::string TagToString(int index) const;
    // -1 when the name is not registered.
    int StringToLayer(const std::string& name) const;
    // Empty for unnamed layers; an index past 31 logs "Layer index out of bounds".
    std::string LayerToString(unsigned int index) const;

    // 0 for ID 0 or an unknown ID; else the layer's position relative to the default layer.
    int SortingLayerIndexFromUniqueID(uint32_t uniqueID) const;
    void AddDefaultSortingLayerIfMissing();

    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    void SetSortingLayers(const std::vector<SortingLayerEntry>& layers) { m_SortingLayers = layers; }
    int GetDefaultSortingLayer() const { return m_DefaultSortingLayer; }
    // The tag index map's view (tests and the editor-side writers).
    bool HasTagIndex(int index) const { return m_TagIndexToName.count(index) != 0; }

private:
    template <class TransferFunction> void TransferWrite(TransferFunction& transfer);
    template <class TransferFunction> void TransferStreamReadImpl(TransferFunction& transfer);
    void TransferSafeReadImpl(SafeReadTransfer& transfer);
    void RegisterStoredTags(const std::vector<std::string>& tags);
    void RegisterStoredLayers(const std::vector<std::string>& layers);
    void FinishSortingLayers();

    template <class K, class V, class C = std::less<K>>
    using ResourceMap = std::map<K, V, C, stl_allocator<std::pair<const K, V>, kMemResource>>;

    ResourceMap<std::string, int> m_TagNameToIndex;
    ResourceMap<int, std::string> m_TagIndexToName;
    ResourceMap<std::string, int> m_LayerNameToIndex;
    std::string m_LayerNames[kLayerCount];
    std::vector<SortingLayerEntry> m_SortingLayers;
    int m_DefaultSortingLayer = 0;
};

// The tag manager in the manager table, or null.
TagManager* GetTagManager();

// The tag index of a name a script gives. Raises NullReferenceException "Tag: tag name is null." for
// a null string and the engine's exception "Tag: %s is not defined." for a name the tag manager does
// not know (so only internal calls may call it). Never returns in those cases.
int TagFromStringChecked(ScriptingStringPtr name);
