#pragma once
// AssetBundle (class ID 142): one loaded bundle of assets. It names its assets (the container,
// keyed by asset path; one key may repeat), lists per asset the objects that must be loaded with it
// (the preload table, one slice per asset), and knows its main asset, its own bundle name and the
// bundles it depends on. A streamed-scene bundle's container keys are scene paths instead.
// Ordinary destruction refuses a bundle: it goes only by unloading.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Where a loaded bundle's files are kept: its web stream's file stream, the download-cache folder
// it was loaded from (whose lock it holds), or an archive redirect record. Destroying a source
// releases what it holds (the stream reference; the folder's unlock and its lock file; the record's
// redirects).
class AssetBundleSource
{
public:
    virtual ~AssetBundleSource();
    // The name of the first file (the one that decides the archive folder); empty without files.
    virtual std::string GetFirstFileName() const = 0;
    // Every file as (file name, path where its bytes are stored).
    virtual void GetFiles(std::vector<std::pair<std::string, std::string>>& outFiles) const = 0;
    // A web stream's file stream that keeps its files in memory (kinds 0 and 2); false otherwise.
    virtual bool KeepsFilesInMemory() const { return false; }
};

struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

class AssetBundle : public NamedObject
{
    ORVEX_OBJECT_CLASS(AssetBundle, NamedObject, 142, false)
    ORVEX_DECLARE_TRANSFER
public:
    // Key order: byte-wise, equal keys in insertion order.
    using ContainerEntry = std::pair<std::string, AssetInfo>;
    using Container = std::vector<ContainerEntry>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    static constexpr int kHideFlags = 61;
    static constexpr int kMonoScriptClassID = 115;

    AssetBundle(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AssetBundle() override;

    bool SkipInUnusedAssetScan() const override { return true; }

    // The object when it is an AssetBundle, else null (also for null). Defined beside the class's
    // registration, so that every user links the registration in.
    static AssetBundle* Cast(Object* object);

    // The entries of a name: lower-cased, '\' read as '/'; a name without '/' first matches the last
    // path component of a key (without its extension when the name has none), first in key order.
    Range GetContainerRange(const std::string& name) const;
    // Appends the preload slice of every entry whose asset is the object; true when one matched.
    bool CollectPreloadDataForAsset(int32_t assetInstanceID, std::vector<int32_t>& out) const;
    // The objects to load for a name (all: every entry of it; empty name and all: the whole
    // container), or for the main asset (empty name, not all; answers its instance ID, 0 when its
    // slice is empty). Ordered for loading with the bundle's dependencies.
    int32_t CollectPreloadData(const std::string& name, bool all, std::vector<int32_t>& out) const;
    // Loads the main asset's objects; its instance ID, 0 when it has none.
    int32_t PreloadMainAsset();

    // Adds an entry after the entries of the same key.
    void AddContainerEntry(const std::string& key, const AssetInfo& info);
    const Container& GetContainer() const { return m_Container; }

    // Scene names of a streamed-scene bundle (last key component without extension, key order).
    void GetSceneNames(std::vector<std::string>& out) const;

    // The sources; each optional, owned (destroying the bundle releases them).
    void SetWebStreamSource(std::unique_ptr<AssetBundleSource> source) { m_WebStream = std::move(source); }
    void SetCacheLockSource(std::unique_ptr<AssetBundleSource> source) { m_CacheLock = std::move(source); }
    void SetRedirectRecord(std::unique_ptr<AssetBundleSource> record)
    {
        m_RedirectRecord = std::move(record);
    }
    AssetBundleSource* GetWebStreamSource() const { return m_WebStream.get(); }
    AssetBundleSource* GetCacheLockSource() const { return m_CacheLock.get(); }
    AssetBundleSource* GetRedirectRecord() const { return m_RedirectRecord.get(); }
    std::unique_ptr<AssetBundleSource> TakeRedirectRecord() { return std::move(m_RedirectRecord); }

    dynamic_array<PPtr<Object>> m_PreloadTable;
    AssetInfo m_MainAsset;
    uint32_t m_RuntimeCompatibility = 1;
    std::string m_AssetBundleName;
    std::vector<std::string> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;

private:
    void AppendSlice(const AssetInfo& info, std::vector<int32_t>& out) const;

    Container m_Container;
    std::unique_ptr<AssetBundleSource> m_WebStream;
    std::unique_ptr<AssetBundleSource> m_CacheLock;
    std::unique_ptr<AssetBundleSource> m_RedirectRecord;
};
