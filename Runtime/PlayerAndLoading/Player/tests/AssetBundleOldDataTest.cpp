// Older stored bundles read through their type trees: version 1 kept plain references in the
// container and for the main asset; version 2 lacked the compatibility stamp.
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace
{
// The version 1 layout.
struct BundleVersion1
{
    // The defaults serve as expected values: the tests below look for these names after the read.
    std::string m_Name = "old";
    // A std::map stores its entries in key order, whatever order a test lists them in.
    std::map<std::string, PPtr<Object>> m_Container;
    PPtr<Object> m_MainAsset;

    // Returns the name of the current class, so the stored tree describes an AssetBundle and not a
    // test type.
    static const char* GetTypeString() { return "AssetBundle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version has to be recorded with the layout, because m_Container and m_MainAsset
        // carry the same names in version 2 with other types behind them.
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }
};

// The version 2 layout: every field but "m_RuntimeCompatibility".
struct BundleVersion2
{
    std::string m_Name = "two";
    // Rows 0 and 1 hold IDs 5 and 6, the slice that the version 2 test gives its container entry.
    std::vector<PPtr<Object>> m_PreloadTable{PPtr<Object>(5), PPtr<Object>(6)};
    std::map<std::string, AssetInfo> m_Container;
    AssetInfo m_MainAsset;
    std::string m_AssetBundleName = "second";
    std::vector<std::string> m_Dependencies{"first"};
    bool m_IsStreamedSceneAssetBundle = false;

    static const char* GetTypeString() { return "AssetBundle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
        transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
        // Pads the stored data after the one-byte bool that ends the layout.
        transfer.Align();
    }
};

template <class Old> void ReadOld(Old& old, AssetBundle& bundle, bool swapped)
{
    // Store yields both the bytes and the tree that describes them. The read below needs the pair,
    // since the old layout isn't the one AssetBundle has now.
    const SafeReadTest::StoredObject stored = SafeReadTest::Store(old, swapped);
    // The stored result is const and the cacher takes a writable block pointer, so the bytes are
    // copied. The copy gets one spare byte, which the lengths passed for the data leave out.
    std::vector<uint8_t> copy(stored.bytes);
    copy.resize(stored.bytes.size() + 1);
    uint8_t* block = copy.data();
    MemoryCacherReadBlocks cacher(&block, stored.bytes.size(), stored.bytes.size() + 1);
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, stored.tree.Root(), 0, stored.bytes.size(),
                             swapped ? UInt32(kSwapEndianess) : 0u);
    // Reads by the old tree set up above, which is how fields with changed types or missing ones
    // are dealt with.
    bundle.TransferSafeRead(transfer);
    transfer.EndReadObject();
}

class AssetBundleOldData : public SceneTest::SceneFixture
{
protected:
    void TearDown() override
    {
        // The fixture owns the bundles from Make(); they go before the base fixture is torn down.
        for (AssetBundle* bundle : m_Made)
            DestroySingleObject(bundle);
        SceneFixture::TearDown();
    }
    AssetBundle& Make()
    {
        AssetBundle* bundle =
            AssetBundle::Cast(ProduceObject(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_NE(nullptr, bundle);
        m_Made.push_back(bundle);
        return *bundle;
    }
    std::vector<AssetBundle*> m_Made;
};

TEST_F(AssetBundleOldData, Version1EntriesGetEmptySlices)
{
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        BundleVersion1 old;
        // Listed b before a, but the map stores a first, so ID 11 is expected at index 0 and ID 12
        // at index 1.
        old.m_Container = {{"assets/b.prefab", PPtr<Object>(12)}, {"assets/a.prefab", PPtr<Object>(11)}};
        old.m_MainAsset = PPtr<Object>(11);
        AssetBundle& bundle = Make();
        ReadOld(old, bundle, swapped);
        EXPECT_STREQ("old", bundle.GetName());
        // An ASSERT, because the checks below index two entries.
        ASSERT_EQ(2u, bundle.GetContainer().size());
        EXPECT_EQ("assets/a.prefab", bundle.GetContainer()[0].first);
        EXPECT_EQ(11, bundle.GetContainer()[0].second.asset.GetInstanceID());
        EXPECT_EQ(12, bundle.GetContainer()[1].second.asset.GetInstanceID());
        for (const auto& entry : bundle.GetContainer())
        {
            // A plain reference carries no slice, so the converted entry keeps its asset and gets
            // index 0 and size 0.
            EXPECT_EQ(0, entry.second.preloadIndex);
            EXPECT_EQ(0, entry.second.preloadSize);
        }
        EXPECT_EQ(11, bundle.m_MainAsset.asset.GetInstanceID());
        EXPECT_EQ(0, bundle.m_MainAsset.preloadSize);
        // A new bundle starts with 1 here. Finding 0 shows that the read changed the stamp even
        // though version 1 data has none.
        EXPECT_EQ(0u, bundle.m_RuntimeCompatibility);
        EXPECT_TRUE(bundle.m_AssetBundleName.empty());
        // Version 1 stored neither a bundle name nor a table, so both stay as empty as in a new
        // bundle.
        EXPECT_TRUE(bundle.m_PreloadTable.empty());
    }
}

TEST_F(AssetBundleOldData, Version2KeepsEverythingButTheStamp)
{
    BundleVersion2 old;
    AssetInfo info;
    info.preloadIndex = 0;
    // Index 0 and size 2 cover the whole default table, IDs 5 and 6. The size must come through
    // unchanged, unlike in version 1, where there is none to keep.
    info.preloadSize = 2;
    info.asset = PPtr<Object>(5);
    old.m_Container["assets/x"] = info;
    AssetBundle& bundle = Make();
    ReadOld(old, bundle, false);
    EXPECT_STREQ("two", bundle.GetName());
    ASSERT_EQ(2u, bundle.m_PreloadTable.size());
    EXPECT_EQ(6, bundle.m_PreloadTable[1].GetInstanceID());
    ASSERT_EQ(1u, bundle.GetContainer().size());
    EXPECT_EQ(2, bundle.GetContainer()[0].second.preloadSize);
    EXPECT_EQ("second", bundle.m_AssetBundleName);
    EXPECT_EQ(std::vector<std::string>{"first"}, bundle.m_Dependencies);
    // The stamp is the one field missing from the stored tree, and it ends as 0, not as the 1 of a
    // new bundle.
    EXPECT_EQ(0u, bundle.m_RuntimeCompatibility);
}
} // namespace
