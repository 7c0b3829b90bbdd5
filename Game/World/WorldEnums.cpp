/*
 * Makes the world's enums known to the managed runtime, one overload for each enum in the header.
 * The pointer parameter is unnamed and never read: its type alone selects the overload, so a null
 * pointer of the enum's type is enough to call it. Each body passes the builder the game assembly,
 * an empty namespace and the type's name as text, then finishes with Done. Enumerators are not
 * listed here, so only a renamed, added or removed enum needs a change.
 */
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

void RegisterManagedClass(eSectionDirection*)
{
    Managed::ClassBuilder<eSectionDirection>(kGameAssemblyFileName, "", "eSectionDirection").Done();
}

void RegisterManagedClass(eTransitionToBase*)
{
    Managed::ClassBuilder<eTransitionToBase>(kGameAssemblyFileName, "", "eTransitionToBase").Done();
}

void RegisterManagedClass(eTransitionFromBase*)
{
    Managed::ClassBuilder<eTransitionFromBase>(kGameAssemblyFileName, "", "eTransitionFromBase").Done();
}

void RegisterManagedClass(eBaseBridgeType*)
{
    Managed::ClassBuilder<eBaseBridgeType>(kGameAssemblyFileName, "", "eBaseBridgeType").Done();
}
