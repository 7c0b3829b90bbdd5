// References to objects stored earlier and later in the same file, through both load paths: an
// additive level load on the real preload thread and per-object loads on the main thread, in the
// four format families, both byte orders, with and without type trees. Every reference resolves,
// nothing is refused as a nested load, every AfterLoad runs on the main thread, and the loaded
// hierarchies can be destroyed and unloaded.
#include "Runtime/PlayerAndLoading/Player/tests/PreloadFrames.h"
#include "Runtime/PlayerAndLoading/Player/tests/ReferenceOrderTestSupport.h"

#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/LevelIntegration.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <tuple>

namespace
{
using namespace ReferenceOrderTest;

constexpr const char* kRecursive = "Recursive Serialization is not supported";

enum class LoadPath
{
    kLevel,
    kPerObject,
};

class ReferenceOrderFixture : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Entries may come from the preload thread: only the thread-safe capture below listens.
        SetLogMessageHook(nullptr);
        char pattern[] = "/tmp/orvex-reference-order-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        ASSERT_EQ(mkdir((m_Root + "/data").c_str(), 0755), 0);
        CreateFileSystemRegistry();
        SetCurrentDirectory(m_Root + "/data");
        CreatePersistentManager();
        ResetLoadedLevelInfo(-1);
        m_Log = std::make_unique<ThreadLogCapture>();
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        for (const auto& [pathID, id] : m_LoadedIDs)
            if (Object* object = FindObjectInMemory(id))
            {
                if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
                    DestroyGameObjectHierarchy(*gameObject);
            }
        m_Log.reset();
        DestroyPersistentManager();
        ResetLoadedLevelInfo(-1);
        SetCurrentDirectory("");
        DestroyFileSystemRegistry();
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
        SceneFixture::TearDown();
    }

    static GameObject& Make(SceneTest::SceneFixture& scene, const char* name)
    {
        return static_cast<ReferenceOrderFixture&>(scene).MakeGameObject(name);
    }
    static Component& AddProbe(SceneTest::SceneFixture& scene, GameObject& gameObject)
    {
        return static_cast<ReferenceOrderFixture&>(scene).AddComponent(gameObject, AfterLoadThreadProbe::kClassID);
    }
    void WriteScene(const FileShape& shape, const std::string& name = "level0", bool danglingChild = false)
    {
        WriteSceneFile(*this, &Make, &AddProbe, shape, m_Root + "/data/" + name, danglingChild);
    }
    // The scene with the script row, from live objects of a recording world that are gone again
    // before the load (the script asset made for the class stays, as it does for the process).
    void WriteScriptScene(const FileShape& shape)
    {
        Managed::ClassRecord* klass = Managed::ClassOf<ReferenceOrderScript>();
        RecordingScripts::RecordingWorld world;
        GameObject& owner = world.MakeGameObject("Target");
        MonoBehaviour& behaviour = world.AddBehaviour(owner, klass);
        auto* instance = static_cast<ReferenceOrderScript*>(behaviour.GetInstance());
        ASSERT_NE(instance, nullptr);
        ASSERT_NE(behaviour.GetScript(), nullptr);
        instance->m_Target = static_cast<OrvexEngine::Transform*>(ScriptingWrapperFor(&owner.GetTransform()));
        ASSERT_NE(instance->m_Target, nullptr);
        WriteSceneFile(*this, &Make, &AddProbe, shape, m_Root + "/data/level0", false,
                       {{kScriptAssetPathID, behaviour.GetScript()},
                        {kScriptBehaviourPathID, &behaviour},
                        {kScriptOwnerPathID, &owner},
                        {kScriptTargetPathID, &owner.GetTransform()}});
        m_LastPathID = kScriptTargetPathID;
    }


    // The level's objects by path ID, through an additive load on the preload thread.
    LoadedObjects LoadLevel(const std::string& name = "level0")
    {
        LoadLevelOperation* operation = LoadLevelOperation::Create(name, "", 0, 1, false);
        EXPECT_TRUE(RunPreloadFramesUntil([&] { return operation->IsDone(); }));
        const std::vector<int32_t>& ids = operation->GetLevelObjectIDs();
        LoadedObjects loaded;
        for (size_t i = 0; i < ids.size(); ++i)
        {
            m_LoadedIDs[int64_t(i) + 1] = ids[i];
            loaded[int64_t(i) + 1] = FindObjectInMemory(ids[i]);
        }
        operation->Release();
        return loaded;
    }
    // The file's objects by path ID, each dereferenced on the main thread in storage order.
    LoadedObjects LoadEachObject(const std::string& name = "level0")
    {
        PersistentManager& manager = GetPersistentManager();
        LoadedObjects loaded;
        for (int64_t pathID = 1; pathID <= m_LastPathID; ++pathID)
        {
            const int32_t id = manager.GetInstanceIDFromPathAndFileID(name, pathID);
            m_LoadedIDs[pathID] = id;
            loaded[pathID] = PPtrDereference(id);
        }
        return loaded;
    }
    LoadedObjects Load(LoadPath path) { return path == LoadPath::kLevel ? LoadLevel() : LoadEachObject(); }

    int CountLogged(const std::string& part) const
    {
        int count = 0;
        for (const ThreadLogCapture::Entry& entry : m_Log->Taken())
            count += entry.message.find(part) != std::string::npos ? 1 : 0;
        return count;
    }
    std::vector<std::string> Errors() const { return m_Log->Errors(); }
    bool AnyLoadedObjectLive() const
    {
        for (const auto& [pathID, id] : m_LoadedIDs)
            if (FindObjectInMemory(id) != nullptr)
                return true;
        return false;
    }

    std::string m_Root;
    std::unique_ptr<ThreadLogCapture> m_Log;
    std::map<int64_t, int32_t> m_LoadedIDs;
    int64_t m_LastPathID = kLastScenePathID;
};

class ReferenceOrderTable : public ReferenceOrderFixture,
                            public ::testing::WithParamInterface<std::tuple<FileShape, LoadPath>>
{
};

TEST_P(ReferenceOrderTable, EveryReferenceResolvesAndTheHierarchiesCanBeDestroyed)
{
    const auto [shape, path] = GetParam();
    WriteScene(shape);
    const LoadedObjects loaded = Load(path);

    ExpectEveryReferenceResolved(loaded);
    EXPECT_EQ(CountLogged(kRecursive), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    for (const StoredGameObject& stored : StoredGameObjects())
    {
        const auto* probe = dynamic_cast<const AfterLoadThreadProbe*>(loaded.at(stored.probe));
        ASSERT_NE(probe, nullptr);
        EXPECT_GE(probe->afterLoads, 1) << stored.name;
        EXPECT_EQ(probe->afterLoadsOffMainThread, 0) << stored.name;
    }

    // One hierarchy destroyed root first, the other with the level (a level load) or on its own.
    DestroyGameObjectHierarchy(*static_cast<GameObject*>(loaded.at(1)));
    for (int64_t pathID = 1; pathID <= 6; ++pathID)
        EXPECT_EQ(FindObjectInMemory(m_LoadedIDs[pathID]), nullptr) << pathID;
    if (path == LoadPath::kLevel)
        UnloadCurrentLevel();
    else
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(loaded.at(12)));
    EXPECT_FALSE(AnyLoadedObjectLive());
}

std::string ShapeAndLoadPathName(const ::testing::TestParamInfo<std::tuple<FileShape, LoadPath>>& info)
{
    return ShapeName(std::get<0>(info.param)) +
           (std::get<1>(info.param) == LoadPath::kLevel ? "LevelLoad" : "PerObjectLoad");
}

INSTANTIATE_TEST_SUITE_P(FormatsAndLoadPaths, ReferenceOrderTable,
                         ::testing::Combine(::testing::ValuesIn(AllShapes()),
                                            ::testing::Values(LoadPath::kLevel, LoadPath::kPerObject)),
                         &ShapeAndLoadPathName);

class ScriptFieldReferenceOrder : public ReferenceOrderFixture,
                                  public ::testing::WithParamInterface<std::tuple<FileShape, LoadPath>>
{
protected:
    void SetUp() override
    {
        ReferenceOrderFixture::SetUp();
        Managed::ClassOf<ReferenceOrderScript>();
        ScriptComponentTest::EnsureLoadedManager();
        // What the script runtime's first set-up reports (classes it registers again) is no load's.
        m_Log.reset();
        m_Log = std::make_unique<ThreadLogCapture>();
    }
};

// A script component's reference field names a Transform stored after the component.
TEST_P(ScriptFieldReferenceOrder, AFieldToAnObjectStoredLaterResolves)
{
    const auto [shape, path] = GetParam();
    ASSERT_NO_FATAL_FAILURE(WriteScriptScene(shape));
    const LoadedObjects loaded = Load(path);

    ExpectEveryReferenceResolved(loaded);
    auto* behaviour = dynamic_cast<MonoBehaviour*>(loaded.at(kScriptBehaviourPathID));
    auto* owner = dynamic_cast<GameObject*>(loaded.at(kScriptOwnerPathID));
    auto* target = dynamic_cast<Transform*>(loaded.at(kScriptTargetPathID));
    ASSERT_NE(behaviour, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(behaviour->GetScript(), loaded.at(kScriptAssetPathID));
    EXPECT_EQ(behaviour->GetGameObjectPtr(), owner);
    ASSERT_EQ(owner->GetComponentCount(), 2);
    EXPECT_EQ(owner->GetComponentPtrAtIndex(0), target);
    EXPECT_EQ(owner->GetComponentPtrAtIndex(1), behaviour);
    auto* instance = static_cast<ReferenceOrderScript*>(behaviour->GetInstance());
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->m_Target, nullptr);
    EXPECT_EQ(ScriptingObjectInstanceID(instance->m_Target), target->GetInstanceID());
    EXPECT_EQ(CountLogged(kRecursive), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{});

    for (int64_t root : {int64_t(1), int64_t(12), kScriptOwnerPathID})
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(loaded.at(root)));
    DestroySingleObject(loaded.at(kScriptAssetPathID));
    EXPECT_FALSE(AnyLoadedObjectLive());
}

INSTANTIATE_TEST_SUITE_P(FormatsAndLoadPaths, ScriptFieldReferenceOrder,
                         ::testing::Combine(::testing::ValuesIn(ScriptShapes()),
                                            ::testing::Values(LoadPath::kLevel, LoadPath::kPerObject)),
                         &ShapeAndLoadPathName);

// The callers' row: both script assets first, then the caller, its game object and Transform, and
// the callee last.
struct CallerRow
{
    int64_t callerScript, calleeScript, caller, owner, transform, callee;
};
constexpr CallerRow kCallerRow{13, 14, 15, 16, 17, 18};

// A caller script component and the callee its field names, on one game object: the set-up for a
// caller class, and the scene (live objects gone before the load) in the row's path order.
class CallerCalleeReferenceOrder : public ReferenceOrderFixture
{
protected:
    template <class Caller> void SetUpCallers()
    {
        ReferenceOrderFixture::SetUp();
        Managed::ClassOf<Caller>();
        Managed::ClassOf<ReferenceOrderCallee>();
        ScriptComponentTest::EnsureLoadedManager();
        m_Log.reset();
        m_Log = std::make_unique<ThreadLogCapture>();
    }
    template <class Caller, class Row> void WriteCallerAndCalleeScene(const Row& row)
    {
        RecordingScripts::RecordingWorld world;
        GameObject& owner = world.MakeGameObject("Callers");
        MonoBehaviour& caller = world.AddBehaviour(owner, Managed::ClassOf<Caller>());
        MonoBehaviour& callee = world.AddBehaviour(owner, Managed::ClassOf<ReferenceOrderCallee>());
        auto* callerInstance = static_cast<Caller*>(caller.GetInstance());
        auto* calleeInstance = static_cast<ReferenceOrderCallee*>(callee.GetInstance());
        ASSERT_NE(callerInstance, nullptr);
        ASSERT_NE(calleeInstance, nullptr);
        callerInstance->m_Callee = calleeInstance;
        calleeInstance->m_Value = 41;
        // No type trees: both components share one class ID, so one tree could not describe both.
        WriteSceneFile(*this, &Make, &AddProbe, {15, false, false}, m_Root + "/data/level0", false,
                       {{row.callerScript, caller.GetScript()},
                        {row.calleeScript, callee.GetScript()},
                        {row.caller, &caller},
                        {row.owner, &owner},
                        {row.transform, &owner.GetTransform()},
                        {row.callee, &callee}});
        m_LastPathID = 18;
    }
};

class ScriptToScriptReferenceOrder : public CallerCalleeReferenceOrder,
                                     public ::testing::WithParamInterface<LoadPath>
{
protected:
    void SetUp() override { SetUpCallers<ReferenceOrderCaller>(); }
    void WriteCallerScene(const CallerRow& row) { WriteCallerAndCalleeScene<ReferenceOrderCaller>(row); }
};

// A script component's field names a script component stored after it in the same file.
TEST_P(ScriptToScriptReferenceOrder, AFieldToAScriptStoredLaterIsThatScript)
{
    const CallerRow& row = kCallerRow;
    const LoadPath path = GetParam();
    ASSERT_NO_FATAL_FAILURE(WriteCallerScene(row));
    const LoadedObjects loaded = Load(path);

    ExpectEveryReferenceResolved(loaded);
    auto* caller = dynamic_cast<MonoBehaviour*>(loaded.at(row.caller));
    auto* callee = dynamic_cast<MonoBehaviour*>(loaded.at(row.callee));
    ASSERT_NE(caller, nullptr);
    ASSERT_NE(callee, nullptr);
    EXPECT_EQ(callee->GetScript(), loaded.at(row.calleeScript));
    auto* callerInstance = static_cast<ReferenceOrderCaller*>(caller->GetInstance());
    auto* calleeInstance = static_cast<ReferenceOrderCallee*>(callee->GetInstance());
    ASSERT_NE(callerInstance, nullptr);
    ASSERT_NE(calleeInstance, nullptr);
    EXPECT_EQ(calleeInstance->m_Value, 41);
    EXPECT_EQ(callerInstance->m_Callee, calleeInstance);
    EXPECT_EQ(CountLogged(kRecursive), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{});

    for (int64_t root : {int64_t(1), int64_t(12), row.owner})
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(loaded.at(root)));
    DestroySingleObject(loaded.at(row.callerScript));
    DestroySingleObject(loaded.at(row.calleeScript));
    EXPECT_FALSE(AnyLoadedObjectLive());
}

INSTANTIATE_TEST_SUITE_P(LoadPaths, ScriptToScriptReferenceOrder,
                         ::testing::Values(LoadPath::kLevel, LoadPath::kPerObject),
                         [](const ::testing::TestParamInfo<LoadPath>& info)
                         { return info.param == LoadPath::kLevel ? "LevelLoad" : "PerObjectLoad"; });

// The counting caller and its callee on one game object, in two orders: both script assets first
// (the callee stored after the caller), and both script assets after the behaviours that use them.
struct CountingRow
{
    const char* name;
    int64_t callerScript, calleeScript, caller, owner, transform, callee;
};
const CountingRow kCountingRows[] = {
    {"ScriptsFirst", 13, 14, 15, 16, 17, 18},
    {"ScriptsLast", 17, 18, 13, 14, 15, 16},
};

class CountingCallerReferenceOrder : public CallerCalleeReferenceOrder,
                                     public ::testing::WithParamInterface<std::tuple<CountingRow, LoadPath>>
{
protected:
    void SetUp() override { SetUpCallers<ReferenceOrderCountingCaller>(); }
    void WriteCountingScene(const CountingRow& row) { WriteCallerAndCalleeScene<ReferenceOrderCountingCaller>(row); }
};

// Each behaviour is bound to its script wherever the script is stored, the caller's field names
// the callee, and the caller hears its after-deserialize callback once, with the callee there.
TEST_P(CountingCallerReferenceOrder, EveryScriptBindsAndTheCallbackRunsOnceWithTheCallee)
{
    const auto [row, path] = GetParam();
    ASSERT_NO_FATAL_FAILURE(WriteCountingScene(row));
    ReferenceOrderCountingCaller::AfterDeserializeCount() = 0;
    ReferenceOrderCountingCaller::CalleeSeen() = false;
    const LoadedObjects loaded = Load(path);

    ExpectEveryReferenceResolved(loaded);
    auto* caller = dynamic_cast<MonoBehaviour*>(loaded.at(row.caller));
    auto* callee = dynamic_cast<MonoBehaviour*>(loaded.at(row.callee));
    ASSERT_NE(caller, nullptr);
    ASSERT_NE(callee, nullptr);
    EXPECT_EQ(caller->GetScript(), loaded.at(row.callerScript));
    EXPECT_EQ(callee->GetScript(), loaded.at(row.calleeScript));
    auto* callerInstance = static_cast<ReferenceOrderCountingCaller*>(caller->GetInstance());
    auto* calleeInstance = static_cast<ReferenceOrderCallee*>(callee->GetInstance());
    ASSERT_NE(callerInstance, nullptr);
    ASSERT_NE(calleeInstance, nullptr);
    EXPECT_EQ(calleeInstance->m_Value, 41);
    EXPECT_EQ(callerInstance->m_Callee, calleeInstance);
    EXPECT_EQ(ReferenceOrderCountingCaller::AfterDeserializeCount(), 1);
    EXPECT_TRUE(ReferenceOrderCountingCaller::CalleeSeen());
    EXPECT_EQ(CountLogged("The referenced script on this Behaviour is missing!"), 0);
    EXPECT_EQ(CountLogged(kRecursive), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{});

    for (int64_t root : {int64_t(1), int64_t(12), row.owner})
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(loaded.at(root)));
    DestroySingleObject(loaded.at(row.callerScript));
    DestroySingleObject(loaded.at(row.calleeScript));
    EXPECT_FALSE(AnyLoadedObjectLive());
}

INSTANTIATE_TEST_SUITE_P(OrdersAndLoadPaths, CountingCallerReferenceOrder,
                         ::testing::Combine(::testing::ValuesIn(kCountingRows),
                                            ::testing::Values(LoadPath::kLevel, LoadPath::kPerObject)),
                         [](const ::testing::TestParamInfo<std::tuple<CountingRow, LoadPath>>& info)
                         {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == LoadPath::kLevel ? "LevelLoad" : "PerObjectLoad");
                         });

class DanglingChild : public ReferenceOrderFixture, public ::testing::WithParamInterface<LoadPath>
{
};

// A stored child the file does not hold leaves no slot (a hole would break every hierarchy walk).
TEST_P(DanglingChild, IsDroppedWithOneMessageAndTheHierarchyStillGoes)
{
    WriteScene({15, false, false}, "level0", true);
    const LoadedObjects loaded = Load(GetParam());
    ExpectEveryReferenceResolved(loaded);
    EXPECT_EQ(CountLogged("CheckConsistency: Transform child can't be loaded"), 1);
    EXPECT_EQ(CountLogged(kRecursive), 0);
    DestroyGameObjectHierarchy(*static_cast<GameObject*>(loaded.at(1)));
    DestroyGameObjectHierarchy(*static_cast<GameObject*>(loaded.at(12)));
    EXPECT_FALSE(AnyLoadedObjectLive());
}

INSTANTIATE_TEST_SUITE_P(LoadPaths, DanglingChild, ::testing::Values(LoadPath::kLevel, LoadPath::kPerObject),
                         [](const ::testing::TestParamInfo<LoadPath>& info)
                         { return info.param == LoadPath::kLevel ? "LevelLoad" : "PerObjectLoad"; });

TEST_F(ReferenceOrderFixture, ALevelLoadAwakesItsObjectsOnTheMainThreadOnly)
{
    WriteScene({15, false, false});
    const LoadedObjects loaded = LoadLevel();
    ExpectEveryReferenceResolved(loaded);
    for (const StoredGameObject& stored : StoredGameObjects())
    {
        const auto* probe = dynamic_cast<const AfterLoadThreadProbe*>(loaded.at(stored.probe));
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->afterLoads, 1) << stored.name;
        EXPECT_EQ(probe->afterLoadsOffMainThread, 0) << stored.name;
    }
    EXPECT_EQ(CountLogged(kRecursive), 0);
}

TEST_F(ReferenceOrderFixture, ABrokenFileIsRefusedWithOneMessageHoweverOftenItIsOpened)
{
    SerializedFileWriter writer(15, false);
    writer.SetTargetPlatform(5); // another build target: refused on every open
    writer.AddType(GameObject::kClassID);
    writer.AddObject(1, GameObject::kClassID, std::vector<UInt8>(16, 0));
    writer.AddObject(2, GameObject::kClassID, std::vector<UInt8>(16, 0));
    std::string error;
    ASSERT_TRUE(writer.WriteToFile(m_Root + "/data/broken", nullptr, &error)) << error;

    const LoadedObjects level = LoadLevel("broken");
    const LoadedObjects each = LoadEachObject("broken");
    for (const auto& [pathID, object] : each)
        EXPECT_EQ(object, nullptr) << pathID;
    EXPECT_TRUE(level.empty());
    EXPECT_EQ(CountLogged("created for another build target"), 1);
    // and the line that names the refused file, once too
    EXPECT_EQ(CountLogged("/data/broken\" cannot be loaded: built for another target platform."), 1);
    EXPECT_EQ(Errors().size(), 2u);
}
} // namespace
