#pragma once
// The order in which the engine's core services start (without graphics), and the enumeration of
// the loaded levels' game objects that level replacement destroys.
//
// The steps that belong to subsystems above this one (the temporary render-texture pool, the
// screen manager, the GUI event manager) are hooks their owners install; unset ones are skipped.

#include <cstdint>
#include <vector>

struct EngineInitializationHooks
{
    void (*createTempBufferPool)();
    void (*createScreenManager)();
    void (*createGUIEventManager)();
};

// Installs the hooks (copied); null removes them.
void SetEngineInitializationHooks(const EngineInitializationHooks* hooks);
// The installed hooks, so an owner can set its own and keep the others.
const EngineInitializationHooks& GetEngineInitializationHooks();

// Starts the core services in their fixed order: main thread, the batch-delete thread, class
// registration and the class table, the asynchronous read manager, the message handlers, the
// manager names, the temporary buffer pool, the modules' initialise callbacks, the screen manager,
// the GUI event manager, the classes' post-initialise callbacks. Runs once per process; later calls
// do nothing. Returns 1.
int InitializeEngineNoGraphics();
// True once InitializeEngineNoGraphics has run.
bool IsEngineInitialized();

// Appends the instance ID of every GameObject in memory that is neither persistent (flag bit 20)
// nor carries hide-flag value 4 (flag bit 16): the objects of the loaded levels.
void CollectSceneGameObjects(std::vector<int32_t>& out);
