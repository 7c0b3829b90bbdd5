#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleManager.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"

#include <algorithm>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(AssetBundle)

namespace
{
constexpr int kAssetBundleVersion = 3;

// The object model cannot see this class: this module provides the class table's line 142.
const bool s_AssetBundleProvided = []
{
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AssetBundle));
    return true;
}();

// A pair array in memory, "map" in the data.
template <class Pair> struct StoredPairs
{
    std::vector<Pair>& pairs;
};

bool KeyLess(const AssetBundle::ContainerEntry& a, const AssetBundle::ContainerEntry& b)
{
    return a.first < b.first;
}
} // namespace

template <class Pair> struct SerializeTraits<StoredPairs<Pair>> : SerializeTraitsBase<StoredPairs<Pair>>
{
    static constexpr size_t kMinStreamSize = 4;
    static const char* GetTypeString(const StoredPairs<Pair>* = nullptr)
    {
        return CommonString::gLiteral_map;
    }
    template <class TransferFunction>
    static void Transfer(StoredPairs<Pair>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.pairs);
    }
};

AssetBundleSource::~AssetBundleSource() = default;

AssetBundle::AssetBundle(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    SetHideFlags(kHideFlags);
}

AssetBundle::~AssetBundle() = default;

AssetBundle* AssetBundle::Cast(Object* object)
{
    return dynamic_cast<AssetBundle*>(object);
}

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAssetBundleVersion);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        // Only the references: the preload table and the assets of the container and main asset.
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        for (ContainerEntry& entry : m_Container)
            transfer.Transfer(entry.second.asset, "asset");
        transfer.Transfer(m_MainAsset.asset, "asset");
        return;
    }
    else
    {
        if (transfer.IsReading())
            m_RuntimeCompatibility = 0;
        bool converted = false;
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        {
            // Version 1 kept plain references: container entries and main asset without slices.
            if (transfer.IsOldVersion(1))
            {
                std::vector<std::pair<std::string, PPtr<Object>>> oldContainer;
                StoredPairs<std::pair<std::string, PPtr<Object>>> stored{oldContainer};
                transfer.Transfer(stored, "m_Container");
                PPtr<Object> oldMain;
                transfer.Transfer(oldMain, "m_MainAsset");
                m_Container.clear();
                for (auto& pair : oldContainer)
                {
                    AssetInfo info;
                    info.asset = pair.second;
                    m_Container.emplace_back(std::move(pair.first), info);
                }
                m_MainAsset = AssetInfo();
                m_MainAsset.asset = oldMain;
                converted = true;
            }
        }
        if (!converted)
        {
            transfer.Transfer(m_PreloadTable, "m_PreloadTable");
            StoredPairs<ContainerEntry> container{m_Container};
            transfer.Transfer(container, "m_Container");
            transfer.Transfer(m_MainAsset, "m_MainAsset");
            transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
            transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
            transfer.Transfer(m_Dependencies, "m_Dependencies");
            transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
            transfer.Align();
        }
        // Entries come in stored order; the lookups need key order (equal keys stay as stored).
        if (transfer.IsReading())
            std::stable_sort(m_Container.begin(), m_Container.end(), KeyLess);
    }
}
ORVEX_IMPLEMENT_TRANSFER(AssetBundle)

void AssetBundle::AddContainerEntry(const std::string& key, const AssetInfo& info)
{
    const ContainerEntry probe(key, AssetInfo());
    const auto at = std::upper_bound(m_Container.begin(), m_Container.end(), probe, KeyLess);
    m_Container.insert(at, ContainerEntry(key, info));
}

AssetBundle::Range AssetBundle::GetContainerRange(const std::string& name) const
{
    std::string lookup = name;
    for (char& c : lookup)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    if (lookup.find('/') == std::string::npos)
    {
        const bool hasExtension = !GetPathNameExtension(lookup).empty();
        for (const ContainerEntry& entry : m_Container)
        {
            const std::string key = hasExtension ? entry.first : DeletePathNameExtension(entry.first);
            if (GetLastPathNameComponent(key) == lookup)
            {
                lookup = entry.first;
                break;
            }
        }
    }
    const ContainerEntry probe(lookup, AssetInfo());
    return std::equal_range(m_Container.begin(), m_Container.end(), probe, KeyLess);
}

void AssetBundle::AppendSlice(const AssetInfo& info, std::vector<int32_t>& out) const
{
    // Slices come from the bundle's data: one that leaves the table is cut at its end.
    const int64_t tableSize = int64_t(m_PreloadTable.size());
    const int64_t begin = std::clamp<int64_t>(info.preloadIndex, 0, tableSize);
    const int64_t end = std::clamp<int64_t>(int64_t(info.preloadIndex) + info.preloadSize, begin, tableSize);
    for (int64_t i = begin; i < end; ++i)
        out.push_back(m_PreloadTable[size_t(i)].GetInstanceID());
}

bool AssetBundle::CollectPreloadDataForAsset(int32_t assetInstanceID, std::vector<int32_t>& out) const
{
    bool found = false;
    for (const ContainerEntry& entry : m_Container)
    {
        if (entry.second.asset.GetInstanceID() != assetInstanceID)
            continue;
        AppendSlice(entry.second, out);
        found = true;
    }
    return found;
}

int32_t AssetBundle::CollectPreloadData(const std::string& name, bool all, std::vector<int32_t>& out) const
{
    out.clear();
    if (!name.empty() || all)
    {
        const Range range =
            name.empty() ? Range(m_Container.begin(), m_Container.end()) : GetContainerRange(name);
        for (auto it = range.first; it != range.second; ++it)
        {
            if (FindObjectInMemory(it->second.asset.GetInstanceID()) == nullptr && it->second.preloadSize > 0)
                AppendSlice(it->second, out);
            if (!all)
                break;
        }
        GetAssetBundleManager().SortPreloadObjects(m_Dependencies, out, false);
        return 0;
    }
    if (m_MainAsset.preloadSize == 0)
        return 0;
    const int32_t mainID = m_MainAsset.asset.GetInstanceID();
    if (FindObjectInMemory(mainID) != nullptr)
        return mainID;
    AppendSlice(m_MainAsset, out);
    GetAssetBundleManager().SortPreloadObjects(m_Dependencies, out, false);
    return mainID;
}

int32_t AssetBundle::PreloadMainAsset()
{
    std::vector<int32_t> ids;
    const int32_t mainID = CollectPreloadData(std::string(), false, ids);
    if (mainID == 0)
        return 0;
    for (int32_t id : ids)
        PPtrDereference(id);
    return mainID;
}

void AssetBundle::GetSceneNames(std::vector<std::string>& out) const
{
    if (!m_IsStreamedSceneAssetBundle)
        return;
    for (const ContainerEntry& entry : m_Container)
        out.push_back(DeletePathNameExtension(GetLastPathNameComponent(entry.first)));
}
