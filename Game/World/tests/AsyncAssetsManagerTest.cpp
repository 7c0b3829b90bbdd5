// The section meshes' loader: background requests served latest first and one at a time, held
// meshes reused, instant loads and frees, unloading before loading, the step period, and the
// loading-screen picture loader without a name. The resource natives are stand-ins that hand out
// the test's meshes by path and record what is asked of them.
#include "Game/UI/tests/UITestSupport.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include "Game/World/AsyncAssetsManager.h"
#include "Game/World/CleanAssetLoader.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/MeshFilterInternalCalls.h"
#include "ScriptApi/RenderingClasses.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace UITest
{
namespace
{
struct AsyncMeshesStandIns
{
    std::map<std::string, Managed::ObjectHeader*> meshes; // by path
    // Instant loads and started background requests are kept apart and in call order, so a test
    // can tell which route was taken and which path went first.
    std::vector<std::string> loads, asyncLoads;
    std::vector<int32_t> unloaded; // instance IDs
    // One flag answers for all requests: while it is false a started request stays pending, and
    // setting it lets the next step find the request done.
    bool done = false;
};
AsyncMeshesStandIns& AsyncMeshes()
{
    static AsyncMeshesStandIns s_StandIns;
    return s_StandIns;
}
// The path is written down before the lookup, so a load that finds nothing is recorded too. An
// unknown path gives null and the requested type is ignored.
Managed::ObjectHeader* AsyncMeshesLoad(Managed::StringObject* path, Managed::ObjectHeader*)
{
    const std::string text = Managed::StringToUTF8(path);
    AsyncMeshes().loads.push_back(text);
    auto found = AsyncMeshes().meshes.find(text);
    return found != AsyncMeshes().meshes.end() ? found->second : nullptr;
}
// Recording happens when the request starts, not when its mesh arrives. The request carries just
// the path and the type, so the mesh still has to be looked up from them once the request is done.
Managed::ObjectHeader* AsyncMeshesLoadAsync(Managed::StringObject* path, Managed::ObjectHeader* type)
{
    AsyncMeshes().asyncLoads.push_back(Managed::StringToUTF8(path));
    auto* request = static_cast<OrvexEngine::ResourceRequest*>(Managed::ObjectNew(Managed::ClassOf<OrvexEngine::ResourceRequest>()));
    request->m_Path = path;
    request->m_Type = type;
    return request;
}
bool AsyncMeshesIsDone(Managed::ObjectHeader*)
{
    return AsyncMeshes().done;
}
// Unloading is recorded by instance ID and destroys nothing. The mesh therefore stays in the
// table, can be loaded a second time and is left for TearDown to destroy.
void AsyncMeshesUnload(Managed::ObjectHeader* asset)
{
    AsyncMeshes().unloaded.push_back(static_cast<Managed::WrapperObject*>(asset)->m_InstanceID);
}

class AsyncAssetsManagerTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        RegisterApplicationInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterMeshFilterInternalCalls();
        // Has to run before the first Loader call, which fills the path table. It also sets the
        // done flag back to false, so requests start out pending.
        AsyncMeshes() = {};
        m_Slots.Put("OrvexEngine.Resources::Load(System.String,System.Type)", reinterpret_cast<InternalCallFunction>(&AsyncMeshesLoad));
        m_Slots.Put("OrvexEngine.Resources::LoadAsync(System.String,System.Type)",
                    reinterpret_cast<InternalCallFunction>(&AsyncMeshesLoadAsync));
        m_Slots.Put("OrvexEngine.AsyncOperation::get_isDone()", reinterpret_cast<InternalCallFunction>(&AsyncMeshesIsDone));
        m_Slots.Put("OrvexEngine.Resources::UnloadAsset(OrvexEngine.Object)", reinterpret_cast<InternalCallFunction>(&AsyncMeshesUnload));
        m_Manager = Add<cAsyncAssetsManager>(Made("Sections Manager"));
    }
    // The base class takes its objects down first, because their filters may still refer to the
    // meshes. The native meshes follow, and the handles that keep the loaders alive are freed at
    // the end.
    void TearDown() override
    {
        UIPageTest::TearDown();
        for (::Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        for (Managed::GCHandle handle : m_Handles)
            Managed::GCHandleFree(handle);
    }

    // A loader of the environment whose mesh "<path>" the stand-in load finds, shown by a filter
    // of its own.
    cNewMeshLoader* Loader(const char* path, int32_t id, eEnvironment environment = eEnvironment::TOWN)
    {
        // The mesh is built natively and taken through reset, naming and load completion by hand,
        // as no file stands behind it.
        auto* mesh = static_cast<::Mesh*>(::Object::Produce(::Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->SetName(path);
        mesh->AfterLoad(0);
        m_Meshes.push_back(mesh);
        // The path is the key: a second loader with the same path would replace the first mesh in
        // the table, so the tests give each loader a path of its own.
        AsyncMeshes().meshes[path] = ScriptingWrapperFor(mesh);
        ::GameObject* child = CreateGameObject(path, 1, 0, "Transform", "MeshFilter", nullptr);
        m_Made.push_back(child->GetInstanceID());
        auto* loader = static_cast<cNewMeshLoader*>(Managed::ObjectNew(Managed::ClassOf<cNewMeshLoader>()));
        // The tests hold the loader by a raw pointer, which does not keep a managed object alive.
        // The handle does so until TearDown.
        m_Handles.push_back(Managed::GCHandleNew(loader));
        loader->m_UniqueID = id;
        loader->m_MeshResourceName = Str(path);
        loader->m_Environment = environment;
        // Each loader gets its own child object with its own filter, so the mesh found on a filter
        // shows which loader was served.
        loader->m_MeshFilterReference =
            static_cast<OrvexEngine::MeshFilter*>(ScriptingWrapperFor(child->QueryComponent<::MeshFilter>()));
        return loader;
    }
    // The mesh the loader's filter displays, as an instance ID, with 0 for none. Read together
    // with Held it separates a mesh that is on display from one the manager merely keeps.
    static int32_t Shown(cNewMeshLoader* loader)
    {
        OrvexEngine::Mesh* mesh = loader->m_MeshFilterReference->get_sharedMesh();
        return mesh != nullptr ? mesh->m_InstanceID : 0;
    }
    // Works for paths already given to Loader. With another path the map's index operator would
    // insert a null entry, which is then dereferenced.
    static int32_t MeshId(const char* path) { return static_cast<Managed::WrapperObject*>(AsyncMeshes().meshes[path])->m_InstanceID; }
    int32_t Held(cNewMeshLoader* loader) const
    {
        OrvexEngine::Mesh* mesh = m_Manager->HeldMesh(loader);
        return mesh != nullptr ? mesh->m_InstanceID : 0;
    }
    // Length of the list of loaded meshes of one environment. It drops when an environment is
    // freed, whereas the count from Entries includes an entry that has lost its mesh.
    int32_t Loaded(eEnvironment environment) const
    {
        return (*m_Manager->m_LoadedMeshesList)[static_cast<int32_t>(environment)]->m_Size;
    }
    int32_t Entries(eEnvironment environment) const
    {
        return (*m_Manager->m_MeshLoaded)[static_cast<int32_t>(environment)]->m_Count;
    }
    // Steps until the request list is empty (bounded: a request never served fails the test).
    void StepUntilLoaded()
    {
        // The flag stays set after this helper returns, so requests made later in the same test
        // complete without waiting.
        AsyncMeshes().done = true;
        // A loader needs two steps, one to start its request and one to take the mesh, and a
        // pending unload costs one more. Twenty steps are ample for the one or two loaders a test
        // queues.
        for (int i = 0; i < 20 && m_Manager->IsLoading(); ++i)
            m_Manager->UpdateLoading();
        EXPECT_FALSE(m_Manager->IsLoading());
    }

    InternalCallStandIns m_Slots;
    cAsyncAssetsManager* m_Manager = nullptr;
    std::vector<::Mesh*> m_Meshes;
    std::vector<Managed::GCHandle> m_Handles;
};

// Five steps are traced: B's request starts, a step waits, B arrives, A's request starts, A
// arrives. B was asked for last and yet comes first.
TEST_F(AsyncAssetsManagerTest, BackgroundRequestsLoadTheLatestFirstOneAtATime)
{
    cNewMeshLoader* a = Loader("Meshes/A", 1);
    cNewMeshLoader* b = Loader("Meshes/B", 2);
    m_Manager->RequestAsset(a, false);
    m_Manager->RequestAsset(b, false);
    EXPECT_TRUE(m_Manager->IsLoading());
    EXPECT_EQ(Shown(a), 0);

    m_Manager->UpdateLoading(); // starts B's request
    m_Manager->UpdateLoading(); // not done yet: nothing
    // Two loaders are waiting and two steps have run, but a single request has gone out: A's must
    // not start while B's is pending.
    EXPECT_EQ(AsyncMeshes().asyncLoads, (std::vector<std::string>{"Meshes/B"}));
    EXPECT_EQ(Shown(b), 0);
    AsyncMeshes().done = true;
    m_Manager->UpdateLoading(); // B arrives
    EXPECT_EQ(Shown(b), MeshId("Meshes/B"));
    EXPECT_EQ(Shown(a), 0);
    // The step that delivered B leaves A in the list, so loading goes on until A has had its own
    // two steps.
    EXPECT_TRUE(m_Manager->IsLoading());
    m_Manager->UpdateLoading(); // starts A's
    m_Manager->UpdateLoading(); // A arrives
    EXPECT_EQ(AsyncMeshes().asyncLoads, (std::vector<std::string>{"Meshes/B", "Meshes/A"}));
    EXPECT_EQ(Shown(a), MeshId("Meshes/A"));
    EXPECT_FALSE(m_Manager->IsLoading());
    EXPECT_EQ(Loaded(eEnvironment::TOWN), 2);
    EXPECT_EQ(Held(a), MeshId("Meshes/A"));
}

// The filter is emptied by hand between the requests. Whether it is filled again tells the two
// kinds of request apart, since the manager holds the mesh in both cases.
TEST_F(AsyncAssetsManagerTest, HeldMeshesAreReusedAndInstantRequestsForThemChangeNothing)
{
    cNewMeshLoader* a = Loader("Meshes/A", 1);
    m_Manager->RequestAsset(a, true);
    EXPECT_EQ(Shown(a), MeshId("Meshes/A"));
    EXPECT_EQ(Loaded(eEnvironment::TOWN), 1);
    EXPECT_EQ(AsyncMeshes().loads.size(), 1u);

    // Instant again: nothing, not even the filter.
    a->m_MeshFilterReference->set_sharedMesh(nullptr);
    m_Manager->RequestAsset(a, true);
    // An instant request for a held mesh returns before it reaches the filter, so the emptied
    // filter stays empty and no second load is recorded.
    EXPECT_EQ(Shown(a), 0);
    EXPECT_EQ(Loaded(eEnvironment::TOWN), 1);
    EXPECT_EQ(AsyncMeshes().loads.size(), 1u);

    // In the background: the filter gets the held mesh at once and nothing is queued.
    m_Manager->RequestAsset(a, false);
    EXPECT_EQ(Shown(a), MeshId("Meshes/A"));
    EXPECT_FALSE(m_Manager->IsLoading());
    EXPECT_EQ(Loaded(eEnvironment::TOWN), 1);

    // A loader that never loads is ignored.
    cNewMeshLoader* never = Loader("Meshes/Never", 9, eEnvironment::NOT_SET);
    // Both kinds of request are tried, because each has its own route and either could show or
    // queue the mesh.
    m_Manager->RequestAsset(never, true);
    m_Manager->RequestAsset(never, false);
    EXPECT_EQ(Shown(never), 0);
    EXPECT_FALSE(m_Manager->IsLoading());
}

// An instant free clears the filter and unloads the mesh but keeps the loader's entry. The reload
// has to fill that entry again, so the count is 1 both before and after.
TEST_F(AsyncAssetsManagerTest, AfterAnInstantFreeARequestReloadsIntoTheSameEntry)
{
    cNewMeshLoader* a = Loader("Meshes/A", 7, eEnvironment::SNOW);
    m_Manager->RequestAsset(a, true);
    EXPECT_FALSE(m_Manager->FreeAsset(a, true));
    EXPECT_EQ(AsyncMeshes().unloaded, (std::vector<int32_t>{MeshId("Meshes/A")}));
    EXPECT_EQ(Shown(a), 0);
    EXPECT_EQ(Held(a), 0);
    EXPECT_EQ(Entries(eEnvironment::SNOW), 1) << "the entry stays, without a mesh";
    // The instant route unloads within the call, so nothing may be left for a later step to unload
    // a second time.
    EXPECT_EQ(m_Manager->m_MeshToUnload->m_Size, 0);

    m_Manager->RequestAsset(a, false);
    // A background request for a held mesh finishes at once, as the previous test shows. Here the
    // mesh is gone, so the loader has to be queued.
    EXPECT_TRUE(m_Manager->IsLoading());
    StepUntilLoaded();
    EXPECT_EQ(Held(a), MeshId("Meshes/A"));
    EXPECT_EQ(Shown(a), MeshId("Meshes/A"));
    EXPECT_EQ(Entries(eEnvironment::SNOW), 1);

    // Freeing a loader whose mesh is not held does nothing.
    cNewMeshLoader* b = Loader("Meshes/B", 8, eEnvironment::SNOW);
    // B has a mesh in the path table but was never requested, so the manager holds nothing for it
    // and the unload record must stay at one.
    EXPECT_FALSE(m_Manager->FreeAsset(b, true));
    EXPECT_EQ(AsyncMeshes().unloaded.size(), 1u);
}

// Unloading goes ahead of loading: a step that has a mesh to unload and also a loader waiting does
// the unloading and leaves the request for the next step.
TEST_F(AsyncAssetsManagerTest, AStepWithAMeshToUnloadAndALoaderWaitingOnlyUnloads)
{
    cNewMeshLoader* a = Loader("Meshes/A", 1, eEnvironment::JUNGLE);
    cNewMeshLoader* b = Loader("Meshes/B", 2, eEnvironment::BASE);
    m_Manager->RequestAsset(a, true);
    m_Manager->FreeAsset(a, false); // queued
    // A queued free changes nothing until a step runs, so the mesh is still displayed here.
    EXPECT_EQ(Shown(a), MeshId("Meshes/A"));
    m_Manager->RequestAsset(b, false);

    m_Manager->UpdateLoading(); // frees A and unloads its mesh, nothing more
    EXPECT_EQ(Shown(a), 0);
    EXPECT_EQ(AsyncMeshes().unloaded, (std::vector<int32_t>{MeshId("Meshes/A")}));
    // B was already waiting during that step, so the empty record shows that it was put off rather
    // than absent.
    EXPECT_TRUE(AsyncMeshes().asyncLoads.empty());
    m_Manager->UpdateLoading(); // now B's request starts
    EXPECT_EQ(AsyncMeshes().asyncLoads, (std::vector<std::string>{"Meshes/B"}));

    // A queued free of a loader whose mesh went already is just dropped.
    m_Manager->FreeAsset(a, false);
    // These steps finish B's request and also work off A's queued free. The unload count stays at
    // one because A no longer has a mesh.
    StepUntilLoaded();
    EXPECT_EQ(m_Manager->m_AssetsToFree->m_Size, 0);
    EXPECT_EQ(AsyncMeshes().unloaded.size(), 1u);
}

// Covers the instant and the background way of freeing an environment, then drops a request that
// has started and is still pending.
TEST_F(AsyncAssetsManagerTest, FreeingAnEnvironmentEmptiesItsListAndClearingForgetsTheQueues)
{
    cNewMeshLoader* a = Loader("Meshes/A", 1);
    cNewMeshLoader* b = Loader("Meshes/B", 2);
    cNewMeshLoader* other = Loader("Meshes/C", 3, eEnvironment::SNOW);
    for (cNewMeshLoader* loader : {a, b, other})
        m_Manager->RequestAsset(loader, true);
    m_Manager->FreeEnvironmentAssets(static_cast<int32_t>(eEnvironment::TOWN), true);
    EXPECT_EQ(Loaded(eEnvironment::TOWN), 0);
    EXPECT_EQ(Loaded(eEnvironment::SNOW), 1);
    // The meshes are unloaded in the order they were loaded, and C of the other environment is not
    // among them.
    EXPECT_EQ(AsyncMeshes().unloaded, (std::vector<int32_t>{MeshId("Meshes/A"), MeshId("Meshes/B")}));
    EXPECT_EQ(Shown(other), MeshId("Meshes/C"));

    // In the background the frees wait for the steps, the list is empty at once.
    m_Manager->FreeEnvironmentAssets(static_cast<int32_t>(eEnvironment::SNOW), false);
    EXPECT_EQ(Loaded(eEnvironment::SNOW), 0);
    EXPECT_EQ(m_Manager->m_AssetsToFree->m_Size, 1);
    // A's mesh was unloaded above, so this request is queued. C's unload takes the first step and
    // A's request starts in the second.
    m_Manager->RequestAsset(a, false);
    m_Manager->UpdateLoading(); // C freed and unloaded
    m_Manager->UpdateLoading(); // A's request starts
    EXPECT_EQ(AsyncMeshes().asyncLoads.size(), 1u);
    m_Manager->ClearLoadingQueue();
    EXPECT_FALSE(m_Manager->IsLoading());
    // The request would now count as done, so a manager that still remembered it would show A's
    // mesh in the next step.
    AsyncMeshes().done = true;
    m_Manager->UpdateLoading(); // the forgotten request is not taken up
    EXPECT_EQ(Shown(a), 0);
    EXPECT_EQ(AsyncMeshes().asyncLoads.size(), 1u);
}

// The expected values agree with one divided by the rate, held between 1/60 and 1/30. A rate of 40
// lies inside and gives 1/40, 120 is raised to 1/60 and 20 is cut to 1/30. The rate -1 ends at the
// short limit and 0 at the long one.
TEST_F(AsyncAssetsManagerTest, TheStepPeriodFollowsTheTargetFrameRateWithinASixtiethAndAThirtieth)
{
    const struct
    {
        int32_t rate;
        float period;
    } cases[] = {{120, 1.0f / 60.0f}, {60, 1.0f / 60.0f}, {40, 1.0f / 40.0f}, {30, 1.0f / 30.0f},
                 {20, 1.0f / 30.0f},  {-1, 1.0f / 60.0f}, {0, 1.0f / 30.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(cAsyncAssetsManager::UpdatePeriod(c.rate), c.period) << c.rate;
}

// Awake and OnDestroy are called directly, so both ends of the loader's life are covered whatever
// the object's own activation does. The checks read the records of the natives, not the picture.
TEST_F(AsyncAssetsManagerTest, ACleanAssetLoaderWithoutANameLoadsAndUnloadsNothing)
{
    ::GameObject& object = Made("Loading picture");
    OrvexEngine::UI::Image* image = Add<OrvexEngine::UI::Image>(object);
    cCleanAssetLoader* loader = Add<cCleanAssetLoader>(object);
    EXPECT_FALSE(image->get_sprite());
    loader->m_SpriteAsset = Str("");
    loader->Awake();
    loader->OnDestroy();
    DestroyObjectChecked(&object, false);
    EXPECT_TRUE(AsyncMeshes().loads.empty());
    EXPECT_TRUE(AsyncMeshes().unloaded.empty());
}
} // namespace
} // namespace UITest
