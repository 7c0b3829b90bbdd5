#pragma once
// The engine's classes and message table, registered once per benchmark process.

#include "Runtime/ObjectModel/BuildRegistration.h"

inline void EnsureLightingBenchClasses()
{
    static const bool registered = [] {
        ObjectRegistryStaticInitialize();
        RegisterBuildClasses();
        RegisterAllClasses();
        RegisterAllClassesAndMessages();
        return true;
    }();
    (void)registered;
}
