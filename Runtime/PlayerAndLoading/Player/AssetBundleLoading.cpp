#include "Runtime/PlayerAndLoading/Player/AssetBundleLoading.h"

#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Files/ArchiveFileSystem.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleManager.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleUnload.h"
#include "Runtime/PlayerAndLoading/Player/CacheLock.h"
#include "Runtime/PlayerAndLoading/Player/DownloadCache.h"
#include "Runtime/PlayerAndLoading/Player/WWW.h"
#include "Runtime/PlayerAndLoading/Player/WebStream.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamFile.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace
{
// How a downloaded serialized file is opened.
constexpr uint32_t kDownloadedStreamOptions = 256;
constexpr const char* kArchiveRoot = "archive:/";

class WebStreamBundleSource : public AssetBundleSource
{
public:
    explicit WebStreamBundleSource(WebStream& stream) : m_Stream(stream) { m_Stream.Retain(); }
    ~WebStreamBundleSource() override { m_Stream.Release(); }
    WebStreamBundleSource(const WebStreamBundleSource&) = delete;
    WebStreamBundleSource& operator=(const WebStreamBundleSource&) = delete;

    std::string GetFirstFileName() const override
    {
        FileStream* files = m_Stream.GetFileStream();
        return files != nullptr && !files->GetEntries().empty() ? files->GetEntries()[0].name : std::string();
    }
    void GetFiles(std::vector<std::pair<std::string, std::string>>& outFiles) const override
    {
        outFiles.clear();
        if (FileStream* files = m_Stream.GetFileStream())
        {
            for (const WebStreamFileEntry& entry : files->GetEntries())
                outFiles.emplace_back(entry.name, entry.path);
        }
    }
    bool KeepsFilesInMemory() const override
    {
        FileStream* files = m_Stream.GetFileStream();
        if (files == nullptr)
            return false;
        const int kind = files->GetCacheKind();
        return kind == kWebStreamCompressedMemory || kind == kWebStreamStoredMemory;
    }
    WebStream& GetStream() const { return m_Stream; }

private:
    WebStream& m_Stream;
};

class CacheLockBundleSource : public AssetBundleSource
{
public:
    explicit CacheLockBundleSource(std::unique_ptr<CacheLock> lock) : m_Lock(std::move(lock)) {}
    ~CacheLockBundleSource() override
    {
        // The folder may be evicted again once nothing holds it. A cache already shut down is not
        // set up again just for that.
        if (Cache* cache = GetDiskCacheManager().GetCurrent())
            Unlock(*cache, m_Lock->GetFolder());
        m_Lock.reset();
    }
    CacheLockBundleSource(const CacheLockBundleSource&) = delete;
    CacheLockBundleSource& operator=(const CacheLockBundleSource&) = delete;

    std::string GetFirstFileName() const override
    {
        return m_Lock->GetFileNames().empty() ? std::string() : m_Lock->GetFileNames()[0];
    }
    void GetFiles(std::vector<std::pair<std::string, std::string>>& outFiles) const override
    {
        outFiles.clear();
        for (const std::string& name : m_Lock->GetFileNames())
            outFiles.emplace_back(name, PathAppend(m_Lock->GetFolder(), name));
    }

private:
    std::unique_ptr<CacheLock> m_Lock;
};

CachedBundleLoader s_CachedBundleLoader = nullptr;

// Holds the persistent manager's lock from the clash test to the end of the type-hash checks and
// lets it go on every path out.
class PersistentLock
{
public:
    explicit PersistentLock(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
    ~PersistentLock() { Release(); }
    PersistentLock(const PersistentLock&) = delete;
    PersistentLock& operator=(const PersistentLock&) = delete;
    void Release()
    {
        if (m_Held)
            m_Manager.Unlock();
        m_Held = false;
    }

private:
    PersistentManager& m_Manager;
    bool m_Held = true;
};

void UnloadRegistered(PersistentManager& manager, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        manager.UnloadStream(path, false);
}

bool LastComponentContains(const std::string& name, const char* text)
{
    return GetLastPathNameComponent(name).find(text) != std::string::npos;
}

// "BuildPlayer-" in the first or second entry marks a player build; otherwise the first entry must
// be a bundle's own file.
bool IsValidBundle(const std::vector<WebStreamFileEntry>& entries)
{
    if (!entries.empty() && LastComponentContains(entries[0].name, "BuildPlayer-"))
        return true;
    if (entries.size() >= 2 && LastComponentContains(entries[1].name, "BuildPlayer-"))
        return true;
    return !entries.empty() &&
           (LastComponentContains(entries[0].name, "CustomAssetBundle") || LastComponentContains(entries[0].name, "CAB"));
}

bool SameHash(const UInt32 (&stored)[4], const Hash128& expected)
{
    return std::memcmp(stored, expected.hashData.u32, sizeof(stored)) == 0;
}

// The source whose first file decides the bundle's archive folder.
const AssetBundleSource* NamingSource(const AssetBundle& bundle)
{
    for (const AssetBundleSource* source :
         {bundle.GetWebStreamSource(), bundle.GetCacheLockSource(), bundle.GetRedirectRecord()})
        if (source != nullptr && !source->GetFirstFileName().empty())
            return source;
    return nullptr;
}

void FileNames(const AssetBundleSource& source, std::vector<std::string>& outFiles)
{
    std::vector<std::pair<std::string, std::string>> files;
    source.GetFiles(files);
    outFiles.clear();
    for (const auto& file : files)
        outFiles.push_back(file.first);
}

// The unload services over the bundle's sources: the web stream's entries (its file stream's kind
// as the loader state: 0 and 2 keep the files in memory), the cache lock's file names, the files of
// the redirect record.
bool WebStreamFiles(Object& object, int& outLoaderState, std::vector<std::string>& outFiles)
{
    AssetBundle* bundle = AssetBundle::Cast(&object);
    const AssetBundleSource* source = bundle != nullptr ? bundle->GetWebStreamSource() : nullptr;
    WebStream* stream = source != nullptr ? GetBundleSourceWebStream(*source) : nullptr;
    FileStream* files = stream != nullptr ? stream->GetFileStream() : nullptr;
    if (files == nullptr)
        return false;
    outLoaderState = files->GetCacheKind();
    FileNames(*source, outFiles);
    return true;
}

bool CacheLockFiles(Object& object, std::vector<std::string>& outFiles)
{
    AssetBundle* bundle = AssetBundle::Cast(&object);
    if (bundle == nullptr || bundle->GetCacheLockSource() == nullptr)
        return false;
    FileNames(*bundle->GetCacheLockSource(), outFiles);
    return true;
}

bool RedirectRecordFiles(Object& object, std::vector<std::string>& outFiles)
{
    AssetBundle* bundle = AssetBundle::Cast(&object);
    if (bundle == nullptr || bundle->GetRedirectRecord() == nullptr)
        return false;
    FileNames(*bundle->GetRedirectRecord(), outFiles);
    return true;
}

std::string BundleDirectory(Object& object)
{
    AssetBundle* bundle = AssetBundle::Cast(&object);
    const AssetBundleSource* source = bundle != nullptr ? NamingSource(*bundle) : nullptr;
    if (source == nullptr)
        return std::string();
    return BundleFilePrefix(source->GetFirstFileName()).substr(std::strlen(kArchiveRoot));
}

void RemoveArchiveRedirect(const std::string& path)
{
    GetAssetBundleFileSystem()->RemoveRedirect(path.c_str());
}

void* TakeRedirectRecord(Object& object)
{
    AssetBundle* bundle = AssetBundle::Cast(&object);
    return bundle != nullptr ? bundle->TakeRedirectRecord().release() : nullptr;
}

void ReleaseRedirectRecord(void* record)
{
    delete static_cast<AssetBundleSource*>(record);
}

// The download services that WWWGetAssetBundle runs through, so that it takes a bundle the way
// GetAssetBundleFromWWW describes: nothing before the transfer ends, the web stream waited for, a
// cached-bundle request's own loader, else the stream's bundle.
bool DownloadHasWebStream(WWW& download)
{
    return download.IsTransferDone() && download.GetWebStream() != nullptr;
}

void DownloadWaitForWebStream(WWW& download)
{
    download.BlockUntilDone();
}

bool DownloadHasCachedBundleRequest(WWW& download)
{
    return download.IsTransferDone() && download.GetRequestKind() == 2;
}

Object* DownloadCompleteCachedBundleRequest(WWW& download)
{
    return s_CachedBundleLoader != nullptr ? s_CachedBundleLoader(download) : nullptr;
}

Object* DownloadTakeStreamBundle(WWW& download)
{
    if (!download.IsTransferDone())
        return nullptr;
    const char* url = download.GetUrl();
    return LoadAssetBundleFromArchive(download.GetWebStream(), url != nullptr ? url : "", true);
}
} // namespace

std::unique_ptr<AssetBundleSource> MakeWebStreamBundleSource(WebStream& stream)
{
    return std::make_unique<WebStreamBundleSource>(stream);
}

WebStream* GetBundleSourceWebStream(const AssetBundleSource& source)
{
    const WebStreamBundleSource* streamSource = dynamic_cast<const WebStreamBundleSource*>(&source);
    return streamSource != nullptr ? &streamSource->GetStream() : nullptr;
}

std::unique_ptr<AssetBundleSource> MakeCacheLockBundleSource(std::unique_ptr<CacheLock> lock)
{
    assert(lock != nullptr);
    return std::make_unique<CacheLockBundleSource>(std::move(lock));
}

bool RegisterDownloadedFile(PersistentManager& manager, const std::string& name, const std::string& filePath)
{
    return manager.LoadExternalStream(name, filePath, kDownloadedStreamOptions, 0, uint32_t(-1));
}

bool IsSerializedFileName(std::string_view path)
{
    const std::string extension = GetPathNameExtension(path);
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}

std::string ArchivePathPrefix(std::string_view firstEntryName)
{
    if (firstEntryName.starts_with("CustomAssetBundle") || firstEntryName.starts_with("CAB"))
        return kArchiveRoot + std::string(firstEntryName) + "/";
    if (firstEntryName.starts_with("BuildPlayer"))
        return kArchiveRoot + DeletePathNameExtension(GetLastPathNameComponent(firstEntryName)) + "/";
    return std::string();
}

std::string BundleFilePrefix(std::string_view firstEntryName)
{
    std::string prefix = ArchivePathPrefix(firstEntryName);
    return prefix.empty() ? std::string(kArchiveRoot) : prefix;
}

bool CheckTypeHashes(const std::string& path, const std::string& displayName, std::string& outError)
{
    PersistentManager& manager = GetPersistentManager();
    PersistentLock lock(manager);
    SerializedAssetFile* file = manager.GetSerializedFile(path);
    if (file == nullptr || file->HasTypeTrees())
        return true;
    const BuildSettings* settings = GetBuildSettingsPtr();
    for (const auto& [typeID, record] : file->GetTypeRecords())
    {
        const bool isScript = typeID < 0;
        Hash128 expected;
        if (settings != nullptr)
        {
            if (isScript)
            {
                Hash128 key;
                std::memcpy(key.hashData.u32, record.scriptIdentifierHash, sizeof(key.hashData.u32));
                expected = settings->GetScriptHash(key);
            }
            else
                expected = settings->GetRuntimeClassHash(typeID);
        }
        if (SameHash(record.typeHash, expected))
            continue;
        outError = FormatString(
            isScript ? "The AssetBundle '%s' could not be loaded because it references scripts that are not "
                       "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error."
                     : "The AssetBundle '%s' could not be loaded because it contains run-time classes of "
                       "incompatible version. Rebuild the AssetBundle to fix this error.",
            displayName.c_str());
        return false;
    }
    return true;
}

bool CheckRuntimeCompatibility(const AssetBundle& bundle, const std::string& displayName)
{
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    ErrorString(FormatString("The AssetBundle '%s' could not be loaded because it is not compatible with this "
                             "newer version of the Orvex runtime. Rebuild the AssetBundle to fix this error.",
                             displayName.c_str())
                    .c_str());
    return false;
}

AssetBundle* GetOrCreateBundleObject(const std::string& displayName, const std::string& mainFilePath,
                                     std::unique_ptr<AssetBundleSource> redirectRecord, WebStream* stream,
                                     bool checkCompatibility)
{
    PersistentManager& manager = GetPersistentManager();
    AssetBundle* bundle = nullptr;
    for (int64_t localID : {1, 2})
    {
        if (manager.GetClassIDFromPathAndFileID(mainFilePath, localID) != kAssetBundleClassID)
            continue;
        bundle = AssetBundle::Cast(PPtrDereference(manager.GetInstanceIDFromPathAndFileID(mainFilePath, localID)));
        break;
    }
    if (bundle == nullptr)
    {
        bundle = AssetBundle::Cast(ProduceObject(kAssetBundleClassID, 0, kMemBaseObject, kCreateObjectDefault));
        assert(bundle != nullptr);
        bundle->Reset();
        bundle->AfterLoad(4);
        bundle->m_RuntimeCompatibility = 0;
    }

    // Destroying an earlier load's record releases its redirects from the archive file system.
    bundle->TakeRedirectRecord().reset();
    if (redirectRecord != nullptr)
        bundle->SetRedirectRecord(std::move(redirectRecord));
    if (stream != nullptr)
    {
        bundle->SetWebStreamSource(MakeWebStreamBundleSource(*stream));
        stream->SetBundleInstanceID(bundle->GetInstanceID());
    }

    if (checkCompatibility && !CheckRuntimeCompatibility(*bundle, displayName))
    {
        UnloadAssetBundle(*bundle, true);
        return nullptr;
    }
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    return bundle;
}

AssetBundle* LoadAssetBundleFromArchive(WebStream* stream, const std::string& displayName,
                                        bool checkCompatibility)
{
    FileStream* files = stream != nullptr ? stream->GetFileStream() : nullptr;
    if (files == nullptr)
        return nullptr;
    // A failed stream keeps its file stream and whatever it wrote (after a CRC mismatch: every
    // file, complete); none of that may become a bundle.
    if (const char* error = stream->GetError())
    {
        ErrorString(error);
        return nullptr;
    }
    std::vector<WebStreamFileEntry> entries;
    {
        MutexAutoLock lock(files->GetMutex());
        entries = files->GetEntries();
    }

    // The same download again: its bundle, not a clash with itself.
    if (!entries.empty() && stream->GetBundleInstanceID() != 0)
        if (AssetBundle* loaded = AssetBundle::Cast(FindObjectInMemory(stream->GetBundleInstanceID())))
            return loaded;

    if (!IsValidBundle(entries))
    {
        ErrorString("The orvex3d file is not a valid AssetBundle.");
        return nullptr;
    }

    PersistentManager& manager = GetPersistentManager();
    std::vector<std::string> registered;
    {
        PersistentLock lock(manager);
        const std::string prefix = BundleFilePrefix(entries[0].name);
        for (const WebStreamFileEntry& entry : entries)
        {
            if (!manager.IsStreamLoaded(prefix + entry.name))
                continue;
            lock.Release();
            ErrorString(FormatString("The AssetBundle '%s' can't be loaded because another AssetBundle with the "
                                     "same files are already loaded",
                                     displayName.c_str())
                            .c_str());
            return nullptr;
        }
        for (const WebStreamFileEntry& entry : entries)
        {
            if (!IsSerializedFileName(entry.name))
                continue;
            const std::string path = prefix + entry.name;
            if (!RegisterDownloadedFile(manager, path, entry.path))
            {
                lock.Release();
                ErrorString(FormatString("The AssetBundle '%s' can't be loaded because it was not built with the "
                                         "right version or build target.",
                                         displayName.c_str())
                                .c_str());
                UnloadRegistered(manager, registered);
                return nullptr;
            }
            registered.push_back(path);
        }
        if (checkCompatibility)
        {
            for (const std::string& path : registered)
            {
                std::string error;
                if (CheckTypeHashes(path, displayName, error))
                    continue;
                lock.Release();
                ErrorString(error.c_str());
                UnloadRegistered(manager, registered);
                return nullptr;
            }
        }
    }

    AssetBundle* bundle =
        GetOrCreateBundleObject(displayName, BundleFilePrefix(entries[0].name) + entries[0].name, nullptr, stream,
                                checkCompatibility);
    // A refused bundle was unloaded with its files; whatever its unload could not reach goes too.
    if (bundle == nullptr)
        UnloadRegistered(manager, registered);
    return bundle;
}

AssetBundle* GetAssetBundleFromWWW(WWW& request)
{
    return AssetBundle::Cast(WWWGetAssetBundle(request));
}

void SetCachedBundleLoader(CachedBundleLoader loader)
{
    s_CachedBundleLoader = loader;
}

void InstallAssetBundleLoading()
{
    InstallAssetBundleManagerHooks();
    AssetBundleUnloadServices& unload = GetAssetBundleUnloadServices();
    unload.getWebStreamFiles = &WebStreamFiles;
    unload.getFileNames = &CacheLockFiles;
    unload.getMemoryFileSystemFiles = &RedirectRecordFiles;
    unload.getDirectory = &BundleDirectory;
    unload.removeFromBundleFileSystem = &RemoveArchiveRedirect;
    unload.takeMemoryFileSystem = &TakeRedirectRecord;
    unload.releaseMemoryFileSystem = &ReleaseRedirectRecord;

    DownloadBundleServices& download = GetDownloadBundleServices();
    download.hasWebStreamLoader = &DownloadHasWebStream;
    download.waitForWebStream = &DownloadWaitForWebStream;
    download.hasPendingCreationRequest = &DownloadHasCachedBundleRequest;
    download.completeCreationRequest = &DownloadCompleteCachedBundleRequest;
    download.takeBundleReference = &DownloadTakeStreamBundle;
}
