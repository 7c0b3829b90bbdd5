/*
 * Defines how a manifest's names, variants and bundle infos pass through the transfer functions,
 * and provides the class's registration during static initialization. The containers are vectors
 * in memory; on the way through, each is wrapped in a StoredArray that supplies the type name used
 * in the data.
 */
#include "Runtime/PlayerAndLoading/Player/AssetBundleManifest.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Hash128Transfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"

#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(AssetBundleManifest)

namespace
{
// The object model cannot see this class: this module provides the class table's line 290.
const bool s_AssetBundleManifestProvided = []
{
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(AssetBundleManifest));
    return true;
}();

// Arrays in memory, "map" or "set" in the data: the same bytes, another name.
template <class Element> struct StoredArray
{
    // A reference, so reading fills the manifest's own vector; the wrapper must not outlive it.
    std::vector<Element>& elements;
    const char* typeName;
};
} // namespace

template <class Element>
struct SerializeTraits<StoredArray<Element>> : SerializeTraitsBase<StoredArray<Element>>
{
    static constexpr size_t kMinStreamSize = 4;
    // Holds for the elements wrapped here: integers, strings and bundle infos carry no object
    // pointers. Wrapping a type that does would make this answer wrong.
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const StoredArray<Element>* data = nullptr)
    {
        // Only an instance knows that it is a "set"; a query without one gets "map".
        return data != nullptr ? data->typeName : "map";
    }
    template <class TransferFunction>
    static void Transfer(StoredArray<Element>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.elements);
    }
};

template <class TransferFunction> void AssetBundleInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(AssetBundleHash, "AssetBundleHash");
    StoredArray<int32_t> dependencies{AssetBundleDependencies, "set"};
    transfer.Transfer(dependencies, "AssetBundleDependencies");
}

AssetBundleManifest::AssetBundleManifest(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
    SetHideFlags(kHideFlags);
}

AssetBundleManifest::~AssetBundleManifest() = default;

// A null object gives null too, as dynamic_cast does.
AssetBundleManifest* AssetBundleManifest::Cast(Object* object)
{
    return dynamic_cast<AssetBundleManifest*>(object);
}

template <class TransferFunction> void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Nothing to remap beyond the named-object part.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        // The type name passed here must fit the field: index and value pairs are a "map", plain
        // indices a "set". The constexpr branch also keeps these wrappers from being instantiated
        // for the remap transfer.
        StoredArray<std::pair<int32_t, std::string>> names{m_AssetBundleNames, "map"};
        transfer.Transfer(names, "AssetBundleNames");
        StoredArray<int32_t> variants{m_AssetBundlesWithVariant, "set"};
        transfer.Transfer(variants, "AssetBundlesWithVariant");
        StoredArray<std::pair<int32_t, AssetBundleInfo>> infos{m_AssetBundleInfos, "map"};
        transfer.Transfer(infos, "AssetBundleInfos");
    }
}
ORVEX_IMPLEMENT_TRANSFER(AssetBundleManifest)
