#pragma once
// Turning the files a download wrote into a loaded asset bundle: the archive paths of its entries,
// their registration with the persistent manager, the checks against this build, and the bundle
// object itself. Main thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AssetBundle;
class AssetBundleSource;
class PersistentManager;
class CacheLock;
class WebStream;
class WWW;

// A serialized file: no extension, or "assets" or "sharedAssets". Other entries are resources,
// reached by redirect.
bool IsSerializedFileName(std::string_view path);

// Registers a downloaded serialized file with the persistent manager under a name, read as an
// external stream from where its bytes are stored; false when the manager refuses it. The caller
// holds the manager's lock.
bool RegisterDownloadedFile(PersistentManager& manager, const std::string& name, const std::string& filePath);

// "archive:/" + the archive folder the first entry decides: the name + "/" for "CustomAssetBundle"
// and "CAB" names, the last component without extension + "/" for "BuildPlayer" names; empty for
// any other name.
std::string ArchivePathPrefix(std::string_view firstEntryName);
// The prefix the loader registers a bundle's files under: ArchivePathPrefix, or "archive:/" alone
// when the first entry decides no folder (never a bare, data-relative name).
std::string BundleFilePrefix(std::string_view firstEntryName);

// A bundle's view of the web stream it was loaded from: holds one reference to the stream (released
// with the source) and offers the file stream's entries.
std::unique_ptr<AssetBundleSource> MakeWebStreamBundleSource(WebStream& stream);
// The web stream behind a source made above; null for any other source.
WebStream* GetBundleSourceWebStream(const AssetBundleSource& source);
// A bundle's hold on the download-cache folder it was loaded from: the files are the lock's file
// names in its folder. Destroying the source tells the cache to unlock the folder and destroys the
// lock (closing and deleting "__lock").
std::unique_ptr<AssetBundleSource> MakeCacheLockBundleSource(std::unique_ptr<CacheLock> lock);

// The bundle of a finished web stream, or null (every refusal logged as an error; what the attempt
// registered is unloaded again). A stream that failed (its error text logged) gives null. displayName (the URL) names the bundle in messages. With
// checkCompatibility, the type hashes and the runtime compatibility must match this build.
AssetBundle* LoadAssetBundleFromArchive(WebStream* stream, const std::string& displayName,
                                        bool checkCompatibility);
// Whether the loaded serialized file at path was built with this build's script and class
// versions; on false, outError holds the text naming displayName. A file with type trees passes.
bool CheckTypeHashes(const std::string& path, const std::string& displayName, std::string& outError);
// The AssetBundle object the main file holds (local ID 1, else 2), or a new empty one (runtime
// compatibility 0). It takes over redirectRecord, keeps the stream and is registered with the
// asset-bundle manager. With checkCompatibility, a bundle of runtime compatibility 0 is refused:
// logged, unloaded with its objects, null.
AssetBundle* GetOrCreateBundleObject(const std::string& displayName, const std::string& mainFilePath,
                                     std::unique_ptr<AssetBundleSource> redirectRecord, WebStream* stream,
                                     bool checkCompatibility);
// False (the text logged as an error) for a bundle whose runtime compatibility is 0.
bool CheckRuntimeCompatibility(const AssetBundle& bundle, const std::string& displayName);

// The asset bundle of a download: null while its transfer runs; then, after its web stream
// completed, the cached-bundle loader's bundle for a request of kind 2, else the bundle of its web
// stream (compatibility checked). This is the one way a download's bundle is taken.
AssetBundle* GetAssetBundleFromWWW(WWW& request);
// The loader of cached bundles (requests of kind 2); without one such requests give null.
using CachedBundleLoader = AssetBundle* (*)(WWW& request);
void SetCachedBundleLoader(CachedBundleLoader loader);

// Fills the download and unload services with the bundle system's own implementations (and the
// manager's hooks). Start-up; tests that replaced them call it again.
void InstallAssetBundleLoading();
