/*
 * Points three hook slots at functions of the GI module. The start-up load and the level load test
 * their slot for null, so both work before this has run.
 */
#include "Runtime/PlayerAndLoading/Player/GIIntegration.h"

#include "Runtime/GlobalIllumination/GIModule.h"
#include "Runtime/PlayerAndLoading/Player/LevelIntegration.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Player/PlayerShutdown.h"

void InstallGIHooks()
{
    GetLevelIntegrationHooks().notifyGIMainDataLoaded = &GIPlayerNotifyMainDataLoaded;
    GetLevelLoadingHooks().notifyGILevelLoaded = &GIPlayerNotifyLevelLoaded;
    GetPlayerCleanupHooks().stopGIRuntimeManagers = &GIPlayerStopRuntimeManagers;
}
