#include "Game/World/WorldEnums.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void RegisterManagedClass(eEnvironment*)
{
    Managed::ClassBuilder<eEnvironment>(kGameAssemblyFileName, "", "eEnvironment").Done();
}

void RegisterManagedClass(eSectionType*)
{
    Managed::ClassBuilder<eSectionType>(kGameAssemblyFileName, "", "eSectionType").Done();
}

void RegisterManagedClass(eLaneBlocked*)
{
    Managed::ClassBuilder<eLaneBlocked>(kGameAssemblyFileName, "", "eLaneBlocked").Done();
}

void RegisterManagedClass(eCamera*)
{
    Managed::ClassBuilder<eCamera>(kGameAssemblyFileName, "", "eCamera").Done();
}

void RegisterManagedClass(eCameraShake*)
{
    Managed::ClassBuilder<eCameraShake>(kGameAssemblyFileName, "", "eCameraShake").Done();
}

void RegisterManagedClass(eMusic*)
{
    Managed::ClassBuilder<eMusic>(kGameAssemblyFileName, "", "eMusic").Done();
}
