#include "Game/World/LightmapManager.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cLightmapManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cLightmapManager>(kGameAssemblyFileName, "", "cLightmapManager",
                                            Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Done();
}
