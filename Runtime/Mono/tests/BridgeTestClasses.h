#pragma once
// The engine's class registry for the scripting bridge's tests and benchmark (no gtest here).

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Object.h"

// The engine's class registry, once per process, as engine start fills it. A test class of your
// own: RegisterClassCallbacks with an unused ID, then RegisterAllClasses again (it rebuilds the
// derivation table and keeps what is there).
inline void EnsureBridgeEngineClasses()
{
    static const bool registered = [] {
        ObjectRegistryStaticInitialize();
        RegisterBuildClasses();
        RegisterAllClassesAndMessages();
        return true;
    }();
    (void)registered;
}
