// Unused-asset collection over small object graphs made in memory: stored assets (persistent) that
// scene components, kept assets or nothing refer to.
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Player/UnusedAssets.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlatformServices/tests/ConsoleCapture.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <type_traits>

// An asset with one reference. With s_ProduceOnScan set, scanning it makes a new object, as a
// reference that forces a load would.
class HolderAsset : public Object
{
    ORVEX_OBJECT_CLASS(HolderAsset, Object, 291, false)
    ORVEX_DECLARE_TRANSFER
public:
    HolderAsset(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}
    PPtr<Object> m_Ref;
    static bool s_ProduceOnScan;
    static int32_t s_Produced;
};
bool HolderAsset::s_ProduceOnScan = false;
int32_t HolderAsset::s_Produced = 0;

template <class TransferFunction> void HolderAsset::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Ref, "m_Ref");
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        if (s_ProduceOnScan && s_Produced == 0)
            s_Produced = ProduceObject(kClassID, 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID();
    }
}
ORVEX_IMPLEMENT_OBJECT_CLASS(HolderAsset)
ORVEX_IMPLEMENT_TRANSFER(HolderAsset)

// A scene component with one reference.
class HolderComponent : public Component
{
    ORVEX_OBJECT_CLASS(HolderComponent, Component, 292, false)
    ORVEX_DECLARE_TRANSFER
public:
    HolderComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    PPtr<Object> m_Ref;
};
template <class TransferFunction> void HolderComponent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Ref, "m_Ref");
}
ORVEX_IMPLEMENT_OBJECT_CLASS(HolderComponent)
ORVEX_IMPLEMENT_TRANSFER(HolderComponent)

// A script whose private field holds an engine object. The field is not serialized, so the
// behaviour's own reference list does not name the object: only the scripting scan sees it.
struct AssetHolderScript : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Object* m_Held;
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<AssetHolderScript>(RecordingScripts::kRecordingImage, "", "RecordingAssetHolder",
                                                 Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Held", &AssetHolderScript::m_Held, Managed::kFieldPrivate)
            .Done();
    }
};

namespace
{
const bool s_AssetAdded = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(HolderAsset));
const bool s_ComponentAdded = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(HolderComponent));


class UnusedAssetsTest : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SetPrintConsoleHook(&CaptureConsole);
        // What earlier tests left unreferenced goes now, so that the counts below are this test's.
        UnloadUnusedAssets(false);
        // Destroying what they left may take hooks with it (a script manager removes its log
        // hook): the capture goes back in.
        SetLogMessageHook(&SceneTest::CaptureLog);
        ConsoleLines().clear();
        SceneTest::Logged().clear();
    }
    void TearDown() override
    {
        HolderAsset::s_ProduceOnScan = false;
        for (int32_t id : m_Made)
            if (Object* object = FindObjectInMemory(id))
            {
                Object::SetPersistentFlag(object, false);
                DestroySingleObject(object);
            }
        if (Object* produced = FindObjectInMemory(HolderAsset::s_Produced))
            DestroySingleObject(produced);
        HolderAsset::s_Produced = 0;
        SetPrintConsoleHook(nullptr);
        SceneFixture::TearDown();
    }

    Object& Make(int classID, bool persistent, int hideFlags = 0)
    {
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
        assert(object != nullptr);
        Object::SetPersistentFlag(object, persistent);
        if (hideFlags != 0)
            object->SetHideFlags(hideFlags);
        m_Made.push_back(object->GetInstanceID());
        return *object;
    }
    HolderAsset& MakeAsset(bool persistent, Object* reference = nullptr, int hideFlags = 0)
    {
        HolderAsset& asset = static_cast<HolderAsset&>(Make(HolderAsset::kClassID, persistent, hideFlags));
        asset.m_Ref.SetInstanceID(reference != nullptr ? reference->GetInstanceID() : 0);
        return asset;
    }

    static bool Alive(const Object& object) { return FindObjectInMemory(object.GetInstanceID()) == &object; }
    static bool Alive(int32_t id) { return FindObjectInMemory(id) != nullptr; }

    // The two report lines, the first with the counts given.
    static void ExpectReport(int unloaded)
    {
        char expected[256];
        std::snprintf(expected, sizeof(expected),
                      "\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", unloaded,
                      int(GetLiveObjectCount()));
        ASSERT_EQ(ConsoleLines().size(), 2u);
        EXPECT_EQ(ConsoleLines()[0], expected);
        const std::string& timing = ConsoleLines()[1];
        float total = -1, find = -1, mapping = -1, mark = -1, remove = -1;
        EXPECT_EQ(std::sscanf(timing.c_str(),
                              "Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                              "DeleteObjects: %f ms)",
                              &total, &find, &mapping, &mark, &remove),
                  5)
            << timing;
        EXPECT_NE(timing.find(" ms  DeleteObjects: "), std::string::npos) << timing;
        EXPECT_EQ(timing.substr(timing.size() - 5), std::string(" ms)\n\n").substr(1)) << timing;
        EXPECT_GE(total, 0.0f);
        EXPECT_EQ(unloaded, GetLastUnusedAssetsReport().unloadedCount);
    }

    std::vector<int32_t> m_Made;
};

TEST_F(UnusedAssetsTest, WhatTheSceneOrAKeptAssetReachesStaysAndTheRestIsUnloaded)
{
    HolderAsset& reachedLast = MakeAsset(true);
    HolderAsset& reached = MakeAsset(true, &reachedLast);
    HolderAsset& unreferenced = MakeAsset(true);
    HolderAsset& keptTarget = MakeAsset(true);
    HolderAsset& kept = MakeAsset(true, &keptTarget, 32);
    HolderAsset& madeInCode = MakeAsset(false);
    Object& bundle = Make(kAssetBundleClassID, true);
    // A stored prefab (persistent game object and transform) that nothing refers to.
    GameObject& prefab = MakeGameObject("Prefab");
    Object::SetPersistentFlag(&prefab, true);
    Object::SetPersistentFlag(&prefab.GetTransform(), true);
    const int32_t prefabID = prefab.GetInstanceID();
    const int32_t prefabTransformID = prefab.GetTransform().GetInstanceID();

    GameObject& scene = MakeGameObject("Scene");
    auto& holder = static_cast<HolderComponent&>(AddComponent(scene, HolderComponent::kClassID));
    holder.m_Ref.SetInstanceID(reached.GetInstanceID());
    const int32_t unreferencedID = unreferenced.GetInstanceID();
    const int32_t madeInCodeID = madeInCode.GetInstanceID();

    UnloadUnusedAssets(false);

    EXPECT_TRUE(Alive(scene));
    EXPECT_TRUE(Alive(scene.GetTransform()));
    EXPECT_TRUE(Alive(holder));
    EXPECT_TRUE(Alive(reached));
    EXPECT_TRUE(Alive(reachedLast));
    EXPECT_TRUE(Alive(kept));
    EXPECT_TRUE(Alive(keptTarget));
    EXPECT_TRUE(Alive(bundle));
    EXPECT_FALSE(Alive(unreferencedID));
    EXPECT_FALSE(Alive(madeInCodeID));
    EXPECT_FALSE(Alive(prefabID));
    EXPECT_FALSE(Alive(prefabTransformID));
    ExpectReport(4);
    EXPECT_TRUE(SceneTest::Logged().empty());
}

// A stored prefab a component holds by its game object stays whole: the copy a pool makes of it
// reads its transform, its child and the child's game object.
TEST_F(UnusedAssetsTest, AStoredPrefabHeldByItsGameObjectKeepsItsTransformAndChildren)
{
    GameObject& prefab = MakeGameObject("Prefab");
    GameObject& child = MakeGameObject("Prefab Child");
    child.GetTransform().SetParent(&prefab.GetTransform());
    for (Object* stored : {static_cast<Object*>(&prefab), static_cast<Object*>(&prefab.GetTransform()),
                           static_cast<Object*>(&child), static_cast<Object*>(&child.GetTransform())})
        Object::SetPersistentFlag(stored, true);
    const int32_t ids[] = {prefab.GetInstanceID(), prefab.GetTransform().GetInstanceID(), child.GetInstanceID(),
                           child.GetTransform().GetInstanceID()};

    GameObject& scene = MakeGameObject("Pool");
    auto& holder = static_cast<HolderComponent&>(AddComponent(scene, HolderComponent::kClassID));
    holder.m_Ref.SetInstanceID(prefab.GetInstanceID());

    UnloadUnusedAssets(false);

    for (int32_t id : ids)
        EXPECT_TRUE(Alive(id)) << id;
    Object::SetPersistentFlag(&prefab, false);
    Object::SetPersistentFlag(&prefab.GetTransform(), false);
    Object::SetPersistentFlag(&child, false);
    Object::SetPersistentFlag(&child.GetTransform(), false);
}

TEST_F(UnusedAssetsTest, AnAssetOnlyAScriptFieldReachesSurvivesOnlyWithScriptingReferences)
{
    RecordingScripts::RecordingWorld world;
    for (const bool includeScriptingReferences : {true, false})
    {
        SCOPED_TRACE(includeScriptingReferences);
        HolderAsset& asset = MakeAsset(true);
        const int32_t assetID = asset.GetInstanceID();
        GameObject& scene = world.MakeGameObject("Scripted");
        MonoBehaviour& behaviour = world.AddBehaviour(scene, Managed::ClassOf<AssetHolderScript>());
        auto* instance = static_cast<AssetHolderScript*>(behaviour.GetInstance());
        ASSERT_NE(instance, nullptr);
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(&asset);
        ASSERT_NE(wrapper, nullptr);
        instance->m_Held = static_cast<OrvexEngine::Object*>(wrapper);

        UnloadUnusedAssets(includeScriptingReferences);

        EXPECT_TRUE(Alive(behaviour));
        EXPECT_EQ(Alive(assetID), includeScriptingReferences);
    }
}

TEST_F(UnusedAssetsTest, NothingToUnloadStillPrintsBothLines)
{
    GameObject& scene = MakeGameObject("Scene");
    HolderAsset& kept = MakeAsset(true, nullptr, 32);
    UnloadUnusedAssets(true);
    EXPECT_TRUE(Alive(scene));
    EXPECT_TRUE(Alive(kept));
    ExpectReport(0);
}

TEST_F(UnusedAssetsTest, AnObjectLoadedDuringTheCollectionIsReportedAndTheCollectionGoesOn)
{
    GameObject& scene = MakeGameObject("Scene");
    HolderAsset& loading = MakeAsset(true);
    HolderAsset& unreferenced = MakeAsset(true);
    const int32_t unreferencedID = unreferenced.GetInstanceID();
    auto& holder = static_cast<HolderComponent&>(AddComponent(scene, HolderComponent::kClassID));
    holder.m_Ref.SetInstanceID(loading.GetInstanceID());
    HolderAsset::s_ProduceOnScan = true;

    UnloadUnusedAssets(false);

    ASSERT_NE(HolderAsset::s_Produced, 0);
    EXPECT_TRUE(Alive(loading));
    EXPECT_FALSE(Alive(unreferencedID));
    int reports = 0;
    for (const SceneTest::LoggedEntry& entry : SceneTest::Logged())
        reports += entry.message ==
                           "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks "
                           "or crashes."
                       ? 1
                       : 0;
    EXPECT_EQ(reports, 1);
}
} // namespace

// A persistent manager that keeps the stored assets' mappings and writes down every ID whose
// mapping it is asked to forget.
class UnusedAssetsMappingRecorder : public PersistentManagerInterface
{
public:
    void Lock() override {}
    void Unlock() override {}
    void GetAllFileIDsAndClassIDs(const std::string&, std::vector<int64_t>&, std::vector<int32_t>&) override {}
    int32_t GetInstanceIDFromPathAndFileID(const std::string&, int64_t) override { return 0; }
    Object* LoadObjectForPPtr(int32_t) override { return nullptr; }
    Object* ReadObjectByInstanceID(int32_t) override { return nullptr; }
    Object* FindCompletedPendingObject(int32_t) override { return nullptr; }
    bool IsLoadableFromDisk(int32_t) override { return false; }
    void MakeObjectUnpersistent(int32_t instanceID, int) override { m_Forgotten.push_back(instanceID); }
    void CompleteAwakeFromLoadBatch(AfterLoadQueue*) override {}
    void ReserveInitialInstanceIDs() override {}
    void InstanceIDToSerializedIdentifier(int32_t, SerializedIdentifier&) override {}
    void SerializedIdentifierToInstanceID(const SerializedIdentifier&, int32_t& out) override { out = 0; }

    std::vector<int32_t> m_Forgotten;
};

// An unused stored asset leaves memory but keeps its file identity, so the next reference reads it
// again (a resource that no level uses is still found by its path after a level change); an asset
// destroyed on purpose loses its identity.
TEST_F(UnusedAssetsTest, AnUnloadedStoredAssetKeepsItsFileIdentity)
{
    HolderAsset& stored = MakeAsset(true);
    const int32_t storedID = stored.GetInstanceID();
    UnusedAssetsMappingRecorder recorder;
    PersistentManagerInterface* previous = GetPersistentManagerPtr();
    SetPersistentManager(&recorder);

    UnloadUnusedAssets(false);
    EXPECT_FALSE(Alive(storedID));
    EXPECT_EQ(std::count(recorder.m_Forgotten.begin(), recorder.m_Forgotten.end(), storedID), 0);

    HolderAsset& again = MakeAsset(true);
    const int32_t againID = again.GetInstanceID();
    DestroyObjectLocked(&again);
    EXPECT_EQ(std::count(recorder.m_Forgotten.begin(), recorder.m_Forgotten.end(), againID), 1);
    SetPersistentManager(previous);
}

// A script's unload of a stored asset frees its memory and keeps its file identity, so its next use
// (a resource load by path) reads it again; an asset made at run time has no file and simply goes.
TEST_F(UnusedAssetsTest, AScriptsUnloadOfAStoredAssetKeepsItsFileIdentity)
{
    UnusedAssetsMappingRecorder recorder;
    PersistentManagerInterface* previous = GetPersistentManagerPtr();
    SetPersistentManager(&recorder);
    for (const bool stored : {true, false})
    {
        HolderAsset& asset = MakeAsset(stored);
        const int32_t id = asset.GetInstanceID();
        recorder.m_Forgotten.clear();
        UnloadAssetFromScript(&asset);
        EXPECT_FALSE(Alive(id)) << stored;
        EXPECT_EQ(std::count(recorder.m_Forgotten.begin(), recorder.m_Forgotten.end(), id), stored ? 0 : 1) << stored;
    }
    SetPersistentManager(previous);
}
