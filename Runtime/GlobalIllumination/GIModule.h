#pragma once
// The GI module: brought up and torn down by the static start-up table (order 0). It owns the
// kit's allocator, the GI manager and the runtime manager. Main thread only.

class EnlightenRuntimeManager;
class GIManager;

void GIModuleInitialize();
int GIModuleCleanup();

bool HasGIManager();
GIManager* GetGIManager();
void CreateGIManager();
void DestroyGIManager();

bool HasEnlightenRuntimeManager();
EnlightenRuntimeManager* GetEnlightenRuntimeManager();

// The player's calls, guarded by HasGIManager: the start-up load ("mainData"), a level's path,
// and the clean-up of all objects.
void GIPlayerNotifyMainDataLoaded(const char* path);
void GIPlayerNotifyLevelLoaded(const char* levelPath);
void GIPlayerStopRuntimeManagers();
