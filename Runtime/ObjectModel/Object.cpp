/*
 * Gives engine objects their instance IDs, finds and destroys them by ID, and keeps the table of
 * classes they are made from. RegisterClassCallbacks fills an array indexed by class ID;
 * RegisterAllClasses runs its callbacks and computes the bit matrix that IsDerivedFrom reads.
 * ProduceObject calls a class's factory, assigns an ID and can enter the object in the map, which
 * PPtrDereference searches before turning to the persistent manager. Destruction runs event
 * callbacks, removes the map entry, releases the managed wrapper, then destroys and frees. One
 * mutex guards the map; some functions take it and others expect it to be held.
 */
#include "Runtime/ObjectModel/Object.h"

#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Internal/InstanceIDMap.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/Memory/stl_allocator.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/MemoryPool.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlayerAndLoading/Serialize/CommonStrings.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <map>


namespace
{
// m_ObjectFlags packs four values into 32 bits: the memory label in bits 0 to 11, the hide flags
// in 14 to 19, the persistent bit at 20 and the cached class ID from 21 up. That leaves 11 bits
// for the class ID, so 2047 is the largest that fits.
constexpr uint32_t kLabelMask = 0xFFFu;
constexpr uint32_t kHideFlagsShift = 14;
constexpr uint32_t kHideFlagsMask = 0x3Fu << kHideFlagsShift;
constexpr uint32_t kPersistentBit = 1u << 20;
constexpr uint32_t kClassIDShift = 21;

struct ClassCallbackRecord
{
    ClassCallback registerClass;
    void* reserved; // always null; kept so a record stays five words
    ClassCallback initializeClass;
    ClassCallback postInitializeClass;
    ClassCallback cleanupClass;
};

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using ClassInfoMap = std::map<int32_t, ClassInfo*, std::less<int32_t>,
                              stl_allocator<std::pair<const int32_t, ClassInfo*>, kMemBaseObject>>;
using ClassNameMap = std::map<const char*, int32_t, CStringLess,
                              stl_allocator<std::pair<const char* const, int32_t>, kMemBaseObject>>;
using BitWords = std::vector<uint32_t, stl_allocator<uint32_t, kMemBaseObject>>;

InstanceIDMap* gInstanceIDMap = nullptr;
Mutex* gObjectMapMutex = nullptr;
// The last runtime ID handed out, not the next: it is lowered by 2 before use, so the first object
// gets -12 and the second -14. Starting below -2 keeps it off the map's two reserved keys.
int32_t gNextRuntimeInstanceID = -10;
ClassInfoMap* gClassInfos = nullptr;
ClassNameMap* gClassNames = nullptr;
BitWords* gRegisteredClasses = nullptr;
BitWords* gDerivationMatrix = nullptr;
int gClassIDRange = 0;
ClassCallbackRecord* gClassCallbacks = nullptr;
int gClassCallbackCount = 0;
MemoryPool* gEventPool = nullptr;
bool gDisallowDestroyImmediate = false;
const bool gWorldIsPlaying = true;

// Created on first use as well as by the static initialiser: test programs and code that runs
// before the player's initialisers still get a working registry.
void EnsureRegistry()
{
    if (gObjectMapMutex == nullptr)
        gObjectMapMutex = ORVEX_NEW(Mutex, kMemBaseObject);
    if (gInstanceIDMap == nullptr)
    {
        gInstanceIDMap = CreateInstanceIDMap();
    }
    if (gClassInfos == nullptr)
    {
        gClassInfos = ORVEX_NEW(ClassInfoMap, kMemBaseObject);
        gClassNames = ORVEX_NEW(ClassNameMap, kMemBaseObject);
        gRegisteredClasses = ORVEX_NEW(BitWords, kMemBaseObject);
        gDerivationMatrix = ORVEX_NEW(BitWords, kMemBaseObject);
    }
    if (gEventPool == nullptr)
        gEventPool = ORVEX_NEW(MemoryPool, kMemManager, false, "EventManager", int(sizeof(ObjectEventCallback)), 4096,
                               kMemPoolAlloc);
}

Mutex& ObjectMapMutex()
{
    EnsureRegistry();
    return *gObjectMapMutex;
}

InstanceIDMap& Map()
{
    EnsureRegistry();
    return *gInstanceIDMap;
}

// Bit 70, for example, is bit 6 of word 2. A bit beyond the vector reads as false; AssignBit has
// no such test, so the vector has to be sized before it writes.
bool TestBit(const BitWords& words, size_t bit)
{
    return bit / 32 < words.size() && (words[bit / 32] >> (bit % 32)) & 1u;
}

void AssignBit(BitWords& words, size_t bit, bool value)
{
    if (value)
        words[bit / 32] |= 1u << (bit % 32);
    else
        words[bit / 32] &= ~(1u << (bit % 32));
}

struct StaticRegistration
{
    StaticRegistration() { RegisterStaticInitCleanup(&ObjectRegistryStaticInitialize, &ObjectRegistryStaticCleanup, 0); }
} gStaticRegistration;
} // namespace

InstanceIDMap* CreateInstanceIDMap()
{
    // 65535 expected entries at occupancy 0.5 give 131072 buckets, so large scenes do not rehash.
    InstanceIDMap* map = ORVEX_NEW(InstanceIDMap, kMemBaseObject);
    // The settings come before resize, which works out the bucket count from the occupancy. The
    // keys -1 and -2 mark empty and deleted buckets, so neither can serve as an instance ID.
    map->set_resizing_parameters(0.2f, 0.5f);
    map->set_empty_key(-1);
    map->set_deleted_key(-2);
    map->resize(65535);
    return map;
}

InstanceIDMap* GetInstanceIDMap()
{
    return gInstanceIDMap;
}

void ObjectRegistryStaticInitialize()
{
    EnsureRegistry();
}

void ObjectRegistryStaticCleanup()
{
    if (gClassInfos != nullptr)
    {
        // The keys of gClassNames point into the name strings of these records. Deleting the
        // records first works because destroying a map compares no keys; a name lookup between the
        // two steps would read freed memory.
        for (auto& entry : *gClassInfos)
            ORVEX_DELETE(entry.second, kMemBaseObject);
        ORVEX_DELETE(gClassInfos, kMemBaseObject);
        ORVEX_DELETE(gClassNames, kMemBaseObject);
        ORVEX_DELETE(gRegisteredClasses, kMemBaseObject);
        ORVEX_DELETE(gDerivationMatrix, kMemBaseObject);
        gClassInfos = nullptr;
        gClassNames = nullptr;
        gRegisteredClasses = nullptr;
        gDerivationMatrix = nullptr;
        gClassIDRange = 0;
    }
    if (gInstanceIDMap != nullptr)
    {
        ORVEX_DELETE(gInstanceIDMap, kMemBaseObject);
        gInstanceIDMap = nullptr;
    }
    if (gEventPool != nullptr)
    {
        ORVEX_DELETE(gEventPool, kMemManager);
        gEventPool = nullptr;
    }
    if (gObjectMapMutex != nullptr)
    {
        ORVEX_DELETE(gObjectMapMutex, kMemBaseObject);
        gObjectMapMutex = nullptr;
    }
}

// ---- Object ----

Object::Object(MemLabelIdentifier label, ObjectCreationMode)
    : m_ObjectFlags(uint32_t(label) & kLabelMask)
{
}

Object::~Object() = default;
void Object::PrepareForDestroy() {}
void Object::AfterLoad(int) {}
void Object::AfterLoadOnLoadingThread() {}
void Object::CheckConsistency() {}
void Object::Reset() {}
void Object::ResetWithContext() {}
const char* Object::GetName() const
{
    return "";
}
void Object::SetName(const char*) {}
bool Object::SkipInUnusedAssetScan() const
{
    return false;
}
// Only the low 6 bits of value are kept: 0x41 is stored as 0x01. The old field is cleared first,
// since OR alone could not turn a bit off.
void Object::SetHideFlags(int value)
{
    m_ObjectFlags = (m_ObjectFlags & ~kHideFlagsMask) | ((uint32_t(value) & 0x3Fu) << kHideFlagsShift);
}
int Object::GetExtraMemorySize() const
{
    return 0;
}
int Object::GetClassID() const
{
    return 0;
}
bool Object::IsScriptComponent() const
{
    return false;
}
void Object::EmptyOperation() {}

void Object::SetManagedWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper != nullptr)
    {
        m_ScriptingGCHandle = ScriptingGCHandleNew(wrapper);
        m_ManagedWrapper = wrapper;
        return;
    }
    if (m_ManagedWrapper == nullptr)
        return;
    // The wrapper's cached pointer is cleared first, while the GC handle is still held; a wrapper
    // that outlives the object then holds null and not a dangling address.
    ScriptingObjectSetCachedPtr(m_ManagedWrapper, nullptr);
    ScriptingGCHandleFree(m_ScriptingGCHandle);
    m_ScriptingGCHandle = 0;
    m_ManagedWrapper = nullptr;
}

void Object::TransferStreamWrite(StreamWriteTransfer& t)
{
    Transfer(t);
}
void Object::TransferStreamRead(StreamReadTransfer& t)
{
    Transfer(t);
}
void Object::TransferRemapPPtr(RemapPPtrTransfer& t)
{
    Transfer(t);
}
void Object::TransferStreamReadSwapped(StreamReadSwappedTransfer& t)
{
    Transfer(t);
}
void Object::TransferTypeTree(TypeTreeTransfer& t)
{
    BeginObjectTypeTreeField(t, this, GetClassStringStatic());
    Transfer(t);
    EndObjectTypeTreeField(t);
}
// Reads the object inside its root field. A positive result runs Transfer; a negative one runs the
// converter, if one was supplied, and otherwise reads nothing. For an absent field the function
// returns without calling EndObjectSafeReadField.
void Object::TransferSafeRead(SafeReadTransfer& t)
{
    TypeConverterFunction converter = nullptr;
    const int result = BeginObjectSafeReadField(t, GetClassStringStatic(), &converter);
    if (result == 0)
        return;
    if (result > 0)
        Transfer(t);
    else if (converter)
        converter(this, t);
    EndObjectSafeReadField(t);
}

void BeginObjectTypeTreeField(TypeTreeTransfer& transfer, const Object* object, const char* className)
{
    transfer.BeginField(CommonString::gLiteral_Base, className, object, kNoTransferFlags);
}

void EndObjectTypeTreeField(TypeTreeTransfer& transfer)
{
    transfer.EndField();
}

int BeginObjectSafeReadField(SafeReadTransfer& transfer, const char* className, TypeConverterFunction* converter)
{
    const int result = transfer.BeginField(CommonString::gLiteral_Base, className, converter, true);
    return result == SafeReadTransfer::kFieldAbsent ? 0 : (result > 0 ? 1 : -1);
}

void EndObjectSafeReadField(SafeReadTransfer& transfer)
{
    transfer.EndField();
}

const char* Object::GetClassName() const
{
    return ClassNameOfID(GetCachedClassID()).c_str();
}

bool Object::IsDerivedFromClassID(int baseClassID) const
{
    return IsDerivedFrom(GetCachedClassID(), baseClassID);
}

// Stores the class ID in the top bits so that type tests can read it from the flags; the mask
// 0x1FFFFF keeps the 21 bits below. Class ID 130 becomes 0x10400000. Run it once construction is
// complete: within Object's constructor, GetClassID would give Object's own 0.
void Object::CacheClassID(Object* object)
{
    object->m_ObjectFlags = (object->m_ObjectFlags & ((1u << kClassIDShift) - 1)) |
                            (uint32_t(object->GetClassID()) << kClassIDShift);
}

// The counter step and the map insertion share one lock, so two threads allocating at once get
// different IDs.
void Object::AllocateInstanceID(Object* object)
{
    MutexAutoLock lock(ObjectMapMutex());
    gNextRuntimeInstanceID -= 2;
    object->m_InstanceID = gNextRuntimeInstanceID;
    CacheClassID(object);
    RegisterInstanceID(object);
}

// Expects the caller to hold the object map mutex; RegisterInstanceIDWithLock is the variant that
// takes it.
void Object::RegisterInstanceID(Object* object)
{
    // insert keeps an entry that is present: the newcomer is then not findable by ID
    Map().insert(std::make_pair(object->m_InstanceID, object));
}

void Object::RegisterInstanceIDWithLock(Object* object)
{
    MutexAutoLock lock(ObjectMapMutex());
    RegisterInstanceID(object);
}

void Object::CacheClassIDAndRegister(Object* object)
{
    CacheClassID(object);
    RegisterInstanceID(object);
}

// Runs while the object is still whole, and the order matters: event callbacks come while the
// object can still be found by its ID, PrepareForDestroy after its map entry is gone, and the ID
// is zeroed only when both have had the chance to read it.
void Object::UnregisterInstanceID(Object* object)
{
    if (object->m_EventCallbacks != nullptr)
    {
        InvokeEventCallbacks(object, kWillDestroyEvent);
        // The callbacks may have changed the list, so it is read again from its head. A node added
        // during the event is freed here without having been called.
        ObjectEventCallback* node = object->m_EventCallbacks;
        while (node != nullptr)
        {
            ObjectEventCallback* next = node->next;
            gEventPool->Deallocate(node);
            node = next;
        }
        object->m_EventCallbacks = nullptr;
    }

    // Only an entry that is this object goes: an object that merely duplicated a live object's ID
    // must not take the live one out of the map with it.
    InstanceIDMap& map = Map();
    auto it = map.find(object->m_InstanceID);
    if (it != map.end())
    {
        if (it->second == object)
            map.erase(it);
        else
        {
            char buffer[256];
            std::snprintf(buffer, sizeof(buffer),
                          "Destroying an object whose instance ID %d belongs to another live object; that "
                          "object stays registered",
                          int(object->m_InstanceID));
            LogMessage(buffer, 0, "", 0, kLogError, 0);
        }
    }

    object->PrepareForDestroy();
    object->m_InstanceID = 0;

    if (object->m_ManagedWrapper != nullptr)
    {
        ScriptingObjectSetInstanceID(object->m_ManagedWrapper, 0);
        object->SetManagedWrapper(nullptr);
    }
}

void Object::SetPersistentFlag(Object* object, bool persistent)
{
    if (persistent)
        object->m_ObjectFlags |= kPersistentBit;
    else
        object->m_ObjectFlags &= ~kPersistentBit;
}

MemLabelIdentifier Object::MemLabelOf(const Object* object)
{
    return object->GetMemoryLabel();
}

// Adds at the head, so the callback added last is called first. Duplicates are not filtered: a
// pair added twice is called twice and needs two removals.
void Object::AddEventCallback(Object* object, ObjectEventCallbackFunction callback, void* userData)
{
    EnsureRegistry();
    auto* node = static_cast<ObjectEventCallback*>(gEventPool->Allocate());
    assert(node != nullptr);
    node->userData = userData;
    node->callback = callback;
    node->next = object->m_EventCallbacks;
    object->m_EventCallbacks = node;
}

void Object::RemoveEventCallback(Object* object, ObjectEventCallbackFunction callback, void* userData)
{
    // link points at the pointer that leads to the current node, at first the object's own field,
    // so taking out the head needs no special case.
    ObjectEventCallback** link = &object->m_EventCallbacks;
    while (*link != nullptr)
    {
        ObjectEventCallback* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            gEventPool->Deallocate(node);
            return;
        }
        link = &node->next;
    }
}

bool Object::HasEventCallback(const Object* object, ObjectEventCallbackFunction callback, void* userData)
{
    for (const ObjectEventCallback* node = object->m_EventCallbacks; node != nullptr; node = node->next)
        if (node->callback == callback && node->userData == userData)
            return true;
    return false;
}

void Object::InvokeEventCallbacks(Object* object, int eventCode)
{
    // the successor is read first: a callback may remove its own node
    ObjectEventCallback* node = object->m_EventCallbacks;
    while (node != nullptr)
    {
        ObjectEventCallback* next = node->next;
        node->callback(node->userData, object, eventCode);
        node = next;
    }
}

Object* Object::Produce(int classID, int32_t instanceID, MemLabelIdentifier label, ObjectCreationMode mode)
{
    return ProduceObject(classID, instanceID, label, mode);
}

void Object::RegisterClass()
{
    // 24 bytes on the 32-bit layout; the registered size is the real one here
    RegisterClassInfo(0, -1, "Object", int(sizeof(Object)), nullptr, true);
}

void* AllocateObjectMemory(size_t size, MemLabelIdentifier label)
{
    return NewWithLabel(size, label, true, 16, __FILE__, __LINE__);
}

// ---- instance IDs and lookup ----

void LockObjectMap()
{
    ObjectMapMutex().Lock();
}

void UnlockObjectMap()
{
    ObjectMapMutex().Unlock();
}

int32_t GetNextRuntimeInstanceIDCounter()
{
    return gNextRuntimeInstanceID;
}

// Moves the counter down to -10000 unless it is already there or lower: -500 becomes -10000, so
// the next ID is -10002, while -20000 stays.
void LimitRuntimeInstanceIDCounter()
{
    MutexAutoLock lock(ObjectMapMutex());
    if (gNextRuntimeInstanceID > -10000)
        gNextRuntimeInstanceID = -10000;
}

void SetNextRuntimeInstanceIDCounter(int32_t counter)
{
    MutexAutoLock lock(ObjectMapMutex());
    gNextRuntimeInstanceID = counter;
}

size_t GetInstanceIDMapBucketCount()
{
    return Map().bucket_count();
}

size_t GetLiveObjectCount()
{
    return Map().size();
}

// The map answers first, and an entry holding null counts as a miss. Only a miss goes on to
// ObjectFromIdLoad.
Object* PPtrDereferenceOrLoad(int32_t instanceID)
{
    if (gInstanceIDMap != nullptr)
    {
        auto it = gInstanceIDMap->find(instanceID);
        if (it != gInstanceIDMap->end() && it->second != nullptr)
            return it->second;
    }
    return ObjectFromIdLoad(instanceID);
}

Object* PPtrDereference(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return PPtrDereferenceOrLoad(instanceID);
}

// Loading is tried for positive IDs alone. AllocateInstanceID hands out negative ones, so a miss
// on -12 ends here without asking the manager.
Object* ObjectFromIdLoad(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    PersistentManagerInterface* pm = GetPersistentManagerPtr();
    return pm != nullptr ? pm->LoadObjectForPPtr(instanceID) : nullptr;
}

// A true locked asks for the mutex to be taken here; it does not mean that the caller holds it.
// That path never calls LoadObjectForPPtr: a miss goes to FindCompletedPendingObject, whereas the
// other path can load.
Object* ObjectFromInstanceIDLocked(int32_t instanceID, bool locked)
{
    if (!locked)
        return PPtrDereference(instanceID);
    {
        // ObjectMapMutex creates the map if needed, so the pointer below is not null. The block
        // releases the lock before the manager is called.
        MutexAutoLock lock(ObjectMapMutex());
        auto it = gInstanceIDMap->find(instanceID);
        if (it != gInstanceIDMap->end())
            return it->second;
    }
    PersistentManagerInterface* pm = GetPersistentManagerPtr();
    return pm != nullptr ? pm->FindCompletedPendingObject(instanceID) : nullptr;
}

// Mode 1 hands the ID straight to the manager without trying the map here; any other mode looks in
// the map first and then loads.
Object* ObjectFromInstanceIDOrRead(int32_t instanceID, int mode)
{
    if (mode == 1)
    {
        PersistentManagerInterface* pm = GetPersistentManagerPtr();
        // Without a manager nothing can be read: what is live is all there is.
        return pm != nullptr ? pm->ReadObjectByInstanceID(instanceID) : FindObjectInMemory(instanceID);
    }
    return PPtrDereference(instanceID);
}

namespace
{
// A depth and not a flag, so that leaving an inner scope does not lift the ban of an outer one. It
// is per thread, so a scope has to end on the thread that opened it.
thread_local int t_AfterLoadForbiddenDepth = 0;
} // namespace

AfterLoadForbiddenScope::AfterLoadForbiddenScope()
{
    ++t_AfterLoadForbiddenDepth;
}

AfterLoadForbiddenScope::~AfterLoadForbiddenScope()
{
    --t_AfterLoadForbiddenDepth;
}

bool IsAfterLoadAllowedOnThisThread()
{
    return t_AfterLoadForbiddenDepth == 0;
}

Object* ResolveReferenceOnRead(int32_t instanceID, uint32_t transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    return ObjectFromInstanceIDOrRead(instanceID, (transferFlags & kLoadByPersistentManager) != 0 ? 1 : 0);
}

bool InstanceIDExists(int32_t instanceID)
{
    if (gInstanceIDMap != nullptr)
    {
        auto it = gInstanceIDMap->find(instanceID);
        if (it != gInstanceIDMap->end() && it->second != nullptr)
            return true;
    }
    PersistentManagerInterface* pm = GetPersistentManagerPtr();
    return pm != nullptr && pm->IsLoadableFromDisk(instanceID);
}

Object* FindObjectInMemory(int32_t instanceID)
{
    // -1 and -2 are the map's empty and deleted keys.
    if (gInstanceIDMap == nullptr || instanceID == 0 || instanceID == -1 || instanceID == -2)
        return nullptr;
    MutexAutoLock lock(ObjectMapMutex());
    auto it = gInstanceIDMap->find(instanceID);
    return it != gInstanceIDMap->end() ? it->second : nullptr;
}

// Overwrites each ID that is live with 0 and leaves the others: {4, 6, 8} with only 6 live becomes
// {4, 0, 8}. The count stays the same, so the caller has to pass over zeros.
void RemoveLiveInstanceIDs(int32_t* instanceIDs, int count)
{
    InstanceIDMap& map = Map();
    for (int i = 0; i < count; ++i)
        if (map.find(instanceIDs[i]) != map.end())
            instanceIDs[i] = 0;
}

void InstanceIDToSerializedIdentifierViaManager(int32_t instanceID, SerializedIdentifier& outIdentifier)
{
    outIdentifier = SerializedIdentifier();
    if (PersistentManagerInterface* pm = GetPersistentManagerPtr())
        pm->InstanceIDToSerializedIdentifier(instanceID, outIdentifier);
}

void SerializedIdentifierToInstanceIDViaManager(const SerializedIdentifier& identifier, int32_t& outInstanceID)
{
    outInstanceID = 0;
    if (PersistentManagerInterface* pm = GetPersistentManagerPtr())
        pm->SerializedIdentifierToInstanceID(identifier, outInstanceID);
}

// ---- class registry ----

void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initializeClass,
                            ClassCallback postInitializeClass, ClassCallback cleanupClass)
{
    assert(classID >= 0);
    // The array grows to just past the highest ID seen: class 130 on an empty array gives 131
    // records. The new ones are zeroed, since IDs in the gap may never be registered and the
    // callback loops test each pointer for null.
    if (classID >= gClassCallbackCount)
    {
        const int newCount = classID + 1;
        void* grown = ReallocWithLabel(gClassCallbacks, sizeof(ClassCallbackRecord) * size_t(newCount),
                                       kDefaultMemoryAlignment, kMemBaseObject, 0, __FILE__, __LINE__);
        assert(grown != nullptr);
        gClassCallbacks = static_cast<ClassCallbackRecord*>(grown);
        std::memset(gClassCallbacks + gClassCallbackCount, 0,
                    sizeof(ClassCallbackRecord) * size_t(newCount - gClassCallbackCount));
        gClassCallbackCount = newCount;
    }
    ClassCallbackRecord& record = gClassCallbacks[classID];
    // A second registration is reported but still replaces the first. RegisterClassInfo does the
    // reverse and keeps the first.
    if (record.registerClass || record.initializeClass || record.postInitializeClass || record.cleanupClass)
    {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        LogMessage(buffer, 0, "", 1279, 0x8011, 0);
    }
    record.registerClass = registerClass;
    record.initializeClass = initializeClass;
    record.postInitializeClass = postInitializeClass;
    record.cleanupClass = cleanupClass;
}

// Adds a class once; a later call with the same ID changes nothing. The parent has to be
// registered by then, as base is looked up here and not filled in later.
void RegisterClassInfo(int classID, int parentClassID, const char* name, int size, ObjectFactory factory,
                       bool isAbstract)
{
    EnsureRegistry();
    if (gClassInfos->find(classID) != gClassInfos->end())
        return;
    ClassInfo* info = ORVEX_NEW(ClassInfo, kMemBaseObject);
    auto parent = gClassInfos->find(parentClassID);
    info->base = parent != gClassInfos->end() ? parent->second : nullptr;
    info->factory = factory;
    info->classID = classID;
    // The name map below uses this string's own characters as its key, so the name must not change
    // while the record is registered.
    info->name = name;
    info->size = size;
    info->isAbstract = isAbstract;
    (*gClassInfos)[classID] = info;
    (*gClassNames)[info->name.c_str()] = classID;
}

const ClassInfo* ClassInfoById(int classID)
{
    if (gClassInfos == nullptr)
        return nullptr;
    auto it = gClassInfos->find(classID);
    return it != gClassInfos->end() ? it->second : nullptr;
}

int ClassIDFromName(const char* name)
{
    if (gClassNames == nullptr || name == nullptr)
        return -1;
    auto it = gClassNames->find(name);
    return it != gClassNames->end() ? it->second : -1;
}

const std::string& ClassNameOfID(int classID)
{
    static const std::string empty;
    const ClassInfo* info = ClassInfoById(classID);
    return info != nullptr ? info->name : empty;
}

int SuperClassIDOf(int classID)
{
    const ClassInfo* info = ClassInfoById(classID);
    assert(info != nullptr);
    return info->base != nullptr ? info->base->classID : 0;
}

// One bit test in place of a walk up the base chain. Until RegisterAllClasses has built the matrix
// it answers false, even for a class and itself. If the range were 1000, class 130 against base 1
// would be bit 130001, which is bit 17 of word 4062.
bool IsDerivedFrom(int classID, int baseClassID)
{
    assert(classID >= 0 && classID < kClassIDCount && baseClassID >= 0 && baseClassID < kClassIDCount);
    if (gDerivationMatrix == nullptr || gClassIDRange == 0)
        return false;
    return TestBit(*gDerivationMatrix, size_t(classID) * size_t(gClassIDRange) + size_t(baseClassID));
}

// Appends to out in ascending class ID, the order of the map. The base class itself is included
// unless onlyConcrete filters it out, since the matrix marks a class as derived from itself.
void FindAllDerivedClasses(int baseClassID, std::vector<int32_t>& out, bool onlyConcrete)
{
    if (gClassInfos == nullptr)
        return;
    for (const auto& entry : *gClassInfos)
    {
        if (entry.first < 0 || entry.first >= kClassIDCount || !IsDerivedFrom(entry.first, baseClassID))
            continue;
        if (onlyConcrete && entry.second->isAbstract)
            continue;
        out.push_back(entry.first);
    }
}

// Works in two stages, because the matrix needs the classes and their base links in place. A class
// added through RegisterClassInfo afterwards is found by ID and name, but IsDerivedFrom does not
// know it.
void RegisterAllClasses()
{
    EnsureRegistry();
    for (int i = 0; i < gClassCallbackCount; ++i)
        if (gClassCallbacks[i].registerClass != nullptr)
            gClassCallbacks[i].registerClass();

    gClassIDRange = kClassIDCount;
    const size_t matrixBits = size_t(kClassIDCount) * size_t(kClassIDCount);
    gDerivationMatrix->resize((matrixBits + 31) / 32, 0u);
    gRegisteredClasses->resize((size_t(kClassIDCount) + 31) / 32, 0u);

    for (int i = 0; i < kClassIDCount; ++i)
    {
        const ClassInfo* self = ClassInfoById(i);
        AssignBit(*gRegisteredClasses, size_t(i), self != nullptr);
        if (self == nullptr)
            continue;
        for (int j = 0; j < kClassIDCount; ++j)
        {
            const ClassInfo* base = ClassInfoById(j);
            if (base == nullptr)
                continue;
            bool derived = false;
            // The walk starts at the class itself, so a registered class gets its own diagonal
            // bit. Both outcomes are written, so a second run replaces old bits.
            for (const ClassInfo* c = self; c != nullptr; c = c->base)
                if (c == base)
                {
                    derived = true;
                    break;
                }
            AssignBit(*gDerivationMatrix, size_t(i) * kClassIDCount + size_t(j), derived);
        }
    }
}

void CallInitializeClassCallbacks()
{
    for (int i = 0; i < gClassCallbackCount; ++i)
        if (gClassCallbacks[i].initializeClass != nullptr)
            gClassCallbacks[i].initializeClass();
}

void CallPostInitializeClassCallbacks()
{
    for (int i = 0; i < gClassCallbackCount; ++i)
        if (gClassCallbacks[i].postInitializeClass != nullptr)
            gClassCallbacks[i].postInitializeClass();
}

void CleanupAllClasses()
{
    if (gClassCallbacks == nullptr)
        return;
    for (int i = 0; i < gClassCallbackCount; ++i)
        if (gClassCallbacks[i].cleanupClass != nullptr)
            gClassCallbacks[i].cleanupClass();
    FreeWithLabel(gClassCallbacks, kMemBaseObject);
    gClassCallbacks = nullptr;
    gClassCallbackCount = 0;
}

ClassRegistration GetClassCallbacks(int classID)
{
    if (classID < 0 || classID >= gClassCallbackCount)
        return ClassRegistration{classID, nullptr, nullptr, nullptr, nullptr};
    const ClassCallbackRecord& r = gClassCallbacks[classID];
    return ClassRegistration{classID, r.registerClass, r.initializeClass, r.postInitializeClass, r.cleanupClass};
}

int GetRegisteredClassCount()
{
    return gClassInfos != nullptr ? int(gClassInfos->size()) : 0;
}

// Returns null for an unknown class, one without a factory, or a factory that returned null. A
// given ID is used as it is; 0 asks for a fresh runtime ID.
Object* ProduceObject(int classID, int32_t instanceID, MemLabelIdentifier label, ObjectCreationMode mode)
{
    const ClassInfo* info = ClassInfoById(classID);
    if (info == nullptr || info->factory == nullptr)
        return nullptr;
    Object* object = info->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        // Only the two modes tested below enter the object in the map. In any other mode it comes
        // back with its ID and class set but is not findable by ID until the caller registers it.
        object->SetInstanceIDUnregistered(instanceID);
        Object::CacheClassID(object);
        if (mode == kCreateObjectDefault)
            Object::RegisterInstanceIDWithLock(object);
        else if (mode == kCreateObjectDefaultNoLock)
            Object::RegisterInstanceID(object);
        return object;
    }

    // This mode expects the caller to hold the mutex, so the steps of AllocateInstanceID are
    // repeated without locking. The other modes take the lock, and with ID 0 they register the
    // object as well.
    if (mode == kCreateObjectDefaultNoLock)
    {
        gNextRuntimeInstanceID -= 2;
        object->SetInstanceIDUnregistered(gNextRuntimeInstanceID);
        Object::CacheClassIDAndRegister(object);
    }
    else
        Object::AllocateInstanceID(object);
    return object;
}

// ---- queries ----

namespace
{
// Visits in map order, which is not sorted by ID, and returns the number visited. visit must not
// create or destroy objects, since that changes the map during the walk.
template <class Visit> int VisitLiveObjectsOfType(int classID, Visit visit)
{
    int count = 0;
    for (const auto& entry : Map())
    {
        Object* object = entry.second;
        if (object == nullptr || !IsDerivedFrom(object->GetCachedClassID(), classID))
            continue;
        ++count;
        visit(object);
    }
    return count;
}

bool ByInstanceID(const Object* a, const Object* b)
{
    return a->GetInstanceID() < b->GetInstanceID();
}
} // namespace

// Appends to out and sorts only what it appended: with 3 entries already there, sorting starts at
// index 3. A null out just counts.
int FindObjectsOfType(int classID, std::vector<Object*>* out, bool sort)
{
    const size_t first = out != nullptr ? out->size() : 0;
    const int count = VisitLiveObjectsOfType(classID, [&](Object* o) {
        if (out != nullptr)
            out->push_back(o);
    });
    if (sort && out != nullptr && count > 0)
        std::sort(out->begin() + std::ptrdiff_t(first), out->end(), ByInstanceID);
    return count;
}

int FindObjectIDsOfType(int classID, std::vector<int32_t>* out, bool sort)
{
    const size_t first = out != nullptr ? out->size() : 0;
    const int count = VisitLiveObjectsOfType(classID, [&](Object* o) {
        if (out != nullptr)
            out->push_back(o->GetInstanceID());
    });
    if (sort && out != nullptr && count > 0)
        std::sort(out->begin() + std::ptrdiff_t(first), out->end());
    return count;
}

int FindObjectsOfTypeInto(int classID, dynamic_array<Object*, alignof(Object*)>* out, bool sort)
{
    const size_t first = out != nullptr ? out->size() : 0;
    const int count = VisitLiveObjectsOfType(classID, [&](Object* o) {
        if (out != nullptr)
            out->push_back(o);
    });
    if (sort && out != nullptr && count > 0)
        std::sort(out->begin() + first, out->end(), ByInstanceID);
    return count;
}

// ---- destruction ----

void DestroyObjectUnlocked(Object* object)
{
    if (object == nullptr)
        return;
    // Expects the mutex to be held. Unregistering comes before the destructor because the event
    // callbacks and PrepareForDestroy need the complete object.
    Object::UnregisterInstanceID(object);
    // The label sits in the object's own flags, so it is read before the destructor ends the
    // object's life.
    const MemLabelIdentifier label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

// Holds the mutex for the whole destruction, so event callbacks and the destructor run under it.
void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    MutexAutoLock lock(ObjectMapMutex());
    DestroyObjectUnlocked(object);
}

void DestroyObjectLocked(Object* object)
{
    if (object == nullptr)
        return;
    // The manager is told first, while the object still has its ID; unregistering sets it to 0.
    // This function does not take the mutex until DestroySingleObject.
    if (object->IsPersistent())
        if (PersistentManagerInterface* pm = GetPersistentManagerPtr())
            pm->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    DestroySingleObject(object);
}

void DestroyObjectWithInstanceID(int32_t instanceID)
{
    if (PersistentManagerInterface* pm = GetPersistentManagerPtr())
        pm->MakeObjectUnpersistent(instanceID, 0);
    InstanceIDMap& map = Map();
    auto it = map.find(instanceID);
    if (it != map.end() && it->second != nullptr)
        DestroySingleObject(it->second);
}

// For an object that was never registered: no event callback, map change or wrapper release
// happens here, just the destructor and the free.
void DeleteUnregisteredObject(Object* object)
{
    if (object == nullptr)
        return;
    const MemLabelIdentifier label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

// Just stores the flag. The destroy functions above do not read it, so a caller that must obey it
// asks IsDestroyImmediateDisallowed.
void SetDisallowDestroyImmediate(bool disallow)
{
    gDisallowDestroyImmediate = disallow;
}

bool IsDestroyImmediateDisallowed()
{
    return gDisallowDestroyImmediate;
}

bool IsWorldPlaying()
{
    return gWorldIsPlaying;
}
