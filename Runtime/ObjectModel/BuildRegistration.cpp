/*
 * Two registration entry points, each forwarding straight to one registration function.
 */
#include "Runtime/ObjectModel/BuildRegistration.h"

#include "Runtime/ObjectModel/EngineClassTable.h"

void RegisterBuildClasses()
{
    RegisterEngineClasses();
}

void RegisterBuildModuleClasses()
{
    RegisterModuleClasses();
}
