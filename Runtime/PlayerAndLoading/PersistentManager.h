#pragma once
// The persistent manager: the one owner of the serialized files of the process. It gives each file
// path a serialized file index, opens the file of an index when it is first needed, and keeps the
// two-way table between stored objects ({file index, path ID}) and instance IDs, through which
// every object reference read from or written to a file is converted. Installing it (done by its
// constructor) also installs the serialization core's reference hook.
//
// Locks: m_FileMutex guards the path tables, the streams and their files, the file-ID maps, the
// remapper and m_LoadingFileIndex; m_PendingMutex the pending objects; m_ExternalStreamMutex the
// external-stream set. Order: file lock, pending lock, object-map lock; the external-stream lock is
// taken last and alone. All three are recursive.
//
// Loading: a dereference on the main thread reads the object at once and hands it over registered
// and awake, with every object its read pulled in (LoadObjectForPPtr). Threaded loads leave what
// they read in the pending table (keyed by instance ID) until the integrating thread registers
// each object and calls its AfterLoad (3), one by one or all at once in the after-load order.
// Completed pending objects are already visible to instance-ID lookups. A reference that a read
// turns into a pointer goes through ReadObjectByInstanceID (ResolveReferenceOnRead in Object.h), so
// it resolves whichever of the two objects the file stores first; nothing is integrated in the
// middle of a read or on a loading thread (AfterLoadForbiddenScope). A script behaviour produced
// that way has no script instance until it is read, so a script field naming it asks for the
// object being read to be read once more after the load's produced objects are read.
//
// Paths named by files (their external references) are outside input: only paths registered with
// SetPathRemap and data-relative paths (no leading '/', no backslash, no ".." component; for an
// "archive:/" name, what follows the prefix) get an index; any other reference reads as null and
// is logged once per file. The engine's own paths are not restricted.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/TempString.h"
#include "Runtime/PlayerAndLoading/Internal/PendingObjectTable.h"
#include "Runtime/PlayerAndLoading/Remapper.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class SerializedAssetFile;
class Object;

// Bytes per cache block of every file the manager opens (two blocks a file).
constexpr size_t kPersistentFileBlockSize = 7168;

// How a threaded load reports: filled by its caller.
struct LoadProgress
{
    float* progressOut = nullptr; // done x weight / total after every object (1.0 when total is 0)
    float weight = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    void* userData = nullptr;
    void (*objectLoaded)(Object* object, void* userData) = nullptr; // after each object read, when set
};

// Binds a freshly produced script behaviour to its script (sets its script reference to
// scriptInstanceID and creates its script instance from the script's class; script is null when
// it cannot be found). The scripting bridge installs it; without one, behaviours stay unbound.
// Called on the reading thread under the manager's file and pending locks.
using ScriptBindingHook = void (*)(Object& behaviour, int32_t scriptInstanceID, Object* script);
void SetScriptBindingHook(ScriptBindingHook hook);
ScriptBindingHook GetScriptBindingHook();

// Told once per file index when a serialized file that is there is refused (its header or sizes
// disagree with its contents, or an object read more or fewer bytes than its entry gives), after
// the refusal's line is logged; realPath is the file opened.
// The player installs one: its own data is part of the install, and cannot go on without it.
// Called on whichever thread opened the file, under the manager's file lock.
using RefusedFileHook = void (*)(const std::string& realPath);
void SetRefusedFileHook(RefusedFileHook hook);

// One serialized file index.
struct StreamEntry
{
    SerializedAssetFile* file = nullptr;         // one reference held; null while the file is not open
    dynamic_array<int64_t>* destroyed = nullptr; // path IDs destroyed in this file; null until the first
};

class PersistentManager : public PersistentManagerInterface
{
public:
    PersistentManager();
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // Path names. The index of a path (ASCII case ignored), made when new and create is set; -1 otherwise.
    int32_t InsertPathName(const LabelledString<kMemStaticString>& path, bool create);
    virtual int32_t InsertPathName(const std::string& path, bool create) = 0;
    // The path of an index, spelled as first given.
    virtual std::string PathIDToPathName(int32_t index) = 0;
    LabelledString<kMemStaticString> PathIDToPathNameLabelled(int32_t index);

    // Life cycle and locking.
    void Lock() override;
    void Unlock() override;
    void ReserveInitialInstanceIDs() override;

    // Registers a real path for a path name (the first registration wins); an empty realPath removes it.
    void SetPathRemap(const std::string& path, const std::string& realPath);
    // The registered real path, else the file system's resolution of path.
    std::string RemapToRealPath(const std::string& path);

    // Streams. The caller holds the file lock; the entry is not kept across a call that may add a path.
    StreamEntry& LoadFileStream(int32_t index);
    // Opens the serialized file at [start, start + length) of realPath as path's stream (bundles and
    // downloads); length -1 is the rest of the file.
    bool LoadExternalStream(const std::string& path, const std::string& realPath, uint32_t options,
                            uint32_t start, uint32_t length);
    void UnloadStream(const std::string& path, bool forgetDestroyed);
    // Closes every open plain file without destroyed objects, and prints the counts.
    void UnloadUnusedStreams();
    bool IsStreamLoaded(const std::string& path);
    bool IsExternalStream(const std::string& path);
    // The open file of path (index made when new), or null. The caller holds the file lock.
    SerializedAssetFile* GetSerializedFile(const std::string& path);
    // The open file of index when it holds pathID and the object was not destroyed; else null.
    SerializedAssetFile* GetSerializedFileIfObjectAvailable(int32_t index, int64_t pathID);

    // Identifiers. Reads resolve against m_LoadingFileIndex, writes against m_WritingFileIndex.
    void SerializedIdentifierToInstanceID(const SerializedIdentifier& identifier,
                                          int32_t& outInstanceID) override;
    void InstanceIDToSerializedIdentifier(int32_t instanceID, SerializedIdentifier& outIdentifier) override;
    // The same read conversion against an explicit file index.
    int32_t SerializedIdentifierToInstanceIDForFile(const SerializedIdentifier& identifier,
                                                    int32_t fileIndex);
    int32_t GetInstanceIDFromPathAndFileID(const std::string& path, int64_t pathID) override;
    bool InstanceIDToGlobalIdentifier(int32_t instanceID, GlobalSerializedIdentifier& outIdentifier);
    // -1 when the object is not available.
    int32_t GetClassIDFromPathAndFileID(const std::string& path, int64_t pathID);
    int32_t GetSerializedClassID(int32_t instanceID);
    bool IsLoadableFromDisk(int32_t instanceID) override;
    // The producible path IDs of path's file, without destroyed ones, in file order.
    void GetAllFileIDs(const std::string& path, std::vector<int64_t>& outPathIDs);
    void GetAllFileIDsAndClassIDs(const std::string& path, std::vector<int64_t>& outPathIDs,
                                  std::vector<int32_t>& outClassIDs) override;
    void GetLoadedInstanceIDsAtPath(const std::string& path, std::set<int32_t>& outInstanceIDs);
    bool RemoveObjectsAtPath(const std::string& path);
    // Mode 1 (destroyed): the path ID also counts as absent from its file from now on.
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override;

    // Object loading, on the calling thread: the object is read under the file lock, then
    // registered and awoken, together with the objects its read produced.
    Object* LoadObjectForPPtr(int32_t instanceID) override;
    // Reads an object's data again from its file into the same object, then awakes it.
    bool ReloadFromDisk(Object* object);
    // During a read: the object of a reference held as a pointer, produced (not read) when new.
    Object* ReadObjectByInstanceID(int32_t instanceID) override;
    // During a read: the object of an ID, read now (and completed) when it was only produced or is
    // not pending yet; an object being read on this thread is returned as it is.
    Object* ReadObjectNowByInstanceID(int32_t instanceID) override;
    Object* FindCompletedPendingObject(int32_t instanceID) override;
    void ReadCurrentObjectAgainLater() override;
    bool IsCurrentObjectReadAgainLater() override;
    // The object of any pending entry, completed or not, else null.
    Object* FindPendingObject(int32_t instanceID);
    void CompleteAwakeFromLoadBatch(AfterLoadQueue* batch) override;

    // Threaded loading (the preload thread). Objects read wait in the pending table until integrated.
    void LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress);
    // Reads the given objects of one file (count -1: all of them, the caller's lists unused).
    // With preallocateIDs the instance IDs are one arithmetic range when the path IDs allow it.
    // True when the file could not be opened.
    bool LoadFileCompletelyThreaded(const std::string& path, const int64_t* pathIDs, int32_t* instanceIDs,
                                    int count, bool preallocateIDs, LoadProgress& progress);
    // Sets to 0 every ID that has a pending entry or a live object.
    void ClearAlreadyLoadedIDs(int32_t* instanceIDs, int count);

    // Integration (the integrating thread).
    // Appends every pending entry's instance ID, in table order.
    void CollectPendingInstanceIDs(dynamic_array<int32_t>& queue);
    // The caller holds the pending lock (LockPending or a successful TryLockPending); it is released
    // on every path. A completed entry is registered, then awoken with the lock released.
    Object* IntegratePendingObject(int32_t instanceID);
    // Moves the objects of the given IDs' pending entries into the queue and drops the entries.
    void ExtractPendingObjects(const int32_t* instanceIDs, int count, AfterLoadQueue& queue);
    // Registers and awakes every pending object in the after-load order; the table is emptied.
    void IntegrateAllPendingObjects();
    // The caller holds the file lock: reads what was only produced, integrates, until nothing is pending.
    void LoadRemainingAndIntegrate();
    void LockPending() { m_PendingMutex.Lock(); }
    bool TryLockPending() { return m_PendingMutex.TryLock(); }
    void UnlockPending() { m_PendingMutex.Unlock(); }
    size_t GetPendingObjectCount();

    // Tests and the loaders.
    Remapper& GetRemapper() { return m_Remapper; }
    int32_t GetLoadingFileIndex() const { return m_LoadingFileIndex; }
    void SetLoadingFileIndex(int32_t index) { m_LoadingFileIndex = index; }
    int32_t GetWritingFileIndex() const { return m_WritingFileIndex; }
    void SetWritingFileIndex(int32_t index) { m_WritingFileIndex = index; }
    size_t GetStreamCount() const { return m_Streams.size(); }
    // The entry of an index (file lock held), for inspection.
    const StreamEntry& GetStreamEntry(int32_t index) const { return m_Streams[index]; }
    // Whether a path a file refers to may be given an index (see the header comment).
    bool IsAcceptedReferencePath(const std::string& path) const;

protected:
    // A new index's entry and empty file-ID maps.
    void AddStreamEntry();

private:
    using FileIDPairs = std::vector<std::pair<int32_t, int32_t>>; // sorted on first

    void AddStreamReferences(int32_t index);
    void CloseStream(int32_t index, bool freeDestroyed);
    void RecordDestroyedObject(int32_t instanceID);
    static bool IsDestroyed(const StreamEntry& entry, int64_t pathID);
    Object* ProduceObject(SerializedAssetFile& file, int32_t fileIndex, int64_t pathID, int32_t instanceID);
    // The object of the ID's pending entry, produced (and the entry made) when new; null when the
    // class cannot be produced.
    Object* FindOrProducePendingEntry(SerializedAssetFile& file, int32_t fileIndex, int64_t pathID,
                                      int32_t instanceID, bool requestLoad);
    // Under the pending lock: AfterLoadOnLoadingThread, then the entry is completed.
    void MarkObjectLoaded(int32_t instanceID, Object& object);
    // Whether the ID's pending entry was read already (by a read that needed it at once).
    bool IsPendingObjectCompleted(int32_t instanceID);
    // Reads, before a script behaviour is produced, the script its file's object table names for
    // it when that script is stored in a file that is loading and was not read yet.
    void ReadScriptOfObjectNow(SerializedAssetFile& file, int32_t fileIndex, int64_t pathID);
    void StepProgress(LoadProgress& progress);
    // The pending object of a mapped object that its file still holds, produced when new; null (with
    // outFile null when the file is not available) when there is none.
    Object* ProducePendingObjectForID(int32_t instanceID, bool requestLoad,
                                      GlobalSerializedIdentifier& outIdentifier,
                                      SerializedAssetFile*& outFile);
    Object* LoadObjectLocked(int32_t instanceID);
    // Logs the refusal line naming the file and tells the refused-file hook.
    void ReportRefusedFile(const std::string& realPath, const std::string& reason);
    // One object's read; one whose size disagrees with its entry is reset to its defaults and
    // makes its file count as damaged (reported once per file index).
    void ReadObjectOfFile(SerializedAssetFile& file, int32_t fileIndex, int64_t pathID, bool persistent,
                          Object& object);
    // One pending object's read, remembered as the current read while it runs.
    void ReadPendingObject(SerializedAssetFile& file, int32_t fileIndex, int64_t pathID, int32_t instanceID,
                           bool persistent, Object& object);
    // Reads the pending objects asked for by ReadCurrentObjectAgainLater once more; false when none.
    bool ReadObjectsAgain();
    void LoadRemainingPreallocatedObjects();
    void IntegrateAllPendingObjectsInto(AfterLoadQueue* batch);

    static void SetFileID(FileIDPairs& pairs, int32_t key, int32_t value);
    static const int32_t* FindFileID(const FileIDPairs& pairs, int32_t key);

    dynamic_array<StreamEntry> m_Streams;
    std::vector<FileIDPairs> m_IndexToFileID;
    std::vector<FileIDPairs> m_FileIDToIndex;
    Remapper m_Remapper;
    std::vector<std::pair<std::string, std::string>> m_PathRemap; // sorted, ASCII case ignored
    int32_t m_LoadingFileIndex = -1;
    int32_t m_WritingFileIndex = -1;
    std::set<std::string> m_ExternalStreamPaths;
    Mutex m_FileMutex;
    Mutex m_PendingMutex;
    Mutex m_ExternalStreamMutex;
    PendingObjectTable m_PendingObjects;
    struct ObjectRead
    {
        int32_t instanceID = 0;
        int32_t fileIndex = -1;
        int64_t pathID = 0;
        bool persistent = false;
    };
    ObjectRead m_CurrentRead;             // the pending object being read (instance ID 0: none)
    std::vector<ObjectRead> m_ReadsAgain; // asked to be read again, in the order asked
    bool m_ReadingAgain = false;          // while those are read (they ask nothing more)
    std::set<int32_t> m_ReportedRefusedReferences; // file indices whose refused references were logged
    std::set<int32_t> m_ReportedRefusedFiles;      // file indices whose last open was refused (and logged)
    std::set<int32_t> m_ReportedDamagedFiles;      // file indices whose objects were found mis-sized (logged)
};

// Adds the table of path names: an index per path, found ASCII case-insensitively.
class PathNamePersistentManager : public PersistentManager
{
public:
    using PersistentManager::InsertPathName;
    int32_t InsertPathName(const std::string& path, bool create) override;
    std::string PathIDToPathName(int32_t index) override;

private:
    std::map<std::string, int32_t> m_PathIndexByLowerName;
    std::vector<std::string> m_PathNames;
};

// The object when its class derives from MonoScript (115), else null (also for null).
Object* CastToMonoScript(Object* object);

// The process's manager; it must exist.
PersistentManager& GetPersistentManager();
// Null before CreatePersistentManager and after DestroyPersistentManager.
PersistentManager* GetPersistentManagerInstance();
// Makes the manager (and the asynchronous read manager when none runs) and installs it.
void CreatePersistentManager();
// Removes the manager, then stops the asynchronous read manager.
void DestroyPersistentManager();
