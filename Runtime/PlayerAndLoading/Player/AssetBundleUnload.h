#pragma once
// Unloading an asset bundle: its files leave the persistent manager (their objects destroyed or,
// when they stay, detached from their files), the bundle object goes, then the streams of its
// serialized files. The bundle side (manager, web stream, in-memory file system) is reached through
// the few services below, which the asset-bundle system installs. Main thread.

#include <string>
#include <vector>

class Object;
class WWW;

struct AssetBundleUnloadServices
{
    void (*removeFromBundleManager)(Object& bundle) = nullptr;
    // The file entries of the bundle's web stream and its loader's state; false without a stream.
    bool (*getWebStreamFiles)(Object& bundle, int& outLoaderState, std::vector<std::string>& outFiles) = nullptr;
    // The bundle's own list of file names; false without one.
    bool (*getFileNames)(Object& bundle, std::vector<std::string>& outFiles) = nullptr;
    // The files of the bundle's in-memory file system; false without one.
    bool (*getMemoryFileSystemFiles)(Object& bundle, std::vector<std::string>& outFiles) = nullptr;
    // The directory part of the bundle's archive paths ("archive:/" + directory + file name).
    std::string (*getDirectory)(Object& bundle) = nullptr;
    void (*removeFromBundleFileSystem)(const std::string& path) = nullptr;
    // The bundle's in-memory file system, taken before the bundle object goes (null without one).
    void* (*takeMemoryFileSystem)(Object& bundle) = nullptr;
    // Releases a taken in-memory file system from the asset-bundle file system and frees it.
    void (*releaseMemoryFileSystem)(void* fileSystem) = nullptr;
};
AssetBundleUnloadServices& GetAssetBundleUnloadServices();

// unloadAllLoadedObjects: the objects loaded from the bundle are destroyed; otherwise they stay
// alive, detached from their files. A bundle without any file source logs
// "Resource file has already been unloaded." and changes nothing.
void UnloadAssetBundle(Object& bundle, bool unloadAllLoadedObjects);

// What a finished download offers (InstallAssetBundleLoading fills them with the bundle loader's own).
struct DownloadBundleServices
{
    // Whether the download streams a bundle through a web-stream loader.
    bool (*hasWebStreamLoader)(WWW& download) = nullptr;
    // Waits until the loader's thread has ended and its files are integrated.
    void (*waitForWebStream)(WWW& download) = nullptr;
    // Whether a bundle creation request exists that is not done yet.
    bool (*hasPendingCreationRequest)(WWW& download) = nullptr;
    // Completes that request now and gives its bundle.
    Object* (*completeCreationRequest)(WWW& download) = nullptr;
    // The referenced bundle, marked as taken; null without one.
    Object* (*takeBundleReference)(WWW& download) = nullptr;
};
DownloadBundleServices& GetDownloadBundleServices();

// The asset bundle of a finished download, or null; GetAssetBundleFromWWW takes this one path.
Object* WWWGetAssetBundle(WWW& download);
