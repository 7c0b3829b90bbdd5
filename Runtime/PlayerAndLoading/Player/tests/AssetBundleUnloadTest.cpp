// Unloading a bundle against fake bundle services and the real persistent manager.
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleUnload.h"

#include <string>
#include <vector>

namespace
{
// What the fake services report and record during one test. Each "has" flag is the return value of
// its service, so a file source is missing until a test switches it on. The lists are handed out
// even when the flag is false, so the code under test has to go by the returned flag.
struct FakeBundle
{
    bool hasWebStream = false;
    // Reported beside the return value of getWebStreamFiles, so a web stream can be present while
    // its file list still must not be used.
    int loaderState = 0;
    std::vector<std::string> webStreamFiles;
    bool hasFileNames = false;
    std::vector<std::string> fileNames;
    bool hasMemoryFileSystem = false;
    std::vector<std::string> memoryFiles;
    int removedFromManager = 0;
    std::vector<std::string> removedPaths;
    int memoryFileSystemsReleased = 0;
};
// The service lambdas capture nothing and reach the running test's fake through this pointer. It
// is set from SetUp to TearDown; a service reading it outside that span would dereference null.
FakeBundle* s_Fake = nullptr;
// Just the address counts: a non-null pointer that releaseMemoryFileSystem can recognise.
int s_MemoryFileSystemToken = 0;

void InstallFakeServices()
{
    AssetBundleUnloadServices& services = GetAssetBundleUnloadServices();
    services.removeFromBundleManager = [](Object&) { ++s_Fake->removedFromManager; };
    services.getWebStreamFiles = [](Object&, int& state, std::vector<std::string>& files) {
        state = s_Fake->loaderState;
        files = s_Fake->webStreamFiles;
        return s_Fake->hasWebStream;
    };
    services.getFileNames = [](Object&, std::vector<std::string>& files) {
        files = s_Fake->fileNames;
        return s_Fake->hasFileNames;
    };
    services.getMemoryFileSystemFiles = [](Object&, std::vector<std::string>& files) {
        files = s_Fake->memoryFiles;
        return s_Fake->hasMemoryFileSystem;
    };
    // The trailing slash matters: "archive:/" + "CAB-1/" + "CAB-1" gives "archive:/CAB-1/CAB-1",
    // the path MakeLoaded registers its objects under.
    services.getDirectory = [](Object&) { return std::string("CAB-1/"); };
    services.removeFromBundleFileSystem = [](const std::string& path) { s_Fake->removedPaths.push_back(path); };
    services.takeMemoryFileSystem = [](Object&) -> void* {
        return s_Fake->hasMemoryFileSystem ? &s_MemoryFileSystemToken : nullptr;
    };
    // Counts the token alone, so a call with null or another pointer leaves the counter as it was.
    services.releaseMemoryFileSystem = [](void* fileSystem) {
        if (fileSystem == &s_MemoryFileSystemToken)
            ++s_Fake->memoryFileSystemsReleased;
    };
}

class AssetBundleUnloadTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Remembers whether this fixture created the manager, so that TearDown leaves one that
        // existed before in place.
        m_OwnsManager = GetPersistentManagerInstance() == nullptr;
        if (m_OwnsManager)
            CreatePersistentManager();
        s_Fake = &m_Fake;
        InstallFakeServices();
        m_Bundle = ProduceObject(142, 0, kMemBaseObject, kCreateObjectDefault);
        // The id is kept because the pointer dangles once a test has unloaded the bundle; later
        // lookups go through the id.
        m_BundleID = m_Bundle->GetInstanceID();
    }
    // Looks objects up by id, since the unload may have destroyed them already, and does so before
    // the persistent manager goes. The service table is put back to its default so that no lambda
    // is left that reads the cleared s_Fake.
    void TearDown() override
    {
        for (int32_t id : m_Made)
            if (Object* object = FindObjectInMemory(id))
                DestroySingleObject(object);
        if (Object* bundle = FindObjectInMemory(m_BundleID))
            DestroySingleObject(bundle);
        GetAssetBundleUnloadServices() = AssetBundleUnloadServices{};
        s_Fake = nullptr;
        if (m_OwnsManager)
            DestroyPersistentManager();
        SceneFixture::TearDown();
    }

    // A live object standing for one loaded from the bundle's file.
    Object& MakeLoaded(const std::string& file, int64_t pathID)
    {
        // The id comes from the persistent manager, which ties the object to this path and file
        // id. StillMapped later asks for that same tie.
        const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndFileID("archive:/CAB-1/" + file, pathID);
        Object* object = ProduceObject(28, id, kMemBaseObject, kCreateObjectDefault);
        assert(object != nullptr);
        Object::SetPersistentFlag(object, true);
        m_Made.push_back(id);
        return *object;
    }
    // The identifier itself is thrown away; whether the lookup succeeds is the answer. It can be
    // false while the object is still alive.
    static bool StillMapped(int32_t id)
    {
        GlobalSerializedIdentifier identifier;
        return GetPersistentManager().InstanceIDToGlobalIdentifier(id, identifier);
    }

    // Googletest builds a new fixture object for each test, so flags, lists and counters start
    // from their defaults.
    FakeBundle m_Fake;
    bool m_OwnsManager = false;
    Object* m_Bundle = nullptr;
    int32_t m_BundleID = 0;
    std::vector<int32_t> m_Made;
};

// The web stream lists the very file the live object belongs to, so using that list too early
// would show up as a destroyed or unmapped object.
TEST_F(AssetBundleUnloadTest, WithoutAnyFileSourceItLogsAndChangesNothing)
{
    m_Fake.hasWebStream = true;
    m_Fake.loaderState = 1; // still loading: its entries do not count
    m_Fake.webStreamFiles = {"CAB-1"};
    Object& loaded = MakeLoaded("CAB-1", 1);
    UnloadAssetBundle(*m_Bundle, true);
    ASSERT_EQ(SceneTest::Logged().size(), 1u);
    EXPECT_EQ(SceneTest::Logged()[0].message, "Resource file has already been unloaded.");
    EXPECT_EQ(FindObjectInMemory(m_BundleID), m_Bundle);
    EXPECT_EQ(FindObjectInMemory(loaded.GetInstanceID()), &loaded);
    EXPECT_TRUE(StillMapped(loaded.GetInstanceID()));
    EXPECT_EQ(m_Fake.removedFromManager, 0);
    EXPECT_TRUE(m_Fake.removedPaths.empty());
}

// The unfinished web stream is passed over and the file names serve as the source. Both names are
// removed in list order, including "CAB-1.resS", which has no live object.
TEST_F(AssetBundleUnloadTest, UnloadingAllDestroysTheFilesObjectsAndTheBundle)
{
    m_Fake.hasWebStream = true;
    m_Fake.loaderState = 1;
    m_Fake.hasFileNames = true;
    m_Fake.fileNames = {"CAB-1", "CAB-1.resS"};
    const int32_t first = MakeLoaded("CAB-1", 1).GetInstanceID();
    const int32_t second = MakeLoaded("CAB-1", 2).GetInstanceID();
    UnloadAssetBundle(*m_Bundle, true);
    EXPECT_TRUE(SceneTest::Logged().empty());
    EXPECT_EQ(FindObjectInMemory(first), nullptr);
    EXPECT_EQ(FindObjectInMemory(second), nullptr);
    EXPECT_EQ(FindObjectInMemory(m_BundleID), nullptr);
    EXPECT_EQ(m_Fake.removedFromManager, 1);
    EXPECT_EQ(m_Fake.removedPaths, (std::vector<std::string>{"archive:/CAB-1/CAB-1", "archive:/CAB-1/CAB-1.resS"}));
    EXPECT_EQ(m_Fake.memoryFileSystemsReleased, 0);
}

// With the memory file system as the sole source, the object keeps its address and id but loses
// its file mapping. The bundle object is destroyed all the same.
TEST_F(AssetBundleUnloadTest, KeepingTheObjectsLeavesThemAliveButDetachedFromTheirFiles)
{
    m_Fake.hasMemoryFileSystem = true;
    m_Fake.memoryFiles = {"CAB-1"};
    Object& loaded = MakeLoaded("CAB-1", 1);
    UnloadAssetBundle(*m_Bundle, false);
    EXPECT_EQ(FindObjectInMemory(loaded.GetInstanceID()), &loaded);
    EXPECT_FALSE(StillMapped(loaded.GetInstanceID()));
    EXPECT_EQ(FindObjectInMemory(m_BundleID), nullptr);
    EXPECT_EQ(m_Fake.removedPaths, (std::vector<std::string>{"archive:/CAB-1/CAB-1"}));
    EXPECT_EQ(m_Fake.memoryFileSystemsReleased, 1);
}

// Which source a download's bundle comes from: the creation request when one is pending (after the
// web stream finished), else the reference.
TEST(WWWGetAssetBundleTest, PendingRequestFirstThenTheReference)
{
    struct FakeDownload
    {
        bool loader;
        bool pending;
        bool reference;
    };
    // Static, because lambdas without captures can use a local variable like this only if it has
    // static storage.
    static FakeDownload current;
    static std::string calls;
    // These two integers supply distinct addresses to compare; the test does not use them as
    // objects.
    static int requestBundle = 0;
    static int referencedBundle = 0;
    DownloadBundleServices& services = GetDownloadBundleServices();
    services.hasWebStreamLoader = [](WWW&) { return current.loader; };
    services.waitForWebStream = [](WWW&) { calls += "wait "; };
    services.hasPendingCreationRequest = [](WWW&) { return current.pending; };
    services.completeCreationRequest = [](WWW&) {
        calls += "complete ";
        return reinterpret_cast<Object*>(&requestBundle);
    };
    services.takeBundleReference = [](WWW&) -> Object* {
        calls += "take ";
        return current.reference ? reinterpret_cast<Object*>(&referencedBundle) : nullptr;
    };
    // The expected text records order as well as choice: in the first case a reference exists too,
    // yet "take" must not appear. In the last case the reference is still asked for and yields
    // null.
    const struct
    {
        FakeDownload download;
        const char* calls;
        Object* bundle;
    } cases[] = {
        {{true, true, true}, "wait complete ", reinterpret_cast<Object*>(&requestBundle)},
        {{false, true, false}, "complete ", reinterpret_cast<Object*>(&requestBundle)},
        {{true, false, true}, "wait take ", reinterpret_cast<Object*>(&referencedBundle)},
        {{false, false, false}, "take ", nullptr},
    };
    // Stands in for the download; the fakes ignore their argument and read the current case
    // instead.
    WWW* download = reinterpret_cast<WWW*>(&current);
    for (const auto& c : cases)
    {
        current = c.download;
        calls.clear();
        EXPECT_EQ(WWWGetAssetBundle(*download), c.bundle) << c.calls;
        EXPECT_EQ(calls, c.calls);
    }
    services = DownloadBundleServices{};
}
} // namespace
