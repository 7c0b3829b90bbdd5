/*
 * Frees loaded objects that nothing in use refers to, by marking and then deleting.
 * UnloadUnusedAssets lists the live objects, drops those it must not judge, picks the roots and
 * maps the remaining candidates by instance ID. GenericSlowGarbageCollector then follows
 * references from managers, script statics and roots, setting the marked bit on each entry it
 * reaches and queueing it for scanning. The entry list, the ID map and the root list are shared by
 * reference, so they must be complete before the collector is built and unchanged while it runs.
 * Whatever is still unmarked is deleted by instance ID.
 */
#include "Runtime/PlayerAndLoading/Player/UnusedAssets.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/TimeUnits.h"
#include "Runtime/PlayerAndLoading/Serialize/GenerateIDFunctor.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/ShadersAndMaterials/Material.h"

#include <atomic>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kDontUnloadHideFlag = 32;
constexpr uint32_t kRemapTransferFlags = 0x2002000;
constexpr int kLivenessBatchCapacity = 1024;

// Objects of these classes are marked but not scanned, so nothing is kept alive merely because one
// of them refers to it.
constexpr int kLeafClassIDs[] = {27, 28, 43, 78, 84, 89, 115, 117, 142, 147, 149, 150, 158, 171};

// Compares the exact class ID, so a class derived from one in the list is still scanned.
bool IsLeafClass(int classID)
{
    for (int leaf : kLeafClassIDs)
        if (leaf == classID)
            return true;
    return false;
}

UnusedAssetsReport s_LastReport;

// The factors treat a time unit as a nanosecond: 2,500,000 units become 0.0025 s and then 2.5 ms.
double ElapsedMilliseconds(uint64_t fromTicks, uint64_t toTicks)
{
    return double(TicksToTimeUnits(toTicks - fromTicks)) * 1e-9 * 1000.0;
}
} // namespace

// One live object under consideration. The four bit fields share 32 bits, which leaves 29 for the
// class ID. A marked entry survives, either as a root or because something reached it; keep
// records the hide flag that makes an object a root.
struct CollectionEntry
{
    Object* object;
    uint32_t classID : 29;
    uint32_t marked : 1;
    uint32_t persistent : 1;
    uint32_t keep : 1;
};

// The marking half of the collection. Mark sets the bit and pushes the entry, and Scan pops it and
// marks what it refers to. The explicit stack replaces recursion, so a long chain of references
// does not deepen the call stack.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    GenericSlowGarbageCollector(std::vector<CollectionEntry>& entries, std::unordered_map<int32_t, uint32_t>& mapping,
                                std::vector<uint32_t>& roots, bool includeScriptingReferences)
        : m_Entries(entries), m_Mapping(mapping), m_Roots(roots), m_RootCursor(int(roots.size()) - 1),
          m_IncludeScriptingReferences(includeScriptingReferences), m_WorkStack(kMemDynamicArray),
          m_Transfer(kRemapTransferFlags, false)
    {
        // The transfer calls back into this object, so the collector has to stay in place while it
        // is in use.
        m_Transfer.SetGenerateIDFunctor(this);
    }

    // Uses a remapping pass purely to visit references: each ID met is marked and returned
    // unchanged, so the scanned object keeps its references as they were.
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags) override
    {
        Mark(oldInstanceID);
        return oldInstanceID;
    }

    void Mark(int32_t instanceID)
    {
        const auto it = m_Mapping.find(instanceID);
        // IDs outside the map are ignored. They belong to roots, to objects taken off the list, or
        // to objects that are not loaded, and looking here does not load them.
        if (it == m_Mapping.end())
            return;
        CollectionEntry& entry = m_Entries[it->second];
        if (entry.marked)
            return;
        // The bit is set before the entry is queued, so each candidate is queued at most once and
        // reference cycles come to an end.
        entry.marked = 1;
        if (!IsLeafClass(int(entry.classID)) && !entry.object->SkipInUnusedAssetScan())
            m_WorkStack.push_back(it->second);
    }

    void MarkObject(const Object* object)
    {
        if (object != nullptr)
            Mark(object->GetInstanceID());
    }

    // Takes roots from the last to the first. With 3 roots the cursor hands out 2, 1 and 0, and
    // the next call gets -1 and stops; with no roots it starts at -1. Draining after each root
    // finishes what that root reaches before the next is taken.
    void ProcessRoots()
    {
        for (;;)
        {
            const int index = m_RootCursor.fetch_sub(1, std::memory_order_acq_rel);
            if (index < 0)
                break;
            Scan(m_Roots[size_t(index)]);
            DrainWorkStack();
        }
    }

    // Also called from outside, because managers, script statics and the last liveness batch queue
    // work without going through a root.
    void DrainWorkStack()
    {
        while (!m_WorkStack.empty())
        {
            const uint32_t index = m_WorkStack.back();
            m_WorkStack.pop_back();
            Scan(index);
        }
    }

    void SetLivenessState(ScriptingLivenessState* state) { m_Liveness = state; }

private:
    void Scan(uint32_t index)
    {
        const CollectionEntry entry = m_Entries[index];
        Object* object = entry.object;
        if (object->IsDerivedFromClassID(kGameObjectClassID))
        {
            // A game object kept is kept whole: a stored one (a prefab a script holds) is copied
            // with its components and its children's, so they stay too.
            const GameObject& gameObject = *static_cast<GameObject*>(object);
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                MarkObject(gameObject.GetComponentPtrAtIndex(i));
            return;
        }
        if (object->IsDerivedFromClassID(kTransformClassID))
        {
            // Links are followed both up and down, so reaching one transform keeps its whole
            // hierarchy, and each game object met brings in its components.
            const Transform& transform = *static_cast<Transform*>(object);
            MarkObject(transform.GetGameObjectPtr());
            for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
                MarkObject(&transform.GetChild(i));
            MarkObject(transform.GetParent());
            return;
        }
        if (object->IsDerivedFromClassID(kMonoBehaviourClassID))
        {
            const MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
            MarkObject(behaviour.GetGameObjectPtr());
            // With script references included, the managed instance is walked for live references
            // and the serialized fields are not transferred. Otherwise the behaviour falls through
            // to the generic transfer at the end.
            if (m_IncludeScriptingReferences)
            {
                Mark(behaviour.GetScriptInstanceID());
                if (m_Liveness != nullptr && behaviour.GetInstance() != nullptr)
                    ScriptingLivenessFromRoot(behaviour.GetInstance(), m_Liveness);
                return;
            }
        }
        if (object->GetClassID() == Material::kClassID)
        {
            // Materials report their own dependencies through a callback, so the generic transfer
            // is skipped for them.
            Material::MarkDependencies(*static_cast<Material*>(object), &MarkFromMaterial, this);
            return;
        }
        object->TransferRemapPPtr(m_Transfer);
    }

    static void MarkFromMaterial(int32_t instanceID, void* collector)
    {
        static_cast<GenericSlowGarbageCollector*>(collector)->Mark(instanceID);
    }

    std::vector<CollectionEntry>& m_Entries;
    std::unordered_map<int32_t, uint32_t>& m_Mapping;
    std::vector<uint32_t>& m_Roots;
    std::atomic<int> m_RootCursor;
    bool m_IncludeScriptingReferences;
    dynamic_array<uint32_t> m_WorkStack;
    RemapPPtrTransfer m_Transfer;
    ScriptingLivenessState* m_Liveness = nullptr;
};

void GarbageCollectorMarkInstanceID(int32_t instanceID, GenericSlowGarbageCollector& collector)
{
    collector.Mark(instanceID);
}

namespace
{
// Receives batches of managed objects from the liveness walk and marks their native counterparts.
// That only queues them; their own references are followed at the next drain.
void MarkReportedScriptObjects(ScriptingObjectPtr* objects, int count, void* user)
{
    GenericSlowGarbageCollector& collector = *static_cast<GenericSlowGarbageCollector*>(user);
    for (int i = 0; i < count; ++i)
        if (objects[i] != nullptr)
            GarbageCollectorMarkInstanceID(ScriptingObjectInstanceID(objects[i]), collector);
}

// Null when there is no script manager, in which case the caller skips the liveness walk.
ScriptingClassPtr EngineObjectScriptingClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().object : nullptr;
}
} // namespace

const UnusedAssetsReport& GetLastUnusedAssetsReport()
{
    return s_LastReport;
}

void UnloadUnusedAssets(bool includeScriptingReferences)
{
    const uint64_t start = GetAbsoluteTimeTicks();

    // FindLiveObjects.
    std::vector<Object*> objects;
    FindObjectsOfType(0, &objects, false);
    // Kept for two later uses: the check that marking loaded nothing, and the number of objects
    // reported as unloaded.
    const size_t objectCountBefore = GetLiveObjectCount();
    std::vector<CollectionEntry> entries;
    entries.reserve(objects.size());
    for (Object* object : objects)
    {
        CollectionEntry entry;
        entry.object = object;
        entry.classID = uint32_t(object->GetClassID());
        entry.marked = 0;
        entry.persistent = object->IsPersistent() ? 1 : 0;
        entry.keep = (object->GetHideFlags() & kDontUnloadHideFlag) != 0 ? 1 : 0;
        entries.push_back(entry);
    }
    objects.clear();
    std::vector<uint32_t> roots;
    for (size_t i = 0; i < entries.size();)
    {
        CollectionEntry& entry = entries[i];
        Object* object = entry.object;
        const bool persistent = entry.persistent != 0;
        // Non-persistent game objects and transforms, and asset bundles, leave the list
        // altogether. Not being candidates, they can be neither marked nor deleted by this pass.
        const bool sceneHierarchy = !persistent && (object->IsDerivedFromClassID(kGameObjectClassID) ||
                                                    object->IsDerivedFromClassID(kTransformClassID));
        if (sceneHierarchy || object->IsDerivedFromClassID(kAssetBundleClassID))
        {
            // The last entry takes the place and is classified next.
            entry = entries.back();
            entries.pop_back();
            continue;
        }
        bool root = false;
        // A non-persistent behaviour is a root if it sits on a game object or has the keep flag;
        // one without either must be reached by a reference. Other non-persistent components are
        // always roots. Everything else, such as stored assets and non-component objects made at
        // run time, needs the keep flag.
        if (!persistent && object->IsDerivedFromClassID(kMonoBehaviourClassID))
            root = static_cast<MonoBehaviour*>(object)->GetGameObjectPtr() != nullptr || entry.keep;
        else if (!persistent && object->IsDerivedFromClassID(kComponentClassID))
            root = true;
        else
            root = entry.keep != 0;
        if (root)
        {
            // A leaf root is marked so that it survives, but is not listed, since it would not be
            // scanned.
            entry.marked = 1;
            if (!IsLeafClass(int(entry.classID)))
                roots.push_back(uint32_t(i));
        }
        ++i;
    }
    const uint64_t afterFind = GetAbsoluteTimeTicks();

    // CreateObjectMapping: only candidates; a reference to a root costs one failed lookup.
    std::unordered_map<int32_t, uint32_t> mapping;
    // Built only after entries stops shrinking, because the map stores positions in that list.
    mapping.reserve(entries.size() * 2);
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].marked)
            mapping.emplace(entries[i].object->GetInstanceID(), uint32_t(i));
    const uint64_t afterMapping = GetAbsoluteTimeTicks();

    // MarkObjects.
    GenericSlowGarbageCollector collector(entries, mapping, roots, includeScriptingReferences);
    // Managers are marked through the map like any reference, which queues them so that what they
    // hold stays loaded.
    for (int index = 0; index < kManagerCount; ++index)
        if (Object* manager = ManagerPtrByIndex(index))
            GarbageCollectorMarkInstanceID(manager->GetInstanceID(), collector);
    ScriptingLivenessState* liveness = nullptr;
    if (includeScriptingReferences)
    {
        if (ScriptingClassPtr filter = EngineObjectScriptingClass())
        {
            // The walk of the statics may report objects at once through the callback, so the
            // collector must already exist. Its state is set before any draining, because Scan
            // needs it for the behaviours it meets.
            liveness = ScriptingLivenessBegin(filter, kLivenessBatchCapacity, &MarkReportedScriptObjects, &collector);
            if (liveness != nullptr)
                ScriptingLivenessFromStatics(liveness);
        }
        collector.SetLivenessState(liveness);
    }
    collector.DrainWorkStack();
    collector.ProcessRoots();
    if (liveness != nullptr)
    {
        // The state is detached before it is ended, so no later Scan can use it.
        collector.SetLivenessState(nullptr);
        ScriptingLivenessEnd(liveness);
        // What the scan reported last still has its references to follow.
        collector.DrainWorkStack();
    }
    const uint64_t afterMark = GetAbsoluteTimeTicks();

    // Marking should only look at loaded objects. A changed count is logged, and the unload still
    // goes ahead.
    if (GetLiveObjectCount() != objectCountBefore)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                    "crashes.");

    // DeleteObjects.
    std::vector<int32_t> unused;
    std::vector<int32_t> behaviours;
    for (const CollectionEntry& entry : entries)
    {
        if (entry.marked)
            continue;
        unused.push_back(entry.object->GetInstanceID());
        if (entry.object->IsDerivedFromClassID(kMonoBehaviourClassID))
            behaviours.push_back(entry.object->GetInstanceID());
    }
    // The entries hold raw pointers that the deletion would leave dangling.
    entries.clear();
    mapping.clear();
    // A behaviour lets go of its script instance before the batch frees it.
    for (int32_t id : behaviours)
        if (Object* behaviour = FindObjectInMemory(id))
            behaviour->SetManagedWrapper(nullptr);
    // An unused asset leaves memory only: its file still holds it under its mapping, so the next
    // reference to it (a resource load by path among them) reads it again under the same ID. A
    // deletion that ended the mapping would lose every resource not in use at a level change.
    for (int32_t id : unused)
        if (Object* object = FindObjectInMemory(id); object != nullptr && object->IsPersistent())
            Object::SetPersistentFlag(object, false);
    // Runs last, once the script instances are released and the persistent flags cleared.
    if (!unused.empty())
        BatchDeleteByInstanceIDs(unused.data(), int(unused.size()));
    const uint64_t end = GetAbsoluteTimeTicks();

    const size_t objectCountAfter = GetLiveObjectCount();
    // Taken from the live counts, not from the size of the unused list: 5000 objects before and
    // 4200 after report 800.
    s_LastReport.unloadedCount = int(objectCountBefore) - int(objectCountAfter);
    s_LastReport.loadedCountAfter = int(objectCountAfter);
    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                 s_LastReport.unloadedCount, s_LastReport.loadedCountAfter);
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                 "DeleteObjects: %f ms)\n\n",
                 ElapsedMilliseconds(start, end), ElapsedMilliseconds(start, afterFind),
                 ElapsedMilliseconds(afterFind, afterMapping), ElapsedMilliseconds(afterMapping, afterMark),
                 ElapsedMilliseconds(afterMark, end));
}
