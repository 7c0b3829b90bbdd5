#pragma once
// Object: the base of every engine object (assets, components, game objects, managers), the class
// registry with its derivation matrix, instance IDs and the instance-ID map, and destruction.
//
// Instance IDs: 0 is no object; runtime objects get even negative IDs (-12, -14, ...); loaded
// objects get positive IDs from the persistent manager; -1 and -2 are the map's reserved keys.
//
// Declaring a class (header):   class Foo : public Bar { ORVEX_OBJECT_CLASS(Foo, Bar, 123, false) ... };
// Implementing it (.cpp):       ORVEX_IMPLEMENT_OBJECT_CLASS(Foo)
// With serialized fields, also  ORVEX_DECLARE_TRANSFER in the class and ORVEX_IMPLEMENT_TRANSFER(Foo)
// plus the template Foo::Transfer (which calls Super::Transfer first) in the .cpp.
// A class's entry for the registration lists: ORVEX_CLASS_REGISTRATION(Foo) (or a ClassRegistration
// filled by hand) handed to RegisterClassRegistration / RegisterClassCallbacks.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

class TypeTreeTransfer;
class StreamReadTransfer;
class StreamReadSwappedTransfer;
class StreamWriteTransfer;
class RemapPPtrTransfer;
class SafeReadTransfer;
class Object;
namespace Managed
{
struct ObjectHeader;
}
template <typename T, size_t Alignment> class dynamic_array;

// How ProduceObject enters a new object in the instance-ID map.
enum ObjectCreationMode : int
{
    kCreateObjectDefault = 0,            // from code: registered under the lock
    kCreateObjectFromNonMainThread = 1,  // background load: kept out of the map until integrated
    kCreateObjectDefaultNoLock = 2,      // the caller already holds ObjectMapMutex
};

constexpr int kClassIDCount = 301; // class IDs range over 0..300

using ObjectFactory = Object* (*)(MemLabelIdentifier label, ObjectCreationMode mode);
using ClassCallback = void (*)();
using ObjectEventCallbackFunction = void (*)(void* userData, Object* object, int eventCode);

// Event codes handed to the event callbacks.
enum ObjectEventCode : int
{
    kBecameVisibleEvent = 0,
    kBecameInvisibleEvent = 1,
    kWillDestroyEvent = 2,
    kAnimatorClearEvent = 3,
};

struct ClassInfo
{
    ClassInfo* base = nullptr;
    ObjectFactory factory = nullptr;
    int32_t classID = 0;
    std::string name;
    int32_t size = 0;
    bool isAbstract = false;
};

// One line of a class registration list.
struct ClassRegistration
{
    int32_t classID;
    ClassCallback registerClass;
    ClassCallback initializeClass;
    ClassCallback postInitializeClass;
    ClassCallback cleanupClass;
};

struct ObjectEventCallback
{
    void* userData;
    ObjectEventCallback* next;
    ObjectEventCallbackFunction callback;
};

class Object
{
public:
    using ScriptingObjectPtr = Managed::ObjectHeader*;
    static constexpr int kClassID = 0;
    static constexpr bool kIsAbstract = true;
    static const char* GetClassStringStatic() { return "Object"; }
    static int GetClassIDStatic() { return 0; }

    Object(MemLabelIdentifier label, ObjectCreationMode mode);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Called once the object has left the map, before its destructor.
    virtual void PrepareForDestroy();
    // After the object was loaded or created (mode 0 for objects made from code).
    virtual void AfterLoad(int mode);
    virtual void AfterLoadOnLoadingThread();
    // Repairs loaded data.
    virtual void CheckConsistency();
    // Restores the default field values.
    virtual void Reset();
    virtual void ResetWithContext();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool SkipInUnusedAssetScan() const;
    // Stores the low six bits at bits 14-19 of the flags word.
    virtual void SetHideFlags(int value);
    // Bytes of run-time memory beyond the object itself.
    virtual int GetExtraMemorySize() const;
    virtual int GetClassID() const;
    // Non-null: holds the wrapper with a strong GC handle. Null: detaches and frees the handle.
    virtual void SetManagedWrapper(ScriptingObjectPtr wrapper);
    virtual bool IsScriptComponent() const;
    virtual void TransferStreamWrite(StreamWriteTransfer& transfer);
    virtual void TransferStreamRead(StreamReadTransfer& transfer);
    virtual void TransferRemapPPtr(RemapPPtrTransfer& transfer);
    virtual void TransferTypeTree(TypeTreeTransfer& transfer);
    virtual void TransferStreamReadSwapped(StreamReadSwappedTransfer& transfer);
    virtual void TransferSafeRead(SafeReadTransfer& transfer);
    virtual void EmptyOperation();

    // Object transfers no fields; derived Transfer routines call it first all the same.
    template <class TransferFunction> void Transfer(TransferFunction&) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    // Only for the loading code and tests: assigns an ID without entering the map.
    void SetInstanceIDUnregistered(int32_t instanceID) { m_InstanceID = instanceID; }
    uint32_t GetObjectFlags() const { return m_ObjectFlags; }
    int GetCachedClassID() const { return int(m_ObjectFlags >> 21); }
    int GetHideFlags() const { return int((m_ObjectFlags >> 14) & 0x3F); }
    bool IsPersistent() const { return (m_ObjectFlags & (1u << 20)) != 0; }
    MemLabelIdentifier GetMemoryLabel() const { return MemLabelIdentifier(m_ObjectFlags & 0xFFF); }
    ScriptingObjectPtr GetManagedWrapper() const { return m_ManagedWrapper; }
    uint32_t GetScriptingGCHandle() const { return m_ScriptingGCHandle; }
    // The class name of the cached class ID.
    const char* GetClassName() const;
    bool IsDerivedFromClassID(int baseClassID) const;

    static void AllocateInstanceID(Object* object);
    static void CacheClassID(Object* object);
    // Caller holds ObjectMapMutex. An ID already present keeps its entry.
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDWithLock(Object* object);
    static void CacheClassIDAndRegister(Object* object);
    // The first step of every destruction; an entry that is another object is kept (and logged).
    static void UnregisterInstanceID(Object* object);
    static void SetPersistentFlag(Object* object, bool persistent);
    static MemLabelIdentifier MemLabelOf(const Object* object);

    static void AddEventCallback(Object* object, ObjectEventCallbackFunction callback, void* userData);
    static void RemoveEventCallback(Object* object, ObjectEventCallbackFunction callback, void* userData);
    static bool HasEventCallback(const Object* object, ObjectEventCallbackFunction callback, void* userData);
    static void InvokeEventCallbacks(Object* object, int eventCode);

    // ProduceObject.
    static Object* Produce(int classID, int32_t instanceID, MemLabelIdentifier label, ObjectCreationMode mode);
    static void RegisterClass();

private:
    int32_t m_InstanceID = 0;
    uint32_t m_ObjectFlags = 0;
    ObjectEventCallback* m_EventCallbacks = nullptr;
    uint32_t m_ScriptingGCHandle = 0;
    ScriptingObjectPtr m_ManagedWrapper = nullptr;
};

// Instance IDs and lookup.
void LockObjectMap();
void UnlockObjectMap();
// The next runtime ID the counter will give is (counter - 2).
int32_t GetNextRuntimeInstanceIDCounter();
// Moves the counter to -10000 unless it is already below -9999 (after the global managers loaded).
void LimitRuntimeInstanceIDCounter();
// Restarts the counter (tests that check the exact runtime IDs; no live runtime object may remain).
void SetNextRuntimeInstanceIDCounter(int32_t counter);
// PPtr::Dereference: 0 gives null; the live object, else ObjectFromIdLoad.
Object* PPtrDereference(int32_t instanceID);
// The same without the early test for 0.
Object* PPtrDereferenceOrLoad(int32_t instanceID);
// IDs of 0 and below give null, without asking the persistent manager.
Object* ObjectFromIdLoad(int32_t instanceID);
Object* ObjectFromInstanceIDLocked(int32_t instanceID, bool locked);
Object* ObjectFromInstanceIDOrRead(int32_t instanceID, int mode);
bool InstanceIDExists(int32_t instanceID);
// The live object of an ID, looked up under the object-map lock; never loads and never asks the
// persistent manager (0, -1 and -2 give null).
Object* FindObjectInMemory(int32_t instanceID);
// Sets to 0 every entry whose ID is live.
void RemoveLiveInstanceIDs(int32_t* instanceIDs, int count);
struct SerializedIdentifier;
void InstanceIDToSerializedIdentifierViaManager(int32_t instanceID, SerializedIdentifier& outIdentifier);
void SerializedIdentifierToInstanceIDViaManager(const SerializedIdentifier& identifier, int32_t& outInstanceID);
// The map's bucket count (tests).
size_t GetInstanceIDMapBucketCount();
size_t GetLiveObjectCount();

template <class T> T* DereferenceAs(int32_t instanceID)
{
    Object* o = PPtrDereference(instanceID);
    return (o != nullptr && o->IsDerivedFromClassID(T::kClassID)) ? static_cast<T*>(o) : nullptr;
}

// After-load work (registering loaded objects, AfterLoad, CheckConsistency) belongs to the
// integrating thread, never to a thread in the middle of a read or to a loading thread: such a
// thread marks itself with this scope (nested scopes count). The preload thread holds one for its
// whole life.
class AfterLoadForbiddenScope
{
public:
    AfterLoadForbiddenScope();
    ~AfterLoadForbiddenScope();
    AfterLoadForbiddenScope(const AfterLoadForbiddenScope&) = delete;
    AfterLoadForbiddenScope& operator=(const AfterLoadForbiddenScope&) = delete;
};
// False while the calling thread holds an AfterLoadForbiddenScope.
bool IsAfterLoadAllowedOnThisThread();

// The one way a transfer turns a stored reference into a pointer while it reads. In a read by the
// persistent manager (the transfer flags carry kLoadByPersistentManager) the object comes from its
// in-read path: live, pending, or produced now and read before the load hands anything over, so
// the order in which a file stores its objects does not matter and nothing is integrated in the
// middle of a read. Any other read (memory streams, remapping) dereferences, loading when needed.
Object* ResolveReferenceOnRead(int32_t instanceID, uint32_t transferFlags);
template <class T> T* ResolveReferenceOnReadAs(int32_t instanceID, uint32_t transferFlags)
{
    Object* o = ResolveReferenceOnRead(instanceID, transferFlags);
    return (o != nullptr && o->IsDerivedFromClassID(T::kClassID)) ? static_cast<T*>(o) : nullptr;
}

// Class registry.
void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initializeClass,
                            ClassCallback postInitializeClass, ClassCallback cleanupClass);
inline void RegisterClassRegistration(const ClassRegistration& r)
{
    RegisterClassCallbacks(r.classID, r.registerClass, r.initializeClass, r.postInitializeClass, r.cleanupClass);
}
// Ignores a class ID that is present.
void RegisterClassInfo(int classID, int parentClassID, const char* name, int size, ObjectFactory factory,
                       bool isAbstract);
const ClassInfo* ClassInfoById(int classID);
int ClassIDFromName(const char* name);
const std::string& ClassNameOfID(int classID);
int SuperClassIDOf(int classID);
bool IsDerivedFrom(int classID, int baseClassID);
// Ascending; the base included; abstract classes left out when onlyConcrete.
void FindAllDerivedClasses(int baseClassID, std::vector<int32_t>& out, bool onlyConcrete);
void RegisterAllClasses();
void CallInitializeClassCallbacks();
void CallPostInitializeClassCallbacks();
void CleanupAllClasses();
Object* ProduceObject(int classID, int32_t instanceID, MemLabelIdentifier label, ObjectCreationMode mode);
// The callbacks recorded for a class ID (all null when none).
ClassRegistration GetClassCallbacks(int classID);
// How many classes are registered (ClassInfo records).
int GetRegisteredClassCount();

// Queries over live objects (main thread, no lock).
int FindObjectsOfType(int classID, std::vector<Object*>* out, bool sort);
int FindObjectIDsOfType(int classID, std::vector<int32_t>* out, bool sort);
int FindObjectsOfTypeInto(int classID, dynamic_array<Object*, alignof(Object*)>* out, bool sort);

// Destruction.
void DestroyObjectUnlocked(Object* object);
void DestroySingleObject(Object* object);
void DestroyObjectLocked(Object* object);
void DestroyObjectWithInstanceID(int32_t instanceID);
void DeleteUnregisteredObject(Object* object);
void SetDisallowDestroyImmediate(bool disallow);
bool IsDestroyImmediateDisallowed();
// Always true.
bool IsWorldPlaying();

// Creates the map, mutex, class maps and event pool when not yet there (the static initialiser's work).
void ObjectRegistryStaticInitialize();
void ObjectRegistryStaticCleanup();

// A class's registration: the parent first when it is not registered yet.
template <class T> void RegisterClassT()
{
    using Super = typename T::Super;
    if (ClassInfoById(Super::kClassID) == nullptr)
        Super::RegisterClass();
    RegisterClassInfo(T::kClassID, Super::kClassID, T::GetClassStringStatic(), int(sizeof(T)), &T::CreateInstance,
                      T::kIsAbstract);
}

void* AllocateObjectMemory(size_t size, MemLabelIdentifier label);

// Abstract classes have a factory that returns null.
template <class T> Object* CreateObjectT(MemLabelIdentifier label, ObjectCreationMode mode)
{
    if constexpr (T::kIsAbstract)
    {
        (void)label;
        (void)mode;
        return nullptr;
    }
    else
        return new (AllocateObjectMemory(sizeof(T), label)) T(label, mode);
}

#define ORVEX_OBJECT_CLASS(CLASS, PARENT, ID, ABSTRACT)                                            \
public:                                                                                            \
    using Super = PARENT;                                                                          \
    static constexpr int kClassID = ID;                                                            \
    static constexpr bool kIsAbstract = ABSTRACT;                                                  \
    static const char* GetClassStringStatic() { return #CLASS; }                                   \
    static int GetClassIDStatic() { return ID; }                                                   \
    int GetClassID() const override { return ID; }                                                 \
    static void RegisterClass();                                                                   \
    static Object* CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode);

#define ORVEX_IMPLEMENT_OBJECT_CLASS(CLASS)                                                        \
    void CLASS::RegisterClass() { RegisterClassT<CLASS>(); }                                       \
    Object* CLASS::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)               \
    {                                                                                              \
        return CreateObjectT<CLASS>(label, mode);                                                  \
    }

#define ORVEX_CLASS_REGISTRATION(CLASS) ClassRegistration{CLASS::kClassID, &CLASS::RegisterClass, nullptr, nullptr, nullptr}

#define ORVEX_DECLARE_TRANSFER                                                                     \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);                   \
    void TransferStreamWrite(StreamWriteTransfer& transfer) override;                              \
    void TransferStreamRead(StreamReadTransfer& transfer) override;                                \
    void TransferRemapPPtr(RemapPPtrTransfer& transfer) override;                                  \
    void TransferTypeTree(TypeTreeTransfer& transfer) override;                                    \
    void TransferStreamReadSwapped(StreamReadSwappedTransfer& transfer) override;                  \
    void TransferSafeRead(SafeReadTransfer& transfer) override;

// In the .cpp, after the template Transfer; needs "Runtime/ObjectModel/ObjectTransfer.h".
#define ORVEX_IMPLEMENT_TRANSFER(CLASS)                                                            \
    void CLASS::TransferStreamWrite(StreamWriteTransfer& t) { Transfer(t); }                       \
    void CLASS::TransferStreamRead(StreamReadTransfer& t) { Transfer(t); }                         \
    void CLASS::TransferRemapPPtr(RemapPPtrTransfer& t) { Transfer(t); }                           \
    void CLASS::TransferStreamReadSwapped(StreamReadSwappedTransfer& t) { Transfer(t); }           \
    void CLASS::TransferTypeTree(TypeTreeTransfer& t)                                              \
    {                                                                                              \
        BeginObjectTypeTreeField(t, this, CLASS::GetClassStringStatic());                          \
        Transfer(t);                                                                               \
        EndObjectTypeTreeField(t);                                                                 \
    }                                                                                              \
    void CLASS::TransferSafeRead(SafeReadTransfer& t)                                              \
    {                                                                                              \
        TypeConverterFunction converter = nullptr;                                                 \
        const int result = BeginObjectSafeReadField(t, CLASS::GetClassStringStatic(), &converter); \
        if (result == 0)                                                                           \
            return;                                                                                \
        if (result > 0)                                                                            \
            Transfer(t);                                                                           \
        else if (converter)                                                                        \
            converter(this, t);                                                                    \
        EndObjectSafeReadField(t);                                                                 \
    }                                                                                              \
    INSTANTIATE_TEMPLATE_TRANSFER(CLASS)
