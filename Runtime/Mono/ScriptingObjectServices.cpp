/*
 * Pairs native engine objects with their managed wrappers and builds the script-facing operations
 * on that pairing: look-up by instance ID, destruction, enumeration and exception logging.
 * Wrappers made here for engine objects go through BindScriptingObject, which settles under the
 * object-map lock which wrapper an object keeps. FindAllObjectsOfType turns a managed type into an
 * engine class ID, filters the objects by mode and then checks the class of each wrapper. The
 * thread table is separate state under its own mutex, and a thread gets its slot freed only by
 * balancing attaches with detaches.
 */
#include "Runtime/Mono/ScriptingObjectServices.h"

#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStackTrace.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t kHiddenObjectFlag = 0x10000;
constexpr int kScriptingExceptionLogMode = 0x20104;

ScriptingClassPtr EngineAssemblyClass(const char* name)
{
    return FindScriptingClass("OrvexEngine.dll", "OrvexEngine", name);
}

// While this default is installed, mode 1 leaves out every component that has no active game
// object.
bool DefaultScriptableObjectQuery(const Object&)
{
    return false;
}

// Never null, because the setter swaps null for the default; KeptByMode therefore calls it without
// a test.
ScriptableObjectQuery g_ScriptableObjectQuery = &DefaultScriptableObjectQuery;
ScriptingExceptionLogObserver g_ExceptionLogObserver = nullptr;

// Touches only the components on this one game object; children are the caller's business.
// Components that are not behaviours have no enabled state to clear here and are passed over.
void DisableBehavioursOf(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.IsDerivedFromClassID(Behaviour::kClassID))
            static_cast<Behaviour&>(component).SetEnabled(false);
    }
}

// Mode 1 keeps only what a running scene shows; mode 2 also hidden objects.
bool KeptByMode(Object& object, int mode)
{
    // This test comes first so that it holds for modes 0 and 1 alike: flags of 0x10001 masked with
    // 0x10000 are non-zero, so the object is dropped unless the mode is 2.
    if ((object.GetObjectFlags() & kHiddenObjectFlag) != 0 && mode != 2)
        return false;
    if (mode != 1)
        return true;
    // Persistent objects belong to files, not to the running scene, so mode 1 drops them before
    // looking at any active state.
    if (object.IsPersistent())
        return false;
    if (object.IsDerivedFromClassID(GameObject::kClassID))
        return static_cast<GameObject&>(object).IsActiveInHierarchy();
    if (object.IsDerivedFromClassID(kComponentClassID))
    {
        const Component& component = static_cast<Component&>(object);
        GameObject* owner = component.GetGameObjectPtr();
        // An active owner is enough to keep the component. Only without one does the installed
        // query decide, since a scriptable object is stored as a component that has no game
        // object.
        if (owner == nullptr || !owner->IsActiveInHierarchy())
            return g_ScriptableObjectQuery(object);
    }
    return true;
}

// The counted attachments of the platform glue's threads.
struct AttachSlot
{
    // Meaningful only while count is above zero.
    std::thread::id thread;
    ScriptingThreadPtr handle = nullptr;
    // Attaches not yet matched by a detach; zero marks the slot as free.
    int count = 0;
};
constexpr int kAttachSlotCount = 4;
// Guards g_AttachSlots, and stays held across the runtime's own attach and detach calls.
std::mutex g_AttachMutex;
AttachSlot g_AttachSlots[kAttachSlotCount];
} // namespace

// The test and the binding form one step under the lock. If two threads each made a wrapper for
// the same object, the second gets the first one's back and its own stays unbound, so callers must
// go on with the returned wrapper, not the one they passed in. The object must not be null.
ScriptingObjectPtr BindScriptingObject(ScriptingObjectPtr wrapper, Object* object)
{
    LockObjectMap();
    ScriptingObjectPtr bound = object->GetManagedWrapper();
    if (bound == nullptr)
    {
        // Pointer and ID go in before the object is given the wrapper, so whoever obtains it from
        // the object finds both filled.
        ScriptingObjectSetCachedPtr(wrapper, object);
        ScriptingObjectSetInstanceID(wrapper, object->GetInstanceID());
        object->SetManagedWrapper(wrapper);
        bound = wrapper;
    }
    UnlockObjectMap();
    return bound;
}

ScriptingObjectPtr ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // Shortcut for the common case, taken without locking here; BindScriptingObject looks again
    // under the lock before it binds anything.
    if (ScriptingObjectPtr wrapper = object->GetManagedWrapper())
        return wrapper;
    // A script behaviour's wrapper is its script instance, made only by the behaviour itself.
    if (object->GetClassID() == kMonoBehaviourClassID)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingObjectNewForClassID(object->GetClassID());
    if (wrapper == nullptr)
        return nullptr;
    return BindScriptingObject(wrapper, object);
}

// A direct read tries three sources in order: objects in memory, completed objects still pending,
// and last a read by ID. The first that yields an object decides the result.
ScriptingObjectPtr ScriptingWrapperForInstanceID(int instanceID, bool directRead)
{
    if (instanceID == 0)
        return nullptr;
    if (!directRead)
        return ScriptingWrapperFor(PPtrDereference(instanceID));

    // The loading thread comes here too: the look-up and the wrapper read happen under the lock
    // (recursive, so the binding inside takes it again).
    LockObjectMap();
    Object* object = FindObjectInMemory(instanceID);
    ScriptingObjectPtr wrapper = object ? ScriptingWrapperFor(object) : nullptr;
    UnlockObjectMap();
    // Tests the object and not the wrapper: an object already in memory that has no wrapper gives
    // null, and reading it again would not help.
    if (object != nullptr)
        return wrapper;
    // Pending objects are asked without the map's lock: producing one binds its script under the
    // pending lock and then takes the map's, so holding the map's here could deadlock.
    if (PersistentManagerInterface* manager = GetPersistentManagerPtr())
        if (Object* completed = manager->FindCompletedPendingObject(instanceID))
            return ScriptingWrapperFor(completed);
    Object* read = ObjectFromInstanceIDOrRead(instanceID, 1);
    ScriptingObjectPtr made = ScriptingWrapperFor(read);
    // A script behaviour produced by this read has no script instance until it is read itself:
    // the object being read is read again then, and the reference resolves.
    if (made == nullptr && read != nullptr && read->GetClassID() == kMonoBehaviourClassID)
        if (PersistentManagerInterface* manager = GetPersistentManagerPtr())
            manager->ReadCurrentObjectAgainLater();
    return made;
}

// The class counts only when a wrapper has to be made; a live wrapper is returned whatever class
// is asked for.
ScriptingObjectPtr TrackedReferenceWrapperFor(TrackedReferenceBase* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    if (record->m_MonoObjectReference != 0)
    {
        if (ScriptingObjectPtr target = ScriptingGCHandleGetTarget(record->m_MonoObjectReference))
            return target;
        // The handle's target is gone. The handle itself is still allocated and must be freed
        // before the field is overwritten, or each renewal would leak one.
        ScriptingGCHandleFree(record->m_MonoObjectReference);
        record->m_MonoObjectReference = 0;
    }
    ScriptingObjectPtr wrapper = ScriptingObjectNew(klass);
    if (wrapper == nullptr)
        return nullptr;
    void* address = record;
    // Copies the address itself, not the record, into the word behind the object header.
    std::memcpy(reinterpret_cast<char*>(wrapper) + Managed::kObjectHeaderSize, &address, sizeof(address));
    record->m_MonoObjectReference = ScriptingGCHandleNew(wrapper);
    return wrapper;
}

// Climbs from the class towards its bases until a name matches an engine class of the same kind. A
// script class Enemy deriving from MonoBehaviour has no engine class of its own name, so the next
// step finds MonoBehaviour and returns its ID.
int GetClassIDForScriptingClass(ScriptingClassPtr klass)
{
    ScriptingClassPtr objectClass = EngineAssemblyClass("Object");
    if (klass == nullptr || objectClass == nullptr)
        return -1;
    ScriptingClassPtr monoBehaviourClass = EngineAssemblyClass("MonoBehaviour");
    ScriptingClassPtr scriptableObjectClass = EngineAssemblyClass("ScriptableObject");
    for (ScriptingClassPtr c = klass; c != nullptr && ScriptingClassIsSubclassOf(c, objectClass);
         c = ScriptingClassGetParent(c))
    {
        const char* name = ScriptingClassGetName(c);
        // Scriptable objects share the engine class of script behaviours. The namespace is
        // compared too, so a user's class of the same name elsewhere is not renamed.
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(ScriptingClassGetNamespace(c), "OrvexEngine") == 0)
            name = "MonoBehaviour";
        const int classID = ClassIDFromName(name);
        if (classID < 0 || classID >= kClassIDCount)
            continue;
        const bool scriptIsBehaviour = (monoBehaviourClass && ScriptingClassIsSubclassOf(c, monoBehaviourClass)) ||
                                       (scriptableObjectClass && ScriptingClassIsSubclassOf(c, scriptableObjectClass));
        // A script class named like an engine class (a "Transform" behaviour) is not that class.
        if (scriptIsBehaviour == IsDerivedFrom(classID, kMonoBehaviourClassID))
            return classID;
    }
    return -1;
}

void DestroyObjectFromScript(int instanceID, float delay)
{
    if (!IsWorldPlaying())
    {
        LogMessage("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                   "really want to destroy something in edit mode. Since this will destroy objects permanently.",
                   0, __FILE__, __LINE__, kLogError, 0);
        return;
    }
    // The object may already be gone when a script asks again; that is not an error.
    Object* object = PPtrDereference(instanceID);
    if (object == nullptr)
        return;
    // A negative delay counts as zero here. With a positive one the behaviours keep running until
    // the destruction is due.
    if (delay <= 0.0f)
    {
        // Stop the scripts this frame already; the objects themselves go at the scheduled time.
        if (object->IsDerivedFromClassID(Behaviour::kClassID))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFromClassID(GameObject::kClassID))
        {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            DisableBehavioursOf(gameObject);
            // Goes one level down only: behaviours of grandchildren are not disabled in this step.
            if (Transform* transform = gameObject.QueryTransform())
                for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                    if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        DisableBehavioursOf(*child);
        }
    }
    DestroyObjectDelayed(object, delay);
}

// Has no play-mode test, unlike DestroyObjectFromScript, which points edit-mode callers to
// immediate destruction.
void DestroyObjectImmediateFromScript(Object* object)
{
    DestroyObjectChecked(object, false);
}

void UnloadAssetFromScript(Object* object)
{
    if (object == nullptr)
        return;
    // An asset read from a file leaves memory only: the file keeps it under its mapping, so its next
    // use (a resource load by path among them) reads it again under the same ID. Ending the mapping
    // would lose the asset for good.
    if (object->IsPersistent() && !object->IsDerivedFromClassID(kGameObjectClassID) &&
        !object->IsDerivedFromClassID(kComponentClassID))
    {
        DestroySingleObject(object);
        return;
    }
    // Game objects, components and objects that were never persistent end up here.
    DestroyObjectWithInstanceID(object->GetInstanceID());
}

void SetScriptableObjectQuery(ScriptableObjectQuery query)
{
    g_ScriptableObjectQuery = query ? query : &DefaultScriptableObjectQuery;
}

// Works in two passes because the number of results is known only after filtering: wrappers are
// gathered in a buffer first, then copied into a managed array of exactly that size. No match
// gives an empty array, while null is kept for a bad type.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
    {
        LogMessage("FindAllObjectsOfType: Invalid Type", 0, __FILE__, __LINE__, kLogError, 0);
        return nullptr;
    }
    const int classID = GetClassIDForScriptingClass(klass);
    if (classID == -1)
    {
        std::string message = "FindAllObjectsOfType: The type has to be derived from OrvexEngine.Object. Type is ";
        message += ScriptingClassGetName(klass);
        message += ".";
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogError, 0);
        return nullptr;
    }

    // The list holds IDs and not pointers, so an ID that no longer leads to an object is simply
    // skipped in the loop below.
    std::vector<int32_t> instanceIDs;
    FindObjectIDsOfType(classID, &instanceIDs, true);
    const int count = int(instanceIDs.size());

    // 496 pointers on the stack (3,968 bytes with 8-byte pointers); beyond that, temporary memory.
    // The collector does not scan that memory, but every wrapper kept here is bound, so its
    // object's strong handle keeps it alive.
    ScriptingObjectPtr stackWrappers[kFindAllObjectsStackEntries];
    ScriptingObjectPtr* wrappers = stackWrappers;
    // Exactly 496 IDs still fit on the stack; 497 are the first to allocate.
    if (count > kFindAllObjectsStackEntries)
        wrappers = static_cast<ScriptingObjectPtr*>(NewWithLabel(sizeof(ScriptingObjectPtr) * size_t(count),
                                                                 kMemTempAlloc, true, 16, __FILE__, __LINE__));

    // Each ID adds at most one wrapper, so this never passes count and the buffer cannot overflow.
    int taken = 0;
    for (int32_t id : instanceIDs)
    {
        Object* object = PPtrDereference(id);
        if (object == nullptr || !KeptByMode(*object, mode))
            continue;
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        // The class ID only narrows the search to an engine class. Asked for a script class Enemy,
        // the list holds script behaviours of every kind, and this test keeps those that are an
        // Enemy.
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            wrappers[taken++] = wrapper;
    }

    ScriptingArrayPtr result = ScriptingArrayNew(klass, taken);
    for (int i = 0; i < taken; ++i)
        ScriptingArraySetElement(result, i, wrappers[i]);
    // Only the allocated buffer is freed, under the label it was allocated with.
    if (wrappers != stackWrappers)
        FreeWithLabel(wrappers, kMemTempAlloc);
    return result;
}


void LogScriptingException(ScriptingExceptionPtr exception, int instanceID, const char* prefix)
{
    if (exception == nullptr)
        return;
    ScriptingExceptionInfo info;
    ExtractExceptionStackTrace(exception, info);
    if (prefix != nullptr && prefix[0] != '\0')
        info.message = std::string(prefix) + info.message;
    // Straight to the output: the message hook would add the engine's current stack, not the script's.
    LogMessageOutput(info.message.c_str(), info.processedStackTrace.c_str(), info.stackTrace.c_str(),
                     info.errorNumber, info.file.c_str(), info.line, kScriptingExceptionLogMode, instanceID);
    // Runs after the log entry is written and sees the message with its prefix already added.
    if (g_ExceptionLogObserver != nullptr)
        g_ExceptionLogObserver(info.message, info.processedStackTrace, instanceID);
}

void SetScriptingExceptionLogObserver(ScriptingExceptionLogObserver observer)
{
    g_ExceptionLogObserver = observer;
}

void LogScriptingExceptionHook(ScriptingExceptionPtr exception, int instanceID)
{
    LogScriptingException(exception, instanceID, "");
}

ScriptingThreadPtr ScriptingThreadAttachCounted()
{
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(g_AttachMutex);
    AttachSlot* empty = nullptr;
    // The search does not stop at the first free slot, because the thread's own slot may lie
    // behind it. With slot 0 free and slot 1 owned by the caller, stopping early would attach the
    // thread twice.
    for (AttachSlot& slot : g_AttachSlots)
    {
        if (slot.count > 0 && slot.thread == self)
        {
            ++slot.count;
            return slot.handle;
        }
        if (slot.count == 0 && empty == nullptr)
            empty = &slot;
    }
    if (empty == nullptr)
        return nullptr;
    empty->thread = self;
    empty->handle = ScriptingThreadAttach();
    empty->count = 1;
    return empty->handle;
}

// Only the attaching thread can find its slot, so the handle is detached by the thread it belongs
// to. After two attaches the first detach lowers the count to 1 and leaves the thread attached;
// the second reaches 0 and detaches it. Both return true, a third returns false.
bool ScriptingThreadDetachCounted()
{
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(g_AttachMutex);
    for (AttachSlot& slot : g_AttachSlots)
    {
        if (slot.count == 0 || slot.thread != self)
            continue;
        if (--slot.count == 0)
        {
            ScriptingThreadDetach(slot.handle);
            slot = AttachSlot();
        }
        return true;
    }
    return false;
}

// A null argument counts as empty text, so two nulls give an empty string.
std::string StringConcat(const char* a, const char* b)
{
    std::string out = a ? a : "";
    out += b ? b : "";
    return out;
}
