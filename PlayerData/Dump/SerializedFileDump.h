#pragma once
// What a serialized file holds, as text: its header, engine version, target platform, types,
// objects, script type references and external references, read by the engine's own reader; or,
// for a file the reader refuses, why (the reader's reason and what it logged).

#include <cstdint>
#include <string>
#include <vector>

struct SerializedFileDumpOptions
{
    bool typeTrees = false; // also list each stored tree's nodes
    // Read the file as a built-in resource file (no engine-version check).
    bool builtinResources = false;
};

// Dumps the bytes of one file; `name` is the path shown and handed to the reader. True when the
// reader accepted the file.
bool DumpSerializedFile(const std::vector<uint8_t>& bytes, const std::string& name,
                        const SerializedFileDumpOptions& options, std::string& out);
