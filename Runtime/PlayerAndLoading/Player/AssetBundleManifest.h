#pragma once
// AssetBundleManifest (class ID 290): the bundles of a build by index, with their names, which of
// them have variants, and per bundle its hash and the indices of the bundles it depends on. Maps and
// sets are kept in stored order.

#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlatformServices/Hash128.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct AssetBundleInfo
{
    Hash128 AssetBundleHash;
    std::vector<int32_t> AssetBundleDependencies; // a "set" in the data

    static const char* GetTypeString() { return "AssetBundleInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class AssetBundleManifest : public NamedObject
{
    ORVEX_OBJECT_CLASS(AssetBundleManifest, NamedObject, 290, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kHideFlags = 61;

    AssetBundleManifest(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AssetBundleManifest() override;

    // The object when it is an AssetBundleManifest, else null. Defined beside the registration.
    static AssetBundleManifest* Cast(Object* object);

    std::vector<std::pair<int32_t, std::string>> m_AssetBundleNames;
    std::vector<int32_t> m_AssetBundlesWithVariant;
    std::vector<std::pair<int32_t, AssetBundleInfo>> m_AssetBundleInfos;
};
