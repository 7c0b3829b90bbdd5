/*
 * Loads section meshes on request and gives them back, either inside the call or spread over
 * repeated steps. Awake makes the lists and starts UpdateLoading, so it has to run before the
 * queues are used. A background request waits in m_RequestedMeshesList until a step starts a
 * resource request for it; a later step puts the mesh in the environment's dictionary and on the
 * loader's filter. Freeing runs the other way, through m_AssetsToFree and then m_MeshToUnload, and
 * a step that unloads a mesh ends before it touches loading.
 */
#include "Game/World/AsyncAssetsManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/UiLibrary/UI/Internal/ManagedListEdits.h"

#include <algorithm>

namespace
{
template <typename T> Managed::List<T>* AsyncAssetsNewList()
{
    return static_cast<Managed::List<T>*>(Managed::ListNew(Managed::ClassOf<Managed::List<T>>(), 0));
}

template <typename T> T AsyncAssetsAt(Managed::List<T>* list, int32_t index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

// Turns an environment into an array index and tells whether it is one of the four. The index is
// written even when the answer is false, so callers must test the result before using it.
bool AsyncAssetsEnvironmentIndex(eEnvironment environment, int32_t& index)
{
    index = static_cast<int32_t>(environment);
    return index >= 0 && index < cAsyncAssetsManager::kNumEnvironments;
}

OrvexEngine::Mesh* AsyncAssetsLoadMesh(cNewMeshLoader* loader)
{
    return OrvexEngine::Resources::Load<OrvexEngine::Mesh>(loader->m_MeshResourceName).Get();
}

void AsyncAssetsShow(cNewMeshLoader* loader, OrvexEngine::Mesh* mesh)
{
    if (loader->m_MeshFilterReference)
        loader->m_MeshFilterReference->set_sharedMesh(mesh);
}
} // namespace

void cNewMeshLoader::RegisterManagedClass()
{
    using S = cNewMeshLoader;
    Managed::ClassBuilder<S>(kGameAssemblyFileName, "", "cNewMeshLoader", nullptr,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable)
        .Field("m_UniqueID", &S::m_UniqueID)
        .Field("m_ObjectName", &S::m_ObjectName)
        .Field("m_MeshResourceName", &S::m_MeshResourceName)
        .Field("m_MeshFilterReference", &S::m_MeshFilterReference)
        .Field("m_Environment", &S::m_Environment)
        .Done();
}

// A rate of 45 gives 1/45, about 0.022 s. 120 gives 0.0083, raised to 1/60; 20 gives 0.05, cut to
// 1/30; -1 gives -1, raised to 1/60.
float cAsyncAssetsManager::UpdatePeriod(int32_t targetFrameRate)
{
    constexpr float fastest = 1.0f / 60.0f;
    constexpr float slowest = 1.0f / 30.0f;
    if (targetFrameRate == 0)
        return slowest; // the reciprocal is infinite
    return std::clamp(1.0f / static_cast<float>(targetFrameRate), fastest, slowest);
}

void cAsyncAssetsManager::Awake()
{
    m_RequestedMeshesList = AsyncAssetsNewList<cNewMeshLoader*>();
    m_AssetsToFree = AsyncAssetsNewList<cNewMeshLoader*>();
    m_MeshToUnload = AsyncAssetsNewList<OrvexEngine::Mesh*>();
    m_LoadedMeshesList = static_cast<Managed::Array<Managed::List<cNewMeshLoader*>*>*>(
        Managed::ArrayNew(Managed::ClassOf<Managed::List<cNewMeshLoader*>>(), kNumEnvironments));
    m_MeshLoaded = static_cast<Managed::Array<Managed::IntDictionaryObject*>*>(
        Managed::ArrayNew(Managed::IntDictionaryClass(), kNumEnvironments));
    for (int32_t i = 0; i < kNumEnvironments; ++i)
    {
        (*m_LoadedMeshesList)[i] = AsyncAssetsNewList<cNewMeshLoader*>();
        (*m_MeshLoaded)[i] = Managed::IntDictionaryNew();
    }
    // The repeat starts last because UpdateLoading reads the lists without null checks. The method
    // is named by string, which must match the name registered at the end of the file.
    InvokeRepeating(Managed::StringNew("UpdateLoading"), 0.0f,
                    UpdatePeriod(OrvexEngine::Application::get_targetFrameRate()));
}

// Null covers both an environment outside the four and a manager whose Awake has not run, so one
// test by the caller handles both.
Managed::IntDictionaryObject* cAsyncAssetsManager::MeshesOf(eEnvironment environment) const
{
    int32_t index = 0;
    if (m_MeshLoaded == nullptr || !AsyncAssetsEnvironmentIndex(environment, index))
        return nullptr;
    return (*m_MeshLoaded)[index];
}

OrvexEngine::Mesh* cAsyncAssetsManager::HeldMesh(const cNewMeshLoader* loader) const
{
    Managed::IntDictionaryObject* meshes = MeshesOf(loader->m_Environment);
    Managed::ObjectHeader* held = nullptr;
    if (meshes == nullptr || !Managed::IntDictionaryTryGetValue(meshes, loader->m_UniqueID, &held))
        return nullptr;
    // A mesh destroyed behind the manager's back is not held.
    OrvexEngine::Ref<OrvexEngine::Mesh> mesh = static_cast<OrvexEngine::Mesh*>(held);
    return mesh.Get();
}

// Expects an environment that RequestAsset has already checked, since the dictionary and the list
// are used here without a test. The loader joins the loaded list so that FreeEnvironmentAssets
// finds it later.
void cAsyncAssetsManager::Store(cNewMeshLoader* loader, OrvexEngine::Mesh* mesh)
{
    Managed::IntDictionarySet(MeshesOf(loader->m_Environment), loader->m_UniqueID, mesh);
    AsyncAssetsShow(loader, mesh);
    Managed::ListAdd((*m_LoadedMeshesList)[static_cast<int32_t>(loader->m_Environment)], &loader);
}

void cAsyncAssetsManager::RequestAsset(cNewMeshLoader* objectData, bool bInstant)
{
    ++m_RequestAssetCalls;
    // NOT_SET marks a loader that never loads; any other value outside the four is bad prefab
    // data and is ignored the same way.
    if (objectData == nullptr || MeshesOf(objectData->m_Environment) == nullptr)
        return;
    // A loader whose mesh is already held is neither loaded nor listed again.
    if (OrvexEngine::Mesh* held = HeldMesh(objectData))
    {
        if (!bInstant)
            AsyncAssetsShow(objectData, held);
        return;
    }
    if (bInstant)
        Store(objectData, AsyncAssetsLoadMesh(objectData));
    else
        Managed::ListAdd(m_RequestedMeshesList, &objectData);
}

bool cAsyncAssetsManager::FreeAsset(cNewMeshLoader* meshLoader, bool bInstant)
{
    if (meshLoader == nullptr)
        return false;
    if (!bInstant)
    {
        Managed::ListAdd(m_AssetsToFree, &meshLoader);
        return false;
    }
    // A second free of the same loader ends here, because ClearAssetIds has left its entry without
    // a mesh.
    if (HeldMesh(meshLoader) == nullptr)
        return false;
    // Clearing first takes the mesh off the filter and out of the dictionary, so neither refers to
    // it when it is unloaded. The mesh is then taken back off the queue, which leaves older
    // entries for UpdateLoading.
    ClearAssetIds(meshLoader);
    // The mesh just queued is the last of the unload queue.
    const int32_t last = m_MeshToUnload->m_Size - 1;
    OrvexEngine::Mesh* mesh = AsyncAssetsAt(m_MeshToUnload, last);
    OrvexEngine::UI::ListRemoveAt(m_MeshToUnload, last);
    OrvexEngine::Resources::UnloadAsset(OrvexEngine::Ref<OrvexEngine::Object>(mesh));
    return false;
}

void cAsyncAssetsManager::FreeEnvironmentAssets(int32_t env, bool bInstant)
{
    if (m_LoadedMeshesList == nullptr || env < 0 || env >= kNumEnvironments)
        return;
    Managed::List<cNewMeshLoader*>* loaded = (*m_LoadedMeshesList)[env];
    // FreeAsset does not change this list, so the index stays valid through the loop. A loader
    // listed twice is freed once: its second turn finds no held mesh.
    for (int32_t i = 0; i < loaded->m_Size; ++i)
        FreeAsset(AsyncAssetsAt(loaded, i), bInstant);
    Managed::ListClear(loaded);
}

void cAsyncAssetsManager::ClearAssetIds(cNewMeshLoader* meshLoader)
{
    Managed::IntDictionaryObject* meshes = MeshesOf(meshLoader->m_Environment);
    if (meshes == nullptr)
        return;
    // Read before the entry is set to null below, or the mesh to queue would be lost.
    OrvexEngine::Mesh* mesh = HeldMesh(meshLoader);
    Managed::ListAdd(m_MeshToUnload, &mesh);
    Managed::IntDictionarySet(meshes, meshLoader->m_UniqueID, nullptr);
    AsyncAssetsShow(meshLoader, nullptr);
}

void cAsyncAssetsManager::ClearLoadingQueue()
{
    m_AssetRequest = nullptr;
    Managed::ListClear(m_RequestedMeshesList);
    Managed::ListClear(m_MeshToUnload);
    Managed::ListClear(m_AssetsToFree);
}

// A request stays in the list until it is served or cleared, so the one in flight counts as
// loading too.
bool cAsyncAssetsManager::IsLoading() const
{
    return m_RequestedMeshesList != nullptr && m_RequestedMeshesList->m_Size > 0;
}

// With three held loaders to free, one request waiting and nothing else queued, the first three
// steps each clear one loader and unload one mesh. The fourth starts the request, and a later step
// that finds it done stores the mesh.
void cAsyncAssetsManager::UpdateLoading()
{
    if (m_AssetsToFree->m_Size > 0)
    {
        cNewMeshLoader* head = AsyncAssetsAt(m_AssetsToFree, 0);
        if (head != nullptr && HeldMesh(head) != nullptr)
            ClearAssetIds(head);
        OrvexEngine::UI::ListRemoveAt(m_AssetsToFree, 0);
    }
    if (m_MeshToUnload->m_Size > 0)
    {
        OrvexEngine::Mesh* mesh = AsyncAssetsAt(m_MeshToUnload, 0);
        OrvexEngine::UI::ListRemoveAt(m_MeshToUnload, 0);
        OrvexEngine::Resources::UnloadAsset(OrvexEngine::Ref<OrvexEngine::Object>(mesh));
        return;
    }
    if (m_AssetRequest == nullptr)
    {
        if (m_RequestedMeshesList->m_Size > 0)
        {
            cNewMeshLoader* last = AsyncAssetsAt(m_RequestedMeshesList, m_RequestedMeshesList->m_Size - 1);
            m_AssetRequest = OrvexEngine::Resources::LoadAsync(
                last->m_MeshResourceName, Managed::ClassGetSystemType(Managed::ClassOf<OrvexEngine::Mesh>()));
        }
        return;
    }
    if (!m_AssetRequest->get_isDone())
        return;
    m_AssetRequest = nullptr;
    if (m_RequestedMeshesList->m_Size == 0)
        return;
    // The list can grow while the request runs, so the last entry is looked up afresh; a newer one
    // is served before the one that was requested.
    const int32_t lastIndex = m_RequestedMeshesList->m_Size - 1;
    cNewMeshLoader* loader = AsyncAssetsAt(m_RequestedMeshesList, lastIndex);
    // The same loader may be queued more than once, since RequestAsset sees no held mesh until the
    // first entry is served. A repeat reuses that mesh instead of loading it.
    OrvexEngine::Mesh* mesh = HeldMesh(loader);
    if (mesh == nullptr)
    {
        // Found in memory when it was the one requested.
        mesh = AsyncAssetsLoadMesh(loader);
        Managed::IntDictionarySet(MeshesOf(loader->m_Environment), loader->m_UniqueID, mesh);
    }
    Managed::ListAdd((*m_LoadedMeshesList)[static_cast<int32_t>(loader->m_Environment)], &loader);
    AsyncAssetsShow(loader, mesh);
    OrvexEngine::UI::ListRemoveAt(m_RequestedMeshesList, lastIndex);
}

void cAsyncAssetsManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cAsyncAssetsManager;
    const uint16_t state = kFieldPublic | kFieldNotSerialized;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cAsyncAssetsManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_AssetRequest", &M::m_AssetRequest, kFieldPrivate | kFieldNotSerialized)
        .Field("m_RequestedMeshesList", &M::m_RequestedMeshesList, state)
        .Field("m_LoadedMeshesList", &M::m_LoadedMeshesList, state)
        .Field("m_MeshLoaded", &M::m_MeshLoaded, state)
        .Field("m_AssetsToFree", &M::m_AssetsToFree, state)
        .Field("m_MeshToUnload", &M::m_MeshToUnload, state)
        .Field("m_RequestAssetCalls", &M::m_RequestAssetCalls, state)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::RequestAsset>("RequestAsset")
        .Method<&M::FreeAsset>("FreeAsset")
        .Method<&M::FreeEnvironmentAssets>("FreeEnvironmentAssets")
        .Method<&M::ClearAssetIds>("ClearAssetIds")
        .Method<&M::ClearLoadingQueue>("ClearLoadingQueue")
        .Method<&M::IsLoading>("IsLoading")
        .Method<&M::UpdateLoading>("UpdateLoading")
        .Done();
}
