#include "Game/World/AsyncAssetsManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/RenderingClasses.h"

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

void cAsyncAssetsManager::RequestAsset(cNewMeshLoader*, bool)
{
    ++m_RequestAssetCalls;
}

void cAsyncAssetsManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cAsyncAssetsManager;
    ClassBuilder<M>(kGameAssemblyFileName, "", "cAsyncAssetsManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_RequestAssetCalls", &M::m_RequestAssetCalls, kFieldPublic | kFieldNotSerialized)
        .Method<&M::RequestAsset>("RequestAsset")
        .Method<&M::FreeAsset>("FreeAsset")
        .Method<&M::FreeEnvironmentAssets>("FreeEnvironmentAssets")
        .Method<&M::ClearLoadingQueue>("ClearLoadingQueue")
        .Method<&M::IsLoading>("IsLoading")
        .Done();
}
