#pragma once
// The GI module: brought up and torn down by the static start-up table (order 0). It owns the
// kit's allocator and the GI manager (the runtime manager joins them with its own issue). Main
// thread only.

class GIManager;

void GIModuleInitialize();
int GIModuleCleanup();

bool HasGIManager();
GIManager* GetGIManager();
void CreateGIManager();
void DestroyGIManager();

// The runtime manager does not exist yet: always false.
bool HasEnlightenRuntimeManager();

// The player's calls, guarded by HasGIManager: the start-up load ("mainData"), a level's path,
// and the clean-up of all objects.
void GIPlayerNotifyMainDataLoaded(const char* path);
void GIPlayerNotifyLevelLoaded(const char* levelPath);
void GIPlayerStopRuntimeManagers();
