#pragma once
// cAsyncAssetsManager: loads and frees the heavy meshes of track sections, one environment at a
// time. In its least form so far it loads nothing and is never loading; the sections manager adds
// it and asks it. cNewMeshLoader is the record a section prefab carries per mesh-bearing child.

#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
}

namespace OrvexEngine
{
struct MeshFilter;
}

// One mesh of a section: the child showing it, the mesh's resource and its environment (NOT_SET:
// never loaded). The id is given when the section is prepared.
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
    // Requests asked for (run-time state).
    int32_t m_RequestAssetCalls = 0;

    void RequestAsset(cNewMeshLoader* objectData, bool bInstant);
    bool FreeAsset(cNewMeshLoader*, bool) { return false; }
    void FreeEnvironmentAssets(int32_t, bool) {}
    void ClearLoadingQueue() {}
    bool IsLoading() const { return false; }

    static void RegisterManagedClass();
};
