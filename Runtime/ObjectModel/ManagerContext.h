#pragma once
// The manager table: every engine-wide manager is reached through its fixed index. Indices 0..17
// are the global managers (loaded from the managers file at start), 18..22 the level managers (come
// with every scene). Main thread only; the table is not locked.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>
#include <string>

class Object;
class AfterLoadQueue;

enum ManagerIndex : int
{
    kManagerIndexPlayerSettings = 0,
    kManagerIndexInputManager = 1,
    kManagerIndexTagManager = 2,
    kManagerIndexAudioManager = 3,
    kManagerIndexScriptMapper = 4,
    kManagerIndexMonoManager = 5,
    kManagerIndexGraphicsSettings = 6,
    kManagerIndexTimeManager = 7,
    kManagerIndexDelayedCallManager = 8,
    kManagerIndexPhysicsManager = 9,
    kManagerIndexBuildSettings = 10,
    kManagerIndexQualitySettings = 11,
    kManagerIndexResourceManager = 12,
    kManagerIndexNetworkManager = 13,
    kManagerIndexMasterServerInterface = 14,
    kManagerIndexNavMeshAreas = 15,
    kManagerIndexPhysics2DSettings = 16,
    kManagerIndexRuntimeInitializeOnLoadManager = 17,
    kManagerIndexSceneSettings = 18,
    kManagerIndexRenderSettings = 19,
    kManagerIndexHaloManager = 20,
    kManagerIndexLightmapSettings = 21,
    kManagerIndexNavMeshSettings = 22,
    kManagerCount = 23,
    kGlobalManagerCount = 18,
};

// 23 manager pointers, then their 23 class IDs (-1: class not registered).
struct ManagerTable
{
    Object* managers[kManagerCount];
    int32_t classIDs[kManagerCount];
};

ManagerTable& GetManagerTable();
Object* GlobalManagerByIndex(int index);
Object* ManagerPtrByIndex(int index);
void SetManagerPtrByIndex(int index, Object* manager);
bool HasManagerAtIndex(int index);
// The class name the table expects at an index.
const char* ManagerClassNameAtIndex(int index);

// Fills the 23 class IDs from the class registry (after class registration).
void GlobalManagerNameTable();

// Loads the six early managers (0, 1, 10, 6, 11, 17). The error text is empty on success; on a
// failure the managers after the failing one stay unloaded.
void PreloadEarlyGlobalManagers(const std::string& path, std::string& error);
// Loads the 18 global managers, creating missing ones from code, then validates the table. The error
// text is empty on success; only then are the instance-ID counters moved past the start-up range.
void PlayerLoadGlobalManagers(const std::string& path, std::string& error);
// Builds the validation text (" Missing X", " Too many instances of X") and sets every entry.
void ValidateGlobalManagers(std::string& text);
// After a scene load: lets the persistent manager finish the batch (may be null), then fills every
// entry by exact class, creating missing managers from code.
void CollectGlobalManagers(AfterLoadQueue* batch);
// Destroys every level manager in the table.
void DestroyLevelManagers();
// Appends the instance IDs of the table's level managers in index order; with onlyWithData only
// those that hold scene data.
void CollectLevelManagerIDs(dynamic_array<int32_t>& out, bool onlyWithData);
// Creates a manager from code: produced, reset, AfterLoad(0), named after its class. Null when the
// class cannot be produced.
Object* CreateGameManagerFromCode(int classID);
