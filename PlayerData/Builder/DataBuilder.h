#pragma once
// The player-data builder: turns JSON sources into serialized object files with the engine's own
// classes. Each source object is produced with its class, its fields are set from the JSON through
// the class's type tree and default bytes, it is read into the object with the streamed read and
// written out again by the class's own transfer (swapped for big-endian files); every object of
// the file is then read back with the streamed read and a byte-count mismatch fails the build.
//
// A source file:
//   { "file": "mainData",                        (optional; else the source's name without ".json")
//     "externals": [ "library/orvex default resources", ... ],     (optional; fileID n = entry n-1)
//     "scriptManager": true,                     (optional; adds, after the objects, one script asset
//                                                 per registered MonoBehaviour or ScriptableObject
//                                                 class and the script manager naming them and the
//                                                 assemblies, "OrvexEngine.dll" first. A number N in
//                                                 place of true: they take path IDs from N. Or
//                                                 {"scripts": {"file": n, "pathID": p}, "pathID": m}:
//                                                 only the manager (at m, optional), naming the
//                                                 assets that "scriptAssets": p made in external n)
//     "scriptAssets": 2,                         (optional; only the script assets, path IDs from 2)
//     Each script asset is named "script:" and its class's full name ("script:cBootLog",
//     "script:Game.Mover"); with the object form the name refers to the asset of the other file.
//     "objects": [ { "name": "Main Camera",      (optional; how other objects refer to it)
//                    "class": "GameObject",      (a class name or ID)
//                    "pathID": 7,                (optional; default: its position in the array, from 1)
//                    "fields": { "m_Name": "Main Camera", ... },
//                    "make": { "shape": "box", "size": [1, 1, 1] } }, ... ] }
//                                                (optional, Mesh only: "box", "ramp" or "plane",
//                                                 made with the mesh's setters after the fields)
//     A Shader gives "make": {"source": "Shaders/Name.shader"}, a path under the sources' folder:
//     "m_Script" is the file's text, "m_Dependencies" the shaders of this file whose declared names
//     the source names (fallback, UsePass, dependencies) and "m_ShaderIsBaked" 1. A source that
//     does not parse fails the build with its messages and their lines.
//     A SceneSettings gives "make": {"occlusion": {"cells", "objects", "portals", "bounds"}}: its
//     "m_PVSData" is the occlusion kit's blob of them (PlayerData/Sources/README.md has the shape).
// A reference field takes an object's name, a path ID, null, or {"file": n, "pathID": p}.
// A source {"giData": {...}} writes a level's realtime-GI files under "GI/<level>/" in place of a
// serialized file (shape in Internal/GIDataMaking.h); a source {"remoteData": {...}} the files of
// the remote-data server that tests serve (Internal/RemoteDataMaking.h).
//
// The builder uses the process's object registry and installs its own reference hook and log
// callback while it runs (both are put back to what they were, the log callback to none): call it
// where no persistent manager is installed (the build program, tests).

#include "Runtime/PlayerAndLoading/Serialize/SerializeTypes.h"

#include <string>
#include <vector>

// The name of the script asset "scriptManager" makes for a class: this and the class's full name.
constexpr const char* kScriptAssetNamePrefix = "script:";

struct DataBuildOptions
{
    UInt32 formatVersion = 15;
    bool bigEndian = false;
    bool typeTrees = false; // player data has none; fixtures may want them
    // Where a Shader's "make" source path starts (BuildDataFolder sets its source folder).
    std::string sourceFolder = ".";
};

// Registers the engine's classes once per process (the build program's and the tests' start).
void EnsureDataBuilderClassesRegistered();

// One serialized file from one JSON source text. `sourceName` names the source in messages.
// On failure `error` says why and `out` is untouched. The sounds that audio clips make go into
// `outResource` (the file's "<name>.resource"), empty when there are none.
bool BuildSerializedFileFromJson(const std::string& jsonText, const std::string& sourceName,
                                 const DataBuildOptions& options, std::vector<UInt8>& out, std::string& error,
                                 std::string* outFileName = nullptr, std::vector<UInt8>* outResource = nullptr);

// Every "*.json" in sourceFolder, in name order, into outputFolder (created when missing); each
// file is written to a temporary and renamed, so a failed build never leaves a half-written file.
bool BuildDataFolder(const std::string& sourceFolder, const std::string& outputFolder, const DataBuildOptions& options,
                     std::string& error, std::vector<std::string>* outWritten = nullptr);
