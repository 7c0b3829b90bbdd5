#include "Game/World/LightSwitch.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cLightSwitch::RegisterManagedClass()
{
    Managed::ClassBuilder<cLightSwitch>(kGameAssemblyFileName, "", "cLightSwitch",
                                        Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Done();
}
