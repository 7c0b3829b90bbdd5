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
// Paths named by files (their external references) are outside input: only paths registered with
// SetPathRemap and data-relative paths (no leading '/', no backslash, no ".." component; for an
// "archive:/" name, what follows the prefix) get an index; any other reference reads as null and
// is logged once per file. The engine's own paths are not restricted.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/TempString.h"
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
    Object* ReadObjectByInstanceID(int32_t instanceID) override;
    Object* FindCompletedPendingObject(int32_t instanceID) override;
    void CompleteAwakeFromLoadBatch(AfterLoadQueue* batch) override;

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
    struct PendingObject
    {
        Object* object = nullptr;
        bool completed = false;
        bool loadRequested = false;
    };
    using FileIDPairs = std::vector<std::pair<int32_t, int32_t>>; // sorted on first

    void AddStreamReferences(int32_t index);
    void CloseStream(int32_t index, bool freeDestroyed);
    void RecordDestroyedObject(int32_t instanceID);
    static bool IsDestroyed(const StreamEntry& entry, int64_t pathID);
    Object* ProduceObject(SerializedAssetFile& file, int64_t pathID, int32_t instanceID);
    PendingObject* FindOrProducePendingEntry(SerializedAssetFile& file, int64_t pathID, int32_t instanceID,
                                             bool requestLoad);
    // The pending entry of a mapped object that its file still holds, produced when new; null (with
    // outFile null when the file is not available) when there is none.
    PendingObject* ProducePendingObjectForID(int32_t instanceID, bool requestLoad,
                                             GlobalSerializedIdentifier& outIdentifier, SerializedAssetFile*& outFile);
    Object* LoadObjectLocked(int32_t instanceID);
    void LoadRemainingPreallocatedObjects();
    void IntegrateAllPendingObjects(AfterLoadQueue* batch);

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
    std::map<int32_t, PendingObject> m_PendingObjects;
    std::set<int32_t> m_ReportedRefusedReferences; // file indices whose refused references were logged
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
