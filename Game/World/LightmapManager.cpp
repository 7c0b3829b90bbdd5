#include "Game/World/LightmapManager.h"

#include "Game/GameClasses.h"
#include "Game/World/WorldEnums.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

int32_t cLightmapManager::RequestLightmapSlot(eEnvironment environment, bool notFirstSection)
{
    return notFirstSection ? static_cast<int32_t>(environment) + 1 : 0;
}

void cLightmapManager::RegisterManagedClass()
{
    Managed::ClassBuilder<cLightmapManager>(kGameAssemblyFileName, "", "cLightmapManager",
                                            Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cLightmapManager::RequestLightmapSlot>("RequestLightmapSlot")
        .Done();
}
