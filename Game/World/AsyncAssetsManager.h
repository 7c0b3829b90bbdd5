#pragma once
// cAsyncAssetsManager: loads and frees the heavy meshes of track sections, so that only the
// environment being played holds them. A mesh loads at once or in the background, one request at a
// time and the latest asked first; freeing and handing meshes back to the engine are spread over
// the same steps (UpdateLoading, repeated at the target frame rate within 1/60 to 1/30 s).
// cNewMeshLoader is the record a section prefab carries per mesh-bearing child.

#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
struct IntDictionaryObject;
}

namespace OrvexEngine
{
struct Mesh;
struct MeshFilter;
struct ResourceRequest;
}

// One mesh of a section: the child showing it, the mesh's resource and its environment (NOT_SET:
// never loaded). The id is given when the section is prepared; the constructor sets nothing.
struct cNewMeshLoader : Managed::ObjectHeader
{
    int32_t m_UniqueID = 0;
    Managed::StringObject* m_ObjectName = nullptr;
    Managed::StringObject* m_MeshResourceName = nullptr;
    OrvexEngine::Ref<OrvexEngine::MeshFilter> m_MeshFilterReference;
    eEnvironment m_Environment = eEnvironment::JUNGLE;

    static void RegisterManagedClass();
};

struct cAsyncAssetsManager : OrvexEngine::MonoBehaviour
{
    static constexpr int32_t kNumEnvironments = 4; // JUNGLE to BASE

    Managed::List<cNewMeshLoader*>* m_RequestedMeshesList = nullptr; // served from the end
    // Per environment: the loaders whose mesh was loaded.
    Managed::Array<Managed::List<cNewMeshLoader*>*>* m_LoadedMeshesList = nullptr;
    // Per environment: loader id to the mesh held for it (an entry whose mesh was freed holds none).
    Managed::Array<Managed::IntDictionaryObject*>* m_MeshLoaded = nullptr;
    Managed::List<cNewMeshLoader*>* m_AssetsToFree = nullptr;    // queue, head first
    Managed::List<OrvexEngine::Mesh*>* m_MeshToUnload = nullptr; // queue, head first
    // Requests asked for (run-time state).
    int32_t m_RequestAssetCalls = 0;

    // The step period for a target frame rate: its reciprocal within 1/60 to 1/30 s (none or a
    // negative rate: 1/60, the fastest).
    static float UpdatePeriod(int32_t targetFrameRate);

    // Makes the lists and dictionaries, then repeats UpdateLoading from now on.
    void Awake();
    void RequestAsset(cNewMeshLoader* objectData, bool bInstant);
    // Queues (background) or frees at once the loader's mesh; always false.
    bool FreeAsset(cNewMeshLoader* meshLoader, bool bInstant);
    // FreeAsset for every loader loaded in the environment, in order; the list is then empty.
    void FreeEnvironmentAssets(int32_t env, bool bInstant);
    // The loader's mesh goes to the unload queue; its entry keeps no mesh; its filter shows none.
    void ClearAssetIds(cNewMeshLoader* meshLoader);
    // Forgets the request in flight and empties the request, unload and free queues.
    void ClearLoadingQueue();
    bool IsLoading() const;
    // One step of background work: free one loader, then either unload one mesh or advance the
    // one load.
    void UpdateLoading();

    // The mesh held for the loader, or null (none held, or the environment is none of the four).
    OrvexEngine::Mesh* HeldMesh(const cNewMeshLoader* loader) const;

    static void RegisterManagedClass();

private:
    OrvexEngine::ResourceRequest* m_AssetRequest = nullptr; // the background request in flight

    Managed::IntDictionaryObject* MeshesOf(eEnvironment environment) const;
    void Store(cNewMeshLoader* loader, OrvexEngine::Mesh* mesh);
};
