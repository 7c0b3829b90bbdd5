#pragma once
// The engine's allocators, job scheduler, classes and message table, made once per benchmark
// process; each benchmark starts and stops its own kit on top.

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

inline void EnsurePhysicsBenchEngine()
{
    static const bool ready = [] {
        InitializeMainThreadAllocators();
        if (!JobSchedulerExists())
            CreateJobScheduler(3);
        ObjectRegistryStaticInitialize();
        RegisterBuildClasses();
        RegisterAllClassesAndMessages();
        return true;
    }();
    (void)ready;
}
