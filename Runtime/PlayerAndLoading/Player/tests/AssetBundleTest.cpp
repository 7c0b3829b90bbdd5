// Asset bundles made in memory: container lookups by name, preload slices and their load order
// across dependency bundles (over fake persistent-manager answers), the manager's names and
// scenes, the stored form.
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlatformServices/Files/ArchiveFileSystem.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleLoading.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleManager.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Player/WebStream.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Answers for SortPreloadObjects: class and {file index, local ID} per instance ID.
struct StoredObjectInfo
{
    int32_t classID;
    // The file index is compared before the local ID; objects of class 115 go ahead of both.
    int32_t fileIndex;
    int64_t localID;
};
// One map for the whole test program, reached by the query lambdas without a capture. SetUp
// empties it, so no test sees the answers of an earlier one.
std::map<int32_t, StoredObjectInfo>& StoredInfo()
{
    static std::map<int32_t, StoredObjectInfo> info;
    return info;
}

// An ID without an entry answers 0 for its class, file index and local ID, so a test need only
// store the objects whose order it checks.
PreloadObjectQueries FakeQueries()
{
    PreloadObjectQueries queries;
    queries.serializedClassID = [](int32_t id)
    {
        // Uses find and not the index operator, which would add an entry for each unknown ID that
        // is asked for.
        auto it = StoredInfo().find(id);
        return it != StoredInfo().end() ? it->second.classID : 0;
    };
    queries.serializedIdentifier = [](int32_t id, int32_t& fileIndex, int64_t& localID)
    {
        auto it = StoredInfo().find(id);
        fileIndex = it != StoredInfo().end() ? it->second.fileIndex : 0;
        localID = it != StoredInfo().end() ? it->second.localID : 0;
    };
    return queries;
}

// Stands in for a web stream, cache lock or redirect record, with a fixed file list. It can count
// its own destruction, which lets a test see when the bundle lets go of it.
class FakeSource : public AssetBundleSource
{
public:
    FakeSource(std::vector<std::pair<std::string, std::string>> files, bool inMemory,
               int* destroyed = nullptr)
        : m_Files(std::move(files)), m_InMemory(inMemory), m_Destroyed(destroyed)
    {
    }
    ~FakeSource() override
    {
        if (m_Destroyed != nullptr)
            ++*m_Destroyed;
    }
    std::string GetFirstFileName() const override
    {
        // The first name is the one that decides the archive prefix; a source with no files gives
        // an empty name.
        return m_Files.empty() ? std::string() : m_Files[0].first;
    }
    // Replaces what the caller's list held, it doesn't append.
    void GetFiles(std::vector<std::pair<std::string, std::string>>& out) const override { out = m_Files; }
    bool KeepsFilesInMemory() const override { return m_InMemory; }

private:
    std::vector<std::pair<std::string, std::string>> m_Files;
    bool m_InMemory;
    // Not owned and may be null. The counter must outlive the source, since the destructor writes
    // to it.
    int* m_Destroyed;
};

// Describes the table rows from index up to, but not including, index + size: Info(3, 2, x) covers
// rows 3 and 4.
AssetInfo Info(int32_t index, int32_t size, int32_t asset)
{
    AssetInfo info;
    info.preloadIndex = index;
    info.preloadSize = size;
    info.asset = PPtr<Object>(asset);
    return info;
}

class AssetBundleFixture : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Must come before the test body, which stores its own answers.
        StoredInfo().clear();
        GetAssetBundleManager().SetPreloadObjectQueries(FakeQueries());
    }
    void TearDown() override
    {
        for (AssetBundle* bundle : m_Bundles)
        {
            // Unregistered first, so the manager keeps no pointer to a destroyed bundle. This also
            // runs for bundles that a test never registered or has already unregistered.
            GetAssetBundleManager().UnregisterAssetBundle(*bundle);
            DestroySingleObject(bundle);
        }
        m_Bundles.clear();
        // The manager is shared with tests outside this fixture, so the fake answers are taken out
        // again.
        GetAssetBundleManager().SetPreloadObjectQueries(AssetBundleManager::PersistentManagerQueries());
        SceneFixture::TearDown();
    }

    // Makes a bundle but doesn't register it: a test that needs lookups by name or scene has to
    // call RegisterAssetBundle, after filling in what registration reads.
    AssetBundle& MakeBundle(const std::string& name = std::string(),
                            std::vector<std::string> dependencies = {})
    {
        AssetBundle* bundle =
            AssetBundle::Cast(ProduceObject(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_NE(nullptr, bundle);
        bundle->m_AssetBundleName = name;
        bundle->m_Dependencies = std::move(dependencies);
        // TearDown destroys what is listed here. A test that destroys a bundle itself must take it
        // off the list, or it would be destroyed twice.
        m_Bundles.push_back(bundle);
        return *bundle;
    }
    // Stored objects with IDs far from live ones, so that none counts as loaded.
    static void Store(int32_t id, int32_t classID, int32_t fileIndex, int64_t localID)
    {
        StoredInfo()[id] = {classID, fileIndex, localID};
    }
    static std::vector<int32_t> Table(const AssetBundle& bundle)
    {
        std::vector<int32_t> ids;
        for (const PPtr<Object>& p : bundle.m_PreloadTable)
            ids.push_back(p.GetInstanceID());
        return ids;
    }

    std::vector<AssetBundle*> m_Bundles;
};

// The IDs rise from kA to kE, while several tests store file indices and local IDs that give
// another order. A sort by instance ID would fail them.
constexpr int32_t kA = 100001, kB = 100003, kC = 100005, kD = 100007, kE = 100009;

TEST_F(AssetBundleFixture, NewBundleHasDefaultsAndHideFlags)
{
    AssetBundle& bundle = MakeBundle();
    EXPECT_EQ(61, bundle.GetHideFlags());
    EXPECT_EQ(1u, bundle.m_RuntimeCompatibility);
    EXPECT_TRUE(bundle.SkipInUnusedAssetScan());
    EXPECT_EQ(142, bundle.GetClassID());
}

TEST_F(AssetBundleFixture, ContainerRangeByNameTable)
{
    AssetBundle& bundle = MakeBundle();
    bundle.AddContainerEntry("assets/b/hero.prefab", Info(0, 0, kB));
    bundle.AddContainerEntry("assets/a/hero.prefab", Info(0, 0, kA));
    bundle.AddContainerEntry("assets/a/hero.prefab", Info(0, 0, kC)); // same key: stays after the first
    bundle.AddContainerEntry("Assets/Upper.prefab", Info(0, 0, kD));
    struct Case
    {
        const char* name;
        std::vector<int32_t> assets;
    };
    // A bare name matches the file name of a key, with or without its extension; a path must match
    // the whole key, extension included. The name asked for is lower-cased and its backslashes
    // count as slashes. "Hero" yields kA and kC but not kB, because a range covers the entries of
    // one key, and assets/a comes before assets/b.
    const Case cases[] = {
        {"Hero", {kA, kC}},
        {"Hero.prefab", {kA, kC}},
        {"hero", {kA, kC}},
        {"assets/b/hero.prefab", {kB}},
        {"Assets\\B\\Hero.prefab", {kB}},
        {"hero.png", {}},
        {"assets/b/hero", {}},
        {"villain", {}},
        {"Assets/Upper.prefab", {}}, // keys are compared as stored: only lower-case ones are found
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> found;
        const AssetBundle::Range range = bundle.GetContainerRange(c.name);
        // A miss is an empty range, so the loop adds nothing and compares equal to the empty list
        // of the case.
        for (auto it = range.first; it != range.second; ++it)
            found.push_back(it->second.asset.GetInstanceID());
        EXPECT_EQ(c.assets, found);
    }
}

TEST_F(AssetBundleFixture, CollectPreloadDataServesSlicesInOrder)
{
    AssetBundle& bundle = MakeBundle();
    // Rows 0 to 4 hold kA to kE, which the slices below refer to by row.
    for (int32_t id : {kA, kB, kC, kD, kE})
        bundle.m_PreloadTable.push_back(PPtr<Object>(id));
    // Within file 1 the order is kE (1), kB (2), kA (5), the reverse of their table rows. kD in
    // file 0 goes before them.
    Store(kA, 1, 1, 5);
    Store(kB, 1, 1, 2);
    Store(kC, 115, 2, 9); // a MonoScript: loads first
    Store(kD, 1, 0, 7);
    Store(kE, 1, 1, 1);
    // The two x entries cover rows 0 and 1 (kA, kB) and rows 2 and 3 (kC, kD); y covers row 4
    // (kE).
    bundle.AddContainerEntry("assets/x.prefab", Info(0, 2, 200001));
    bundle.AddContainerEntry("assets/x.prefab", Info(2, 2, 200003));
    bundle.AddContainerEntry("assets/y.prefab", Info(4, 1, 200005));

    // The leftover 42 must be gone after the call: the list is replaced, not added to.
    std::vector<int32_t> out{42};
    EXPECT_EQ(0, bundle.CollectPreloadData("x", false, out));
    EXPECT_EQ((std::vector<int32_t>{kB, kA}), out); // first entry only, by file index then local ID
    // With true, each entry of that name adds its slice. The four IDs are then sorted as one list:
    // kC as a script, kD from file 0, then kB and kA.
    EXPECT_EQ(0, bundle.CollectPreloadData("x", true, out));
    EXPECT_EQ((std::vector<int32_t>{kC, kD, kB, kA}), out);
    // An empty name with true takes the whole container, so kE from y joins in. Its local ID 1
    // puts it ahead of kB and kA.
    EXPECT_EQ(0, bundle.CollectPreloadData("", true, out));
    EXPECT_EQ((std::vector<int32_t>{kC, kD, kE, kB, kA}), out);

    // Main asset: an empty slice gives 0 and nothing; otherwise its ID and its sorted slice.
    EXPECT_EQ(0, bundle.CollectPreloadData("", false, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(0, bundle.PreloadMainAsset());
    // Rows 3 and 4 are kD and kE. A non-zero return marks the main asset; the lookups by name
    // above gave 0.
    bundle.m_MainAsset = Info(3, 2, 200007);
    EXPECT_EQ(200007, bundle.CollectPreloadData("", false, out));
    EXPECT_EQ((std::vector<int32_t>{kD, kE}), out);

    // Slices that leave the table (outside data) are cut at its end.
    bundle.AddContainerEntry("assets/z.prefab", Info(3, 1000, 200009));
    // Rows 3 to 1002 are asked for and the table has 5, so rows 3 and 4 are served.
    EXPECT_EQ(0, bundle.CollectPreloadData("z", false, out));
    EXPECT_EQ((std::vector<int32_t>{kD, kE}), out);
    // Rows -5 and -4 both lie before the table, so nothing is left to serve.
    bundle.AddContainerEntry("assets/w.prefab", Info(-5, 2, 200011));
    EXPECT_EQ(0, bundle.CollectPreloadData("w", false, out));
    EXPECT_TRUE(out.empty());
}

TEST_F(AssetBundleFixture, CollectSkipsAssetsAlreadyInMemory)
{
    AssetBundle& bundle = MakeBundle();
    AssetBundle& other = MakeBundle(); // any live object
    bundle.m_PreloadTable.push_back(PPtr<Object>(kA));
    // The entry's asset is a live object, so its slice is skipped, even though kA in that slice
    // isn't loaded itself.
    bundle.AddContainerEntry("assets/live.asset", Info(0, 1, other.GetInstanceID()));
    std::vector<int32_t> out;
    bundle.CollectPreloadData("live", true, out);
    EXPECT_TRUE(out.empty());
    bundle.m_MainAsset = Info(0, 1, other.GetInstanceID());
    // The main asset's ID is still returned when it is already in memory; just the slice is left
    // out.
    EXPECT_EQ(other.GetInstanceID(), bundle.CollectPreloadData("", false, out));
    EXPECT_TRUE(out.empty());
}

TEST_F(AssetBundleFixture, SortPullsObjectsThroughDependencyBundles)
{
    // main depends on "dep" (and on an unknown name, skipped); dep depends on "deeper".
    AssetBundle& dep = MakeBundle("dep", {"deeper"});
    AssetBundle& deeper = MakeBundle("deeper");
    dep.m_PreloadTable.push_back(PPtr<Object>(kB));
    dep.m_PreloadTable.push_back(PPtr<Object>(kC));
    // An entry is found by its asset's ID: kA brings in kB and kC. The deeper bundle then has an
    // entry for kC, which brings in kE, so the pull goes through two bundles.
    dep.AddContainerEntry("assets/shared.mat", Info(0, 2, kA));
    deeper.m_PreloadTable.push_back(PPtr<Object>(kE));
    deeper.AddContainerEntry("assets/tex.png", Info(0, 1, kC));
    // Dependencies are given as names, and the manager can resolve a name only once its bundle is
    // registered.
    GetAssetBundleManager().RegisterAssetBundle(dep);
    GetAssetBundleManager().RegisterAssetBundle(deeper);
    // The order to expect: kE as a script (class 115), kD from file 1, kA and kB from file 3 by
    // local ID, then kC from file 4.
    Store(kA, 21, 3, 1);
    Store(kB, 28, 3, 2);
    Store(kC, 28, 4, 1);
    Store(kD, 1, 1, 1);
    Store(kE, 115, 5, 3);

    // kD is listed twice and must come out once.
    std::vector<int32_t> list{kD, kA, kD};
    GetAssetBundleManager().SortPreloadObjects({"missing", "dep"}, list, false);
    EXPECT_EQ((std::vector<int32_t>{kE, kD, kA, kB, kC}), list);

    list = {kD, kA};
    // With true, the scripts alone remain. kE wasn't in the list passed in, so the pull through
    // the bundles happens before the others are dropped.
    GetAssetBundleManager().SortPreloadObjects({"dep"}, list, true);
    EXPECT_EQ((std::vector<int32_t>{kE}), list);

    list = {kA, kD};
    GetAssetBundleManager().SortPreloadObjects({}, list, false);
    EXPECT_EQ((std::vector<int32_t>{kD, kA}), list); // no dependencies: nothing pulled in

    list.clear();
    // With nothing to start from there is nothing to look up, even though dep is registered.
    GetAssetBundleManager().SortPreloadObjects({"dep"}, list, false);
    EXPECT_TRUE(list.empty());
}

// The cycle is double: the bundles depend on each other, and kA's slice holds kB while kB's slice
// holds kA. The sort must end, and each ID must come out once.
TEST_F(AssetBundleFixture, SortSurvivesDependencyCycles)
{
    AssetBundle& a = MakeBundle("a", {"b"});
    AssetBundle& b = MakeBundle("b", {"a"});
    a.m_PreloadTable.push_back(PPtr<Object>(kB));
    a.AddContainerEntry("assets/one", Info(0, 1, kA));
    b.m_PreloadTable.push_back(PPtr<Object>(kA));
    b.AddContainerEntry("assets/two", Info(0, 1, kB));
    GetAssetBundleManager().RegisterAssetBundle(a);
    GetAssetBundleManager().RegisterAssetBundle(b);
    Store(kA, 1, 1, 1);
    Store(kB, 1, 1, 2);
    // Starts from kA alone, so kB in the result proves that the slice was followed before the
    // cycle closed.
    std::vector<int32_t> list{kA};
    GetAssetBundleManager().SortPreloadObjects({"a"}, list, false);
    EXPECT_EQ((std::vector<int32_t>{kA, kB}), list);
}

TEST_F(AssetBundleFixture, NamesMapToTheLatestBundleAndUnregisterKeepsANewerOne)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle& first = MakeBundle("shared");
    AssetBundle& second = MakeBundle("shared");
    AssetBundle& unnamed = MakeBundle();
    manager.RegisterAssetBundle(first);
    // Registering a bundle without a name must neither disturb the name "shared" nor make an empty
    // name findable, as the last check shows.
    manager.RegisterAssetBundle(unnamed);
    EXPECT_EQ(&first, manager.FindBundleByName("shared"));
    manager.RegisterAssetBundle(second);
    EXPECT_EQ(&second, manager.FindBundleByName("shared"));
    manager.UnregisterAssetBundle(first); // the name maps to the newer bundle: it stays
    EXPECT_EQ(&second, manager.FindBundleByName("shared"));
    // Now the name maps to the bundle being removed, so it goes. It doesn't fall back to the first
    // bundle.
    manager.UnregisterAssetBundle(second);
    EXPECT_EQ(nullptr, manager.FindBundleByName("shared"));
    EXPECT_EQ(nullptr, manager.FindBundleByName(""));
}

TEST_F(AssetBundleFixture, DuplicateSceneWarnsOnceAndStaysWithTheFirstBundle)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle& first = MakeBundle();
    AssetBundle& second = MakeBundle();
    for (AssetBundle* bundle : {&first, &second})
    {
        // The flag marks a bundle whose container keys are scenes. It is set before registration,
        // which is when the scene names are taken.
        bundle->m_IsStreamedSceneAssetBundle = true;
        // The scene's name is the key without its folders and extension: "castle".
        bundle->AddContainerEntry("assets/scenes/castle.orvex", Info(0, 0, 0));
    }
    second.AddContainerEntry("assets/scenes/tower.orvex", Info(0, 0, 0));
    // A source that keeps its files in memory, so its first name, "CAB-first", can supply the
    // archive prefix checked below.
    first.SetWebStreamSource(std::make_unique<FakeSource>(
        std::vector<std::pair<std::string, std::string>>{{"CAB-first", "mem:/first"}}, true));
    manager.RegisterAssetBundle(first);
    EXPECT_TRUE(SceneTest::Logged().empty());
    // One warning for castle; tower, which is new, is registered without one.
    manager.RegisterAssetBundle(second);
    ASSERT_EQ(1u, SceneTest::Logged().size());
    EXPECT_EQ("Level 'castle' is already registered with another AssetBundle",
              SceneTest::Logged()[0].message);
    EXPECT_EQ(&first, manager.FindBundleForScene("castle"));
    EXPECT_EQ(&second, manager.FindBundleForScene("tower"));
    // Built from the prefix of the owning bundle's source, "archive:/CAB-first/", then
    // "BuildPlayer-" and the scene name.
    EXPECT_EQ("archive:/CAB-first/BuildPlayer-castle", manager.GetLevelArchivePath("castle"));
    EXPECT_EQ("BuildPlayer-tower", manager.GetLevelArchivePath("tower")); // no source: no prefix
    // An unknown scene gives an empty path, which tells it apart from a known scene without a
    // source.
    EXPECT_EQ("", manager.GetLevelArchivePath("dungeon"));
    // Removing the second bundle takes tower with it but leaves castle, which was never its own.
    manager.UnregisterAssetBundle(second);
    EXPECT_EQ(&first, manager.FindBundleForScene("castle"));
    EXPECT_EQ(nullptr, manager.FindBundleForScene("tower"));
    manager.UnregisterAssetBundle(first);
    EXPECT_EQ(nullptr, manager.FindBundleForScene("castle"));
    // Registering the first bundle set this redirect in the shared file system, so it is taken out
    // by hand.
    GetAssetBundleFileSystem()->RemoveRedirect("archive:/CAB-first/CAB-first");
}

TEST_F(AssetBundleFixture, LevelLoadingFindsBundleScenesThroughItsHook)
{
    // Level loading reaches the manager through these hooks, so they must be in place before they
    // are called.
    InstallAssetBundleManagerHooks();
    AssetBundle& bundle = MakeBundle();
    bundle.m_IsStreamedSceneAssetBundle = true;
    bundle.AddContainerEntry("assets/keep.orvex", Info(0, 0, 0));
    bundle.SetRedirectRecord(std::make_unique<FakeSource>(
        std::vector<std::pair<std::string, std::string>>{{"CAB-keep", "x"}}, false));
    std::string path = "unchanged";
    ASSERT_NE(nullptr, GetLevelLoadingHooks().findBundleScene);
    // The bundle exists and has its scene, but the hook finds nothing until it is registered.
    EXPECT_FALSE(GetLevelLoadingHooks().findBundleScene("keep", path));
    GetAssetBundleManager().RegisterAssetBundle(bundle);
    EXPECT_TRUE(GetLevelLoadingHooks().findBundleScene("keep", path));
    EXPECT_EQ("archive:/CAB-keep/BuildPlayer-keep", path);
    Store(kA, 1, 2, 1);
    Store(kB, 1, 1, 1);
    std::vector<int32_t> list{kA, kB};
    // The second hook leads to the manager's sort, with the fixture's fake answers. No
    // dependencies are given, so the list is only ordered: kB from file 1 before kA from file 2.
    GetLevelLoadingHooks().orderPreloadList(list, {});
    EXPECT_EQ((std::vector<int32_t>{kB, kA}), list);
}

TEST_F(AssetBundleFixture, LevelArchivePathTakesTheSourcesInOrder)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle& bundle = MakeBundle();
    bundle.m_IsStreamedSceneAssetBundle = true;
    bundle.AddContainerEntry("assets/level.orvex", Info(0, 0, 0));
    // Shared by the three sources. The bundle is destroyed inside the test body, so the sources
    // stop using this local while it still exists.
    int destroyed = 0;
    bundle.SetRedirectRecord(std::make_unique<FakeSource>(
        std::vector<std::pair<std::string, std::string>>{{"BuildPlayer-level.sharedAssets", "x"}}, false,
        &destroyed));
    manager.RegisterAssetBundle(bundle);
    // The prefix drops ".sharedAssets" from the first file's name, so folder and scene file are
    // both called BuildPlayer-level.
    EXPECT_EQ("archive:/BuildPlayer-level/BuildPlayer-level", manager.GetLevelArchivePath("level"));
    // A cache lock comes before the record; a stream that does not keep files in memory is passed over.
    bundle.SetCacheLockSource(std::make_unique<FakeSource>(
        std::vector<std::pair<std::string, std::string>>{{"CAB-cached", "/cache/CAB-cached"}}, false,
        &destroyed));
    bundle.SetWebStreamSource(std::make_unique<FakeSource>(
        std::vector<std::pair<std::string, std::string>>{{"CAB-stream", "/x"}}, false, &destroyed));
    // The folder comes from the cache lock while the file name still comes from the scene, so the
    // two no longer match.
    EXPECT_EQ("archive:/CAB-cached/BuildPlayer-level", manager.GetLevelArchivePath("level"));
    manager.UnregisterAssetBundle(bundle);
    // Destroyed here and not in TearDown, so that the count can be checked. It is the last bundle
    // made, and pop_back takes it off the fixture's list.
    DestroySingleObject(&bundle);
    m_Bundles.pop_back();
    EXPECT_EQ(3, destroyed); // destroying the bundle releases every source
}

TEST_F(AssetBundleFixture, RegistrationRedirectsTheFilesUnderTheArchivePrefix)
{
    AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();
    AssetBundle& streamed = MakeBundle();
    // Two files from one source, both kept in memory. Each needs its own redirect, and both go
    // under the prefix of the first name.
    streamed.SetWebStreamSource(std::make_unique<FakeSource>(
        std::vector<std::pair<std::string, std::string>>{
            {"CAB-abc", "mem:/OrvexWebStream-1/CAB-abc"},
            {"CAB-abc.resS", "mem:/OrvexWebStream-1/CAB-abc.resS"}},
        true));
    AssetBundle& cached = MakeBundle();
    // A cache lock is redirected although its files aren't kept in memory, a condition that
    // matters for web streams.
    cached.SetCacheLockSource(std::make_unique<FakeSource>(
        std::vector<std::pair<std::string, std::string>>{
            {"CustomAssetBundle-1", "/cache/f/CustomAssetBundle-1"}},
        false));
    AssetBundle& other = MakeBundle();
    other.SetCacheLockSource(std::make_unique<FakeSource>(
        std::vector<std::pair<std::string, std::string>>{{"plain", "/cache/g/plain"}}, false));
    // Measured here and compared as a difference, since the file system is shared and may already
    // hold redirects.
    const size_t before = fileSystem->GetRedirectCount();
    GetAssetBundleManager().RegisterAssetBundle(streamed);
    GetAssetBundleManager().RegisterAssetBundle(cached);
    GetAssetBundleManager().RegisterAssetBundle(other); // no prefix: nothing
    // Two for the streamed bundle, one for the cached one and none for "plain", whose name yields
    // no archive prefix.
    EXPECT_EQ(before + 3, fileSystem->GetRedirectCount());
    std::string target;
    // The .resS file sits in the CAB-abc folder: the folder follows the source's first file, not
    // each file's own name.
    EXPECT_TRUE(fileSystem->GetRedirect("archive:/CAB-abc/CAB-abc.resS", target));
    EXPECT_EQ("mem:/OrvexWebStream-1/CAB-abc.resS", target);
    EXPECT_TRUE(fileSystem->GetRedirect("archive:/CustomAssetBundle-1/CustomAssetBundle-1", target));
    EXPECT_EQ("/cache/f/CustomAssetBundle-1", target);
    // Takes out the three redirects made above, so they don't stay in the shared file system after
    // the test.
    for (const char* path : {"archive:/CAB-abc/CAB-abc", "archive:/CAB-abc/CAB-abc.resS",
                             "archive:/CustomAssetBundle-1/CustomAssetBundle-1"})
        fileSystem->RemoveRedirect(path);
}

TEST_F(AssetBundleFixture, WebStreamSourceHoldsAReferenceUntilTheBundleGoes)
{
    const uint32_t version[4] = {0, 0, 0, 0};
    // The new stream starts with the test's own reference, given up by Release at the end. It is
    // reference counted, so it isn't deleted directly.
    WebStream* stream = new WebStream(nullptr, version, 0);
    AssetBundle& bundle = MakeBundle();
    // The source takes a second reference, so bundle and test can let go in either order.
    bundle.SetWebStreamSource(MakeWebStreamBundleSource(*stream));
    // No data yet: no file stream, so no files and nothing kept in memory.
    EXPECT_EQ("", bundle.GetWebStreamSource()->GetFirstFileName());
    EXPECT_FALSE(bundle.GetWebStreamSource()->KeepsFilesInMemory());
    // Starts with a stale entry to show that GetFiles empties the list even when there is nothing
    // to report.
    std::vector<std::pair<std::string, std::string>> files{{"stale", "x"}};
    bundle.GetWebStreamSource()->GetFiles(files);
    EXPECT_TRUE(files.empty());
    DestroySingleObject(&bundle); // releases the bundle's reference; ours keeps the stream
    m_Bundles.pop_back();
    // Reads from the stream after the bundle has gone, which is valid because the test's reference
    // keeps it alive.
    EXPECT_EQ(nullptr, stream->GetError());
    stream->Release();
}

TEST(AssetBundleArchiveNames, PrefixAndSerializedFileTables)
{
    // The folder is the file name without its path and extension:
    // "BuildPlayerData/sub/level.assets" gives "level". The start of the name decides whether
    // there is a prefix at all, and case counts, so "cab-lower" gives none.
    const std::pair<const char*, const char*> prefixes[] = {
        {"CAB-0123abcd", "archive:/CAB-0123abcd/"},
        {"CustomAssetBundle-5", "archive:/CustomAssetBundle-5/"},
        {"BuildPlayer-level1", "archive:/BuildPlayer-level1/"},
        {"BuildPlayer-level1.sharedAssets", "archive:/BuildPlayer-level1/"},
        {"BuildPlayerData/sub/level.assets", "archive:/level/"},
        {"cab-lower", ""},
        {"", ""},
    };
    for (const auto& [name, prefix] : prefixes)
        EXPECT_EQ(prefix, ArchivePathPrefix(name)) << name;
    // Names with no extension, ".assets" or ".sharedAssets" count as serialized files. Resource
    // extensions don't, and neither does ".Assets", since case counts here too.
    const std::pair<const char*, bool> serialized[] = {
        {"CAB-x", true},       {"CAB-x.assets", true},    {"BuildPlayer-a.sharedAssets", true},
        {"CAB-x.resS", false}, {"CAB-x.resource", false}, {"CAB-x.Assets", false},
    };
    for (const auto& [name, expected] : serialized)
        EXPECT_EQ(expected, IsSerializedFileName(name)) << name;
}

// References as stored: {0, instance ID} both ways.
class IdentityRemapHook : public InstanceIDRemapHook
{
public:
    SInt32 SerializedIdentifierToInstanceID(const SerializedIdentifier& identifier) override
    {
        // Narrows the path ID to 32 bits; the IDs in these tests are small, so nothing is lost.
        return SInt32(identifier.pathID);
    }
    SerializedIdentifier InstanceIDToSerializedIdentifier(SInt32 instanceID) override
    {
        SerializedIdentifier identifier;
        // Sets the path ID alone; the file index keeps its default.
        identifier.pathID = instanceID;
        return identifier;
    }
};

class AssetBundleStreamFixture : public AssetBundleFixture
{
protected:
    void SetUp() override
    {
        AssetBundleFixture::SetUp();
        // Kept so that TearDown can put back whatever hook was set before, which may be none.
        m_Previous = GetInstanceIDRemapHook();
        SetInstanceIDRemapHook(&m_Hook);
    }
    void TearDown() override
    {
        // The installed hook is a member of this fixture, so the global pointer must leave it
        // before the fixture goes. The bundles are destroyed after that, by the base.
        SetInstanceIDRemapHook(m_Previous);
        AssetBundleFixture::TearDown();
    }
    IdentityRemapHook m_Hook;
    InstanceIDRemapHook* m_Previous = nullptr;
};

TEST_F(AssetBundleStreamFixture, StoredFormReadsInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        // Written out by hand and not by the writer, so a mistake made alike in writing and
        // reading would still show. The order of the fields is the stored order.
        StoredBytes bytes(bigEndian);
        bytes
            .Text("bundle") // m_Name
            .U32(2)
            .Reference(0, 7)
            .Reference(0, 9) // m_PreloadTable
            .U32(3)
            .Text("assets/z.prefab")
            .U32(1)
            .U32(1)
            .Reference(0, 11)
            .Text("assets/a.prefab")
            .U32(0)
            .U32(1)
            .Reference(0, 13)
            .Text("assets/a.prefab")
            .U32(0)
            .U32(2)
            .Reference(0, 15)
            .U32(0)
            .U32(2)
            .Reference(0, 13) // m_MainAsset
            .U32(1)           // m_RuntimeCompatibility
            .Text("mybundle")
            .Texts({"dep1", "dep2"})
            .Byte(1)
            .Align();
        AssetBundle& bundle = MakeBundle();
        // With this flag, references pass through the identity hook, so the stored pair {0, 7}
        // arrives as instance ID 7.
        ReadStoredBytes(bundle, bytes.Get(), bigEndian, kReadWriteFromSerializedFile);
        EXPECT_STREQ("bundle", bundle.GetName());
        EXPECT_EQ((std::vector<int32_t>{7, 9}), Table(bundle));
        ASSERT_EQ(3u, bundle.GetContainer().size());
        // Key order after the read; equal keys as stored.
        EXPECT_EQ("assets/a.prefab", bundle.GetContainer()[0].first);
        // The two equal keys are told apart by their sizes. Stored as z, a with size 1, a with
        // size 2, they end as a with 1, a with 2, z: the sort keeps equal keys in place.
        EXPECT_EQ(1, bundle.GetContainer()[0].second.preloadSize);
        EXPECT_EQ(2, bundle.GetContainer()[1].second.preloadSize);
        EXPECT_EQ("assets/z.prefab", bundle.GetContainer()[2].first);
        EXPECT_EQ(11, bundle.GetContainer()[2].second.asset.GetInstanceID());
        EXPECT_EQ(13, bundle.m_MainAsset.asset.GetInstanceID());
        EXPECT_EQ(1u, bundle.m_RuntimeCompatibility);
        EXPECT_EQ("mybundle", bundle.m_AssetBundleName);
        EXPECT_EQ((std::vector<std::string>{"dep1", "dep2"}), bundle.m_Dependencies);
        EXPECT_TRUE(bundle.m_IsStreamedSceneAssetBundle);

        // The written form reads back the same.
        AssetBundle& copy = MakeBundle();
        // Writes the bundle that was just read and reads it into a fresh one, so the container
        // goes through the writer in its sorted order.
        ReadStoredBytes(copy, WriteStoredBytes(bundle), false); // both sides without remapping
        EXPECT_EQ(Table(bundle), Table(copy));
        EXPECT_EQ(bundle.GetContainer().size(), copy.GetContainer().size());
        EXPECT_EQ(bundle.m_Dependencies, copy.m_Dependencies);
        EXPECT_EQ(1u, copy.m_RuntimeCompatibility);
    }
}

TEST_F(AssetBundleStreamFixture, ReadingResetsRuntimeCompatibilityFirst)
{
    StoredBytes bytes;
    // An empty bundle in stored order. The zero right after the reference is the stored
    // compatibility stamp.
    bytes.Text("").U32(0).U32(0).U32(0).U32(0).Reference(0, 0).U32(0).Text("").U32(0).Byte(0).Align();
    AssetBundle& bundle = MakeBundle();
    ReadStoredBytes(bundle, bytes.Get(), false);
    // MakeBundle gives a stamp of 1, so a 0 here can't be left over from construction; it comes
    // from the read.
    EXPECT_EQ(0u, bundle.m_RuntimeCompatibility);
}
} // namespace
