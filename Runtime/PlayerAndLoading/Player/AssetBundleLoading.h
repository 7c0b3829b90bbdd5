#pragma once
// Turning the files a download wrote into a loaded asset bundle: the archive paths of its entries
// and, for its serialized entries, their registration with the persistent manager.

#include <memory>
#include <string>
#include <string_view>

class AssetBundleSource;
class WebStream;

// A serialized file: no extension, or "assets" or "sharedAssets". Other entries are resources,
// reached by redirect.
bool IsSerializedFileName(std::string_view path);

// "archive:/" + the archive folder the first entry decides: the name + "/" for "CustomAssetBundle"
// and "CAB" names, the last component without extension + "/" for "BuildPlayer" names; empty for
// any other name.
std::string ArchivePathPrefix(std::string_view firstEntryName);

// A bundle's view of the web stream it was loaded from: holds one reference to the stream (released
// with the source) and offers the file stream's entries.
std::unique_ptr<AssetBundleSource> MakeWebStreamBundleSource(WebStream& stream);
