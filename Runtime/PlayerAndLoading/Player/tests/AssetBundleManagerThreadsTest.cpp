// SortPreloadObjects on a loading thread while the main thread registers and unregisters the
// dependency bundles it looks up.
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleManager.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// The values rise in the order the sorted list must have, because OrderQueries makes the ID itself
// the sort key.
constexpr int32_t kAsset = 300001, kSliceA = 300003, kSliceB = 300005;

PreloadObjectQueries OrderQueries()
{
    PreloadObjectQueries queries;
    // Each ID answers class 1 and file 1, so local ID alone decides the order and the sorted
    // result is 300001, 300003, 300005.
    queries.serializedClassID = [](int32_t) { return int32_t(1); };
    queries.serializedIdentifier = [](int32_t id, int32_t& fileIndex, int64_t& localID)
    {
        fileIndex = 1;
        localID = id;
    };
    return queries;
}

class AssetBundleManagerThreads : public SceneTest::SceneFixture
{
};

TEST_F(AssetBundleManagerThreads, SortWhileBundlesComeAndGo)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    manager.SetPreloadObjectQueries(OrderQueries());
    // Both bundles get the same name, table and entry, so the loader's result doesn't depend on
    // which of them is registered.
    std::vector<AssetBundle*> bundles;
    for (int i = 0; i < 2; ++i)
    {
        AssetBundle* bundle =
            AssetBundle::Cast(ProduceObject(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, bundle);
        bundle->m_AssetBundleName = "dep";
        bundle->m_PreloadTable.push_back(PPtr<Object>(kSliceA));
        bundle->m_PreloadTable.push_back(PPtr<Object>(kSliceB));
        AssetInfo info;
        info.preloadSize = 2;
        info.asset = PPtr<Object>(kAsset);
        bundle->AddContainerEntry("assets/shared", info);
        bundles.push_back(bundle);
    }

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread loader(
        [&]
        {
            const std::vector<std::string> dependencies{"dep"};
            for (int round = 0; round < 2000 && !stop.load(); ++round)
            {
                // Built afresh each round, since the sort rewrites the list in place and may leave
                // the slice in it.
                std::vector<int32_t> list{kAsset};
                manager.SortPreloadObjects(dependencies, list, false);
                // Either no bundle was registered, or one was and its slice came along.
                const bool alone = list == std::vector<int32_t>{kAsset};
                const bool withSlice = list == std::vector<int32_t>{kAsset, kSliceA, kSliceB};
                if (!alone && !withSlice)
                    ++bad;
            }
        });
    for (int round = 0; round < 2000; ++round)
    {
        AssetBundle& bundle = *bundles[size_t(round % 2)];
        manager.RegisterAssetBundle(bundle);
        manager.UnregisterAssetBundle(bundle);
        // Every third round leaves the bundle registered until a later round replaces it. Round 0
        // leaves bundle 0; round 1 takes over the name with bundle 1 and then drops it.
        if (round % 3 == 0)
            manager.RegisterAssetBundle(bundle);
    }
    stop = true;
    // The loader holds references to locals of this test, so it must have ended before the count
    // is read and the bundles are destroyed.
    loader.join();
    EXPECT_EQ(0, bad.load());

    for (AssetBundle* bundle : bundles)
    {
        // Round 1998 registers bundle 0 once more and leaves it so; it must leave the manager
        // before it is destroyed.
        manager.UnregisterAssetBundle(*bundle);
        DestroySingleObject(bundle);
    }
    // The manager outlives this test, so the persistent manager's answers are put back.
    manager.SetPreloadObjectQueries(AssetBundleManager::PersistentManagerQueries());
}
} // namespace
