#include "Game/World/PoolManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cPoolManager::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cPoolManager>(kGameAssemblyFileName, "", "cPoolManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bPoolLoaded", &cPoolManager::m_bPoolLoaded, kFieldPublic | kFieldNotSerialized)
        .Done();
}
