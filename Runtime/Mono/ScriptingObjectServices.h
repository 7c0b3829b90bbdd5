#pragma once
// Where engine objects and managed objects meet: the one wrapper of each native object, wrappers
// by instance ID and of native records, the engine class of a scripting class, destruction
// requested by scripts, the enumeration of all objects of a managed type, the log format of a
// script exception, and counted attachment of native threads to the runtime.
//
// Binding and the direct-read wrapper look-up take the object-map lock; the thread table has a
// mutex of its own; everything else runs on the main thread.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <string>

class Object;

// Null for null; the bound wrapper; null for a script behaviour (class 114) without instance;
// otherwise a new wrapper of the scripting class of the object's class or nearest base, bound to
// it (null when no such class is registered).
ScriptingObjectPtr ScriptingWrapperFor(Object* object);
// Under the object-map lock: an object that has a wrapper keeps it (returned; `wrapper` stays
// unbound); otherwise `wrapper` gets the object's pointer and instance ID and the object holds it
// through a strong handle. Returns the object's wrapper.
ScriptingObjectPtr BindScriptingObject(ScriptingObjectPtr wrapper, Object* object);
// 0 gives null. Without directRead the object is dereferenced (loaded when needed); with it, the
// object map is asked under its lock and, failing that, the persistent manager reads the object.
ScriptingObjectPtr ScriptingWrapperForInstanceID(int instanceID, bool directRead);

// A native record with a managed face starts with the handle of its wrapper; the wrapper keeps the
// record's address in the word after its header.
struct TrackedReferenceBase
{
    ScriptingGCHandle m_MonoObjectReference = 0;
};
// The record's live wrapper, or a new one of `klass` bound to it. Null for a null record.
ScriptingObjectPtr TrackedReferenceWrapperFor(TrackedReferenceBase* record, ScriptingClassPtr klass);

// The engine class of a scripting class deriving from the scripting API's Object, else -1.
int GetClassIDForScriptingClass(ScriptingClassPtr klass);

// Destroy from a script: objects (and their direct children's) behaviours stop at once for a zero
// delay; destruction is scheduled through the delayed calls.
void DestroyObjectFromScript(int instanceID, float delay);
void DestroyObjectImmediateFromScript(Object* object);
// Null does nothing.
void UnloadAssetFromScript(Object* object);

// Every live object of the managed type (a System.Type object) as a managed array ordered by
// instance ID; mode 1 leaves out what is not in an active scene, mode 2 also hidden objects. Null
// (and an error) for a type that is not an engine object type.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode);
// How many object pointers FindAllObjectsOfType keeps on the stack before it allocates.
constexpr int kFindAllObjectsStackEntries = 496;

// Whether a component without an active game object is a script whose script asset is of the
// scriptable-object kind (such objects count as found). Installed by the scene scripting bridge; the
// default answers false. Null restores the default.
using ScriptableObjectQuery = bool (*)(const Object& object);
void SetScriptableObjectQuery(ScriptableObjectQuery query);

// One log entry (log type exception) with the exception's message, prefixed when `prefix` is not
// empty, and its stack trace, against the object of `instanceID`.
void LogScriptingException(ScriptingExceptionPtr exception, int instanceID, const char* prefix);
// The same with no prefix, shaped for ScriptingManagerHooks::logException.
void LogScriptingExceptionHook(ScriptingExceptionPtr exception, int instanceID);
// Told of every script exception logged above, with the final message and the context object the
// log output does not show (tools and tests); null removes it.
using ScriptingExceptionLogObserver = void (*)(const std::string& message, const std::string& stackTrace,
                                               int instanceID);
void SetScriptingExceptionLogObserver(ScriptingExceptionLogObserver observer);

// Counted attachment for native threads of the platform glue: at most 4 threads at once; a fifth
// gets null. Detach answers whether the calling thread had a slot; the last detach leaves the
// runtime.
ScriptingThreadPtr ScriptingThreadAttachCounted();
bool ScriptingThreadDetachCounted();

std::string StringConcat(const char* a, const char* b);
