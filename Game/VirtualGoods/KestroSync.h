#pragma once
// The store kit's server layer and cloud sync (managed namespace "Kestro.Highway"; C++
// `KestroKit::Highway`), a stand-in driven by the bundle's "KestroServices.settings":
//   SyncEnabled      YES  whether KestroSync::Initialize starts any sync
//   StateSyncFrames  30   frames from KestroSync::Initialize to the end of the first syncs
//   CloudState       ""   a JSON file of the bundle holding the cloud's state document
//   FacebookLoggedIn NO   whether the profile starts logged in to Facebook
// At its start the sync raises the meta and state sync starts; at its end, when the cloud
// document differs from the device's, it asks CurrentStateConflictResolver (remote, current,
// difference) and, when the remote document is chosen (by identity), applies its "balances"
// through the native restore and refreshes the inventory cache; then it raises the finished
// events. The device's document is the native balances snapshot plus "progression" -> "levels"
// -> "mainLevel" -> "played" from the level-progress stand-in. A settings file that does not
// parse leaves the defaults; a named cloud file that is missing or is no JSON object fails the
// state sync (the device's state untouched). Each bad input gets its own error line. Main thread.

#include "Game/VirtualGoods/JSONObject.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>

namespace KestroKit::Highway
{
enum MetaDataSyncErrorCode : int32_t
{
    METADATA_SERVER_ERROR = 0,
    METADATA_UPDATE_MODEL_ERROR = 1,
};
void RegisterManagedClass(MetaDataSyncErrorCode*);

enum StateSyncErrorCode : int32_t
{
    STATE_SERVER_ERROR = 0,
    STATE_UPDATE_STATE_ERROR = 1,
    STATE_BAD_CLOUD_STATE = 2,
};
void RegisterManagedClass(StateSyncErrorCode*);

// A state document of the sync held by reference (the kit's JSON value inside), so that a
// resolver's answer is told apart by identity.
struct StateDocument : Managed::ObjectHeader
{
    JSONObject m_Json;

    static StateDocument* New(JSONObject json);
    static void RegisterManagedClass();
};

// (StateDocument remoteState, StateDocument currentState, StateDocument stateDiff) -> the
// document to keep.
struct StateConflictResolver : Managed::DelegateObject
{
    // Calls the delegate; a managed raise passes through.
    StateDocument* Invoke(StateDocument* remoteState, StateDocument* currentState, StateDocument* stateDiff);
    static void RegisterManagedClass();
};

// The sync's events (static multicast delegates, null until someone listens).
struct ZazarovIvuvov : Managed::ObjectHeader
{
    static inline Managed::DelegateObject* OnMetaDataSyncStarted = nullptr;  // ()
    static inline Managed::DelegateObject* OnMetaDataSyncFailed = nullptr;   // (MetaDataSyncErrorCode, string)
    static inline Managed::DelegateObject* OnMetaDataSyncFinished = nullptr; // (List<string> changedComponents)
    static inline Managed::DelegateObject* OnStateSyncStarted = nullptr;     // ()
    static inline Managed::DelegateObject* OnStateSyncFailed = nullptr;      // (StateSyncErrorCode, string)
    // (List<string> changedComponents, List<string> failedComponents)
    static inline Managed::DelegateObject* OnStateSyncFinished = nullptr;

    // Each raise calls the listeners in order; a managed raise passes through.
    static void RaiseMetaDataSyncStarted();
    static void RaiseMetaDataSyncFailed(MetaDataSyncErrorCode errorCode, Managed::StringObject* message);
    static void RaiseMetaDataSyncFinished(Managed::List<Managed::StringObject*>* changedComponents);
    static void RaiseStateSyncStarted();
    static void RaiseStateSyncFailed(StateSyncErrorCode errorCode, Managed::StringObject* message);
    static void RaiseStateSyncFinished(Managed::List<Managed::StringObject*>* changedComponents,
                                       Managed::List<Managed::StringObject*>* failedComponents);

    static void ResetForTesting();
    static void RegisterManagedClass();
};

// The kit's server layer: reads the services settings once.
struct KestroHighway : Managed::ObjectHeader
{
    static constexpr const char* TAG = "KESTRO KestroHighway";
    static inline bool s_Initialized = false;

    static void Initialize();
    static bool IsInitialized() { return s_Initialized; }
    static void RegisterManagedClass();
};

// The services settings as read from the bundle (defaults until read).
struct KestroServicesSettings
{
    bool syncEnabled = true;
    int32_t stateSyncFrames = 30;
    std::string cloudState;
    bool facebookLoggedIn = false;

    // Reads "KestroServices.settings" of the bundle folder; an absent file gives the defaults, a
    // file that does not parse (or a bad value) is logged and leaves the defaults of what it
    // could not give.
    static KestroServicesSettings Load(const std::string& bundlePath);
    static KestroServicesSettings& Current();
};

struct KestroSync : Managed::ObjectHeader
{
    static constexpr const char* TAG = "KESTRO KestroSync";

    // The kit's own resolver until the game installs one; always set.
    static inline StateConflictResolver* CurrentStateConflictResolver = nullptr;

    // Starts the syncs asked for (once): their start events now, their ends StateSyncFrames
    // frames later through a hidden runner object.
    static void Initialize(bool metaDataSync, bool stateSync);
    // The kit's own resolver: the remote document wins.
    static StateConflictResolver* DefaultResolver();

    // The device's state document now (the native snapshot and the level-progress plays).
    static JSONObject CurrentState();
    // Ends the state sync as the frame count does: reads the cloud document, resolves, restores,
    // raises the failed or finished event. Tests may call it themselves.
    static void FinishStateSync();
    static void FinishMetaDataSync();
    static bool IsSyncing() { return s_MetaSyncRunning || s_StateSyncRunning; }

    static void ResetForTesting();
    static void RegisterManagedClass();

    static inline bool s_Initialized = false;
    static inline bool s_MetaSyncRunning = false;
    static inline bool s_StateSyncRunning = false;
};

// The hidden object that counts the frames of a running sync.
struct KestroSyncRunner : OrvexEngine::MonoBehaviour
{
    int32_t m_FramesLeft = 0;

    void Update();
    static void RegisterManagedClass();
};
} // namespace KestroKit::Highway
