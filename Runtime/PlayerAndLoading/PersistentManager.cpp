/*
 * Maps instance IDs to objects in serialized files and loads them in two stages. A load first
 * produces an empty object in the pending table, then reads its data; references met on the way
 * produce further pending objects, read in later rounds. Integration moves the finished objects to
 * the object registry and runs AfterLoad. m_FileMutex guards streams, remapper and the state of
 * the current read, m_PendingMutex the pending table; where both are held, the file mutex is taken
 * first. Both are locked again by nested calls on the same thread, so they must be recursive.
 */
#include "Runtime/PlayerAndLoading/PersistentManager.h"

#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Files/AsyncReadManager.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/Serialize/ResourceImage.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeConverters.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{
PersistentManager* gPersistentManagerInstance = nullptr;

constexpr const char* kArchivePrefix = "archive:/";
constexpr const char* kRecursiveSerializationMessage =
    "Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
    "(Constructors of C# classes may not load objects either eg. EditorGUIUtility.TextContent "
    "should be moved to OnEnable. See stacktrace.)";

// The order of m_PathRemap. Insertion and both binary searches must use this same case-insensitive
// order, or redirects would not be found.
bool StrICmpLess(const std::string& a, const std::string& b)
{
    return StrICmp(a.c_str(), b.c_str()) < 0;
}

bool IsBuiltinResourcePath(const std::string& path)
{
    return StrICmp(path.c_str(), "library/orvex default resources") == 0 ||
           StrICmp(path.c_str(), "library/orvex editor resources") == 0;
}

// A path relative to the data folder that cannot climb out of it.
bool IsDataRelativePath(const std::string& path)
{
    // Works on the text alone, without asking the file system. "a/../b" is refused for its middle
    // component, while "a..b" passes because only a whole component of two dots counts.
    if (!path.empty() && path[0] == '/')
        return false;
    if (path.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end - start == 2 && path.compare(start, 2, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

// ---- life cycle ----

PersistentManager::PersistentManager() : m_Streams(kMemSerialization), m_PendingObjects(kMemSerialization)
{
    // The constructor publishes the instance itself, which is why CreatePersistentManager can
    // ignore the pointer it gets from the allocation.
    gPersistentManagerInstance = this;
    RegisterTypeConverters();
    SetPersistentManager(this);
}

PersistentManager::~PersistentManager()
{
    {
        MutexAutoLock lock(m_FileMutex);
        // true also frees the lists of destroyed objects, which closing a stream otherwise keeps.
        for (size_t i = 0; i < m_Streams.size(); ++i)
            CloseStream(int32_t(i), true);
    }
    {
        // Objects produced for a load that never finished were never registered: nobody else frees them.
        MutexAutoLock lock(m_PendingMutex);
        for (size_t b = 0; b < m_PendingObjects.BucketCount(); ++b)
            if (const PendingObject* entry = m_PendingObjects.BucketEntry(b))
                if (entry->object != nullptr)
                    DeleteUnregisteredObject(entry->object);
        // Clear only forgets the pointers, so the objects had to be deleted in the loop before it.
        m_PendingObjects.Clear();
    }
    ClearTypeConverters();
    // Both global pointers are reset only if they still name this manager; one installed later
    // stays in place.
    if (GetPersistentManagerPtr() == this)
        SetPersistentManager(nullptr);
    if (gPersistentManagerInstance == this)
        gPersistentManagerInstance = nullptr;
}

// Lets a caller keep the file mutex over several calls, for example while it uses a pointer from
// GetSerializedFile. The methods called in between lock it again on the same thread.
void PersistentManager::Lock()
{
    m_FileMutex.Lock();
}

void PersistentManager::Unlock()
{
    m_FileMutex.Unlock();
}

void PersistentManager::ReserveInitialInstanceIDs()
{
    MutexAutoLock lock(m_FileMutex);
    // Raises the highest ID to 10000 but never lowers it, so IDs already given out above that are
    // not handed out twice.
    if (m_Remapper.GetHighestInstanceID() < 10000)
        m_Remapper.SetHighestInstanceID(10000);
    LimitRuntimeInstanceIDCounter();
}

// ---- path names ----

int32_t PersistentManager::InsertPathName(const LabelledString<kMemStaticString>& path, bool create)
{
    return InsertPathName(path.ToStdString(), create);
}

LabelledString<kMemStaticString> PersistentManager::PathIDToPathNameLabelled(int32_t index)
{
    return LabelledString<kMemStaticString>(PathIDToPathName(index));
}

// The stream entries and the two file-ID maps are parallel arrays indexed by file index. They must
// grow together, once for each new path name.
void PersistentManager::AddStreamEntry()
{
    m_Streams.push_back(StreamEntry());
    m_IndexToFileID.emplace_back();
    m_FileIDToIndex.emplace_back();
}

// An empty realPath removes the redirect, and removing an absent one does nothing.
void PersistentManager::SetPathRemap(const std::string& path, const std::string& realPath)
{
    auto at = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), path,
                               [](const std::pair<std::string, std::string>& entry, const std::string& key)
                               { return StrICmpLess(entry.first, key); });
    const bool present = at != m_PathRemap.end() && StrICmp(at->first.c_str(), path.c_str()) == 0;
    if (realPath.empty())
    {
        if (present)
            m_PathRemap.erase(at);
        return;
    }
    // A path that has a redirect keeps it: to change the target, remove the redirect first with an
    // empty realPath.
    if (!present)
        m_PathRemap.insert(at, {path, realPath});
}

std::string PersistentManager::RemapToRealPath(const std::string& path)
{
    auto at = std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), path,
                               [](const std::pair<std::string, std::string>& entry, const std::string& key)
                               { return StrICmpLess(entry.first, key); });
    // lower_bound gives the first entry not less than the path, which may be a different one, so
    // equality is tested separately.
    if (at != m_PathRemap.end() && StrICmp(at->first.c_str(), path.c_str()) == 0)
        return at->second;
    return ResolveFileSystemPath(path);
}

bool PersistentManager::IsAcceptedReferencePath(const std::string& path) const
{
    // A redirected path is accepted however it is spelled, because its target was set by the
    // program and not by the file that refers to it.
    for (const auto& entry : m_PathRemap)
        if (StrICmp(entry.first.c_str(), path.c_str()) == 0)
            return true;
    // An archive name may not climb out either: without a redirect it falls through to the disk.
    const size_t prefix = std::strlen(kArchivePrefix);
    if (path.compare(0, prefix, kArchivePrefix) == 0)
        return IsDataRelativePath(path.substr(prefix));
    return IsDataRelativePath(path);
}

// The lower-case key makes "Data/Level0" and "data/level0" one index, while m_PathNames keeps the
// spelling seen first. Without create an unknown path gives -1 and nothing is added.
int32_t PathNamePersistentManager::InsertPathName(const std::string& path, bool create)
{
    const std::string key = ToLowerCopy(path);
    auto found = m_PathIndexByLowerName.find(key);
    if (found != m_PathIndexByLowerName.end())
        return found->second;
    if (!create)
        return -1;
    const int32_t index = int32_t(m_PathNames.size());
    m_PathIndexByLowerName.emplace(key, index);
    m_PathNames.push_back(path);
    // Makes room for the new index in the stream arrays. Without it LoadFileStream and the file-ID
    // maps would be indexed past their ends.
    AddStreamEntry();
    return int32_t(m_PathNames.size()) - 1;
}

std::string PathNamePersistentManager::PathIDToPathName(int32_t index)
{
    // An index without a name gives an empty string, which LoadFileStream takes as having no file
    // to open.
    if (index < 0 || size_t(index) >= m_PathNames.size())
        return std::string();
    return m_PathNames[size_t(index)];
}

// ---- file-ID maps ----

void PersistentManager::SetFileID(FileIDPairs& pairs, int32_t key, int32_t value)
{
    // The pairs stay sorted by key so that FindFileID can search them by halving. An existing key
    // gets the new value, so the last write wins.
    auto at = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const std::pair<int32_t, int32_t>& p, int32_t k) { return p.first < k; });
    if (at != pairs.end() && at->first == key)
        at->second = value;
    else
        pairs.insert(at, {key, value});
}

// The returned pointer leads into the vector and holds only until the next SetFileID on the same
// pairs; callers copy the number at once.
const int32_t* PersistentManager::FindFileID(const FileIDPairs& pairs, int32_t key)
{
    auto at = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const std::pair<int32_t, int32_t>& p, int32_t k) { return p.first < k; });
    return at != pairs.end() && at->first == key ? &at->second : nullptr;
}

namespace
{
RefusedFileHook gRefusedFileHook = nullptr;
} // namespace

void SetRefusedFileHook(RefusedFileHook hook)
{
    gRefusedFileHook = hook;
}

// ---- streams ----

StreamEntry& PersistentManager::LoadFileStream(int32_t index)
{
    // The caller holds m_FileMutex. The entry comes back even when nothing could be opened, so its
    // file must be tested for null. The reference holds only until a new path name is inserted,
    // since that grows m_Streams.
    assert(index >= 0 && size_t(index) < m_Streams.size());
    if (m_Streams[index].file != nullptr)
        return m_Streams[index];

    const std::string path = PathIDToPathName(index);
    if (path.empty())
        return m_Streams[index];
    const std::string realPath = RemapToRealPath(path);
    // A missing file is not reported here: the entry stays without a file, and the next request
    // looks again.
    if (!FileSystemIsFile(realPath))
        return m_Streams[index];

    // The option exempts builtin resource files from the engine version check of the metadata
    // reader.
    const uint32_t options = IsBuiltinResourcePath(path) ? kSerializedFileBuiltinResources : 0;
    SerializedAssetFile* file = new SerializedAssetFile();
    m_Streams[index].file = file;

    static const char* const kImageExtensions[kSerializedFileResourceImageKinds] = {"resG", "res", "resS"};
    ResourceImage* images[kSerializedFileResourceImageKinds] = {nullptr, nullptr, nullptr};
    // Companion files lie beside the real file: "data/level0" is looked up as "data/level0.resG",
    // "data/level0.res" and "data/level0.resS". A missing one leaves a null in its slot.
    for (int kind = 0; kind < kSerializedFileResourceImageKinds; ++kind)
    {
        const std::string imagePath = realPath + "." + kImageExtensions[kind];
        if (FileSystemIsFile(imagePath))
            images[kind] = new ResourceImage(imagePath, kind == 2);
    }

    // A broken file is opened again on every need: its refusal is logged once per file index.
    file->SetReportRefusals(m_ReportedRefusedFiles.count(index) == 0);
    // The file owns its images from here on, whatever the result.
    if (file->InitializeRead(RemapToRealPath(path), images, kPersistentFileBlockSize, options, 0, UInt32(-1)))
    {
        // A successful open forgets the earlier refusal, so if the file is refused again later,
        // that is reported anew.
        m_ReportedRefusedFiles.erase(index);
        // A mis-sized object is reported as the damage of its file (ReadPendingObject), not alone.
        file->SetReportMismatches(false);
        AddStreamReferences(index);
        return m_Streams[index];
    }
    // A file that is there but disagrees with itself is refused as a whole, and said so once: a
    // damaged install must not go unexplained.
    if (file->GetFailure() != SerializedFileFailure::kNoFile && m_ReportedRefusedFiles.insert(index).second)
        ReportRefusedFile(realPath, file->GetFailureDetail());
    // The entry goes back to null, so callers see no file and the next request tries to open it
    // again.
    file->Release();
    m_Streams[index].file = nullptr;
    return m_Streams[index];
}

void PersistentManager::ReportRefusedFile(const std::string& realPath, const std::string& reason)
{
    ErrorString(FormatString("The serialized file \"%s\" cannot be loaded: %s.", realPath.c_str(), reason.c_str())
                    .c_str());
    if (gRefusedFileHook != nullptr)
        gRefusedFileHook(realPath);
}

void PersistentManager::ReadObjectOfFile(SerializedAssetFile& file, int32_t fileIndex, int64_t pathID,
                                         bool persistent, Object& object)
{
    // A false result is treated as a size mismatch, with the details in GetLastMismatch. It then
    // ends in one of three ways: tolerated for a behaviour without its script, reset in a file
    // already marked, or reset with the file marked damaged and reported.
    if (file.ReadObject(pathID, 1, persistent, nullptr, nullptr, object))
        return;
    const SerializedAssetFile::SizeMismatch& mismatch = file.GetLastMismatch();
    // A behaviour whose script cannot be found reads only its own fields and leaves the script's
    // ones: the missing script is the behaviour's to report, the file is not damaged by it.
    if (object.IsScriptComponent() && object.GetManagedWrapper() == nullptr && mismatch.read < mismatch.expected)
        return;
    // What was read of damaged bytes is not kept: the object goes back to its defaults.
    object.Reset();
    if (file.IsDamaged())
        return;
    file.MarkDamaged(FormatString("the object of path ID %lld (%s) read %lld bytes where its entry gives %lld",
                                  static_cast<long long>(mismatch.pathID), ClassNameOfID(mismatch.classID).c_str(),
                                  static_cast<long long>(mismatch.read), static_cast<long long>(mismatch.expected)));
    // Once per file index, however often the file is opened again.
    if (m_ReportedDamagedFiles.insert(fileIndex).second)
        ReportRefusedFile(file.GetPathName(), file.GetFailureDetail());
}

// Fills both translation tables of one file: file ID to file index, and back. If the second
// reference of file 4 has index 7, then m_FileIDToIndex[4] maps 2 to 7 and m_IndexToFileID[4] maps
// 7 to 2.
void PersistentManager::AddStreamReferences(int32_t index)
{
    SerializedAssetFile* file = m_Streams[index].file;
    assert(file != nullptr);
    const ExternalFileReferenceList& refs = file->GetExternalRefs();
    int refusedCount = 0;
    std::string firstRefused;
    for (size_t i = 0; i < refs.size(); ++i)
    {
        const std::string& path = refs[i].pathName;
        // A file may not make us open an arbitrary local path: such a reference gets no index.
        if (!IsAcceptedReferencePath(path))
        {
            if (refusedCount++ == 0)
                firstRefused = path;
            continue;
        }
        // A new name adds a stream entry and may move m_Streams. That is why this method holds the
        // file pointer and not a StreamEntry reference, and why LoadFileStream indexes the array
        // again afterwards.
        const int32_t g = InsertPathName(path, true);
        if (g == -1)
            continue;
        // File IDs start at 1 in the order of the reference list. A refused reference still uses
        // up its number, so those behind it keep the IDs the file was written with.
        SetFileID(m_IndexToFileID[index], g, int32_t(i + 1));
        SetFileID(m_FileIDToIndex[index], int32_t(i + 1), g);
    }
    // File ID 0 is the file itself. Written after the loop, so that a file listing its own path
    // still translates its own index to 0.
    SetFileID(m_IndexToFileID[index], index, 0);
    SetFileID(m_FileIDToIndex[index], 0, index);

    // Once per file index, however often the file is opened again.
    if (refusedCount > 0 && m_ReportedRefusedReferences.insert(index).second)
        ErrorString(FormatString("The serialized file \"%s\" refers to %d path(s) outside the data folder "
                                 "(first: \"%s\"); those references read as null.",
                                 PathIDToPathName(index).c_str(), refusedCount, firstRefused.c_str())
                        .c_str());
}

// Without freeDestroyed the list of destroyed path IDs survives the closing, and a file opened
// again still hides those objects. The two maps are always emptied, as opening the file fills them
// anew.
void PersistentManager::CloseStream(int32_t index, bool freeDestroyed)
{
    StreamEntry& entry = m_Streams[index];
    if (freeDestroyed && entry.destroyed != nullptr)
    {
        ORVEX_DELETE(entry.destroyed, kMemSerialization);
        entry.destroyed = nullptr;
    }
    if (entry.file != nullptr)
    {
        entry.file->Release();
        entry.file = nullptr;
    }
    m_IndexToFileID[index].clear();
    m_FileIDToIndex[index].clear();
}

bool PersistentManager::LoadExternalStream(const std::string& path, const std::string& realPath,
                                           uint32_t options, uint32_t start, uint32_t length)
{
    MutexAutoLock lock(m_FileMutex);
    // The path gets its index even if the opening fails further on, so instance IDs made for it
    // remain usable with a later attempt.
    const int32_t index = InsertPathName(path, true);
    if (index == -1)
        return false;
    if (m_Streams[index].file != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!FileSystemIsFile(realPath))
        return false;

    // The stretch may not reach past the real file: blocks beyond its end would hold stale bytes.
    const uint64_t fileLength = FileSystemFileSize(realPath);
    if (uint64_t(start) > fileLength)
        return false;
    const uint64_t available = fileLength - start;
    // UInt32(-1) means up to the end. With a start of 100, a length of 1000 and a file of 600
    // bytes, 500 are available, so the stretch is 500 and ends at 600.
    uint64_t stretch = length == UInt32(-1) ? available : std::min<uint64_t>(length, available);

    SerializedAssetFile* file = new SerializedAssetFile();
    m_Streams[index].file = file;
    // The image slots stay null: unlike LoadFileStream, no companion files are looked for.
    ResourceImage* images[kSerializedFileResourceImageKinds] = {nullptr, nullptr, nullptr};
    if (!file->InitializeRead(realPath, images, kPersistentFileBlockSize, options, start,
                              UInt32(uint64_t(start) + stretch)))
    {
        file->Release();
        m_Streams[index].file = nullptr;
        return false;
    }
    // The mark keeps UnloadUnusedStreams from closing the stream. LoadFileStream could not restore
    // it, as it knows neither the real path nor the stretch given here.
    file->isExternalStream = true;
    AddStreamReferences(index);
    // The set has a lock of its own, so IsExternalStream does not have to wait while a load holds
    // the file mutex.
    MutexAutoLock externalLock(m_ExternalStreamMutex);
    m_ExternalStreamPaths.insert(path);
    return true;
}

void PersistentManager::UnloadStream(const std::string& path, bool forgetDestroyed)
{
    MutexAutoLock lock(m_FileMutex);
    const int32_t index = InsertPathName(path, false);
    if (index == -1 || m_Streams[index].file == nullptr)
        return;
    // forgetDestroyed decides whether objects recorded as destroyed become loadable again when the
    // path is opened next.
    CloseStream(index, forgetDestroyed);
    MutexAutoLock externalLock(m_ExternalStreamMutex);
    m_ExternalStreamPaths.erase(path);
}

void PersistentManager::UnloadUnusedStreams()
{
    int unloaded = 0;
    int stillLoaded = 0;
    {
        MutexAutoLock lock(m_FileMutex);
        for (size_t i = 0; i < m_Streams.size(); ++i)
        {
            StreamEntry& entry = m_Streams[i];
            if (entry.file == nullptr)
                continue;
            const bool hasDestroyed = entry.destroyed != nullptr && !entry.destroyed->empty();
            // A file with destroyed objects stays open along with the external ones. The list of a
            // file that is closed here is null or empty, so freeing it loses no record.
            if (!entry.file->isExternalStream && !hasDestroyed)
            {
                CloseStream(int32_t(i), true);
                ++unloaded;
            }
            else
                ++stillLoaded;
        }
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded,
                 stillLoaded);
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    MutexAutoLock lock(m_FileMutex);
    const int32_t index = InsertPathName(path, false);
    return index != -1 && m_Streams[index].file != nullptr;
}

bool PersistentManager::IsExternalStream(const std::string& path)
{
    MutexAutoLock lock(m_ExternalStreamMutex);
    return m_ExternalStreamPaths.count(path) != 0;
}

// Unknown paths get an index, and the file is opened if needed. The lock ends with this call, so a
// caller that goes on using the pointer should hold Lock around both, or another thread could
// unload the stream.
SerializedAssetFile* PersistentManager::GetSerializedFile(const std::string& path)
{
    MutexAutoLock lock(m_FileMutex);
    const int32_t index = InsertPathName(path, true);
    if (index == -1)
        return nullptr;
    return LoadFileStream(index).file;
}

bool PersistentManager::IsDestroyed(const StreamEntry& entry, int64_t pathID)
{
    if (entry.destroyed == nullptr)
        return false;
    return std::find(entry.destroyed->begin(), entry.destroyed->end(), pathID) != entry.destroyed->end();
}

SerializedAssetFile* PersistentManager::GetSerializedFileIfObjectAvailable(int32_t index, int64_t pathID)
{
    MutexAutoLock lock(m_FileMutex);
    // The range test also takes the -1 of a failed InsertPathName, which callers pass on
    // unchecked.
    if (index < 0 || size_t(index) >= m_Streams.size())
        return nullptr;
    StreamEntry& entry = LoadFileStream(index);
    // An object recorded as destroyed counts as absent although its bytes are still in the file.
    if (entry.file == nullptr || !entry.file->HasObject(pathID) || IsDestroyed(entry, pathID))
        return nullptr;
    return entry.file;
}

// ---- identifiers ----

int32_t PersistentManager::SerializedIdentifierToInstanceIDForFile(const SerializedIdentifier& identifier,
                                                                   int32_t fileIndex)
{
    MutexAutoLock lock(m_FileMutex);
    // Path ID 0 is the null reference and gives instance ID 0, as does a file index outside the
    // table.
    if (identifier.pathID == 0 || fileIndex < 0 || size_t(fileIndex) >= m_FileIDToIndex.size())
        return 0;
    int32_t file = fileIndex;
    // File ID 0 means the file holding the reference. Otherwise the map of that file translates:
    // path ID 12 with file ID 2, mapped to index 7, becomes object 12 of file 7.
    if (identifier.fileID != 0)
    {
        const int32_t* found = FindFileID(m_FileIDToIndex[fileIndex], identifier.fileID);
        if (found == nullptr)
            return 0;
        file = *found;
    }
    GlobalSerializedIdentifier global;
    global.serializedFileIndex = file;
    global.pathID = identifier.pathID;
    // Neither opens the target file nor checks that the object exists; a reference to something
    // absent still gets an ID, and only loading it returns null.
    return m_Remapper.GetOrCreateInstanceID(global);
}

void PersistentManager::SerializedIdentifierToInstanceID(const SerializedIdentifier& identifier,
                                                         int32_t& outInstanceID)
{
    MutexAutoLock lock(m_FileMutex);
    // During a read m_LoadingFileIndex names the file whose references are being resolved. Outside
    // one it is -1 and the result is 0.
    outInstanceID = SerializedIdentifierToInstanceIDForFile(identifier, m_LoadingFileIndex);
}

void PersistentManager::InstanceIDToSerializedIdentifier(int32_t instanceID,
                                                         SerializedIdentifier& outIdentifier)
{
    // Cleared first, so that every early return below leaves a null reference behind.
    outIdentifier = SerializedIdentifier();
    if (instanceID == 0)
        return;
    MutexAutoLock lock(m_FileMutex);
    GlobalSerializedIdentifier global;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, global))
        return;
    // Without a file being written there is nothing to resolve against: no map is touched.
    const int32_t w = m_WritingFileIndex;
    if (w < 0 || size_t(w) >= m_IndexToFileID.size())
        return;
    if (const int32_t* fileID = FindFileID(m_IndexToFileID[w], global.serializedFileIndex))
    {
        outIdentifier.fileID = *fileID;
        outIdentifier.pathID = global.pathID;
        return;
    }
    // The written file has no ID yet for the target, so a reference is appended to its external
    // list.
    SerializedAssetFile* file = m_Streams[w].file;
    if (file == nullptr)
        return;
    ExternalFileReference reference;
    reference.pathName = PathIDToPathName(global.serializedFileIndex);
    file->AddExternalReference(reference);
    // The size after appending equals the new file ID, since IDs are positions plus one: a fourth
    // reference gets file ID 4. Both maps must learn it, or the next object of that file would
    // append the path again.
    const int32_t n = int32_t(file->GetExternalRefs().size());
    SetFileID(m_IndexToFileID[w], global.serializedFileIndex, n);
    SetFileID(m_FileIDToIndex[w], n, global.serializedFileIndex);
    outIdentifier.fileID = n;
    outIdentifier.pathID = global.pathID;
}

int32_t PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int64_t pathID)
{
    MutexAutoLock lock(m_FileMutex);
    GlobalSerializedIdentifier global;
    global.serializedFileIndex = InsertPathName(path, true);
    global.pathID = pathID;
    return m_Remapper.GetOrCreateInstanceID(global);
}

bool PersistentManager::InstanceIDToGlobalIdentifier(int32_t instanceID,
                                                     GlobalSerializedIdentifier& outIdentifier)
{
    MutexAutoLock lock(m_FileMutex);
    return m_Remapper.InstanceIDToIdentifier(instanceID, outIdentifier);
}

int32_t PersistentManager::GetClassIDFromPathAndFileID(const std::string& path, int64_t pathID)
{
    MutexAutoLock lock(m_FileMutex);
    // The file stays open while GetClassID runs because the lock above covers both calls.
    SerializedAssetFile* file = GetSerializedFileIfObjectAvailable(InsertPathName(path, true), pathID);
    return file != nullptr ? file->GetClassID(pathID) : -1;
}

int32_t PersistentManager::GetSerializedClassID(int32_t instanceID)
{
    MutexAutoLock lock(m_FileMutex);
    GlobalSerializedIdentifier global;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, global))
        return -1;
    SerializedAssetFile* file = GetSerializedFileIfObjectAvailable(global.serializedFileIndex, global.pathID);
    return file != nullptr ? file->GetClassID(global.pathID) : -1;
}

bool PersistentManager::IsLoadableFromDisk(int32_t instanceID)
{
    const int32_t classID = GetSerializedClassID(instanceID);
    if (classID == -1)
        return false;
    // The class must be known and not abstract, otherwise producing an object of it could not
    // succeed even though the file has an entry.
    const ClassInfo* info = ClassInfoById(classID);
    return info != nullptr && !info->isAbstract;
}

void PersistentManager::GetAllFileIDs(const std::string& path, std::vector<int64_t>& outPathIDs)
{
    MutexAutoLock lock(m_FileMutex);
    const int32_t index = InsertPathName(path, true);
    if (index == -1)
        return;
    SerializedAssetFile* file = LoadFileStream(index).file;
    if (file == nullptr)
        return;
    // The output vector may already hold IDs of other files. Only those appended behind this
    // position are filtered, so the caller's own entries stay even if a number matches.
    const size_t first = outPathIDs.size();
    file->CollectProducibleObjects(outPathIDs);
    const StreamEntry& entry = m_Streams[index];
    if (entry.destroyed == nullptr)
        return;
    outPathIDs.erase(std::remove_if(outPathIDs.begin() + std::ptrdiff_t(first), outPathIDs.end(),
                                    [&entry](int64_t id) { return IsDestroyed(entry, id); }),
                     outPathIDs.end());
}

void PersistentManager::GetAllFileIDsAndClassIDs(const std::string& path, std::vector<int64_t>& outPathIDs,
                                                 std::vector<int32_t>& outClassIDs)
{
    MutexAutoLock lock(m_FileMutex);
    const size_t first = outPathIDs.size();
    GetAllFileIDs(path, outPathIDs);
    if (outPathIDs.size() == first)
        return;
    // Something was appended, so the file is open, and the lock held since before GetAllFileIDs
    // keeps it so. One class ID is added per appended path ID, in the same order.
    SerializedAssetFile* file = m_Streams[InsertPathName(path, false)].file;
    for (size_t i = first; i < outPathIDs.size(); ++i)
        outClassIDs.push_back(file->GetClassID(outPathIDs[i]));
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const std::string& path, std::set<int32_t>& outInstanceIDs)
{
    MutexAutoLock lock(m_FileMutex);
    const int32_t index = InsertPathName(path, false);
    if (index != -1)
        m_Remapper.CollectLoadedInstanceIDs(index, outInstanceIDs);
}

bool PersistentManager::RemoveObjectsAtPath(const std::string& path)
{
    MutexAutoLock lock(m_FileMutex);
    const int32_t index = InsertPathName(path, false);
    if (index == -1)
        return false;
    std::vector<int32_t> removed;
    // Removes the mappings of the file; the list of removed IDs is not used further. The result
    // only tells whether the path is known, not whether something was removed.
    m_Remapper.RemoveFileIndex(index, removed);
    return true;
}

// Needs the file mutex and the mapping of the object, so it has to run before the remapper forgets
// the ID.
void PersistentManager::RecordDestroyedObject(int32_t instanceID)
{
    GlobalSerializedIdentifier global;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, global) || global.serializedFileIndex < 0 ||
        size_t(global.serializedFileIndex) >= m_Streams.size())
        return;
    StreamEntry& entry = LoadFileStream(global.serializedFileIndex);
    if (entry.file == nullptr)
        return;
    // Most files never need the list, so it is made at the first destroyed object. CloseStream
    // frees it with the same memory label.
    if (entry.destroyed == nullptr)
        entry.destroyed = ORVEX_NEW(dynamic_array<int64_t>, kMemSerialization, kMemSerialization);
    entry.destroyed->push_back(global.pathID);
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Object* object = FindObjectInMemory(instanceID);
    // An object in memory without the persistent flag has nothing to undo. One that is not in
    // memory goes on, as it may still have a mapping.
    if (object != nullptr && !object->IsPersistent())
        return;
    MutexAutoLock lock(m_FileMutex);
    // In mode 1 the object is also recorded as destroyed, which must happen before Remove:
    // afterwards its file and path ID could no longer be found.
    if (mode == 1)
        RecordDestroyedObject(instanceID);
    m_Remapper.Remove(instanceID);
    if (object != nullptr)
        Object::SetPersistentFlag(object, false);
}

// ---- object loading ----

namespace
{
ScriptBindingHook gScriptBindingHook = nullptr;
} // namespace

void SetScriptBindingHook(ScriptBindingHook hook)
{
    gScriptBindingHook = hook;
}

ScriptBindingHook GetScriptBindingHook()
{
    return gScriptBindingHook;
}

// Makes the object without reading its data; only class, memory label and script come from the
// entry in the file. A behaviour with a script is bound here because its script decides which
// fields the later read expects.
Object* PersistentManager::ProduceObject(SerializedAssetFile& file, int32_t fileIndex, int64_t pathID,
                                         int32_t instanceID)
{
    int classID = 0;
    ScriptTypeReference script;
    MemLabelIdentifier label = kMemBaseObject;
    if (!file.GetObjectInfo(pathID, classID, script, label))
        return nullptr;
    Object* object = ::ProduceObject(classID, instanceID, label, kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        ErrorString(FormatString("Could not produce class with ID %d", classID).c_str());
        return nullptr;
    }
    if (script.pathID == 0 || !IsDerivedFrom(object->GetClassID(), kMonoBehaviourClassID))
        return object;

    SerializedIdentifier reference;
    reference.fileID = script.fileIndex;
    reference.pathID = script.pathID;
    // Resolved against the file being produced from and not m_LoadingFileIndex, which may name
    // another file while references are followed.
    const int32_t scriptID = SerializedIdentifierToInstanceIDForFile(reference, fileIndex);
    // A script read in the same load is still pending; an earlier one is in the registry.
    Object* scriptObject = CastToMonoScript(FindPendingObject(scriptID));
    if (scriptObject == nullptr)
        scriptObject = CastToMonoScript(FindObjectInMemory(scriptID));
    // Called even when no script object was found, with null, so the hook can deal with the
    // missing script by its ID.
    if (gScriptBindingHook != nullptr)
        gScriptBindingHook(*object, scriptID, scriptObject);
    return object;
}

void PersistentManager::ReadScriptOfObjectNow(SerializedAssetFile& file, int32_t fileIndex, int64_t pathID)
{
    int classID = 0;
    ScriptTypeReference script;
    MemLabelIdentifier label = kMemBaseObject;
    // Leaves at once for objects that are not behaviours or have no script. The class ID comes
    // from the file's entry, so nothing is produced just to find out.
    if (!file.GetObjectInfo(pathID, classID, script, label) || script.pathID == 0 ||
        !IsDerivedFrom(classID, kMonoBehaviourClassID))
        return;
    SerializedIdentifier reference;
    reference.fileID = script.fileIndex;
    reference.pathID = script.pathID;
    const int32_t scriptID = SerializedIdentifierToInstanceIDForFile(reference, fileIndex);
    // Nothing to do for a null reference, a live script or one already read. A script whose read
    // has only begun goes on to LoadObjectLocked, which returns it without reading it twice.
    if (scriptID == 0 || FindObjectInMemory(scriptID) != nullptr || IsPendingObjectCompleted(scriptID))
        return;
    LoadObjectLocked(scriptID);
}

Object* PersistentManager::FindOrProducePendingEntry(SerializedAssetFile& file, int32_t fileIndex,
                                                     int64_t pathID, int32_t instanceID, bool requestLoad)
{
    {
        // An existing entry is returned whether or not it has been read. requestLoad can only set
        // the claim, never take it back, so a plain reference does not undo the claim of a running
        // load.
        MutexAutoLock lock(m_PendingMutex);
        if (PendingObject* entry = m_PendingObjects.Find(instanceID))
        {
            if (requestLoad)
                entry->loadRequested = true;
            return entry->object;
        }
    }
    // A script stored after its behaviour is read first, so that the behaviour is made with its
    // class (outside the pending lock: no object is read under it).
    ReadScriptOfObjectNow(file, fileIndex, pathID);
    // Held while the object is produced, so that no other thread adds the same ID between lookup
    // and insertion. ProduceObject looks up the script in the pending table and locks the mutex
    // again.
    MutexAutoLock lock(m_PendingMutex);
    // Looked up a second time because reading the script may have followed a reference back and
    // produced this very object. Insert requires an ID without an entry.
    if (PendingObject* entry = m_PendingObjects.Find(instanceID))
    {
        if (requestLoad)
            entry->loadRequested = true;
        return entry->object;
    }
    Object* object = ProduceObject(file, fileIndex, pathID, instanceID);
    if (object == nullptr)
        return nullptr;
    // Producing may have added entries (a script binding looks up its script): insert only now.
    PendingObject& entry = m_PendingObjects.Insert(instanceID);
    entry.object = object;
    entry.loadRequested = requestLoad;
    return object;
}

// Resolves the ID, opens its file and produces the object. The identifier and file are handed out
// because the caller needs both to read it; a null result means that there is nothing to read.
Object* PersistentManager::ProducePendingObjectForID(int32_t instanceID, bool requestLoad,
                                                     GlobalSerializedIdentifier& outIdentifier,
                                                     SerializedAssetFile*& outFile)
{
    outFile = nullptr;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, outIdentifier))
        return nullptr;
    outFile = GetSerializedFileIfObjectAvailable(outIdentifier.serializedFileIndex, outIdentifier.pathID);
    if (outFile == nullptr)
        return nullptr;
    return FindOrProducePendingEntry(*outFile, outIdentifier.serializedFileIndex, outIdentifier.pathID,
                                     instanceID, requestLoad);
}

bool PersistentManager::IsPendingObjectCompleted(int32_t instanceID)
{
    MutexAutoLock lock(m_PendingMutex);
    const PendingObject* entry = m_PendingObjects.Find(instanceID);
    return entry != nullptr && entry->completed;
}

void PersistentManager::MarkObjectLoaded(int32_t instanceID, Object& object)
{
    // AfterLoadOnLoadingThread runs before completed is set, and both happen under the lock: a
    // thread that sees completed may integrate the object at once. The entry is found again by ID,
    // since the read may have moved it.
    MutexAutoLock lock(m_PendingMutex);
    object.AfterLoadOnLoadingThread();
    if (PendingObject* entry = m_PendingObjects.Find(instanceID))
        entry->completed = true;
}

void PersistentManager::StepProgress(LoadProgress& progress)
{
    // With a total of 4 and a weight of 0.5, the first step reports 1 * 0.5 / 4 = 0.125. The count
    // stops at the total, and a total of 0 reports 1 instead of dividing by it.
    progress.done = std::min(progress.done + 1.0f, progress.total);
    if (progress.progressOut != nullptr)
        *progress.progressOut =
            progress.total == 0.0f ? 1.0f : progress.done * progress.weight / progress.total;
}

// The caller holds m_FileMutex. An entry already claimed is returned as it is, even if its read is
// still running further up the stack; this ends cycles of references. Otherwise the object is
// produced, claimed, read and marked, but not integrated.
Object* PersistentManager::LoadObjectLocked(int32_t instanceID)
{
    {
        MutexAutoLock lock(m_PendingMutex);
        PendingObject* entry = m_PendingObjects.Find(instanceID);
        if (entry != nullptr && entry->loadRequested)
            return entry->object;
    }
    GlobalSerializedIdentifier global;
    SerializedAssetFile* file = nullptr;
    // Entries move while the read adds entries: only the object is kept.
    Object* object = ProducePendingObjectForID(instanceID, true, global, file);
    if (object == nullptr)
        return nullptr;

    // Reads nest, as a script is loaded in the middle of another load, so the outer file index is
    // saved and put back. References of the outer object would otherwise resolve against the wrong
    // file.
    const int32_t previous = m_LoadingFileIndex;
    m_LoadingFileIndex = global.serializedFileIndex;
    {
        // While this scope lives, LoadObjectForPPtr refuses to work on this thread, so nothing is
        // integrated while an object is half read.
        AfterLoadForbiddenScope reading;
        ReadPendingObject(*file, global.serializedFileIndex, global.pathID, instanceID, true, *object);
    }
    m_LoadingFileIndex = previous;

    MarkObjectLoaded(instanceID, *object);
    return object;
}

void PersistentManager::ReadPendingObject(SerializedAssetFile& file, int32_t fileIndex, int64_t pathID,
                                          int32_t instanceID, bool persistent, Object& object)
{
    // Saved for the same nesting: once an inner read ends, a request to read again must concern
    // the outer object.
    const ObjectRead outer = m_CurrentRead;
    m_CurrentRead = ObjectRead{instanceID, fileIndex, pathID, persistent};
    ReadObjectOfFile(file, fileIndex, pathID, persistent, object);
    m_CurrentRead = outer;
}

bool PersistentManager::IsCurrentObjectReadAgainLater()
{
    MutexAutoLock lock(m_FileMutex);
    // In the second pass the answer is no even for an object that was listed before, so its reader
    // takes references as they are now.
    if (m_ReadingAgain || m_CurrentRead.instanceID == 0)
        return false;
    for (const ObjectRead& asked : m_ReadsAgain)
        if (asked.instanceID == m_CurrentRead.instanceID)
            return true;
    return false;
}

void PersistentManager::ReadCurrentObjectAgainLater()
{
    MutexAutoLock lock(m_FileMutex);
    if (m_ReadingAgain || m_CurrentRead.instanceID == 0)
        return;
    // One entry per object is enough, however many of its references ask for it.
    for (const ObjectRead& asked : m_ReadsAgain)
        if (asked.instanceID == m_CurrentRead.instanceID)
            return;
    // Stores file index and path ID rather than pointers, because the file may be closed and the
    // pending entry moved before the second read.
    m_ReadsAgain.push_back(m_CurrentRead);
}

// The result tells whether there were requests, not whether reads succeeded.
// LoadRemainingPreallocatedObjects then goes another round, as repeated reads may have produced
// new objects.
bool PersistentManager::ReadObjectsAgain()
{
    if (m_ReadsAgain.empty())
        return false;
    std::vector<ObjectRead> reads;
    // Swapped out so that the loop does not run over a list that belongs to the manager's state,
    // which is empty again from here on.
    reads.swap(m_ReadsAgain);
    // Once: a reference still unresolved now stays so, and asking again could never end.
    m_ReadingAgain = true;
    for (const ObjectRead& read : reads)
    {
        Object* object = FindPendingObject(read.instanceID);
        SerializedAssetFile* file = GetSerializedFileIfObjectAvailable(read.fileIndex, read.pathID);
        // The object may have left the pending table or its file may be gone; the request is then
        // dropped.
        if (object == nullptr || file == nullptr)
            continue;
        const int32_t previous = m_LoadingFileIndex;
        m_LoadingFileIndex = read.fileIndex;
        {
            AfterLoadForbiddenScope reading;
            ReadPendingObject(*file, read.fileIndex, read.pathID, read.instanceID, read.persistent, *object);
        }
        m_LoadingFileIndex = previous;
    }
    m_ReadingAgain = false;
    return true;
}

void PersistentManager::LoadRemainingPreallocatedObjects()
{
    // If A refers to B and B to C, reading B in one round produces C, which the next round reads.
    // A round without unread objects performs the repeated reads, and when there are none of these
    // either, the loop ends.
    for (;;)
    {
        std::vector<int32_t> toRead;
        toRead.reserve(100);
        {
            MutexAutoLock lock(m_PendingMutex);
            for (size_t b = 0; b < m_PendingObjects.BucketCount(); ++b)
            {
                const PendingObject* entry = m_PendingObjects.BucketEntry(b);
                // IDs are collected first and read after the lock is released: reading inserts
                // entries, which may rehash the table under a walk.
                if (entry != nullptr && !entry->loadRequested)
                    toRead.push_back(entry->instanceID);
            }
        }
        // Every produced object is read: the reads that asked for it go once more, and whatever
        // they produce is read in the next round.
        if (toRead.empty() && !ReadObjectsAgain())
            return;
        for (int32_t id : toRead)
            if (LoadObjectLocked(id) == nullptr)
            {
                // Its file or object went away after it was produced: it can never be read, and
                // leaving it would repeat this loop for ever.
                MutexAutoLock lock(m_PendingMutex);
                PendingObject* entry = m_PendingObjects.Find(id);
                // A claim means that the object belongs to a read after all, so only an unclaimed
                // one is deleted. Deletion comes before Erase, which drops the pointer.
                if (entry != nullptr && !entry->loadRequested)
                {
                    DeleteUnregisteredObject(entry->object);
                    m_PendingObjects.Erase(id);
                }
            }
    }
}

// Given a batch, the objects are registered and put into it, and AfterLoad is left to the owner of
// the batch. Without one, a local queue also runs AfterLoad here.
void PersistentManager::IntegrateAllPendingObjectsInto(AfterLoadQueue* batch)
{
    assert(IsAfterLoadAllowedOnThisThread() && "pending objects are integrated outside any read");
    AfterLoadQueue local(kMemTempAlloc);
    AfterLoadQueue& queue = batch != nullptr ? *batch : local;
    {
        MutexAutoLock lock(m_PendingMutex);
        queue.Reserve(m_PendingObjects.Size());
        for (size_t b = 0; b < m_PendingObjects.BucketCount(); ++b)
        {
            const PendingObject* entry = m_PendingObjects.BucketEntry(b);
            if (entry != nullptr && entry->object != nullptr)
                queue.Add(*entry->object);
        }
        // From here until RegisterObjects the objects are in neither table.
        // LoadRemainingAndIntegrate and CompleteAwakeFromLoadBatch hold the file mutex across
        // this, so a LoadObjectForPPtr on another thread waits and then finds them live.
        m_PendingObjects.Clear();
    }
    queue.RegisterObjects();
    // Runs after the pending lock is released and after all objects are registered, so an
    // AfterLoad can find the others and load more.
    if (batch == nullptr)
        queue.AfterLoadAllSorted();
}

void PersistentManager::IntegrateAllPendingObjects()
{
    IntegrateAllPendingObjectsInto(nullptr);
}

void PersistentManager::LoadRemainingAndIntegrate()
{
    MutexAutoLock lock(m_FileMutex);
    // AfterLoad may leave new entries in the table, so reading and integrating repeat until it is
    // empty.
    for (;;)
    {
        {
            MutexAutoLock pendingLock(m_PendingMutex);
            if (m_PendingObjects.Empty())
                return;
        }
        LoadRemainingPreallocatedObjects();
        IntegrateAllPendingObjectsInto(nullptr);
    }
}

// Must be entered with m_PendingMutex locked by the caller and returns with it unlocked on both
// paths. An entry that is missing or not yet completed gives null and stays untouched.
Object* PersistentManager::IntegratePendingObject(int32_t instanceID)
{
    PendingObject* entry = m_PendingObjects.Find(instanceID);
    if (entry == nullptr || !entry->completed || entry->object == nullptr)
    {
        m_PendingMutex.Unlock();
        return nullptr;
    }
    assert(IsAfterLoadAllowedOnThisThread() && "pending objects are integrated outside any read");
    // Kept in a local because Erase resets the entry and may free the array it lies in.
    Object* object = entry->object;
    m_PendingObjects.Erase(instanceID);
    // Erased and registered under one hold of the pending lock, so a thread that checks the
    // pending table and then the registry, as ClearAlreadyLoadedIDs does, cannot miss the object.
    Object::RegisterInstanceIDWithLock(object);
    // Script code run from AfterLoad may load further objects.
    m_PendingMutex.Unlock();
    object->AfterLoad(3);
    return object;
}

Object* PersistentManager::LoadObjectForPPtr(int32_t instanceID)
{
    // A dereference from inside a read (a script constructor run by it) or on a loading thread may
    // not integrate anything, not even an object that is already complete.
    if (!IsAfterLoadAllowedOnThisThread())
    {
        ErrorString(kRecursiveSerializationMessage);
        return nullptr;
    }
    // An object a load finished but did not hand over yet is integrated without the file lock.
    m_PendingMutex.Lock();
    // The pending mutex is released by now whatever the result. It must be, since the file mutex
    // is taken next and comes first in the lock order.
    if (Object* object = IntegratePendingObject(instanceID))
        return object;

    MutexAutoLock lock(m_FileMutex);
    // Loads keep the file mutex while this index is set, so a value other than -1 seen here
    // belongs to this same thread: it is inside a load already.
    if (m_LoadingFileIndex != -1)
    {
        ErrorString(kRecursiveSerializationMessage);
        return nullptr;
    }
    // Another thread may have loaded and integrated it while this one waited for the file lock: a
    // second read would make a second object under the same ID.
    if (Object* live = FindObjectInMemory(instanceID))
        return live;
    Object* object = LoadObjectLocked(instanceID);
    // The object comes back integrated, together with what it refers to: this call registers them
    // and runs AfterLoad before the return.
    if (object != nullptr)
        LoadRemainingAndIntegrate();
    return object;
}

// Reads the stored data into the existing object instead of making a new one, so pointers to it
// stay valid. The object never enters the pending table; only objects newly produced by its
// references do.
bool PersistentManager::ReloadFromDisk(Object* object)
{
    assert(object != nullptr);
    MutexAutoLock lock(m_FileMutex);
    GlobalSerializedIdentifier global;
    if (!m_Remapper.InstanceIDToIdentifier(object->GetInstanceID(), global))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedAssetFile* file = GetSerializedFileIfObjectAvailable(global.serializedFileIndex, global.pathID);
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    const int32_t previous = m_LoadingFileIndex;
    m_LoadingFileIndex = global.serializedFileIndex;
    {
        AfterLoadForbiddenScope reading;
        ReadObjectOfFile(*file, global.serializedFileIndex, global.pathID, true, *object);
        // The same lock that MarkObjectLoaded holds around this call.
        MutexAutoLock pendingLock(m_PendingMutex);
        object->AfterLoadOnLoadingThread();
    }
    m_LoadingFileIndex = previous;
    assert(IsAfterLoadAllowedOnThisThread() && "a reload is awoken outside any read");
    // Runs after the scope has ended and the file index is restored, so AfterLoad may load other
    // objects through LoadObjectForPPtr.
    object->AfterLoad(3);
    // The references met during the read were only produced; they are read and integrated here.
    LoadRemainingAndIntegrate();
    return true;
}

// Meant for references met during a read. The result may be an object without its data yet, good
// for storing the pointer but not for using its contents. Putting off the read keeps long chains
// of references from recursing.
Object* PersistentManager::ReadObjectByInstanceID(int32_t instanceID)
{
    MutexAutoLock lock(m_FileMutex);
    if (Object* live = FindObjectInMemory(instanceID))
        return live;
    if (Object* pending = FindPendingObject(instanceID))
        return pending;
    GlobalSerializedIdentifier global;
    if (!m_Remapper.InstanceIDToIdentifier(instanceID, global))
        return nullptr;
    SerializedAssetFile* file = GetSerializedFileIfObjectAvailable(global.serializedFileIndex, global.pathID);
    if (file == nullptr)
        return nullptr;
    // Produced, not read: LoadRemainingPreallocatedObjects reads it once the current read is done.
    return FindOrProducePendingEntry(*file, global.serializedFileIndex, global.pathID, instanceID, false);
}

// For a reference whose contents are needed at once. It reads in place, so chains followed this
// way do recurse; an object already claimed is returned as it stands and may be half read.
Object* PersistentManager::ReadObjectNowByInstanceID(int32_t instanceID)
{
    MutexAutoLock lock(m_FileMutex);
    if (Object* live = FindObjectInMemory(instanceID))
        return live;
    {
        // Read, or being read further up this thread's stack (a reference back to it).
        MutexAutoLock pendingLock(m_PendingMutex);
        const PendingObject* entry = m_PendingObjects.Find(instanceID);
        if (entry != nullptr && entry->loadRequested)
            return entry->object;
    }
    return LoadObjectLocked(instanceID);
}

Object* PersistentManager::FindCompletedPendingObject(int32_t instanceID)
{
    MutexAutoLock lock(m_PendingMutex);
    const PendingObject* entry = m_PendingObjects.Find(instanceID);
    return entry != nullptr && entry->completed ? entry->object : nullptr;
}

Object* PersistentManager::FindPendingObject(int32_t instanceID)
{
    MutexAutoLock lock(m_PendingMutex);
    const PendingObject* entry = m_PendingObjects.Find(instanceID);
    return entry != nullptr ? entry->object : nullptr;
}

size_t PersistentManager::GetPendingObjectCount()
{
    MutexAutoLock lock(m_PendingMutex);
    return m_PendingObjects.Size();
}

void PersistentManager::CompleteAwakeFromLoadBatch(AfterLoadQueue* batch)
{
    MutexAutoLock lock(m_FileMutex);
    // A single round is enough here, unlike LoadRemainingAndIntegrate: objects loaded later by
    // AfterLoad are integrated by the loads that ask for them.
    LoadRemainingPreallocatedObjects();
    IntegrateAllPendingObjectsInto(batch);
}

// ---- threaded loading and integration ----

void PersistentManager::ClearAlreadyLoadedIDs(int32_t* instanceIDs, int count)
{
    {
        // IDs are set to 0 in place, so positions still match the caller's path IDs: with 8
        // pending, {5, 8, 9} becomes {5, 0, 9}. Zero entries are passed over by the load loops.
        MutexAutoLock lock(m_PendingMutex);
        for (int i = 0; i < count; ++i)
            if (instanceIDs[i] != 0 && m_PendingObjects.Find(instanceIDs[i]) != nullptr)
                instanceIDs[i] = 0;
    }
    LockObjectMap();
    RemoveLiveInstanceIDs(instanceIDs, count);
    UnlockObjectMap();
}

void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress)
{
    if (count <= 0)
        return;
    MutexAutoLock lock(m_FileMutex);
    // Whatever the reads pull in waits in the pending table for the integrating thread.
    AfterLoadForbiddenScope loading;
    // A copy, because ClearAlreadyLoadedIDs writes zeros into the list and the caller's array is
    // const.
    std::vector<int32_t> ids(instanceIDs, instanceIDs + count);
    ClearAlreadyLoadedIDs(ids.data(), count);
    for (int32_t id : ids)
    {
        // Steps before the tests, so objects that are skipped count too and the progress still
        // reaches its total.
        StepProgress(progress);
        if (id == 0)
            continue;
        GlobalSerializedIdentifier global;
        if (!m_Remapper.InstanceIDToIdentifier(id, global))
            continue;
        SerializedAssetFile* file =
            GetSerializedFileIfObjectAvailable(global.serializedFileIndex, global.pathID);
        if (file == nullptr)
            continue;
        // An object an earlier read needed at once (a script) is read already.
        const bool readAlready = IsPendingObjectCompleted(id);
        Object* object =
            FindOrProducePendingEntry(*file, global.serializedFileIndex, global.pathID, id, true);
        if (object == nullptr)
            continue;
        // An object that was read already is not read again but is still announced to the callback
        // below.
        if (!readAlready)
        {
            // The file index is set around each object because the IDs may come from different
            // files.
            const int32_t previous = m_LoadingFileIndex;
            m_LoadingFileIndex = global.serializedFileIndex;
            ReadPendingObject(*file, global.serializedFileIndex, global.pathID, id, true, *object);
            MarkObjectLoaded(id, *object);
            m_LoadingFileIndex = previous;
        }
        if (progress.objectLoaded != nullptr)
            progress.objectLoaded(object, progress.userData);
    }
    // Objects that were only referred to are read here, still on this thread, so the integrating
    // thread finds completed entries.
    LoadRemainingPreallocatedObjects();
}

bool PersistentManager::LoadFileCompletelyThreaded(const std::string& path, const int64_t* pathIDs,
                                                   int32_t* instanceIDs, int count, bool preallocateIDs,
                                                   LoadProgress& progress)
{
    // Returns true when the file cannot be had and false when the load went through. Objects that
    // fail on their own are skipped and do not change the result.
    MutexAutoLock lock(m_FileMutex);
    AfterLoadForbiddenScope loading;
    const int32_t index = InsertPathName(path, true);
    if (index == -1)
        return true;
    SerializedAssetFile* file = LoadFileStream(index).file;
    if (file == nullptr)
        return true;

    std::vector<int64_t> ownPathIDs;
    std::vector<int32_t> ownInstanceIDs;
    // A count of -1 asks for the whole file; the path IDs then come from the file, and the
    // progress total grows by their number, which the caller could not know.
    if (count == -1)
    {
        GetAllFileIDs(path, ownPathIDs);
        count = int(ownPathIDs.size());
        progress.total += float(count);
        ownInstanceIDs.assign(ownPathIDs.size(), 0);
        pathIDs = ownPathIDs.data();
        instanceIDs = ownInstanceIDs.data();
    }

    // One arithmetic range only when every path ID lands inside it: a larger or negative ID would
    // wrap the 32-bit instance ID onto other objects. Otherwise each object gets a mapping.
    // Objects of the file that have an ID already (the first level shares its file with the
    // managers and what they refer to) keep it inside a range too: given a range ID they would be
    // read a second time and the level's references would point at the copies.
    bool ranged = false;
    int32_t rangeFirst = 0;
    if (preallocateIDs)
    {
        // Object p of the file gets ID first + 2 * p. With a highest ID of 10000, first is 10002,
        // path ID 3 becomes 10008, and a largest path ID of 50 ends the range at 10102.
        const int64_t first = int64_t(m_Remapper.GetHighestInstanceID()) + 2;
        ranged = first <= INT32_MAX;
        int64_t largest = 0;
        for (int i = 0; i < count && ranged; ++i)
        {
            // The limit is the formula turned round, so that first + 2 * p cannot pass INT32_MAX.
            // One path ID outside it ends the loop and gives up the range for the whole file.
            ranged = pathIDs[i] >= 0 && pathIDs[i] <= (int64_t(INT32_MAX) - first) / 2;
            largest = std::max(largest, pathIDs[i]);
        }
        if (ranged)
        {
            const bool keepMapped = m_Remapper.HasMappingsInFile(index);
            rangeFirst = int32_t(first);
            const int32_t last = int32_t(first + 2 * largest);
            m_Remapper.SetPreallocatedRange(rangeFirst, last, index, keepMapped);
            // Raised to the end of the range, so that IDs created later start above it and cannot
            // meet a range object.
            m_Remapper.SetHighestInstanceID(last);
            for (int i = 0; i < count; ++i)
                instanceIDs[i] = keepMapped ? m_Remapper.GetOrCreateInstanceID({index, pathIDs[i]})
                                            : int32_t(first + 2 * pathIDs[i]);
            // Needed only when mapped IDs are mixed in. Range IDs lie above the highest ID used
            // before, so none of them can be live or pending.
            if (keepMapped)
                ClearAlreadyLoadedIDs(instanceIDs, count);
        }
    }
    // A level's own objects that took a mapping in place of the range: like range objects they
    // are not persistent and lose the mapping at the end, so the next load of the level makes
    // new objects again.
    std::vector<bool> levelOwnMapped;
    if (!ranged)
    {
        if (preallocateIDs)
            levelOwnMapped.assign(size_t(count), false);
        for (int i = 0; i < count; ++i)
        {
            GlobalSerializedIdentifier global;
            global.serializedFileIndex = index;
            global.pathID = pathIDs[i];
            // Asked before GetOrCreateInstanceID makes the mapping, as afterwards the answer would
            // be yes for all.
            if (preallocateIDs)
                levelOwnMapped[size_t(i)] = !m_Remapper.HasMapping(global);
            instanceIDs[i] = m_Remapper.GetOrCreateInstanceID(global);
        }
        ClearAlreadyLoadedIDs(instanceIDs, count);
    }

    const int32_t previous = m_LoadingFileIndex;
    // All objects of this loop come from one file, so the index is set once around it; nested
    // loads save and restore it themselves.
    m_LoadingFileIndex = index;
    for (int i = 0; i < count; ++i)
    {
        StepProgress(progress);
        if (instanceIDs[i] == 0)
            continue;
        // An object an earlier read needed at once (a script stored after its behaviour) is read
        // already; only its persistence is the level's.
        const bool readAlready = IsPendingObjectCompleted(instanceIDs[i]);
        Object* object = FindOrProducePendingEntry(*file, index, pathIDs[i], instanceIDs[i], true);
        if (object == nullptr)
            continue;
        // Objects of a range have no mapping, so they cannot be persistent; mapped ones are.
        const bool persistent =
            ranged ? instanceIDs[i] < rangeFirst : levelOwnMapped.empty() || !levelOwnMapped[size_t(i)];
        // The earlier read went through LoadObjectLocked, which reads objects as persistent, so
        // the flag is put right here without reading again.
        if (readAlready)
            Object::SetPersistentFlag(object, persistent);
        else
        {
            ReadPendingObject(*file, index, pathIDs[i], instanceIDs[i], persistent, *object);
            MarkObjectLoaded(instanceIDs[i], *object);
        }
        if (progress.objectLoaded != nullptr)
            progress.objectLoaded(object, progress.userData);
    }
    m_LoadingFileIndex = previous;
    LoadRemainingPreallocatedObjects();
    // Cleared only after the remaining objects are read, because their references into this file
    // still resolve through the range.
    if (ranged)
        m_Remapper.ClearPreallocatedRange();
    // The vector is empty unless a range was asked for and could not be used, so other loads keep
    // their mappings.
    for (size_t i = 0; i < levelOwnMapped.size(); ++i)
        if (levelOwnMapped[i])
            m_Remapper.Remove(instanceIDs[i]);
    return false;
}

void PersistentManager::CollectPendingInstanceIDs(dynamic_array<int32_t>& queue)
{
    MutexAutoLock lock(m_PendingMutex);
    for (size_t b = 0; b < m_PendingObjects.BucketCount(); ++b)
        if (const PendingObject* entry = m_PendingObjects.BucketEntry(b))
            queue.push_back(entry->instanceID);
}

// Hands the listed objects to the queue and drops their entries. They are not registered here: the
// receiver of the queue has to do that and run AfterLoad. IDs without an entry are skipped.
void PersistentManager::ExtractPendingObjects(const int32_t* instanceIDs, int count, AfterLoadQueue& queue)
{
    MutexAutoLock lock(m_PendingMutex);
    for (int i = 0; i < count; ++i)
    {
        PendingObject* entry = m_PendingObjects.Find(instanceIDs[i]);
        if (entry == nullptr)
            continue;
        if (entry->object != nullptr)
            queue.Add(*entry->object);
        // Erased after the object was queued, since Erase resets the entry that holds the pointer.
        // Entries may move, so the next ID is looked up afresh.
        m_PendingObjects.Erase(instanceIDs[i]);
    }
}

// ---- the process's instance ----

Object* CastToMonoScript(Object* object)
{
    constexpr int kMonoScriptClassID = 115;
    return object != nullptr && object->IsDerivedFromClassID(kMonoScriptClassID) ? object : nullptr;
}

PersistentManager& GetPersistentManager()
{
    assert(gPersistentManagerInstance != nullptr);
    return *gPersistentManagerInstance;
}

PersistentManager* GetPersistentManagerInstance()
{
    return gPersistentManagerInstance;
}

void CreatePersistentManager()
{
    if (gPersistentManagerInstance != nullptr)
        return;
    // Every file the manager opens reads its blocks through the asynchronous read manager.
    if (GetAsyncReadManager() == nullptr)
        CreateAsyncReadManager();
    // The constructor stores the new manager in gPersistentManagerInstance.
    ORVEX_NEW(PathNamePersistentManager, kMemSerialization);
}

void DestroyPersistentManager()
{
    if (gPersistentManagerInstance != nullptr)
        ORVEX_DELETE(gPersistentManagerInstance, kMemSerialization);
    gPersistentManagerInstance = nullptr;
    // Comes last: the manager's destructor closes its files, whose blocks are read through the
    // asynchronous read manager.
    DestroyAsyncReadManager();
}
