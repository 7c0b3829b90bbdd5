#pragma once
// Joining loaded objects to the running world, and the player's one-time engine start with
// graphics. Modes of a loaded batch: 0 a level joined to the current one (the player's level
// integration), 1 a level, 2 the main data.
//
// The player's level integration (PlayerIntegrateLoadedLevel) destroys the current level first
// (UnloadCurrentLevel), then joins the new objects (PostLoadAdditional). A level-load operation
// runs PostLoadLevel for its objects, then PostLoadMainData when it loaded the main data.
// Main thread only.

#include <cstdint>
#include <string>

class AfterLoadQueue;

// Calls into systems that the loading pipeline does not own; empty until those systems fill them.
struct LevelIntegrationHooks
{
    // RefreshAfterLoad.
    void (*collectTemporaryRenderBuffers)() = nullptr;
    void (*invalidateGraphicsState)() = nullptr;
    void (*updateAllRenderers)() = nullptr;
    void (*applyQualitySettings)() = nullptr;
    // PostLoadMainData: tells the realtime-GI listeners that the main data was loaded (only
    // called when a GI manager exists).
    void (*notifyGIMainDataLoaded)(const char* path) = nullptr;
    // IntegrateLightmapSettings: the loaded objects' lightmaps joined to the current settings.
    void (*integrateLightmapSettings)(AfterLoadQueue& loadedObjects) = nullptr;
    // PlayerInitEngineVersionLog, in its order.
    void (*createJobScheduler)() = nullptr;
    void (*createShaderStaticTables)() = nullptr;
    void (*loadBuiltinErrorShader)() = nullptr;
    void (*warmupPreloadedShaderVariants)() = nullptr;
};
LevelIntegrationHooks& GetLevelIntegrationHooks();

// One-time engine start of the player's graphics initialisation: prints
// "Initialize engine version: %s\n", the built-in resources and the graphics hooks, then the "did
// initialize graphics" callbacks. Later calls return at once. The classes and message tables are
// InitializeEngineNoGraphics's, which runs first.
bool PlayerInitEngineVersionLog();
bool IsEngineVersionLogInitialized();
// Tests: lets PlayerInitEngineVersionLog run again.
void ResetEngineVersionLogForTests();
// The engine's version text.
const char* GetEngineVersionString();

// Registers the batch, awakes it (mode 1), joins its lightmaps.
void PostLoadLevel(const std::string& path, AfterLoadQueue& loadedObjects, int mode = 1);
// Callback list 3, the after-load pass in order, callback list 4.
void AwakeLoadedObjects(const std::string& path, AfterLoadQueue& loadedObjects, int mode);
// Registers the batch, fills the global manager table from it, awakes it as "mainData" (mode 2),
// refreshes without its first two steps and tells the GI listeners.
void PostLoadMainData(AfterLoadQueue& loadedObjects);
// Registers, fills managers, awakes (mode 0), refreshes.
void PostLoadAdditional(const std::string& path, AfterLoadQueue& loadedObjects);
// The after-load refresh; skipFirstSteps leaves out the callback list 5 and the buffer collection.
void RefreshAfterLoad(bool skipFirstSteps = false);
void IntegrateLightmapSettings(AfterLoadQueue& loadedObjects);
// A loaded renderer's lightmap index once the loaded lightmaps follow the current ones: raised by
// the current count, except 0xFFFE and 0xFFFF (no lightmap, not lightmapped), which never move.
uint16_t OffsetLoadedLightmapIndex(uint16_t index, int currentLightmapCount);

// Destroys the current level's objects and level managers; prints "UnloadTime: %f ms\n".
void UnloadCurrentLevel();
// Mode 0 of the level integration: UnloadCurrentLevel, then PostLoadAdditional for the new objects.
void PlayerIntegrateLoadedLevel(const std::string& path, AfterLoadQueue& loadedObjects);

// The player's platform value (8).
int GetRuntimePlatform();
bool IsPlatformValue3To5(int platform);
// Start-up, before any allocation: the memory label identifiers table gets 0 to 101.
void InitializeMemoryLabelTable();
// The table (102 entries).
const int* GetMemoryLabelTable();
