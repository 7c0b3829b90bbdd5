/*
 * Takes a loaded bundle apart, and obtains the bundle of a download. Both work through tables of
 * function pointers that other code fills, and an entry left null means its step is skipped.
 * Unloading reads all it needs from the bundle first, then destroys the bundle, and closes the
 * streams and backing storage last.
 */
#include "Runtime/PlayerAndLoading/Player/AssetBundleUnload.h"

#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleLoading.h"

#include <set>

namespace
{
// Loader states whose file entries are complete: 0 and 2.
bool WebStreamFilesUsable(int loaderState)
{
    return loaderState == 0 || loaderState == 2;
}

// Which service supplied the file list. kNone stops the unload, and kMemoryFileSystem adds the
// release of that storage at its end.
enum class FileSource
{
    kNone,
    kWebStream,
    kFileNames,
    kMemoryFileSystem,
};

FileSource CollectFiles(const AssetBundleUnloadServices& services, Object& bundle, std::vector<std::string>& files)
{
    // Starts at a value that is not usable, so a service that leaves the state unset does not
    // count as a finished web stream.
    int loaderState = -1;
    if (services.getWebStreamFiles != nullptr && services.getWebStreamFiles(bundle, loaderState, files) &&
        WebStreamFilesUsable(loaderState))
        return FileSource::kWebStream;
    // Names left by a refused attempt must not mix with those of the next source.
    files.clear();
    if (services.getFileNames != nullptr && services.getFileNames(bundle, files))
        return FileSource::kFileNames;
    files.clear();
    if (services.getMemoryFileSystemFiles != nullptr && services.getMemoryFileSystemFiles(bundle, files))
        return FileSource::kMemoryFileSystem;
    files.clear();
    return FileSource::kNone;
}
} // namespace

AssetBundleUnloadServices& GetAssetBundleUnloadServices()
{
    // Created on first use, so other files can install their hooks during static initialization,
    // whatever the order.
    static AssetBundleUnloadServices services;
    return services;
}

void UnloadAssetBundle(Object& bundle, bool unloadAllLoadedObjects)
{
    const AssetBundleUnloadServices& services = GetAssetBundleUnloadServices();
    std::vector<std::string> files;
    const FileSource source = CollectFiles(services, bundle, files);
    // Checked before anything changes: a bundle already unloaded stays as it is.
    if (source == FileSource::kNone)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    // Comes before the destruction below, because the manager's tables hold plain pointers to the
    // bundle.
    if (services.removeFromBundleManager != nullptr)
        services.removeFromBundleManager(bundle);

    const std::string directory = services.getDirectory != nullptr ? services.getDirectory(bundle) : std::string();
    PersistentManager& persistent = GetPersistentManager();
    std::vector<std::string> paths;
    for (const std::string& file : files)
    {
        // Plain concatenation: the directory has to bring its own slash, as "CAB-x/" with "CAB-x"
        // gives "archive:/CAB-x/CAB-x".
        const std::string path = "archive:/" + directory + file;
        paths.push_back(path);
        if (unloadAllLoadedObjects)
        {
            // A bundle read from its own main file is among that file's objects: it goes last, below.
            std::set<int32_t> loaded;
            persistent.GetLoadedInstanceIDsAtPath(path, loaded);
            LockObjectMap();
            // An ID may have no object behind it, so null is skipped. The object map stays locked
            // across lookup and destruction.
            for (int32_t id : loaded)
                if (Object* object = ObjectFromInstanceIDLocked(id, true); object != nullptr && object != &bundle)
                    DestroyObjectUnlocked(object);
            UnlockObjectMap();
        }
        // Done in both modes: with unloadAllLoadedObjects false, the objects themselves are left
        // alive.
        persistent.RemoveObjectsAtPath(path);
        if (services.removeFromBundleFileSystem != nullptr)
            services.removeFromBundleFileSystem(path);
    }
    // Taken while the bundle still exists; from here this function has to release it.
    void* memoryFileSystem = source == FileSource::kMemoryFileSystem && services.takeMemoryFileSystem != nullptr
                                 ? services.takeMemoryFileSystem(bundle)
                                 : nullptr;
    // The reference is dead after this call; the steps below use only local copies.
    DestroySingleObject(&bundle);

    // files and paths run in parallel by index. "CAB-x" has its stream unloaded, while a resource
    // such as "CAB-x.resource" is passed over.
    for (size_t i = 0; i < files.size(); ++i)
        if (IsSerializedFileName(files[i]))
            persistent.UnloadStream(paths[i], false);
    // Released last, after the streams of its files are unloaded.
    if (memoryFileSystem != nullptr && services.releaseMemoryFileSystem != nullptr)
        services.releaseMemoryFileSystem(memoryFileSystem);
}

DownloadBundleServices& GetDownloadBundleServices()
{
    static DownloadBundleServices services;
    return services;
}

// The wait comes first, so the later steps see the web stream after it. A pending creation request
// is completed and supplies the bundle; otherwise the download's reference is taken, or null
// without that service.
Object* WWWGetAssetBundle(WWW& download)
{
    const DownloadBundleServices& services = GetDownloadBundleServices();
    if (services.hasWebStreamLoader != nullptr && services.hasWebStreamLoader(download) &&
        services.waitForWebStream != nullptr)
        services.waitForWebStream(download);
    if (services.hasPendingCreationRequest != nullptr && services.hasPendingCreationRequest(download) &&
        services.completeCreationRequest != nullptr)
        return services.completeCreationRequest(download);
    return services.takeBundleReference != nullptr ? services.takeBundleReference(download) : nullptr;
}
