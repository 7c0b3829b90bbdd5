/*
 * Fills and serves a fixed table of manager pointers, in which each index is tied to a class ID.
 * The class IDs have to be resolved from the name list first, since every loading step looks
 * objects up by them. At start-up, managers are found through a sorted list read from the managers
 * file, and the table is then rebuilt from the live objects and checked. After a scene load it is
 * refilled from the live objects again, this time with missing managers created. Level managers
 * share the table and are told apart by their class, not by their index.
 */
#include "Runtime/ObjectModel/ManagerContext.h"

#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <vector>

namespace
{
// Zero-initialised before any code runs, like every table of pointers here.
ManagerTable gManagerTable;

// The position is the ManagerIndex value, so the order must match the enum. A name missing at the
// end would still compile and leave a null pointer.
constexpr const char* kManagerClassNames[kManagerCount] = {
    "PlayerSettings",   "InputManager",       "TagManager",      "AudioManager",
    "ScriptMapper",     "MonoManager",        "GraphicsSettings", "TimeManager",
    "DelayedCallManager", "PhysicsManager",   "BuildSettings",   "QualitySettings",
    "ResourceManager",  "NetworkManager",     "MasterServerInterface", "NavMeshAreas",
    "Physics2DSettings", "RuntimeInitializeOnLoadManager", "SceneSettings", "RenderSettings",
    "HaloManager",      "LightmapSettings",   "NavMeshSettings"};

// Loading order, not index order. The preload error reports both: a failure of GraphicsSettings
// reads "#6   i=3".
constexpr int kEarlyManagerIndices[] = {kManagerIndexPlayerSettings, kManagerIndexInputManager,
                                        kManagerIndexBuildSettings,  kManagerIndexGraphicsSettings,
                                        kManagerIndexQualitySettings,
                                        kManagerIndexRuntimeInitializeOnLoadManager};

struct ManagerObjectEntry
{
    int32_t classID;
    int32_t instanceID;
};

// Only assertions use it, so release builds do not.
[[maybe_unused]] bool IsValidIndex(int index) { return index >= 0 && index < kManagerCount; }

// The global-manager objects of the managers file, sorted by class ID.
dynamic_array<ManagerObjectEntry> ReadManagerObjectList(const std::string& path)
{
    dynamic_array<ManagerObjectEntry> list(kMemTempAlloc);
    // An empty list makes the preload fail at its first manager, whereas PlayerLoadGlobalManagers
    // goes on to create managers from code.
    PersistentManagerInterface* manager = GetPersistentManagerPtr();
    if (!manager)
        return list;
    // The lock spans the listing and the ID lookups; sorting needs only the local list and happens
    // after the unlock.
    manager->Lock();
    std::vector<int64_t> pathIDs;
    std::vector<int32_t> classIDs;
    manager->GetAllFileIDsAndClassIDs(path, pathIDs, classIDs);
    assert(pathIDs.size() == classIDs.size());
    for (size_t i = 0; i < pathIDs.size() && i < classIDs.size(); ++i)
    {
        // Class IDs come from the file: only registered ones can be tested.
        const int32_t classID = classIDs[i];
        if (classID < 0 || classID >= kClassIDCount || !IsDerivedFrom(classID, kGlobalGameManagerClassID))
            continue;
        const int32_t instanceID = manager->GetInstanceIDFromPathAndFileID(path, pathIDs[i]);
        list.push_back(ManagerObjectEntry{classID, instanceID});
    }
    manager->Unlock();
    // Stability keeps entries of one class in the order they were listed, so the binary search
    // finds the first of them.
    std::stable_sort(list.begin(), list.end(),
                     [](const ManagerObjectEntry& a, const ManagerObjectEntry& b) { return a.classID < b.classID; });
    return list;
}

// Needs the list sorted by class ID. Only an exact match counts; an entry of a derived class is
// not found.
Object* FindManagerInList(const dynamic_array<ManagerObjectEntry>& list, int classID)
{
    const ManagerObjectEntry* it = std::lower_bound(
        list.begin(), list.end(), classID, [](const ManagerObjectEntry& e, int id) { return e.classID < id; });
    if (it == list.end() || it->classID != classID)
        return nullptr;
    return PPtrDereference(it->instanceID);
}

bool IsLevelManager(const Object* object)
{
    return object && IsDerivedFrom(object->GetCachedClassID(), kLevelGameManagerClassID);
}
} // namespace

ManagerTable& GetManagerTable() { return gManagerTable; }

// The index must lie in 0..22; the assertion tests this in debug builds only. An empty slot gives
// null.
Object* GlobalManagerByIndex(int index)
{
    assert(IsValidIndex(index));
    return gManagerTable.managers[index];
}

Object* ManagerPtrByIndex(int index) { return GlobalManagerByIndex(index); }

void SetManagerPtrByIndex(int index, Object* manager)
{
    assert(IsValidIndex(index));
    gManagerTable.managers[index] = manager;
}

bool HasManagerAtIndex(int index) { return GlobalManagerByIndex(index) != nullptr; }

const char* ManagerClassNameAtIndex(int index)
{
    assert(IsValidIndex(index));
    return kManagerClassNames[index];
}

// Has to run before any loader: until then the class IDs are 0 from static initialisation, not the
// -1 that loaders treat as unregistered.
void GlobalManagerNameTable()
{
    for (int i = 0; i < kManagerCount; ++i)
        gManagerTable.classIDs[i] = -1;
    for (int i = 0; i < kManagerCount; ++i)
        gManagerTable.classIDs[i] = ClassIDFromName(kManagerClassNames[i]);
}

// Reset comes before AfterLoad because no stored data has filled the fields. The table is not
// touched; callers store the result.
Object* CreateGameManagerFromCode(int classID)
{
    Object* manager = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (!manager)
        return nullptr;
    manager->Reset();
    manager->AfterLoad(0);
    manager->SetName(ClassNameOfID(classID).c_str());
    return manager;
}

void PreloadEarlyGlobalManagers(const std::string& path, std::string& error)
{
    error.clear();
    const dynamic_array<ManagerObjectEntry> list = ReadManagerObjectList(path);
    for (int i = 0; i < int(std::size(kEarlyManagerIndices)); ++i)
    {
        const int index = kEarlyManagerIndices[i];
        const int classID = gManagerTable.classIDs[index];
        // An unregistered class becomes a null manager and so fails the preload, while
        // PlayerLoadGlobalManagers merely skips it. The null test below also keeps -1 away from
        // IsDerivedFrom.
        Object* manager = classID == -1 ? nullptr : FindManagerInList(list, classID);
        // Stored before the check, so after a failure the slot holds whatever was found.
        SetManagerPtrByIndex(index, manager);
        if (!manager || !IsDerivedFrom(manager->GetCachedClassID(), classID))
        {
            error = FormatString("Could..... not preload global game manager #%i   i=%i", index, i);
            return;
        }
    }
}

void PlayerLoadGlobalManagers(const std::string& path, std::string& error)
{
    error.clear();
    const dynamic_array<ManagerObjectEntry> list = ReadManagerObjectList(path);
    for (int index = 0; index < kGlobalManagerCount; ++index)
    {
        const int classID = gManagerTable.classIDs[index];
        if (classID == -1)
        {
            SetManagerPtrByIndex(index, nullptr);
            continue;
        }
        Object* manager = FindManagerInList(list, classID);
        if (!manager)
        {
            // This may still be null when the class cannot be produced; validation then reports it
            // as missing.
            manager = CreateGameManagerFromCode(classID);
            PrintConsole("Loading manager failed, creating from code %d\n", classID);
        }
        SetManagerPtrByIndex(index, manager);
    }

    std::string text;
    // Validation scans the live objects and rewrites all 23 slots, including those just set above.
    ValidateGlobalManagers(text);
    if (!text.empty())
    {
        error = FormatString("PlayerLoadGlobalManagers: %s\n", text.c_str());
        return;
    }
    if (PersistentManagerInterface* manager = GetPersistentManagerPtr())
        manager->ReserveInitialInstanceIDs();
    LimitRuntimeInstanceIDCounter();
}

// Derived classes count as matches here, and a slot is kept only for exactly one match. Two
// AudioManager objects leave slot 3 null and add " Too many instances of AudioManager". Level
// managers, from index 18 on, are cleared without any text, as a scene may not be loaded yet.
void ValidateGlobalManagers(std::string& text)
{
    text.clear();
    std::vector<Object*> managers;
    FindObjectsOfType(kGameManagerClassID, &managers, false);
    for (int index = 0; index < kManagerCount; ++index)
    {
        const int classID = gManagerTable.classIDs[index];
        if (classID == -1)
        {
            SetManagerPtrByIndex(index, nullptr);
            continue;
        }
        Object* found = nullptr;
        int count = 0;
        for (Object* object : managers)
            if (IsDerivedFrom(object->GetCachedClassID(), classID))
            {
                found = object;
                ++count;
            }
        if (count == 1)
        {
            SetManagerPtrByIndex(index, found);
            continue;
        }
        SetManagerPtrByIndex(index, nullptr);
        if (index < kGlobalManagerCount)
        {
            text += count == 0 ? " Missing " : " Too many instances of ";
            text += ClassNameOfID(classID);
        }
    }
}

void CollectGlobalManagers(AfterLoadQueue* batch)
{
    // The batch is completed before the scan, so the objects are collected in the state it leaves
    // them.
    if (PersistentManagerInterface* manager = GetPersistentManagerPtr())
        manager->CompleteAwakeFromLoadBatch(batch);

    std::vector<Object*> managers;
    FindObjectsOfType(kGameManagerClassID, &managers, false);
    // Sets by exact class, ordered by address, so that the pick among duplicates is stable.
    std::map<int, std::vector<Object*>> byClass;
    for (Object* object : managers)
        byClass[object->GetCachedClassID()].push_back(object);
    // std::less gives a total order even for unrelated pointers, which the built-in < does not
    // promise.
    for (auto& entry : byClass)
        std::sort(entry.second.begin(), entry.second.end(), std::less<Object*>());

    for (int index = 0; index < kManagerCount; ++index)
    {
        const int classID = gManagerTable.classIDs[index];
        if (classID == -1)
        {
            SetManagerPtrByIndex(index, nullptr);
            continue;
        }
        Object* manager = nullptr;
        const auto it = byClass.find(classID);
        if (it == byClass.end() || it->second.empty())
            manager = CreateGameManagerFromCode(classID);
        else
        {
            // Duplicates are only logged: the one with the lowest address takes the slot and the
            // others stay alive.
            if (it->second.size() > 1)
            {
                const std::string message = "Multiple managers are loaded of type: " + ClassNameOfID(classID);
                LogMessage(message.c_str(), 0, "", 276, kLogError, 0);
            }
            manager = it->second.front();
        }
        SetManagerPtrByIndex(index, manager);
    }
}

// Each slot is read when its turn comes, so one emptied by an earlier destruction is seen as null
// and skipped.
void DestroyLevelManagers()
{
    for (int index = 0; index < kManagerCount; ++index)
    {
        Object* manager = gManagerTable.managers[index];
        if (IsLevelManager(manager))
            DestroyObjectLocked(manager); // clears its own slot through PrepareForDestroy
    }
}

void CollectLevelManagerIDs(dynamic_array<int32_t>& out, bool onlyWithData)
{
    for (int index = 0; index < kManagerCount; ++index)
    {
        Object* manager = gManagerTable.managers[index];
        if (!IsLevelManager(manager))
            continue;
        // The cast relies on the IsLevelManager test above, which also rejects null.
        if (onlyWithData && !static_cast<LevelGameManager*>(manager)->HasSceneData())
            continue;
        out.push_back(manager->GetInstanceID());
    }
}
