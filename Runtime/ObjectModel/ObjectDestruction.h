#pragma once
// Destroying objects at run time. Scripts and engine code go through DestroyObjectChecked, which
// refuses what the engine cannot survive (destroying twice, destroying inside physics or animation
// callbacks, destroying a game object mid-activation, destroying a Transform alone, removing a
// component that others need) and otherwise tears the object down in a fixed order: deactivation,
// will-destroy notifications, removal from the game object, destruction. Every refusal is logged as
// an error and leaves the object as it was.
//
// A game object goes with its whole subtree: its objects leave the instance-ID table on the main
// thread, in batches of at most 256, and their destructors run on the "BatchDeleteObjects" thread
// (each destructor frees only its object's own memory; unlinking happened on the main thread).
// While no worker runs (before engine start, in tools and tests) a submitted batch is freed at once
// on the calling thread. Main thread only, except the worker itself.

#include <cstdint>
#include <string>

class Component;
class GameObject;
class Object;

// The guarded destruction; null does nothing. Forced skips the dependency test only (the physics
// code destroys broken joints with it); a Transform or RectTransform is refused even when forced.
void DestroyObjectChecked(Object* object, bool forced);
// True when the component may leave its game object; false with the reason in `error` (when given).
// A component on no game object, or not in its game object's list, is refused with `error` untouched.
bool CanDestroyComponent(Component& component, std::string* error);
// Destroys a game object with its subtree; only after DestroyObjectChecked's game-object checks.
// An object of the subtree that is being activated is detached and survives with its own subtree.
void DestroyGameObjectHierarchy(GameObject& gameObject);
// Schedules DestroyObjectChecked (object, not forced) after `delay` seconds through the delayed
// calls (mode 67: fixed and frame passes, and when the calls are cleared). Nothing without a
// delayed-call manager.
void DestroyObjectDelayed(Object* object, float delay);

// The scripting bridge says whether a script component's own will-destroy step already ran (its
// OnDestroy); null restores the default, which answers false.
using ScriptWillDestroyQuery = bool (*)(const Component& scriptComponent);
void SetScriptWillDestroyQuery(ScriptWillDestroyQuery query);

// ---- batch deletion ----

// One batch being filled on the main thread. The pointers wait here and are copied into the
// worker's stream at submit, so a destruction nested inside a collection (a notification handler
// destroying other objects) cannot hand the worker a half-filled batch.
struct DeleteBatch
{
    static constexpr int kMaxObjects = 256;
    int capacity = 0;
    int count = 0;
    Object* objects[kMaxObjects];
};

// Starts a batch sized for min(expected, 256) objects.
void BatchDeleteBegin(DeleteBatch& batch, int expectedCount);
// Adds an object (null allowed), making a persistent one unpersistent first; a full batch is
// submitted and a new batch of 256 begun.
void BatchDeleteAdd(DeleteBatch& batch, Object* object);
// Unregisters every object of the batch under the object-map lock (from then on none can be found
// by instance ID), then hands the batch to the worker, its empty slots null.
void BatchDeleteSubmit(DeleteBatch& batch);
// Unloading: each ID is looked up in memory (absent ones give null slots), in chunks of 256.
void BatchDeleteByInstanceIDs(const int32_t* instanceIDs, int count);

// Engine start-up and shutdown of the worker. Stopping waits until every submitted batch is freed.
// Starting twice is refused (false); stopping a worker that does not run does nothing.
bool CreateBatchDeleteThread();
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();

// Diagnostics and tests: told of every submitted batch (slots written, objects among them), on the
// main thread; null removes it.
using BatchDeleteSubmitObserver = void (*)(int slotCount, int objectCount);
void SetBatchDeleteSubmitObserver(BatchDeleteSubmitObserver observer);
