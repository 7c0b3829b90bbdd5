#pragma once
// The engine's shutdown at quit, in its fixed order: rendering finished, every object and manager
// destroyed (PlayerCleanupManagers), the message table, the classes' and the modules' clean-up,
// then the process-wide services. Main thread, once.

// The steps around the object destruction. The defaults are the engine's own steps; the ones of
// systems this layer does not own are empty until those systems fill them. Tests replace them to
// see the order.
struct PlayerShutdownSteps
{
    void (*finishRendering)();            // only when a graphics device exists (the system sets it)
    void (*destroyMessageTable)();
    void (*cleanupClasses)();             // the classes' clean-up callbacks and their registry
    void (*cleanupModules)();             // the module table made sure, then its clean-up list
    void (*releaseLightingGpuObjects)();  // only when a device exists
    void (*freeShaderStaticData)();
    // Left empty by the player: the graphics resources keep their texture-name map and globals in
    // static storage that the process frees at exit, and a map freed here would outlive no one.
    void (*freeGraphicsResourceMap)();
    void (*destroyGUIEventManager)();
    void (*stopBatchDeleteThread)();
    void (*destroyJobScheduler)();
    // Left empty by the player: the object registry is emptied by the destruction passes, and
    // nothing looks it up after them.
    void (*resetObjectRegistry)();
    void (*deleteGraphicsResourcesGlobal)(); // left empty: as freeGraphicsResourceMap
    // Left empty by the player: the log stays usable to the very end (exit-time reports use it).
    void (*deleteLoggingGlobal)();
};
PlayerShutdownSteps& GetPlayerShutdownSteps();
// Puts the default steps back.
void ResetPlayerShutdownSteps();

// Calls of PlayerCleanupManagers into other systems; empty until they fill them.
struct PlayerCleanupHooks
{
    void (*stopGIRuntimeManagers)();
    void (*cleanupTextRendering)();
    void (*flushTemporaryBufferPool)();
    void (*clearShaderGlobalState)();
    void (*invalidateMaterialPropertySheets)();
    void (*joinScreenshotWriter)();
};
PlayerCleanupHooks& GetPlayerCleanupHooks();

void PlayerShutdownEngine();
// Destroys the scene (game objects first, the ones not marked to survive first of all), then under
// the object-map lock every other object, the managers from the last index down to 1, and what is
// left (manager 0 among it).
void PlayerCleanupManagers();
