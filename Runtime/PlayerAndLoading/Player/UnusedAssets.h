#pragma once
// Unused-asset collection: a tracing pass over the engine's object graph that destroys every loaded
// object nothing in the running game reaches. Roots: scene components and behaviours, the global
// managers, objects with hide flag 32 (don't unload) and, when asked, every engine object that a
// script object refers to. Scene game objects, transforms and asset bundles are never unloaded.
// Main thread only; runs as the last step of the unused-asset operation.

#include <cstdint>

class GenericSlowGarbageCollector;

// One collection; prints the unloading and the timing lines.
void UnloadUnusedAssets(bool includeScriptingReferences);
// Marks one reference during a collection (also how the scripting scan reports what scripts hold).
void GarbageCollectorMarkInstanceID(int32_t instanceID, GenericSlowGarbageCollector& collector);

// The result of the last collection (tests and the profiler).
struct UnusedAssetsReport
{
    int unloadedCount = 0;
    int loadedCountAfter = 0;
};
const UnusedAssetsReport& GetLastUnusedAssetsReport();
