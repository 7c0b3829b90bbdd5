// The manifest's stored form: stream round trips in both byte orders, the type tree's field order
// and a converting read through a generated tree.
#include "Runtime/PlayerAndLoading/Player/AssetBundleManifest.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <string>
#include <vector>

namespace
{
class ManifestFixture : public SceneTest::SceneFixture
{
protected:
    // Destroys what Make() produced while the scene fixture is still set up, then lets the base
    // tear down.
    void TearDown() override
    {
        for (AssetBundleManifest* manifest : m_Made)
            DestroySingleObject(manifest);
        SceneFixture::TearDown();
    }
    AssetBundleManifest& Make()
    {
        AssetBundleManifest* manifest = AssetBundleManifest::Cast(
            ProduceObject(AssetBundleManifest::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which doesn't compile
        // in a function that returns a reference.
        EXPECT_NE(nullptr, manifest);
        m_Made.push_back(manifest);
        return *manifest;
    }
    // Fills each stored field with values whose order or bytes would show a mistake in the round
    // trip.
    AssetBundleManifest& MakeFilled()
    {
        AssetBundleManifest& manifest = Make();
        manifest.SetName("AssetBundleManifest");
        // Stored order is kept: not sorted by key.
        manifest.m_AssetBundleNames = {{3, "ui"}, {0, "characters"}, {1, "levels/forest"}};
        // Also out of order, so a reader that sorted the set would fail the comparison in
        // ExpectSame.
        manifest.m_AssetBundlesWithVariant = {1, 0};
        AssetBundleInfo ui;
        // Gives sixteen different bytes: 1, 18, 35 and so on up to 239, and the last, 15 * 17 + 1
        // = 256, wraps to 0. A swapped or shifted byte can't go unseen.
        for (int i = 0; i < 16; ++i)
            ui.AssetBundleHash.hashData.bytes[i] = uint8_t(i * 17 + 1);
        ui.AssetBundleDependencies = {0, 1};
        // Left at its defaults, so that an entry with an empty dependency list follows one with
        // two dependencies. A wrong count in the first would upset the second.
        AssetBundleInfo characters;
        manifest.m_AssetBundleInfos = {{3, ui}, {0, characters}};
        return manifest;
    }
    // Compares element by element and in order. The size check is an ASSERT because the loop
    // indexes both lists by the length of the first; it leaves this helper, not the calling test.
    static void ExpectSame(const AssetBundleManifest& a, const AssetBundleManifest& b)
    {
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.m_AssetBundleNames, b.m_AssetBundleNames);
        EXPECT_EQ(a.m_AssetBundlesWithVariant, b.m_AssetBundlesWithVariant);
        ASSERT_EQ(a.m_AssetBundleInfos.size(), b.m_AssetBundleInfos.size());
        for (size_t i = 0; i < a.m_AssetBundleInfos.size(); ++i)
        {
            EXPECT_EQ(a.m_AssetBundleInfos[i].first, b.m_AssetBundleInfos[i].first);
            EXPECT_TRUE(a.m_AssetBundleInfos[i].second.AssetBundleHash ==
                        b.m_AssetBundleInfos[i].second.AssetBundleHash);
            EXPECT_EQ(a.m_AssetBundleInfos[i].second.AssetBundleDependencies,
                      b.m_AssetBundleInfos[i].second.AssetBundleDependencies);
        }
    }
    std::vector<AssetBundleManifest*> m_Made;
};

TEST_F(ManifestFixture, NewManifestIsHiddenAndDontSave)
{
    EXPECT_EQ(61, Make().GetHideFlags());
}

TEST_F(ManifestFixture, StreamRoundTripInBothByteOrders)
{
    // Each pass makes a new copy, so values read in the first byte order can't hide a failed read
    // in the second.
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        AssetBundleManifest& original = MakeFilled();
        const std::vector<uint8_t> bytes = WriteStoredBytes(original, swapped);
        AssetBundleManifest& copy = Make();
        ReadStoredBytes(copy, bytes, swapped);
        ExpectSame(original, copy);
    }
}

// Pins the exact bytes. A round trip alone would still pass if writer and reader changed their
// field order together.
TEST_F(ManifestFixture, StoredBytesFollowTheFieldOrder)
{
    AssetBundleManifest& manifest = Make();
    // One entry per list keeps the expected bytes short enough to spell out, and key 2 differs
    // from the counts of 1.
    manifest.m_AssetBundleNames = {{2, "ab"}};
    manifest.m_AssetBundlesWithVariant = {2};
    AssetBundleInfo info;
    info.AssetBundleHash.hashData.bytes[0] = 0xAA;
    info.AssetBundleDependencies = {5};
    manifest.m_AssetBundleInfos = {{2, info}};
    // The hash is stored as 16 raw bytes with no count before it, and the byte order doesn't touch
    // it.
    std::vector<uint8_t> hash(16, 0);
    hash[0] = 0xAA;
    // The order flag must match the one given to WriteStoredBytes below, or each count and key
    // would differ.
    StoredBytes expected(true);
    // In order: the empty name; one name with key 2 and text "ab"; one variant, 2; one info with
    // key 2, its hash, then one dependency, 5.
    expected.Text("")
        .U32(1)
        .U32(2)
        .Text("ab")
        .U32(1)
        .U32(2)
        .U32(1)
        .U32(2)
        .Bytes(hash.data(), 16)
        .U32(1)
        .U32(5);
    EXPECT_EQ(expected.Get(), WriteStoredBytes(manifest, true));
}

TEST_F(ManifestFixture, TypeTreeOrderAndSafeRead)
{
    AssetBundleManifest& original = MakeFilled();
    TypeTree tree;
    {
        // The transfer fills the tree from a live manifest and ends with this scope, before the
        // tree is read.
        TypeTreeTransfer transfer(tree, 0, &original, sizeof(original));
        original.TransferTypeTree(transfer);
    }
    // The fields of the top level, in order, with their type names.
    std::vector<std::string> fields;
    for (size_t i = 0; i < tree.NodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.NodeAt(i);
        // Level 1 holds the direct children of the root; the nodes inside the maps and the set lie
        // deeper and are passed over.
        if (node.m_Level == 1)
            fields.push_back(std::string(tree.GetString(node.m_NameStrOffset)) + ":" +
                             tree.GetString(node.m_TypeStrOffset));
    }
    EXPECT_EQ((std::vector<std::string>{"m_Name:string", "AssetBundleNames:map",
                                        "AssetBundlesWithVariant:set", "AssetBundleInfos:map"}),
              fields);
    bool sawInfo = false;
    // Looks at nodes of every level, because the info type sits inside a map and so isn't among
    // the fields gathered above.
    for (size_t i = 0; i < tree.NodeCount(); ++i)
        sawInfo |= std::string(tree.GetString(tree.NodeAt(i).m_TypeStrOffset)) == "AssetBundleInfo";
    EXPECT_TRUE(sawInfo);

    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        std::vector<uint8_t> bytes = WriteStoredBytes(original, swapped);
        const size_t length = bytes.size();
        // The single block is one byte longer than the data, so the data ends inside it. The
        // cacher and the transfer are still given the true length, without the extra byte.
        bytes.resize(length + 1);
        uint8_t* block = bytes.data();
        MemoryCacherReadBlocks cacher(&block, length, length + 1);
        SafeReadTransfer transfer;
        // The same tree serves both passes; the swap flag alone tells the reader how the bytes
        // were written, so it has to follow the flag given to WriteStoredBytes.
        transfer.SetupReadObject(cacher, tree.Root(), 0, length, swapped ? UInt32(kSwapEndianess) : 0u);
        AssetBundleManifest& copy = Make();
        copy.TransferSafeRead(transfer);
        transfer.EndReadObject();
        ExpectSame(original, copy);
    }
}
} // namespace
